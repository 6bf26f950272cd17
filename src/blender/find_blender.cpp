/*
 * Builds the ordered list of Blender candidates from the system patterns and PATH, and picks the
 * first that exists and is not a folder.
 */
#include "blender/find_blender.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "blender/blender_places.hpp"
#include "blender/path_pattern.hpp"

std::vector<std::string> blenderCandidates() {
  std::vector<std::string> list;
  for (const std::string& pattern : blenderPatterns()) {
    std::vector<std::string> found = expandPattern(pattern);
    // Byte-wise greatest first: the newest of several numbered versions.
    std::sort(found.begin(), found.end(), std::greater<>());
    list.insert(list.end(), found.begin(), found.end());
  }
  if (std::string onPath = blenderOnPath(); !onPath.empty()) list.push_back(onPath);
  return list;
}

std::string findBlender() {
  for (const std::string& candidate : blenderCandidates()) {
    std::error_code ec;
    // The UTF-8 text is passed as a u8string so non-ASCII letters in the path convert correctly; a
    // status error only means the candidate is skipped.
    auto status = std::filesystem::status(std::u8string(candidate.begin(), candidate.end()), ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return candidate;
  }
  return "";
}
