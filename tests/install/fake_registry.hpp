/*
 * An in-memory Registry that maps each root and path to the values set on it, kept in order and
 * with repeats. create makes a key exist and open requires that it does; both fail for paths
 * listed in refused. Each returned Key holds a reference to the registry, so the registry must
 * outlive it. While alive, each Key counts itself in openKeys, letting a test check that every key
 * was closed.
 */
#pragma once
// A registry in memory that can refuse keys and values, and counts the keys
// left open.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "install/registry.hpp"

class FakeRegistry final : public Registry {
 public:
  using Path = std::pair<RegistryRoot, std::string>;
  std::map<Path, std::vector<RegistryValue>> keys;  // values in the order written
  std::set<Path> refused;                           // create and open fail
  std::set<std::string> refusedValues;              // set fails for these names
  int openKeys = 0;

  Result<std::unique_ptr<RegistryKey>> create(RegistryRoot root, const std::string& path) override {
    if (refused.contains({root, path})) return fail("access denied");
    keys[{root, path}];
    return std::make_unique<Key>(*this, Path{root, path});
  }
  Result<std::unique_ptr<RegistryKey>> open(RegistryRoot root, const std::string& path) override {
    if (refused.contains({root, path}) || !keys.contains({root, path})) return fail("the key does not exist");
    return std::make_unique<Key>(*this, Path{root, path});
  }

 private:
  class Key final : public RegistryKey {
   public:
    Key(FakeRegistry& r, Path p) : registry_(r), path_(std::move(p)) { registry_.openKeys++; }
    ~Key() override { registry_.openKeys--; }
    Result<> set(const RegistryValue& value) override {
      if (registry_.refusedValues.contains(value.name)) return fail("cannot write " + value.name);
      // Values are appended and never replaced, so setting a name twice keeps both.
      registry_.keys[path_].push_back(value);
      return {};
    }
    Result<std::string> text(const std::string& name) override {
      // Returns the first string value with that name, so after two sets it gives the earlier one.
      // operator[] also creates an entry for an absent path.
      for (const auto& v : registry_.keys[path_])
        if (v.name == name && std::holds_alternative<std::string>(v.data)) return std::get<std::string>(v.data);
      return fail("the value does not exist");
    }

   private:
    FakeRegistry& registry_;
    Path path_;
  };
};
