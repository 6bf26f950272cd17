/*
 * Appends a string as a JSON string literal. Runs of safe bytes are copied in a single append, and
 * quotes, backslashes and control bytes are escaped. Each byte that does not start a valid UTF-8
 * sequence is replaced with U+FFFD.
 */
#include "app/json_text.hpp"

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t validSequence(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  unsigned c = byte(i);
  auto cont = [&](size_t k) { return (byte(k) & 0xC0) == 0x80; };
  // Leads C0, C1 and F5 to FF never start a sequence. The extra checks on E0, ED, F0 and F4 reject
  // overlong forms, surrogates and code points above U+10FFFF.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    unsigned c1 = byte(i + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return 0;
    return cont(i + 1) && cont(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    unsigned c1 = byte(i + 1);
    if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return 0;
    return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}
}  // namespace

void appendJSONString(std::string& out, std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  size_t plainFrom = 0;
  // plainFrom marks the first byte not yet copied, and flush copies the pending run in one append.
  auto flush = [&](size_t to) { out.append(s.data() + plainFrom, to - plainFrom); };
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
      i++;
      continue;
    }
    if (c >= 0x80) {
      if (size_t n = validSequence(s, i)) {
        i += n;
        continue;
      }
      flush(i);
      out += "\xEF\xBF\xBD";
      // Only the bad lead byte is replaced, and scanning resumes at the next byte, so "\xC3A"
      // gives U+FFFD followed by "A".
      plainFrom = ++i;
      continue;
    }
    flush(i);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += "\\u00"; out += hex[c >> 4]; out += hex[c & 15];
    }
    plainFrom = ++i;
  }
  flush(s.size());
  out += '"';
}
