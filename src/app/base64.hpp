#pragma once
// Standard base64 with padding (RFC 4648).
#include <string>
#include <string_view>

#include "app/result.hpp"

std::string base64Encode(std::string_view data);
// Line breaks (CR, LF) are skipped; any other unexpected byte is an error
// naming its offset in the input.
Result<std::string> base64Decode(std::string_view text);
// The same into out, which has room for text.size() bytes and may be text's
// own first byte: output never overtakes input, so a large payload decodes
// in place without a second buffer. The number of bytes written.
Result<size_t> base64DecodeTo(std::string_view text, char* out);
