/*
 * Expands a path pattern one level at a time. The pattern splits into a root and elements, and
 * each literal element is appended to every path found so far. Each element holding "*" is
 * replaced by those entries of each base folder whose names match. Candidates are checked for
 * existence only at the end, so literal elements are never tested along the way. Matching compares
 * the UTF-8 bytes of names.
 */
#include "blender/path_pattern.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string textOf(const fs::path& p) {
  std::u8string utf8 = p.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// The first star splits the pattern: the head must be a prefix, and the rest is tried at every
// later offset, the end included, so "a*" matches "a". For "a*c" against "abc", the rest "c" is
// tried on "bc" and then on "c", which matches.
bool matches(std::string_view pattern, std::string_view name) {
  size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == name;
  std::string_view head = pattern.substr(0, star);
  if (!name.starts_with(head)) return false;
  std::string_view rest = pattern.substr(star + 1);
  for (size_t at = head.size(); at <= name.size(); at++)
    if (matches(rest, name.substr(at))) return true;
  return false;
}

std::vector<fs::path> childrenMatching(const fs::path& dir, const std::string& element) {
  std::vector<fs::path> found;
  std::error_code ec;
  // A read error ends the loop quietly, so an unreadable folder adds no paths.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path name = it->path().filename();
    if (matches(element, textOf(name))) found.push_back(dir / name);
  }
  return found;
}
}  // namespace

std::vector<std::string> expandPattern(const std::string& pattern) {
  fs::path whole = pathOf(pattern);
  std::vector<fs::path> paths{whole.root_path()};
  for (const fs::path& part : whole.relative_path()) {
    std::string element = textOf(part);
    std::vector<fs::path> next;
    for (const fs::path& base : paths) {
      if (element.find('*') == std::string::npos) {
        next.push_back(base / part);
      } else {
        auto found = childrenMatching(base, element);
        next.insert(next.end(), found.begin(), found.end());
      }
    }
    paths = std::move(next);
  }
  std::vector<std::string> existing;
  std::error_code ec;
  for (const fs::path& p : paths)
    if (fs::exists(fs::symlink_status(p, ec))) existing.push_back(textOf(p));
  return existing;
}
