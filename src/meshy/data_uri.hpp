#pragma once
// Photos travel as data URIs both ways: to Meshy inside the task request,
// and from the page into the product folder.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/product.hpp"
#include "app/result.hpp"

struct DataURI {
  std::string mediaType;  // image/jpeg, image/png, video/mp4 or video/webm
  std::string bytes;
};

// Accepts exactly "data:" + one of the four media types + ";base64," at the
// very start (letter case counts, no parameters), then standard base64 in
// which line breaks are skipped.
Result<DataURI> decodeDataURI(std::string_view text);

struct DataURIView {
  std::string mediaType;
  std::string_view bytes;  // inside the decoded text
};
// decodeDataURI over text's own memory, for photos too large to copy: the
// bytes land at the start of the payload and the text is spent.
Result<DataURIView> decodeDataURIInPlace(std::span<char> text);

// One data URI per stored photo of p, in its order: image/png for a name
// ending in ".png" in any case, image/jpeg for any other.
Result<std::vector<std::string>> photosAsDataURIs(const Product& p);
