#pragma once
// Files carried inside the program (the page tree, the Blender scripts).
#include <span>
#include <string_view>

struct EmbeddedFile {
  const char* path;
  const char* begin;
  const char* end;
  std::string_view data() const { return {begin, static_cast<size_t>(end - begin)}; }
};

// The page tree, by served path ("/index.html", "/fonts/fonts.css" ...).
std::span<const EmbeddedFile> uiFiles();
