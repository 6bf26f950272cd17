/*
 * Hex-encodes randomBytes output with the high half of each byte first, so byte 167 gives 'a' then
 * '7'; a failure of the byte source is passed on unchanged.
 */
#include "app/random.hpp"

Result<std::string> randomHex(size_t n) {
  auto bytes = randomBytes(n);
  if (!bytes) return fail(bytes.error());
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * n);
  for (unsigned char b : *bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}
