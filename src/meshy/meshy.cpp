/*
 * Speaks Meshy's HTTP API. doRequest sends the request with the bearer key and keeps at most 4 MiB
 * of the answer. It turns statuses of 300 and up into MeshyError and decodes any other answer as
 * JSON. CreateTask, readTask and readBalance each wrap one call and read its fields. The factory
 * functions give clients with different time limits, and meshy copies the App's base and key under
 * its mutex, so a later key change leaves a call already under way as it is.
 */
#include "meshy/meshy.hpp"

#include <mutex>

#include "app/app.hpp"
#include "meshy/meshy_error.hpp"

namespace {
// 4 << 20 is 4194304 bytes, or 4 MiB.
constexpr size_t answerLimit = 4 << 20;

// A task id as one path segment: ids come from Meshy's answers and must not
// reach another path.
std::string segment(std::string_view id) {
  std::string out;
  for (unsigned char c : id) {
    // Unreserved characters pass unchanged, and any other byte becomes %XX, so "a/b" becomes
    // "a%2Fb".
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~')
      out += char(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

// nlohmann's texts start with "[json.exception....] ".
std::string jsonWhat(const std::exception& e) {
  std::string_view what = e.what();
  // For example, "[json.exception.parse_error.101] parse error ..." keeps only "parse error ...".
  if (what.starts_with('[')) what.remove_prefix(std::min(what.size(), what.find("] ") + 2));
  return std::string(what);
}
}  // namespace

Result<> Meshy::doRequest(const Context& ctx, std::string_view method, std::string_view path, const ordered_json* send,
                          json* into) const {
  WebRequest req{std::string(method), base + std::string(path), {{"Authorization", "Bearer " + key}}, {}};
  if (send) {
    try {
      req.body = send->dump();
    } catch (const std::exception& e) {
      return fail(fmt::format("{} {}: {}", method, req.url, jsonWhat(e)));
    }
    req.headers.emplace_back("Content-Type", "application/json");
  }

  int status = 0;
  std::string answer;
  WebReceiver receiver{[&](int s) {
                          status = s;
                          return true;
                        },
                        [&](std::string_view piece) {
                          size_t room = answerLimit - answer.size();
                          answer.append(piece.substr(0, room));
                          // Bytes past the limit are dropped, and false stops the transfer, which
                          // send does not count as an error. For example, with 10 bytes of room a
                          // 100-byte piece adds only 10.
                          return piece.size() <= room;
                        }};
  auto sent = client->send(ctx, req, receiver);
  // Once the status is in, a body that breaks off is read as far as it came.
  if (!sent && status == 0) return sent;

  // A refusal keeps Meshy's message when the answer's first JSON value is an object that has one.
  // Otherwise the message stays empty and MeshyError falls back to the reason phrase.
  if (status >= 300) {
    std::string message;
    if (auto doc = decodeFirstJSON(answer); doc && doc->is_object()) (void)readField(*doc, "message", message);
    return fail(MeshyError(status, message));
  }
  if (!into) return {};
  try {
    *into = json::parse(answer);
  } catch (const std::exception& e) {
    return fail(fmt::format("{} {}: {}", method, req.url, jsonWhat(e)));
  }
  return {};
}

namespace {
ordered_json taskBody(std::vector<std::string> imageURLs, bool high) {
  ordered_json body;
  body["image_urls"] = ordered_json::array();
  for (auto& url : imageURLs) body["image_urls"].push_back(std::move(url));
  body["ai_model"] = "latest";
  body["should_texture"] = true;
  body["enable_pbr"] = true;
  body["remove_lighting"] = true;
  body["auto_size"] = true;
  body["origin_at"] = "bottom";
  body["target_formats"] = {"glb", "usdz"};
  body["target_polycount"] = high ? 100000 : 30000;
  if (high) {
    body["geometry_resolution"] = "2k";
    body["texture_resolution"] = "4k";
  }
  return body;
}
}  // namespace

Result<std::string> Meshy::CreateTask(const Context& ctx, std::vector<std::string> imageURLs, bool high) const {
  ordered_json body = taskBody(std::move(imageURLs), high);
  json answer;
  if (auto r = doRequest(ctx, "POST", "/multi-image-to-3d", &body, &answer); !r) return fail(r.error());
  std::string id;
  // A JSON null leaves id empty, which ends in the no-task-id error below.
  if (answer.is_object()) {
    if (auto r = readField(answer, "result", id); !r) return fail(r.error());
  } else if (!answer.is_null()) {
    return fail(fmt::format("cannot use {} as a task creation answer", answer.type_name()));
  }
  if (id.empty()) return fail("Meshy returned no task id");
  return id;
}

Result<MeshyTask> Meshy::readTask(const Context& ctx, std::string_view id) const {
  json answer;
  if (auto r = doRequest(ctx, "GET", "/multi-image-to-3d/" + segment(id), nullptr, &answer); !r)
    return fail(r.error());
  return MeshyTask::fromJSON(answer);
}

Result<int64_t> Meshy::readBalance(const Context& ctx) const {
  json answer;
  if (auto r = doRequest(ctx, "GET", "/balance", nullptr, &answer); !r) return fail(r.error());
  int64_t balance = 0;
  if (answer.is_object()) {
    if (auto r = readField(answer, "balance", balance); !r) return fail(r.error());
  } else if (!answer.is_null()) {
    return fail(fmt::format("cannot use {} as a balance answer", answer.type_name()));
  }
  return balance;
}

std::shared_ptr<WebClient> engineClient() { return newWebClient(std::chrono::seconds(120)); }

std::shared_ptr<WebClient> keyTestClient() { return newWebClient(std::chrono::seconds(30)); }

std::shared_ptr<WebClient> downloadClient() {
  static const std::shared_ptr<WebClient> client = newWebClient(std::chrono::minutes(10));
  return client;
}

Meshy meshy(App& app) {
  Meshy m;
  {
    // Base and key are read together under app.mu, so each record pairs one key with one base.
    std::lock_guard lock(app.mu);
    m.base = app.base;
    m.key = app.key;
  }
  // Each record gets a fresh client, unlike downloads, which all share one.
  m.client = engineClient();
  return m;
}
