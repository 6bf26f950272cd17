#pragma once
// Starting Blender: with its window and left alone, or hidden and followed
// to its end. Only the standard streams are passed on to it.
#include <string>
#include <vector>

#include "app/result.hpp"

// Starts program with args and does not wait; its standard streams go to the
// null device and it lives on when this process ends.
Result<> startProgram(const std::string& program, const std::vector<std::string>& args);

struct HiddenRun {
  std::string output;  // standard output and standard error, in the order written
  Result<> outcome;    // an error when it did not start or did not exit with status 0
};

// Runs program with args, without a window, and waits for its end.
HiddenRun runHidden(const std::string& program, const std::vector<std::string>& args);
