#pragma once
// Writing JSON text directly, for the answers that are built on every poll.
// Output matches compactJSON: same escapes, invalid UTF-8 becomes U+FFFD.
#include <string>
#include <string_view>

void appendJSONString(std::string& out, std::string_view text);
