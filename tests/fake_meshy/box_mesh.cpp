#include "fake_meshy/box_mesh.hpp"

namespace fake {

namespace {
using Vec = std::array<float, 3>;

constexpr float half = 0.15f;   // a 30 cm box, about the size of a shop product
constexpr float height = 0.3f;  // standing on y = 0, as "origin_at": "bottom" asks

Vec add(Vec a, Vec b, float s) { return {a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]}; }

BoxMesh build() {
  struct Face {
    Vec normal, right, up;  // right x up = normal, so corners run counter-clockwise
  };
  const Face faces[6] = {
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
  };
  const Vec centre{0, height / 2, 0};
  BoxMesh m{};
  for (int f = 0; f < 6; f++) {
    const Face& face = faces[f];
    Vec mid = add(centre, face.normal, half);
    // Bottom-left, bottom-right, top-right, top-left as seen from outside.
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; c++) {
      Vec p = add(add(mid, face.right, corners[c][0] * half), face.up, corners[c][1] * half);
      m.vertices[f * 4 + c] = {p, face.normal, {(corners[c][0] + 1) / 2, (1 - corners[c][1]) / 2}};
    }
    const uint16_t base = uint16_t(f * 4);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; i++) m.indices[f * 6 + i] = uint16_t(base + quad[i]);
  }
  m.min = {-half, 0, -half};
  m.max = {half, height, half};
  return m;
}
}  // namespace

const BoxMesh& boxMesh() {
  static const BoxMesh mesh = build();
  return mesh;
}

}  // namespace fake
