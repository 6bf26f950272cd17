#pragma once
#include <chrono>
#include <string>

// A duration rounded to whole seconds and written with unit letters, as in
// "45s", "1m23s", "1h2m3s".
std::string formatElapsed(std::chrono::nanoseconds elapsed);
