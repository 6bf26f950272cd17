#pragma once
// The glTF 2.0 binary of a finished task: the box, textured with a photo
// whose bytes go into the file unchanged.
#include <string>
#include <string_view>

namespace fake {

// mimeType is "image/jpeg" or "image/png", as the photo was uploaded.
std::string texturedBoxGLB(std::string_view photo, std::string_view mimeType);

}  // namespace fake
