#include "blender/elapsed.hpp"

#include <fmt/format.h>

std::string formatElapsed(std::chrono::nanoseconds elapsed) {
  using namespace std::chrono;
  // Halves round up, as a person reading the log would expect.
  int64_t total = duration_cast<seconds>(elapsed + milliseconds(500)).count();
  int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
  if (h > 0) return fmt::format("{}h{}m{}s", h, m, s);
  if (m > 0) return fmt::format("{}m{}s", m, s);
  return fmt::format("{}s", s);
}
