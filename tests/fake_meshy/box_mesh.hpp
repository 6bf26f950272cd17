#pragma once
// The model every fake task returns: a box standing on the origin, each of
// its six faces showing the whole first photo upright.
#include <array>
#include <cstdint>

namespace fake {

struct BoxVertex {
  std::array<float, 3> position;
  std::array<float, 3> normal;
  std::array<float, 2> uv;  // glTF convention: v = 0 at the top of the image
};

struct BoxMesh {
  std::array<BoxVertex, 24> vertices;  // four per face
  std::array<uint16_t, 36> indices;    // counter-clockwise seen from outside
  std::array<float, 3> min, max;
};

const BoxMesh& boxMesh();

}  // namespace fake
