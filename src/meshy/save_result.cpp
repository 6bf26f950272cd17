/*
 * Saves a finished task's files into the product folder. The glb model is required, and a failure
 * there fails the save. The usdz model and the thumbnail are optional, and their failures are only
 * logged. All three downloads share one client.
 */
#include "meshy/save_result.hpp"

#include "app/files.hpp"
#include "meshy/download.hpp"
#include "meshy/meshy.hpp"
#include "shell/log.hpp"

namespace {
std::string urlOf(const MeshyTask& task, const std::string& format) {
  auto it = task.ModelURLs.find(format);
  return it == task.ModelURLs.end() ? "" : it->second;
}
}  // namespace

Result<> saveResult(const Context& ctx, const std::string& dir, const MeshyTask& task) {
  std::string glb = urlOf(task, "glb");
  if (glb.empty()) return fail("no glb in result");
  auto client = downloadClient();
  // Returning here skips the optional files.
  if (auto r = download(ctx, *client, glb, joinPath(dir, "model.glb")); !r) return r;
  if (std::string usdz = urlOf(task, "usdz"); !usdz.empty())
    if (auto r = download(ctx, *client, usdz, joinPath(dir, "model.usdz")); !r) logf("usdz: {}", r.error());
  if (!task.ThumbnailURL.empty())
    if (auto r = download(ctx, *client, task.ThumbnailURL, joinPath(dir, "preview.png")); !r)
      logf("thumbnail: {}", r.error());
  return {};
}
