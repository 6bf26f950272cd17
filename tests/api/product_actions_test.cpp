// The product actions against the real program: library changes, removal,
// and the Blender launches with a stand-in Blender.
#include <gtest/gtest.h>

#include <filesystem>

#include "product_library.hpp"
#include "shell/recording_tools.hpp"

namespace fs = std::filesystem;

namespace {
const std::string mug = "3fa2c91b0d7e4a55";
const std::string vase = "9c0d4e2f7a1b3c5d";
const std::string notDone = "المجسّم لم يكتمل بعد.";
}  // namespace

TEST(ProductActions, FindsTheProductBeforeTheAction) {
  ProductLibrary lib;
  lib.write({lib.entry(mug, "done")});
  lib.start();
  // The id is matched in full before the action, so an unknown or shortened id answers
  // product-not-found whatever the action. A known id with an unknown or differently cased action
  // answers unknown action. Both are 404 JSON answers.
  struct Case {
    std::string id, action, body;
  } cases[] = {
      {"0000000000000000", "no-such-action", errorBody("المنتج غير موجود")},
      {"0000000000000000", "rename", errorBody("المنتج غير موجود")},
      {mug.substr(0, 15), "open", errorBody("المنتج غير موجود")},
      {mug, "no-such-action", errorBody("unknown action")},
      {mug, "Rename", errorBody("unknown action")},
      {mug, "blender_open", errorBody("unknown action")},
  };
  for (const auto& c : cases) {
    HttpAnswer a = lib.act(c.id, c.action, R"({"Name":"Changed"})");
    EXPECT_EQ(a.status, 404) << c.id << "/" << c.action;
    EXPECT_EQ(a.header("Content-Type"), "application/json");
    EXPECT_EQ(a.body, c.body) << c.id << "/" << c.action;
  }
  // None of these requests renamed the product.
  EXPECT_EQ(lib.product(mug)["name"], "Mug");
}

TEST(ProductActions, RenamesToTheTrimmedTextAndKeepsTheFolder) {
  ProductLibrary lib;
  json before = lib.entry(mug, "done");
  lib.write({before});
  lib.start();
  struct Case {
    // The name is trimmed of spaces and tabs, and the field may be Name or name. A blank or empty
    // name, a non-string, a body that is not JSON or one without the field still answer ok but
    // keep the last good name, so later cases expect the second name.
    std::string body, name;
  } cases[] = {
      {R"({"Name":"  Blue mug \t"})", "Blue mug"},
      {R"({"name":"كوب أزرق"})", "كوب أزرق"},
      {R"({"Name":"   "})", "كوب أزرق"},
      {R"({"Name":""})", "كوب أزرق"},
      {R"({"Name":7})", "كوب أزرق"},
      {"not json", "كوب أزرق"},
      {R"({"Other":"x"})", "كوب أزرق"},
  };
  for (const auto& c : cases) {
    HttpAnswer a = lib.act(mug, "rename", c.body);
    EXPECT_EQ(a.status, 200) << c.body;
    EXPECT_EQ(a.body, okBody()) << c.body;
    EXPECT_EQ(lib.product(mug)["name"], c.name) << c.body;
    // The saved list must hold the same name as the live state after each request.
    EXPECT_EQ(lib.saved()[0]["name"], c.name) << c.body;
  }
  // Renaming never moves the product's folder.
  EXPECT_EQ(lib.product(mug)["dir"], before["dir"]);
}

TEST(ProductActions, RemovesTheEntryForGoodAndLeavesTheFolder) {
  ProductLibrary lib;
  json vaseEntry = lib.entry(vase, "failed"), mugEntry = lib.entry(mug, "done");
  lib.write({vaseEntry, mugEntry});
  lib.start();
  ASSERT_TRUE(writeFile(mugEntry["dir"].get<std::string>() + "/model.glb", "glb"));

  // Removing drops only the entry. The saved list keeps the vase alone and later actions on the
  // mug find no product. After a restart the mug is still gone while its model file and photos
  // folder remain on disk.
  HttpAnswer a = lib.act(mug, "remove");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, okBody());
  EXPECT_TRUE(lib.product(mug).is_null());
  EXPECT_EQ(lib.saved(), json::array({vaseEntry}));
  EXPECT_EQ(lib.act(mug, "rename", R"({"Name":"Back"})").body, errorBody("المنتج غير موجود"));

  EXPECT_EQ(lib.program.stop(), 0);
  lib.start();
  EXPECT_TRUE(lib.product(mug).is_null());
  EXPECT_EQ(lib.product(vase)["id"], vase);
  EXPECT_TRUE(fs::exists(mugEntry["dir"].get<std::string>() + "/model.glb"));
  EXPECT_TRUE(fs::exists(mugEntry["dir"].get<std::string>() + "/photos"));
}

TEST(ProductActions, RetryResetsOnlyTheGenerationFields) {
  ProductLibrary lib;
  json failed = lib.entry(mug, "failed");
  // The failed entry gets every generation and render field, so the test can see which ones retry
  // resets.
  failed.update({{"high", true},
                 {"taskId", "task-1"},
                 {"progress", 40},
                 {"queue", 3},
                 {"error", "رفضت Meshy الطلب"},
                 {"credits", 20},
                 {"shots", {"01-front.png"}},
                 {"video", "video-360.mp4"},
                 {"render", "failed"},
                 {"renderError", "x"}});
  lib.write({failed});
  lib.start();  // no key: the product waits in "sending"

  // The body is ignored. Without a key, the retried product goes back to "sending".
  HttpAnswer a = lib.act(mug, "retry", "not even json");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, okBody());
  // Only taskId and error are dropped, and status and progress are reset. high, queue, credits,
  // shots, video and the render fields stay as they were.
  json expected = failed;
  expected.erase("taskId");
  expected.erase("error");
  expected["status"] = "sending";
  expected["progress"] = 0;
  EXPECT_EQ(lib.saved(), json::array({expected}));
}

TEST(ProductActions, BlenderActionsNeedAFinishedModelAndABlender) {
  ProductLibrary lib;
  lib.write({lib.entry(mug, "done"), lib.entry(vase, "failed")});
  RecordingTools tools;  // an empty PATH: no Blender anywhere
  lib.start({{"PATH", tools.bin()}, {"ZELVORI3D_BLENDER_ROOT", lib.home / "root"}});
  // For each Blender action the unfinished vase is refused with notDone, even though no Blender
  // exists, so the finished check comes first. The finished mug is refused because no Blender is
  // found. No render state is set and nothing runs.
  for (std::string action : {"blender-open", "blender-render"}) {
    HttpAnswer early = lib.act(vase, action);
    EXPECT_EQ(early.status, 400) << action;
    EXPECT_EQ(early.body, errorBody(notDone)) << action;
    HttpAnswer missing = lib.act(mug, action);
    EXPECT_EQ(missing.status, 400) << action;
    EXPECT_EQ(missing.body, errorBody("لم نجد Blender على هذا الجهاز. ثبّته مجانًا من blender.org ثم أعد المحاولة."));
  }
  EXPECT_FALSE(lib.product(mug).contains("render"));
  EXPECT_TRUE(tools.calls().empty());
}

TEST(ProductActions, BlenderActionsStartBlenderOnTheModel) {
  ProductLibrary lib;
  json done = lib.entry(mug, "done");
  lib.write({done});
  RecordingTools tools;
  tools.add("blender", 0, "echo ZELVORI_DONE 1-front.png; echo ZELVORI_DONE 2-angle.png");
  lib.start({{"PATH", tools.bin()}, {"ZELVORI3D_BLENDER_ROOT", lib.home / "root"}});
  const std::string dir = done["dir"], data = lib.program.dataDir();

  EXPECT_EQ(lib.act(mug, "blender-open").body, okBody());
  // Opening starts Blender with the open script from the data folder and the model path, and sets
  // no render state.
  EXPECT_EQ(tools.calls(1).back(),
            (Call{"blender", "--python", data + "/open_in_blender.py", "--", dir + "/model.glb"}));
  EXPECT_FALSE(lib.product(mug).contains("render"));

  EXPECT_EQ(lib.act(mug, "blender-render").body, okBody());
  // Rendering runs Blender in the background with factory settings, passing the model and the
  // product's blender folder. productOnceNot waits until render is no longer "working".
  EXPECT_EQ(tools.calls(2).back(), (Call{"blender", "-b", "--factory-startup", "--python",
                                         data + "/render_in_blender.py", "--", dir + "/model.glb", dir + "/blender"}));
  EXPECT_EQ(lib.productOnceNot(mug, "render", "working")["render"], "done");

  // An exit code of 1 marks the render failed. The error names blender-last.log, which holds
  // Blender's full output.
  tools.add("blender", 1, "echo ZELVORI_DONE 1-front.png; echo 'Error: out of memory'");
  EXPECT_EQ(lib.act(mug, "blender-render").body, okBody());
  json failed = lib.productOnceNot(mug, "render", "working");
  EXPECT_EQ(failed["render"], "failed");
  EXPECT_EQ(failed["renderError"], "فشل التصوير في Blender. التفاصيل في: " + data + "/blender-last.log");
  EXPECT_EQ(*readFile(data + "/blender-last.log"), "ZELVORI_DONE 1-front.png\nError: out of memory\n");
}
