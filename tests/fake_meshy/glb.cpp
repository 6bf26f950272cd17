/*
 * Builds a glTF 2.0 binary of the shared box mesh whose base-colour texture is the photo, embedded
 * byte for byte. Positions, normals, UVs, indices and the photo are appended in that order to one
 * binary buffer, and a buffer view is recorded right after each region; the JSON then refers to
 * those views as 0 to 4, so the append order, the accessors and the image entry must stay in step.
 * The JSON and binary chunks, each padded to a multiple of 4, are then framed by the 12-byte
 * header.
 */
#include "fake_meshy/glb.hpp"

#include <cstring>
#include <nlohmann/json.hpp>

#include "fake_meshy/box_mesh.hpp"
#include "fake_meshy/bytes.hpp"

namespace fake {

namespace {
using json = nlohmann::json;

// glTF bufferView target codes for vertex attributes and for indices.
constexpr uint32_t arrayBuffer = 34962, elementArrayBuffer = 34963;
// glTF accessor component types: 32-bit float and 16-bit unsigned integer.
constexpr uint32_t floatType = 5126, unsignedShort = 5123;

// Appends n floats in machine byte order, growing out first so memcpy writes into owned space.
void putFloats(std::string& out, const float* values, size_t n) {
  size_t at = out.size();
  out.resize(at + n * sizeof(float));
  std::memcpy(out.data() + at, values, n * sizeof(float));  // glTF is little-endian, as this machine
}

// GLB chunk lengths must be multiples of 4: the JSON chunk is padded with spaces, the binary one
// with zeros.
void padTo4(std::string& s, char fill) {
  while (s.size() % 4 != 0) s += fill;
}
}  // namespace

std::string texturedBoxGLB(std::string_view photo, std::string_view mimeType) {
  const BoxMesh& box = boxMesh();
  std::string bin;
  json views = json::array();
  // Records a view over everything appended since offset, so it must run right after each region;
  // a target of 0 leaves the field out, as for the image.
  auto view = [&](size_t offset, uint32_t target) {
    json v = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bin.size() - offset}};
    if (target) v["target"] = target;
    views.push_back(v);
  };

  size_t at = bin.size();
  for (const auto& v : box.vertices) putFloats(bin, v.position.data(), 3);
  view(at, arrayBuffer);
  at = bin.size();
  for (const auto& v : box.vertices) putFloats(bin, v.normal.data(), 3);
  view(at, arrayBuffer);
  at = bin.size();
  for (const auto& v : box.vertices) putFloats(bin, v.uv.data(), 2);
  view(at, arrayBuffer);
  at = bin.size();
  // Indices are written as 16 bits, which caps the box at 65536 vertices.
  for (uint16_t i : box.indices) putLE16(bin, i);
  view(at, elementArrayBuffer);
  // The indices take 2 bytes each, so padding here starts the photo on a 4-byte boundary.
  padTo4(bin, '\0');
  at = bin.size();
  bin.append(photo);
  view(at, 0);
  padTo4(bin, '\0');

  // One count serves all three vertex accessors, as each vertex gives one position, normal and UV.
  const size_t count = box.vertices.size();
  json doc = {
      {"asset", {{"version", "2.0"}, {"generator", "Zelvori fake Meshy"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"mesh", 0}, {"name", "Model"}}}},
      {"meshes",
       {{{"name", "Box"},
         {"primitives", {{{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}}, {"indices", 3}, {"material", 0}}}}}}},
      {"materials",
       {{{"name", "Photo"},
         {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.8}}}}}},
      {"textures", {{{"source", 0}, {"sampler", 0}}}},
      {"samplers", {{{"magFilter", 9729}, {"minFilter", 9987}, {"wrapS", 33071}, {"wrapT", 33071}}}},
      {"images", {{{"bufferView", 4}, {"mimeType", mimeType}}}},
      {"accessors",
       {{{"bufferView", 0}, {"componentType", floatType}, {"count", count}, {"type", "VEC3"}, {"min", box.min}, {"max", box.max}},
        {{"bufferView", 1}, {"componentType", floatType}, {"count", count}, {"type", "VEC3"}},
        {{"bufferView", 2}, {"componentType", floatType}, {"count", count}, {"type", "VEC2"}},
        {{"bufferView", 3}, {"componentType", unsignedShort}, {"count", box.indices.size()}, {"type", "SCALAR"}}}},
      {"bufferViews", views},
      {"buffers", {{{"byteLength", bin.size()}}}},
  };
  // The document is dumped only after the final padding, so the buffer's byteLength already
  // includes it.
  std::string text = doc.dump();
  padTo4(text, ' ');

  std::string out;
  putLE32(out, 0x46546C67);  // "glTF"
  putLE32(out, 2);
  // Total file length is the 12-byte header, two 8-byte chunk headers and both padded chunks; with
  // 1000 bytes of JSON and 2000 of binary it is 3028.
  putLE32(out, uint32_t(12 + 8 + text.size() + 8 + bin.size()));
  putLE32(out, uint32_t(text.size()));
  putLE32(out, 0x4E4F534A);  // "JSON"
  out += text;
  putLE32(out, uint32_t(bin.size()));
  putLE32(out, 0x004E4942);  // "BIN\0"
  out += bin;
  return out;
}

}  // namespace fake
