/*
 * Checks that base64 encoding and decoding round-trip for every input length from 0 to 69, which
 * covers all padding cases. Decoding skips CR and LF, but other bad input fails with the offset of
 * the first bad byte.
 */
#include "app/base64.hpp"

#include <gtest/gtest.h>

TEST(Base64, RoundTripsEveryLength) {
  std::string data;
  for (int n = 0; n < 70; n++) {
    auto back = base64Decode(base64Encode(data));
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(*back, data);
    // n * 37 wraps inside char, giving varied byte values, high ones included.
    data += char(n * 37);
  }
  EXPECT_EQ(base64Encode("Zelvori"), "WmVsdm9yaQ==");
}

TEST(Base64, SkipsLineBreaksAndNamesTheBadByte) {
  EXPECT_EQ(*base64Decode("WmVs\r\ndm9y\naQ=="), "Zelvori");
  struct Case {
    std::string text, error;
  } cases[] = {
      {"WmVs dm9y", "illegal base64 data at input byte 4"},
      {"WmVsdm9yaQ", "illegal base64 data at input byte 10"},
      {"WmVsdm9yaQ==WmVs", "illegal base64 data at input byte 12"},
      {"W===", "illegal base64 data at input byte 1"},
      {"WmVs-m9y", "illegal base64 data at input byte 4"},
  };
  for (const auto& c : cases) {
    auto r = base64Decode(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().text(), c.error) << c.text;
  }
}
