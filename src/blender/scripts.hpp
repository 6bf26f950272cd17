#pragma once
// The two Blender scripts the program carries, and the private files it
// writes for Blender in the data folder.
#include <span>
#include <string>
#include <string_view>

#include "app/embedded.hpp"
#include "app/result.hpp"

// open_in_blender.py and render_in_blender.py, by file name.
std::span<const EmbeddedFile> blenderScripts();

// Replaces path whole with data, readable by the owner only. A reader never
// sees a half-written file, even while another launch writes the same bytes.
Result<> writePrivateFile(const std::string& path, std::string_view data);

// Writes the carried script of that name into dir; gives its path.
Result<std::string> writeBlenderScript(const std::string& dir, std::string_view name);
