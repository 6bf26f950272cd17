// Scripted faults, set from C++ and over the control routes.
#include <gtest/gtest.h>

#include "fake_meshy/fake_client.hpp"

using nlohmann::json;

namespace {
// A fake holding one finished task, so that every call has something to answer.
struct Faulty : testing::Test {
  // Each test gets a fresh fake, so request counts and the balance start from what SetUp leaves.
  FakeMeshy meshy;
  std::string id, glb;

  void SetUp() override {
    ASSERT_TRUE(meshy.start());
    // With zero reads per stage, stageOf skips PENDING and IN_PROGRESS, so the first read already
    // holds model_urls; that read also charges taskPrice once.
    meshy.setReadsPerStage(0);
    id = newTask(meshy);
    glb = parsed(readTask(meshy, id))["model_urls"]["glb"];
  }

  // Sends one request of the given call; any call other than create, task and balance fetches the
  // task's GLB.
  HttpAnswer make(Call call) {
    switch (call) {
      case Call::create:
        return createTask(meshy, taskBody({dataURI("image/jpeg", jpegPhoto())}));
      case Call::task:
        return readTask(meshy, id);
      case Call::balance:
        return send(meshy, "GET", "/openapi/v1/balance");
      default:
        return send(meshy, "GET", glb, "");
    }
  }

  // Writes the HTTP request by hand, so the control routes are reached as an outside client would
  // reach them; Content-Length is the length of the dumped JSON text.
  HttpAnswer control(const std::string& what, const json& body) {
    std::string text = body.dump();
    return rawRequest(meshy.port(), "POST /control/" + what + " HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                                        std::to_string(text.size()) + "\r\n\r\n" + text);
  }
};
}  // namespace

TEST_F(Faulty, StatusAnswersReplaceACallThenWearOff) {
  struct Case {
    Call call;
    int status;
    std::string message;
    int usual;
  };
  // Each case holds the status and message the fault forces, then the status the call gives once
  // the fault is spent.
  const Case cases[] = {
      {Call::create, 402, "Insufficient credits", 202}, {Call::create, 422, "Unprocessable image", 202},
      {Call::create, 503, "", 202},                     {Call::task, 404, "", 200},
      {Call::task, 429, "Too many requests", 200},      {Call::task, 500, "Internal error", 200},
      {Call::balance, 401, "Invalid API key", 200},     {Call::download, 404, "", 200},
  };
  for (const Case& c : cases) {
    Fault once = Fault::answer(c.status, c.message);
    // times 1 makes takeFault erase the fault after this request, so the following make must get
    // the usual status.
    once.times = 1;
    meshy.setFault(c.call, once);
    HttpAnswer spoiled = make(c.call);
    EXPECT_EQ(spoiled.status, c.status);
    // errorAnswer leaves the body empty for an empty message, so the check differs for those
    // cases.
    if (c.message.empty())
      EXPECT_EQ(spoiled.body, "") << c.status;
    else
      EXPECT_EQ(parsed(spoiled), json({{"message", c.message}})) << c.status;
    EXPECT_EQ(make(c.call).status, c.usual) << c.status;
  }
}

TEST_F(Faulty, FaultsLastUntilClearedUnlessCounted) {
  // No count is set, so the fault answers all three reads below until clearFaults.
  meshy.setFault(Call::balance, Fault::notJSON());
  for (int i = 0; i < 3; i++) {
    HttpAnswer a = make(Call::balance);
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(parsed(a).is_discarded()) << a.body;
  }
  meshy.clearFaults();
  // The SetUp read charged one task, so the balance is 1000 minus taskPrice.
  EXPECT_EQ(parsed(make(Call::balance))["balance"], 1000 - taskPrice);
}

TEST_F(Faulty, ShapesTheAnswerOfEachCall) {
  // noTaskId still answers 202, but with an empty object instead of {"result": id}.
  meshy.setFault(Call::create, Fault::noTaskId());
  HttpAnswer created = make(Call::create);
  EXPECT_EQ(created.status, 202);
  EXPECT_EQ(parsed(created), json::object());

  meshy.setFault(Call::task, Fault::failedTask("Could not find the object in the photos"));
  json failed = parsed(make(Call::task));
  EXPECT_EQ(failed["status"], "FAILED");
  EXPECT_EQ(failed["task_error"]["message"], "Could not find the object in the photos");
  EXPECT_EQ(failed["model_urls"], json::object());

  meshy.setFault(Call::task, Fault::canceledTask());
  json canceled = parsed(make(Call::task));
  EXPECT_EQ(canceled["status"], "CANCELED");
  EXPECT_EQ(canceled["task_error"]["message"], "");

  // Omitting glb and thumbnail leaves usdz as the only model URL and an empty thumbnail_url.
  meshy.setFault(Call::task, Fault::partialResult({"glb", "thumbnail"}));
  json partial = parsed(make(Call::task));
  EXPECT_EQ(partial["status"], "SUCCEEDED");
  EXPECT_EQ(partial["model_urls"].size(), 1u);
  EXPECT_TRUE(partial["model_urls"].contains("usdz"));
  EXPECT_EQ(partial["thumbnail_url"], "");
}

TEST_F(Faulty, CutsADownloadAfterHalfItsAnnouncedLength) {
  Fault cut = Fault::cutDownload();
  // Tying the fault to model.glb lets the usdz download first show an untouched file whose length
  // matches its body.
  cut.file = "model.glb";
  meshy.setFault(Call::download, cut);
  HttpAnswer whole = send(meshy, "GET", glb.substr(0, glb.rfind('/')) + "/model.usdz", "");
  EXPECT_EQ(whole.header("Content-Length"), std::to_string(whole.body.size()));

  HttpAnswer broken = make(Call::download);
  EXPECT_EQ(broken.status, 200);
  // Content-Length still announces the whole file, while the reader stops at half, so the body
  // ends early.
  size_t announced = std::stoul(broken.header("Content-Length"));
  // A file of over 1000 bytes makes half of it a clearly shorter body.
  EXPECT_GT(announced, 1000u);
  EXPECT_EQ(broken.body.size(), announced / 2);
}

TEST_F(Faulty, ControlRoutesDriveTheFakeFromOutside) {
  // times 1 wears the fault off after one read, so the second read is 200 again.
  EXPECT_EQ(control("fault", {{"call", "task"}, {"kind", "status"}, {"status", 503}, {"message", "busy"}, {"times", 1}}).status, 200);
  EXPECT_EQ(make(Call::task).status, 503);
  EXPECT_EQ(make(Call::task).status, 200);

  // Without times this fault holds until the clear route removes it.
  EXPECT_EQ(control("fault", {{"call", "task"}, {"kind", "failedTask"}, {"message", "bad photos"}}).status, 200);
  EXPECT_EQ(parsed(make(Call::task))["task_error"]["message"], "bad photos");
  EXPECT_EQ(control("clear", json::object()).status, 200);
  EXPECT_EQ(parsed(make(Call::task))["status"], "SUCCEEDED");

  // Accepting msy_a makes the accepted set non-empty and goodKey is refused, so the default key
  // now gets 401.
  EXPECT_EQ(control("keys", {{"accept", {"msy_a"}}, {"refuse", {goodKey}}}).status, 200);
  EXPECT_EQ(make(Call::balance).status, 401);
  EXPECT_EQ(control("balance", {{"balance", 3}}).status, 200);
  EXPECT_EQ(parsed(send(meshy, "GET", "/openapi/v1/balance", "msy_a")), json({{"balance", 3}}));

  EXPECT_EQ(control("balance", {{"balance", 500}}).status, 200);
  EXPECT_EQ(control("queue", {{"tasksAhead", 9}}).status, 200);
  EXPECT_EQ(control("stages", {{"readsPerStage", 1}}).status, 200);
  // With readsPerStage 1 and tasksAhead 9, the first read has reads 0 and stageOf gives PENDING
  // with (9 * (1 - 0) + 1 - 1) / 1 = 9 tasks ahead.
  std::string next = parsed(createTask(meshy, taskBody({dataURI("image/jpeg", jpegPhoto())}), "msy_a"))["result"];
  json pending = parsed(readTask(meshy, next, "msy_a"));
  EXPECT_EQ(pending["status"], "PENDING");
  EXPECT_EQ(pending["preceding_tasks"], 9);

  HttpAnswer state = send(meshy, "GET", "/control/state", "");
  // This fixture made two creates (SetUp and the task above), six task reads and two balance
  // reads; the control requests do not appear in these counts.
  EXPECT_EQ(parsed(state)["counts"], json({{"create", 2}, {"task", 6}, {"balance", 2}, {"download", 0}, {"other", 0}}));
  EXPECT_EQ(parsed(state)["balance"], 500);

  // Each body is rejected: cutDownload on create, an unknown call, status 200 for a status fault,
  // and times given as text.
  for (const json& bad : {json{{"call", "create"}, {"kind", "cutDownload"}}, json{{"call", "upload"}, {"kind", "status"}, {"status", 500}},
                          json{{"call", "task"}, {"kind", "status"}, {"status", 200}}, json{{"call", "task"}, {"times", "once"}}})
    EXPECT_EQ(control("fault", bad).status, 400) << bad;
  // The balance route needs a balance field, stages a non-negative count, and an unknown control
  // route gets 404.
  EXPECT_EQ(control("balance", json::object()).status, 400);
  EXPECT_EQ(control("stages", {{"readsPerStage", -1}}).status, 400);
  EXPECT_EQ(control("speed", {{"readsPerStage", 1}}).status, 404);
}
