/*
 * Converts between bytes and padded base64 text, with both directions driven by one alphabet.
 * Encoding works on three-byte groups. Decoding runs a fast loop over clean four-character groups
 * and falls back to a byte-by-byte loop for line breaks, padding and errors; both loops read a
 * lookup table built at compile time.
 */
#include "app/base64.hpp"

#include <array>

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// These markers lie above 63, so each of them has one of the top two bits set, and the fast path
// tests exactly those bits.
constexpr uint8_t invalid = 0xFF, pad = 0xFE, skip = 0xFD;

constexpr std::array<uint8_t, 256> decodeTable() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = invalid;
  for (int i = 0; i < 64; i++) t[static_cast<uint8_t>(alphabet[i])] = uint8_t(i);
  t['='] = pad;
  t['\r'] = skip;
  t['\n'] = skip;
  return t;
}
constexpr auto table = decodeTable();

std::unexpected<Error> illegalAt(size_t offset) {
  return fail(fmt::format("illegal base64 data at input byte {}", offset));
}
}  // namespace

std::string base64Encode(std::string_view data) {
  // The output size is fixed up front: 4 input bytes give (4+2)/3*4 = 8 characters. The '=' fill
  // supplies the padding that the tail leaves unwritten.
  std::string out((data.size() + 2) / 3 * 4, '=');
  auto* in = reinterpret_cast<const uint8_t*>(data.data());
  size_t n = data.size(), o = 0, i = 0;
  for (; i + 3 <= n; i += 3) {
    uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
    out[o++] = alphabet[v >> 18];
    out[o++] = alphabet[v >> 12 & 63];
    out[o++] = alphabet[v >> 6 & 63];
    out[o++] = alphabet[v & 63];
  }
  if (size_t rest = n - i; rest > 0) {
    // With 2 leftover bytes the tail writes three characters and one '=' remains. With 1 leftover
    // byte it writes two and "==" remains.
    uint32_t v = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
    out[o++] = alphabet[v >> 18];
    out[o++] = alphabet[v >> 12 & 63];
    if (rest == 2) out[o++] = alphabet[v >> 6 & 63];
  }
  return out;
}

Result<std::string> base64Decode(std::string_view text) {
  // Output is never longer than input, so text.size() bytes always suffice before the resize.
  std::string out(text.size(), '\0');
  auto n = base64DecodeTo(text, out.data());
  if (!n) return fail(n.error());
  out.resize(*n);
  return out;
}

Result<size_t> base64DecodeTo(std::string_view text, char* out) {
  auto* in = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), i = 0, o = 0;
  // Fast path: whole quads of plain alphabet bytes.
  while (i + 4 <= n) {
    uint8_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
    // Any marker stops the fast path at this quad, and the slow path restarts from its first byte.
    if ((a | b | c | d) & 0xC0) break;
    uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
    out[o++] = char(v >> 16);
    out[o++] = char(v >> 8);
    out[o++] = char(v);
    i += 4;
  }
  // Slow path: line breaks, padding and errors.
  uint8_t quad[4];
  size_t have = 0, padding = 0;
  for (; i < n; i++) {
    uint8_t v = table[in[i]];
    if (v == skip) continue;
    if (v == invalid) return illegalAt(i);
    if (v == pad) {
      // A pad needs at least two real characters before it in the quad: "QQ==" decodes to one
      // byte, while "Q===" is rejected.
      if (have < 2) return illegalAt(i);
      padding++;
      quad[have++] = 0;
    } else {
      if (padding) return illegalAt(i);
      quad[have++] = v;
    }
    if (have == 4) {
      uint32_t w = uint32_t(quad[0]) << 18 | uint32_t(quad[1]) << 12 | uint32_t(quad[2]) << 6 | quad[3];
      out[o++] = char(w >> 16);
      if (padding < 2) out[o++] = char(w >> 8);
      if (padding < 1) out[o++] = char(w);
      have = 0;
      if (padding) {
        // Once padding has closed a quad, only line breaks may follow.
        for (i++; i < n; i++)
          if (table[in[i]] != skip) return illegalAt(i);
        break;
      }
    }
  }
  // A partial quad is left over, for example "QUJDQQ". It fails with the offset one past the end.
  if (have != 0) return illegalAt(n);
  return o;
}
