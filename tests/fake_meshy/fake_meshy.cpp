/*
 * Implements the C++ handle of the fake service: it owns a loopback listener and the thread that
 * serves it, and every setter and query takes the shared FakeState mutex first. start opens the
 * listener, records the origin that base() reports, and gives the serving thread its own state
 * pointer; requests under /control/ go to serveControl and all others to serveMeshy.
 */
#include "fake_meshy/fake_meshy.hpp"

#include <algorithm>

#include "api/server.hpp"
#include "fake_meshy/fake_state.hpp"
#include "fake_meshy/stop_listener.hpp"

namespace {
// Shared builder for the Fault factories; members not passed keep their defaults, times 0 among
// them, so every factory fault lasts until cleared.
Fault faultOf(Fault::Kind kind, int status = 0, std::string message = "") {
  Fault f;
  f.kind = kind;
  f.status = status;
  f.message = std::move(message);
  return f;
}
}  // namespace

Fault Fault::answer(int status, std::string message) { return faultOf(Kind::status, status, std::move(message)); }
Fault Fault::notJSON(int status) { return faultOf(Kind::notJSON, status); }
Fault Fault::noTaskId() { return faultOf(Kind::noTaskId); }
Fault Fault::failedTask(std::string message) { return faultOf(Kind::failedTask, 0, std::move(message)); }
Fault Fault::canceledTask() { return faultOf(Kind::canceledTask); }
Fault Fault::cutDownload() { return faultOf(Kind::cutDownload); }
Fault Fault::partialResult(std::vector<std::string> omit) {
  Fault f = faultOf(Kind::partialResult);
  f.omit = std::move(omit);
  return f;
}

FakeMeshy::FakeMeshy() : state_(std::make_shared<fake::FakeState>()) {}

FakeMeshy::~FakeMeshy() {
  // Without a listener, start never succeeded and there is no thread to join.
  if (!listener_) return;
  // Shutting the listener down comes before the join; the thread's only work is serve, so the join
  // waits until serve has returned.
  fake::shutDownListener(listener_->port());
  serving_.join();
}

Result<> FakeMeshy::start(unsigned short port) {
  if (listener_) return fail("fake Meshy: already started");
  auto listener = listenLoopback(port);
  if (!listener) return fail(Error::wrap("fake Meshy: ", listener.error()));
  listener_ = std::make_unique<Listener>(std::move(*listener));
  state_->origin = "http://127.0.0.1:" + std::to_string(listener_->port());
  // Connections outlive the fake when a client keeps one open; they hold
  // the state, not the fake.
  serving_ = std::thread([listener = listener_.get(), state = state_] {
    // Routing is by path prefix alone, so any method on a /control/ path reaches serveControl,
    // which turns away everything but POST and GET /control/state.
    listener->serve([state](Request& req) {
      return req.path.starts_with("/control/") ? fake::serveControl(*state, req) : fake::serveMeshy(*state, req);
    });
  });
  return {};
}

unsigned short FakeMeshy::port() const { return listener_ ? listener_->port() : 0; }
std::string FakeMeshy::base() const { return state_->origin + "/openapi/v1"; }

void FakeMeshy::acceptKey(const std::string& key) {
  std::lock_guard lock(state_->mu);
  state_->acceptKey(key);
}

void FakeMeshy::refuseKey(const std::string& key) {
  std::lock_guard lock(state_->mu);
  state_->refuseKey(key);
}

void FakeMeshy::setBalance(int64_t credits) {
  std::lock_guard lock(state_->mu);
  state_->balance = credits;
}

int64_t FakeMeshy::balance() const {
  std::lock_guard lock(state_->mu);
  return state_->balance;
}

void FakeMeshy::setQueueLength(int tasksAhead) {
  std::lock_guard lock(state_->mu);
  state_->queueLength = tasksAhead;
}

void FakeMeshy::setReadsPerStage(int reads) {
  std::lock_guard lock(state_->mu);
  state_->readsPerStage = reads;
}

void FakeMeshy::setFault(Call call, Fault fault) {
  std::lock_guard lock(state_->mu);
  state_->faults[call] = std::move(fault);
}

void FakeMeshy::clearFaults() {
  std::lock_guard lock(state_->mu);
  state_->faults.clear();
}

int FakeMeshy::count(Call call) const {
  std::lock_guard lock(state_->mu);
  return int(std::ranges::count(state_->received, call, &ReceivedRequest::call));
}

// Returns a copy made under the lock, so the caller can read it while the serving thread keeps
// adding to the record.
std::vector<ReceivedRequest> FakeMeshy::requests() const {
  std::lock_guard lock(state_->mu);
  return state_->received;
}
