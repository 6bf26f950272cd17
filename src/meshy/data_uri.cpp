/*
 * Converts between data URI text and raw bytes. Both decoders match one of four fixed prefixes
 * through acceptedPrefix, then base64-decode what follows, either into a new string or over the
 * text's own buffer. photosAsDataURIs goes the other way: it reads each stored photo from the
 * product's photos folder and encodes it with a type chosen from its name.
 */
#include "meshy/data_uri.hpp"

#include <array>
#include <optional>

#include "app/base64.hpp"
#include "app/files.hpp"

namespace {
// The whole accepted-types rule: these prefixes, matched at the start.
constexpr std::array<std::string_view, 4> acceptedTypes = {"image/jpeg", "image/png", "video/mp4", "video/webm"};

bool endsWithPNG(std::string_view name) {
  if (name.size() < 4) return false;
  // Only the last four characters are lowered, so "Shot.PNG" matches and "a.png.jpg" does not.
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// The media type that text starts with, and the length of its prefix.
std::optional<std::pair<std::string_view, size_t>> acceptedPrefix(std::string_view text) {
  for (std::string_view type : acceptedTypes) {
    // The prefix is rebuilt for each type. "data:image/png;base64," is 5 + 9 + 8 = 22 characters,
    // so the payload of such a text starts at offset 22.
    std::string prefix = "data:" + std::string(type) + ";base64,";
    if (text.starts_with(prefix)) return std::pair(type, prefix.size());
  }
  return std::nullopt;
}
}  // namespace

Result<DataURI> decodeDataURI(std::string_view text) {
  auto prefix = acceptedPrefix(text);
  if (!prefix) return fail("unsupported file");
  auto bytes = base64Decode(text.substr(prefix->second));
  if (!bytes) return fail(bytes.error());
  return DataURI{std::string(prefix->first), std::move(*bytes)};
}

Result<DataURIView> decodeDataURIInPlace(std::span<char> text) {
  auto prefix = acceptedPrefix({text.data(), text.size()});
  if (!prefix) return fail("unsupported file");
  char* payload = text.data() + prefix->second;
  // Decoding writes to the same buffer it reads from. Each 4 base64 characters yield at most 3
  // bytes, so the output never outgrows the input it comes from.
  auto n = base64DecodeTo({payload, text.size() - prefix->second}, payload);
  if (!n) return fail(n.error());
  return DataURIView{std::string(prefix->first), {payload, *n}};
}

Result<std::vector<std::string>> photosAsDataURIs(const Product& p) {
  std::vector<std::string> uris;
  std::string folder = joinPath(p.Dir, "photos");
  for (const auto& name : p.Photos) {
    auto bytes = readFile(joinPath(folder, name));
    // One unreadable photo fails the whole call, and no partial list is returned.
    if (!bytes) return fail(bytes.error());
    std::string uri = endsWithPNG(name) ? "data:image/png;base64," : "data:image/jpeg;base64,";
    uri += base64Encode(*bytes);
    uris.push_back(std::move(uri));
  }
  return uris;
}
