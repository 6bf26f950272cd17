#pragma once
#include <string>
#include <vector>

// Where Blender may be installed, most wanted first: each fixed place with
// its matches byte-wise greatest first, then the one found on PATH. May hold
// duplicates and paths that turn out unusable.
std::vector<std::string> blenderCandidates();

// Full path of the Blender program to use, or "" when none is installed.
// Looks again on every call.
std::string findBlender();
