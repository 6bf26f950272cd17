/*
 * Picks per-user folders from environment variables. APPDATA and USERPROFILE are checked first,
 * then the XDG variables and the user-dirs.dirs file, and last fixed paths under HOME.
 */
#include "app/paths.hpp"

#include <cstdlib>
#include <fstream>

#include "app/files.hpp"

namespace {
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// With HOME unset this is empty, and joinPath then returns the fallback as a relative path.
std::string home() { return env("HOME"); }

std::string xdg(const char* var, const char* fallback) {
  std::string v = env(var);
  return v.empty() ? joinPath(home(), fallback) : v;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs, where it is
// written as a shell string that may start with $HOME.
std::string xdgDocuments() {
  std::string v = env("XDG_DOCUMENTS_DIR");
  if (!v.empty()) return v;
  std::ifstream in(joinPath(xdg("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    // Only lines that start with the key count. A later line can still win when an earlier value
    // is rejected.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
    // "$HOME/Docs" becomes HOME followed by "/Docs". Values that are empty, relative, or just the
    // home folder are skipped.
    if (!value.empty() && value.front() == '/' && value != home() && value != home() + "/") return value;
  }
  return "";
}
}  // namespace

std::string dataDir() {
  std::string appdata = env("APPDATA");
  if (!appdata.empty()) return joinPath(appdata, "Zelvori3D");
  return joinPath(xdg("XDG_DATA_HOME", ".local/share"), "Zelvori3D");
}

std::string documentsDir() {
  std::string profile = env("USERPROFILE");
  if (!profile.empty()) return joinPath(profile, "Documents");
  std::string docs = xdgDocuments();
  return docs.empty() ? joinPath(home(), "Documents") : docs;
}

std::string sealKeyPath() { return joinPath(joinPath(xdg("XDG_CONFIG_HOME", ".config"), "zelvori3d"), "seal.key"); }

std::string runtimeDir() {
  std::string run = env("XDG_RUNTIME_DIR");
  // Without XDG_RUNTIME_DIR, the lock file goes in the data folder.
  return run.empty() ? dataDir() : run;
}
