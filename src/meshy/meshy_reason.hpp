#pragma once
// The Arabic texts that tell the user why a Meshy call or task failed.
#include <string>

#include "app/result.hpp"
#include "meshy/meshy_task.hpp"

// For a failed Meshy call: a refusal by its status, anything else as a
// connection problem with the error's own text.
std::string meshyReason(const Error& e);
// For a task that Meshy reports FAILED or CANCELED.
std::string taskFailureText(const MeshyTask& task);
