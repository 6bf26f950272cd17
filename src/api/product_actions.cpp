/*
 * Runs one product command, named by the "action" path parameter, on a copy of the product named
 * by "id". The copy is taken under app.mu, and the action runs without that lock held. actionBody
 * and bodyText give actions one capped read of the request body.
 */
#include "api/product_actions.hpp"

#include <map>
#include <mutex>
#include <optional>

#include "api/endpoints.hpp"

namespace {
const std::map<std::string, ProductAction, std::less<>> actions = {
    {"open", openAction},
    {"retry", retryAction},
    {"shots", shotsAction},
    {"video", videoAction},
    {"remove", removeAction},
    {"rename", renameAction},
    {"blender-open", blenderOpenAction},
    {"blender-render", blenderRenderAction},
};

// The result is a copy, so the action can use it after the lock is released; later changes to the
// library entry do not show in it.
std::optional<Product> copyOf(App& app, const std::string& id) {
  std::lock_guard lock(app.mu);
  for (const auto& p : app.products)
    if (p->ID == id) return *p;
  return std::nullopt;
}
}  // namespace

Response productAction(App& app, Request& req) {
  // The product is looked up first, so an unknown id wins over an unknown action.
  auto product = copyOf(app, req.param("id"));
  if (!product) return writeErr(404, "المنتج غير موجود");
  auto action = actions.find(req.param("action"));
  if (action == actions.end()) return writeErr(404, "unknown action");
  return action->second(app, req, *product);
}

Response actionDone() { return writeOK(R"({"ok":true})"); }

Result<std::string> actionBody(Request& req, size_t limit) {
  if (!req.readBody) return fail("no body");
  return req.readBody(limit);
}

std::string bodyText(Request& req, std::string_view member) {
  std::string text;
  // A missing, oversized or undecodable body, or an absent member, all leave text empty.
  if (auto body = actionBody(req, smallBodyLimit))
    if (auto doc = decodeFirstJSON(*body)) (void)readField(*doc, member, text);
  return text;
}
