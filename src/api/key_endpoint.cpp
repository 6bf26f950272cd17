#include <mutex>

#include "api/endpoints.hpp"
#include "app/base64.hpp"
#include "app/json_file.hpp"
#include "app/seal.hpp"
#include "app/text.hpp"
#include "meshy/meshy.hpp"
#include "meshy/meshy_reason.hpp"

namespace {
constexpr size_t bodyLimit = 1 << 20;
constexpr std::string_view keyPrefix = "msy_";
const char* const notSaved = "تعذّر حفظ المفتاح: ";

std::string prefixMessage() {
  return "مفتاح Meshy يبدأ بـ " + std::string(keyPrefix) + " . انسخه من صفحة API في حسابك على Meshy.";
}

// Posts that overlap store and install their keys one at a time, so the key
// in use is always the key in config.json.
std::mutex saving;

Result<> storeKey(const App& app, const std::string& key) {
  auto sealed = protect(key);
  if (!sealed) return fail(sealed.error());
  return writeJSON(app.configPath(), ordered_json{{"sealedKey", base64Encode(*sealed)}});
}
}  // namespace

Response postKey(App& app, Request& req) {
  auto body = req.readBody(bodyLimit);
  auto doc = body ? decodeFirstJSON(*body) : std::nullopt;
  std::string key;
  if (!doc || !(doc->is_object() || doc->is_null()) || !readField(*doc, "key", key)) return writeErr(400, "bad request");
  key = trimSpace(key);
  if (!key.starts_with(keyPrefix)) return writeErr(400, prefixMessage());

  // The check ends when the page's request goes away.
  Meshy candidate{app.base, key, keyTestClient()};
  auto balance = candidate.readBalance(Context(req.clientGone));
  if (!balance) return writeErr(400, meshyReason(balance.error()));

  {
    std::lock_guard one(saving);
    if (auto r = storeKey(app, key); !r) return writeErr(500, notSaved + r.error().text());
    std::lock_guard lock(app.mu);
    app.key = key;
    app.balance = *balance;
  }
  app.poke();
  return writeOK(compactJSON(json{{"balance", *balance}}));
}
