/*
 * Tests blender(app, render, product). It writes a bundled Python script into the app data folder
 * and starts Blender on the product's model, either to open it or, in render mode, to render it in
 * the background and record the outcome on the product. The fixture builds an App in a temporary
 * folder and puts a fake blender shell script alone on PATH. The script saves its arguments one
 * per line and then runs the case's body. Tests poll the stored product under the app mutex until
 * Render leaves working.
 */
#include "blender/launch.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "app/files.hpp"
#include "app/paths.hpp"
#include "scoped_env.hpp"
#include "shell/log.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {
// This is the start of the render error text; the path of the log file is appended after it.
const std::string failedText = "فشل التصوير في Blender. التفاصيل في: ";

// A fake Blender, the only one on PATH: records its arguments, then runs body.
class LaunchBlender : public ::testing::Test {
 protected:
  // Install places and PATH all point inside tmp, so only the fake can be found. Every variable is
  // set before dataDir and NewApp run.
  void SetUp() override {
    env.set("ZELVORI3D_BLENDER_ROOT", tmp / "root");
    env.set("HOME", tmp / "home");
    env.set("PATH", tmp / "bin");
    env.set("APPDATA", tmp.str());
    ASSERT_TRUE(makeDirs(tmp / "bin", 0755));
    auto made = NewApp(dataDir(), tmp / "docs");
    ASSERT_TRUE(made) << made.error().text();
    app = std::move(*made);
    product.ID = "3fa2c91b0d7e4a55";
    product.Dir = tmp / "docs/Mug - 3fa2c9";
    product.Status = "done";
    // A prior render error lets the tests see whether a launch clears it.
    product.RenderErr = "an earlier failure";
    app->products.push_back(std::make_shared<Product>(product));
  }

  void fakeBlender(const std::string& body) {
    // The script resets PATH to the system folders so its own commands still run after PATH was
    // narrowed to tmp/bin. It then writes each argument on its own line to tmp/args.
    std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" + tmp / "args" + "'\n" + body + "\n";
    ASSERT_TRUE(writeFile(tmp / "bin/blender", script));
    fs::permissions(tmp / "bin/blender", fs::perms::owner_all);
  }

  std::vector<std::string> args() {
    std::ifstream in(tmp / "args");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Copies the product under app->mu because the render updates it while running alongside the
  // test.
  Product stored() {
    std::lock_guard lock(app->mu);
    return *app->products.front();
  }

  Product waitForRender() {
    // Polls every 25 ms for at most 400 rounds, about ten seconds, then returns whatever is
    // stored.
    for (int i = 0; i < 400 && stored().Render == "working"; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return stored();
  }

  std::string dataFile(const std::string& name) { return joinPath(app->dir, name); }

  TempDir tmp;
  ScopedEnv env;
  std::unique_ptr<App> app;
  Product product;
};

// ZELVORI_BLENDER_SOURCES names the folder of the script sources, so the written copy can be
// compared byte for byte.
std::string sourceScript(const std::string& name) {
  return *readFile(std::string(ZELVORI_BLENDER_SOURCES) + "/" + name);
}

// Only the permission bits are returned; if stat fails they stay zero.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}
}  // namespace

// A render is done only when Blender exits with status 0 and writes no Traceback. Every other case
// fails, with the log path in RenderErr. The log line counts ZELVORI_DONE markers, gives whole
// seconds, and shows the exit error, or <nil> when there is none.
TEST_F(LaunchBlender, RenderOutcomeFollowsExitStatusAndMarkers) {
  struct Case {
    const char* name;
    std::string body;
    const char* render;
    int images;
    const char* err;
  } cases[] = {
      {"four pictures, then a crash",
       "echo 'ZELVORI_DONE front'; echo 'ZELVORI_DONE angle'; echo 'Warning: low memory' >&2\n"
       "echo 'ZELVORI_DONE side'; echo 'ZELVORI_DONE back'; echo 'Error: quit' >&2; exit 1",
       "failed", 4, "exit status 1"},
      {"two pictures, clean exit", "echo 'ZELVORI_DONE front'; echo 'ZELVORI_DONE angle'", "done", 2, "<nil>"},
      {"script error without a failing status", "echo 'Traceback (most recent call last):' >&2", "failed", 0,
       "<nil>"},
      {"killed", "echo 'ZELVORI_DONE front'; kill -9 $$", "failed", 1, "signal: Killed"},
  };
  // startLog is needed so the per-render summary lines reach the file at logPath.
  startLog();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fakeBlender(c.body);
    ASSERT_TRUE(blender(*app, true, product));
    Product p = waitForRender();
    EXPECT_EQ(p.Render, c.render);
    EXPECT_EQ(p.RenderErr, c.render == std::string("done") ? "" : failedText + dataFile("blender-last.log"));
    std::string log = *readFile(logPath());
    std::regex line(fmt::format(R"(\d\d:\d\d:\d\d blender render {}: {} images in \d+s, err={}\n)", product.ID,
                                c.images, c.err));
    EXPECT_TRUE(std::regex_search(log, line)) << log;
  }
}

// blender-last.log holds stdout and stderr interleaved in printing order, with mode 0600. A later
// successful render leaves it untouched.
TEST_F(LaunchBlender, FailedRenderKeepsItsExactOutputUntilTheNextFailure) {
  std::string output = "Blender 4.2\nZELVORI_DONE front\nRead prefs: nothing\n"
                       "ZELVORI_DONE angle\nZELVORI_DONE side\nCycles crashed\nZELVORI_DONE back\n";
  fakeBlender("printf 'Blender 4.2\\nZELVORI_DONE front\\n'; printf 'Read prefs: nothing\\n' >&2\n"
              "printf 'ZELVORI_DONE angle\\nZELVORI_DONE side\\n'; printf 'Cycles crashed\\n' >&2\n"
              "printf 'ZELVORI_DONE back\\n'; exit 1");
  ASSERT_TRUE(blender(*app, true, product));
  EXPECT_EQ(waitForRender().Render, "failed");
  EXPECT_EQ(*readFile(dataFile("blender-last.log")), output);
  EXPECT_EQ(modeOf(dataFile("blender-last.log")), 0600u);

  fakeBlender("echo 'ZELVORI_DONE front'");
  ASSERT_TRUE(blender(*app, true, product));
  EXPECT_EQ(waitForRender().Render, "done");
  EXPECT_EQ(*readFile(dataFile("blender-last.log")), output);
}

TEST_F(LaunchBlender, RenderStartsWorkingWithItsCommandLine) {
  // The fake waits for a release file, so the product can be checked mid-render: Render is
  // working, the earlier error is cleared, and the app is busy.
  fakeBlender("while [ ! -e '" + tmp / "release" + "' ]; do sleep 0.05; done; echo 'ZELVORI_DONE front'");
  ASSERT_TRUE(blender(*app, true, product));
  Product p = stored();
  EXPECT_EQ(p.Render, "working");
  EXPECT_EQ(p.RenderErr, "");
  EXPECT_TRUE(app->busy());
  ASSERT_TRUE(writeFile(tmp / "release", ""));
  EXPECT_EQ(waitForRender().Render, "done");
  // Render mode runs in the background with factory settings and the render script. After -- it
  // passes the model path and the product's blender output folder. The script is rewritten with
  // mode 0600.
  EXPECT_EQ(args(), (std::vector<std::string>{"-b", "--factory-startup", "--python", dataFile("render_in_blender.py"),
                                              "--", product.Dir + "/model.glb", product.Dir + "/blender"}));
  EXPECT_EQ(*readFile(dataFile("render_in_blender.py")), sourceScript("render_in_blender.py"));
  EXPECT_EQ(modeOf(dataFile("render_in_blender.py")), 0600u);
}

// Open mode replaces a stale script with the bundled one and narrows its mode to 0600. It leaves
// no .tmp file and does not change Render or RenderErr.
TEST_F(LaunchBlender, OpenStartsBlenderOnTheModelAndChangesNothing) {
  ASSERT_TRUE(writeFile(dataFile("open_in_blender.py"), "stale"));
  fs::permissions(dataFile("open_in_blender.py"), fs::perms::all);
  fakeBlender("touch '" + tmp / "ran" + "'");
  ASSERT_TRUE(blender(*app, false, product));
  // Open mode is not tracked on the product, so the test waits for the fake's marker file instead.
  for (int i = 0; i < 400 && !fs::exists(tmp / "ran"); i++) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(args(), (std::vector<std::string>{"--python", dataFile("open_in_blender.py"), "--",
                                              product.Dir + "/model.glb"}));
  EXPECT_EQ(*readFile(dataFile("open_in_blender.py")), sourceScript("open_in_blender.py"));
  EXPECT_EQ(modeOf(dataFile("open_in_blender.py")), 0600u);
  for (const auto& entry : fs::directory_iterator(app->dir))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  EXPECT_EQ(stored().Render, "");
  EXPECT_EQ(stored().RenderErr, "an earlier failure");
}

// With no Blender anywhere, both modes fail with the not-found text before any script is written.
// With Blender present but a data folder that is really a file, writing the script fails, Blender
// never starts, and the product is unchanged.
TEST_F(LaunchBlender, NothingStartsWithoutBlenderOrScript) {
  std::string notFound = "لم نجد Blender على هذا الجهاز. ثبّته مجانًا من blender.org ثم أعد المحاولة.";
  for (bool render : {false, true}) {
    auto r = blender(*app, render, product);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), notFound);
  }
  EXPECT_FALSE(fs::exists(dataFile("open_in_blender.py")));
  EXPECT_FALSE(fs::exists(dataFile("render_in_blender.py")));

  fakeBlender("echo 'ZELVORI_DONE front'");
  ASSERT_TRUE(writeFile(tmp / "not-a-folder", ""));
  app->dir = tmp / "not-a-folder";
  for (bool render : {false, true}) EXPECT_FALSE(blender(*app, render, product));
  EXPECT_FALSE(fs::exists(tmp / "args")) << "Blender was started";
  EXPECT_EQ(stored().Render, "");
  EXPECT_EQ(stored().RenderErr, "an earlier failure");
}

// The file is found but cannot run. Open mode fails with an error naming its path. Render mode
// returns success, then records failure and leaves the old log empty.
TEST_F(LaunchBlender, BlenderThatCannotStart) {
  // Found in an install place, but not a program.
  ASSERT_TRUE(makeDirs(tmp / "root/opt/blender-4.2", 0755));
  ASSERT_TRUE(writeFile(tmp / "root/opt/blender-4.2/blender", "not a program"));
  auto opened = blender(*app, false, product);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().text().find("blender-4.2/blender"), std::string::npos) << opened.error().text();

  ASSERT_TRUE(writeFile(dataFile("blender-last.log"), "older output"));
  ASSERT_TRUE(blender(*app, true, product));
  Product p = waitForRender();
  EXPECT_EQ(p.Render, "failed");
  EXPECT_EQ(p.RenderErr, failedText + dataFile("blender-last.log"));
  EXPECT_EQ(*readFile(dataFile("blender-last.log")), "");
}
