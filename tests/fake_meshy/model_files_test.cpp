// The result files, read back with an independent zlib: a glTF binary whose
// texture is the uploaded photo, a USDZ package, a real PNG.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "fake_meshy/fake_client.hpp"
#include "fake_meshy/glb.hpp"
#include "fake_meshy/usdz.hpp"

using nlohmann::json;
using namespace fake;

namespace {
// Reads four bytes in machine order, which matches the files' little-endian fields only on a
// little-endian host.
uint32_t le32(std::string_view s, size_t at) {
  uint32_t v;
  std::memcpy(&v, s.data() + at, 4);
  return v;
}
// Builds the value from single bytes, so it reads little-endian on any host.
uint32_t le16(std::string_view s, size_t at) { return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8; }
// PNG stores lengths and CRCs big-endian.
uint32_t be32(std::string_view s, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; i++) v = v << 8 | uint8_t(s[at + i]);
  return v;
}
// zlib's crc32 checks the CRCs the fake writes itself, in both the ZIP entries and the PNG chunks.
uint32_t zlibCRC(std::string_view s) { return uint32_t(::crc32(0, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size()))); }

struct Photo {
  std::string type, bytes;
};
// Both upload types, so each test covers the JPEG and PNG paths.
const Photo photos[] = {{"image/jpeg", jpegPhoto()}, {"image/png", pngPhoto()}};
}  // namespace

// The GLB header holds magic, version and total length; the JSON chunk's length sits at byte 12,
// its type at 16 and its data from 20.
TEST(ModelFiles, GlbIsConsistentAndCarriesThePhoto) {
  for (const Photo& photo : photos) {
    SCOPED_TRACE(photo.type);
    std::string glb = texturedBoxGLB(photo.bytes, photo.type);
    // 28 bytes are the 12-byte header plus two 8-byte chunk headers.
    ASSERT_GE(glb.size(), 28u);
    EXPECT_EQ(glb.substr(0, 4), "glTF");
    EXPECT_EQ(le32(glb, 4), 2u);
    EXPECT_EQ(le32(glb, 8), glb.size());
    uint32_t jsonLength = le32(glb, 12);
    ASSERT_EQ(glb.substr(16, 4), "JSON");
    ASSERT_EQ(jsonLength % 4, 0u);
    json doc = json::parse(glb.substr(20, jsonLength), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    size_t binAt = 20 + jsonLength;
    ASSERT_EQ(glb.substr(binAt + 4, 4), std::string("BIN\0", 4));
    std::string bin = glb.substr(binAt + 8, le32(glb, binAt));
    EXPECT_EQ(binAt + 8 + bin.size(), glb.size());

    EXPECT_EQ(doc["asset"]["version"], "2.0");
    EXPECT_EQ(doc["buffers"][0]["byteLength"], bin.size());
    // Every buffer view must lie inside the binary chunk.
    for (const json& v : doc["bufferViews"]) EXPECT_LE(v["byteOffset"].get<size_t>() + v["byteLength"].get<size_t>(), bin.size());
    const std::map<std::string, size_t> components = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}};
    for (const json& a : doc["accessors"]) {
      // Float components take 4 bytes; the only other type written is unsigned short, 2 bytes.
      size_t element = a["componentType"] == 5126 ? 4 : 2;
      // An accessor's data must fit in its view: a float VEC3 with count 10 needs 10 * 3 * 4 = 120
      // bytes.
      EXPECT_LE(element * components.at(a["type"]) * a["count"].get<size_t>(), doc["bufferViews"][a["bufferView"].get<size_t>()]["byteLength"].get<size_t>());
    }
    const json& primitive = doc["meshes"][0]["primitives"][0];
    EXPECT_TRUE(doc["accessors"][primitive["attributes"]["POSITION"].get<size_t>()].contains("min"));
    const json& indexView = doc["bufferViews"][doc["accessors"][primitive["indices"].get<size_t>()]["bufferView"].get<size_t>()];
    size_t vertices = doc["accessors"][primitive["attributes"]["POSITION"].get<size_t>()]["count"];
    // Each 16-bit index must name an existing vertex.
    for (size_t at = 0; at < indexView["byteLength"]; at += 2) EXPECT_LT(le16(bin, indexView["byteOffset"].get<size_t>() + at), vertices);

    // Follows material to texture to image to buffer view, then expects the photo bytes there
    // unchanged.
    size_t texture = doc["materials"][primitive["material"].get<size_t>()]["pbrMetallicRoughness"]["baseColorTexture"]["index"];
    const json& image = doc["images"][doc["textures"][texture]["source"].get<size_t>()];
    EXPECT_EQ(image["mimeType"], photo.type);
    const json& imageView = doc["bufferViews"][image["bufferView"].get<size_t>()];
    EXPECT_EQ(bin.substr(imageView["byteOffset"], imageView["byteLength"]), photo.bytes);
  }
}

TEST(ModelFiles, UsdzIsAnAlignedStoredZipWithTheLayerFirst) {
  for (const Photo& photo : photos) {
    SCOPED_TRACE(photo.type);
    std::string zip = texturedBoxUSDZ(photo.bytes, photo.type);
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;
    // Walks local file headers until the signature changes, which happens at the central
    // directory.
    while (le32(zip, at) == 0x04034B50) {
      // At offset 8 sits the compression method; 0 means stored.
      EXPECT_EQ(le16(zip, at + 8), 0u) << "stored, not compressed";
      // Offset 18 is the compressed size, 22 the uncompressed size, 26 and 28 the name and
      // extra-field lengths.
      uint32_t size = le32(zip, at + 18), nameLength = le16(zip, at + 26), extraLength = le16(zip, at + 28);
      EXPECT_EQ(le32(zip, at + 22), size);
      size_t dataAt = at + 30 + nameLength + extraLength;
      // USDZ requires each file's data to start on a 64-byte boundary.
      EXPECT_EQ(dataAt % 64, 0u);
      std::string data = zip.substr(dataAt, size);
      // Offset 14 holds the CRC-32 of the stored data.
      EXPECT_EQ(le32(zip, at + 14), zlibCRC(data));
      entries.emplace_back(zip.substr(at + 30, nameLength), data);
      at = dataAt + size;
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "model.usda");
    EXPECT_TRUE(entries[0].second.starts_with("#usda 1.0\n"));
    std::string texture = photo.type == "image/png" ? "photo.png" : "photo.jpg";
    EXPECT_NE(entries[0].second.find("@" + texture + "@"), std::string::npos);
    EXPECT_EQ(entries[1], std::pair(texture, photo.bytes));

    // The end-of-central-directory record is 22 bytes, so this expects no archive comment after
    // it.
    size_t end = zip.size() - 22;
    ASSERT_EQ(le32(zip, end), 0x06054B50u);
    // Offset 10 holds the total number of entries.
    EXPECT_EQ(le16(zip, end + 10), 2u);
    EXPECT_EQ(le32(zip, end + 16), at);  // the directory follows the last entry
  }
}

TEST(ModelFiles, PreviewIsAPngThatZlibReads) {
  std::string png = previewPNG();
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::vector<std::string> types;
  std::string header, compressed;
  // Each chunk is a 4-byte length, 4-byte type, data and a CRC over type and data, so the next
  // chunk starts 12 + length bytes on.
  for (size_t at = 8; at < png.size();) {
    uint32_t length = be32(png, at);
    std::string typeAndData = png.substr(at + 4, 4 + length);
    EXPECT_EQ(be32(png, at + 8 + length), zlibCRC(typeAndData));
    types.push_back(typeAndData.substr(0, 4));
    if (types.back() == "IHDR") header = typeAndData.substr(4);
    if (types.back() == "IDAT") compressed += typeAndData.substr(4);
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  uint32_t width = be32(header, 0), height = be32(header, 4);
  // Bit depth 8, colour type 6 (RGBA), and default compression, filter and interlace.
  EXPECT_EQ(header.substr(8), std::string("\x08\x06\x00\x00\x00", 5));

  // Each row is one filter byte plus 4 bytes per pixel; a width of 64 gives 257 bytes a row.
  std::string raw(size_t(height) * (1 + 4 * width), '\0');
  uLongf rawLength = raw.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawLength, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()), Z_OK);
  EXPECT_EQ(rawLength, raw.size());
  size_t opaque = 0;
  for (size_t y = 0; y < height; y++) {
    // Filter 0 on every row means the bytes are raw, so alpha can be read at offset 3 of each
    // pixel.
    EXPECT_EQ(raw[y * (1 + 4 * width)], '\0');
    for (size_t x = 0; x < width; x++) opaque += raw[y * (1 + 4 * width) + 1 + 4 * x + 3] != 0;
  }
  // Some pixels but not all are opaque, so the box is drawn against a transparent background.
  EXPECT_GT(opaque, size_t(width) * height / 4) << "the box covers a good part of the picture";
  EXPECT_LT(opaque, size_t(width) * height);
}
