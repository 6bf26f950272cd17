/*
 * Tests formatElapsed, which rounds half up to whole seconds before splitting into units, so 59.6
 * s prints as 1m0s. Smaller units still show when zero.
 */
#include "blender/elapsed.hpp"

#include <gtest/gtest.h>

using namespace std::chrono;

TEST(FormatElapsed, WholeSecondsWithUnitLetters) {
  struct Case {
    nanoseconds elapsed;
    const char* text;
  } cases[] = {
      {0s, "0s"},
      {499ms, "0s"},
      {500ms, "1s"},
      {45s, "45s"},
      {59s + 600ms, "1m0s"},
      {83s, "1m23s"},
      {3600s, "1h0m0s"},
      {3723s, "1h2m3s"},
      {26h + 5s, "26h0m5s"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatElapsed(c.elapsed), c.text) << c.elapsed.count();
}
