#pragma once
// The two checksums that PNG and zip files carry.
#include <cstdint>
#include <string_view>

namespace fake {

// CRC-32 as zip and PNG use it (polynomial 0xEDB88320, reflected).
uint32_t crc32(std::string_view data);
// zlib's Adler-32.
uint32_t adler32(std::string_view data);

}  // namespace fake
