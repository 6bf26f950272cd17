#include "api/routes.hpp"
#include "app/files.hpp"
#include "shell/open.hpp"

Response openOutput(App& app) {
  (void)makeDirs(app.outDir, 0755);
  (void)openPath(app.outDir);
  return writeOK(R"({"ok":true})");
}

Response openExternal(Request& req) {
  std::string url;
  if (req.readBody) {
    if (auto body = req.readBody(1 << 20)) {
      if (auto doc = decodeFirstJSON(*body)) (void)readField(*doc, "URL", url);
    }
  }
  // Only web pages over https: never another scheme or a local path.
  if (url.starts_with("https://")) openInBrowser(url);
  return writeOK(R"({"ok":true})");
}
