// --install and --uninstall of the real program in a temporary home.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "app/files.hpp"
#include "install/running_copies_linux.hpp"
#include "install/uninstall_flow.hpp"
#include "support/program.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {
using Tree = std::map<std::string, std::string>;

// Every folder, file and link under home with its content. The log is
// rewritten by every run and the single-instance lock file is left by every
// running copy, so neither counts.
Tree snapshot(const TempDir& home) {
  Tree out;
  for (const auto& e : fs::recursive_directory_iterator(home.path)) {
    std::string at = fs::relative(e.path(), home.path);
    if (at.starts_with("stderr-")) continue;  // the runner's own files
    if (at.ends_with("zelvori3d.log") || at.ends_with("zelvori3d.lock")) continue;
    if (e.is_symlink()) out[at] = "link " + fs::read_symlink(e.path()).string();
    else if (e.is_directory()) out[at] = "folder";
    else out[at] = readFile(e.path()).value_or("unreadable");
  }
  return out;
}

std::string text(const std::string& path) { return readFile(path).value_or("missing: " + path); }

// A user's home after one ordinary run: saved data, a library, and other
// programs' files beside the places the install uses.
struct Home : ::testing::Test {
  TempDir home;
  std::string folder, installed, menuEntry, desktopEntry;

  Home() {
    std::string real = fs::canonical(home.path).string();
    folder = real + "/.local/lib/zelvori3d";
    installed = folder + "/zelvori3d";
    menuEntry = home / ".local/share/applications/zelvori3d.desktop";
    desktopEntry = home / "Desktop/zelvori3d.desktop";
    fs::create_directories(home / ".local/share/applications");
    fs::create_directories(home / "Documents/Zelvori 3D/Mug - 3fa2c9");
    fs::create_directories(home / "Desktop");
    EXPECT_TRUE(writeFile(home / ".local/share/applications/other.desktop", "[Desktop Entry]\nName=Other\n"));
    EXPECT_TRUE(writeFile(home / "Desktop/notes.txt", "notes"));
    EXPECT_TRUE(writeFile(home / "Documents/Zelvori 3D/Mug - 3fa2c9/model.glb", "glTF"));
    // A declined uninstall only opens the log, which makes the data folder.
    Program first(home);
    EXPECT_EQ(first.run({"--uninstall"}, {"n"}), 0);
    EXPECT_TRUE(writeFile(first.dataDir() + "/products.json", "[]"));
  }
  ~Home() override { stopCopiesOf(installed); }

  // Installs from the build, and gives the installed copy that now runs.
  HttpClient install() {
    Program installer(home);
    EXPECT_TRUE(installer.start({}, {"--install"})) << installer.errors();
    EXPECT_EQ(installer.wait(), 0);
    return installer.client();
  }
};
}  // namespace

TEST_F(Home, InstallThenUninstallKeepingTheDataLeavesHomeAsBefore) {
  Tree before = snapshot(home);
  HttpClient copy = install();
  EXPECT_EQ(copy.get("/api/state").status, 200);

  EXPECT_EQ(text(installed), text(std::getenv("ZELVORI3D_BIN")));
  EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0755));
  std::string entry = text(menuEntry);
  EXPECT_NE(entry.find("\nExec=\"" + installed + "\"\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=\"" + installed + "\" --uninstall\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + folder + "/zelvori3d.svg\n"), std::string::npos) << entry;
  EXPECT_NE(text(folder + "/zelvori3d.svg").find("<svg"), std::string::npos);
  EXPECT_EQ(text(desktopEntry), entry);
  EXPECT_TRUE((fs::status(desktopEntry).permissions() & fs::perms::owner_exec) != fs::perms::none);

  Program declined(home);
  EXPECT_EQ(declined.run({"--uninstall"}, {"n"}), 0);
  EXPECT_EQ(declined.errors().find(dataQuestion), std::string::npos);
  EXPECT_TRUE(pathExists(installed));
  EXPECT_TRUE(pathExists(menuEntry));
  EXPECT_EQ(copy.get("/api/state").status, 200);

  Program uninstaller(home);
  EXPECT_EQ(uninstaller.run({"--uninstall"}, {"y", "n"}), 0);
  std::string asked = uninstaller.errors();
  EXPECT_LT(asked.find(removeQuestion), asked.find(dataQuestion)) << asked;
  EXPECT_NE(asked.find(dataQuestion), std::string::npos) << asked;
  EXPECT_EQ(snapshot(home), before);
  EXPECT_ANY_THROW(copy.get("/api/state"));  // the running copy was stopped
}

TEST_F(Home, UninstallDeletingTheDataKeepsTheLibrary) {
  Tree before = snapshot(home);
  install();
  Program uninstaller(home);
  EXPECT_EQ(uninstaller.run({"--uninstall"}, {"y", "y"}), 0);

  std::erase_if(before, [](const auto& item) { return item.first.starts_with(".local/share/Zelvori3D"); });
  EXPECT_EQ(snapshot(home), before);
  EXPECT_FALSE(pathExists(uninstaller.dataDir()));
  EXPECT_EQ(text(home / "Documents/Zelvori 3D/Mug - 3fa2c9/model.glb"), "glTF");
}

TEST_F(Home, InstallStopsAndReplacesAnOlderRunningCopy) {
  fs::create_directories(folder);
  fs::copy_file("/bin/sleep", installed);
  pid_t older = 0;
  const char* argv[] = {installed.c_str(), "600", nullptr};
  ASSERT_EQ(posix_spawn(&older, installed.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ), 0);

  HttpClient copy = install();
  int status = 0;
  ASSERT_EQ(waitpid(older, &status, 0), older);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(text(installed), text(std::getenv("ZELVORI3D_BIN")));
  EXPECT_EQ(copy.get("/api/state").status, 200);
}

TEST_F(Home, InstallingTheSameBytesAgainOnlyStartsTheCopy) {
  HttpClient copy = install();
  struct stat first {};
  ASSERT_EQ(::stat(installed.c_str(), &first), 0);
  fs::remove(menuEntry);

  // The copy it starts finds the one already running and ends.
  Program again(home);
  EXPECT_FALSE(again.start({}, {"--install"}));
  EXPECT_EQ(again.wait(), 0);

  struct stat second {};
  ASSERT_EQ(::stat(installed.c_str(), &second), 0);
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
  EXPECT_FALSE(pathExists(menuEntry));
  EXPECT_EQ(copy.get("/api/state").status, 200);
}
