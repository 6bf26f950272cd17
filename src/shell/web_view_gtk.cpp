/*
 * Builds the GTK web view for the main window: a web context whose storage, cache and cookies live
 * in a private folder under the data directory, and a content manager that injects appReady and
 * openExternal into each top-frame document. Calls from the page arrive as WebKit script messages,
 * and their handlers forward them to the caller's PageFunctions. That struct is read on every
 * message, so it has to outlive the view. makeWebView builds the context first and builds nothing
 * else if the context's folder cannot be made.
 */
#include "shell/web_view_gtk.hpp"

#include <webkit2/webkit2.h>

#include "app/files.hpp"
#include "app/paths.hpp"

namespace {
// Every document gets the two functions as promises that settle once the
// program has run them.
constexpr const char* pageFunctionsScript = R"((() => {
  const call = (name, value) => window.webkit.messageHandlers[name].postMessage(value).then(() => undefined);
  window.appReady = () => call('appReady', null);
  window.openExternal = (address) => call('openExternal', address === undefined ? null : address);
})();)";

gboolean onAppReady(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*, gpointer data) {
  static_cast<PageFunctions*>(data)->appReady();
  return TRUE;
}

gboolean onOpenExternal(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer data) {
  // Anything but a string is dropped before openExternal runs, including the null sent for an
  // undefined argument.
  if (!jsc_value_is_string(value)) return TRUE;
  // jsc_value_to_string returns a new copy that is released with g_free right after the call, so
  // openExternal must not keep the pointer.
  char* address = jsc_value_to_string(value);
  static_cast<PageFunctions*>(data)->openExternal(address);
  g_free(address);
  return TRUE;
}

WebKitUserContentManager* pageFunctionsFor(PageFunctions* functions) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // The detail after '::' limits each connection to messages sent under that handler name.
  g_signal_connect(manager, "script-message-with-reply-received::appReady", G_CALLBACK(onAppReady), functions);
  g_signal_connect(manager, "script-message-with-reply-received::openExternal", G_CALLBACK(onOpenExternal), functions);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "appReady", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "openExternal", nullptr);
  WebKitUserScript* script =
      webkit_user_script_new(pageFunctionsScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  return manager;
}

// Storage, cache and cookies under the data folder, kept between runs.
Result<WebKitWebContext*> webContext() {
  std::string dir = joinPath(dataDir(), "WebView2");
  // With 0700 only the owner can read the folder; a failure here returns before any WebKit object
  // exists.
  if (auto made = makeDirs(dir, 0700); !made) return fail(made.error());
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", dir.c_str(), "base-cache-directory", joinPath(dir, "cache").c_str(), nullptr);
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               joinPath(dir, "cookies.sqlite").c_str(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}
}  // namespace

Result<GtkWidget*> makeWebView(PageFunctions* functions) {
  auto context = webContext();
  if (!context) return fail(context.error());
  WebKitUserContentManager* manager = pageFunctionsFor(functions);
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", *context, "user-content-manager", manager, nullptr));
  g_object_unref(manager);  // the view keeps its own reference; the context lives for the process
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), TRUE);
  return view;
}
