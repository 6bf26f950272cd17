/*
 * Turns an install place into the values of the Windows uninstall entry and writes them under the
 * current user's key through the Registry interface.
 */
#include "install/uninstall_entry.hpp"

#include <fmt/format.h>

#include "shell/log.hpp"

// EstimatedSize is in kilobytes: programSize is divided by 1024 and rounded down, so 5,000,000
// bytes gives 4882. The path in UninstallString is quoted so that spaces in it survive.
std::vector<RegistryValue> uninstallEntry(const InstallPlace& place, std::uint64_t programSize) {
  return {
      {"DisplayName", std::string("Zelvori 3D")},
      {"DisplayVersion", std::string(ZELVORI_VERSION)},
      {"Publisher", std::string("Zelvori")},
      {"DisplayIcon", place.program},
      {"InstallLocation", place.folder},
      {"UninstallString", fmt::format("\"{}\" --uninstall", place.program)},
      {"NoModify", std::uint32_t(1)},
      {"NoRepair", std::uint32_t(1)},
      {"EstimatedSize", std::uint32_t(programSize / 1024)},
  };
}

void registerUninstall(Registry& registry, const InstallPlace& place, std::uint64_t programSize) {
  auto key = registry.create(RegistryRoot::currentUser, uninstallKey);
  if (!key) {
    logf("uninstall entry: {}", key.error());
    return;
  }
  // Each value is set on its own, and a failed set is ignored while the remaining values are still
  // written.
  for (const auto& value : uninstallEntry(place, programSize)) (void)(*key)->set(value);
}
