#pragma once
// The USDZ of a finished task: an uncompressed zip holding model.usda (the
// box, textured with the photo) and the photo itself.
#include <string>
#include <string_view>
#include <vector>

namespace fake {

struct ZipEntry {
  std::string name;
  std::string data;
};

// A zip of stored entries, each file's data starting on a 64-byte boundary
// as USDZ readers require.
std::string storedZip(const std::vector<ZipEntry>& entries);

std::string texturedBoxUSDZ(std::string_view photo, std::string_view mimeType);

}  // namespace fake
