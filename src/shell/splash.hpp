#pragma once
// The small start-up window with the program's name, a status line and an
// endless bar, shown until the main window is revealed or a message box
// replaces it.
#include <string>

// Shows the splash with this status line, or only changes the line when it
// is already up (the change shows within 33 ms). The window is made on the
// main thread; from other threads only the line changes.
void startSplash(const std::string& text);
// Closes the splash if one is up, waiting at most 2 seconds. Any thread.
void closeSplash();
// Gives the main window its restored frame, maximises it, brings it to the
// front, then closes the splash. Main thread.
void revealWindow(void* window);
// A length at 96 DPI scaled to the display.
int uiScale(int n);
