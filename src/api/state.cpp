#include "api/routes.hpp"
#include "blender/find_blender.hpp"

Response stateAnswer(App& app) {
  std::lock_guard lock(app.mu);
  // Members in alphabetical order, as the page and its tests expect.
  ordered_json products = ordered_json::array();
  for (const auto& p : app.products) products.push_back(p->toJSON());
  ordered_json state;
  state["balance"] = app.balance;
  state["blender"] = !findBlender().empty();
  state["hasKey"] = !app.key.empty();
  state["outDir"] = app.outDir;
  state["products"] = std::move(products);
  state["version"] = ZELVORI_VERSION;
  return writeOK(compactJSON(state));
}
