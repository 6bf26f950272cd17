#pragma once
// Appending fixed-width integers to a byte string.
#include <cstdint>
#include <string>

namespace fake {

inline void putLE16(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
inline void putLE32(std::string& out, uint32_t v) {
  putLE16(out, v & 0xFFFF);
  putLE16(out, v >> 16);
}
inline void putBE32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char(v >> shift & 0xFF);
}

}  // namespace fake
