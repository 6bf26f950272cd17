#pragma once
#include <string>

#include "app/result.hpp"
#include "meshy/context.hpp"
#include "meshy/meshy_task.hpp"

// Stores a succeeded task's files in the product folder dir: model.glb
// (required), then model.usdz and preview.png when offered, whose failures
// are only logged.
Result<> saveResult(const Context& ctx, const std::string& dir, const MeshyTask& task);
