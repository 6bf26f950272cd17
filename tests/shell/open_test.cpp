// Opening folders, files and links through stand-in programs on PATH.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/files.hpp"
#include "shell/open.hpp"
#include "shell/recording_tools.hpp"

namespace {
// The gdbus call that openPath is expected to record: FileManager1.ShowItems on the session bus,
// with a one-item list holding the file's URI.
const Call showItems(const std::string& uri) {
  return {"gdbus",
          "call",
          "--session",
          "--dest",
          "org.freedesktop.FileManager1",
          "--object-path",
          "/org/freedesktop/FileManager1",
          "--method",
          "org.freedesktop.FileManager1.ShowItems",
          "['" + uri + "']",
          ""};
}

// Runs each test with PATH set to the given folders only.
class Opening : public ::testing::Test {
 protected:
  RecordingTools tools;
  TempDir place;
  // The folder name holds a space, an apostrophe and Arabic letters, to test both argument passing
  // and percent-encoding.
  std::string folder = place / "Zelvori 3D/Mug's كوب - 3fa2c9";
  std::string file = folder + "/model.glb";
  // The same file as a file manager reads it: every byte outside the
  // unreserved set percent-encoded, the quote too.
  std::string fileURI = "file://" + place.str() + "/Zelvori%203D/Mug%27s%20%D9%83%D9%88%D8%A8%20-%203fa2c9/model.glb";

  void SetUp() override {
    saved_ = std::getenv("PATH");
    setenv("PATH", tools.bin().c_str(), 1);
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeFile(file, "glb"));
  }
  void TearDown() override { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};
}  // namespace

// A folder is opened with xdg-open directly, with no gdbus call.
TEST_F(Opening, OpensAFolderWithXdgOpen) {
  tools.add("xdg-open");
  tools.add("gdbus");
  ASSERT_TRUE(openPath(folder));
  EXPECT_EQ(tools.calls(1), (std::vector<Call>{{"xdg-open", folder}}));
}

// A file is shown selected through ShowItems with its percent-encoded URI, and xdg-open is not
// started.
TEST_F(Opening, ShowsAFileSelectedInItsFolder) {
  tools.add("xdg-open");
  tools.add("gdbus");
  ASSERT_TRUE(openPath(file));
  EXPECT_EQ(tools.calls(1), (std::vector<Call>{showItems(fileURI)}));
}

// When gdbus exits with 1, or no gdbus is on PATH, the file's folder is opened with xdg-open
// instead.
TEST_F(Opening, FallsBackToTheFolderWithoutAFileManager) {
  tools.add("xdg-open");
  tools.add("gdbus", 1);  // no FileManager1 on the session bus
  ASSERT_TRUE(openPath(file));
  EXPECT_EQ(tools.calls(2), (std::vector<Call>{showItems(fileURI), {"xdg-open", folder}}));

  RecordingTools noGdbus;
  noGdbus.add("xdg-open");
  setenv("PATH", noGdbus.bin().c_str(), 1);
  ASSERT_TRUE(openPath(file));
  EXPECT_EQ(noGdbus.calls(1), (std::vector<Call>{{"xdg-open", folder}}));
}

// The relative name is resolved against the working directory. The directory is restored before
// the asserts, so a failure cannot leave it changed.
TEST_F(Opening, GivesAbsolutePathsForRelativeOnes) {
  tools.add("xdg-open");
  tools.add("gdbus", 1);
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  auto opened = openPath("model.glb");
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(opened);
  EXPECT_EQ(tools.calls(2), (std::vector<Call>{showItems(fileURI), {"xdg-open", folder}}));
}

// A missing path fails with its name in the error and starts no program.
TEST_F(Opening, RefusesAMissingPathAndStartsNothing) {
  tools.add("xdg-open");
  tools.add("gdbus");
  auto missing = openPath(folder + "/model.usdz");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("model.usdz"), std::string::npos) << missing.error().text();
  ASSERT_TRUE(openPath(folder));  // a later call is the only one recorded
  EXPECT_EQ(tools.calls(1), (std::vector<Call>{{"xdg-open", folder}}));
}

TEST_F(Opening, ReportsThatNothingCouldStart) {
  EXPECT_FALSE(openPath(folder));
  EXPECT_FALSE(openPath(file));
}

TEST_F(Opening, OpensALinkWithXdgOpenAsOneArgument) {
  tools.add("xdg-open");
  const std::string url = "https://www.blender.org/download/?a=1&b=$(touch x) ;'\"";
  openInBrowser(url);
  EXPECT_EQ(tools.calls(1), (std::vector<Call>{{"xdg-open", url}}));
}

// The program blocks its stop signals and ignores SIGPIPE; what it starts must not.
TEST_F(Opening, StartedProgramsGetTheUsualSignals) {
  std::string status = place / "signals";
  tools.add("xdg-open", 0,  // PATH holds the stand-ins only, so shell built-ins
            "while read -r l; do case $l in SigBlk:*|SigIgn:*) echo \"$l\";; esac; done < /proc/$$/status > '" +
                status + "'");
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // SIGINT and SIGTERM are blocked and SIGPIPE ignored only around the call, then restored, to
  // mirror the program's own signal setup.
  pthread_sigmask(SIG_BLOCK, &stop, &old);
  auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
  openInBrowser("https://www.blender.org/");
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  std::signal(SIGPIPE, oldPipe);
  tools.calls(1);

  std::ifstream in(status);
  std::string name;
  unsigned long long mask = 0;
  int read = 0;
  // In /proc status masks, signal n is bit n-1. SIGINT, which is 2 on Linux, gives 1 << 1 = 0x2.
  const unsigned long long ours = 1ull << (SIGINT - 1) | 1ull << (SIGPIPE - 1) | 1ull << (SIGTERM - 1);
  while (in >> name >> std::hex >> mask) {
    read++;
    EXPECT_EQ(mask & ours, 0u) << name;
  }
  // Exactly two lines are read, so a missing status file cannot pass unnoticed.
  EXPECT_EQ(read, 2);
}
