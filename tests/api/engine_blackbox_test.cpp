// The job engine inside the real program, driven by the fake Meshy service.
#include <filesystem>

#include "generation_fixture.hpp"

namespace fs = std::filesystem;

using Engine = Generation;

TEST_F(Engine, CarriesAProductThroughEveryState) {
  // Without a key the product waits and Meshy hears nothing.
  HttpAnswer made = create({dataURI("image/jpeg", sampleJPEG), dataURI("image/png", samplePNG)});
  // A product with two photos can be made before any key is stored. Its answer gives the id, the
  // folder and the first status, which starts the list of statuses seen.
  ASSERT_EQ(made.status, 200);
  auto answer = nlohmann::json::parse(made.body);
  std::string id = answer["id"], dir = answer["dir"];
  std::vector<std::string> seen = {answer["status"]};
  // Half a second covers more than two 200 ms passes, yet the product must still be "sending" and
  // the fake must have had no request.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(product(id)["status"], "sending");
  EXPECT_TRUE(fake.requests().empty());

  // The first download breaks off, which holds the product in "saving" for
  // a pass.
  Fault cut = Fault::cutDownload();
  // Only the first download of model.glb is cut. With times = 1 the next attempt succeeds, so the
  // product passes through "saving" and ends in "done", not "failed".
  cut.file = "model.glb";
  cut.times = 1;
  fake.setFault(Call::download, cut);
  ASSERT_EQ(postKey(goodKey).status, 200);
  // Polls every 20 ms for up to 1000 rounds and stops at either end state. A status is added only
  // when it differs from the last one, so the list holds each change once, in order.
  for (int i = 0; i < 1000 && seen.back() != "done" && seen.back() != "failed"; i++) {
    std::string now = product(id).value("status", "");
    if (now != seen.back()) seen.push_back(now);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"sending", "queued", "working", "saving", "done"}));

  auto p = product(id);
  EXPECT_EQ(p["progress"], 100);
  EXPECT_EQ(p["credits"], taskPrice);
  EXPECT_FALSE(p.contains("error"));
  // The model and preview are checked by their leading bytes, the glTF magic and the PNG
  // signature. None of the .part files may be left behind after the cut download.
  EXPECT_TRUE(readFile(dir + "/model.glb")->starts_with("glTF"));
  EXPECT_TRUE(readFile(dir + "/preview.png")->starts_with("\x89PNG"));
  EXPECT_TRUE(fs::exists(dir + "/model.usdz"));
  for (const char* part : {"/model.glb.part", "/model.usdz.part", "/preview.png.part"}) EXPECT_FALSE(fs::exists(dir + part));
  // From 1000 the balance must drop by exactly one task price. waitFor allows the balance to be
  // refreshed late.
  EXPECT_TRUE(waitFor([&] { return state()["balance"] == 1000 - taskPrice; }));

  // The photos went to Meshy as they were uploaded.
  auto requests = fake.requests();
  // Finds the create call among the fake's recorded requests. Its image_urls must be the same data
  // URIs, in upload order.
  auto create = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.call == Call::create; });
  ASSERT_NE(create, requests.end());
  EXPECT_EQ(nlohmann::json::parse(create->body)["image_urls"],
            nlohmann::json({dataURI("image/jpeg", sampleJPEG), dataURI("image/png", samplePNG)}));
  std::string taskId = p["taskId"];
  // The log must have a line with the product id and its task id, and a save line for it. If
  // either is missing, the whole log is printed.
  EXPECT_NE(log().find(" " + id + " task " + taskId + "\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" " + id + " save: "), std::string::npos) << log();
}

TEST_F(Engine, GoesOnAfterARestartWithoutASecondTask) {
  // Several reads per stage keep the task busy long enough to stop the program while it is
  // "working".
  fake.setReadsPerStage(4);
  ASSERT_EQ(postKey(goodKey).status, 200);
  std::string id = createOne();
  ASSERT_TRUE(waitForStatus(id, "working"));
  // A clean stop returns 0. products.json must already hold the product as working, with its task
  // id.
  EXPECT_EQ(program.stop(), 0);
  auto saved = nlohmann::json::parse(*readFile(program.dataDir() + "/products.json"));
  EXPECT_EQ(saved[0]["status"], "working");
  EXPECT_FALSE(saved[0].value("taskId", "").empty());

  ASSERT_TRUE(startProgram()) << program.errors();
  ASSERT_TRUE(waitForStatus(id, "done"));
  // Only one create call reached the fake, so after the restart the stored task id was polled and
  // no second task was made.
  EXPECT_EQ(fake.count(Call::create), 1);
}

TEST_F(Engine, EachFailureEndsWithItsText) {
  // Made before the key, its photo then goes missing.
  std::string unreadable = createOne();
  std::string photo = product(unreadable)["dir"].get<std::string>() + "/photos/1.jpeg";
  fs::remove(photo);
  fake.setReadsPerStage(1000);  // tasks stay queued until a fault ends them
  ASSERT_EQ(postKey(goodKey).status, 200);
  ASSERT_TRUE(waitForStatus(unreadable, "failed"));
  EXPECT_EQ(product(unreadable)["error"], "تعذّرت قراءة الصور: open " + photo + ": No such file or directory");

  struct Case {
    Call call;
    Fault fault;
    std::string error;     // of the failed product
    std::string logLine;   // after the product id
  };
  // Each case fails one new product through one fault on either the create call or the task poll.
  // An empty logLine means there is no log line to check.
  const Case cases[] = {
      {Call::create, Fault::answer(402, "Insufficient credits"), noCredit, " create: Meshy 402: Insufficient credits"},
      {Call::create, Fault::answer(401), invalidKey, " create: Meshy 401: Unauthorized"},
      {Call::create, Fault::answer(422, "bad image"), "رفض Meshy الصور: bad image", " create: Meshy 422: bad image"},
      {Call::create, Fault::answer(503), "Meshy: Service Unavailable", " create: Meshy 503: Service Unavailable"},
      {Call::create, Fault::noTaskId(), noConnection + "Meshy returned no task id)", " create: Meshy returned no task id"},
      {Call::task, Fault::answer(404), "Meshy: Not Found", " poll: Meshy 404: Not Found"},
      {Call::task, Fault::answer(401, "Invalid API key"), invalidKey, " poll: Meshy 401: Invalid API key"},
      {Call::task, Fault::answer(402), noCredit, " poll: Meshy 402: Payment Required"},
      {Call::task, Fault::failedTask("no object found"), taskFailed + " (no object found)", ""},
      {Call::task, Fault::canceledTask(), taskFailed, ""},
  };
  for (const Case& c : cases) {
    Fault once = c.fault;
    once.times = 1;
    std::string id;
    // A create fault is set before the product exists, so the product's first create call meets
    // it. A task fault waits until a taskId appears, so that product's create call is not touched.
    if (c.call == Call::create) {
      fake.setFault(Call::create, once);
      id = createOne();
    } else {
      id = createOne();
      ASSERT_TRUE(waitFor([&] { return product(id).contains("taskId"); }));
      fake.setFault(Call::task, once);
    }
    ASSERT_TRUE(waitForStatus(id, "failed")) << c.error;
    EXPECT_EQ(product(id)["error"], c.error);
    if (!c.logLine.empty()) EXPECT_NE(log().find(" " + id + c.logLine + "\n"), std::string::npos) << c.logLine;
  }

  // Busy or broken for a while: logged, and read again later.
  for (Fault passing : {Fault::answer(429, "Too many requests"), Fault::answer(503)}) {
    // A 429 or 503 on the poll does not end the product. Here the fault stays set until its log
    // line appears and is then cleared, and the product is still "queued", because reads per stage
    // is 1000, with no error.
    std::string id = createOne();
    ASSERT_TRUE(waitFor([&] { return product(id).contains("taskId"); }));
    fake.setFault(Call::task, passing);
    std::string line = " " + id + " poll: " + fmt::format("Meshy {}: ", passing.status);
    ASSERT_TRUE(waitFor([&] { return log().find(line) != std::string::npos; }));
    fake.clearFaults();
    EXPECT_EQ(product(id)["status"], "queued");
    EXPECT_FALSE(product(id).contains("error"));
  }
}
