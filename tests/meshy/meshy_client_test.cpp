// The Meshy client against the fake service and a few hand-made answers.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "fake_meshy/fake_meshy.hpp"
#include "meshy/sample_photos.hpp"
#include "local_server.hpp"
#include "meshy/meshy.hpp"

using nlohmann::json;

namespace {
// m is reassigned in SetUp because the fake's base address is known only after it starts.
struct Client : testing::Test {
  FakeMeshy fake;
  Meshy m;
  void SetUp() override {
    ASSERT_TRUE(fake.start());
    m = Meshy{fake.base(), goodKey, engineClient()};
  }
};

// Turns any Result into an optional Error, so the case table can check create, read and balance
// calls in one place whatever their value types.
template <class T>
std::optional<Error> errorOf(const Result<T>& r) {
  if (r) return std::nullopt;
  return r.error();
}

// Two photos of different types, so the test sees that image_urls keeps both, in order.
const std::vector<std::string> photos = {dataURI("image/jpeg", sampleJPEG), dataURI("image/png", samplePNG)};
}  // namespace

// Five requests are logged in order: create, read, create, read, balance. So indexes 0 and 2 are
// the creates, each followed by its read.
TEST_F(Client, SendsTheThreeCallsAsMeshyReadsThem) {
  for (bool high : {false, true}) {
    auto id = m.CreateTask({}, photos, high);
    ASSERT_TRUE(id) << id.error().text();
    EXPECT_FALSE(id->empty());
    auto task = m.readTask({}, *id);
    ASSERT_TRUE(task) << task.error().text();
    EXPECT_EQ(task->ID, *id);
    EXPECT_EQ(task->Status, "PENDING");
    EXPECT_EQ(task->PrecedingTasks, 2);
  }
  auto balance = m.readBalance({});
  ASSERT_TRUE(balance);
  EXPECT_EQ(*balance, 1000);

  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 5u);
  for (size_t i : {0, 2}) {
    const ReceivedRequest& create = seen[i];
    EXPECT_EQ(create.method, "POST");
    EXPECT_EQ(create.target, "/openapi/v1/multi-image-to-3d");
    EXPECT_EQ(create.authorization, "Bearer msy_good");
    EXPECT_EQ(create.contentType, "application/json");
    // The standard request asks for 30000 polygons. For the high request (index 2) the polycount
    // becomes 100000, and the body adds 2k geometry and 4k texture resolution.
    json expected = json::parse(R"({"image_urls": [], "ai_model": "latest", "should_texture": true, "enable_pbr": true,
        "remove_lighting": true, "auto_size": true, "origin_at": "bottom", "target_formats": ["glb", "usdz"],
        "target_polycount": 30000})");
    expected["image_urls"] = photos;
    if (i == 2) {
      expected["target_polycount"] = 100000;
      expected["geometry_resolution"] = "2k";
      expected["texture_resolution"] = "4k";
    }
    EXPECT_EQ(json::parse(create.body), expected);
    const ReceivedRequest& read = seen[i + 1];
    EXPECT_EQ(read.method, "GET");
    EXPECT_TRUE(read.target.starts_with("/openapi/v1/multi-image-to-3d/"));
    EXPECT_EQ(read.authorization, "Bearer msy_good");
    // GET requests have no body, so they send no Content-Type.
    EXPECT_EQ(read.contentType, "");
  }
  EXPECT_EQ(seen[4].target, "/openapi/v1/balance");
  EXPECT_EQ(seen[4].contentType, "");
}

// The id is percent-encoded as one path segment. Its slashes and "?" cannot reach another
// endpoint, such as balance, and the fake answers 404 for the unknown id.
TEST_F(Client, KeepsATaskIdInItsPathSegment) {
  auto r = m.readTask({}, "x/../../balance?a=1");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().status, 404);
  EXPECT_EQ(fake.requests().back().target, "/openapi/v1/multi-image-to-3d/x%2F..%2F..%2Fbalance%3Fa%3D1");
}

TEST_F(Client, ReadsAFinishedTask) {
  fake.setReadsPerStage(0);
  auto id = m.CreateTask({}, photos, false);
  ASSERT_TRUE(id);
  auto task = m.readTask({}, *id);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->Status, "SUCCEEDED");
  EXPECT_EQ(task->Progress, 100);
  EXPECT_EQ(task->ConsumedCredit, taskPrice);
  EXPECT_TRUE(task->ModelURLs["glb"].ends_with("/model.glb"));
  EXPECT_TRUE(task->ModelURLs["usdz"].ends_with("/model.usdz"));
  EXPECT_TRUE(task->ThumbnailURL.ends_with("/preview.png"));
  EXPECT_EQ(task->TaskError, "");
}

// HTTP refusals become meshy errors that carry the status, with the text "Meshy <status>: " plus
// Meshy's message or the reason phrase. A 2xx body that is not JSON becomes a plain error with
// status 0, starting with the method and URL.
TEST_F(Client, RefusalsAndBadAnswers) {
  struct Case {
    Call call;
    Fault fault;
    Error::Kind kind;
    int status;
    std::string text;  // whole text, or its start for answers that are not JSON
  };
  const Case cases[] = {
      {Call::balance, Fault::answer(401), Error::Kind::meshy, 401, "Meshy 401: Unauthorized"},
      {Call::create, Fault::answer(422, "image_urls must hold 1 to 4 images"), Error::Kind::meshy, 422,
       "Meshy 422: image_urls must hold 1 to 4 images"},
      {Call::create, Fault::answer(402, "Insufficient credits"), Error::Kind::meshy, 402,
       "Meshy 402: Insufficient credits"},
      {Call::task, Fault::answer(404, "Task not found"), Error::Kind::meshy, 404, "Meshy 404: Task not found"},
      {Call::task, Fault::notJSON(502), Error::Kind::meshy, 502, "Meshy 502: Bad Gateway"},
      {Call::task, Fault::notJSON(), Error::Kind::plain, 0, "GET " + fake.base() + "/multi-image-to-3d/"},
      {Call::balance, Fault::notJSON(), Error::Kind::plain, 0, "GET " + fake.base() + "/balance: "},
      {Call::create, Fault::notJSON(), Error::Kind::plain, 0, "POST " + fake.base() + "/multi-image-to-3d: "},
      {Call::create, Fault::noTaskId(), Error::Kind::plain, 0, "Meshy returned no task id"},
  };
  // A real task id is made before any fault is set, so the read cases fail only through their
  // fault.
  auto id = m.CreateTask({}, photos, false);
  ASSERT_TRUE(id);
  for (const Case& c : cases) {
    fake.setFault(c.call, c.fault);
    std::optional<Error> e;
    if (c.call == Call::create) e = errorOf(m.CreateTask({}, photos, false));
    if (c.call == Call::task) e = errorOf(m.readTask({}, *id));
    if (c.call == Call::balance) e = errorOf(m.readBalance({}));
    // The fault is cleared right after the call, so it cannot leak into the next case or the
    // refused-key check.
    fake.clearFaults();
    ASSERT_TRUE(e) << c.text;
    EXPECT_EQ(e->kind, c.kind) << c.text;
    EXPECT_EQ(e->status, c.status) << c.text;
    // Plain errors from bad JSON end with the parser's message, so only their start is compared.
    // The no-task-id text is fixed and compared whole.
    if (c.kind == Error::Kind::meshy || c.fault.kind == Fault::Kind::noTaskId)
      EXPECT_EQ(e->text(), c.text);
    else
      EXPECT_TRUE(e->text().starts_with(c.text)) << e->text();
  }

  fake.refuseKey("msy_other");
  auto refused = Meshy{fake.base(), "msy_other", keyTestClient()}.readBalance({});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Meshy 401: Invalid API key");
}

// A call that cannot connect names its method and URL, and its text never contains the API key.
TEST(MeshyClient, TransportFailuresNameTheCall) {
  Meshy nowhere{"http://127.0.0.1:1/openapi/v1", goodKey, engineClient()};
  auto r = nowhere.readBalance({});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, Error::Kind::plain);
  EXPECT_TRUE(r.error().text().starts_with("GET http://127.0.0.1:1/openapi/v1/balance: ")) << r.error().text();
  EXPECT_EQ(r.error().text().find(goodKey), std::string::npos);
}

// The handler pads the body so that, with the newline writeOK adds, it is exactly size bytes. The
// head is 20 characters and the tail 2, so 4 MiB (4194304 bytes) gets 4194281 x's. That size is
// read whole, and 100 bytes more fails as a plain error.
TEST(MeshyClient, ReadsAnswersUpToFourMiB) {
  const size_t limit = 4 << 20;
  LocalServer server([&](Request& req) {
    // {"balance":7,"pad":"xxx..."} of exactly the size the query asks for.
    size_t size = std::stoul(req.queryValue("size"));
    std::string head = R"({"balance":7,"pad":")", tail = R"("})";
    return writeOK(head + std::string(size - head.size() - tail.size() - 1, 'x') + tail);  // writeOK adds "\n"
  });
  // The size travels as a query on the base URL, and doRequest with an empty path requests that
  // URL itself.
  Meshy fits{server.base() + "?size=" + std::to_string(limit), goodKey, engineClient()};
  json into;
  ASSERT_TRUE(fits.doRequest({}, "GET", "", nullptr, &into));
  EXPECT_EQ(into["balance"], 7);
  Meshy over{server.base() + "?size=" + std::to_string(limit + 100), goodKey, engineClient()};
  auto cut = over.doRequest({}, "GET", "", nullptr, &into);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind, Error::Kind::plain);
}

// The server holds its answer until released. The canceller sets the flag after 300 ms, and
// readBalance must return a cancelled error while the server is still waiting.
TEST(MeshyClient, CancellingEndsAWaitingCall) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  LocalServer server([released](Request&) {
    released.wait();
    return writeOK(R"({"balance":1})");
  });
  std::atomic<bool> gone = false;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gone = true;
  });
  auto r = Meshy{server.base(), goodKey, keyTestClient()}.readBalance(Context([&] { return gone.load(); }));
  // Releasing only afterwards lets the handler finish, so the LocalServer destructor can join its
  // thread.
  release.set_value();
  canceller.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, Error::Kind::cancelled) << r.error().text();
}
