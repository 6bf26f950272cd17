#pragma once
// Meshy's refusals: an Error of kind meshy carrying the HTTP status, with the
// text "Meshy <status>: <message>".
#include <string>
#include <string_view>

#include "app/result.hpp"

// message empty: the status's standard reason phrase ("" when it has none).
Error MeshyError(int status, std::string_view message);
// The Meshy refusal that e is or wraps, or nullptr.
const Error* meshyRefusal(const Error& e);
// The message part of the Meshy refusal that e is or wraps ("" when none).
std::string meshyMessage(const Error& e);
// "Not Found" for 404 ...; "" for a code without a standard phrase.
std::string_view reasonPhrase(int status);
