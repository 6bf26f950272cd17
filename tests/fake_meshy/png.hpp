#pragma once
// A PNG writer small enough for a fake: RGBA pixels, stored (uncompressed)
// deflate blocks.
#include <cstdint>
#include <string>
#include <vector>

namespace fake {

// rgba holds width * height * 4 bytes, rows top to bottom.
std::string encodePNG(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

// The preview picture of a finished task: a shaded box on a clear ground.
std::string previewPNG();

}  // namespace fake
