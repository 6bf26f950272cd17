#pragma once
// Installing for the current user, and removing that again; start-up calls
// these.
#include <span>

#include "app/embedded.hpp"

// True when the running program file is the installed copy.
bool runningInstalled();
// Installs or refreshes the installed copy and starts it. True when this
// process must end; false when it runs on from where it is.
bool installAndRelaunch();
// Asks, then removes the installation and, on request, the data folder.
void uninstall();

// The program's icon, carried for the launchers.
std::span<const EmbeddedFile> iconFiles();
