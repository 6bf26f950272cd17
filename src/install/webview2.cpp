/*
 * Detects the WebView2 runtime and, with the user's consent, installs it. Detection reads the "pv"
 * version from either client key. Installation downloads the bootstrapper, checks who signed it,
 * runs it with /install and deletes it.
 */
#include "install/webview2.hpp"

#include "app/files.hpp"
#include "shell/ask.hpp"
#include "shell/log.hpp"

namespace {
struct Location {
  RegistryRoot root;
  const char* key;
};

// Machine-wide first, then a runtime installed for this user only.
constexpr Location locations[] = {
    {RegistryRoot::localMachine,
     "SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {RegistryRoot::currentUser, "Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
};
}  // namespace

bool webView2Installed(Registry& registry) {
  for (const auto& at : locations) {
    Result<std::string> version;
    {
      auto key = registry.open(at.root, at.key);
      if (!key) continue;
      version = (*key)->text("pv");
    }
    // "0.0.0.0" is what a removed runtime leaves behind.
    if (version && !version->empty() && *version != "0.0.0.0") {
      logf("WebView2 {}", *version);
      return true;
    }
  }
  return false;
}

bool ensureWebView2(WebView2System& system) {
  // When the runtime is already present, the user is never asked anything.
  if (webView2Installed(system.registry())) return true;
  logLine("WebView2 is missing");
  if (system.ask(webView2Question, MB_YESNO | MB_ICONINFORMATION) != IDYES) return false;
  // A failed install is only logged, and the second detection decides the result.
  if (auto installed = installWebView2(system); !installed) logf("WebView2 install: {}", installed.error());
  // The installer may report failure and still have registered the runtime.
  if (webView2Installed(system.registry())) return true;
  system.ask(webView2StillMissing, MB_ICONWARNING);
  return false;
}

Result<> installWebView2(WebView2System& system) {
  auto answer = system.get(webView2Bootstrapper, webView2DownloadTimeout);
  if (!answer) return fail(answer.error());
  std::unique_ptr<Download> download = std::move(*answer);
  // Any status other than 200 fails before anything is saved.
  if (download->status() != 200) return fail(fmt::format("download: HTTP {}", download->status()));
  std::string setup = joinPath(system.tempFolder(), webView2SetupName);
  if (auto saved = download->saveTo(setup); !saved) return saved;
  download.reset();
  // A downloaded program runs only when Microsoft signed it.
  Result<> ran = system.checkPublisher(setup);
  // The setup runs only when the publisher check passes. It is deleted either way, and the error
  // from the check or the run is returned.
  if (ran) ran = system.run(setup, {"/install"});
  // The result of the removal is ignored.
  system.removeFile(setup);
  return ran;
}
