/*
 * Tests of LeanJSON::decode, which keeps long strings as binary placeholders pointing back into
 * the body. restored swaps each placeholder for its text, so the result can be compared with
 * decodeFirstJSON on the same body. The bodies mix long strings with escapes, non-ASCII text,
 * control and invalid bytes, cut-off input, trailing text and empty input. Both decoders must
 * agree on success and on the value.
 */
#include "api/lean_json.hpp"

#include <gtest/gtest.h>

namespace {
// The value with every placeholder replaced by its text, to compare with a
// plain parse of the same body.
json restored(const LeanJSON& doc, const json& v) {
  // text gives a view of the placeholder's characters, which is copied into a string here.
  if (v.is_binary()) return std::string(*doc.text(v));
  if (v.is_array() || v.is_object()) {
    json out = v;
    for (auto it = out.begin(); it != out.end(); ++it) *it = restored(doc, *it);
    return out;
  }
  return v;
}
}  // namespace

TEST(LeanJSON, ReadsBodiesLikeTheParser) {
  const std::string big(5000, 'A'), big2(6000, 'b');
  std::vector<std::string> bodies = {
      R"({"name":"Mug","photos":[")" + big + R"(",")" + big2 + R"("],"high":true})",
      R"({"name":")" + big + R"(","photos":[]})",
      R"({")" + big + R"(":1,"x":")" + big2 + R"("})",
      R"({"photos":["short",")" + big + R"(\n"], "n": null})",
      R"({"a":")" + big + "\xC3\xA9" + R"("})",
      R"(["\")" + big + R"(",")" + big2 + R"("] trailing text)",
      R"({"photos":[")" + big + "\x01" + R"("]})",
      R"({"photos":[")" + big + "\xFF" + R"("]})",
      R"({"photos":[")" + big + R"("})",
      R"({"photos":[")" + big,
      R"({"photos":[)" + big + R"(]})",
      R"({"a" 1 ")" + big + R"("})",
      "",
      "null",
  };
  // A byte that ends a plain run at every place within a word.
  for (size_t at = 0; at < 9; at++)
    for (std::string odd : {"\x01", "\\n", "\xC3\xA9", "\x7F", "\"", "\\\""})
      bodies.push_back(R"({"photos":[")" + big.substr(0, 4096 + at) + odd + big.substr(0, 10) + R"("]})");
  for (const auto& body : bodies) {
    auto doc = LeanJSON::decode(body);
    auto plain = decodeFirstJSON(body);
    std::string shown = body.substr(0, 40) + "...";
    // Either both decoders fail or both succeed. The first 40 bytes of the body are shown on
    // failure.
    ASSERT_EQ(doc.has_value(), plain.has_value()) << shown;
    if (doc) EXPECT_EQ(restored(*doc, doc->value()), *plain) << shown;
  }
}

TEST(LeanJSON, KeepsLongStringsInTheBody) {
  const std::string photo = "data:image/png;base64," + std::string(8000, 'Q');
  const std::string body = R"({"photos":[")" + photo + R"(","tiny"]})";
  auto doc = LeanJSON::decode(body);
  ASSERT_TRUE(doc);
  const json& photos = doc->value()["photos"];
  ASSERT_TRUE(photos[0].is_binary());
  auto text = doc->text(photos[0]);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, photo);
  // Offset 12 is the length of {"photos":[", so the view starts at the photo's first character.
  EXPECT_EQ(text->data(), body.data() + 12);  // a view, not a copy
  // Short strings stay ordinary strings, and text still returns them. A non-string gives no text.
  EXPECT_EQ(doc->text(photos[1]), "tiny");
  EXPECT_FALSE(doc->text(json(3)));
}
