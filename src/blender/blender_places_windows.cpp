/*
 * Lists the Windows places where Blender may be installed as wildcard patterns built from system
 * folder variables, and searches PATH for blender.exe. Wide environment values are turned into
 * UTF-8 text through filesystem paths.
 */
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "blender/blender_places.hpp"

namespace fs = std::filesystem;

namespace {
// u8string gives the path's UTF-8 bytes, which are copied into a plain string.
std::string utf8(const fs::path& p) {
  std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

std::string env(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? utf8(fs::path(value)) : "";
}
}  // namespace

std::vector<std::string> blenderPatterns() {
  std::string programs = env(L"ProgramFiles");
  std::string programsX86 = env(L"ProgramFiles(x86)");
  std::string local = env(L"LOCALAPPDATA");
  // An unset variable would turn its pattern into one relative to the
  // working folder, so its places are left out.
  std::vector<std::string> patterns;
  if (!programs.empty()) patterns.push_back(programs + "\\Blender Foundation\\Blender*\\blender.exe");
  if (!programsX86.empty()) patterns.push_back(programsX86 + "\\Steam\\steamapps\\common\\Blender\\blender.exe");
  if (!programs.empty()) patterns.push_back(programs + "\\Steam\\steamapps\\common\\Blender\\blender.exe");
  if (!local.empty()) patterns.push_back(local + "\\Microsoft\\WindowsApps\\blender*.exe");
  if (!programs.empty())
    patterns.push_back(programs + "\\WindowsApps\\BlenderFoundation.Blender*\\Blender\\blender.exe");
  return patterns;
}

// PATH entries are split on semicolons and tried in order; the first usable file wins.
std::string blenderOnPath() {
  const wchar_t* value = _wgetenv(L"PATH");
  std::wstring_view path = value ? value : L"";
  while (!path.empty()) {
    size_t semicolon = path.find(L';');
    std::wstring dir(path.substr(0, semicolon));
    path = semicolon == std::wstring_view::npos ? L"" : path.substr(semicolon + 1);
    // An entry quoted as a whole has its quotes removed; an entry with a single stray quote mark
    // is kept as it is.
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"') dir = dir.substr(1, dir.size() - 2);
    // A relative entry would make the answer depend on the working folder.
    if (!fs::path(dir).is_absolute()) continue;
    fs::path file = fs::path(dir) / L"blender.exe";
    std::error_code ec;
    auto status = fs::status(file, ec);
    // Any existing file that is not a folder counts, with no check that it can run; a status error
    // leaves the entry skipped.
    if (fs::exists(status) && !fs::is_directory(status)) return utf8(file);
  }
  return "";
}
