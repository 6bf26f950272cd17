#pragma once
// The GTK side of the process: whether a display is there, starting GTK
// once on the main thread, and handing work to the main thread's loop.
#include <chrono>
#include <functional>

// DISPLAY or WAYLAND_DISPLAY is set.
bool hasDisplay();
// The process's first thread, the one GTK runs on.
bool onMainThread();
// Starts GTK once (main thread only); false without a usable display.
bool startGtk();
// GTK was started and runs on the main thread.
bool gtkStarted();
// Queues work for the main thread's loop. Any thread.
void postToMainThread(std::function<void()> work);
// Runs work on the main thread's loop and waits for it to finish. Gives up
// (false, work never runs) when the loop has not picked it up within
// pickup, e.g. because the main thread is blocked.
bool runOnMainThread(std::function<void()> work, std::chrono::milliseconds pickup);
