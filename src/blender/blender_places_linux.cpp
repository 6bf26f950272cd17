#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "blender/blender_places.hpp"

namespace {
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
}  // namespace

std::vector<std::string> blenderPatterns() {
  // Stands for "/" so that tests can lay out install places of their own.
  std::string root = env("ZELVORI3D_BLENDER_ROOT");
  while (!root.empty() && root.back() == '/') root.pop_back();
  std::vector<std::string> patterns{root + "/opt/blender*/blender"};
  if (std::string home = env("HOME"); !home.empty()) {
    patterns.push_back(home + "/.steam/steam/steamapps/common/Blender/blender");
    patterns.push_back(home + "/.local/share/Steam/steamapps/common/Blender/blender");
  }
  patterns.push_back(root + "/snap/bin/blender");
  return patterns;
}

std::string blenderOnPath() {
  std::string pathVar = env("PATH");
  std::string_view path = pathVar;
  while (!path.empty()) {
    size_t colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    path = colon == std::string_view::npos ? "" : path.substr(colon + 1);
    // A relative entry would make the answer depend on the working folder.
    if (!dir.starts_with('/')) continue;
    std::string file = std::string(dir) + "/blender";
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && (st.st_mode & 0111) != 0) return file;
  }
  return "";
}
