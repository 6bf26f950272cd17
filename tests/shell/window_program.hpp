#pragma once
// The real program started on a test display, with its home, data and
// runtime folders in a temporary folder, and a stand-in xdg-open that
// writes down what it was asked to open.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.hpp"

class WindowProgram {
 public:
  WindowProgram(const TempDir& home, std::string display);
  ~WindowProgram();

  bool start(const std::vector<std::string>& args = {}, const std::map<std::string, std::string>& env = {});
  bool running();
  // The exit code once it ends within limit.
  std::optional<int> wait(std::chrono::seconds limit);
  int stop();  // SIGTERM, then the exit code

  pid_t pid() const { return pid_; }
  std::string dataDir() const { return home_ / ".local/share/Zelvori3D"; }
  std::string log() const;
  std::string output() const;  // stdout and stderr
  std::string opened() const;  // addresses given to xdg-open, one a line
  // The web view's content process, 0 when none runs.
  pid_t webProcess() const;

 private:
  const TempDir& home_;
  std::string display_;
  pid_t pid_ = 0;
  int exitCode_ = -1;
};

std::string readText(const std::string& path);
// home/bin/xdg-open that adds each address it is given to home/opened.
void addOpenRecorder(const TempDir& home);
