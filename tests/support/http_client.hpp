#pragma once
// A bare HTTP/1.1 client for black-box tests: the request goes out exactly
// as written, one request per connection.
#include <string>
#include <utility>
#include <vector>

struct HttpAnswer {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string header(const std::string& name) const;  // "" when absent
  bool has(const std::string& name) const;
};

// A TCP connection to 127.0.0.1:port; -1 when it cannot be made.
int connectLoopback(int port);

// Sends raw (a whole request, "Connection: close" added to its headers when
// missing) to 127.0.0.1:port and reads the answer until the server closes.
HttpAnswer rawRequest(int port, std::string raw);

struct HttpClient {
  int port = 0;
  std::string cookie;  // value of the session cookie, "" for none
  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  HttpAnswer get(const std::string& target, const std::vector<std::string>& extra = {}) const;
  // A POST as the page makes it: Origin, JSON content type, cookie.
  HttpAnswer post(const std::string& target, const std::string& body) const;
};
