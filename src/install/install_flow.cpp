/*
 * Self-install logic written against InstallSystem, so every step goes through the system object
 * and the same code runs on each platform and under test substitutes. installAndRelaunch compares
 * the running file with the installed one and replaces the installed file only when the bytes
 * differ. It then starts the installed copy so that the caller can exit.
 */
#include "install/install_flow.hpp"

#include "shell/log.hpp"

bool isInstalledCopy(const InstallSystem& system) {
  std::string running = system.runningPath();
  return !running.empty() && samePath(running, system.place().program, system.pathCase());
}

Result<> replaceFile(InstallSystem& system, const InstallPlace& place, std::string_view bytes) {
  if (auto made = system.makeFolder(place.folder); !made) return made;
  Result<> written;
  // Fifteen attempts with a 300 ms pause after each failure retry for about 4.5 seconds, and the
  // last attempt's error is returned.
  for (int attempt = 0; attempt < replaceAttempts; attempt++) {
    written = system.writeProgram(place.program, bytes);
    if (written) return written;
    system.pause(replacePause);
  }
  return written;
}

bool installAndRelaunch(InstallSystem& system) {
  std::string running = system.runningPath();
  InstallPlace place = system.place();
  // The process runs on without installing when the running path is unknown, there is no install
  // place, or it already is the installed copy.
  if (running.empty() || place.empty() || samePath(running, place.program, system.pathCase())) return false;
  auto bytes = system.readProgram(running);
  if (!bytes) {
    logf("install: {}", bytes.error());
    return false;
  }
  auto installed = system.readProgram(place.program);
  // A missing or unreadable installed copy counts as different. Other copies are stopped first so
  // that their file is free to be replaced.
  if (!installed || *installed != *bytes) {
    system.stopOtherCopies();
    if (auto replaced = replaceFile(system, place, *bytes); !replaced) {
      logf("install: {}", replaced.error());
      return false;
    }
    // Shortcuts and the uninstall entry are made only when the file was written, not on every
    // start.
    system.makeShortcuts(place);
    system.registerUninstall(place, bytes->size());
    logf("installed to {}", place.program);
  }
  if (auto started = system.startProgram(place.program); !started) {
    logf("install: could not start {}: {}", place.program, started.error());
    return false;
  }
  return true;
}
