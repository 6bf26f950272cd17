#pragma once
// The multi-image-to-3d creation body, checked the way the service checks
// it: exact member names, known values, images as base64 data URIs.
#include <set>
#include <string>
#include <string_view>

#include "app/result.hpp"

namespace fake {

struct TaskBody {
  std::string photo;     // first image, decoded
  std::string mimeType;  // its media type
  std::set<std::string> formats;  // "target_formats", all when absent
};

// The error's text is the "message" of the 400 answer.
Result<TaskBody> parseTaskBody(std::string_view body);

}  // namespace fake
