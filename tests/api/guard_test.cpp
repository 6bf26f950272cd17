/*
 * Unit tests of guard, which stands in front of a handler and either passes the request on or
 * answers by itself. run builds a Request from its parts and hands guard a handler that always
 * answers "passed", so a 200 means the request got through and any other status came from the
 * guard. The cases cover the Host list, the session cookie, the t query token and the added rules
 * for POST and HEAD. Separate tests cover trading a token for the cookie and the equal-length
 * comparison.
 */
#include "api/guard.hpp"

#include <gtest/gtest.h>

namespace {
// A 64-character token; the refused cases use other letters or other lengths.
const std::string token(64, 'a');
// Only these two Host values pass, and they are matched exactly, so another port or a capitalised
// host is refused.
const GuardConfig config{token, {"127.0.0.1:8123", "localhost:8123"}};
const std::string cookie = "zelvori3d_session=" + token;

Response run(std::string method, std::string path, std::string query, Headers headers) {
  Request req;
  req.method = std::move(method);
  req.path = std::move(path);
  req.query = std::move(query);
  req.headers = std::move(headers);
  return guard(config, req, [](Request&) { return writeOK("\"passed\""); });
}
}  // namespace

TEST(Guard, LetsOnlyThePagePass) {
  // A valid cookie lets a request through even when t is wrong, but t alone is taken only on GET
  // of "/". A POST also needs an Origin naming an allowed host, given with http or with no scheme,
  // and a JSON content type. HEAD is refused even with a cookie.
  struct Case {
    std::string name, method, path, query;
    Headers headers;
    int status;
  } cases[] = {
      {"cookie GET", "GET", "/api/state", "", {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}}, 200},
      {"localhost host", "GET", "/", "", {{"Host", "localhost:8123"}, {"Cookie", "x=1; " + cookie}}, 200},
      {"other port", "GET", "/", "", {{"Host", "127.0.0.1:8124"}, {"Cookie", cookie}}, 403},
      {"capital host", "GET", "/", "", {{"Host", "LOCALHOST:8123"}, {"Cookie", cookie}}, 403},
      {"no host", "GET", "/", "", {{"Cookie", cookie}}, 403},
      {"no cookie", "GET", "/", "", {{"Host", "127.0.0.1:8123"}}, 403},
      {"wrong cookie", "GET", "/", "", {{"Host", "127.0.0.1:8123"}, {"Cookie", "zelvori3d_session=" + std::string(64, 'b')}}, 403},
      {"short cookie", "GET", "/", "", {{"Host", "127.0.0.1:8123"}, {"Cookie", "zelvori3d_session=aaa"}}, 403},
      {"empty cookie", "GET", "/", "", {{"Host", "127.0.0.1:8123"}, {"Cookie", "zelvori3d_session="}}, 403},
      {"wrong t", "GET", "/", "t=" + std::string(64, 'b'), {{"Host", "127.0.0.1:8123"}}, 403},
      {"wrong t with cookie", "GET", "/", "t=bad", {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}}, 200},
      {"t off the top path", "GET", "/api/state", "t=" + token, {{"Host", "127.0.0.1:8123"}}, 403},
      {"t on HEAD", "HEAD", "/", "t=" + token, {{"Host", "127.0.0.1:8123"}}, 403},
      {"POST from page", "POST", "/api/key", "",
       {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}, {"Origin", "http://localhost:8123"},
        {"Content-Type", "application/json; charset=utf-8"}}, 200},
      {"POST origin without scheme", "POST", "/api/key", "",
       {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}, {"Origin", "127.0.0.1:8123"}, {"Content-Type", "application/json"}}, 200},
      {"POST no origin", "POST", "/api/key", "",
       {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}, {"Content-Type", "application/json"}}, 403},
      {"POST https origin", "POST", "/api/key", "",
       {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}, {"Origin", "https://127.0.0.1:8123"}, {"Content-Type", "application/json"}}, 403},
      {"POST foreign origin", "POST", "/api/key", "",
       {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}, {"Origin", "http://evil.example"}, {"Content-Type", "application/json"}}, 403},
      {"POST form body", "POST", "/api/key", "",
       {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}, {"Origin", "http://127.0.0.1:8123"}, {"Content-Type", "text/plain"}}, 403},
      {"HEAD with cookie", "HEAD", "/", "", {{"Host", "127.0.0.1:8123"}, {"Cookie", cookie}}, 403},
  };
  for (auto& c : cases) {
    Response r = run(c.method, c.path, c.query, c.headers);
    EXPECT_EQ(r.status, c.status) << c.name;
    // Every refusal has the same plain-text body and the same headers, whatever rule refused it.
    if (c.status == 403) {
      EXPECT_EQ(r.body, "forbidden\n") << c.name;
      EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8") << c.name;
      EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff") << c.name;
    }
  }
}

TEST(Guard, TradesTheTokenForTheSessionCookie) {
  // A right t on GET / with no cookie gets a 302 back to / without the query, and the token is set
  // as an HttpOnly, SameSite=Strict session cookie for the whole path.
  Response r = run("GET", "/", "t=" + token, {{"Host", "localhost:8123"}});
  EXPECT_EQ(r.status, 302);
  EXPECT_EQ(r.header("Location"), "/");
  EXPECT_EQ(r.header("Set-Cookie"), "zelvori3d_session=" + token + "; Path=/; HttpOnly; SameSite=Strict");
}

TEST(Guard, ComparesTokensOfEqualLengthOnly) {
  EXPECT_TRUE(constantTimeEquals("abc", "abc"));
  EXPECT_FALSE(constantTimeEquals("abc", "abd"));
  EXPECT_FALSE(constantTimeEquals("abc", "abcd"));
  // Two empty strings compare unequal, so an empty token never matches.
  EXPECT_FALSE(constantTimeEquals("", ""));
}
