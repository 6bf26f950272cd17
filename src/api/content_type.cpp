/*
 * Chooses a file's Content-Type, first from the name's extension and then from its leading bytes.
 * The extension, taken after the last dot but only past the last slash, is matched
 * case-insensitively against a fixed table. A missing or unknown extension falls to sniff, which
 * checks known signatures, then HTML openers, then looks for control bytes to choose between
 * binary and plain text.
 */
#include <array>
#include <utility>

#include "api/static_files.hpp"
#include "app/text.hpp"

namespace {
// Lookup is a linear scan in table order; each extension appears once, with its dot.
constexpr std::pair<std::string_view, std::string_view> byExtension[] = {
    {".html", "text/html; charset=utf-8"},   {".htm", "text/html; charset=utf-8"},
    {".css", "text/css; charset=utf-8"},     {".js", "text/javascript; charset=utf-8"},
    {".mjs", "text/javascript; charset=utf-8"}, {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},   {".log", "text/plain; charset=utf-8"},
    {".png", "image/png"},                   {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},                 {".gif", "image/gif"},
    {".webp", "image/webp"},                 {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},                {".woff2", "font/woff2"},
    {".woff", "font/woff"},                  {".glb", "model/gltf-binary"},
    {".gltf", "model/gltf+json"},            {".usdz", "model/vnd.usdz+zip"},
    {".mp4", "video/mp4"},                   {".webm", "video/webm"},
    {".pdf", "application/pdf"},             {".blend", "application/octet-stream"},
};

// b may be any leading part of the file, and each check looks only within it. An empty b falls
// through to plain text.
std::string_view sniff(std::string_view b) {
  auto starts = [&](std::string_view m) { return b.starts_with(m); };
  if (starts("\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts("\xFF\xD8\xFF")) return "image/jpeg";
  if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
  // A WebP file is a RIFF container with "WEBP" at bytes 8 to 11, so the size is checked before
  // reading them.
  if (starts("RIFF") && b.size() >= 12 && b.substr(8, 4) == "WEBP") return "image/webp";
  if (starts("glTF")) return "model/gltf-binary";
  if (starts("%PDF-")) return "application/pdf";
  if (starts("\x1A\x45\xDF\xA3")) return "video/webm";
  // Any file with "ftyp" at offset 4 counts as MP4, whatever brand follows.
  if (b.size() >= 12 && b.substr(4, 4) == "ftyp") return "video/mp4";
  if (starts("PK\x03\x04")) return "application/zip";
  // HTML openers are matched case-insensitively at the very start of the first 16 bytes; leading
  // whitespace prevents a match.
  std::string_view lead = b.substr(0, 16);
  for (std::string_view tag : {"<!DOCTYPE HTML", "<html", "<head", "<body"})
    if (lead.size() >= tag.size() && equalFold(lead.substr(0, tag.size()), tag)) return "text/html; charset=utf-8";
  // Any control byte other than tab, newline, carriage return, form feed or escape makes the data
  // binary. Bytes of 0x80 and above pass, so UTF-8 text stays text.
  for (unsigned char c : b)
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B) return "application/octet-stream";
  return "text/plain; charset=utf-8";
}
}  // namespace

std::string contentType(std::string_view name, std::string_view head) {
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  // For "dir.v2/readme" the dot is at 3 and the slash at 6, so the name has no extension and is
  // sniffed. For "Photo.JPG" the extension ".JPG" matches ".jpg".
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string_view ext = name.substr(dot);
    for (const auto& [e, type] : byExtension)
      if (equalFold(e, ext)) return std::string(type);
  }
  return std::string(sniff(head));
}
