#pragma once
// Self-install and relaunch, the same on every system.
#include <chrono>

#include "install/install_system.hpp"

inline constexpr int replaceAttempts = 15;
inline constexpr std::chrono::milliseconds replacePause{300};

// True when the running program file is the installed copy.
bool isInstalledCopy(const InstallSystem& system);

// Writes bytes as the installed program file, retrying while a copy that was
// just stopped still holds it.
Result<> replaceFile(InstallSystem& system, const InstallPlace& place, std::string_view bytes);

// Installs or refreshes the installed copy and starts it. True when it was
// started and this process must end; false when this process runs on.
bool installAndRelaunch(InstallSystem& system);
