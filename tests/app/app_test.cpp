/*
 * Exercises App as it loads and keeps the product library. NewApp reads products.json from a data
 * folder and repairs interrupted renders, update changes one product and saves the whole list, and
 * busy reports running work. The tests also cover the Wake signal, the service base URL taken from
 * the environment, and ID generation. load and product are helpers that build an App in a
 * temporary folder and a bare Product with only an ID, a status and a render state. Each case uses
 * its own TempDir, so file states do not carry over between cases.
 */
#include "app/app.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/files.hpp"
#include "support/temp_dir.hpp"

namespace {
// On failure, load records the error text as a test failure and returns null.
std::unique_ptr<App> load(const TempDir& tmp) {
  auto app = NewApp(tmp / "data", tmp / "docs");
  EXPECT_TRUE(app) << (app ? "" : app.error().text());
  return app ? std::move(*app) : nullptr;
}

std::shared_ptr<Product> product(std::string id, std::string status, std::string render = "") {
  auto p = std::make_shared<Product>();
  p->ID = std::move(id);
  p->Status = std::move(status);
  p->Render = std::move(render);
  return p;
}
}  // namespace

TEST(NewApp, FirstStartCreatesNoFile) {
  TempDir tmp;
  auto app = load(tmp);
  EXPECT_TRUE(app->products.empty());
  EXPECT_TRUE(app->key.empty());
  EXPECT_EQ(app->balance, 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmp / "data"));
}

// JSON null and an empty array both load as no products. Empty text, truncated JSON, an object
// instead of an array, or a field of the wrong type make NewApp fail with an error that names
// products.json, and the file is left byte for byte as it was.
TEST(NewApp, ReadsSavedLibraries) {
  struct Case {
    std::string products;
    bool ok;
    size_t count;
  } cases[] = {
      {"null", true, 0},
      {"[]", true, 0},
      {R"([{"id":"a","status":"working"},{"id":"b","status":"done","render":"working"}])", true, 2},
      {"", false, 0},
      {R"([{"id":"a")", false, 0},
      {R"({"id":"a"})", false, 0},
      {R"([{"id":"a","queue":"3"}])", false, 0},
  };
  for (const auto& c : cases) {
    TempDir tmp;
    ASSERT_TRUE(makeDirs(tmp / "data", 0700));
    ASSERT_TRUE(writeFile(tmp / "data/products.json", c.products));
    auto app = NewApp(tmp / "data", tmp / "docs");
    ASSERT_EQ(bool(app), c.ok) << c.products;
    if (!c.ok) {
      EXPECT_NE(app.error().text().find("products.json"), std::string::npos) << app.error().text();
      EXPECT_EQ(*readFile(tmp / "data/products.json"), c.products);
      continue;
    }
    EXPECT_EQ((*app)->products.size(), c.count);
  }
}

// On load, a render still marked working becomes failed and gets a message. A generation still
// working keeps its status and its progress of 40.
TEST(NewApp, MarksAnInterruptedRenderFailedButKeepsGenerationGoing) {
  TempDir tmp;
  ASSERT_TRUE(makeDirs(tmp / "data", 0700));
  ASSERT_TRUE(writeFile(tmp / "data/products.json",
                        R"([{"id":"a","status":"working","progress":40},{"id":"b","status":"done","render":"working"}])"));
  auto app = load(tmp);
  EXPECT_EQ(app->products[0]->Status, "working");
  EXPECT_EQ(app->products[0]->Progress, 40);
  EXPECT_EQ(app->products[1]->Render, "failed");
  EXPECT_EQ(app->products[1]->RenderErr, "أُغلق البرنامج أثناء التصوير");
}

// update with an unknown ID changes nothing and writes no file. With a known ID it applies the
// change in memory and saves the library.
TEST(App, UpdateSavesOnlyWhenTheProductExists) {
  TempDir tmp;
  auto app = load(tmp);
  app->products.push_back(product("a", "sending"));
  app->update("zzz", [](Product& p) { p.Name = "never"; });
  EXPECT_FALSE(pathExists(tmp / "data/products.json"));
  app->update("a", [](Product& p) { p.Name = "new name"; });
  EXPECT_NE(readFile(tmp / "data/products.json")->find("new name"), std::string::npos);
  EXPECT_EQ(app->products[0]->Name, "new name");
}

TEST(App, FailedSaveLeavesTheLibraryFileAsItWas) {
  TempDir tmp;
  auto app = load(tmp);
  app->products.push_back(product("a", "sending"));
  {
    // saveLocked expects the caller to hold mu, so the test takes the lock around the first save.
    std::lock_guard lock(app->mu);
    ASSERT_TRUE(app->saveLocked());
  }
  std::string before = *readFile(tmp / "data/products.json");
  ASSERT_TRUE(makeDirs(tmp / "data/products.json.tmp", 0700));  // the temporary file cannot be made
  // The save goes through the temporary name, so it fails before the real file is replaced. The
  // earlier file survives unchanged.
  app->update("a", [](Product& p) { p.Name = "changed"; });
  EXPECT_EQ(*readFile(tmp / "data/products.json"), before);
  EXPECT_EQ(app->products[0]->Name, "changed");  // the change stays in memory
}

// A product counts as busy while its status is saving or sending, or while its render is working.
// Done and failed states are idle.
TEST(App, BusyWhileGenerationOrRenderRuns) {
  struct Case {
    std::vector<std::shared_ptr<Product>> products;
    bool busy;
  } cases[] = {
      {{}, false},
      {{product("a", "saving")}, true},
      {{product("a", "sending")}, true},
      {{product("a", "done"), product("b", "failed", "failed")}, false},
      {{product("a", "done", "working")}, true},
      {{product("a", "done", "done")}, false},
  };
  for (auto& c : cases) {
    TempDir tmp;
    auto app = load(tmp);
    app->products = c.products;
    EXPECT_EQ(app->busy(), c.busy);
  }
}

// Pokes are not counted: two pokes before the wait give one immediate wake-up, and the next wait
// times out after 20 ms.
TEST(App, PokesBeforeTheWaitGiveOneWakeUp) {
  Wake wake;
  wake.poke();
  wake.poke();
  EXPECT_TRUE(wake.wait(std::chrono::milliseconds(0)));
  EXPECT_FALSE(wake.wait(std::chrono::milliseconds(20)));
}

// An empty variable is treated as unset and gives the default base URL.
TEST(App, MeshyBaseFollowsTheEnvironment) {
  setenv("ZELVORI3D_MESHY", "http://127.0.0.1:9/openapi/v1", 1);
  EXPECT_EQ(meshyBase(), "http://127.0.0.1:9/openapi/v1");
  setenv("ZELVORI3D_MESHY", "", 1);
  EXPECT_EQ(meshyBase(), "https://api.meshy.ai/openapi/v1");
  unsetenv("ZELVORI3D_MESHY");
}

// Two calls give different IDs, each made of 16 lowercase hex characters. newID returns a result
// that can fail, so both are checked before use.
TEST(App, NewIDsAreSixteenHexDigits) {
  auto a = newID(), b = newID();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(a->size(), 16u);
}
