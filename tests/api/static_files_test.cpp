/*
 * Tests contentType, which picks a MIME type from the file extension regardless of case and
 * otherwise sniffs the first bytes of the file, and the pair that formats and parses HTTP dates.
 */
#include "api/static_files.hpp"

#include <gtest/gtest.h>

TEST(ContentType, ByExtensionThenByContent) {
  struct Case {
    std::string name, head, type;
  } cases[] = {
      {"model.glb", "", "model/gltf-binary"},
      {"x/01-front.PNG", "", "image/png"},
      {"v.webm", "", "video/webm"},
      {"fonts.css", "", "text/css; charset=utf-8"},
      {"model-viewer.LICENSE", "Apache License", "text/plain; charset=utf-8"},
      {"noext", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"noext", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"noext", std::string("\0\0\0\x18" "ftypisom", 12), "video/mp4"},
      {"noext", std::string("\x01\x02", 2), "application/octet-stream"},
      {"dir.d/file", "<!doctype html>", "text/html; charset=utf-8"},
  };
  // A file with no extension is typed by its head. A dot in a folder name, as in dir.d/file, does
  // not count as an extension.
  for (auto& c : cases) EXPECT_EQ(contentType(c.name, c.head), c.type) << c.name;
}

TEST(HttpDate, RoundTrips) {
  EXPECT_EQ(httpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777);
  // Text that cannot be parsed gives 0 rather than an error.
  EXPECT_EQ(parseHttpDate("yesterday"), 0);
}
