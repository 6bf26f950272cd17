#pragma once
// Standard base64 with padding (RFC 4648).
#include <string>
#include <string_view>

#include "app/result.hpp"

std::string base64Encode(std::string_view data);
// Line breaks (CR, LF) are skipped; any other unexpected byte is an error
// naming its offset in the input.
Result<std::string> base64Decode(std::string_view text);
