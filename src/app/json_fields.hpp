#pragma once
// Reading JSON objects the way the program's files and requests are read:
// member names match without regard to letter case (an exact match wins),
// unknown members are ignored, null leaves a field as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/result.hpp"

using json = nlohmann::json;
using ordered_json = nlohmann::ordered_json;

// The member of obj named name, or nullptr.
const json* member(const json& obj, std::string_view name);

// Each reads member `name` into out; absent or null members leave out alone.
Result<> readField(const json& obj, std::string_view name, std::string& out);
Result<> readField(const json& obj, std::string_view name, int64_t& out);
Result<> readField(const json& obj, std::string_view name, bool& out);
Result<> readField(const json& obj, std::string_view name, std::vector<std::string>& out);

// Compact text of a value; invalid UTF-8 in user text becomes U+FFFD.
std::string compactJSON(const ordered_json& value);
std::string compactJSON(const json& value);

// The first JSON value of text (anything after it is ignored), or nullopt.
std::optional<json> decodeFirstJSON(std::string_view text);
