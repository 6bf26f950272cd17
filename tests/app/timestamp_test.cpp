/*
 * Tests that Timestamp parses RFC 3339 text and writes it back exactly, keeping the original
 * offset and up to nine fraction digits.
 */
#include "app/timestamp.hpp"

#include <gtest/gtest.h>

TEST(Timestamp, RoundTripsRfc3339Texts) {
  for (std::string text : {"2025-03-07T14:05:09+03:00", "2025-03-07T14:05:09.5Z", "2025-12-31T23:59:59.123456789-05:30",
                           "0001-01-01T00:00:00Z", "2024-02-29T00:00:00.000001+14:00"}) {
    auto t = Timestamp::parse(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(t->rfc3339(), text);
  }
}

// Trailing zeros of a fraction are dropped on output, so the nine digits 500000000 print as .5.
TEST(Timestamp, DropsTrailingZerosOfFractions) {
  auto t = Timestamp::parse("2025-03-07T14:05:09.500000000+01:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->rfc3339(), "2025-03-07T14:05:09.5+01:00");
}

// Each of these is rejected: a date alone, a missing offset, an impossible day, a dot with no
// digits, an offset with no colon, a space in place of T, and trailing text.
TEST(Timestamp, RefusesMalformedTexts) {
  for (std::string text : {"", "2025-03-07", "2025-03-07T14:05:09", "2025-02-30T14:05:09Z", "2025-03-07T14:05:09.Z",
                           "2025-03-07T14:05:09+0300", "2025-03-07 14:05:09Z", "2025-03-07T14:05:09Zjunk"})
    EXPECT_FALSE(Timestamp::parse(text)) << text;
}

// now takes its offset from TZ, so the test sets a zone three hours ahead and then unsets TZ
// afterwards.
TEST(Timestamp, NowCarriesTheLocalOffset) {
  setenv("TZ", "Asia/Riyadh", 1);
  tzset();
  Timestamp t = Timestamp::now();
  EXPECT_EQ(t.offsetSeconds, 3 * 3600);
  EXPECT_TRUE(t.rfc3339().ends_with("+03:00")) << t.rfc3339();
  unsetenv("TZ");
  tzset();
}
