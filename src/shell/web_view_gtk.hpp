#pragma once
// The web view of the main window: its storage in the data folder, the
// developer tools, and the page functions appReady and openExternal.
#include <functional>

#include "app/result.hpp"

typedef struct _GtkWidget GtkWidget;

struct PageFunctions {
  std::function<void()> appReady;
  std::function<void(const char* address)> openExternal;  // text arguments only
};

// Fails when the web view's storage cannot be made.
Result<GtkWidget*> makeWebView(PageFunctions* functions);
