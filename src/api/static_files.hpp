#pragma once
// Serving files from a tree: content type, Last-Modified with 304, byte
// ranges, folder listings and the index.html redirects.
#include <string>
#include <string_view>

#include "api/file_source.hpp"
#include "api/http.hpp"

Response serveFile(FileSource& tree, const Request& req, const std::string& name);

// Content type from the name's extension, else from the first bytes.
std::string contentType(std::string_view name, std::string_view head);
std::string httpDate(std::time_t t);
std::time_t parseHttpDate(std::string_view text);  // 0 when malformed
