/*
 * Turns a product name into a folder name: it replaces unsafe bytes, trims, cuts by code points,
 * and adds a fallback and the id suffix.
 */
#include "app/folder_name.hpp"

namespace {
bool forbidden(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' ||
         c == '\\' || c == '|' || c == '?' || c == '*';
}

// Byte length of the first n code points of UTF-8 text (continuation bytes
// never start a code point).
size_t prefixOfCodePoints(std::string_view s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i++) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (count == n) return i;
      count++;
    }
  }
  return s.size();
}
}  // namespace

std::string folderName(std::string_view name, std::string_view id) {
  std::string out;
  for (size_t i = 0; i < name.size();) {
    // A run of forbidden bytes collapses into one space, so "a<>b" becomes "a b".
    if (forbidden(name[i])) {
      out += ' ';
      while (i < name.size() && forbidden(name[i])) i++;
    } else {
      out += name[i++];
    }
  }
  size_t first = out.find_first_not_of(" .");
  out = first == std::string::npos ? "" : out.substr(first, out.find_last_not_of(" .") - first + 1);
  // Cutting at the start of a code point keeps multibyte characters whole.
  out.resize(prefixOfCodePoints(out, 60));
  // A name made only of forbidden bytes, spaces or dots gets this fixed fallback.
  if (out.empty()) out = "منتج";
  return out + " - " + std::string(id.substr(0, 6));
}
