/*
 * Drives each in-flight product through its Meshy task. loop runs step, then waits on app.wake.
 * step copies the in-flight records under app.mu and calls advance on each copy outside the lock.
 * advance builds a Meshy record from the App's current key and either creates a task, when there
 * is no TaskID yet, or reads the existing one. Every outcome is written back through app.update,
 * and a succeeded task leads to saving its files and a balance refresh.
 */
#include "meshy/engine.hpp"

#include <cstdlib>
#include <string>

#include "meshy/data_uri.hpp"
#include "meshy/meshy.hpp"
#include "meshy/meshy_reason.hpp"
#include "meshy/save_result.hpp"
#include "shell/log.hpp"

namespace engine {
namespace {
constexpr auto idleWait = std::chrono::seconds(60);

std::chrono::milliseconds busyWait() {
  const char* v = std::getenv("ZELVORI3D_POLL_MS");
  if (v && *v) {
    char* end = nullptr;
    long ms = std::strtol(v, &end, 10);
    // Only a whole positive number counts: "250" gives 250 ms, while "250ms", "0" or "-5" fall
    // back to 5 s.
    if (*end == '\0' && ms > 0) return std::chrono::milliseconds(ms);
  }
  return std::chrono::seconds(5);
}

void failProduct(App& app, const std::string& id, std::string reason) {
  app.update(id, [&](Product& p) {
    p.Status = statusWord::failed;
    p.Error = std::move(reason);
  });
}

void createTask(App& app, const Context& ctx, const Meshy& m, const Product& p) {
  auto uris = photosAsDataURIs(p);
  // Unreadable photos fail the product before any call to Meshy is made.
  if (!uris) return failProduct(app, p.ID, "تعذّرت قراءة الصور: " + uris.error().text());
  auto task = m.CreateTask(ctx, std::move(*uris), p.High);
  if (!task) {
    logf("{} create: {}", p.ID, task.error());
    return failProduct(app, p.ID, meshyReason(task.error()));
  }
  logf("{} task {}", p.ID, *task);
  app.update(p.ID, [&](Product& q) {
    q.TaskID = *task;
    q.Status = statusWord::queued;
    q.Error.clear();
  });
}

// Refusals other than "busy" and server faults are final; the rest is read
// again next pass.
bool finalRefusal(const Error& e) { return e.kind == Error::Kind::meshy && e.status != 429 && e.status < 500; }

void saveSucceeded(App& app, const Context& ctx, const Product& p, const MeshyTask& task) {
  if (auto r = saveResult(ctx, p.Dir, task); !r) {
    logf("{} save: {}", p.ID, r.error());
    // A failed save only logs. The product stays at the saving status with no error text, and the
    // balance is not refreshed.
    return;
  }
  app.update(p.ID, [](Product& q) {
    q.Status = statusWord::done;
    q.Error.clear();
  });
  refreshBalance(app, ctx);
}

void readTask(App& app, const Context& ctx, const Meshy& m, const Product& p) {
  auto task = m.readTask(ctx, p.TaskID);
  if (!task) {
    logf("{} poll: {}", p.ID, task.error());
    // Transport errors and 429 or 5xx refusals are only logged, so the next pass asks again. A
    // refusal such as 404 fails the product.
    if (finalRefusal(task.error())) failProduct(app, p.ID, meshyReason(task.error()));
    return;
  }
  const std::string& s = task->Status;
  if (s == "PENDING") {
    app.update(p.ID, [&](Product& q) {
      q.Status = statusWord::queued;
      q.Queue = task->PrecedingTasks;
      q.Progress = 0;
    });
  } else if (s == "IN_PROGRESS") {
    app.update(p.ID, [&](Product& q) {
      q.Status = statusWord::working;
      q.Progress = task->Progress;
    });
  } else if (s == "SUCCEEDED") {
    app.update(p.ID, [&](Product& q) {
      q.Status = statusWord::saving;
      q.Progress = 100;
      q.Credits = task->ConsumedCredit;
    });
    saveSucceeded(app, ctx, p, *task);
  } else if (s == "FAILED" || s == "CANCELED") {
    failProduct(app, p.ID, taskFailureText(*task));
  }
}
}  // namespace

void loop(App& app, const Context& ctx) {
  const auto whileBusy = busyWait();
  refreshBalance(app, ctx);
  for (;;) {
    step(app, ctx);
    // The App's busy state is checked again on every pass to choose between the two waits.
    app.wake.wait(app.busy() ? whileBusy : std::chrono::milliseconds(idleWait));
    if (ctx.cancelled()) return;
  }
}

void step(App& app, const Context& ctx) {
  std::vector<Product> inFlight;
  {
    std::lock_guard lock(app.mu);
    // Records are copied so that the network calls in advance run without holding app.mu.
    for (const auto& p : app.products)
      if (p->inFlight()) inFlight.push_back(*p);
  }
  for (const auto& p : inFlight) advance(app, ctx, p);
}

void advance(App& app, const Context& ctx, const Product& p) {
  Meshy m = meshy(app);
  // Without a key nothing happens, and the product stays as it is until a key is stored.
  if (m.key.empty()) return;
  if (p.TaskID.empty())
    createTask(app, ctx, m, p);
  else
    readTask(app, ctx, m, p);
}

void refreshBalance(App& app, const Context& ctx) {
  Meshy m = meshy(app);
  if (m.key.empty()) return;
  auto balance = m.readBalance(ctx);
  if (!balance) return;
  std::lock_guard lock(app.mu);
  app.balance = *balance;
}
}  // namespace engine
