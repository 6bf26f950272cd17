// The service's side of the wire: task creation, task reads, the balance,
// and the result files the finished tasks point to.
#include <chrono>
#include <algorithm>
#include <nlohmann/json.hpp>

#include "app/random.hpp"
#include "fake_meshy/fake_state.hpp"
#include "fake_meshy/glb.hpp"
#include "fake_meshy/png.hpp"
#include "fake_meshy/string_reader.hpp"
#include "fake_meshy/task_body.hpp"
#include "fake_meshy/usdz.hpp"

namespace fake {

namespace {
using json = nlohmann::json;

constexpr std::string_view tasksPath = "/openapi/v1/multi-image-to-3d";
constexpr std::string_view balancePath = "/openapi/v1/balance";
constexpr std::string_view filesPath = "/files/";
// 256 << 20 bytes, that is 256 MiB.
constexpr size_t bodyLimit = size_t(256) << 20;  // four large photos in base64 fit well within it

struct Route {
  Call call = Call::other;
  std::string taskId{};
  std::string file{};  // downloads: "model.glb", "model.usdz" or "preview.png"
};

// Matches by method and path alone: POST on the exact task path creates, any other non-GET is
// other, and a download needs a non-empty task id before the first slash after "/files/". For
// example "/files/abc/model.glb" gives task id "abc" and file "model.glb", while "/files/abc/"
// gives an empty file, which download answers with 404.
Route route(const Request& req) {
  std::string_view path = req.path;
  if (req.method == "POST" && path == tasksPath) return {Call::create};
  if (req.method != "GET") return {};
  if (path == balancePath) return {Call::balance};
  // The length check requires at least one character after the slash, so an empty id falls through
  // to other.
  if (path.starts_with(tasksPath) && path.size() > tasksPath.size() + 1 && path[tasksPath.size()] == '/') {
    std::string_view id = path.substr(tasksPath.size() + 1);
    if (id.find('/') == std::string_view::npos) return {Call::task, std::string(id)};
  }
  if (path.starts_with(filesPath)) {
    std::string_view rest = path.substr(filesPath.size());
    size_t slash = rest.find('/');
    if (slash != std::string_view::npos && slash > 0)
      return {Call::download, std::string(rest.substr(0, slash)), std::string(rest.substr(slash + 1))};
  }
  return {};
}

// Always sets the JSON Content-Type, even for an empty object.
Response jsonAnswer(int status, const json& value) {
  Response r;
  r.status = status;
  r.set("Content-Type", "application/json");
  r.body = value.dump();
  return r;
}

Response notFound(std::string_view what) { return errorAnswer(404, what); }
Response unauthorized() { return errorAnswer(401, "Invalid API key"); }

// Faults that replace any answer of a call; the others shape the answer.
std::optional<Response> wholeAnswer(const Fault& f, Call call) {
  // Returns an answer only for status and notJSON faults; for other kinds it returns nothing and
  // the caller shapes the normal answer instead.
  switch (f.kind) {
    case Fault::Kind::status:
      return errorAnswer(f.status, f.message);
    case Fault::Kind::notJSON: {
      Response r;
      // Without a status of its own, notJSON keeps the call's usual success status (202 for
      // create, 200 otherwise), so only the body is broken.
      r.status = f.status ? f.status : call == Call::create ? 202 : 200;
      r.set("Content-Type", "text/html");
      r.body = "<html><body><h1>Bad Gateway</h1></body></html>";
      return r;
    }
    default:
      return std::nullopt;
  }
}

// One read's view of a task: its status, progress percent and queue position.
struct Stage {
  std::string_view status;
  int progress = 0;
  int tasksAhead = 0;
};

// PENDING with a shrinking queue, IN_PROGRESS with rising progress, then
// SUCCEEDED, readsPerStage reads each.
Stage stageOf(const FakeTask& t) {
  // Example with r = 2 and tasksAhead 2: reads 0 and 1 are PENDING with 2 then 1 ahead, reads 2
  // and 3 are IN_PROGRESS at 33 and 66, and read 4 on is SUCCEEDED; with r = 0 both tests fail and
  // the first read succeeds.
  const int r = t.readsPerStage, i = t.reads;
  // Rounds up, so the queue reaches 0 only as PENDING ends.
  if (i < r) return {"PENDING", 0, (t.tasksAhead * (r - i) + r - 1) / r};
  if (i < 2 * r) return {"IN_PROGRESS", (i - r + 1) * 100 / (r + 1), 0};
  return {"SUCCEEDED", 100, 0};
}

// Charges taskPrice the first time a read shows SUCCEEDED, including a partial result, and never
// again for that task; the balance is floored at 0, and FAILED or CANCELED answers charge nothing.
json taskJSON(FakeState& s, FakeTask& t, const Stage& stage, const std::optional<Fault>& shape) {
  bool succeeded = stage.status == "SUCCEEDED";
  if (succeeded && !t.charged) {
    s.balance = std::max<int64_t>(0, s.balance - taskPrice);
    t.charged = true;
  }
  auto omitted = [&](const std::string& entry) {
    return shape && shape->kind == Fault::Kind::partialResult && std::ranges::count(shape->omit, entry) > 0;
  };
  // Result URLs are absolute, built from the origin the fake serves on, so clients fetch files
  // back from the same fake.
  const std::string files = s.origin + std::string(filesPath) + t.id + "/";
  json urls = json::object();
  std::string thumbnail;
  if (succeeded) {
    // Only formats the task asked for get a URL, and a partialResult fault can drop any of them.
    for (const char* format : {"glb", "usdz"})
      if (t.formats.contains(format) && !omitted(format)) urls[format] = files + "model." + format;
    if (!omitted("thumbnail")) thumbnail = files + "preview.png";
  }
  // consumed_credits shows taskPrice on every succeeded read, although the balance was charged
  // once.
  return {
      {"id", t.id},
      {"type", "multi-image-to-3d"},
      {"status", stage.status},
      {"progress", stage.progress},
      {"preceding_tasks", stage.tasksAhead},
      {"created_at", t.createdAt},
      {"model_urls", urls},
      {"thumbnail_url", thumbnail},
      {"texture_urls", json::array()},
      {"task_error", {{"message", shape ? shape->message : ""}}},
      {"consumed_credits", succeeded ? taskPrice : 0},
  };
}

// A dash goes in at each position in turn, each position counting the dashes already inserted, so
// the id groups as 8, 4, 4 and 4 hex digits, then the rest.
Result<std::string> newTaskId() {
  auto hex = randomHex(16);
  if (!hex) return fail(hex.error());
  // Meshy's ids look like UUIDs.
  for (size_t at : {8, 13, 18, 23}) hex->insert(at, "-");
  return *hex;
}

// Built once per task and held through shared pointers, so later downloads reuse the same bytes.
TaskFiles buildFiles(const TaskBody& body) {
  return {std::make_shared<const std::string>(texturedBoxGLB(body.photo, body.mimeType)),
          std::make_shared<const std::string>(texturedBoxUSDZ(body.photo, body.mimeType)),
          std::make_shared<const std::string>(previewPNG())};
}

// The recorded path keeps the query string when there is one, so tests can check it.
void record(FakeState& s, const Request& req, Call call, std::string body = "") {
  s.received.push_back({call, req.method, req.query.empty() ? req.path : req.path + "?" + req.query,
                        req.header("Authorization"), req.header("Content-Type"), std::move(body)});
}

// The body is read, parsed and turned into files before locking, so the slow work doesn't hold up
// other routes. Under the lock the checks run in order: fault, key, body size, Content-Type, body,
// balance, id; a fault therefore answers even a request that would fail the key check.
Response create(FakeState& s, Request& req) {
  // The body is read, checked and turned into result files before the lock.
  auto text = req.readBody(bodyLimit);
  // A failed read carries its error on into body; the size error is answered first below.
  auto body = text ? parseTaskBody(*text) : fail(text.error());
  TaskFiles files = body ? buildFiles(*body) : TaskFiles{};

  std::lock_guard lock(s.mu);
  record(s, req, Call::create, text ? std::move(*text) : "");
  std::optional<Fault> fault = s.takeFault(Call::create);
  if (fault) {
    if (auto whole = wholeAnswer(*fault, Call::create)) return *whole;
    if (fault->kind == Fault::Kind::noTaskId) return jsonAnswer(202, json::object());
  }
  if (!s.authorized(req)) return unauthorized();
  if (!text) return errorAnswer(413, "Request body too large");
  if (!req.header("Content-Type").starts_with("application/json")) return errorAnswer(400, "Content-Type must be application/json");
  if (!body) return errorAnswer(400, body.error().text());
  // Creation only checks that the balance covers one task; the charge comes at the first succeeded
  // read.
  if (s.balance < taskPrice) return errorAnswer(402, "Insufficient credits");
  auto id = newTaskId();
  if (!id) return errorAnswer(500, id.error().text());

  FakeTask& t = s.tasks[*id];
  t.id = *id;
  t.readsPerStage = s.readsPerStage;
  // Stage length and queue position are copied now, so later control changes affect only new
  // tasks.
  t.tasksAhead = s.queueLength;
  t.formats = std::move(body->formats);
  t.createdAt = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  t.files = std::move(files);
  return jsonAnswer(202, {{"result", *id}});
}

// The fault is taken before the key check and task lookup, so a status fault answers even for
// unknown ids.
Response readTask(FakeState& s, const Request& req, const std::string& id) {
  std::lock_guard lock(s.mu);
  record(s, req, Call::task);
  std::optional<Fault> fault = s.takeFault(Call::task);
  if (fault)
    if (auto whole = wholeAnswer(*fault, Call::task)) return *whole;
  if (!s.authorized(req)) return unauthorized();
  auto it = s.tasks.find(id);
  if (it == s.tasks.end()) return notFound("Task not found");
  FakeTask& t = it->second;

  // Shaped answers don't advance reads, so once the fault ends the task resumes from the stage it
  // had reached.
  if (fault && fault->kind == Fault::Kind::failedTask) return jsonAnswer(200, taskJSON(s, t, {"FAILED"}, fault));
  if (fault && fault->kind == Fault::Kind::canceledTask) return jsonAnswer(200, taskJSON(s, t, {"CANCELED"}, fault));
  if (fault && fault->kind == Fault::Kind::partialResult) return jsonAnswer(200, taskJSON(s, t, {"SUCCEEDED", 100}, fault));
  // The stage is taken before counting the read, so the very first read sees reads 0.
  Stage stage = stageOf(t);
  t.reads++;
  return jsonAnswer(200, taskJSON(s, t, stage, std::nullopt));
}

Response readBalance(FakeState& s, const Request& req) {
  std::lock_guard lock(s.mu);
  record(s, req, Call::balance);
  if (auto fault = s.takeFault(Call::balance))
    if (auto whole = wholeAnswer(*fault, Call::balance)) return *whole;
  if (!s.authorized(req)) return unauthorized();
  return jsonAnswer(200, {{"balance", s.balance}});
}

Response download(FakeState& s, const Request& req, const Route& r) {
  std::lock_guard lock(s.mu);
  record(s, req, Call::download);
  // The file name is passed so a fault tied to one file fires only for that file.
  std::optional<Fault> fault = s.takeFault(Call::download, r.file);
  if (fault)
    if (auto whole = wholeAnswer(*fault, Call::download)) return *whole;
  auto it = s.tasks.find(r.taskId);
  if (it == s.tasks.end()) return notFound("Not Found");
  const TaskFiles& files = it->second.files;
  std::shared_ptr<const std::string> bytes;
  std::string type;
  // Any other file name leaves bytes null and gets 404.
  if (r.file == "model.glb") bytes = files.glb, type = "model/gltf-binary";
  if (r.file == "model.usdz") bytes = files.usdz, type = "model/vnd.usdz+zip";
  if (r.file == "preview.png") bytes = files.preview, type = "image/png";
  if (!bytes) return notFound("Not Found");

  bool cut = fault && fault->kind == Fault::Kind::cutDownload;
  Response res;
  res.set("Content-Type", type);
  // A cut reader stops at half the bytes while the slice still announces the full size, so the
  // answer's Content-Length exceeds what is sent.
  res.file = FileSlice{std::make_shared<StringReader>(bytes, cut ? bytes->size() / 2 : bytes->size()), 0, bytes->size()};
  return res;
}
}  // namespace

// Known calls lock in their own handlers; only unmatched requests are recorded here, under the
// lock, before their 404.
Response serveMeshy(FakeState& s, Request& req) {
  Route r = route(req);
  switch (r.call) {
    case Call::create:
      return create(s, req);
    case Call::task:
      return readTask(s, req, r.taskId);
    case Call::balance:
      return readBalance(s, req);
    case Call::download:
      return download(s, req, r);
    case Call::other:
      break;
  }
  std::lock_guard lock(s.mu);
  record(s, req, Call::other);
  return notFound("Not Found");
}

}  // namespace fake
