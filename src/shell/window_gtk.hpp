#pragma once
#include <functional>
#include <string>

// runUI with a display: the window with the page, until it closes.
void runWindow(const std::string& url, const std::function<bool()>& busy);
