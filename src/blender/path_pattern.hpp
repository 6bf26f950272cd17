#pragma once
#include <string>
#include <vector>

// The existing paths that match pattern, where "*" in a path element matches
// any run of characters within that element. A folder that cannot be read
// gives no matches.
std::vector<std::string> expandPattern(const std::string& pattern);
