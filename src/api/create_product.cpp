/*
 * Creates a product from a POST carrying a name, a quality flag and one to four photos as data
 * URIs. The body is parsed with LeanJSON, so long photo strings stay as views into the body
 * instead of copies, and each photo is decoded over its own text. After the product folder is
 * made, each photo is written as photos/N.ext. The new product then goes to the front of the
 * shared list under app.mu, the list is saved, and the app is poked. The answer is the product's
 * JSON; failures are JSON error envelopes.
 */
#include <functional>
#include <mutex>

#include "api/endpoints.hpp"
#include "api/lean_json.hpp"
#include "app/files.hpp"
#include "app/folder_name.hpp"
#include "app/text.hpp"
#include "meshy/data_uri.hpp"

namespace {
// 125,829,120 bytes is 120 MiB; four 22 MiB photos encode to about 117.3 MiB.
constexpr size_t bodyLimit = 125829120;  // four large photos as base64, with room
const char* const tooLargeOrDamaged = "الصور كبيرة جدًا أو تالفة.";
const char* const oneToFour = "اختر من صورة واحدة إلى 4 صور للمنتج نفسه.";
const char* const noFolder = "تعذّر إنشاء مجلد المنتج: ";
const char* const unsupportedPhoto = "صورة غير مدعومة. استعمل JPG أو PNG.";

struct Order {
  std::string name;
  // The views stay valid only while the body and the parsed document live, which is true for the
  // whole of createProduct.
  std::vector<std::string_view> photos;  // views into the request body
  bool high = false;
};

// The order in the body, or nullopt when the body does not have its shape.
std::optional<Order> readOrder(const LeanJSON& doc) {
  const json& obj = doc.value();
  Order o;
  if (obj.is_null()) return o;
  if (!obj.is_object()) return std::nullopt;
  if (const json* name = member(obj, "name"); name && !name->is_null()) {
    auto text = doc.text(*name);
    if (!text) return std::nullopt;
    o.name = trimSpace(*text);
  }
  if (const json* high = member(obj, "high"); high && !high->is_null()) {
    if (!high->is_boolean()) return std::nullopt;
    o.high = high->get<bool>();
  }
  if (const json* photos = member(obj, "photos"); photos && !photos->is_null()) {
    if (!photos->is_array()) return std::nullopt;
    for (const json& item : *photos) {
      // A null photo becomes an empty text and goes through decoding like any other.
      auto text = item.is_null() ? std::optional<std::string_view>("") : doc.text(item);
      if (!text) return std::nullopt;
      o.photos.push_back(*text);
    }
  }
  return o;
}

// Decodes a photo over its own text: a long one inside the body, a short one
// (kept in the parsed value) in a copy.
Result<DataURIView> decodePhoto(std::string& body, std::string_view text, std::string& copy) {
  // std::less orders any two pointers, even ones into unrelated objects, where a plain < does not.
  std::less<const char*> before;
  // For a 100-byte body at B, a text at B+10 of 90 bytes ends at B+100, no later than the body's
  // end, so it lies inside the body.
  bool inBody = !before(text.data(), body.data()) && !before(body.data() + body.size(), text.data() + text.size());
  if (!inBody) {
    // Short strings were copied into the parsed value, so they are decoded in the caller's copy.
    // That copy lives until the photo has been written.
    copy.assign(text);
    return decodeDataURIInPlace(copy);
  }
  // Reaches the same bytes through the non-const body, so decoding overwrites the base64 text
  // without a second buffer.
  return decodeDataURIInPlace({body.data() + (text.data() - body.data()), text.size()});
}

std::string defaultName(const Timestamp& at) {
  auto t = at.local();
  // Produces local time in the form "2025-03-07 14:05", after a fixed word.
  return fmt::format("منتج {:04}-{:02}-{:02} {:02}:{:02}", t.year, t.month, t.day, t.hour, t.minute);
}
}  // namespace

Response createProduct(App& app, Request& req) {
  auto body = req.readBody(bodyLimit);
  if (!body) return writeErr(400, tooLargeOrDamaged);
  auto doc = LeanJSON::decode(*body);
  // A body that is not valid JSON and one that has the wrong shape both get the same 400 message
  // as an oversized body.
  auto order = doc ? readOrder(*doc) : std::nullopt;
  if (!order) return writeErr(400, tooLargeOrDamaged);
  if (order->photos.empty() || order->photos.size() > 4) return writeErr(400, oneToFour);

  auto id = newID();
  if (!id) return writeErr(500, id.error().text());
  auto p = std::make_shared<Product>();
  p->ID = *id;
  p->Created = Timestamp::now();
  p->Name = order->name.empty() ? defaultName(p->Created) : order->name;
  p->High = order->high;
  p->Status = statusWord::sending;
  // The folder name is built from the product's name and ID, under app.outDir.
  p->Dir = joinPath(app.outDir, folderName(p->Name, p->ID));

  std::string photoDir = joinPath(p->Dir, "photos");
  if (auto r = makeDirs(photoDir, 0755); !r) return writeErr(500, noFolder + r.error().text());
  // Numbering starts at 1, so the files are 1.jpeg, 2.png and so on, in the order they were sent.
  for (size_t n = 1; n <= order->photos.size(); n++) {
    std::string copy;
    auto photo = decodePhoto(*body, order->photos[n - 1], copy);
    if (!photo || !photo->mediaType.starts_with("image/")) return writeErr(400, unsupportedPhoto);
    // The media type after "image/" (6 characters) becomes the extension: "image/jpeg" gives
    // "1.jpeg". Any media type starting with image/ passes the check above.
    std::string name = fmt::format("{}.{}", n, photo->mediaType.substr(6));
    if (auto r = writeFile(joinPath(photoDir, name), photo->bytes); !r) return writeErr(500, r.error().text());
    p->Photos.push_back(name);
  }

  // The answer is built before the product is shared, so no lock is needed for it.
  std::string answer = compactJSON(p->toJSON());
  {
    std::lock_guard lock(app.mu);
    // Inserting at the front keeps the newest product first.
    app.products.insert(app.products.begin(), p);
    (void)app.saveLocked();
  }
  // Poked after the lock is released.
  app.poke();
  return writeOK(answer);
}
