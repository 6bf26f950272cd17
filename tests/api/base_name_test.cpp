// Store-photo names from the page reduced to one file name.
#include <gtest/gtest.h>

#include "api/product_actions.hpp"

// Both kinds of slash separate elements, a leading letter and colon are dropped, and trailing
// separators are ignored. An empty name becomes ".", and a root or a drive alone becomes a single
// backslash.
TEST(StorePhotoName, KeepsTheLastElementAsWindowsReadsIt) {
  struct Case {
    std::string name, base;
    bool usable;
  } cases[] = {
      {"01-front.png", "01-front.png", true},
      {"shots/01-front.png", "01-front.png", true},
      {"shots\\02-angle.jpg", "02-angle.jpg", true},
      {"a/b\\c/03-side.png", "03-side.png", true},
      {"../../../.bashrc", ".bashrc", true},
      {"..\\..\\evil.png", "evil.png", true},
      {"C:\\Users\\me\\04-back.png", "04-back.png", true},
      {"C:05-top.png", "05-top.png", true},
      {"c:", "\\", false},
      {"1:x.png", "1:x.png", true},  // a digit is no drive
      {"shots/", "shots", true},
      {"shots\\\\//", "shots", true},
      {"/", "\\", false},
      {"\\\\", "\\", false},
      {"", ".", false},
      {".", ".", false},
      {"a/.", ".", false},
      {"..", "..", false},
      {"up/..", "..", false},
      {"...", "...", true},
      {std::string("x.png\0/y", 8), "y", true},
      {std::string("x.png\0.txt", 10), std::string("x.png\0.txt", 10), false},
      {"صورة أمامية.png", "صورة أمامية.png", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowsBaseName(c.name), c.base) << c.name;
    // usableFileName is checked on the reduced name: ".", "..", a lone backslash and a name still
    // holding a NUL byte are refused, while "..." passes.
    EXPECT_EQ(usableFileName(windowsBaseName(c.name)), c.usable) << c.name;
  }
}
