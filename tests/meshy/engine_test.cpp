// The job engine in-process, one pass at a time, against the fake service.
#include "meshy/engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "app/files.hpp"
#include "fake_meshy/fake_meshy.hpp"
#include "meshy/sample_photos.hpp"
#include "meshy/meshy.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {
// These are the user-facing texts the engine stores in Product::Error. noConnection stops at "("
// because the technical cause follows it and a closing parenthesis ends it, as the unreachable
// case checks.
const std::string noConnection = "تعذّر الاتصال بـ Meshy. تحقق من الإنترنت ثم اضغط «أعد المحاولة». (";
const std::string badKey = "مفتاح Meshy غير صحيح أو انتهت صلاحيته. افتح الإعدادات وألصق مفتاحًا جديدًا.";
const std::string noCredit = "رصيد Meshy لا يكفي. اشحن رصيدك من موقع Meshy ثم اضغط «أعد المحاولة».";
const std::string taskFailed = "فشل Meshy في صنع المجسّم. جرّب صورًا أوضح بخلفية بسيطة. لم يُخصم الرصيد.";

// Each case gets an App whose data and library folders sit under a fresh temporary home, pointed
// at the fake with a good key. made numbers the products p1, p2 and so on.
struct Engine : testing::Test {
  FakeMeshy fake;
  TempDir home;
  std::unique_ptr<App> app;
  int made = 0;

  void SetUp() override {
    ASSERT_TRUE(fake.start());
    auto a = NewApp(home / "data", home / "library");
    ASSERT_TRUE(a);
    app = std::move(*a);
    app->base = fake.base();
    app->key = goodKey;
  }

  // A product in the library with one photo on disk; its id.
  std::string addProduct(const std::string& status = statusWord::sending, const std::string& taskId = "") {
    auto p = std::make_shared<Product>();
    p->ID = "p" + std::to_string(++made);
    p->Dir = home / ("library/" + p->ID);
    p->Photos = {"1.png"};
    p->Status = status;
    p->TaskID = taskId;
    fs::create_directories(p->Dir + "/photos");
    EXPECT_TRUE(writeFile(p->Dir + "/photos/1.png", samplePNG));
    std::lock_guard lock(app->mu);
    app->products.insert(app->products.begin(), p);
    return p->ID;
  }
  // Returns a copy taken under the lock, or a default Product if no product has that id.
  Product product(const std::string& id) {
    std::lock_guard lock(app->mu);
    for (const auto& p : app->products)
      if (p->ID == id) return *p;
    return {};
  }
  // A product whose task exists on the fake and has been read to queued.
  std::string queuedProduct() {
    Meshy m{fake.base(), goodKey, engineClient()};
    auto task = m.CreateTask({}, {dataURI("image/png", samplePNG)}, false);
    EXPECT_TRUE(task);
    return addProduct(statusWord::queued, *task);
  }
  // One engine step over all products, with a default Context.
  void pass() { engine::step(*app, {}); }
};
}  // namespace

// With one read per stage and a queue of 7, the product moves one state per pass. Pass 1 creates
// the task. Pass 2 reads it as queued with queue 7 and progress 0. Pass 3 reads working at 50.
// Pass 4 reads done, saves the files and refreshes the balance.
TEST_F(Engine, CarriesAProductToDone) {
  fake.setReadsPerStage(1);
  fake.setQueueLength(7);
  std::string id = addProduct();
  pass();
  Product p = product(id);
  EXPECT_EQ(p.Status, "queued");
  EXPECT_FALSE(p.TaskID.empty());
  auto seen = fake.requests();
  ASSERT_EQ(seen.size(), 1u);
  // The create request carries the photo from disk as a data URI, the same one the client test
  // builds.
  EXPECT_EQ(nlohmann::json::parse(seen[0].body)["image_urls"][0], dataURI("image/png", samplePNG));

  pass();
  p = product(id);
  EXPECT_EQ(p.Status, "queued");
  EXPECT_EQ(p.Queue, 7);
  EXPECT_EQ(p.Progress, 0);

  pass();
  p = product(id);
  EXPECT_EQ(p.Status, "working");
  EXPECT_EQ(p.Progress, 50);
  // Queue still holds 7 after the task starts working, so the engine keeps the last queue figure
  // it saw.
  EXPECT_EQ(p.Queue, 7);

  pass();
  p = product(id);
  EXPECT_EQ(p.Status, "done");
  EXPECT_EQ(p.Progress, 100);
  EXPECT_EQ(p.Credits, taskPrice);
  EXPECT_EQ(p.Error, "");
  for (const char* name : {"model.glb", "model.usdz", "preview.png"}) EXPECT_TRUE(fs::exists(p.Dir + "/" + name)) << name;
  // The fake starts each balance at 1000, and the engine reads it again after the task is charged.
  EXPECT_EQ(app->balance, 1000 - taskPrice);
  EXPECT_EQ(fake.count(Call::create), 1);

  // Saved as it went.
  auto saved = readFile(app->productsPath());
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->find(R"("status": "done")"), std::string::npos);

  pass();
  // Passes 2 to 4 made three task reads. A fifth pass over a done product adds none, and the count
  // stays 3.
  EXPECT_EQ(fake.count(Call::task), 3);
}

// With no key the engine leaves the product as it is and sends nothing.
TEST_F(Engine, WaitsForAKey) {
  app->key.clear();
  std::string id = addProduct();
  pass();
  EXPECT_EQ(product(id).Status, "sending");
  EXPECT_TRUE(fake.requests().empty());
}

// Each refused or malformed create answer marks the product failed with no task id. Connection
// errors are matched by their start only, because the transport's own message follows.
TEST_F(Engine, CreationFailuresAreFinal) {
  struct Case {
    std::optional<Fault> fault;
    std::string error;  // exact, or the start for the connection text
  };
  const Case cases[] = {
      {Fault::answer(402, "Insufficient credits"), noCredit},
      {Fault::answer(401, "Invalid API key"), badKey},
      {Fault::answer(422, "image_urls: not an image"), "رفض Meshy الصور: image_urls: not an image"},
      {Fault::answer(503), "Meshy: Service Unavailable"},
      {Fault::noTaskId(), noConnection + "Meshy returned no task id)"},
      {Fault::notJSON(), noConnection + "POST " + fake.base() + "/multi-image-to-3d: "},
  };
  for (const Case& c : cases) {
    // The fault is set again for each case, so each new product sees only its own answer.
    fake.setFault(Call::create, *c.fault);
    std::string id = addProduct();
    pass();
    Product p = product(id);
    EXPECT_EQ(p.Status, "failed") << c.error;
    EXPECT_TRUE(p.Error.starts_with(c.error)) << p.Error;
    EXPECT_EQ(p.TaskID, "");
  }

  fake.clearFaults();
  std::string unreadable = addProduct();
  // The photo is removed, so reading the photos fails before any request is sent. Its error quotes
  // the open failure.
  fs::remove(product(unreadable).Dir + "/photos/1.png");
  // Nothing is expected to listen on loopback port 1, so the connection is refused quickly.
  app->base = "http://127.0.0.1:1/openapi/v1";
  std::string unreachable = addProduct();
  pass();
  EXPECT_EQ(product(unreadable).Error, "تعذّرت قراءة الصور: open " + product(unreadable).Dir + "/photos/1.png: No such file or directory");
  Product p = product(unreachable);
  EXPECT_EQ(p.Status, "failed");
  EXPECT_TRUE(p.Error.starts_with(noConnection + "POST http://127.0.0.1:1/openapi/v1/multi-image-to-3d: ")) << p.Error;
  EXPECT_TRUE(p.Error.ends_with(")"));
}

// Status and error after one read that meets each fault. 404, 401 and 402 answers, and failed or
// canceled tasks, are final. 429, 5xx and non-JSON answers keep the product queued with no error,
// so it is read again on a later pass.
TEST_F(Engine, ReadFailures) {
  struct Case {
    Fault fault;
    std::string status;  // afterwards
    std::string error;
  };
  const Case cases[] = {
      {Fault::answer(404), "failed", "Meshy: Not Found"},
      {Fault::answer(404, "Task not found"), "failed", "Meshy: Task not found"},
      {Fault::answer(401), "failed", badKey},
      {Fault::answer(402), "failed", noCredit},
      {Fault::answer(429, "Too many requests"), "queued", ""},
      {Fault::answer(500), "queued", ""},
      {Fault::answer(503), "queued", ""},
      {Fault::notJSON(), "queued", ""},
      {Fault::failedTask("no object found"), "failed", taskFailed + " (no object found)"},
      {Fault::failedTask(), "failed", taskFailed},
      {Fault::canceledTask(), "failed", taskFailed},
  };
  for (const Case& c : cases) {
    std::string id = queuedProduct();
    fake.setFault(Call::task, c.fault);
    pass();
    fake.clearFaults();
    Product p = product(id);
    EXPECT_EQ(p.Status, c.status) << c.error;
    EXPECT_EQ(p.Error, c.error);
    EXPECT_FALSE(p.TaskID.empty());
    // Settle every product so that the next case's pass reads only its own.
    app->update(id, [](Product& q) { q.Status = statusWord::done; });
  }

  // A working product whose read cannot reach the service stays working with no error. A transport
  // failure while reading is not final.
  app->base = "http://127.0.0.1:1/openapi/v1";
  std::string id = addProduct(statusWord::working, "some-task");
  pass();
  EXPECT_EQ(product(id).Status, "working");
  EXPECT_EQ(product(id).Error, "");
}

TEST_F(Engine, KeepsSavingUntilTheModelIsThere) {
  fake.setReadsPerStage(0);
  std::string id = queuedProduct();
  fake.setFault(Call::task, Fault::partialResult({"glb"}));
  pass();
  Product p = product(id);
  EXPECT_EQ(p.Status, "saving");
  EXPECT_EQ(p.Progress, 100);
  EXPECT_EQ(p.Credits, taskPrice);
  EXPECT_FALSE(fs::exists(p.Dir + "/model.glb"));

  fake.setFault(Call::download, Fault::cutDownload());
  fake.setFault(Call::task, Fault::partialResult({}));
  pass();
  EXPECT_EQ(product(id).Status, "saving");
  // The cut download left no .part file behind.
  EXPECT_FALSE(fs::exists(p.Dir + "/model.glb.part"));

  fake.clearFaults();
  pass();
  EXPECT_EQ(product(id).Status, "done");
  EXPECT_TRUE(fs::exists(p.Dir + "/model.glb"));
}

// The engine works on a copy. When the product is gone by the time advance writes back, the create
// request has still been sent, but no product is added back to the list.
TEST_F(Engine, ChangesForARemovedProductAreDropped) {
  std::string id = addProduct();
  Product copy = product(id);
  {
    std::lock_guard lock(app->mu);
    app->products.clear();
  }
  engine::advance(*app, {}, copy);
  EXPECT_EQ(fake.count(Call::create), 1);
  EXPECT_TRUE(app->products.empty());
}

// The loop's first pass finds no key and waits. The poke must wake it before that wait ends. The
// loop then creates the task within the polling limit of 200 × 50 ms = 10 s.
TEST_F(Engine, LoopWakesOnAPokeAndEndsWhenCancelled) {
  std::atomic<bool> cancelled = false;
  app->key.clear();
  std::thread loop([&] { engine::loop(*app, Context([&] { return cancelled.load(); })); });
  // Let the first pass find nothing; the loop then waits up to a minute.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string id = addProduct();
  {
    std::lock_guard lock(app->mu);
    // The key is changed under app->mu because the loop thread reads it.
    app->key = goodKey;
  }
  app->poke();
  for (int i = 0; i < 200 && product(id).Status == "sending"; i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(product(id).Status, "queued");

  cancelled = true;
  // The second poke wakes the waiting loop so it sees the cancelled flag and returns, which lets
  // join finish.
  app->poke();
  loop.join();
}
