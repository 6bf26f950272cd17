#pragma once
#include <string>
#include <string_view>

// The folder name of a product: its name made safe for a file name, cut to
// 60 code points, then " - " and the first six characters of its id.
std::string folderName(std::string_view name, std::string_view id);
