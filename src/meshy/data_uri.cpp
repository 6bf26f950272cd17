#include "meshy/data_uri.hpp"

#include <array>

#include "app/base64.hpp"
#include "app/files.hpp"

namespace {
// The whole accepted-types rule: these prefixes, matched at the start.
constexpr std::array<std::string_view, 4> acceptedTypes = {"image/jpeg", "image/png", "video/mp4", "video/webm"};

bool endsWithPNG(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}
}  // namespace

Result<DataURI> decodeDataURI(std::string_view text) {
  for (std::string_view type : acceptedTypes) {
    std::string prefix = "data:" + std::string(type) + ";base64,";
    if (!text.starts_with(prefix)) continue;
    auto bytes = base64Decode(text.substr(prefix.size()));
    if (!bytes) return fail(bytes.error());
    return DataURI{std::string(type), std::move(*bytes)};
  }
  return fail("unsupported file");
}

Result<std::vector<std::string>> photosAsDataURIs(const Product& p) {
  std::vector<std::string> uris;
  std::string folder = joinPath(p.Dir, "photos");
  for (const auto& name : p.Photos) {
    auto bytes = readFile(joinPath(folder, name));
    if (!bytes) return fail(bytes.error());
    std::string uri = endsWithPNG(name) ? "data:image/png;base64," : "data:image/jpeg;base64,";
    uri += base64Encode(*bytes);
    uris.push_back(std::move(uri));
  }
  return uris;
}
