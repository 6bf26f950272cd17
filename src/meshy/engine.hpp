#pragma once
// The job engine: one background task that moves every product in flight
// through its Meshy task, writing each change back through App::update.
#include "app/app.hpp"
#include "meshy/context.hpp"

namespace engine {
// Passes until ctx is cancelled (checked after each wait; cancel with a poke
// to end a wait at once). Waits 5 s between passes while the App is busy
// (ZELVORI3D_POLL_MS replaces that), 60 s otherwise; a poke ends a wait.
void loop(App& app, const Context& ctx);
// One pass over the products in flight, newest first.
void step(App& app, const Context& ctx);
// One step for one product, given a copy of its record.
void advance(App& app, const Context& ctx, const Product& p);
// Reads the balance with the stored key into the App; failures change nothing.
void refreshBalance(App& app, const Context& ctx);
}  // namespace engine
