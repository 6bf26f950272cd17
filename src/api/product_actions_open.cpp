/*
 * Opens the product file or folder chosen by the body's "What" member. Unknown or missing choices,
 * and a video with no recorded name, open the product folder itself.
 */
#include "api/product_actions.hpp"
#include "app/files.hpp"
#include "shell/open.hpp"

namespace {
std::string pathToOpen(const Product& p, std::string_view what) {
  if (what == "model") return joinPath(p.Dir, "model.glb");
  if (what == "shots") return joinPath(p.Dir, "store-photos");
  if (what == "video") return p.Video.empty() ? p.Dir : joinPath(p.Dir, p.Video);
  if (what == "renders") return joinPath(p.Dir, "blender");
  return p.Dir;
}
}  // namespace

Response openAction(App&, Request& req, const Product& product) {
  if (!openPath(pathToOpen(product, bodyText(req, "What")))) return writeErr(400, "الملف غير موجود بعد.");
  return actionDone();
}
