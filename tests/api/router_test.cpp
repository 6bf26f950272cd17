/*
 * Checks how Router picks a handler for a method and path: exact patterns, {name} segments, a
 * trailing {path...} that takes the rest of the path, and a fallback to "GET /" for any other GET.
 * Each handler echoes its own pattern and the captured parameters, so the body shows which pattern
 * won and what it captured. Paths that are not in clean form come back as 301 redirects to the
 * cleaned path, and methods with no pattern come back as 405 with an Allow header.
 */
#include "api/router.hpp"

#include <gtest/gtest.h>

namespace {
Router program() {
  Router r;
  // named builds a handler that writes its pattern and then each parameter as key=value, in the
  // order req.params yields them, which is why the expected bodies list action before id.
  auto named = [](std::string name) {
    return [name](Request& req) {
      std::string out = name;
      for (const auto& [k, v] : req.params) out += " " + k + "=" + v;
      return writeOK(out);
    };
  };
  for (const char* p : {"GET /", "GET /api/state", "POST /api/key", "POST /api/products",
                        "POST /api/products/{id}/{action}", "POST /api/open-output", "POST /api/external",
                        "GET /files/{id}/{path...}"})
    r.handle(p, named(p));
  return r;
}
}  // namespace

// A path that no pattern fits for its method falls to GET /, so an extra segment after an action
// gives 405 with Allow GET, HEAD, and HEAD is served by the GET handler. Values handed to a
// handler are percent-decoded, and a path whose decoded form holds . or .. segments or double
// slashes redirects to the cleaned form, for example a%2F..%2F..%2Fx under /files/ab12 cleans to
// /files/x.
TEST(Router, PicksTheMostSpecificPattern) {
  Router router = program();
  struct Case {
    std::string method, path;
    int status;
    std::string body;  // handler and values, or Allow / Location
  } cases[] = {
      {"GET", "/", 200, "GET /"},
      {"GET", "/fonts/fonts.css", 200, "GET /"},
      {"HEAD", "/api/state", 200, "GET /api/state"},
      {"GET", "/api/state", 200, "GET /api/state"},
      {"GET", "/api/key", 200, "GET /"},
      {"POST", "/api/state", 405, "GET, HEAD"},
      {"PUT", "/", 405, "GET, HEAD"},
      {"DELETE", "/api/key", 405, "GET, HEAD, POST"},
      {"POST", "/api/products", 200, "POST /api/products"},
      {"POST", "/api/products/ab12/open", 200, "POST /api/products/{id}/{action} action=open id=ab12"},
      {"POST", "/api/products/ab12/open/x", 405, "GET, HEAD"},
      {"POST", "/api/products/a%20b/re%2Fname", 200, "POST /api/products/{id}/{action} action=re/name id=a b"},
      {"GET", "/files/ab12/store-photos/01-front.png", 200, "GET /files/{id}/{path...} id=ab12 path=store-photos/01-front.png"},
      {"GET", "/files/ab12/", 200, "GET /files/{id}/{path...} id=ab12 path="},
      {"GET", "/files/ab12", 200, "GET /"},
      {"GET", "/files/ab12/a%2F..%2F..%2Fx", 301, "/files/x"},
      {"GET", "/files/ab12/%2e%2e/x", 301, "/files/x"},
      {"GET", "/files/ab12/../../etc/passwd", 301, "/etc/passwd"},
      {"GET", "//api//state", 301, "/api/state"},
      {"GET", "/fonts/./fonts.css", 301, "/fonts/fonts.css"},
      {"GET", "/fonts/", 200, "GET /"},
      {"GET", "/bad%zz", 400, ""},
  };
  // Each case checks only the part that matters for its status: the body for 200, Allow for 405
  // and Location for 301. The 400 case checks the status alone.
  for (auto& c : cases) {
    Request req;
    req.method = c.method;
    req.path = c.path;
    Response r = router.serve(req);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    if (c.status == 200) EXPECT_EQ(r.body, c.body + "\n") << c.path;
    if (c.status == 405) EXPECT_EQ(r.header("Allow"), c.body) << c.path;
    if (c.status == 301) EXPECT_EQ(r.header("Location"), c.body) << c.path;
  }
}

// The Location of a clean-up redirect carries the original query after a question mark.
TEST(Router, RedirectKeepsTheQuery) {
  Router router = program();
  Request req;
  req.method = "GET";
  req.path = "/a//b";
  req.query = "v=1";
  EXPECT_EQ(router.serve(req).header("Location"), "/a/b?v=1");
}
