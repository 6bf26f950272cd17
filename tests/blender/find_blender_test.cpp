/*
 * Tests how Blender is found. blenderCandidates lists matching paths from install places under
 * ZELVORI3D_BLENDER_ROOT and HOME, then from PATH. findBlender returns the first candidate that is
 * an executable file, or empty text if none is. The fixture points all three variables into one
 * temporary folder through ScopedEnv, and touch makes the files. expandPattern, which expands *
 * inside single path elements, is tested on its own.
 */
#include "blender/find_blender.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/files.hpp"
#include "blender/path_pattern.hpp"
#include "scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {
// Parent folders are created first. Only the owner permissions are set, and only when executable
// is true, so a plain file can test the executable check.
void touch(const std::string& path, bool executable = true) {
  ASSERT_TRUE(makeDirs(fs::path(path).parent_path().string(), 0755));
  ASSERT_TRUE(writeFile(path, "#!/bin/sh\n"));
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

// Every place Blender is looked for lies inside one temporary folder.
class FindBlender : public ::testing::Test {
 protected:
  // PATH gets two folders so tests can check order and skipping across entries.
  void SetUp() override {
    env.set("ZELVORI3D_BLENDER_ROOT", tmp / "root");
    env.set("HOME", tmp / "home");
    env.set("PATH", tmp / "bin1" + ":" + tmp / "bin2");
  }
  TempDir tmp;
  ScopedEnv env;
};
}  // namespace

TEST_F(FindBlender, NoneInstalled) {
  EXPECT_TRUE(blenderCandidates().empty());
  EXPECT_EQ(findBlender(), "");
}

TEST_F(FindBlender, FoundOnPathAlone) {
  touch(tmp / "bin2/blender");
  EXPECT_EQ(blenderCandidates(), std::vector<std::string>{tmp / "bin2/blender"});
  EXPECT_EQ(findBlender(), tmp / "bin2/blender");
}

TEST_F(FindBlender, PathSkipsFoldersPlainFilesAndRelativeEntries) {
  ASSERT_TRUE(makeDirs(tmp / "bin1/blender", 0755));
  touch(tmp / "bin2/blender", false);
  touch(tmp / "rel/blender");
  touch(tmp / "blender");  // what an empty entry, the working folder, would find
  env.set("PATH", "rel::" + tmp / "bin1" + ":" + tmp / "bin2");
  auto cwd = fs::current_path();
  // Moving into tmp makes the empty and relative entries point at real files, so the empty result
  // shows that findBlender ignores such entries.
  fs::current_path(tmp.path);
  EXPECT_EQ(findBlender(), "");
  fs::current_path(cwd);
  touch(tmp / "bin2/blender");
  EXPECT_EQ(findBlender(), tmp / "bin2/blender");
}

// Install folders under opt win over PATH, and among them the name that sorts last byte by byte
// comes first.
TEST_F(FindBlender, NewestOptFolderWinsByteWise) {
  touch(tmp / "root/opt/blender-4.1/blender");
  touch(tmp / "root/opt/blender-4.2/blender");
  touch(tmp / "bin1/blender");
  EXPECT_EQ(findBlender(), tmp / "root/opt/blender-4.2/blender");

  // Byte order, not version order: 4.9 is tried before 4.10.
  touch(tmp / "root/opt/blender-4.9/blender");
  touch(tmp / "root/opt/blender-4.10/blender");
  // Comparing byte by byte: "4.9" > "4.2" because '9' > '2', "4.2" > "4.10" because '2' > '1', and
  // "4.10" > "4.1" because it is longer with the same start.
  EXPECT_EQ(blenderCandidates(), (std::vector<std::string>{
                                     tmp / "root/opt/blender-4.9/blender",
                                     tmp / "root/opt/blender-4.2/blender",
                                     tmp / "root/opt/blender-4.10/blender",
                                     tmp / "root/opt/blender-4.1/blender",
                                     tmp / "bin1/blender",
                                 }));
}

// A folder at the program's path still appears as a candidate, but findBlender passes over it to
// the next one.
TEST_F(FindBlender, FolderNamedLikeTheProgramIsSkipped) {
  ASSERT_TRUE(makeDirs(tmp / "root/opt/blender-4.2/blender", 0755));
  touch(tmp / "root/opt/blender-4.1/blender");
  EXPECT_EQ(blenderCandidates().front(), tmp / "root/opt/blender-4.2/blender");
  EXPECT_EQ(findBlender(), tmp / "root/opt/blender-4.1/blender");
}

// Files are created in reverse, so creation order cannot explain the result. The expected order is
// opt folders, two per-user places under HOME, the snap place under the root, and then PATH.
TEST_F(FindBlender, PlacesInOrderWithPathLast) {
  std::vector<std::string> places{
      tmp / "root/opt/blender-3.6/blender",
      tmp / "home/.steam/steam/steamapps/common/Blender/blender",
      tmp / "home/.local/share/Steam/steamapps/common/Blender/blender",
      tmp / "root/snap/bin/blender",
      tmp / "bin1/blender",
  };
  for (auto it = places.rbegin(); it != places.rend(); ++it) touch(*it);
  EXPECT_EQ(blenderCandidates(), places);
  EXPECT_EQ(findBlender(), places.front());
}

TEST(ExpandPattern, StarMatchesWithinOneElement) {
  TempDir tmp;
  for (const char* file : {"a/Blender 4.1/blender.exe", "a/Blender 4.2/blender.exe", "a/Blender 4.2/other.exe",
                           "a/Old Blender/blender.exe", "b/blender-launcher.exe", "b/blender.exe", "b/blender.txt",
                           "c/Pkg.Blender_1_x64/Blender/blender.exe", "c/Pkg.Other_1/Blender/blender.exe"})
    touch(tmp / file);
  struct Case {
    std::string pattern;
    std::vector<std::string> found;
  } cases[] = {
      {"a/Blender*/blender.exe", {"a/Blender 4.1/blender.exe", "a/Blender 4.2/blender.exe"}},
      {"b/blender*.exe", {"b/blender-launcher.exe", "b/blender.exe"}},
      {"c/Pkg.Blender*/Blender/blender.exe", {"c/Pkg.Blender_1_x64/Blender/blender.exe"}},
      {"*/*/blender.exe", {"a/Blender 4.1/blender.exe", "a/Blender 4.2/blender.exe", "a/Old Blender/blender.exe"}},
      {"b/blender.exe", {"b/blender.exe"}},
      {"b/missing.exe", {}},
      {"missing/*/blender.exe", {}},
  };
  for (const auto& c : cases) {
    auto found = expandPattern(tmp / c.pattern);
    std::sort(found.begin(), found.end());
    std::vector<std::string> want;
    for (const auto& f : c.found) want.push_back(tmp / f);
    EXPECT_EQ(found, want) << c.pattern;
  }
}
