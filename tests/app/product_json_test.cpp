/*
 * Checks how Product maps to and from JSON. toJSON writes keys in a fixed order and leaves
 * optional fields out when empty, and writeJSON writes with a one-space indent through a temporary
 * file that does not remain. fromJSON matches keys case-insensitively, ignores unknown keys and
 * reads null lists as empty, but it rejects values of the wrong type, bad timestamps and top-level
 * non-objects. appendJSON writes text directly and must give the same bytes as compactJSON of the
 * tree.
 */
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/files.hpp"
#include "app/json_file.hpp"
#include "support/temp_dir.hpp"

namespace {
Product sample() {
  Product p;
  p.ID = "3fa2c91b0d7e4a55";
  p.Name = "كوب";
  p.Created = *Timestamp::parse("2025-03-07T14:05:09.5+03:00");
  p.Dir = "/docs/Zelvori 3D/كوب - 3fa2c9";
  p.Photos = {"1.jpeg", "2.png"};
  p.Status = "sending";
  return p;
}
}  // namespace

// The first write has no taskId, error, credits, video, render or renderError keys, while queue
// and shots are written even at zero and empty.
TEST(ProductJSON, WritesFieldOrderOmissionsAndOneSpaceIndent) {
  TempDir tmp;
  Product p = sample();
  ordered_json list = ordered_json::array({p.toJSON()});
  ASSERT_TRUE(writeJSON(tmp / "products.json", list));
  EXPECT_EQ(*readFile(tmp / "products.json"),
            "[\n {\n  \"id\": \"3fa2c91b0d7e4a55\",\n  \"name\": \"كوب\",\n"
            "  \"created\": \"2025-03-07T14:05:09.5+03:00\",\n  \"dir\": \"/docs/Zelvori 3D/كوب - 3fa2c9\",\n"
            "  \"photos\": [\n   \"1.jpeg\",\n   \"2.png\"\n  ],\n  \"high\": false,\n  \"status\": \"sending\",\n"
            "  \"progress\": 0,\n  \"queue\": 0,\n  \"shots\": []\n }\n]");
  EXPECT_FALSE(pathExists(tmp / "products.json.tmp"));

  // Once set, the optional fields take fixed places: taskId before status, error and credits after
  // queue, and video, render and renderError after shots.
  p.TaskID = "t1"; p.Error = "e"; p.Credits = 5; p.Video = "video-360.mp4"; p.Render = "failed"; p.RenderErr = "r";
  std::vector<std::string> keys;
  ordered_json full = p.toJSON();
  for (auto& [k, v] : full.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "created", "dir", "photos", "high", "taskId", "status",
                                            "progress", "queue", "error", "credits", "shots", "video", "render",
                                            "renderError"}));
}

TEST(ProductJSON, ReadsLooselyButRefusesWrongTypes) {
  auto p = Product::fromJSON(json::parse(R"({"ID":"a","NAME":"n","photos":null,"shots":null,"progress":7,
                                             "somethingNew":1,"created":"2025-03-07T14:05:09Z"})"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->ID, "a");
  EXPECT_EQ(p->Name, "n");
  EXPECT_TRUE(p->Photos.empty());
  EXPECT_EQ(p->Progress, 7);
  EXPECT_EQ(p->toJSON()["shots"], ordered_json::array());
  for (const char* bad : {R"({"progress":"7"})", R"({"progress":1.5})", R"({"photos":[1]})", R"({"high":"yes"})",
                          R"({"created":"yesterday"})", "[]"})
    EXPECT_FALSE(Product::fromJSON(json::parse(bad))) << bad;
}

// The lone 0xFF byte is replaced by U+FFFD, written as its three UTF-8 bytes.
TEST(ProductJSON, InvalidUtf8IsReplacedWhenWritten) {
  Product p = sample();
  p.Name = "a\xff" "b";
  EXPECT_EQ(compactJSON(p.toJSON()).find("a\xef\xbf\xbd" "b") != std::string::npos, true);
}

// The names cover quotes and backslashes, newline and tab, control and DEL characters, invalid and
// truncated UTF-8, an encoded surrogate, a four-byte emoji and empty text.
TEST(ProductJSON, DirectTextMatchesTheTree) {
  Product p = sample();
  for (std::string name : {"كوب", "quote \" back \\ nl \n tab \t ctl \x01 del \x7f", "bad \xff utf8 \xc3", "\xed\xa0\x80 surrogate",
                           "emoji 😀", ""}) {
    p.Name = name;
    p.Error = name;
    p.TaskID = "t";
    p.Credits = 3;
    std::string direct;
    p.appendJSON(direct);
    EXPECT_EQ(direct, compactJSON(p.toJSON())) << name;
  }
}
