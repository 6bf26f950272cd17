// Where the launchers go: the XDG applications and desktop folders.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/files.hpp"
#include "install/user_folders_linux.hpp"
#include "support/temp_dir.hpp"

namespace {
// A home of its own, with the given user-dirs.dirs line and environment.
struct UserHome {
  TempDir home;
  // Points HOME at the temporary folder and clears XDG_CONFIG_HOME and XDG_DATA_HOME, so every
  // lookup falls back to paths under that home.
  UserHome(const std::string& userDirsLine, const std::string& desktopVariable) {
    ::setenv("HOME", home.str().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    // An empty value leaves the variable unset rather than set to "".
    if (desktopVariable.empty()) ::unsetenv("XDG_DESKTOP_DIR");
    else ::setenv("XDG_DESKTOP_DIR", desktopVariable.c_str(), 1);
    if (!userDirsLine.empty()) {
      EXPECT_TRUE(makeDirs(home / ".config", 0700));
      // The file opens with a comment line, so the reader must pass over it to reach the setting.
      EXPECT_TRUE(writeFile(home / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\n" + userDirsLine + "\n"));
    }
  }
};
}  // namespace

// A setting of "$HOME/" alone turns the desktop off and gives an empty path. XDG_DESKTOP_DIR in
// the environment wins over the file.
TEST(UserFolders, TheDesktopFolderFollowsTheUsersSettings) {
  struct Case {
    const char* name;
    std::string userDirs, variable, expected;  // expected relative to home, "" for none
  };
  const Case cases[] = {
      {"default", "", "", "Desktop"},
      {"user-dirs.dirs", R"(XDG_DESKTOP_DIR="$HOME/Schreibtisch")", "", "Schreibtisch"},
      {"desktop off", R"(XDG_DESKTOP_DIR="$HOME/")", "", ""},
      {"variable first", R"(XDG_DESKTOP_DIR="$HOME/Schreibtisch")", "/srv/desk", "/srv/desk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UserHome user(c.userDirs, c.variable);
    // Absolute and empty expectations are used as they are; relative ones are joined to the case's
    // home.
    std::string expected = c.expected.empty() || c.expected.starts_with('/') ? c.expected : user.home / c.expected;
    EXPECT_EQ(desktopFolder(), expected);
  }
}

TEST(UserFolders, ApplicationsLieInTheDataHome) {
  UserHome user("", "");
  EXPECT_EQ(applicationsFolder(), user.home / ".local/share/applications");
  ::setenv("XDG_DATA_HOME", "/srv/data", 1);
  // XDG_DATA_HOME replaces ~/.local/share. It is unset afterwards so later tests see the default.
  EXPECT_EQ(applicationsFolder(), "/srv/data/applications");
  ::unsetenv("XDG_DATA_HOME");
}
