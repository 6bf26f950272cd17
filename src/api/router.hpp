#pragma once
// Method-and-path routing: "{name}" matches one segment, "{name...}" (or a
// trailing slash) the rest of the path; the most specific pattern wins; a GET
// pattern also answers HEAD.
#include <string>
#include <vector>

#include "api/http.hpp"

class Router {
 public:
  // pattern: "GET /files/{id}/{path...}"
  void handle(const std::string& pattern, Handler handler);
  Response serve(Request& req) const;

 private:
  struct Segment {
    std::string text;  // literal text, or the wildcard's name
    bool wildcard = false;
  };
  struct Route {
    std::string method;
    std::vector<Segment> segments;
    bool rest = false;        // matches any further path
    std::string restName;     // "" for a plain trailing slash
    Handler handler;
  };
  bool match(const Route& route, const std::vector<std::string>& segs, Request* fill) const;
  static bool moreSpecific(const Route& a, const Route& b);

  std::vector<Route> routes_;
};

// path with "." and ".." segments and doubled slashes resolved; a trailing
// slash is kept.
std::string cleanPath(std::string_view path);
