#pragma once
// freedesktop.org desktop entries: the menu and desktop launchers.
#include <string>
#include <string_view>

inline constexpr char desktopEntryName[] = "zelvori3d.desktop";

// One argument of an Exec line, quoted so that no character keeps a meaning.
std::string execArgument(std::string_view argument);
// A text as the value of a string key.
std::string desktopValue(std::string_view text);
// The launcher of program, with an action that uninstalls it.
std::string desktopEntry(const std::string& program, const std::string& icon);
