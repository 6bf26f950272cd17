/*
 * Gives Request and Response their lookups and builders. Header lookups scan in order, ignore case
 * and return the first match or "". Cookies split on ';' and queries on '&', with the first
 * matching name winning. The plain-text and JSON answers are built here, along with
 * percent-decoding and path escaping.
 */
#include "api/http.hpp"

#include <nlohmann/json.hpp>

#include "app/text.hpp"

std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (equalFold(k, name)) return v;
  return "";
}

// Every Cookie header is searched, and names compare case-sensitively. For "a=1; s=\"x\"",
// cookie("s") gives "x".
std::string Request::cookie(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (!equalFold(k, "Cookie")) continue;
    std::string_view rest = v;
    while (!rest.empty()) {
      size_t end = rest.find(';');
      std::string_view part = rest.substr(0, end);
      rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
      size_t eq = part.find('=');
      // A piece without '=' is skipped.
      if (eq == std::string_view::npos || part.substr(0, eq) != name) continue;
      std::string_view value = part.substr(eq + 1);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      return std::string(value);
    }
  }
  return "";
}

// Keys and values are decoded with '+' as a space, so "t=a%2Bb+c" gives "a+b c". A match whose
// value is malformed is passed over for a later one.
std::string Request::queryValue(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    size_t end = rest.find('&');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? "" : rest.substr(end + 1);
    size_t eq = part.find('=');
    auto key = unescape(part.substr(0, eq), true);
    if (!key || *key != name) continue;
    auto value = unescape(eq == std::string_view::npos ? "" : part.substr(eq + 1), true);
    if (value) return *value;
  }
  return "";
}

std::string Request::param(std::string_view name) const {
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

// Replaces the first header of that name, ignoring case, or appends one, so set never adds a
// duplicate.
void Response::set(std::string_view name, std::string value) {
  for (auto& [k, v] : headers)
    if (equalFold(k, name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::string(name), std::move(value));
}

std::string Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (equalFold(k, name)) return v;
  return "";
}

Response textError(int status, std::string_view message) {
  Response r;
  r.status = status;
  r.set("Content-Type", "text/plain; charset=utf-8");
  // nosniff keeps the browser from treating the text as another type.
  r.set("X-Content-Type-Options", "nosniff");
  r.body = std::string(message) + "\n";
  return r;
}

Response writeOK(const std::string& jsonText) {
  Response r;
  r.set("Content-Type", "application/json");
  r.body = jsonText + "\n";
  return r;
}

Response writeErr(int status, std::string_view message) {
  // The replace handler turns invalid UTF-8 in the message into replacement characters instead of
  // throwing.
  Response r = writeOK(nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  r.status = status;
  return r;
}

Response redirect(int status, std::string location) {
  Response r;
  r.status = status;
  r.set("Location", std::move(location));
  return r;
}

// '%' must be followed by two hex digits: "a%2Fb" gives "a/b", while "%4" and "%zz" give nullopt.
// The result may contain '/' or a NUL byte.
std::optional<std::string> unescape(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%') {
      // For "%41", i + 2 is 2, which is less than the size 3, so it decodes; for "%4", 2 is not
      // less than 2, so it fails.
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += char(hi * 16 + lo);
      i += 2;
    } else if (plusIsSpace && s[i] == '+') {
      out += ' ';
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string escapePath(std::string_view path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    // Letters, digits and the listed characters stay as they are, '/' among them. Every other byte
    // is escaped, so a space becomes %20 and UTF-8 "é" becomes %C3%A9.
    if (std::isalnum(c) || std::string_view("/-._~!$&'()*+,;=:@").find(char(c)) != std::string_view::npos) {
      out += char(c);
    } else {
      out += '%';
      // The high four bits come first, then the low four: 0x20 gives '2' and then '0'.
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}
