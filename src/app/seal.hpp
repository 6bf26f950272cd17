#pragma once
// Sealing the stored Meshy key for the current user only.
#include <string>
#include <string_view>

#include "app/result.hpp"

Result<std::string> protect(std::string_view plain);
Result<std::string> unprotect(std::string_view sealed);
