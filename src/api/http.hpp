#pragma once
// The server's request and answer as handlers see them, so that handlers are
// tested without sockets.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/result.hpp"

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;  // "GET", "POST" ...
  std::string path;    // as sent, still escaped
  std::string query;   // text after '?', without it
  Headers headers;
  std::map<std::string, std::string, std::less<>> params;  // router values, unescaped

  // Reads the whole body; an error when it is longer than limit or the
  // connection breaks. Set by the server (or a test).
  std::function<Result<std::string>(size_t limit)> readBody;
  // True once the client has gone away; long handlers give up then.
  std::function<bool()> clientGone = [] { return false; };

  std::string header(std::string_view name) const;  // first value, "" when absent
  std::string cookie(std::string_view name) const;
  std::string queryValue(std::string_view name) const;
  std::string param(std::string_view name) const;
};

// A readable file whose bytes the server streams.
struct FileReader {
  virtual ~FileReader() = default;
  // Reads up to n bytes at offset; 0 at the end; negative on error.
  virtual int64_t readAt(char* buf, size_t n, uint64_t offset) = 0;
};

struct FileSlice {
  std::shared_ptr<FileReader> file;
  uint64_t offset = 0;
  uint64_t length = 0;
};

struct Response {
  int status = 200;
  Headers headers;
  std::string body;
  std::optional<FileSlice> file;  // sent instead of body when set

  void set(std::string_view name, std::string value);  // replaces
  std::string header(std::string_view name) const;
};

using Handler = std::function<Response(Request&)>;

// Plain-text error as the guard, router and file routes give it.
Response textError(int status, std::string_view message);
// JSON envelope: 200 with value, or status with {"error": message}.
Response writeOK(const std::string& jsonText);
Response writeErr(int status, std::string_view message);
Response redirect(int status, std::string location);

// Percent-decoding; nullopt for a malformed escape.
std::optional<std::string> unescape(std::string_view s, bool plusIsSpace = false);
std::string escapePath(std::string_view path);
