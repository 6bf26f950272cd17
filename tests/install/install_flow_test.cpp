// Self-install decisions against a system that keeps files in memory.
#include <gtest/gtest.h>

#include "fake_install.hpp"
#include "install/install_flow.hpp"
#include "log_lines.hpp"

using Journal = std::vector<std::string>;

namespace {
// The installed program path of FakeInstall's default install place; the journals and file checks
// in these tests match it as this exact string.
const std::string program = R"(C:\Users\Ana\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe)";
// The folder of that default place, as it appears in the "folder" journal step.
const std::string folder = R"(C:\Users\Ana\AppData\Local\Programs\Zelvori3D)";

struct Installing : ::testing::Test {
  LogLines log;
  FakeInstall system;
  // Each test starts with the running copy readable as "new program", so any install writes those
  // bytes.
  Installing() { system.files[system.running] = "new program"; }
};
}  // namespace

// Each case returns false and leaves the journal empty: either the running copy already is the
// installed one, or the running path or the install place is empty.
TEST_F(Installing, NeverFromTheInstalledCopyOrWithoutAPlace) {
  struct Case {
    const char* name;
    PathCase rule;
    std::string running;
    InstallPlace place;
    bool installedCopy;
  };
  // On Linux, under the exact rule, only a byte-identical path counts as the installed copy.
  const InstallPlace linux{"/home/ana/.local/lib/zelvori3d", "/home/ana/.local/lib/zelvori3d/zelvori3d"};
  const Case cases[] = {
      {"same path", PathCase::folded, program, system.where, true},
      {"other letter case on Windows", PathCase::folded,
       R"(c:\USERS\ana\appdata\local\PROGRAMS\zelvori3d\zelvori3d.EXE)", system.where, true},
      {"same path on Linux", PathCase::exact, linux.program, linux, true},
      {"running path unknown", PathCase::folded, "", system.where, false},
      {"no install place", PathCase::folded, R"(C:\Downloads\Zelvori3D.exe)", InstallPlace{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeInstall s;
    s.rule = c.rule;
    s.running = c.running;
    s.where = c.place;
    // The running file is given bytes, so a refusal comes from the path checks and not from an
    // unreadable source.
    s.files[c.running] = "program";
    EXPECT_EQ(isInstalledCopy(s), c.installedCopy);
    EXPECT_FALSE(installAndRelaunch(s));
    EXPECT_EQ(s.journal, Journal{});
  }
  // Refusals log nothing.
  EXPECT_EQ(log.messages(), Journal{});
}

// Under the exact rule, a path that differs only in the case of one letter is a separate file, so
// the install goes ahead and copies the running bytes.
TEST_F(Installing, OtherLetterCaseIsAnotherFileOnLinux) {
  system.rule = PathCase::exact;
  system.where = {"/home/ana/.local/lib/zelvori3d", "/home/ana/.local/lib/zelvori3d/zelvori3d"};
  system.running = "/home/ana/.local/lib/zelvori3d/Zelvori3d";
  system.files[system.running] = "program";
  EXPECT_FALSE(isInstalledCopy(system));
  EXPECT_TRUE(installAndRelaunch(system));
  EXPECT_EQ(system.files[system.where.program], "program");
}

// When the installed bytes are identical, copies are not stopped and nothing is written; only the
// start step runs.
TEST_F(Installing, TheSameBytesInstalledAreOnlyStarted) {
  system.files[program] = "new program";
  EXPECT_TRUE(installAndRelaunch(system));
  EXPECT_EQ(system.journal, Journal{"start " + program});
  EXPECT_EQ(log.messages(), Journal{});
}

TEST_F(Installing, MissingOrDifferentBytesAreReplacedAfterStoppingCopies) {
  // The empty name leaves no installed file. "new program, longer" begins with the running bytes,
  // so the comparison must cover the whole content and not just a prefix.
  for (const char* installed : {"", "old program", "new program, longer"}) {
    SCOPED_TRACE(installed);
    FakeInstall s;
    s.files[s.running] = "new program";
    if (*installed) s.files[program] = installed;
    EXPECT_TRUE(installAndRelaunch(s));
    // Copies are stopped before the folder and write steps. The entry's 11 matches the byte length
    // of "new program".
    EXPECT_EQ(s.journal, (Journal{"stop copies", "folder " + folder, "write " + program, "shortcuts " + program,
                                  "entry " + program + " 11", "start " + program}));
    EXPECT_EQ(s.files[program], "new program");
  }
  // The fixture's log is shared across the loop, so each of the three installs adds one line.
  EXPECT_EQ(log.messages(), (Journal{"installed to " + program, "installed to " + program, "installed to " + program}));
}

// With 1 or 14 failed writes the install still succeeds, after failing + 1 writes and one 300
// pause per failure.
TEST_F(Installing, ALockedFileIsTriedFifteenTimes) {
  for (int failing : {1, 14}) {
    FakeInstall s;
    s.files[s.running] = "new program";
    s.failingWrites = failing;
    EXPECT_TRUE(installAndRelaunch(s));
    EXPECT_EQ(std::count(s.journal.begin(), s.journal.end(), "write " + program), failing + 1);
    EXPECT_EQ(std::count(s.journal.begin(), s.journal.end(), "pause 300"), failing);
  }

  // Fifteen failures use up every attempt. A pause follows even the last write, and no step after
  // the write runs.
  system.failingWrites = 15;
  EXPECT_FALSE(installAndRelaunch(system));
  Journal expected{"stop copies", "folder " + folder};
  for (int i = 0; i < 15; i++) expected.insert(expected.end(), {"write " + program, "pause 300"});
  EXPECT_EQ(system.journal, expected);
  // Three lines: one "installed to" from each of the two loop installs, then the failure with its
  // attempt count.
  ASSERT_EQ(log.messages().size(), 3u);
  EXPECT_EQ(log.messages().back(), "install: write " + program + ": locked (15)");
}

TEST_F(Installing, FailuresBeforeTheCopyLeaveEverythingAlone) {
  // A fresh FakeInstall has no bytes at its running path, so reading fails before any journal
  // step.
  FakeInstall unreadable;
  EXPECT_FALSE(installAndRelaunch(unreadable));
  EXPECT_EQ(unreadable.journal, Journal{});

  // The folder step fails after copies are stopped. Stopping is not undone, and no write follows.
  system.folderFails = true;
  EXPECT_FALSE(installAndRelaunch(system));
  EXPECT_EQ(system.journal, (Journal{"stop copies", "folder " + folder}));

  EXPECT_EQ(log.messages(), (Journal{"install: open " + unreadable.running + ": no such file",
                                     "install: mkdir " + folder + ": permission denied"}));
}

// A failed start returns false even though the new bytes are already in place. Its line is logged
// after the install line.
TEST_F(Installing, ACopyThatCannotStartLetsThisProcessRunOn) {
  system.startFails = true;
  EXPECT_FALSE(installAndRelaunch(system));
  EXPECT_EQ(system.files[program], "new program");
  EXPECT_EQ(log.messages(),
            (Journal{"installed to " + program, "install: could not start " + program + ": no such file"}));
}
