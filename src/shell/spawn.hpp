#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/result.hpp"

// Starts a program (looked up on PATH) with arguments, without a shell, and
// reaps it in the background. onExit, when given, runs with its exit status.
Result<> spawnDetached(const std::vector<std::string>& argv, std::function<void(int)> onExit = {});
