#pragma once
// The program's only speaker to Meshy: one client record per use, made with
// the key of that moment.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/json_fields.hpp"
#include "meshy/context.hpp"
#include "meshy/http_client.hpp"
#include "meshy/meshy_task.hpp"

struct App;

struct Meshy {
  std::string base;  // ends in "/openapi/v1"; paths are appended unchanged
  std::string key;
  std::shared_ptr<WebClient> client;

  // One call with the key as bearer token. send, when given, goes as the JSON
  // body; a successful answer is decoded into into, when given. A status of
  // 300 or more gives a Meshy refusal (MeshyError).
  Result<> doRequest(const Context& ctx, std::string_view method, std::string_view path, const ordered_json* send,
                     json* into) const;
  // A multi-image-to-3D task from one to four data URIs; the new task's id.
  Result<std::string> CreateTask(const Context& ctx, std::vector<std::string> imageURLs, bool high) const;
  Result<MeshyTask> readTask(const Context& ctx, std::string_view id) const;
  Result<int64_t> readBalance(const Context& ctx) const;
};

// A new client for the engine: 120 s per call.
std::shared_ptr<WebClient> engineClient();
// A new client for a key test: 30 s.
std::shared_ptr<WebClient> keyTestClient();
// The one client of every result download: 10 minutes per file.
std::shared_ptr<WebClient> downloadClient();

// A client record with the App's base and key of this moment.
Meshy meshy(App& app);
