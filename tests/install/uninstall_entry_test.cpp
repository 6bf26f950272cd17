// The Windows uninstall entry: its nine values and how they are written.
#include <gtest/gtest.h>

#include "fake_registry.hpp"
#include "install/uninstall_entry.hpp"
#include "log_lines.hpp"

namespace {
// The apostrophe in these paths shows that values are stored as they are; only UninstallString
// adds double quotes, around the program.
const InstallPlace place{R"(C:\Users\O'Neil\AppData\Local\Programs\Zelvori3D)",
                         R"(C:\Users\O'Neil\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe)"};
// The key the entry is written under, in the current user's hive.
const FakeRegistry::Path entryKey{RegistryRoot::currentUser,
                                  R"(Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvori3D)"};

// Collects value names in write order, for comparing what reached the registry.
std::vector<std::string> names(const std::vector<RegistryValue>& values) {
  std::vector<std::string> out;
  for (const auto& v : values) out.push_back(v.name);
  return out;
}
}  // namespace

// EstimatedSize is counted in whole KiB, rounded down: 10,000,000 / 1024 = 9765.6, which gives
// 9765.
TEST(UninstallEntry, HoldsNineValuesInOrder) {
  std::vector<RegistryValue> expected{
      {"DisplayName", std::string("Zelvori 3D")},
      {"DisplayVersion", std::string("1.0.0")},
      {"Publisher", std::string("Zelvori")},
      {"DisplayIcon", place.program},
      {"InstallLocation", place.folder},
      {"UninstallString", R"("C:\Users\O'Neil\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe" --uninstall)"},
      {"NoModify", std::uint32_t(1)},
      {"NoRepair", std::uint32_t(1)},
      {"EstimatedSize", std::uint32_t(9765)},
  };
  EXPECT_EQ(uninstallEntry(place, 10'000'000), expected);
  // 1023 bytes give 0 and 2047 give 1, so sizes are truncated rather than rounded.
  for (auto [bytes, kilobytes] : {std::pair{0ull, 0u}, {1023ull, 0u}, {1024ull, 1u}, {2047ull, 1u}})
    EXPECT_EQ(uninstallEntry(place, bytes).back().data, RegistryValue::Data(kilobytes)) << bytes;
}

// A refused Publisher value is skipped while the other eight still land in order. Nothing is
// logged for it, and openKeys of 0 shows every opened key was closed.
TEST(UninstallEntry, IsWrittenUnderTheCurrentUserDespiteRefusedValues) {
  LogLines log;
  FakeRegistry registry;
  registry.refusedValues = {"Publisher"};
  registerUninstall(registry, place, 4096);
  std::vector<std::string> written{"DisplayName",     "DisplayVersion", "DisplayIcon", "InstallLocation",
                                   "UninstallString", "NoModify",       "NoRepair",    "EstimatedSize"};
  EXPECT_EQ(names(registry.keys[entryKey]), written);
  EXPECT_EQ(registry.openKeys, 0);
  EXPECT_EQ(log.messages(), std::vector<std::string>{});
}

// When the key itself is refused, nothing is written and a single line is logged.
TEST(UninstallEntry, AKeyThatCannotBeMadeIsLogged) {
  LogLines log;
  FakeRegistry registry;
  registry.refused = {entryKey};
  registerUninstall(registry, place, 4096);
  EXPECT_TRUE(registry.keys.empty());
  EXPECT_EQ(log.messages(), std::vector<std::string>{"uninstall entry: access denied"});
}
