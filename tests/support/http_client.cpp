#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "app/text.hpp"

// Returns the first header whose name equalFold matches, so a repeated header yields only its
// first value.
std::string HttpAnswer::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (equalFold(k, name)) return v;
  return "";
}

bool HttpAnswer::has(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (equalFold(k, name)) return true;
  return false;
}

int connectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
  // errno is saved across close so the caller's strerror reports the connect failure.
  int err = errno;
  ::close(fd);
  errno = err;
  return -1;
}

HttpAnswer rawRequest(int port, std::string raw) {
  size_t end = raw.find("\r\n\r\n");
  // Only the head before the blank line is searched, so body text cannot suppress the header;
  // without it the read loop below would wait on a connection the server keeps open.
  if (end != std::string::npos && raw.substr(0, end).find("\r\nConnection:") == std::string::npos)
    raw.insert(end, "\r\nConnection: close");
  int fd = connectLoopback(port);
  if (fd < 0) throw std::runtime_error("connect: " + std::string(std::strerror(errno)));
  for (size_t sent = 0; sent < raw.size();) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE.
    ssize_t n = ::send(fd, raw.data() + sent, raw.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  std::string in;
  char buf[65536];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) in.append(buf, size_t(n));
  ::close(fd);

  HttpAnswer a;
  size_t headEnd = in.find("\r\n\r\n");
  if (in.size() < 12 || headEnd == std::string::npos) return a;
  // The status follows "HTTP/1.1 ": in "HTTP/1.1 200 OK" skipping nine characters leaves "200".
  a.status = std::stoi(in.substr(9, 3));
  size_t at = in.find("\r\n") + 2;
  while (at < headEnd) {
    size_t eol = in.find("\r\n", at);
    std::string line = in.substr(at, eol - at);
    size_t colon = line.find(':');
    a.headers.emplace_back(line.substr(0, colon), trimSpace(line.substr(colon + 1)));
    at = eol + 2;
  }
  a.body = in.substr(headEnd + 4);
  return a;
}

HttpAnswer HttpClient::get(const std::string& target, const std::vector<std::string>& extra) const {
  std::string raw = "GET " + target + " HTTP/1.1\r\nHost: " + host() + "\r\n";
  if (!cookie.empty()) raw += "Cookie: zelvori3d_session=" + cookie + "\r\n";
  for (const auto& h : extra) raw += h + "\r\n";
  return rawRequest(port, raw + "\r\n");
}

HttpAnswer HttpClient::post(const std::string& target, const std::string& body) const {
  std::string raw = "POST " + target + " HTTP/1.1\r\nHost: " + host() + "\r\nOrigin: http://" + host() +
                    "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  if (!cookie.empty()) raw += "Cookie: zelvori3d_session=" + cookie + "\r\n";
  return rawRequest(port, raw + "\r\n" + body);
}
