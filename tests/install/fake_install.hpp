/*
 * An in-memory InstallSystem for install tests. Queries return the public fields, reads come from
 * the files map, and every action appends a line to journal so a test can compare the exact order
 * of steps. Fields switch on failures: folderFails and startFails make those calls fail,
 * failingWrites fails that many first writes, and answers supplies the replies to ask in turn.
 * Tests set the fields before handing the fake to the code under test.
 */
#pragma once
// A system for installing that keeps files in memory and writes down every
// step it is asked for.
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "install/install_system.hpp"

class FakeInstall final : public InstallSystem {
 public:
  PathCase rule = PathCase::folded;
  InstallPlace where{R"(C:\Users\Ana\AppData\Local\Programs\Zelvori3D)",
                     R"(C:\Users\Ana\AppData\Local\Programs\Zelvori3D\Zelvori3D.exe)"};
  std::string running = R"(C:\Users\Ana\Downloads\Zelvori3D.exe)";
  std::map<std::string, std::string> files;  // a missing path cannot be read
  int failingWrites = 0;                     // the first writes that fail
  bool folderFails = false;
  bool startFails = false;
  std::vector<int> answers;  // given to the questions in turn
  std::vector<std::string> journal;

  PathCase pathCase() const override { return rule; }
  InstallPlace place() const override { return where; }
  std::string runningPath() const override { return running; }

  Result<std::string> readProgram(const std::string& path) override {
    auto found = files.find(path);
    if (found == files.end()) return fail("open " + path + ": no such file");
    return found->second;
  }
  Result<> makeFolder(const std::string& folder) override {
    journal.push_back("folder " + folder);
    if (folderFails) return fail("mkdir " + folder + ": permission denied");
    return {};
  }
  Result<> writeProgram(const std::string& path, std::string_view bytes) override {
    journal.push_back("write " + path);
    // Every attempt is journaled and counted, even when it fails, and the message carries the
    // attempt number. With failingWrites set to 2, writes fail with "(1)" and "(2)", and the third
    // one stores the bytes.
    if (writes_++ < failingWrites) return fail(fmt::format("write {}: locked ({})", path, writes_));
    files[path] = bytes;
    return {};
  }
  void pause(std::chrono::milliseconds time) override { journal.push_back(fmt::format("pause {}", time.count())); }
  void stopOtherCopies() override { journal.push_back("stop copies"); }
  void makeShortcuts(const InstallPlace& at) override { journal.push_back("shortcuts " + at.program); }
  void registerUninstall(const InstallPlace& at, std::uint64_t size) override {
    journal.push_back(fmt::format("entry {} {}", at.program, size));
  }
  Result<> startProgram(const std::string& path) override {
    journal.push_back("start " + path);
    if (startFails) return fail("no such file");
    return {};
  }

  int ask(const std::string& text, unsigned flags) override {
    journal.push_back(fmt::format("ask {:#x} {}", flags, text));
    // Flags are journaled in hex, such as "ask 0x24 ...". Once the answers run out, every question
    // gets 0.
    return asked_ < answers.size() ? answers[asked_++] : 0;
  }
  void removeShortcuts() override { journal.push_back("remove shortcuts"); }
  void removeUninstallEntry() override { journal.push_back("remove entry"); }
  void discardLog() override { journal.push_back("discard log"); }
  std::string dataFolder() const override { return R"(C:\Users\Ana\AppData\Roaming\Zelvori3D)"; }
  void removeTree(const std::string& folder) override { journal.push_back("remove tree " + folder); }
  void removeInstallFolder(const std::string& folder) override { journal.push_back("remove install folder " + folder); }

 private:
  // Counts write attempts so far, for comparison with failingWrites.
  int writes_ = 0;
  // Index of the next unused answer.
  size_t asked_ = 0;
};
