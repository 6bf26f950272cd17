/*
 * Checks a request against the run's configuration before the handler runs. The Host header must
 * be one of the two configured hosts. A GET of / carrying the token in t sets the session cookie
 * and redirects. Every other request needs that cookie, and anything but GET also needs an allowed
 * Origin and a JSON Content-Type.
 */
#include "api/guard.hpp"

bool constantTimeEquals(std::string_view a, std::string_view b) {
  // Empty texts never match, so an empty token admits nothing. The loop ORs the XOR of every pair
  // of bytes without stopping early.
  if (a.size() != b.size() || a.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); i++) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

namespace {
bool allowedHost(const GuardConfig& c, std::string_view host) { return host == c.hosts[0] || host == c.hosts[1]; }

Response forbidden() { return textError(403, "forbidden"); }
}  // namespace

Response guard(const GuardConfig& c, Request& req, const Handler& next) {
  if (!allowedHost(c, req.header("Host"))) return forbidden();

  if (req.method == "GET" && req.path == "/" && constantTimeEquals(req.queryValue("t"), c.token)) {
    // The redirect target has no query, so the token is not left in the address.
    Response r = redirect(302, "/");
    r.set("Set-Cookie", std::string(sessionCookie) + "=" + c.token + "; Path=/; HttpOnly; SameSite=Strict");
    return r;
  }
  if (!constantTimeEquals(req.cookie(sessionCookie), c.token)) return forbidden();
  if (req.method == "GET") return next(req);

  std::string originHeader = req.header("Origin");
  std::string_view origin = originHeader;
  if (origin.starts_with("http://")) origin.remove_prefix(7);
  if (!allowedHost(c, origin) || !req.header("Content-Type").starts_with("application/json")) return forbidden();
  return next(req);
}
