#pragma once
// Small file operations with error texts that name the operation and path.
#include <string>
#include <string_view>

#include "app/result.hpp"

Result<std::string> readFile(const std::string& path);
// Creates or replaces path with data (mode 0644).
Result<> writeFile(const std::string& path, std::string_view data);
// Like writeFile, and the bytes are on disk before it returns.
Result<> writeFileSynced(const std::string& path, std::string_view data);
Result<> renameFile(const std::string& from, const std::string& to);
// Creates path and its missing parents with the given mode.
Result<> makeDirs(const std::string& path, unsigned mode);
bool pathExists(const std::string& path);
std::string joinPath(std::string_view dir, std::string_view name);
