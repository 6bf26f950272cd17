// POST /api/key against the real program and the fake Meshy service.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "generation_fixture.hpp"

namespace fs = std::filesystem;

namespace {
const std::string prefixMessage = "مفتاح Meshy يبدأ بـ msy_ . انسخه من صفحة API في حسابك على Meshy.";

// Every file under root that holds text.
std::vector<std::string> filesHolding(const fs::path& root, const std::string& text) {
  // Reads each regular file under root in binary and keeps its path if the text appears anywhere
  // in it.
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (s.str().find(text) != std::string::npos) found.push_back(e.path().string());
  }
  return found;
}
}  // namespace

using KeyEndpoint = Generation;

TEST_F(KeyEndpoint, RefusesBadKeysThenStoresAGoodOne) {
  const std::string secret = "msy_Zq81secretKEY";
  // The fake accepts only this key and reports a balance of 0, which the answer for the good key
  // must echo.
  fake.acceptKey(secret);
  fake.setBalance(0);

  struct Refusal {
    std::string body;
    std::string error;
  };
  // Key format errors answer 400 with the prefix message: an upper-case prefix, a blank key, a
  // missing key or another prefix. A non-string key or a body that is not JSON answers "bad
  // request". None of these may reach the fake.
  const Refusal refusals[] = {
      {R"({"key":"MSY_Zq81secretKEY"})", prefixMessage},
      {R"({"key":"  "})", prefixMessage},
      {R"({})", prefixMessage},
      {R"({"key":"sk_live"})", prefixMessage},
      {R"({"key":7})", "bad request"},
      {R"(not json)", "bad request"},
  };
  for (const auto& r : refusals) {
    HttpAnswer a = program.client().post("/api/key", r.body);
    EXPECT_EQ(a.status, 400) << r.body;
    EXPECT_EQ(nlohmann::json::parse(a.body)["error"], r.error) << r.body;
  }
  EXPECT_TRUE(fake.requests().empty());

  // A well-formed but unknown key is checked with the fake and refused. Nothing is stored and
  // hasKey stays false.
  HttpAnswer wrong = postKey("msy_wrong");
  EXPECT_EQ(wrong.status, 400);
  EXPECT_EQ(nlohmann::json::parse(wrong.body)["error"], invalidKey);
  EXPECT_FALSE(state()["hasKey"]);
  EXPECT_FALSE(fs::exists(program.dataDir() + "/config.json"));

  // The capitalised field name and the spaces and newline around the key are accepted. The fake
  // has two requests: the check of msy_wrong and this one, sent with the trimmed key.
  HttpAnswer ok = program.client().post("/api/key", R"({"Key":"  )" + secret + R"(\n"})");
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "{\"balance\":0}\n");
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].authorization, "Bearer " + secret);
  nlohmann::json s = state();
  EXPECT_EQ(s["hasKey"], true);
  EXPECT_EQ(s["balance"], 0);

  auto config = readFile(program.dataDir() + "/config.json");
  ASSERT_TRUE(config);
  // config.json holds one field, sealedKey, spread over two lines. Neither the key nor its base64
  // form may appear in any file under home.
  auto sealed = nlohmann::json::parse(*config);
  ASSERT_TRUE(sealed.contains("sealedKey"));
  EXPECT_EQ(sealed.size(), 1u);
  EXPECT_EQ(std::count(config->begin(), config->end(), '\n'), 2);
  EXPECT_TRUE(filesHolding(home.path, secret).empty());
  EXPECT_TRUE(filesHolding(home.path, base64Encode(secret)).empty());

  // A refused key leaves the stored one working, now and after a restart.
  fake.setBalance(55);
  // A refused key does not replace the stored one. After a restart, balance 55 is fetched with the
  // first key.
  EXPECT_EQ(postKey("msy_other").status, 400);
  EXPECT_EQ(program.stop(), 0);
  ASSERT_TRUE(startProgram()) << program.errors();
  s = state();
  EXPECT_EQ(s["hasKey"], true);
  ASSERT_TRUE(waitFor([&] { return state()["balance"] == 55; }));
  EXPECT_EQ(fake.requests().back().authorization, "Bearer " + secret);
  EXPECT_TRUE(filesHolding(home.path, secret).empty());
}

TEST_F(KeyEndpoint, ReportsAnUnreachableMeshy) {
  program.stop();
  // A base on port 1 of loopback cannot be reached. The error must name the GET URL and must not
  // contain the key.
  ASSERT_TRUE(program.start({{"ZELVORI3D_MESHY", "http://127.0.0.1:1/openapi/v1"}}));
  HttpAnswer a = postKey("msy_good");
  EXPECT_EQ(a.status, 400);
  std::string error = nlohmann::json::parse(a.body)["error"];
  EXPECT_TRUE(error.starts_with(noConnection + "GET http://127.0.0.1:1/openapi/v1/balance: ")) << error;
  EXPECT_EQ(error.find("msy_good"), std::string::npos);
}
