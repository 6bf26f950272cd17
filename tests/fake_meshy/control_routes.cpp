// Control routes of the fake Meshy service, for tests in any language.
// Bodies are JSON objects; answers are {"ok": true} or 400 {"message": ...}.
//
//   POST /control/keys    {"accept": ["msy_a"], "refuse": ["msy_b"]}
//        With no accepted key, every key not refused is accepted.
//   POST /control/balance {"balance": 120}
//   POST /control/queue   {"tasksAhead": 7}      queue on a new task's first read
//   POST /control/stages  {"readsPerStage": 3}   reads in PENDING, then in IN_PROGRESS
//   POST /control/fault   {"call": "create" | "task" | "balance" | "download",
//                          "kind": "status" | "notJSON" | "noTaskId" | "failedTask" |
//                                  "canceledTask" | "partialResult" | "cutDownload",
//                          "status": 503, "message": "...", "times": 1,
//                          "omit": ["glb", "usdz", "thumbnail"], "file": "preview.png"}
//        One fault per call, replacing the previous one. "times" 0 or absent: until
//        cleared. noTaskId fits create only; failedTask, canceledTask and
//        partialResult fit task only; cutDownload fits download only.
//   POST /control/clear   {}                     removes every fault
//   GET  /control/state   -> {"balance": N, "counts": {"create": N, "task": N,
//                             "balance": N, "download": N, "other": N}}
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "fake_meshy/fake_state.hpp"

namespace fake {

namespace {
using json = nlohmann::json;

constexpr size_t controlBodyLimit = 1 << 20;

const std::map<std::string, Call, std::less<>> calls = {
    {"create", Call::create}, {"task", Call::task}, {"balance", Call::balance}, {"download", Call::download}};

struct KindName {
  std::string_view name;
  Fault::Kind kind;
  std::optional<Call> only;  // the one call it fits, if not all
};
constexpr KindName kinds[] = {
    {"status", Fault::Kind::status, std::nullopt},
    {"notJSON", Fault::Kind::notJSON, std::nullopt},
    {"noTaskId", Fault::Kind::noTaskId, Call::create},
    {"failedTask", Fault::Kind::failedTask, Call::task},
    {"canceledTask", Fault::Kind::canceledTask, Call::task},
    {"partialResult", Fault::Kind::partialResult, Call::task},
    {"cutDownload", Fault::Kind::cutDownload, Call::download},
};

Response ok() {
  Response r;
  r.set("Content-Type", "application/json");
  r.body = R"({"ok":true})";
  return r;
}

// Reads an optional member; false when it has the wrong type.
template <class T>
bool read(const json& body, const char* name, T& out) {
  auto it = body.find(name);
  if (it == body.end()) return true;
  bool fits;
  if constexpr (std::is_same_v<T, std::string>)
    fits = it->is_string();
  else if constexpr (std::is_integral_v<T>)
    fits = it->is_number_integer();
  else
    fits = it->is_array() && std::ranges::all_of(*it, [](const json& item) { return item.is_string(); });
  if (fits) out = it->get<T>();
  return fits;
}

Response setFault(FakeState& s, const json& body) {
  std::string callName, kindName = "status";
  Fault f;
  if (!read(body, "call", callName) || !read(body, "kind", kindName) || !read(body, "status", f.status) ||
      !read(body, "message", f.message) || !read(body, "times", f.times) || !read(body, "omit", f.omit) ||
      !read(body, "file", f.file))
    return errorAnswer(400, "fault: a member has the wrong type");
  auto call = calls.find(callName);
  if (call == calls.end()) return errorAnswer(400, "fault: unknown call \"" + callName + "\"");
  const KindName* kind = std::ranges::find(kinds, kindName, &KindName::name);
  if (kind == std::end(kinds)) return errorAnswer(400, "fault: unknown kind \"" + kindName + "\"");
  if (kind->only && *kind->only != call->second) return errorAnswer(400, "fault: " + kindName + " does not fit " + callName);
  if (kind->kind == Fault::Kind::status && (f.status < 300 || f.status > 599)) return errorAnswer(400, "fault: status must be 300 to 599");
  f.kind = kind->kind;
  std::lock_guard lock(s.mu);
  s.faults[call->second] = std::move(f);
  return ok();
}

Response state(FakeState& s) {
  std::lock_guard lock(s.mu);
  json counts = {{"create", 0}, {"task", 0}, {"balance", 0}, {"download", 0}, {"other", 0}};
  for (const auto& r : s.received) {
    auto it = std::ranges::find(calls, r.call, [](const auto& entry) { return entry.second; });
    std::string name = it == calls.end() ? "other" : it->first;
    counts[name] = counts[name].get<int>() + 1;
  }
  Response r;
  r.set("Content-Type", "application/json");
  r.body = json{{"balance", s.balance}, {"counts", counts}}.dump();
  return r;
}
}  // namespace

Response serveControl(FakeState& s, Request& req) {
  if (req.method == "GET" && req.path == "/control/state") return state(s);
  if (req.method != "POST") return errorAnswer(405, "control routes take POST");
  auto text = req.readBody(controlBodyLimit);
  json body = text ? json::parse(*text, nullptr, false) : json();
  if (text && text->empty()) body = json::object();
  if (!body.is_object()) return errorAnswer(400, "body must be a JSON object");

  std::string_view what = std::string_view(req.path).substr(std::string_view("/control/").size());
  if (what == "fault") return setFault(s, body);

  if (what == "keys") {
    std::vector<std::string> accept, refuse;
    if (!read(body, "accept", accept) || !read(body, "refuse", refuse)) return errorAnswer(400, "keys: lists of texts expected");
    std::lock_guard lock(s.mu);
    for (const auto& k : accept) s.acceptKey(k);
    for (const auto& k : refuse) s.refuseKey(k);
    return ok();
  }
  if (what == "clear") {
    std::lock_guard lock(s.mu);
    s.faults.clear();
    return ok();
  }

  // The routes that set one number.
  const std::map<std::string_view, std::pair<const char*, std::function<void(int64_t)>>> numbers = {
      {"balance", {"balance", [&](int64_t v) { s.balance = v; }}},
      {"queue", {"tasksAhead", [&](int64_t v) { s.queueLength = int(v); }}},
      {"stages", {"readsPerStage", [&](int64_t v) { s.readsPerStage = int(v); }}},
  };
  auto route = numbers.find(what);
  if (route == numbers.end()) return errorAnswer(404, "no such control route");
  const auto& [name, apply] = route->second;
  int64_t value = 0;
  if (!body.contains(name) || !read(body, name, value) || value < 0)
    return errorAnswer(400, std::string(what) + ": \"" + name + "\" must be a number of 0 or more");
  std::lock_guard lock(s.mu);
  apply(value);
  return ok();
}

}  // namespace fake
