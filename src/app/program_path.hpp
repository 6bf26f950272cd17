#pragma once
#include <string>

// Full path of the running program file, empty when the system cannot tell.
std::string programPath();
