#pragma once
// The Windows registry as the shared install code sees it; the Windows build
// gives the real one, tests a substitute.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "app/result.hpp"

enum class RegistryRoot { currentUser, localMachine };

struct RegistryValue {
  using Data = std::variant<std::string, std::uint32_t>;  // REG_SZ or REG_DWORD
  std::string name;
  Data data;
  bool operator==(const RegistryValue&) const = default;
};

// An open key; destroying it closes the key.
class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  virtual Result<> set(const RegistryValue& value) = 0;
  virtual Result<std::string> text(const std::string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Creates or opens the key with the right to set values.
  virtual Result<std::unique_ptr<RegistryKey>> create(RegistryRoot root, const std::string& path) = 0;
  // Opens an existing key with the right to query values.
  virtual Result<std::unique_ptr<RegistryKey>> open(RegistryRoot root, const std::string& path) = 0;
};
