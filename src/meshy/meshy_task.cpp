/*
 * Reads a task answer into MeshyTask. fromJSON evaluates every field reader, then returns the
 * first failure in their listed order. Two helpers handle the nested members: model_urls is read
 * as a map of strings, and task_error as a record whose message is kept.
 */
#include "meshy/meshy_task.hpp"

namespace {
Result<> readURLs(const json& obj, std::map<std::string, std::string>& out) {
  const json* urls = member(obj, "model_urls");
  if (!urls || urls->is_null()) return {};
  if (!urls->is_object()) return fail(fmt::format("member \"model_urls\": cannot use {} as a map", urls->type_name()));
  for (auto it = urls->begin(); it != urls->end(); ++it) {
    // Null URLs are skipped, so a format with no file yet is absent from the map.
    if (it->is_null()) continue;
    if (!it->is_string()) return fail(fmt::format("member \"model_urls\": cannot use {} as a string", it->type_name()));
    out[it.key()] = it->get<std::string>();
  }
  return {};
}

Result<> readTaskError(const json& obj, std::optional<std::string>& out) {
  const json* err = member(obj, "task_error");
  if (!err || err->is_null()) return {};
  if (!err->is_object()) return fail(fmt::format("member \"task_error\": cannot use {} as a record", err->type_name()));
  std::string message;
  if (auto r = readField(*err, "message", message); !r) return fail(Error::wrap("task_error: ", r.error()));
  out = message;
  return {};
}
}  // namespace

Result<MeshyTask> MeshyTask::fromJSON(const json& value) {
  MeshyTask t;
  // A null answer gives an empty task, whose empty Status matches none of readTask's cases in the
  // engine.
  if (value.is_null()) return t;
  if (!value.is_object()) return fail(fmt::format("cannot use {} as a task", value.type_name()));
  for (auto r : {readField(value, "id", t.ID), readField(value, "status", t.Status),
                 readField(value, "progress", t.Progress), readURLs(value, t.ModelURLs),
                 readField(value, "thumbnail_url", t.ThumbnailURL),
                 readField(value, "preceding_tasks", t.PrecedingTasks),
                 readField(value, "consumed_credits", t.ConsumedCredit), readTaskError(value, t.TaskError)})
    if (!r) return fail(r.error());
  return t;
}
