#pragma once
// What each system contributes to the search for Blender.
#include <string>
#include <vector>

// File patterns of the usual install places, in the order they are tried.
std::vector<std::string> blenderPatterns();

// Blender's program as the PATH finds it, or "".
std::string blenderOnPath();
