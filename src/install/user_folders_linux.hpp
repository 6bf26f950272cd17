#pragma once
// The user's folders that hold desktop entries.
#include <string>

// $XDG_DATA_HOME/applications, by default ~/.local/share/applications.
std::string applicationsFolder();
// The XDG desktop folder; empty when the user has none apart from home.
std::string desktopFolder();
