#pragma once
// The entry in Windows' list of installed programs.
#include <cstdint>
#include <vector>

#include "install/install_place.hpp"
#include "install/registry.hpp"

inline constexpr char uninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zelvori3D";

// The entry's values in the order they are written.
std::vector<RegistryValue> uninstallEntry(const InstallPlace& place, std::uint64_t programSize);

// Writes the entry under the current user; failures are logged or skipped.
void registerUninstall(Registry& registry, const InstallPlace& place, std::uint64_t programSize);
