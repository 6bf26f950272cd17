// Paths compare by the running system's rule: folded case on Windows, bytes
// on Linux.
#include <gtest/gtest.h>

#include "install/fold_case.hpp"
#include "install/install_place.hpp"

namespace {
struct Case {
  const char* a;
  const char* b;
  bool folded;  // equal under the Windows rule
};

const Case cases[] = {
    {R"(C:\Users\Ana\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe)",
     R"(c:\users\ana\appdata\local\programs\zelvori3d\ZELVORI3D.EXE)", true},
    {R"(C:\Users\Émile\x.exe)", R"(C:\Users\émile\X.EXE)", true},
    {"ΣΟΦΙΑ", "σοφια", true},
    {"ΟΔΟΣ", "οδος", true},               // final sigma
    {"ДОКУМЕНТЫ", "документы", true},     // Cyrillic
    {"\u212A", "k", true},                // Kelvin sign
    {"\u017F", "S", true},                // long s
    {"\u1E9E", "ß", true},                // capital sharp s
    {"ß", "ss", false},                   // simple folding keeps lengths
    {"مستخدم", "مستخدم", true},           // Arabic has no case
    {"Zelvori3D.exe", "Zelvori3D.ex", false},
    {"Zelvori3D.exe", "Zelvori3D.exe ", false},
    {"a\xC3", "a\xC3", true},             // invalid UTF-8 matches only itself
    {"a\xC3", "a\xE3", false},
    {"\xC0\x81", "\xC0\xA1", false},       // overlong forms are not letters
    {"", "", true},
};
}  // namespace

TEST(SamePath, FoldsCaseOnlyUnderTheFoldedRule) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(samePath(c.a, c.b, PathCase::folded), c.folded);
    EXPECT_EQ(samePath(c.b, c.a, PathCase::folded), c.folded);
    EXPECT_EQ(samePath(c.a, c.b, PathCase::exact), std::string_view(c.a) == c.b);
  }
}

TEST(SamePath, FoldingCoversTheWholeTable) {
  // First and last code points of a few runs, and neighbours that stay.
  EXPECT_EQ(foldCase(U'A'), U'a');
  EXPECT_EQ(foldCase(U'Z'), U'z');
  EXPECT_EQ(foldCase(U'['), U'[');
  EXPECT_EQ(foldCase(U'\u0100'), U'\u0101');
  EXPECT_EQ(foldCase(U'\u012E'), U'\u012F');
  EXPECT_EQ(foldCase(U'\u0101'), U'\u0101');
  EXPECT_EQ(foldCase(U'\u13F8'), U'\u13F0');        // Cherokee folds to upper case
  EXPECT_EQ(foldCase(U'\U0001E921'), U'\U0001E943');  // Adlam, the last run
  EXPECT_EQ(foldCase(U'\U0001E922'), U'\U0001E922');
  EXPECT_EQ(foldCase(U'\U0010FFFF'), U'\U0010FFFF');
}
