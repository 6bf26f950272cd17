#include "api/product_actions.hpp"

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

std::string windowsBaseName(std::string_view name) {
  if (name.empty()) return ".";
  while (!name.empty() && isSeparator(name.back())) name.remove_suffix(1);
  if (name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0])) name.remove_prefix(2);
  if (size_t cut = name.find_last_of("\\/"); cut != std::string_view::npos) name.remove_prefix(cut + 1);
  if (name.empty()) return "\\";
  return std::string(name);
}

bool usableFileName(std::string_view name) {
  // ".." names the parent folder, and a NUL byte would cut the name short
  // of what is recorded.
  return name != "." && name != ".." && name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
}
