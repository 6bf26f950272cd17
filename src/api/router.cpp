/*
 * Patterns are parsed once into literal and wildcard segments. Serving cleans the path,
 * redirecting when cleaning changes it, then tests every route in registration order. Among the
 * matches that allow the method, the most specific wins; if routes match the path but none allows
 * the method, a 405 lists their methods. The winning match is run again to fill the request's
 * parameters before its handler runs.
 */
#include "api/router.hpp"

#include <algorithm>
#include <set>

namespace {
// Splits on every slash after one leading slash and keeps empty segments: "/a/b/" gives "a", "b",
// "". So "GET /" becomes a rest route with no segments and matches every path.
std::vector<std::string> split(std::string_view path) {
  std::vector<std::string> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  for (;;) {
    size_t slash = path.find('/');
    out.emplace_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return out;
    path.remove_prefix(slash + 1);
  }
}

bool allows(const std::string& routeMethod, const std::string& method) {
  return routeMethod == method || (routeMethod == "GET" && method == "HEAD");
}
}  // namespace

// Example: "/a//./b/../c/" keeps a and c and gives "/a/c/". A ".." above the root is dropped, and
// an empty result is "/".
std::string cleanPath(std::string_view path) {
  std::vector<std::string_view> kept;
  std::string_view rest = path;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view seg = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? "" : rest.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(seg);
  }
  std::string out;
  for (auto seg : kept) out += "/" + std::string(seg);
  if (out.empty()) return "/";
  if (path.size() > 1 && path.back() == '/') out += '/';
  return out;
}

void Router::handle(const std::string& pattern, Handler handler) {
  Route r;
  size_t space = pattern.find(' ');
  r.method = pattern.substr(0, space);
  auto segs = split(pattern.substr(space + 1));
  for (size_t i = 0; i < segs.size(); i++) {
    const std::string& s = segs[i];
    bool last = i + 1 == segs.size();
    if (last && s.empty()) {
      r.rest = true;
    } else if (last && s.size() > 5 && s.front() == '{' && s.ends_with("...}")) {
      r.rest = true;
      r.restName = s.substr(1, s.size() - 5);
    } else if (s.size() > 2 && s.front() == '{' && s.back() == '}') {
      r.segments.push_back({s.substr(1, s.size() - 2), true});
    } else {
      r.segments.push_back({s, false});
    }
  }
  r.handler = std::move(handler);
  routes_.push_back(std::move(r));
}

bool Router::match(const Route& route, const std::vector<std::string>& segs, Request* fill) const {
  size_t n = route.segments.size();
  // A rest route needs at least one segment beyond its fixed ones, and that segment may be empty;
  // other routes need an exact count. A wildcard never matches an empty segment.
  if (route.rest ? segs.size() <= n : segs.size() != n) return false;
  for (size_t i = 0; i < n; i++) {
    const Segment& s = route.segments[i];
    if (s.wildcard ? segs[i].empty() : segs[i] != s.text) return false;
  }
  if (!fill) return true;
  fill->params.clear();
  for (size_t i = 0; i < n; i++)
    if (route.segments[i].wildcard) fill->params[route.segments[i].text] = *unescape(segs[i]);
  if (route.rest && !route.restName.empty()) {
    std::string rest;
    // Each rest segment is unescaped on its own and the segments are rejoined with "/". Under
    // "/files/{id}/{path...}", "/files/7/a/b%20c" gives path "a/b c".
    for (size_t i = n; i < segs.size(); i++) rest += (i > n ? "/" : "") + *unescape(segs[i]);
    fill->params[route.restName] = rest;
  }
  return true;
}

// Ranking: no rest beats rest, then more literal segments win, then more segments in all.
// "/files/7/x" matches both "GET /" and "GET /files/{id}/{path...}", and the latter wins on its
// one literal. On a tie the earlier registered route stays best.
bool Router::moreSpecific(const Route& a, const Route& b) {
  if (a.rest != b.rest) return !a.rest;
  auto literals = [](const Route& r) {
    return std::count_if(r.segments.begin(), r.segments.end(), [](const Segment& s) { return !s.wildcard; });
  };
  if (literals(a) != literals(b)) return literals(a) > literals(b);
  return a.segments.size() > b.segments.size();
}

Response Router::serve(Request& req) const {
  // The whole unescaped path is only validated and compared with its cleaned form. Matching splits
  // the raw path, so an escaped "%2F" stays inside one segment.
  auto plain = unescape(req.path);
  if (!plain || req.path.empty() || req.path.front() != '/') return textError(400, "400 Bad Request");
  if (std::string clean = cleanPath(*plain); clean != *plain)
    return redirect(301, escapePath(clean) + (req.query.empty() ? "" : "?" + req.query));

  auto segs = split(req.path);
  for (const auto& s : segs)
    if (!unescape(s)) return textError(400, "400 Bad Request");
  const Route* best = nullptr;
  std::set<std::string> allowed;
  for (const Route& r : routes_) {
    if (!match(r, segs, nullptr)) continue;
    allowed.insert(r.method);
    if (r.method == "GET") allowed.insert("HEAD");
    if (allows(r.method, req.method) && (!best || moreSpecific(r, *best))) best = &r;
  }
  if (!best) {
    if (allowed.empty()) return textError(404, "404 page not found");
    std::string list;
    for (const auto& m : allowed) list += (list.empty() ? "" : ", ") + m;
    Response r = textError(405, "Method Not Allowed");
    r.set("Allow", list);
    return r;
  }
  match(*best, segs, &req);
  return best->handler(req);
}
