/*
 * Checks a task creation body as JSON and extracts what the fake needs from it. parseTaskBody
 * checks images first, then booleans, enumerated strings, the polycount and the formats, and it
 * returns the first failure. Each image must be a JPEG or PNG data URI whose decoded bytes start
 * with one of the two signatures. Only the first image's bytes and media type are kept. Optional
 * members may be absent, and target_formats then defaults to every known format.
 */
#include "fake_meshy/task_body.hpp"

#include <array>
#include <tuple>
#include <nlohmann/json.hpp>

#include "app/base64.hpp"

namespace fake {

namespace {
using json = nlohmann::json;

constexpr size_t maxImages = 4;
constexpr int64_t minPolycount = 100, maxPolycount = 300000;
const std::set<std::string> allFormats = {"glb", "obj", "fbx", "stl", "usdz", "3mf"};

struct ImageType {
  std::string_view prefix, mimeType, magic;
};
constexpr std::array<ImageType, 2> imageTypes{{
    {"data:image/jpeg;base64,", "image/jpeg", "\xFF\xD8\xFF"},
    {"data:image/png;base64,", "image/png", "\x89PNG\r\n\x1A\n"},
}};

// An image the service can read: a JPEG or a PNG, whatever its label says.
bool looksLikeImage(std::string_view bytes) {
  for (const auto& t : imageTypes)
    if (bytes.starts_with(t.magic)) return true;
  return false;
}

Result<std::pair<std::string, std::string>> decodeImage(const json& item, size_t index) {
  // Messages name the failing index, for example "image_urls[2]: invalid base64 data".
  auto bad = [&](std::string_view why) { return fail("image_urls[" + std::to_string(index) + "]: " + std::string(why)); };
  if (!item.is_string()) return bad("must be a string");
  std::string_view text = item.get_ref<const std::string&>();
  for (const auto& t : imageTypes) {
    if (!text.starts_with(t.prefix)) continue;
    std::string_view payload = text.substr(t.prefix.size());
    // Line breaks are refused before decoding, so base64Decode never sees them.
    if (payload.find_first_of("\r\n") != std::string_view::npos) return bad("base64 data must not hold line breaks");
    auto bytes = base64Decode(payload);
    if (!bytes) return bad("invalid base64 data");
    if (!looksLikeImage(*bytes)) return bad("not a readable image");
    return std::pair{std::move(*bytes), std::string(t.mimeType)};
  }
  return bad("must be a data URI of image/jpeg or image/png");
}

Result<> checkString(const json& body, const char* name, const std::set<std::string>& allowed) {
  auto it = body.find(name);
  if (it == body.end()) return {};
  // A member that is present but not a string fails, as does a string outside the set. A JSON null
  // counts as present.
  if (it->is_string() && allowed.contains(it->get<std::string>())) return {};
  std::string list;
  for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
  return fail(std::string(name) + " must be one of: " + list);
}

Result<> checkBool(const json& body, const char* name) {
  auto it = body.find(name);
  // A present null is not a boolean, so it fails.
  if (it == body.end() || it->is_boolean()) return {};
  return fail(std::string(name) + " must be a boolean");
}
}  // namespace

Result<TaskBody> parseTaskBody(std::string_view text) {
  json body = json::parse(text, nullptr, false);
  // With exceptions off, bad JSON yields a discarded value instead of throwing.
  if (body.is_discarded() || !body.is_object()) return fail("request body must be a JSON object");

  auto images = body.find("image_urls");
  if (images == body.end() || !images->is_array() || images->empty() || images->size() > maxImages)
    return fail("image_urls must hold 1 to 4 images");
  TaskBody out;
  // Every image is decoded and checked, even though only the first one is stored.
  for (size_t i = 0; i < images->size(); i++) {
    auto image = decodeImage((*images)[i], i);
    if (!image) return fail(image.error());
    if (i == 0) std::tie(out.photo, out.mimeType) = std::move(*image);
  }

  for (const char* name : {"should_texture", "enable_pbr", "remove_lighting", "auto_size"})
    if (auto ok = checkBool(body, name); !ok) return fail(ok.error());
  for (auto [name, allowed] : std::initializer_list<std::pair<const char*, std::set<std::string>>>{
           {"ai_model", {"meshy-5", "meshy-6", "latest"}},
           {"origin_at", {"bottom", "center"}},
           {"geometry_resolution", {"1k", "2k", "4k"}},
           {"texture_resolution", {"1k", "2k", "4k"}},
       })
    if (auto ok = checkString(body, name, allowed); !ok) return fail(ok.error());

  if (auto it = body.find("target_polycount"); it != body.end()) {
    // A float such as 1000.0 fails even though it is whole. The bounds are inclusive, so 100 and
    // 300000 both pass.
    if (!it->is_number_integer() || it->get<int64_t>() < minPolycount || it->get<int64_t>() > maxPolycount)
      return fail("target_polycount must be an integer from 100 to 300000");
  }

  out.formats = allFormats;
  if (auto it = body.find("target_formats"); it != body.end()) {
    auto bad = fail("target_formats must be a non-empty list of: 3mf, fbx, glb, obj, stl, usdz");
    if (!it->is_array() || it->empty()) return bad;
    // The set merges duplicates, so ["glb", "glb"] gives one format.
    out.formats.clear();
    for (const json& f : *it) {
      if (!f.is_string() || !allFormats.contains(f.get<std::string>())) return bad;
      out.formats.insert(f.get<std::string>());
    }
  }
  return out;
}

}  // namespace fake
