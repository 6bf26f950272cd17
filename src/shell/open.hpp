#pragma once
#include <string>

#include "app/result.hpp"

// Opens a folder, or shows a file selected in its folder, in the file
// manager; an error when the path does not exist or nothing could start.
// Does not wait.
Result<> openPath(const std::string& path);
// Opens an address in the default browser; does not wait.
void openInBrowser(const std::string& url);
