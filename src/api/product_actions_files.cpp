// Captured files from the page: the store photos and the 360-degree video.
// Bodies are read whole; the data URIs are decoded straight from them.
#include <optional>
#include <vector>

#include "api/lean_json.hpp"
#include "api/product_actions.hpp"
#include "app/files.hpp"
#include "meshy/data_uri.hpp"

namespace {
struct SentFile {
  std::string_view name, data;  // views into the body
};

// A text member; "" when absent or null, nullopt when it is not a text.
std::optional<std::string_view> textMember(const LeanJSON& doc, const json& obj, std::string_view name) {
  const json* v = member(obj, name);
  if (!v || v->is_null()) return "";
  return doc.text(*v);
}

// The "files" list of a shots body, or nullopt when the body lacks that shape.
std::optional<std::vector<SentFile>> sentFiles(const LeanJSON& doc) {
  const json& obj = doc.value();
  if (!obj.is_object() && !obj.is_null()) return std::nullopt;
  std::vector<SentFile> files;
  const json* list = member(obj, "files");
  if (!list || list->is_null()) return files;
  if (!list->is_array()) return std::nullopt;
  for (const json& entry : *list) {
    if (!entry.is_object() && !entry.is_null()) return std::nullopt;
    auto name = textMember(doc, entry, "Name");
    auto data = textMember(doc, entry, "Data");
    if (!name || !data) return std::nullopt;
    files.push_back({*name, *data});
  }
  return files;
}
}  // namespace

Response shotsAction(App& app, Request& req, const Product& product) {
  auto body = actionBody(req, shotsBodyLimit);
  auto doc = body ? LeanJSON::decode(*body) : std::nullopt;
  auto files = doc ? sentFiles(*doc) : std::nullopt;
  if (!files) return writeErr(400, "bad request");
  std::string folder = joinPath(product.Dir, "store-photos");
  (void)makeDirs(folder, 0755);  // a failure shows in the writes
  std::vector<std::string> written;
  for (const auto& file : *files) {
    auto decoded = decodeDataURI(file.data);
    std::string name = windowsBaseName(file.name);
    if (!decoded || !usableFileName(name)) return writeErr(400, "bad file");
    if (auto saved = writeFile(joinPath(folder, name), decoded->bytes); !saved)
      return writeErr(500, saved.error().text());
    written.push_back(std::move(name));
  }
  app.update(product.ID, [&](Product& p) { p.Shots = written; });
  return actionDone();
}

Response videoAction(App& app, Request& req, const Product& product) {
  auto body = actionBody(req, videoBodyLimit);
  auto doc = body ? LeanJSON::decode(*body) : std::nullopt;
  bool shaped = doc && (doc->value().is_object() || doc->value().is_null());
  auto data = shaped ? textMember(*doc, doc->value(), "Data") : std::nullopt;
  if (!data) return writeErr(400, "bad request");
  auto video = decodeDataURI(*data);
  if (!video || !video->mediaType.starts_with("video/")) return writeErr(400, "bad video");
  // Named by its container: video-360.mp4 or video-360.webm.
  std::string name = "video-360." + video->mediaType.substr(video->mediaType.find('/') + 1);
  if (auto saved = writeFile(joinPath(product.Dir, name), video->bytes); !saved)
    return writeErr(500, saved.error().text());
  app.update(product.ID, [&](Product& p) { p.Video = name; });
  return actionDone();
}
