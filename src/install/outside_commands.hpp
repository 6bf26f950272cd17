#pragma once
// Command lines of the Windows programs that stop running copies, make and
// remove the shortcuts, and remove the install folder after the process ends.
#include <string>
#include <string_view>
#include <vector>

#include "app/result.hpp"
#include "install/install_place.hpp"

// taskkill with its arguments: ends every "Zelvori3D.exe" but process pid.
std::vector<std::string> stopCopiesCommand(unsigned long pid);

// A PowerShell single-quoted literal, which expands nothing.
std::string powershellLiteral(std::string_view text);
// Scripts for powershell.exe -Command; both begin with the same definition
// of the two shortcut paths.
std::string makeShortcutsScript(const InstallPlace& place);
std::string removeShortcutsScript();

// The line for `cmd /C` that waits about two seconds, then removes folder.
// It must reach cmd as it stands, not quoted again. Refused for a folder
// whose name cmd would expand or end the quotes on.
Result<std::string> delayedRemovalCommand(const std::string& folder);
