// Store photos and the 360-degree video posted to the real program.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/base64.hpp"
#include "product_library.hpp"

namespace fs = std::filesystem;

namespace {
const std::string mug = "3fa2c91b0d7e4a55";

// Builds a base64 data URI; the route takes the type from the URI, so the type need not match the
// bytes.
std::string dataURI(const std::string& type, const std::string& bytes) {
  return "data:" + type + ";base64," + base64Encode(bytes);
}

// These entry keys are capitalized; the video checks show that a lowercase key is accepted too.
json file(const std::string& name, const std::string& data) { return {{"Name", name}, {"Data", data}}; }

std::string shotsBody(const std::vector<json>& files) { return json{{"files", files}}.dump(); }

// A product that has an earlier capture: one store photo and an MP4 video.
struct CapturedLibrary : ProductLibrary {
  std::string dir, photos;
  // The earlier capture records one photo and an MP4 video, but only the photos are written.
  // 08-bottom.png is on disk without being in the list, and no video file exists.
  CapturedLibrary() {
    json entry = ProductLibrary::entry(mug, "done");
    entry["shots"] = {"01-front.png"};
    entry["video"] = "video-360.mp4";
    dir = entry["dir"];
    photos = dir + "/store-photos";
    fs::create_directories(photos);
    EXPECT_TRUE(writeFile(photos + "/01-front.png", "old front"));
    EXPECT_TRUE(writeFile(photos + "/08-bottom.png", "old bottom"));
    write({entry});
    start();
  }
  // A missing file reads as "<missing>", so a failed comparison shows which file is absent.
  std::string read(const std::string& path) { return readFile(path).value_or("<missing>"); }
};
}  // namespace

TEST(StorePhotos, WritesEachFileUnderItsLastNameAndRecordsTheList) {
  CapturedLibrary lib;
  // Names with folders or a drive are cut to their last element and written into store-photos. An
  // empty payload gives an empty file.
  HttpAnswer a = lib.act(mug, "shots",
                         shotsBody({file("01-front.png", dataURI("image/png", "new front")),
                                    file("C:\\Users\\me\\01-front-white.jpg", dataURI("image/jpeg", "white")),
                                    file("../../02-angle.png", dataURI("image/png", "")),
                                    file("shots/03-side.webm", dataURI("video/webm", "webm bytes"))}));
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, okBody());
  std::vector<std::string> names{"01-front.png", "01-front-white.jpg", "02-angle.png", "03-side.webm"};
  // The shots list becomes exactly the posted names in order, both in the state answer and in
  // products.json.
  EXPECT_EQ(lib.product(mug)["shots"], names);
  EXPECT_EQ(lib.saved()[0]["shots"], names);
  EXPECT_EQ(lib.read(lib.photos + "/01-front.png"), "new front");
  EXPECT_EQ(lib.read(lib.photos + "/01-front-white.jpg"), "white");
  EXPECT_EQ(lib.read(lib.photos + "/02-angle.png"), "");
  EXPECT_EQ(lib.read(lib.photos + "/03-side.webm"), "webm bytes");
  EXPECT_EQ(lib.read(lib.photos + "/08-bottom.png"), "old bottom");  // earlier captures stay
  // The ../../ prefix did not carry the file out of store-photos into the product folder.
  EXPECT_FALSE(fs::exists(lib.dir + "/02-angle.png"));

  // An empty list, null files, a missing files key or a null body each count as zero files and
  // clear the list.
  for (std::string empty : {R"({"files":[]})", R"({"files":null})", "{}", "null"}) {
    EXPECT_EQ(lib.act(mug, "shots", empty).body, okBody()) << empty;
    EXPECT_EQ(lib.product(mug)["shots"], json::array()) << empty;
  }
}

TEST(StorePhotos, MakesTheFolderWhenItIsMissing) {
  CapturedLibrary lib;
  fs::remove_all(lib.photos);
  // With store-photos gone, the write creates it again.
  EXPECT_EQ(lib.act(mug, "shots", shotsBody({file("01-front.png", dataURI("image/png", "png"))})).body, okBody());
  EXPECT_EQ(lib.read(lib.photos + "/01-front.png"), "png");
}

TEST(StorePhotos, StopsAtARefusedEntryKeepingWhatWasWritten) {
  CapturedLibrary lib;
  const std::string ok = dataURI("image/png", "ok");
  struct Case {
    std::string what;
    json third;
  } cases[] = {
      {"image/jpg", file("03.jpg", dataURI("image/jpg", "x"))},
      {"image/webp", file("03.webp", dataURI("image/webp", "x"))},
      {"capital prefix", file("03.png", "DATA:image/png;base64,eA==")},
      {"parameter", file("03.png", "data:image/png;name=a;base64,eA==")},
      {"bad base64", file("03.png", "data:image/png;base64,e@==")},
      {"no data", file("03.png", "")},
      {"empty name", file("", ok)},
      {"dot", file("shots/.", ok)},
      {"dot dot", file("shots/..", ok)},
      {"only separators", file("\\/", ok)},
      {"drive only", file("C:\\", ok)},
      {"nul byte", file(std::string("03.png\0.txt", 11), ok)},
      {"no name", json{{"Data", ok}}},
      {"null entry", nullptr},
  };
  // Refused cases: image/jpg and image/webp, a capitalized prefix or an extra parameter, bad
  // base64, empty data, names that reduce to an unusable name, and entries with no name or that
  // are not objects.
  for (const auto& c : cases) {
    fs::remove_all(lib.photos);
    // The first two entries are valid, so each case shows what remains after the third is refused:
    // both files written, nothing else, and the recorded list unchanged.
    HttpAnswer a = lib.act(mug, "shots", shotsBody({file("01-front.png", ok), file("sub\\02-angle.png", ok), c.third}));
    EXPECT_EQ(a.status, 400) << c.what;
    EXPECT_EQ(a.body, errorBody("bad file")) << c.what;
    EXPECT_EQ(lib.read(lib.photos + "/01-front.png"), "ok") << c.what;
    EXPECT_EQ(lib.read(lib.photos + "/02-angle.png"), "ok") << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(lib.photos), fs::directory_iterator()), 2) << c.what;
    EXPECT_EQ(lib.product(mug)["shots"], json::array({"01-front.png"})) << c.what;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(lib.dir), fs::directory_iterator()), 2);  // photos, store-photos
}

TEST(StorePhotos, RefusesBodiesOfAnotherShape) {
  CapturedLibrary lib;
  std::string ok = dataURI("image/png", "ok");
  for (std::string body : {std::string("not json"), std::string("[]"), std::string(R"({"files":"x"})"),
                           std::string(R"({"files":[3]})"), R"({"files":[{"Name":5,"Data":")" + ok + R"("}]})",
                           R"({"files":[{"Name":"a.png","Data":["x"]}]})" + std::string()}) {
    // A body that is not an object holding a files array of objects with string fields gets bad
    // request rather than bad file, and changes nothing.
    HttpAnswer a = lib.act(mug, "shots", body);
    EXPECT_EQ(a.status, 400) << body;
    EXPECT_EQ(a.body, errorBody("bad request")) << body;
  }
  EXPECT_EQ(lib.product(mug)["shots"], json::array({"01-front.png"}));
}

TEST(StorePhotos, TakesBodiesUpTo200MiB) {
  CapturedLibrary lib;
  std::string body = shotsBody({file("big.png", dataURI("image/png", "big"))});
  // 209715200 bytes is exactly 200 MiB. The body padded to that size is accepted, and one byte
  // more is refused.
  body.resize(209715200, ' ');  // white space after the value is read and ignored
  EXPECT_EQ(lib.act(mug, "shots", body).body, okBody());
  body += ' ';
  HttpAnswer over = lib.act(mug, "shots", body);
  EXPECT_EQ(over.status, 400);
  EXPECT_EQ(over.body, errorBody("bad request"));
  // The refused body left in place the list from the accepted one.
  EXPECT_EQ(lib.product(mug)["shots"], json::array({"big.png"}));
}

TEST(StorePhotos, AnswersAWriteFailureWithItsText) {
  CapturedLibrary lib;
  fs::remove_all(lib.photos);
  // A plain file stands where store-photos belongs, so opening a path inside it fails.
  ASSERT_TRUE(writeFile(lib.photos, "a file where the folder belongs"));
  HttpAnswer a = lib.act(mug, "shots", shotsBody({file("01-front.png", dataURI("image/png", "png"))}));
  EXPECT_EQ(a.status, 500);
  // The error text is "open", the path and the system's message, and the recorded list does not
  // change.
  EXPECT_EQ(a.body, errorBody("open " + lib.photos + "/01-front.png: Not a directory"));
  EXPECT_EQ(lib.product(mug)["shots"], json::array({"01-front.png"}));
}

TEST(Video, NamesTheFileByItsContainer) {
  CapturedLibrary lib;
  // The file name follows the data URI type: webm here.
  EXPECT_EQ(lib.act(mug, "video", json{{"Data", dataURI("video/webm", "webm")}}.dump()).body, okBody());
  EXPECT_EQ(lib.read(lib.dir + "/video-360.webm"), "webm");
  EXPECT_EQ(lib.product(mug)["video"], "video-360.webm");
  EXPECT_EQ(lib.saved()[0]["video"], "video-360.webm");

  // The key is matched regardless of case. The mp4 payload goes to video-360.mp4 and becomes the
  // recorded video.
  EXPECT_EQ(lib.act(mug, "video", json{{"data", dataURI("video/mp4", "mp4")}}.dump()).body, okBody());
  EXPECT_EQ(lib.read(lib.dir + "/video-360.mp4"), "mp4");
  EXPECT_EQ(lib.read(lib.dir + "/video-360.webm"), "webm");  // the other container stays
  EXPECT_EQ(lib.product(mug)["video"], "video-360.mp4");
}

TEST(Video, RefusesWhatIsNoVideo) {
  CapturedLibrary lib;
  struct Case {
    std::string body, error;
  } cases[] = {
      {json{{"Data", dataURI("image/png", "png")}}.dump(), "bad video"},
      {json{{"Data", dataURI("image/jpeg", "jpeg")}}.dump(), "bad video"},
      {json{{"Data", dataURI("video/ogg", "ogg")}}.dump(), "bad video"},
      {json{{"Data", "data:video/mp4;base64,!!!!"}}.dump(), "bad video"},
      {"{}", "bad video"},
      {"not json", "bad request"},
      {"[]", "bad request"},
      {R"({"Data":5})", "bad request"},
  };
  // Only video/webm and video/mp4 with valid base64 pass. A missing Data gives bad video, while a
  // body that is not an object with string Data gives bad request.
  for (const auto& c : cases) {
    HttpAnswer a = lib.act(mug, "video", c.body);
    EXPECT_EQ(a.status, 400) << c.body;
    EXPECT_EQ(a.body, errorBody(c.error)) << c.body;
  }
  EXPECT_EQ(lib.product(mug)["video"], "video-360.mp4");
  // The refusals write nothing: the recorded mp4 name stays and no mp4 file appears.
  EXPECT_FALSE(fs::exists(lib.dir + "/video-360.mp4"));
}

TEST(Video, TakesBodiesUpTo300MiBAndReportsWriteFailures) {
  CapturedLibrary lib;
  std::string body = json{{"Data", dataURI("video/mp4", "mp4")}}.dump();
  // 314572800 bytes is 300 MiB, the limit for video bodies.
  body.resize(314572800, ' ');
  EXPECT_EQ(lib.act(mug, "video", body).body, okBody());
  body += ' ';
  EXPECT_EQ(lib.act(mug, "video", body).body, errorBody("bad request"));

  // Unlike store-photos, the product folder is not made again. With it gone, the write fails with
  // 500 and the record keeps the mp4.
  fs::remove_all(lib.dir);
  HttpAnswer a = lib.act(mug, "video", json{{"Data", dataURI("video/webm", "webm")}}.dump());
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(a.body, errorBody("open " + lib.dir + "/video-360.webm: No such file or directory"));
  EXPECT_EQ(lib.product(mug)["video"], "video-360.mp4");
}
