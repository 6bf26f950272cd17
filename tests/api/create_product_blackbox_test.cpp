// POST /api/products against the real program: what it answers and what it
// leaves on disk.
#include <filesystem>
#include <regex>

#include "generation_fixture.hpp"

namespace fs = std::filesystem;

namespace {
const std::string tooLarge = "الصور كبيرة جدًا أو تالفة.";
const std::string oneToFour = "اختر من صورة واحدة إلى 4 صور للمنتج نفسه.";
const std::string unsupported = "صورة غير مدعومة. استعمل JPG أو PNG.";

// Reads the error field of a JSON answer, or an empty string when there is none.
std::string errorOf(const HttpAnswer& a) { return nlohmann::json::parse(a.body).value("error", ""); }

// Paths under root, relative and sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  if (!fs::exists(root)) return out;
  // Every file and folder below root, relative and sorted, so a folder comes before what it holds.
  for (const auto& e : fs::recursive_directory_iterator(root)) out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

using CreateProduct = Generation;

TEST_F(CreateProduct, StoresThePhotosAndPutsTheProductFirst) {
  // An earlier product, used to check that the new one is put in front of it.
  std::string first = createOne();
  // Keys match regardless of case, unknown keys are ignored, and the name is trimmed.
  HttpAnswer a = program.client().post(
      "/api/products", nlohmann::json{{"NAME", "  Mug: Blue?  "},
                                      {"Photos", {dataURI("image/jpeg", sampleJPEG), dataURI("image/png", samplePNG)}},
                                      {"high", true},
                                      {"other", 1}}
                           .dump());
  ASSERT_EQ(a.status, 200) << a.body;
  auto p = nlohmann::json::parse(a.body);
  std::string id = p["id"];
  // An id is 16 lowercase hex digits, and the photos are named by position and type.
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{16}")));
  EXPECT_EQ(p["name"], "Mug: Blue?");
  EXPECT_EQ(p["status"], "sending");
  EXPECT_EQ(p["high"], true);
  EXPECT_EQ(p["photos"], nlohmann::json({"1.jpeg", "2.png"}));
  EXPECT_EQ(p["shots"], nlohmann::json::array());
  EXPECT_EQ(p["progress"], 0);
  EXPECT_FALSE(p.contains("taskId"));
  // "Mug: Blue?" gives the folder "Mug  Blue": two spaces where the colon stood and nothing for
  // the question mark, then " - " and the first six digits of the id.
  std::string dir = program.libraryDir() + "/Mug  Blue - " + id.substr(0, 6);
  EXPECT_EQ(p["dir"], dir);
  EXPECT_EQ(readFile(dir + "/photos/1.jpeg"), sampleJPEG);
  EXPECT_EQ(readFile(dir + "/photos/2.png"), samplePNG);

  auto products = state()["products"];
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0]["id"], id);
  EXPECT_EQ(products[1]["id"], first);
  auto saved = nlohmann::json::parse(*readFile(program.dataDir() + "/products.json"));
  EXPECT_EQ(saved[0]["id"], id);

  // No name: the default one with the local date and time.
  HttpAnswer unnamed = create({dataURI("image/png", samplePNG)}, " \t ");
  ASSERT_EQ(unnamed.status, 200);
  std::string name = nlohmann::json::parse(unnamed.body)["name"];
  EXPECT_TRUE(std::regex_match(name, std::regex("منتج \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}"))) << name;
  EXPECT_EQ(nlohmann::json::parse(unnamed.body)["high"], false);
}

TEST_F(CreateProduct, RefusesAndLeavesWhatThePartWrote) {
  const std::string jpeg = dataURI("image/jpeg", sampleJPEG), png = dataURI("image/png", samplePNG);
  struct Case {
    std::string body;
    std::string error;
    std::vector<std::string> photosLeft;  // in the new folder; none: no folder at all
    bool folder;
  };
  // Count and JSON shape are checked before any folder is made. Type and decoding are checked
  // photo by photo after the folder exists, so the photos before the bad one stay.
  const Case cases[] = {
      {R"({"name":"A","photos":[]})", oneToFour, {}, false},
      {R"({"name":"A"})", oneToFour, {}, false},
      {nlohmann::json{{"name", "A"}, {"photos", {jpeg, jpeg, jpeg, jpeg, jpeg}}}.dump(), oneToFour, {}, false},
      {"not json", tooLarge, {}, false},
      {R"({"name":"A","photos":"x"})", tooLarge, {}, false},
      {R"({"name":"A","photos":[1]})", tooLarge, {}, false},
      {nlohmann::json{{"name", "A"}, {"photos", {dataURI("image/webp", sampleJPEG)}}}.dump(), unsupported, {}, true},
      {nlohmann::json{{"name", "A"}, {"photos", {dataURI("video/mp4", sampleJPEG)}}}.dump(), unsupported, {}, true},
      {nlohmann::json{{"name", "A"}, {"photos", {jpeg, png, dataURI("image/jpg", sampleJPEG), png}}}.dump(),
       unsupported, {"1.jpeg", "2.png"}, true},
      {nlohmann::json{{"name", "A"}, {"photos", {jpeg, "data:image/png;base64,iVBO*"}}}.dump(), unsupported, {"1.jpeg"}, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(program.libraryDir());
    HttpAnswer a = program.client().post("/api/products", c.body);
    EXPECT_EQ(a.status, 400) << c.body.substr(0, 80);
    EXPECT_EQ(errorOf(a), c.error) << c.body.substr(0, 80);
    std::vector<std::string> left = tree(program.libraryDir());
    if (!c.folder) {
      EXPECT_TRUE(left.empty()) << c.body.substr(0, 80);
      continue;
    }
    // Once sorted, the product folder comes first, then photos, then its files.
    ASSERT_GE(left.size(), 2u);
    std::string folder = left[0];
    std::vector<std::string> expected = {folder, folder + "/photos"};
    for (const auto& name : c.photosLeft) expected.push_back(folder + "/photos/" + name);
    EXPECT_EQ(left, expected);
  }
  // No refused request is recorded, saved to products.json or passed on to fake.
  EXPECT_EQ(state()["products"].size(), 0u);
  EXPECT_FALSE(fs::exists(program.dataDir() + "/products.json"));
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(CreateProduct, AnswersABodyOverTheLimit) {
  // A well-formed body one byte over 120 MiB: refused for its size alone.
  const size_t limit = size_t(120) << 20;
  std::string head = R"({"name":"Big","photos":["data:image/jpeg;base64,)", tail = R"("]})";
  std::string body = head + std::string(limit + 1 - head.size() - tail.size(), 'A') + tail;
  HttpAnswer a = program.client().post("/api/products", body);
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(errorOf(a), tooLarge);
  // No folder is made, and the next request still gets an answer.
  EXPECT_FALSE(fs::exists(program.libraryDir()));

  // The server is still there for the next request.
  EXPECT_EQ(program.client().get("/api/state").status, 200);
}
