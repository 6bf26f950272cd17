/*
 * Two routes serve files: pageFile serves the embedded page tree by the request's unescaped path,
 * and productFile serves from the folder of the product whose ID matches.
 */
#include "api/routes.hpp"
#include "api/static_files.hpp"

Response pageFile(const Request& req) {
  auto name = unescape(req.path);
  auto tree = embeddedPageTree();
  // The leading '/' is dropped; a malformed escape serves the top of the tree.
  return serveFile(*tree, req, name ? name->substr(1) : "");
}

Response productFile(App& app, const Request& req) {
  std::string id = req.param("id"), dir;
  {
    // Only the folder path is copied under the lock, so disk access happens after the lock is
    // released.
    std::lock_guard lock(app.mu);
    for (const auto& p : app.products)
      if (p->ID == id) {
        dir = p->Dir;
        break;
      }
  }
  // An unknown ID and a folder that cannot be opened both give the same 404.
  if (dir.empty()) return textError(404, "404 page not found");
  auto root = openRoot(dir);
  if (!root) return textError(404, "404 page not found");
  Response r = serveFile(**root, req, req.param("path"));
  r.set("Cache-Control", "no-cache");
  return r;
}
