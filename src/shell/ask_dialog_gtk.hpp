#pragma once
#include <optional>
#include <string>

// ask as a GTK message box, on the main thread whichever thread calls.
// Nothing when there is no usable display, or when the main thread does
// not take the box within 2 seconds (it is blocked).
std::optional<int> askDialog(void* owner, const std::string& text, unsigned flags);
