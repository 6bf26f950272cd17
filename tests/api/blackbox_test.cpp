// The real program, started headless, spoken to over loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/files.hpp"
#include "support/program.hpp"

namespace fs = std::filesystem;

namespace {
// A library of one product whose folder holds a few files, and a secret file
// beside the folder that must never be served.
struct Library {
  // Declared before program, so the folder exists when Program is built from it and is still there
  // when program is destroyed.
  TempDir home;
  Program program{home};
  std::string productDir;

  Library() {
    // The folder name ends with the first six hex digits of the id that is saved below.
    productDir = program.libraryDir() + "/Mug - 3fa2c9";
    fs::create_directories(productDir + "/store-photos");
    fs::create_directories(program.dataDir());
    EXPECT_TRUE(writeFile(productDir + "/model.glb", "glTF-binary-bytes-0123456789"));
    EXPECT_TRUE(writeFile(productDir + "/store-photos/01-front.png", "\x89PNG\r\n\x1a\npng"));
    EXPECT_TRUE(writeFile(program.libraryDir() + "/secret.txt", "secret"));
    // Two links out of the product folder, one to a file and one to its parent, used by the escape
    // checks further down.
    fs::create_symlink(program.libraryDir() + "/secret.txt", productDir + "/link.txt");
    fs::create_symlink("../", productDir + "/up");
    EXPECT_TRUE(writeFile(program.dataDir() + "/products.json",
                          R"([{"id":"3fa2c91b0d7e4a55","name":"Mug","created":"2025-03-07T14:05:09+03:00","dir":")" +
                              productDir + R"(","photos":["1.jpeg"],"high":false,"status":"done","progress":100,"queue":0,"shots":[]}])"));
    // The program starts only once everything is on disk, because it reads products.json when it
    // starts.
    EXPECT_TRUE(program.start()) << program.errors();
  }
};
}  // namespace

TEST(Server, TradesTheTokenThenServesThePage) {
  TempDir home;
  Program p(home);
  ASSERT_TRUE(p.start()) << p.errors();
  ASSERT_EQ(p.token.size(), 64u);
  HttpClient anonymous{p.port, ""};

  // The 64-character token goes as ?t= on the root. The answer redirects to "/" and sets the
  // session cookie as HttpOnly and SameSite=Strict.
  HttpAnswer traded = anonymous.get("/?t=" + p.token);
  EXPECT_EQ(traded.status, 302);
  EXPECT_EQ(traded.header("Location"), "/");
  EXPECT_EQ(traded.header("Set-Cookie"), "zelvori3d_session=" + p.token + "; Path=/; HttpOnly; SameSite=Strict");

  HttpAnswer page = p.client().get("/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find("<title>Zelvori 3D</title>"), std::string::npos);
  EXPECT_FALSE(page.has("Last-Modified"));

  // A wrong token of the same length is refused, and the real token is not taken as ?t= on an API
  // path.
  EXPECT_EQ(anonymous.get("/?t=" + std::string(64, '0')).status, 403);
  EXPECT_EQ(anonymous.get("/api/state?t=" + p.token).status, 403);
  // Even with a valid cookie, a Host that names another port is refused, with a plain forbidden
  // body and nosniff.
  HttpAnswer wrongHost = rawRequest(p.port, "GET / HTTP/1.1\r\nHost: 127.0.0.1:1\r\nCookie: zelvori3d_session=" + p.token + "\r\n\r\n");
  EXPECT_EQ(wrongHost.status, 403);
  EXPECT_EQ(wrongHost.body, "forbidden\n");
  EXPECT_EQ(wrongHost.header("X-Content-Type-Options"), "nosniff");
  // A Host of localhost with the program's own port is accepted.
  HttpAnswer localhost = rawRequest(p.port, "GET /api/state HTTP/1.1\r\nHost: localhost:" + std::to_string(p.port) +
                                                "\r\nCookie: zelvori3d_session=" + p.token + "\r\n\r\n");
  EXPECT_EQ(localhost.status, 200);
  EXPECT_EQ(p.stop(), 0);
}

TEST(Server, AnswersTheStateOfAnEmptyLibrary) {
  TempDir home;
  Program p(home);
  ASSERT_TRUE(p.start()) << p.errors();
  HttpAnswer state = p.client().get("/api/state");
  EXPECT_EQ(state.status, 200);
  EXPECT_EQ(state.header("Content-Type"), "application/json");
  // "blender" depends on this machine; the rest is fixed.
  std::string blender = state.body.find(R"("blender":true)") != std::string::npos ? "true" : "false";
  // The rest of the body must match byte for byte: keys in sorted order, outDir as the library
  // folder and a closing newline.
  EXPECT_EQ(state.body, R"({"balance":0,"blender":)" + blender + R"(,"hasKey":false,"outDir":")" + p.libraryDir() +
                            R"(","products":[],"version":"1.0.0"})" "\n");
  // Answering the state does not create the library folder.
  EXPECT_FALSE(fs::exists(p.libraryDir()));
}

TEST(Server, RoutesMethodsAndPageFiles) {
  TempDir home;
  Program p(home);
  ASSERT_TRUE(p.start()) << p.errors();
  HttpClient c = p.client();
  // A directory path with a trailing slash gets an HTML listing. GET on /api/key and on unknown
  // paths falls through to the plain-text 404.
  struct Case {
    std::string target;
    int status;
    std::string type;
  } gets[] = {
      {"/fonts/fonts.css", 200, "text/css; charset=utf-8"},
      {"/fonts/plex-arabic-700.woff2", 200, "font/woff2"},
      {"/model-viewer.min.js", 200, "text/javascript; charset=utf-8"},
      {"/mp4-muxer.LICENSE", 200, "text/plain; charset=utf-8"},
      {"/fonts/", 200, "text/html; charset=utf-8"},
      {"/api/key", 404, "text/plain; charset=utf-8"},
      {"/nothing-here", 404, "text/plain; charset=utf-8"},
  };
  for (auto& g : gets) {
    HttpAnswer a = c.get(g.target);
    EXPECT_EQ(a.status, g.status) << g.target;
    EXPECT_EQ(a.header("Content-Type"), g.type) << g.target;
  }
  EXPECT_EQ(c.get("/api/key").body, "404 page not found\n");
  EXPECT_NE(c.get("/fonts/").body.find("plex-latin-400.woff2"), std::string::npos);
  // /index.html redirects to the root, and a directory named without its slash redirects to the
  // slashed form.
  EXPECT_EQ(c.get("/index.html").header("Location"), "/");
  EXPECT_EQ(c.get("/fonts").header("Location"), "/fonts/");

  // A route bound to GET answers POST with 405 and an Allow of GET, HEAD.
  HttpAnswer wrongMethod = c.post("/api/state", "{}");
  EXPECT_EQ(wrongMethod.status, 405);
  EXPECT_EQ(wrongMethod.header("Allow"), "GET, HEAD");
  // /api/external answers ok for any body here, including one that is not JSON.
  EXPECT_EQ(c.post("/api/external", R"({"URL":"http://example.com"})").body, "{\"ok\":true}\n");
  EXPECT_EQ(c.post("/api/external", "not json").body, "{\"ok\":true}\n");
}

TEST(Server, ServesProductFilesOnlyFromTheProductFolder) {
  Library lib;
  HttpClient c = lib.program.client();
  const std::string base = "/files/3fa2c91b0d7e4a55/";

  // A product file is served as it is, typed by its extension, with no-cache and a Last-Modified
  // header.
  HttpAnswer model = c.get(base + "model.glb");
  EXPECT_EQ(model.status, 200);
  EXPECT_EQ(model.body, "glTF-binary-bytes-0123456789");
  EXPECT_EQ(model.header("Content-Type"), "model/gltf-binary");
  EXPECT_EQ(model.header("Cache-Control"), "no-cache");
  EXPECT_FALSE(model.header("Last-Modified").empty());

  EXPECT_EQ(c.get(base + "store-photos/01-front.png").header("Content-Type"), "image/png");
  // An id with no product gets the generic 404 text, and a missing file in a known product gets
  // 404 as well.
  EXPECT_EQ(c.get("/files/0000000000000000/model.glb").body, "404 page not found\n");
  EXPECT_EQ(c.get(base + "missing.glb").status, 404);
  EXPECT_NE(c.get(base).body.find("store-photos/"), std::string::npos);

  // Each target tries to reach secret.txt beside the folder: through a symlink, through the up
  // link, or through a dot-dot segment, plain or percent-encoded. None may answer 200 or carry the
  // file's text.
  for (std::string escape : {"link.txt", "up/secret.txt", "..%2Fsecret.txt", "%2e%2e/secret.txt",
                             "../secret.txt", "store-photos/..%2F..%2Fsecret.txt"}) {
    HttpAnswer a = c.get(base + escape);
    EXPECT_EQ(a.body.find("secret"), std::string::npos) << escape << " -> " << a.status;
    EXPECT_NE(a.status, 200) << escape;
  }
}

TEST(Server, AnswersRangesAndConditionalRequests) {
  Library lib;
  HttpClient c = lib.program.client();
  const std::string model = "/files/3fa2c91b0d7e4a55/model.glb";  // 28 bytes

  // The model is 18 letters and dashes followed by ten digits, 28 bytes in all. Bytes 5 to 10 are
  // "binary", sent as 206 with Content-Range 5-10/28.
  HttpAnswer part = c.get(model, {"Range: bytes=5-10"});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.body, "binary");
  EXPECT_EQ(part.header("Content-Range"), "bytes 5-10/28");
  // The suffix range takes the last four bytes, "6789". The range from 20 runs to byte 27 and
  // gives "23456789", because the digits start at 18.
  EXPECT_EQ(c.get(model, {"Range: bytes=-4"}).body, "6789");
  EXPECT_EQ(c.get(model, {"Range: bytes=20-"}).body, "23456789");
  // A start past the end gives 416, with the total length after the asterisk.
  HttpAnswer outside = c.get(model, {"Range: bytes=99-"});
  EXPECT_EQ(outside.status, 416);
  EXPECT_EQ(outside.header("Content-Range"), "bytes */28");

  // The file's own date gives 304 with no body, and an older date gives the full 200.
  std::string modified = c.get(model).header("Last-Modified");
  HttpAnswer same = c.get(model, {"If-Modified-Since: " + modified});
  EXPECT_EQ(same.status, 304);
  EXPECT_TRUE(same.body.empty());
  EXPECT_EQ(c.get(model, {"If-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT"}).status, 200);

  HttpAnswer head = rawRequest(lib.program.port, "HEAD " + model + " HTTP/1.1\r\nHost: " + c.host() +
                                                     "\r\nCookie: zelvori3d_session=" + c.cookie + "\r\n\r\n");
  EXPECT_EQ(head.status, 403);  // HEAD is not a GET and carries no Origin
}

TEST(Startup, KeepsTheLibraryAndWritesTheLog) {
  Library lib;
  std::string state = lib.program.client().get("/api/state").body;
  EXPECT_NE(state.find(R"("id":"3fa2c91b0d7e4a55")"), std::string::npos);
  EXPECT_EQ(lib.program.stop(), 0);
  // A stop and restart on the same home must bring the state back unchanged from products.json.
  ASSERT_TRUE(lib.program.start());
  EXPECT_EQ(lib.program.client().get("/api/state").body, state);
  std::string log = *readFile(lib.program.dataDir() + "/zelvori3d.log");
  EXPECT_NE(log.find(" Zelvori 3D 1.0.0 started from /"), std::string::npos) << log;
  // A second "started from" would mean the log kept lines from the earlier run.
  EXPECT_EQ(log.find("started from", log.find("started from") + 1), std::string::npos);  // emptied at each start
}

TEST(Startup, StopsOnAMalformedLibrary) {
  TempDir home;
  Program p(home);
  fs::create_directories(p.dataDir());
  ASSERT_TRUE(writeFile(p.dataDir() + "/products.json", "[{\"id\":"));
  // The start fails, yet the process exits with 0, names the problem on its error output and
  // leaves the unreadable file as it was.
  EXPECT_FALSE(p.start());
  EXPECT_EQ(p.wait(), 0);
  EXPECT_NE(p.errors().find("Could not read saved data: "), std::string::npos) << p.errors();
  EXPECT_EQ(*readFile(p.dataDir() + "/products.json"), "[{\"id\":");
}

TEST(Startup, ASecondInstanceEndsAtOnce) {
  TempDir home;
  Program first(home), second(home);
  ASSERT_TRUE(first.start());
  // Both programs share one home, so the second ends at once with 0 while the first keeps
  // answering.
  EXPECT_FALSE(second.start());
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(first.client().get("/api/state").status, 200);
}

// A body of known length ends where its length says: what follows on a kept
// connection is the next request. Chunked bodies reach the route the same.
TEST(Server, ReadsBodiesOfEitherFramingAndKeepsTheConnection) {
  TempDir home;
  Program p(home);
  ASSERT_TRUE(p.start()) << p.errors();
  HttpClient c = p.client();
  // Short enough to live in the string object itself, long enough not to.
  const std::string body = R"({"photos":[],"x":1})";
  // Every request carries Origin, the JSON type and the session cookie; only the framing differs
  // below.
  const std::string post = "POST /api/products HTTP/1.1\r\nHost: " + c.host() + "\r\nOrigin: http://" + c.host() +
                           "\r\nContent-Type: application/json\r\nCookie: zelvori3d_session=" + c.cookie + "\r\n";

  // A POST with an empty photo list and then a GET, both on one connection. The server must stop
  // reading the POST after Content-Length bytes and treat the rest as the next request.
  HttpAnswer sized = rawRequest(p.port, post + "Connection: keep-alive\r\nContent-Length: " +
                                            std::to_string(body.size()) + "\r\n\r\n" + body +
                                            "GET /api/state HTTP/1.1\r\nHost: " + c.host() +
                                            "\r\nCookie: zelvori3d_session=" + c.cookie + "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(sized.status, 400);
  // The raw reply holds both answers: the first ends at its Content-Length, and the rest must
  // begin the second answer, a 200 for /api/state.
  size_t length = std::stoul(sized.header("Content-Length"));
  std::string refusal = sized.body.substr(0, length), next = sized.body.substr(length);
  // This is the same text the create-product checks expect for an empty photo list.
  EXPECT_NE(refusal.find("اختر من صورة واحدة إلى 4 صور للمنتج نفسه."), std::string::npos) << refusal;
  EXPECT_TRUE(next.starts_with("HTTP/1.1 200")) << next;

  // The same body as a single chunk: its size in hex (19 bytes, written 13), then the zero chunk.
  // It must get the same refusal.
  HttpAnswer chunked = rawRequest(p.port, post + "Transfer-Encoding: chunked\r\n\r\n" + fmt::format("{:x}", body.size()) +
                                              "\r\n" + body + "\r\n0\r\n\r\n");
  EXPECT_EQ(chunked.status, 400);
  EXPECT_EQ(chunked.body, refusal);
  EXPECT_EQ(p.stop(), 0);
}
