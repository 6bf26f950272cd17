/*
 * Builds PNG files without any compressor. encodePNG puts a zero filter byte before each RGBA row
 * and wraps the rows in a zlib stream made only of stored deflate blocks. It then writes the
 * signature followed by IHDR, IDAT and IEND chunks, each closed by a CRC. previewPNG fills a 256
 * by 256 buffer by testing each pixel against three quadrilateral faces, then hands the pixels to
 * encodePNG.
 */
#include "fake_meshy/png.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "fake_meshy/bytes.hpp"
#include "fake_meshy/checksums.hpp"

namespace fake {

namespace {
// zlib stream of stored blocks: no compressor needed, any reader takes it.
std::string zlibStored(std::string_view data) {
  std::string out = "\x78\x01";
  // A stored block holds its length in 16 bits, so longer data is split: 70000 bytes become a
  // block of 65535 followed by a final block of 4465.
  constexpr size_t blockLimit = 65535;
  size_t at = 0;
  // Using do-while means empty data still gets one final block of length zero, which keeps the
  // stream complete.
  do {
    size_t n = std::min(blockLimit, data.size() - at);
    bool last = at + n == data.size();
    out += char(last ? 1 : 0);
    putLE16(out, uint32_t(n));
    // The length is followed by its ones' complement, so a length of 4465 is followed by 61070.
    putLE16(out, uint32_t(~n & 0xFFFF));
    out.append(data.substr(at, n));
    at += n;
  } while (at < data.size());
  putBE32(out, adler32(data));
  return out;
}

void putChunk(std::string& out, std::string_view type, std::string_view data) {
  putBE32(out, uint32_t(data.size()));
  std::string body = std::string(type) + std::string(data);
  out += body;
  putBE32(out, crc32(body));
}

struct Point {
  float x, y;
};

// Edge-function test: is p inside the convex quad a-b-c-d (either winding)?
bool inside(Point p, const std::array<Point, 4>& q) {
  // An edge value of zero means the point lies on that edge's line, and such edges are skipped, so
  // boundary points count as inside. The first nonzero sign sets the side, and any other sign
  // rejects the point.
  int sign = 0;
  for (size_t i = 0; i < 4; i++) {
    Point a = q[i], b = q[(i + 1) % 4];
    float e = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    int s = e > 0 ? 1 : e < 0 ? -1 : 0;
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}
}  // namespace

std::string encodePNG(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
  std::string raw;
  raw.reserve(size_t(height) * (width * 4 + 1));
  for (uint32_t y = 0; y < height; y++) {
    raw += '\0';  // filter: none
    // Row y begins y * width * 4 bytes into rgba.
    raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t(y) * width * 4, size_t(width) * 4);
  }
  std::string header;
  putBE32(header, width);
  putBE32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter method, no interlace

  std::string out = "\x89PNG\r\n\x1a\n";
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", zlibStored(raw));
  putChunk(out, "IEND", "");
  return out;
}

std::string previewPNG() {
  constexpr uint32_t size = 256;
  // An isometric box: top, left and right faces around the centre.
  const Point c{128, 140}, top{128, 40}, left{42, 90}, right{214, 90}, bottomLeft{42, 190}, bottomRight{214, 190},
      bottom{128, 240};
  const std::array<std::array<Point, 4>, 3> faces{{{top, right, c, left}, {left, c, bottom, bottomLeft}, {c, right, bottomRight, bottom}}};
  const std::array<std::array<uint8_t, 3>, 3> shades{{{0xE8, 0xC0, 0x7A}, {0xB8, 0x86, 0x3E}, {0x8C, 0x62, 0x2A}}};

  std::vector<uint8_t> pixels(size_t(size) * size * 4, 0);
  for (uint32_t y = 0; y < size; y++)
    for (uint32_t x = 0; x < size; x++)
      for (size_t f = 0; f < faces.size(); f++) {
        // Each pixel is sampled at its centre. Faces are tried in order and break keeps the first
        // hit, so a shared edge takes the earlier face's shade. Pixels that no face covers stay
        // all zero, which means fully transparent.
        if (!inside({float(x) + 0.5f, float(y) + 0.5f}, faces[f])) continue;
        uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
        std::copy(shades[f].begin(), shades[f].end(), p);
        p[3] = 0xFF;
        break;
      }
  return encodePNG(size, size, pixels);
}

}  // namespace fake
