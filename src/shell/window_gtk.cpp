#include "shell/window_gtk.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/instance_lock.hpp"
#include "shell/ask.hpp"
#include "shell/gui_gtk.hpp"
#include "shell/instance_linux.hpp"
#include "shell/log.hpp"
#include "shell/open.hpp"
#include "shell/page_functions.hpp"
#include "shell/splash.hpp"
#include "shell/web_view_gtk.hpp"

namespace {
const std::string windowFailureText = "تعذّر فتح نافذة البرنامج.\nأرسل لنا هذا الملف لنحلّ المشكلة:\n";
const std::string closeQuestion =
    "ما زال هناك منتج قيد التحويل.\nلا تقلق: لن يضيع، سيكمل عند فتح البرنامج مرة أخرى.\n\nهل تريد الإغلاق؟";

struct Host {
  GtkWidget* window = nullptr;
  GtkWidget* view = nullptr;
  std::function<bool()> busy;
  PageFunctions functions;
  guint revealTimer = 0;
  bool revealed = false;
  bool pageLoaded = false;  // by the current web process
  bool closed = false;      // the loop has ended
};

// Called once the failure line is in the log: its watch has shown the user
// the message by then.
[[noreturn]] void endAfterFailure() {
  std::fflush(nullptr);
  std::_Exit(1);
}

void reveal(Host& host) {
  if (host.revealed) return;
  host.revealed = true;
  revealWindow(host.window);
}

gboolean revealLate(gpointer data) {
  auto* host = static_cast<Host*>(data);
  host->revealTimer = 0;
  reveal(*host);
  return G_SOURCE_REMOVE;
}

// A second start asks for the window: back to its restored frame and in
// front. Until revealed it stays behind the splash.
void bringForward(Host& host) {
  if (host.closed || !host.revealed) return;
  GtkWindow* w = GTK_WINDOW(host.window);
  gtk_window_deiconify(w);
  gtk_window_unmaximize(w);
  gtk_window_present(w);
}

gboolean confirmClose(GtkWidget* window, GdkEvent*, gpointer data) {
  auto* host = static_cast<Host*>(data);
  if (!host->busy()) return FALSE;
  bool close = ask(window, closeQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
  return close ? FALSE : TRUE;
}

gboolean focusPage(GtkWidget*, GdkEvent*, gpointer data) {
  gtk_widget_grab_focus(static_cast<Host*>(data)->view);
  return FALSE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<Host*>(data)->pageLoaded = true;
}

// A web process that had shown the page is replaced by reloading it; one
// that never got that far cannot make the page at all.
void onWebProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* host = static_cast<Host*>(data);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "crashed";
  if (!host->pageLoaded) {
    logf("Creating controller: the web view's process {} before the page loaded", why);
    endAfterFailure();
  }
  host->pageLoaded = false;
  logf("the page's web process {}; reloading the page", why);
  webkit_web_view_reload(view);
}

void onDestroy(GtkWidget*, gpointer data) {
  static_cast<Host*>(data)->window = nullptr;
  gtk_main_quit();
}

void makeWindow(Host& host) {
  host.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(host.window);
  gtk_window_set_title(w, "Zelvori 3D");
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_window_set_wmclass(w, "webview", "webview");
  G_GNUC_END_IGNORE_DEPRECATIONS
  GdkGeometry hints{};
  hints.min_width = 760;
  hints.min_height = 600;
  gtk_window_set_geometry_hints(w, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(host.window), host.view);
  g_signal_connect(host.window, "delete-event", G_CALLBACK(confirmClose), &host);
  g_signal_connect(host.window, "focus-in-event", G_CALLBACK(focusPage), &host);
  g_signal_connect(host.window, "destroy", G_CALLBACK(onDestroy), &host);
  g_signal_connect(host.view, "load-changed", G_CALLBACK(onLoadChanged), &host);
  g_signal_connect(host.view, "web-process-terminated", G_CALLBACK(onWebProcessEnded), &host);
}

// Only the lock's holder answers: a run that went on without the lock must
// not take the socket from the one that has it.
void listenForSecondStarts(const std::shared_ptr<Host>& host) {
  if (!holdsInstanceLock()) return;
  auto served = serveShowRequests([host] { postToMainThread([host] { bringForward(*host); }); });
  if (!served) logf("{}", served.error());
}
}  // namespace

void runWindow(const std::string& url, const std::function<bool()>& busy) {
  startSplash("جارٍ فتح البرنامج...");
  if (!startGtk()) {
    logLine("the window could not be created");
    ask(nullptr, windowFailureText + logPath(), MB_ICONWARNING);
    return;
  }
  auto host = std::make_shared<Host>();
  host->busy = busy;
  host->functions.appReady = [h = host.get()] { reveal(*h); };
  host->functions.openExternal = [](const char* address) {
    if (opensInBrowser(address)) openInBrowser(address);
  };
  auto view = makeWebView(&host->functions);
  if (!view) {
    logf("Creating environment: {}", view.error());
    endAfterFailure();
  }
  host->view = *view;
  makeWindow(*host);
  listenForSecondStarts(host);
  host->revealTimer = g_timeout_add(20000, revealLate, host.get());
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(host->view), url.c_str());
  gtk_main();
  host->closed = true;
  if (host->revealTimer) g_source_remove(host->revealTimer);
}
