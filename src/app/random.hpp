#pragma once
#include <cstddef>
#include <string>

#include "app/result.hpp"

// n bytes from the system's cryptographic random source.
Result<std::string> randomBytes(size_t n);
// n random bytes as 2n lower-case hex digits, high half of each byte first.
Result<std::string> randomHex(size_t n);
