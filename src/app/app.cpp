/*
 * Builds the process's App from its data folder. NewApp creates the folder, reads the sealed key
 * from config.json and the product list from products.json, then fills the fields. After that,
 * update and busy hold mu around each access to products. saveLocked rewrites products.json from
 * the in-memory list, and update calls it after each change.
 */
#include "app/app.hpp"

#include <cstdlib>

#include "app/base64.hpp"
#include "app/files.hpp"
#include "app/json_file.hpp"
#include "app/random.hpp"
#include "app/seal.hpp"
#include "shell/log.hpp"

namespace {
const char* const renderCutShort = "أُغلق البرنامج أثناء التصوير";

// An absent or null file gives an empty library. A single product that fails to parse fails the
// whole load, with the path as prefix.
Result<std::vector<std::shared_ptr<Product>>> loadProducts(const std::string& path) {
  std::vector<std::shared_ptr<Product>> list;
  if (!pathExists(path)) return list;
  auto doc = readJSON(path);
  if (!doc) return fail(doc.error());
  if (doc->is_null()) return list;
  if (!doc->is_array()) return fail(fmt::format("{}: cannot use {} as the product list", path, doc->type_name()));
  for (const json& item : *doc) {
    auto p = Product::fromJSON(item);
    if (!p) return fail(Error::wrap(path + ": ", p.error()));
    // A render's Blender process is not followed across a restart.
    if (p->Render == statusWord::working) {
      p->Render = statusWord::failed;
      p->RenderErr = renderCutShort;
    }
    list.push_back(std::make_shared<Product>(std::move(*p)));
  }
  return list;
}

// The stored key, or empty when there is none; a key that does not unseal
// is logged and dropped so that the page asks for a new one.
Result<std::string> loadKey(const std::string& path) {
  if (!pathExists(path)) return std::string();
  auto doc = readJSON(path);
  if (!doc) return fail(doc.error());
  if (doc->is_null()) return std::string();
  if (!doc->is_object()) return fail(fmt::format("{}: cannot use {} as the configuration", path, doc->type_name()));
  std::string sealed64;
  if (auto r = readField(*doc, "sealedKey", sealed64); !r) return fail(Error::wrap(path + ": ", r.error()));
  if (sealed64.empty()) return std::string();
  auto sealed = base64Decode(sealed64);
  // Malformed base64 stops startup with an error. A key that decodes but does not unseal is only
  // logged at the next step.
  if (!sealed) return fail(Error::wrap(path + ": sealedKey: ", sealed.error()));
  auto key = unprotect(*sealed);
  if (!key) {
    logf("key: {}", key.error());
    return std::string();
  }
  return *key;
}
}  // namespace

std::string App::productsPath() const { return joinPath(dir, "products.json"); }
std::string App::configPath() const { return joinPath(dir, "config.json"); }

// The list is written in vector order, so products.json keeps the newest-first order. A write
// error is logged here and also returned.
Result<> App::saveLocked() {
  ordered_json list = ordered_json::array();
  for (const auto& p : products) list.push_back(p->toJSON());
  auto r = writeJSON(productsPath(), list);
  if (!r) logf("save: {}", r.error());
  return r;
}

void App::update(const std::string& id, const std::function<void(Product&)>& change) {
  std::lock_guard lock(mu);
  for (auto& p : products) {
    if (p->ID == id) {
      change(*p);
      (void)saveLocked();
      return;
    }
  }
}

bool App::busy() {
  std::lock_guard lock(mu);
  for (const auto& p : products)
    if (p->inFlight() || p->Render == statusWord::working) return true;
  return false;
}

std::string meshyBase() {
  const char* v = std::getenv("ZELVORI3D_MESHY");
  // An unset variable and an empty one both fall back to the built-in address.
  return v && *v ? v : "https://api.meshy.ai/openapi/v1";
}

Result<std::unique_ptr<App>> NewApp(const std::string& dir, const std::string& outDir) {
  // Mode 0700 applies to each folder created along the path. On any later failure the partly built
  // App is discarded and the error is returned.
  if (auto r = makeDirs(dir, 0700); !r) return fail(r.error());
  auto app = std::make_unique<App>();
  app->dir = dir;
  app->outDir = outDir;
  app->base = meshyBase();
  auto key = loadKey(app->configPath());
  if (!key) return fail(key.error());
  app->key = *key;
  auto products = loadProducts(app->productsPath());
  if (!products) return fail(products.error());
  app->products = std::move(*products);
  return app;
}

Result<std::string> newID() { return randomHex(8); }
