#pragma once
// Keeps every other program and web page out: only the two loopback host
// names of this run's port, only with this run's session cookie, and for
// anything but GET only from the page's own origin with a JSON body.
#include <string>

#include "api/http.hpp"

struct GuardConfig {
  std::string token;
  std::string hosts[2];  // "127.0.0.1:PORT", "localhost:PORT"
};

inline constexpr const char* sessionCookie = "zelvori3d_session";

Response guard(const GuardConfig& config, Request& req, const Handler& next);

// Equal texts; the time taken depends only on the length.
bool constantTimeEquals(std::string_view a, std::string_view b);
