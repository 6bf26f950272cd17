#pragma once
// What installing and uninstalling ask of the system. Each system gives its
// own; tests give substitutes that record the calls.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/result.hpp"
#include "install/install_place.hpp"

class InstallSystem {
 public:
  virtual ~InstallSystem() = default;

  virtual PathCase pathCase() const = 0;
  virtual InstallPlace place() const = 0;
  // The running program file; empty when the system cannot tell.
  virtual std::string runningPath() const = 0;

  virtual Result<std::string> readProgram(const std::string& path) = 0;
  virtual Result<> makeFolder(const std::string& folder) = 0;
  // One attempt at writing the whole program file, executable.
  virtual Result<> writeProgram(const std::string& path, std::string_view bytes) = 0;
  virtual void pause(std::chrono::milliseconds time) = 0;
  // Forcibly ends every other running copy and waits for that; ignores failures.
  virtual void stopOtherCopies() = 0;
  // The two shortcuts; failures are logged.
  virtual void makeShortcuts(const InstallPlace& place) = 0;
  // The entry in the system's list of installed programs; failures are logged.
  virtual void registerUninstall(const InstallPlace& place, std::uint64_t programSize) = 0;
  // Starts the program with no arguments and does not wait for it.
  virtual Result<> startProgram(const std::string& path) = 0;

  virtual int ask(const std::string& text, unsigned flags) = 0;
  // The removals ignore their failures.
  virtual void removeShortcuts() = 0;
  virtual void removeUninstallEntry() = 0;
  // Nothing is written to the log file any more, and it is closed.
  virtual void discardLog() = 0;
  virtual std::string dataFolder() const = 0;
  virtual void removeTree(const std::string& folder) = 0;
  // Removes the install folder with the running program file in it, after
  // this process has ended where the system cannot remove a running file.
  virtual void removeInstallFolder(const std::string& folder) = 0;
};
