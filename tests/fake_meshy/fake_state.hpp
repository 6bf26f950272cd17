#pragma once
// What the fake service knows, shared by its routes under one lock.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/http.hpp"
#include "fake_meshy/fake_meshy.hpp"

namespace fake {

// Result files of one task, built once when it is created.
struct TaskFiles {
  std::shared_ptr<const std::string> glb, usdz, preview;
};

struct FakeTask {
  std::string id;
  bool high = false;
  int readsPerStage = 0;  // both fixed when the task is created
  int tasksAhead = 0;
  int reads = 0;
  bool charged = false;
  std::set<std::string> formats;  // "target_formats" asked for
  int64_t createdAt = 0;  // milliseconds since the epoch, as Meshy gives it
  TaskFiles files;
};

struct FakeState {
  mutable std::mutex mu;
  std::string origin;  // "http://127.0.0.1:PORT"
  std::set<std::string, std::less<>> accepted, refused;
  int64_t balance = 1000;
  int queueLength = 2;
  int readsPerStage = 2;
  std::map<Call, Fault> faults;
  std::map<std::string, FakeTask, std::less<>> tasks;
  std::vector<ReceivedRequest> received;

  // Under mu.
  void acceptKey(const std::string& key);
  void refuseKey(const std::string& key);
  // Under mu: whether the request's bearer key is one the account takes.
  bool authorized(const Request& req) const;
  // Under mu: the fault set for call (and this file, for downloads), worn
  // down by one use.
  std::optional<Fault> takeFault(Call call, std::string_view file = "");
};

// The service's routes under "/openapi/v1" and the result files.
Response serveMeshy(FakeState& state, Request& req);
// The routes under "/control/" that tests in any language use.
Response serveControl(FakeState& state, Request& req);

// An error answer as Meshy gives it: {"message": ...}, no body when empty.
Response errorAnswer(int status, std::string_view message);

}  // namespace fake
