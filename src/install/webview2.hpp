#pragma once
// The check for Microsoft's WebView2 runtime before the Windows window opens,
// and its installation on request.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/result.hpp"
#include "install/registry.hpp"

inline constexpr char webView2Question[] =
    "يحتاج Zelvori 3D مكوّنًا مجانيًا من Microsoft لفتح نافذته (WebView2).\nهل تريد تثبيته الآن؟";
inline constexpr char webView2StillMissing[] = "لم يكتمل تثبيت مكوّن WebView2. تحقق من الإنترنت ثم أعد فتح Zelvori 3D.";
inline constexpr char webView2Bootstrapper[] = "https://go.microsoft.com/fwlink/p/?LinkId=2124703";
inline constexpr char webView2SetupName[] = "MicrosoftEdgeWebview2Setup.exe";
inline constexpr std::chrono::seconds webView2DownloadTimeout{180};

// An HTTP answer whose body is still to be read; destroying it closes the body.
class Download {
 public:
  virtual ~Download() = default;
  virtual int status() const = 0;
  // Creates or replaces path and copies the whole body into it.
  virtual Result<> saveTo(const std::string& path) = 0;
};

class WebView2System {
 public:
  virtual ~WebView2System() = default;
  virtual Registry& registry() = 0;
  virtual int ask(const std::string& text, unsigned flags) = 0;
  // GET that follows redirects; timeout covers the whole request.
  virtual Result<std::unique_ptr<Download>> get(const std::string& address, std::chrono::seconds timeout) = 0;
  virtual std::string tempFolder() = 0;
  // Succeeds when the file carries a valid code signature of Microsoft.
  virtual Result<> checkPublisher(const std::string& path) = 0;
  // Runs the program and waits; an error unless it ends with status 0.
  virtual Result<> run(const std::string& path, const std::vector<std::string>& args) = 0;
  virtual void removeFile(const std::string& path) = 0;
};

// True when a usable runtime version is registered for the machine or the user.
bool webView2Installed(Registry& registry);
// True when the runtime is there, at once or after installing it on request.
bool ensureWebView2(WebView2System& system);
// Downloads Microsoft's bootstrapper, runs it and deletes it.
Result<> installWebView2(WebView2System& system);
