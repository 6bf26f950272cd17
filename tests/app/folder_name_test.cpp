/*
 * Tests folderName, which turns a product name into a folder name. Characters not allowed in file
 * names become spaces, and spaces and dots at either end are trimmed. The result is cut to 60 code
 * points, a fallback name replaces an empty result, and " - " plus the first six ID characters is
 * appended.
 */
#include "app/folder_name.hpp"

#include <gtest/gtest.h>

TEST(FolderName, CleansTrimsAndCutsNames) {
  const std::string id = "3fa2c91b0d7e4a55";
  struct Case {
    std::string name, want;
  } cases[] = {
      {"Mug: Blue?", "Mug  Blue - 3fa2c9"},
      {"a/b\\c", "a b c - 3fa2c9"},
      {"...", "منتج - 3fa2c9"},
      {"", "منتج - 3fa2c9"},
      {std::string(70, 'x'), std::string(60, 'x') + " - 3fa2c9"},
      {"<>|*\"\x01\x1f", "منتج - 3fa2c9"},
      {" .name. ", "name - 3fa2c9"},
      // 60 code points, not bytes: Arabic letters are two bytes each.
      {[] { std::string s; for (int i = 0; i < 70; i++) s += "ب"; return s; }(),
       [] { std::string s; for (int i = 0; i < 60; i++) s += "ب"; return s + " - 3fa2c9"; }()},
      // The cut is not trimmed again.
      {std::string(59, 'x') + " y", std::string(59, 'x') + "  - 3fa2c9"},
  };
  for (const auto& c : cases) EXPECT_EQ(folderName(c.name, id), c.want) << c.name;
}
