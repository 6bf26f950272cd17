#pragma once
#include <string>
#include <vector>

#include "app/result.hpp"

struct StartInfo {
  unsigned short listenPort = 0;  // 0: any free port on 127.0.0.1
  std::string token;              // 64 lower-case hex digits
};

// The system half of start-up: log, switches, single-instance lock, token.
// Ends the process itself when another instance runs or after an uninstall.
Result<StartInfo> platformStart(const std::vector<std::string>& args);

// The whole start-up; returns the exit code.
int runProgram(const std::vector<std::string>& args);
