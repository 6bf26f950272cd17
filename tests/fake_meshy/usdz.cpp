/*
 * Produces the USDZ package for a finished task. It holds a USDA text layer describing one box
 * mesh, textured with the photo through a preview-surface material, zipped together with the photo
 * by storedZip. storedZip writes each entry uncompressed behind a local header and pads that
 * header's extra field so the data starts on a 64-byte boundary. It collects a matching directory
 * record per entry and appends them after the last entry, followed by an end record.
 * texturedBoxUSDZ picks the texture's file name from the media type and puts the layer first.
 */
#include "fake_meshy/usdz.hpp"

#include <fmt/format.h>

#include "fake_meshy/box_mesh.hpp"
#include "fake_meshy/bytes.hpp"
#include "fake_meshy/checksums.hpp"

namespace fake {

namespace {
constexpr size_t alignment = 64;
constexpr uint16_t paddingFieldId = 0x1986;  // the id USD's own zip writer gives its padding

std::string boxUSDA(std::string_view texture) {
  const BoxMesh& box = boxMesh();
  std::string indices, points, normals, st;
  // Points, normals and st are all per vertex and share one index, which matches the "vertex"
  // interpolation declared in the layer.
  for (size_t i = 0; i < box.vertices.size(); i++) {
    const auto& v = box.vertices[i];
    std::string_view sep = i ? ", " : "";
    points += fmt::format("{}({}, {}, {})", sep, v.position[0], v.position[1], v.position[2]);
    normals += fmt::format("{}({}, {}, {})", sep, v.normal[0], v.normal[1], v.normal[2]);
    st += fmt::format("{}({}, {})", sep, v.uv[0], 1 - v.uv[1]);  // USD's t runs upwards
  }
  // Indices are taken three at a time. Each triangle adds three indices and one face count of 3,
  // so 12 triangles give twelve 3s.
  for (size_t i = 0; i < box.indices.size(); i += 3)
    indices += fmt::format("{}{}, {}, {}", i ? ", " : "", box.indices[i], box.indices[i + 1], box.indices[i + 2]);
  std::string triangles;
  for (size_t i = 0; i < box.indices.size() / 3; i++) triangles += i ? ", 3" : "3";

  // Braces meant literally in the USDA are doubled for fmt. The arguments fill, in order, the
  // extent, face counts, indices, points, normals, st and the texture path.
  return fmt::format(R"(#usda 1.0
(
    defaultPrim = "Model"
    metersPerUnit = 1
    upAxis = "Y"
)

def Xform "Model" (
    kind = "component"
)
{{
    def Mesh "Box" (
        prepend apiSchemas = ["MaterialBindingAPI"]
    )
    {{
        float3[] extent = [({}, {}, {}), ({}, {}, {})]
        int[] faceVertexCounts = [{}]
        int[] faceVertexIndices = [{}]
        point3f[] points = [{}]
        normal3f[] normals = [{}] (
            interpolation = "vertex"
        )
        texCoord2f[] primvars:st = [{}] (
            interpolation = "vertex"
        )
        uniform token subdivisionScheme = "none"
        rel material:binding = </Model/Photo>
    }}

    def Material "Photo"
    {{
        token outputs:surface.connect = </Model/Photo/Surface.outputs:surface>

        def Shader "Surface"
        {{
            uniform token info:id = "UsdPreviewSurface"
            color3f inputs:diffuseColor.connect = </Model/Photo/Texture.outputs:rgb>
            float inputs:metallic = 0
            float inputs:roughness = 0.8
            token outputs:surface
        }}

        def Shader "TexCoords"
        {{
            uniform token info:id = "UsdPrimvarReader_float2"
            string inputs:varname = "st"
            float2 outputs:result
        }}

        def Shader "Texture"
        {{
            uniform token info:id = "UsdUVTexture"
            asset inputs:file = @{}@
            float2 inputs:st.connect = </Model/Photo/TexCoords.outputs:result>
            token inputs:wrapS = "clamp"
            token inputs:wrapT = "clamp"
            float3 outputs:rgb
        }}
    }}
}}
)",
                     box.min[0], box.min[1], box.min[2], box.max[0], box.max[1], box.max[2], triangles, indices, points,
                     normals, st, texture);
}
}  // namespace

std::string storedZip(const std::vector<ZipEntry>& entries) {
  std::string out, directory;
  for (const ZipEntry& e : entries) {
    const uint32_t offset = uint32_t(out.size()), crc = crc32(e.data), size = uint32_t(e.data.size());
    // The data follows the 30-byte fixed header, the name and the extra field. The extra field's
    // own 4-byte id and length are counted here, before the padding.
    size_t dataAt = offset + 30 + e.name.size() + 4;
    // For the first entry, "model.usda" (10 bytes) at offset 0 gives dataAt 44, so pad is 20 and
    // the data starts at 64. The outer modulo makes pad 0 rather than 64 when the data is already
    // aligned.
    size_t pad = (alignment - dataAt % alignment) % alignment;
    std::string extra;
    putLE16(extra, paddingFieldId);
    putLE16(extra, uint32_t(pad));
    extra.append(pad, '\0');

    // These fields are identical in the local header and the directory record. Because the data is
    // stored, the compressed and uncompressed sizes are the same value.
    auto common = [&](std::string& h) {
      putLE16(h, 20);  // version needed: 2.0
      putLE16(h, 0);   // flags
      putLE16(h, 0);   // method: stored
      putLE16(h, 0);   // time
      putLE16(h, 0x21);  // date: 1980-01-01
      putLE32(h, crc);
      putLE32(h, size);
      putLE32(h, size);
      putLE16(h, uint32_t(e.name.size()));
    };
    putLE32(out, 0x04034B50);
    common(out);
    putLE16(out, uint32_t(extra.size()));
    out += e.name;
    out += extra;
    out += e.data;

    putLE32(directory, 0x02014B50);
    putLE16(directory, 20);  // made by: version 2.0
    common(directory);
    // The directory record has no extra field, so only the local header carries the padding.
    putLE16(directory, 0);  // extra
    putLE16(directory, 0);  // comment
    putLE16(directory, 0);  // disk
    putLE16(directory, 0);  // internal attributes
    putLE32(directory, 0);  // external attributes
    putLE32(directory, offset);
    directory += e.name;
  }
  // The directory's start offset is taken before the directory is appended, because the end record
  // needs it.
  const uint32_t directoryAt = uint32_t(out.size());
  out += directory;
  putLE32(out, 0x06054B50);
  // The end record holds zero disk numbers, the entry count for this disk and in total, the
  // directory's size and offset, and an empty comment.
  putLE16(out, 0);
  putLE16(out, 0);
  putLE16(out, uint32_t(entries.size()));
  putLE16(out, uint32_t(entries.size()));
  putLE32(out, uint32_t(directory.size()));
  putLE32(out, directoryAt);
  putLE16(out, 0);
  return out;
}

std::string texturedBoxUSDZ(std::string_view photo, std::string_view mimeType) {
  // Any media type other than image/png gets the JPEG name.
  std::string texture = mimeType == "image/png" ? "photo.png" : "photo.jpg";
  // The first file is the package's default layer.
  return storedZip({{"model.usda", boxUSDA(texture)}, {texture, std::string(photo)}});
}

}  // namespace fake
