#pragma once
// A Meshy task as a task read reports it; other members are ignored.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/json_fields.hpp"

struct MeshyTask {
  std::string ID;
  std::string Status;  // PENDING, IN_PROGRESS, SUCCEEDED, FAILED, CANCELED
  int64_t Progress = 0;
  std::map<std::string, std::string> ModelURLs;  // by format: "glb", "usdz"
  std::string ThumbnailURL;
  int64_t PrecedingTasks = 0;
  int64_t ConsumedCredit = 0;
  std::optional<std::string> TaskError;  // task_error.message, when there is a task_error

  // Names match without regard to case; null leaves a field empty.
  static Result<MeshyTask> fromJSON(const json& value);
};
