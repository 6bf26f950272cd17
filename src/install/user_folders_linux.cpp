/*
 * Finds the XDG folders for launchers. The applications folder lies under the data home. The
 * desktop comes from the environment, then from user-dirs.dirs, then from ~/Desktop.
 */
#include "install/user_folders_linux.hpp"

#include <cstdlib>
#include <fstream>

#include "app/files.hpp"

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string xdgHome(const char* var, const char* fallback) {
  std::string v = env(var);
  // A variable that is unset or empty falls back to the default folder under HOME.
  return v.empty() ? joinPath(env("HOME"), fallback) : v;
}

// XDG_DESKTOP_DIR as user-dirs.dirs writes it: a quoted text that may begin
// with $HOME.
std::string fromUserDirs() {
  std::ifstream in(joinPath(xdgHome("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
  const std::string key = "XDG_DESKTOP_DIR=";
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(key)) continue;
    std::string value = line.substr(key.size());
    // Only one pair of surrounding quotes is stripped. For "$HOME/Desktop" in quotes, the value
    // becomes $HOME/Desktop and then HOME followed by /Desktop.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.starts_with("$HOME")) value = env("HOME") + value.substr(5);
    return value;
  }
  // The first XDG_DESKTOP_DIR line is used, and a missing file or key gives an empty text.
  return "";
}
}  // namespace

std::string applicationsFolder() { return joinPath(xdgHome("XDG_DATA_HOME", ".local/share"), "applications"); }

std::string desktopFolder() {
  std::string folder = env("XDG_DESKTOP_DIR");
  if (folder.empty()) folder = fromUserDirs();
  if (folder.empty()) folder = joinPath(env("HOME"), "Desktop");
  std::string home = env("HOME");
  // A desktop folder set to home itself means the user has none.
  if (!folder.starts_with('/') || folder == home || folder == home + "/") return "";
  return folder;
}
