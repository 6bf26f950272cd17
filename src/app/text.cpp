/*
 * Byte-level text helpers: a case-insensitive comparison that fails at once on different lengths,
 * and trimming of the six C white-space characters.
 */
#include "app/text.hpp"

#include <algorithm>

bool equalFold(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trimSpace(std::string_view s) {
  constexpr std::string_view space = " \t\r\n\v\f";
  size_t first = s.find_first_not_of(space);
  // Empty or all-space input gives an empty string.
  if (first == std::string_view::npos) return "";
  return std::string(s.substr(first, s.find_last_not_of(space) - first + 1));
}
