/*
 * The Linux side of installing. LinuxInstall fills in InstallSystem with paths under the user's
 * resolved home, files written with explicit modes, desktop entries in the XDG folders and process
 * stopping through /proc. Each public function builds one and passes it to the shared install or
 * uninstall flow. The program lives at ~/.local/lib/zelvori3d/zelvori3d. It is replaced by
 * renaming a new file over it, so a copy still running keeps its old file. Uninstalling can delete
 * the running file at once, so no delayed removal is needed.
 */
#include "install/install.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/files.hpp"
#include "app/paths.hpp"
#include "app/program_path.hpp"
#include "install/desktop_entry_linux.hpp"
#include "install/install_flow.hpp"
#include "install/running_copies_linux.hpp"
#include "install/uninstall_flow.hpp"
#include "install/user_folders_linux.hpp"
#include "shell/ask.hpp"
#include "shell/log.hpp"
#include "shell/spawn.hpp"

namespace fs = std::filesystem;

namespace {
// Home as the kernel names it, so that it compares with the running path.
std::string realHome() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives no home, so place() returns an empty place and installing stops.
  if (!home || !*home) return "";
  char buf[PATH_MAX];
  // If realpath fails, HOME is used as it is given.
  return ::realpath(home, buf) ? buf : home;
}

Result<> writeExecutable(const std::string& path, std::string_view bytes) {
  auto written = writeFile(path, bytes);
  // Mode 0755 lets everyone run the file and only the owner write it. If chmod fails, the written
  // file is left in place.
  if (written && ::chmod(path.c_str(), 0755) != 0) written = fail("chmod " + path + ": " + std::strerror(errno));
  return written;
}

// rmdir refuses a folder that is not empty, so this removes the folder only when nothing else is
// left in it, and any failure is ignored.
void removeIfEmpty(const std::string& folder) { ::rmdir(folder.c_str()); }

class LinuxInstall final : public InstallSystem {
 public:
  PathCase pathCase() const override { return PathCase::exact; }

  InstallPlace place() const override {
    std::string home = realHome();
    if (home.empty()) return {};
    std::string folder = joinPath(home, ".local/lib/zelvori3d");
    return {folder, joinPath(folder, "zelvori3d")};
  }

  std::string runningPath() const override { return programPath(); }

  Result<std::string> readProgram(const std::string& path) override { return readFile(path); }

  Result<> makeFolder(const std::string& folder) override { return makeDirs(folder, 0755); }

  // A new file renamed over the old one: a copy still running keeps its own.
  Result<> writeProgram(const std::string& path, std::string_view bytes) override {
    // Every attempt from replaceFile reuses the same ".tmp" name, and the file is unlinked when a
    // step fails.
    std::string part = path + ".tmp";
    auto written = writeExecutable(part, bytes);
    if (written) written = renameFile(part, path);
    if (!written) ::unlink(part.c_str());
    return written;
  }

  void pause(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }

  // Stops each process running the install path, including one whose file was already replaced on
  // disk.
  void stopOtherCopies() override { stopCopiesOf(place().program); }

  void makeShortcuts(const InstallPlace& at) override {
    std::string icon = joinPath(at.folder, "zelvori3d.svg");
    std::string entry = desktopEntry(at.program, icon);
    // Each later step is skipped once one step fails, so only the first error is logged.
    auto made = writeFile(icon, iconFiles().front().data());
    if (made) made = makeDirs(applicationsFolder(), 0755);
    if (made) made = writeFile(joinPath(applicationsFolder(), desktopEntryName), entry);
    if (!made) logf("shortcuts: {}", made.error());
    // File managers start only launchers on the desktop that are executable.
    std::string desktop = desktopFolder();
    // A missing desktop folder is not created, and then only the menu entry exists.
    if (desktop.empty() || !pathExists(desktop)) return;
    if (auto shortcut = writeExecutable(joinPath(desktop, desktopEntryName), entry); !shortcut)
      logf("shortcuts: {}", shortcut.error());
  }

  // The launchers' Uninstall action is the entry.
  void registerUninstall(const InstallPlace&, std::uint64_t) override {}

  // The program is started detached with no arguments, so this process can end right away.
  Result<> startProgram(const std::string& path) override { return spawnDetached({path}); }

  int ask(const std::string& text, unsigned flags) override { return ::ask(nullptr, text, flags); }

  void removeShortcuts() override {
    ::unlink(joinPath(applicationsFolder(), desktopEntryName).c_str());
    // The applications folder goes only when it is empty, so other launchers in it are kept.
    removeIfEmpty(applicationsFolder());
    std::string desktop = desktopFolder();
    if (!desktop.empty()) ::unlink(joinPath(desktop, desktopEntryName).c_str());
  }

  void removeUninstallEntry() override {}

  void discardLog() override { ::discardLog(); }

  std::string dataFolder() const override { return dataDir(); }

  void removeTree(const std::string& folder) override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // A running program file can go at once here.
  void removeInstallFolder(const std::string& folder) override {
    removeTree(folder);
    // The parent folder, ~/.local/lib, goes too when nothing else is left in it.
    removeIfEmpty(fs::path(folder).parent_path());
  }
};
}  // namespace

// LinuxInstall holds no state, so each public function builds a fresh one and nothing carries over
// between calls.
bool runningInstalled() {
  LinuxInstall system;
  return isInstalledCopy(system);
}

bool installAndRelaunch() {
  LinuxInstall system;
  return installAndRelaunch(system);
}

void uninstall() {
  LinuxInstall system;
  uninstall(system);
}
