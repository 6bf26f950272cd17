// Result files from the fake service: download and saveResult.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/files.hpp"
#include "fake_meshy/fake_meshy.hpp"
#include "meshy/sample_photos.hpp"
#include "meshy/download.hpp"
#include "meshy/meshy.hpp"
#include "meshy/save_result.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {
// Each case starts from a task that has already succeeded. With zero reads per stage, the first
// read after creation returns SUCCEEDED along with its result addresses. That read fills task, and
// fetch and saveResult use task's URLs.
struct Results : testing::Test {
  FakeMeshy fake;
  TempDir dir;
  MeshyTask task;  // a succeeded task

  void SetUp() override {
    ASSERT_TRUE(fake.start());
    fake.setReadsPerStage(0);
    Meshy m{fake.base(), goodKey, engineClient()};
    auto id = m.CreateTask({}, {dataURI("image/png", samplePNG)}, false);
    ASSERT_TRUE(id);
    auto t = m.readTask({}, *id);
    ASSERT_TRUE(t);
    task = *t;
  }

  // Gives "<missing>" when the read fails, so a failed comparison prints that word rather than
  // stopping on an empty result.
  std::string file(const std::string& name) const {
    auto r = readFile(dir / name);
    return r ? *r : "<missing>";
  }
  // Names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Always fetches the task's glb address and saves it under the given name in the temporary
  // folder.
  Result<> fetch(const std::string& name) { return download({}, *downloadClient(), task.ModelURLs["glb"], dir / name); }
};
}  // namespace

TEST_F(Results, DownloadReplacesOnlyWhenComplete) {
  ASSERT_TRUE(writeFile(dir / "model.glb", "older model"));
  ASSERT_TRUE(fetch("model.glb"));
  std::string glb = file("model.glb");
  EXPECT_TRUE(glb.starts_with("glTF"));

  ASSERT_TRUE(writeFile(dir / "model.glb", "older model"));
  fake.setFault(Call::download, Fault::cutDownload());
  auto cut = fetch("model.glb");
  ASSERT_FALSE(cut);
  // The older content survives because download writes to a "<name>.part" file first and replaces
  // the target only once the body is complete.
  EXPECT_EQ(file("model.glb"), "older model");

  fake.setFault(Call::download, Fault::answer(404));
  auto missing = fetch("model.glb");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "download model.glb: HTTP 404");
  auto none = fetch("other.glb");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "download other.glb: HTTP 404");
  // Only model.glb is left: neither a .part file nor other.glb remains after a 404.
  EXPECT_EQ(names(), (std::vector<std::string>{"model.glb"}));

  fake.clearFaults();
  ASSERT_TRUE(fetch("model.glb"));
  EXPECT_EQ(file("model.glb"), glb);
  auto noFolder = fetch("gone/model.glb");
  ASSERT_FALSE(noFolder);
  // This error text shows where the temporary file goes: the target path with ".part" added.
  EXPECT_TRUE(noFolder.error().text().starts_with("open " + dir / "gone/model.glb.part: ")) << noFolder.error().text();
  EXPECT_EQ(names(), (std::vector<std::string>{"model.glb"}));

  // Addresses come from Meshy's answers: nothing but the web is fetched.
  ASSERT_TRUE(writeFile(dir / "secret.txt", "secret"));
  auto local = download({}, *downloadClient(), "file://" + dir / "secret.txt", dir / "preview.png");
  ASSERT_FALSE(local);
  EXPECT_FALSE(fs::exists(dir / "preview.png"));
}

// The glb is required. The usdz and the preview are each tried, and any that fail or are absent
// are skipped without failing the save.
TEST_F(Results, SaveNeedsTheModelAndTriesTheRest) {
  ASSERT_TRUE(saveResult({}, dir.str(), task));
  EXPECT_EQ(names(), (std::vector<std::string>{"model.glb", "model.usdz", "preview.png"}));
  EXPECT_TRUE(file("preview.png").starts_with("\x89PNG"));

  // A preview that fails keeps the older one; the save still succeeds.
  ASSERT_TRUE(writeFile(dir / "preview.png", "older preview"));
  Fault preview = Fault::answer(404);
  // Setting file narrows the fault to the preview download, so the glb and usdz still succeed.
  preview.file = "preview.png";
  fake.setFault(Call::download, preview);
  ASSERT_TRUE(saveResult({}, dir.str(), task));
  EXPECT_EQ(file("preview.png"), "older preview");
  fake.clearFaults();

  TempDir other;
  MeshyTask onlyGlb = task;
  onlyGlb.ModelURLs.erase("usdz");
  onlyGlb.ThumbnailURL.clear();
  // A result with no usdz address and an empty thumbnail address still saves, with model.glb only.
  ASSERT_TRUE(saveResult({}, other.str(), onlyGlb));
  EXPECT_TRUE(fs::exists(other / "model.glb"));
  EXPECT_FALSE(fs::exists(other / "model.usdz"));

  TempDir empty;
  MeshyTask noGlb = task;
  noGlb.ModelURLs.erase("glb");
  auto r = saveResult({}, empty.str(), noGlb);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "no glb in result");
  // When the glb is missing, nothing is written at all, not even the optional files.
  EXPECT_TRUE(fs::is_empty(empty.path));

  fake.setFault(Call::download, Fault::cutDownload());
  // A glb download that breaks off fails the whole save, and the folder stays empty.
  EXPECT_FALSE(saveResult({}, empty.str(), task));
  EXPECT_TRUE(fs::is_empty(empty.path));
}
