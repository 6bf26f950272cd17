/*
 * Converts between Timestamp and RFC 3339 text by hand, keeping the offset the time was taken or
 * written with. Seconds are stored as UTC. local() adds the offset back to get wall-clock fields,
 * which rfc3339 prints with the shortest fraction and the offset. parse checks each fixed position
 * and range before building the value.
 */
#include "app/timestamp.hpp"

#include <time.h>

#include <chrono>

namespace {
using namespace std::chrono;

// Days since 1970-01-01 to civil date and back (proleptic Gregorian).
void civil(int64_t days, int& y, int& m, int& d) {
  year_month_day ymd{sys_days{std::chrono::days{days}}};
  y = int(ymd.year()); m = int(unsigned(ymd.month())); d = int(unsigned(ymd.day()));
}

// Reads exactly n decimal digits starting at position at; returns false when the text is too short
// or any of those bytes is not a digit.
bool digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t i = at; i < at + n; i++) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}
}  // namespace

Timestamp Timestamp::now() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  localtime_r(&ts.tv_sec, &tm);
  return Timestamp{ts.tv_sec, int32_t(ts.tv_nsec), int32_t(tm.tm_gmtoff), true};
}

Timestamp::Fields Timestamp::local() const {
  int64_t wall = unixSeconds + offsetSeconds;
  // Floor division, so times before 1970 fall on the previous day: wall -1 gives day -1 and rest
  // 86399, which is 23:59:59.
  int64_t day = wall >= 0 ? wall / 86400 : (wall - 86399) / 86400;
  int64_t rest = wall - day * 86400;
  Fields f{};
  civil(day, f.year, f.month, f.day);
  f.hour = int(rest / 3600);
  f.minute = int(rest / 60 % 60);
  f.second = int(rest % 60);
  return f;
}

// Written by hand: every state answer formats one per product.
std::string Timestamp::rfc3339() const {
  // An unset Timestamp prints as the zero time.
  if (!set) return "0001-01-01T00:00:00Z";
  Fields f = local();
  char buf[40];
  char* p = buf;
  // Writes value zero-padded into exactly width digits, filling from the right.
  auto put = [&](int value, int width) {
    for (int i = width - 1; i >= 0; i--, value /= 10) p[i] = char('0' + value % 10);
    p += width;
  };
  put(f.year, 4), *p++ = '-', put(f.month, 2), *p++ = '-', put(f.day, 2), *p++ = 'T';
  put(f.hour, 2), *p++ = ':', put(f.minute, 2), *p++ = ':', put(f.second, 2);
  // Trailing zeros are cut: nanos 500000000 becomes n=5 with one digit, printing ".5".
  if (nanos) {
    *p++ = '.';
    int digits = 9, n = nanos;
    while (n % 10 == 0) n /= 10, digits--;
    put(n, digits);
  }
  // A zero offset is always written as Z, so a parsed "+00:00" comes back as "Z".
  if (offsetSeconds == 0) {
    *p++ = 'Z';
  } else {
    int off = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
    *p++ = offsetSeconds < 0 ? '-' : '+';
    // Seconds beyond whole minutes are not printed: an offset of 19800 gives +05:30.
    put(off / 3600, 2), *p++ = ':', put(off / 60 % 60, 2);
  }
  return std::string(buf, p);
}

Result<Timestamp> Timestamp::parse(std::string_view s) {
  auto bad = [&] { return fail(fmt::format("parsing time \"{}\": not an RFC 3339 date-time", s)); };
  int y, mo, d, h, mi, se;
  // The year's digits are checked before the size, and digits checks bounds itself, so short input
  // fails without reading past its end; 20 characters is the shortest full form, as in
  // 2025-03-07T14:05:09Z.
  if (!digits(s, 0, 4, y) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
    return bad();
  year_month_day ymd{year{y}, month(unsigned(mo)), day(unsigned(d))};
  // ymd.ok rejects impossible dates such as February 30; a leap second of 60 is rejected too.
  if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return bad();
  size_t at = 19;
  int64_t nanos = 0;
  if (at < s.size() && s[at] == '.') {
    size_t n = 0;
    // Any number of fraction digits is accepted, but only the first nine count; fewer are scaled
    // up, so ".5" gives 500000000.
    for (at++; at < s.size() && s[at] >= '0' && s[at] <= '9'; at++, n++)
      if (n < 9) nanos = nanos * 10 + (s[at] - '0');
    if (n == 0) return bad();
    for (; n < 9; n++) nanos *= 10;
  }
  int offset = 0;
  // Z must be the last character, and a numeric offset must be exactly six characters, such as
  // +03:00.
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z') && at + 1 == s.size()) {
  } else if (at + 6 == s.size() && (s[at] == '+' || s[at] == '-') && s[at + 3] == ':') {
    int oh, om;
    if (!digits(s, at + 1, 2, oh) || !digits(s, at + 4, 2, om) || oh > 23 || om > 59) return bad();
    offset = (oh * 3600 + om * 60) * (s[at] == '-' ? -1 : 1);
  } else {
    return bad();
  }
  int64_t days = sys_days{ymd}.time_since_epoch().count();
  // Wall time minus the offset gives UTC: 14:05:09+03:00 is stored as 11:05:09 UTC, with 10800
  // kept for printing.
  return Timestamp{days * 86400 + h * 3600 + mi * 60 + se - offset, int32_t(nanos), offset, true};
}
