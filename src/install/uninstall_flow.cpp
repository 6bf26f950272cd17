/*
 * Runs the uninstall in a fixed order over InstallSystem: ask, stop other copies, remove the
 * launchers and the entry, optionally remove the data, and remove the install folder last.
 */
#include "install/uninstall_flow.hpp"

#include "shell/ask.hpp"

void uninstall(InstallSystem& system) {
  // MB_DEFBUTTON2 makes "No" the default button, so pressing Enter keeps everything.
  constexpr unsigned flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  if (system.ask(removeQuestion, flags) != IDYES) return;
  system.stopOtherCopies();
  system.removeShortcuts();
  system.removeUninstallEntry();
  if (system.ask(dataQuestion, flags) == IDYES) {
    // The log file lies in the data folder.
    system.discardLog();
    // The one-second pause falls between closing the log and deleting the folder that holds it.
    system.pause(std::chrono::seconds(1));
    system.removeTree(system.dataFolder());
  }
  InstallPlace place = system.place();
  if (!place.empty()) system.removeInstallFolder(place.folder);
}
