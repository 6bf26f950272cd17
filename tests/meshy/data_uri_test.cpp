/*
 * These tests check the conversion between data URIs and bytes. decodeDataURI returns the media
 * type and the decoded bytes. decodeDataURIInPlace must agree with it on every input while
 * decoding inside the string it is given. photosAsDataURIs reads a product's photos from its
 * photos folder and encodes each one as a data URI, keeping the list order.
 */
#include "meshy/data_uri.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/base64.hpp"
#include "app/files.hpp"
#include "support/temp_dir.hpp"

// Only the exact lowercase prefix "data:<type>;base64," for JPEG, PNG, MP4 or WebM is accepted.
// Extra parameters, a leading space, a missing ";base64" or an empty text all give "unsupported
// file".
TEST(DecodeDataURI, AcceptsExactlyTheFourTypes) {
  const std::string payload = base64Encode("photo");
  struct Case {
    std::string text;
    std::string type;  // "" when refused as "unsupported file"
  };
  const Case cases[] = {
      {"data:image/jpeg;base64," + payload, "image/jpeg"},
      {"data:image/png;base64," + payload, "image/png"},
      {"data:video/mp4;base64," + payload, "video/mp4"},
      {"data:video/webm;base64," + payload, "video/webm"},
      {"data:image/jpg;base64," + payload, ""},
      {"data:image/webp;base64," + payload, ""},
      {"DATA:image/png;base64," + payload, ""},
      {"data:image/PNG;base64," + payload, ""},
      {" data:image/png;base64," + payload, ""},
      {"data:image/png;charset=utf-8;base64," + payload, ""},
      {"data:image/png;name=a.png;base64," + payload, ""},
      {"data:image/png," + payload, ""},
      {"data:image/pngx;base64," + payload, ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto r = decodeDataURI(c.text);
    // A copy is used because the in-place decoder works on the string it receives.
    std::string spent = c.text;
    EXPECT_EQ(decodeDataURIInPlace(spent).has_value(), !c.type.empty()) << c.text;
    if (c.type.empty()) {
      ASSERT_FALSE(r) << c.text;
      EXPECT_EQ(r.error().text(), "unsupported file") << c.text;
    } else {
      ASSERT_TRUE(r) << c.text;
      EXPECT_EQ(r->mediaType, c.type);
      EXPECT_EQ(r->bytes, "photo");
    }
  }
}

// CR and LF are skipped but a space is not. Error offsets count from the start of the payload: "*"
// at 7, the space at 4, an unpadded end at 7, and data after "=" at 8.
TEST(DecodeDataURI, DecodesThePayload) {
  const std::string prefix = "data:image/png;base64,";
  struct Case {
    std::string payload;
    std::string bytes;  // expected when error is empty
    std::string error;
  };
  const Case cases[] = {
      {"", "", ""},
      {"aGVsbG8gd29ybGQ=", "hello world", ""},
      {"aGVs\r\nbG8g\nd29y\rbGQ=", "hello world", ""},
      {"aGVsbG8*d29ybGQ=", "", "illegal base64 data at input byte 7"},
      {"aGVs bG8=", "", "illegal base64 data at input byte 4"},
      {"aGVsbG8", "", "illegal base64 data at input byte 7"},
      {"aGVsbG8=aGVs", "", "illegal base64 data at input byte 8"},
  };
  for (const auto& c : cases) {
    auto r = decodeDataURI(prefix + c.payload);
    std::string spent = prefix + c.payload;
    auto inPlace = decodeDataURIInPlace(spent);
    if (c.error.empty()) {
      ASSERT_TRUE(r) << c.payload << ": " << r.error().text();
      EXPECT_EQ(r->bytes, c.bytes);
      ASSERT_TRUE(inPlace);
      EXPECT_EQ(inPlace->mediaType, "image/png");
      EXPECT_EQ(inPlace->bytes, c.bytes);
    } else {
      ASSERT_FALSE(r) << c.payload;
      EXPECT_EQ(r.error().text(), c.error);
      ASSERT_FALSE(inPlace);
      EXPECT_EQ(inPlace.error().text(), c.error);
    }
  }
}

TEST(DecodeDataURI, RoundTripsLargeBinary) {
  // 3 << 20 is 3,145,728 bytes of varied binary.
  std::string bytes(3 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 131 + (i >> 9));
  std::string uri = "data:image/jpeg;base64," + base64Encode(bytes);
  auto r = decodeDataURI(uri);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->bytes == bytes);
  auto inPlace = decodeDataURIInPlace(uri);
  ASSERT_TRUE(inPlace);
  EXPECT_TRUE(inPlace->bytes == bytes);
  // "data:image/jpeg;base64," is 23 characters long, so the decoded bytes begin in the same buffer
  // exactly where the payload began.
  EXPECT_EQ(inPlace->bytes.data(), uri.data() + 23);
}

// The type comes from the file extension, and PNG matches in either case. Any other extension,
// even ".pngx", is sent as JPEG.
TEST(PhotosAsDataURIs, TypesByNameInPhotoOrder) {
  TempDir dir;
  std::filesystem::create_directories(dir / "photos");
  Product p;
  p.Dir = dir.str();
  p.Photos = {"1.PNG", "2.jpeg", "3.png", "4.pngx"};
  for (const auto& name : p.Photos) ASSERT_TRUE(writeFile(dir / ("photos/" + name), "bytes of " + name));

  auto uris = photosAsDataURIs(p);
  ASSERT_TRUE(uris) << uris.error().text();
  EXPECT_EQ(*uris, (std::vector<std::string>{
                       "data:image/png;base64," + base64Encode("bytes of 1.PNG"),
                       "data:image/jpeg;base64," + base64Encode("bytes of 2.jpeg"),
                       "data:image/png;base64," + base64Encode("bytes of 3.png"),
                       "data:image/jpeg;base64," + base64Encode("bytes of 4.pngx"),
                   }));

  // A missing photo fails the whole call, and the error names that photo's path.
  std::filesystem::remove(dir / "photos/2.jpeg");
  auto missing = photosAsDataURIs(p);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find(dir / "photos/2.jpeg"), std::string::npos) << missing.error().text();
}
