#pragma once
// A point in time with the UTC offset it was taken in, so that products.json
// keeps the text it was read with ("2025-03-07T14:05:09.5+03:00").
#include <cstdint>
#include <string>
#include <string_view>

#include "app/result.hpp"

struct Timestamp {
  int64_t unixSeconds = 0;
  int32_t nanos = 0;
  int32_t offsetSeconds = 0;
  bool set = false;  // false: the zero time "0001-01-01T00:00:00Z"

  static Timestamp now();  // with the local offset of this moment
  std::string rfc3339() const;
  static Result<Timestamp> parse(std::string_view text);
  // Wall-clock fields at the stored offset, for names and log lines.
  struct Fields {
    int year, month, day, hour, minute, second;
  };
  Fields local() const;
};
