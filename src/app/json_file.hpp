#pragma once
#include <string>

#include "app/json_fields.hpp"

// The parsed content of the JSON file at path.
Result<json> readJSON(const std::string& path);

// Writes value indented by one space per level, without a final line feed,
// through path + ".tmp" flushed to disk and renamed over path.
Result<> writeJSON(const std::string& path, const ordered_json& value);
