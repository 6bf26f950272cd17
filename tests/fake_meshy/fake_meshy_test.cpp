// The fake's service behaviour that the program's tests rely on: keys,
// task stages, credits, body checks, the request record.
#include <gtest/gtest.h>

#include "fake_meshy/fake_client.hpp"

using nlohmann::json;

namespace {
// Each TEST_F gets a fresh fake on a free port; its destructor stops the listener once the test is
// done.
struct Fake : testing::Test {
  FakeMeshy meshy;
  void SetUp() override { ASSERT_TRUE(meshy.start()); }
};
}  // namespace

TEST_F(Fake, BaseAddressIsTheApiRootOnLoopback) {
  EXPECT_EQ(meshy.base(), "http://127.0.0.1:" + std::to_string(meshy.port()) + "/openapi/v1");
  HttpAnswer balance = send(meshy, "GET", "/openapi/v1/balance");
  EXPECT_EQ(balance.status, 200);
  EXPECT_EQ(parsed(balance), json({{"balance", 1000}}));
}

// A new fake for each case, because the fake offers no call that drops a key once it is accepted
// or refused.
TEST(FakeKeys, AcceptsAndRefusesBearerKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> accept, refuse;
    std::string authorization;
    int status;
  };
  // The last three cases show that a key counts only when it follows the exact "Bearer " prefix
  // and is not empty.
  const Case cases[] = {
      {"any key when none is set", {}, {}, "Bearer msy_anything", 200},
      {"a refused key", {}, {"msy_old"}, "Bearer msy_old", 401},
      {"an accepted key", {"msy_a"}, {}, "Bearer msy_a", 200},
      {"a key not accepted", {"msy_a"}, {}, "Bearer msy_b", 401},
      {"refusing after accepting", {"msy_a"}, {"msy_a"}, "Bearer msy_a", 401},
      {"no header", {}, {}, "", 401},
      {"an empty bearer", {}, {}, "Bearer ", 401},
      {"another scheme", {}, {}, "Basic msy_anything", 401},
  };
  for (const Case& c : cases) {
    FakeMeshy meshy;
    ASSERT_TRUE(meshy.start());
    for (const auto& k : c.accept) meshy.acceptKey(k);
    for (const auto& k : c.refuse) meshy.refuseKey(k);
    // Built by hand instead of through send, so the Authorization header can be left out or carry
    // another scheme.
    std::string raw = "GET /openapi/v1/balance HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!c.authorization.empty()) raw += "Authorization: " + c.authorization + "\r\n";
    HttpAnswer a = rawRequest(meshy.port(), raw + "\r\n");
    EXPECT_EQ(a.status, c.status) << c.name;
    // Every refusal answers with the same message, whatever the reason.
    if (c.status == 401) {
      EXPECT_EQ(parsed(a), json({{"message", "Invalid API key"}})) << c.name;
    }
  }
}

// Queue 7, two reads per stage and 50 credits, so the trace and the final charge can be checked
// exactly.
TEST_F(Fake, TaskGoesThroughItsStagesAndIsChargedOnce) {
  meshy.setQueueLength(7);
  meshy.setReadsPerStage(2);
  meshy.setBalance(50);
  HttpAnswer created = createTask(meshy, taskBody({dataURI("image/jpeg", jpegPhoto())}));
  ASSERT_EQ(created.status, 202);
  std::string id = parsed(created)["result"];
  ASSERT_FALSE(id.empty());

  struct Seen {
    std::string status;
    int progress, precedingTasks, credits;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  json last;
  // Six reads: two PENDING, two IN_PROGRESS, then two SUCCEEDED to show the credits are taken only
  // once.
  for (int i = 0; i < 6; i++) {
    HttpAnswer a = readTask(meshy, id);
    ASSERT_EQ(a.status, 200);
    last = parsed(a);
    EXPECT_EQ(last["id"], id);
    seen.push_back({last["status"], last["progress"], last["preceding_tasks"], last["consumed_credits"]});
  }
  // The queue shows 7, then 4 on the second PENDING read, then 0 once work starts; progress 33 and
  // 66 mark the two IN_PROGRESS reads.
  std::vector<Seen> want = {{"PENDING", 0, 7, 0},        {"PENDING", 0, 4, 0},          {"IN_PROGRESS", 33, 0, 0},
                            {"IN_PROGRESS", 66, 0, 0},   {"SUCCEEDED", 100, 0, int(taskPrice)}, {"SUCCEEDED", 100, 0, int(taskPrice)}};
  EXPECT_EQ(seen, want);
  // 50 - 20 leaves 30: the charge comes on success, not at creation, and not again on the repeat
  // read.
  EXPECT_EQ(meshy.balance(), 50 - taskPrice);

  // Result files live under /files/<id>/ on the fake's own origin, not under /openapi/v1.
  const std::string files = "http://127.0.0.1:" + std::to_string(meshy.port()) + "/files/" + id + "/";
  EXPECT_EQ(last["model_urls"], json({{"glb", files + "model.glb"}, {"usdz", files + "model.usdz"}}));
  EXPECT_EQ(last["thumbnail_url"], files + "preview.png");
  EXPECT_EQ(last["task_error"], json({{"message", ""}}));
  for (const char* name : {"model.glb", "model.usdz", "preview.png"}) {
    // Downloads are sent with no key, so the file routes need no Authorization header.
    HttpAnswer file = send(meshy, "GET", files + name, "");
    EXPECT_EQ(file.status, 200) << name;
    // The announced Content-Length must equal the number of body bytes actually received.
    EXPECT_EQ(file.header("Content-Length"), std::to_string(file.body.size())) << name;
  }
}

TEST_F(Fake, NoReadsPerStageSucceedsAtOnceAndFormatsFollowTheRequest) {
  meshy.setReadsPerStage(0);
  json body = taskBody({dataURI("image/png", pngPhoto())});
  // Asking for glb alone must leave model_urls with that single entry, so the result formats
  // follow target_formats.
  body["target_formats"] = {"glb"};
  std::string id = parsed(createTask(meshy, body))["result"];
  json task = parsed(readTask(meshy, id));
  EXPECT_EQ(task["status"], "SUCCEEDED");
  EXPECT_EQ(task["model_urls"].size(), 1u);
  EXPECT_TRUE(task["model_urls"].contains("glb"));
}

TEST_F(Fake, RefusesCreationWithoutCreditAndUnknownTasks) {
  // One credit short of taskPrice: creation is refused with 402 at once, although the charge
  // itself is taken only on success.
  meshy.setBalance(taskPrice - 1);
  HttpAnswer poor = createTask(meshy, taskBody({dataURI("image/jpeg", jpegPhoto())}));
  EXPECT_EQ(poor.status, 402);
  EXPECT_EQ(parsed(poor)["message"], "Insufficient credits");

  // An id this fake never issued.
  HttpAnswer unknown = readTask(meshy, "0193bfc5-ee4f-73f8-8525-44b398884ce9");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(parsed(unknown)["message"], "Task not found");
}

TEST_F(Fake, ChecksTheCreationBodyLikeTheService) {
  const std::string jpeg = dataURI("image/jpeg", jpegPhoto());
  // One JPEG, and a high-quality body with four mixed JPEG and PNG images, sit at the two ends of
  // the allowed count and must both be accepted.
  EXPECT_EQ(createTask(meshy, taskBody({jpeg})).status, 202);
  EXPECT_EQ(createTask(meshy, taskBody({jpeg, dataURI("image/png", pngPhoto()), jpeg, jpeg}, true)).status, 202);

  struct Case {
    const char* name;
    std::function<void(json&)> spoil;
    std::string message;  // start of the answer's message
  };
  // Each case spoils one member of an otherwise valid two-image body; messages are matched by
  // their start, so a case pins where the error was found without fixing its full wording.
  const Case cases[] = {
      {"no images", [](json& b) { b.erase("image_urls"); }, "image_urls must hold 1 to 4 images"},
      {"empty list", [](json& b) { b["image_urls"] = json::array(); }, "image_urls must hold 1 to 4 images"},
      {"five images", [&](json& b) { b["image_urls"] = {jpeg, jpeg, jpeg, jpeg, jpeg}; }, "image_urls must hold 1 to 4 images"},
      {"webp", [](json& b) { b["image_urls"][0] = dataURI("image/webp", "RIFF"); }, "image_urls[0]: must be a data URI"},
      {"image/jpg", [](json& b) { b["image_urls"][0] = dataURI("image/jpg", jpegPhoto()); }, "image_urls[0]: must be a data URI"},
      {"a parameter", [](json& b) { b["image_urls"][0] = "data:image/jpeg;name=a.jpg;base64,/9j/"; }, "image_urls[0]: must be a data URI"},
      {"a web address", [](json& b) { b["image_urls"][0] = "https://example.com/a.jpg"; }, "image_urls[0]: must be a data URI"},
      {"bad base64", [](json& b) { b["image_urls"][0] = "data:image/jpeg;base64,/9j/4A*A"; }, "image_urls[0]: invalid base64"},
      {"line breaks", [&](json& b) { b["image_urls"][0] = jpeg.substr(0, 40) + "\r\n" + jpeg.substr(40); }, "image_urls[0]: base64 data must not"},
      {"not an image", [](json& b) { b["image_urls"][1] = dataURI("image/png", "hello"); }, "image_urls[1]: not a readable image"},
      {"not a string", [](json& b) { b["image_urls"][0] = 7; }, "image_urls[0]: must be a string"},
      {"model", [](json& b) { b["ai_model"] = "meshy-1"; }, "ai_model must be one of"},
      {"texture flag", [](json& b) { b["should_texture"] = "true"; }, "should_texture must be a boolean"},
      {"origin", [](json& b) { b["origin_at"] = "top"; }, "origin_at must be one of"},
      {"polycount text", [](json& b) { b["target_polycount"] = "30000"; }, "target_polycount must be"},
      {"polycount too high", [](json& b) { b["target_polycount"] = 1000000; }, "target_polycount must be"},
      {"format", [](json& b) { b["target_formats"] = {"glb", "gltf"}; }, "target_formats must be"},
      {"texture resolution", [](json& b) { b["texture_resolution"] = "8k"; }, "texture_resolution must be one of"},
      {"resolution left empty", [](json& b) { b["geometry_resolution"] = ""; }, "geometry_resolution must be one of"},
  };
  for (const Case& c : cases) {
    // A fresh valid body for each case, so the spoils never pile up.
    json body = taskBody({jpeg, jpeg});
    c.spoil(body);
    HttpAnswer a = createTask(meshy, body);
    EXPECT_EQ(a.status, 400) << c.name;
    EXPECT_TRUE(std::string(parsed(a).value("message", "")).starts_with(c.message)) << c.name << ": " << a.body;
  }

  // Truncated JSON is refused with 400 before any member is checked.
  HttpAnswer notJSON = send(meshy, "POST", "/openapi/v1/multi-image-to-3d", goodKey, "{\"image_urls\":");
  EXPECT_EQ(notJSON.status, 400);
  std::string body = taskBody({jpeg}).dump();
  // Sent raw so that the Content-Type header, which send adds whenever there is a body, is left
  // out.
  HttpAnswer untyped = rawRequest(meshy.port(), "POST /openapi/v1/multi-image-to-3d HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                                    goodKey + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(untyped.status, 400);
  EXPECT_EQ(parsed(untyped)["message"], "Content-Type must be application/json");
}

TEST_F(Fake, RecordsEveryRequestPerCall) {
  // A create, a task read, a download, an unknown v2 path and a control read; only the first four
  // are the service's calls.
  std::string body = taskBody({dataURI("image/jpeg", jpegPhoto())}).dump();
  std::string id = parsed(send(meshy, "POST", "/openapi/v1/multi-image-to-3d", goodKey, body))["result"];
  readTask(meshy, id);
  send(meshy, "GET", "/files/" + id + "/model.glb", "");
  // v2 is not a route the fake knows, so this request counts as other, not as balance.
  send(meshy, "GET", "/openapi/v2/balance");
  send(meshy, "GET", "/control/state", "");  // control calls are not the service's

  EXPECT_EQ(meshy.count(Call::create), 1);
  EXPECT_EQ(meshy.count(Call::task), 1);
  EXPECT_EQ(meshy.count(Call::download), 1);
  EXPECT_EQ(meshy.count(Call::balance), 0);
  EXPECT_EQ(meshy.count(Call::other), 1);
  auto seen = meshy.requests();
  // Four, not five: the control read is left out of the record.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/openapi/v1/multi-image-to-3d");
  EXPECT_EQ(seen[0].authorization, "Bearer " + goodKey);
  EXPECT_EQ(seen[0].contentType, "application/json");
  EXPECT_EQ(seen[0].body, body);
  EXPECT_EQ(seen[1].target, "/openapi/v1/multi-image-to-3d/" + id);
  // Empty strings stand for absent headers: the GET carries no Content-Type and the download no
  // Authorization.
  EXPECT_EQ(seen[1].contentType, "");
  EXPECT_EQ(seen[2].authorization, "");
}

// Once the fake is destroyed its port no longer answers, and rawRequest reports the failed
// connection by throwing runtime_error.
TEST(FakeLifetime, StopsListeningWhenDestroyed) {
  unsigned short port = 0;
  {
    FakeMeshy meshy;
    ASSERT_TRUE(meshy.start());
    port = meshy.port();
    EXPECT_EQ(rawRequest(port, "GET /openapi/v1/balance HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer k\r\n\r\n").status, 200);
  }
  EXPECT_THROW(rawRequest(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n"), std::runtime_error);
}
