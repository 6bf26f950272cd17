#pragma once
#include <functional>
#include <string>

// Shows the page at url in the program's window and returns when the window
// has closed (or could not be made). busy tells whether closing needs the
// user's confirmation. Without a display the page address is printed and
// the program serves until it is told to stop.
void runUI(const std::string& url, const std::function<bool()>& busy);

// Waits for SIGINT or SIGTERM (blocked by main before any thread starts).
void waitForStopSignal();
