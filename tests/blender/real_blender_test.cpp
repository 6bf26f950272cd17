// The two scripts run in the Blender installed on this machine, when there
// is one: Debian's blender with python3-numpy is enough.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "app/files.hpp"
#include "blender/blender_process.hpp"
#include "blender/find_blender.hpp"
#include "blender/scripts.hpp"
#include "support/temp_dir.hpp"

namespace {
std::string fixture(const std::string& name) { return std::string(ZELVORI_BLENDER_FIXTURES) + "/" + name; }

std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) found.push_back(line);
  return found;
}

// Width and height from a PNG's header chunk.
std::pair<uint32_t, uint32_t> pngSize(const std::string& path) {
  std::string head = readFile(path).value_or("").substr(0, 24);
  if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be32 = [&](size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; i++) v = v << 8 | uint8_t(head[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

struct Colour {
  double r = 0, g = 0, b = 0;
};

class RealBlender : public ::testing::Test {
 protected:
  void SetUp() override {
    program = findBlender();
    if (program.empty())
      GTEST_SKIP() << "no Blender installed; install Debian's blender and python3-numpy to run the scripts in it";
    ASSERT_TRUE(makeDirs(productDir, 0700));
    HiddenRun made = runHidden(program, {"-b", "--factory-startup", "--python-exit-code", "1", "--python",
                                         fixture("make_box_glb.py"), "--", model});
    ASSERT_TRUE(made.outcome) << made.output;
  }

  // Mean colour of a named patch of a render, as probe_colours.py prints it.
  Colour patch(const std::string& png, const std::string& name) {
    HiddenRun probe = runHidden(program, {"-b", "--factory-startup", "--python-exit-code", "1", "--python",
                                          fixture("probe_colours.py"), "--", png});
    EXPECT_TRUE(probe.outcome) << probe.output;
    std::smatch m;
    std::regex line("(^|\n)" + name + " ([0-9.]+) ([0-9.]+) ([0-9.]+)\n");
    if (!std::regex_search(probe.output, m, line)) {
      ADD_FAILURE() << "no " << name << " patch in:\n" << probe.output;
      return {};
    }
    return {std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
  }

  TempDir tmp;
  std::string program;
  std::string productDir = tmp / "المكتبة/كوب أحمر - 3fa2c9";  // product folders are often Arabic
  std::string model = productDir + "/model.glb";
};
}  // namespace

TEST_F(RealBlender, RenderScriptShootsFourViewsInColour) {
  ASSERT_TRUE(makeDirs(tmp / "data", 0700));
  auto script = writeBlenderScript(tmp / "data", "render_in_blender.py");
  ASSERT_TRUE(script) << script.error().text();
  std::string out = productDir + "/blender/نتائج";  // missing, parents included

  // The pre-script keeps the scene and the picture size, and renders one sample.
  HiddenRun run = runHidden(program, {"-b", "--factory-startup", "--python", fixture("quick_render.py"), "--python",
                                      *script, "--", model, out});
  ASSERT_TRUE(run.outcome) << run.output;
  EXPECT_EQ(linesStartingWith(run.output, "ZELVORI_DONE"),
            (std::vector<std::string>{"ZELVORI_DONE front", "ZELVORI_DONE angle", "ZELVORI_DONE side",
                                      "ZELVORI_DONE back"}))
      << run.output;
  for (const char* name : {"1-front.png", "2-angle.png", "3-side.png", "4-back.png"})
    EXPECT_EQ(pngSize(out + "/" + name), (std::pair<uint32_t, uint32_t>{1600, 1600})) << name;

  // A red box stays red, not blown out to white, on a white floor.
  Colour box = patch(out + "/1-front.png", "box");
  EXPECT_GT(box.r - std::max(box.g, box.b), 0.3) << box.r << " " << box.g << " " << box.b;
  EXPECT_LT(box.r, 0.97);
  Colour floor = patch(out + "/1-front.png", "floor");
  EXPECT_GT(std::min({floor.r, floor.g, floor.b}), 0.8) << floor.r << " " << floor.g << " " << floor.b;
}

TEST_F(RealBlender, OpenScriptLightsAndFramesTheModel) {
  ASSERT_TRUE(makeDirs(tmp / "data", 0700));
  auto script = writeBlenderScript(tmp / "data", "open_in_blender.py");
  ASSERT_TRUE(script) << script.error().text();
  // Background mode has no viewport to frame; the rest of the scene is checked.
  HiddenRun run = runHidden(program, {"-b", "--python-exit-code", "1", "--python", *script, "--python",
                                      fixture("check_open_scene.py"), "--", model});
  ASSERT_TRUE(run.outcome) << run.output;
  EXPECT_NE(run.output.find("OPEN SCENE OK"), std::string::npos) << run.output;
}
