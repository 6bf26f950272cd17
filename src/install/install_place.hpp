#pragma once
// Where the installed copy lives, and how the system compares file paths.
#include <string>
#include <string_view>

struct InstallPlace {
  std::string folder;   // the install folder
  std::string program;  // the installed program file in it
  // No place: the system names no folder to install into.
  bool empty() const { return program.empty(); }
};

// Windows file names ignore letter case; Linux ones do not.
enum class PathCase { exact, folded };

bool samePath(std::string_view a, std::string_view b, PathCase rule);
