/*
 * The two Blender actions, open and render, share one launcher that runs only for finished
 * products.
 */
#include "api/product_actions.hpp"
#include "blender/launch.hpp"

namespace {
// Any Status other than done is refused; a failed launch returns its own error text as a 400.
Response launch(App& app, bool render, const Product& product) {
  if (product.Status != statusWord::done) return writeErr(400, "المجسّم لم يكتمل بعد.");
  if (auto started = blender(app, render, product); !started) return writeErr(400, started.error().text());
  return actionDone();
}
}  // namespace

Response blenderOpenAction(App& app, Request&, const Product& product) { return launch(app, false, product); }

Response blenderRenderAction(App& app, Request&, const Product& product) { return launch(app, true, product); }
