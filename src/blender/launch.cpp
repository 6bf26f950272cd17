/*
 * Opens a product's model in Blender or renders pictures of it. Opening starts Blender with a
 * written helper script and returns at once. Rendering marks the product as working, then a
 * detached thread runs Blender without a window, counts the pictures its script reports and
 * records done or failed on the product, saving the output to a log file when it fails.
 */
#include "blender/launch.hpp"

#include <chrono>
#include <thread>

#include "app/files.hpp"
#include "blender/blender_process.hpp"
#include "blender/elapsed.hpp"
#include "blender/find_blender.hpp"
#include "blender/scripts.hpp"
#include "shell/log.hpp"

namespace {
const char* const notFound = "لم نجد Blender على هذا الجهاز. ثبّته مجانًا من blender.org ثم أعد المحاولة.";
const char* const renderFailed = "فشل التصوير في Blender. التفاصيل في: ";

// The render script prints this once per picture written.
int countMarkers(std::string_view output) {
  // Each search starts one byte after the last hit, so every occurrence is counted.
  int count = 0;
  for (size_t at = output.find("ZELVORI_DONE"); at != std::string_view::npos; at = output.find("ZELVORI_DONE", at + 1))
    count++;
  return count;
}

void followRender(App& app, const std::string& id, const std::string& program, std::vector<std::string> args) {
  auto started = std::chrono::steady_clock::now();
  HiddenRun run = runHidden(program, args);
  int images = countMarkers(run.output);
  logf("blender render {}: {} images in {}, err={}", id, images,
       formatElapsed(std::chrono::steady_clock::now() - started), run.outcome ? "<nil>" : run.outcome.error().text());
  // A zero exit alone is not enough: at least one picture must also have been reported.
  if (run.outcome && images >= 1) {
    app.update(id, [](Product& p) {
      p.Render = statusWord::done;
      p.RenderErr.clear();
    });
    return;
  }
  // Only the output of the latest failed run is kept; a failed write is ignored, and the error
  // text still names the file.
  std::string logFile = joinPath(app.dir, "blender-last.log");
  (void)writePrivateFile(logFile, run.output);
  app.update(id, [&](Product& p) {
    p.Render = statusWord::failed;
    p.RenderErr = renderFailed + logFile;
  });
}
}  // namespace

Result<> blender(App& app, bool render, Product product) {
  std::string program = findBlender();
  if (program.empty()) return fail(notFound);
  std::string model = joinPath(product.Dir, "model.glb");
  if (!render) {
    auto script = writeBlenderScript(app.dir, "open_in_blender.py");
    if (!script) return fail(script.error());
    return startProgram(program, {"--python", *script, "--", model});
  }
  auto script = writeBlenderScript(app.dir, "render_in_blender.py");
  if (!script) return fail(script.error());
  // Set before the thread starts so the product shows as working at once; a failure earlier in
  // this function leaves its render state untouched.
  app.update(product.ID, [](Product& p) {
    p.Render = statusWord::working;
    p.RenderErr.clear();
  });
  // -b runs without a window and --factory-startup ignores the user's settings; the arguments
  // after -- go to the script: the model, then the output folder.
  std::vector<std::string> args{"-b", "--factory-startup", "--python", *script, "--", model, joinPath(product.Dir, "blender")};
  // app is passed by reference, so it must outlive the thread; runProgram keeps the App for the
  // whole process.
  std::thread(followRender, std::ref(app), product.ID, program, std::move(args)).detach();
  return {};
}
