#pragma once
// The real process log, opened in a temporary data folder, read back as
// messages without their time stamps.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "shell/log.hpp"
#include "support/temp_dir.hpp"

class LogLines {
 public:
  LogLines() {
    ::setenv("APPDATA", dir_.str().c_str(), 1);
    startLog();
  }
  ~LogLines() { ::unsetenv("APPDATA"); }

  // The messages after the start line.
  std::vector<std::string> messages() const {
    std::ifstream in(logPath());
    std::vector<std::string> out;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) out.push_back(line.substr(std::string("2025/03/07 14:05:09 ").size()));
    return out;
  }

 private:
  TempDir dir_;
};
