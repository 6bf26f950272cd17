// What the real program asks xdg-open and the file manager to open, with
// stand-ins for both first on PATH.
#include <gtest/gtest.h>

#include <filesystem>

#include "product_library.hpp"
#include "shell/recording_tools.hpp"

namespace fs = std::filesystem;

namespace {
const std::string mug = "3fa2c91b0d7e4a55";
const std::string vase = "9c0d4e2f7a1b3c5d";

// The gdbus call expected for one file: the file manager's ShowItems, with the file URI in a
// one-item list and an empty last argument.
Call showItems(const std::string& uri) {
  return {"gdbus",  "call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
          "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
          "['" + uri + "']", ""};
}
}  // namespace

TEST(OpenAction, OpensWhatThePageNames) {
  ProductLibrary lib;
  RecordingTools tools;
  tools.add("xdg-open");
  tools.add("gdbus");
  json withVideo = lib.entry(mug, "done", "كوب - 3fa2c9");
  withVideo["video"] = "video-360.webm";
  json bare = lib.entry(vase, "done");
  lib.write({withVideo, bare});
  const std::string dir = withVideo["dir"], bareDir = bare["dir"];
  // Only the mug gets the shot and render folders and the model and video files. The vase has none
  // of them.
  for (std::string made : {"/store-photos", "/blender"}) fs::create_directories(dir + made);
  for (std::string made : {"/model.glb", "/video-360.webm"}) ASSERT_TRUE(writeFile(dir + made, "x"));
  lib.start({{"PATH", tools.path()}});
  // File URI of the mug's folder, percent-encoded, so the space in the library name becomes %20
  // and the product name is escaped.
  const std::string uriDir = "file://" + lib.home.str() + "/Documents/Zelvori%203D/%D9%83%D9%88%D8%A8%20-%203fa2c9";

  // Model and video open through ShowItems so the file is selected, and folders open through
  // xdg-open. An unknown What such as "Model", a body that is not JSON, or video for a product
  // without one all open the product folder. The field may be spelled What or what.
  struct Case {
    std::string id, body;
    Call call;
  } cases[] = {
      {mug, R"({"What":"model"})", showItems(uriDir + "/model.glb")},
      {mug, R"({"what":"video"})", showItems(uriDir + "/video-360.webm")},
      {mug, R"({"What":"shots"})", {"xdg-open", dir + "/store-photos"}},
      {mug, R"({"What":"renders"})", {"xdg-open", dir + "/blender"}},
      {mug, R"({"What":"folder"})", {"xdg-open", dir}},
      {mug, R"({"What":"Model"})", {"xdg-open", dir}},
      {mug, "not json", {"xdg-open", dir}},
      {vase, R"({"What":"video"})", {"xdg-open", bareDir}},
  };
  size_t made = 0;
  for (const auto& c : cases) {
    HttpAnswer a = lib.act(c.id, "open", c.body);
    EXPECT_EQ(a.status, 200) << c.body;
    EXPECT_EQ(a.body, okBody()) << c.body;
    // Each case must add exactly one recorded call, checked against the running total.
    auto calls = tools.calls(++made);
    ASSERT_EQ(calls.size(), made) << c.body;
    EXPECT_EQ(calls.back(), c.call) << c.body;
  }

  // For the vase, model, shots and renders answer 400 with the not-yet message.
  for (std::string what : {"model", "shots", "renders"}) {
    HttpAnswer a = lib.act(vase, "open", R"({"What":")" + what + R"("})");
    EXPECT_EQ(a.status, 400) << what;
    EXPECT_EQ(a.body, errorBody("الملف غير موجود بعد.")) << what;
  }
  EXPECT_EQ(lib.act(vase, "open").status, 200);  // the folder itself, recorded after nothing else
  EXPECT_EQ(tools.calls(made + 1).back(), (Call{"xdg-open", bareDir}));
  // The total is just one above the earlier count, so the refused requests launched nothing.
  EXPECT_EQ(tools.calls().size(), made + 1);
}

TEST(OpenAction, AnswersNotYetWhenNothingCanOpen) {
  ProductLibrary lib;
  lib.write({lib.entry(mug, "done")});
  RecordingTools empty;
  lib.start({{"PATH", empty.bin()}});
  // With no tool on PATH, even opening the folder answers with the not-yet message.
  EXPECT_EQ(lib.act(mug, "open", R"({"What":"folder"})").body, errorBody("الملف غير موجود بعد."));
}

TEST(OpenRoutes, OpenTheLibraryFolderAndHttpsLinksOnly) {
  ProductLibrary lib;
  RecordingTools tools;
  tools.add("xdg-open");
  lib.start({{"PATH", tools.path()}});
  HttpClient c = lib.program.client();

  // open-output must leave the library folder in place and open it with xdg-open.
  EXPECT_EQ(c.post("/api/open-output", "{}").body, okBody());
  EXPECT_TRUE(fs::is_directory(lib.program.libraryDir()));
  EXPECT_EQ(tools.calls(1).back(), (Call{"xdg-open", lib.program.libraryDir()}));

  // Plain http, file URLs, bare paths and an upper-case scheme all answer ok but launch nothing.
  // Only the lower-case https link reaches xdg-open, unchanged, as one argument with its shell
  // characters kept.
  for (std::string ignored : {"http://example.com", "file:///etc/passwd", "/etc/passwd", "HTTPS://example.com"})
    EXPECT_EQ(c.post("/api/external", json{{"URL", ignored}}.dump()).body, okBody()) << ignored;
  const std::string link = "https://www.meshy.ai/settings/api?x=1&y=$(id)";
  EXPECT_EQ(c.post("/api/external", json{{"url", link}}.dump()).body, okBody());
  EXPECT_EQ(tools.calls(2).back(), (Call{"xdg-open", link}));
  EXPECT_EQ(tools.calls().size(), 2u);
}
