/*
 * Table-driven CRC-32 and Adler-32 over a byte view, with the CRC table built once at compile
 * time.
 */
#include "fake_meshy/checksums.hpp"

#include <array>

namespace fake {

namespace {
constexpr std::array<uint32_t, 256> crcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}
constexpr auto table = crcTable();
}  // namespace

uint32_t crc32(std::string_view data) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t adler32(std::string_view data) {
  constexpr uint32_t mod = 65521;
  uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % mod;
    b = (b + a) % mod;
  }
  // The running sum b goes in the high 16 bits and a in the low ones, so an empty input gives 1.
  return b << 16 | a;
}

}  // namespace fake
