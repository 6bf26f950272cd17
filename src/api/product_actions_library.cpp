// Actions that change only the library entry.
#include <algorithm>
#include <mutex>

#include "api/product_actions.hpp"
#include "app/text.hpp"

// Resets the entry to sending with no task, progress or error, and calls poke only after that
// update is in place.
Response retryAction(App& app, Request&, const Product& product) {
  app.update(product.ID, [](Product& p) {
    p.Status = statusWord::sending;
    p.TaskID.clear();
    p.Progress = 0;
    p.Error.clear();
  });
  app.poke();
  return actionDone();
}

Response removeAction(App& app, Request&, const Product& product) {
  // The folder stays on disk; only the entry goes.
  std::lock_guard lock(app.mu);
  std::erase_if(app.products, [&](const auto& p) { return p->ID == product.ID; });
  (void)app.saveLocked();
  return actionDone();
}

Response renameAction(App& app, Request& req, const Product& product) {
  // A blank or missing name leaves the entry unchanged.
  std::string name = trimSpace(bodyText(req, "Name"));
  if (!name.empty()) app.update(product.ID, [&](Product& p) { p.Name = name; });
  return actionDone();
}
