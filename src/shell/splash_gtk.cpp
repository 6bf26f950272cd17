/*
 * Shows the GTK start-up splash: an undecorated, always-on-top window drawn with cairo, centred on
 * the primary monitor and repainted every 33 ms so the bar moves. The status text lives under
 * textMu, so any thread can change it. splashUp and splashWindow live under splashMu, which lets
 * closeSplash on any thread coordinate with startSplash on the main thread. Each Splash record
 * belongs to its window: the destroy handler stops the timer and frees the record, so nothing may
 * touch it once the window is destroyed.
 */
#include <gtk/gtk.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "shell/gui_gtk.hpp"
#include "shell/icon_gtk.hpp"
#include "shell/log.hpp"
#include "shell/splash.hpp"
#include "shell/splash_layout.hpp"

namespace {
// Guards splashText, which is written by any thread and read on every paint.
std::mutex textMu;
std::string splashText;

// splashUp is set from the moment a splash is asked for until closeSplash,
// even when its window could not be made; splashWindow is that window.
std::mutex splashMu;
GtkWidget* splashWindow = nullptr;
bool splashUp = false;

// Per-window state shared by the draw, tick and destroy callbacks, and freed by dropSplash.
struct Splash {
  SplashLayout layout;
  // The moment the splash was made, in microseconds; the bar's position is measured from it.
  gint64 startUs = g_get_monotonic_time();
  GdkPixbuf* icon = nullptr;
  GtkWidget* area = nullptr;
  // Source id of the 33 ms redraw timeout, removed on destroy.
  guint timer = 0;
  // Set by the first paint; drawFirstPicture waits for it.
  bool drawn = false;
};

std::string currentText() {
  std::lock_guard lock(textMu);
  return splashText;
}

int displayDpi() {
  GdkScreen* screen = gdk_screen_get_default();
  // A resolution of -1 (unset) becomes 0, which scaleLength treats as unscaled 96-DPI lengths.
  double dpi = screen ? gdk_screen_get_resolution(screen) : -1;
  return dpi > 0 ? static_cast<int>(dpi) : 0;
}

PixelRect primaryScreen() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Falls back to the first monitor when none is marked primary; with no monitor at all the
  // rectangle stays zero.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle r{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &r);
  return {r.x, r.y, r.x + r.width, r.y + r.height};
}

void fill(cairo_t* cr, const PixelRect& r, Rgb c) {
  // A zero-width bar, as at the start of each sweep, draws nothing.
  if (r.width() <= 0 || r.height() <= 0) return;
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_fill(cr);
}

// One line centred both ways in band; the text's own direction decides
// its reading order.
void drawText(cairo_t* cr, const std::string& text, const PixelRect& band, PangoWeight weight, int px, Rgb c) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("Segoe UI, Sans");
  pango_font_description_set_weight(font, weight);
  pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, text.c_str(), -1);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  cairo_save(cr);
  cairo_rectangle(cr, band.left, band.top, band.width(), band.height());
  cairo_clip(cr);
  cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  // Centred by the measured pixel size; the clip above keeps an overlong text inside its band.
  cairo_move_to(cr, band.left + (band.width() - w) / 2, band.top + (band.height() - h) / 2);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
}

gboolean paintSplash(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* splash = static_cast<Splash*>(data);
  const SplashLayout& l = splash->layout;
  fill(cr, {0, 0, l.width, l.height}, splashBackground);
  if (splash->icon) {
    gdk_cairo_set_source_pixbuf(cr, splash->icon, l.icon.left, l.icon.top);
    cairo_rectangle(cr, l.icon.left, l.icon.top, l.icon.width(), l.icon.height());
    cairo_fill(cr);
  }
  drawText(cr, "Zelvori 3D", l.titleBand, PANGO_WEIGHT_BOLD, l.titleFontPx, splashTitleColour);
  drawText(cr, currentText(), l.statusBand, PANGO_WEIGHT_NORMAL, l.statusFontPx, splashStatusColour);
  fill(cr, l.track, splashTrack);
  // Microseconds to milliseconds; splashBar turns this into the bar's position.
  long long elapsedMs = (g_get_monotonic_time() - splash->startUs) / 1000;
  fill(cr, splashBar(l.track, elapsedMs), splashBarColour);
  splash->drawn = true;
  return TRUE;
}

gboolean tick(gpointer data) {
  // Forces a repaint so the bar advances and a changed status line appears, even when nothing else
  // invalidates the area.
  gtk_widget_queue_draw(static_cast<Splash*>(data)->area);
  return G_SOURCE_CONTINUE;
}

void showWaitCursor(GtkWidget* window, gpointer) {
  GdkWindow* gdkWindow = gtk_widget_get_window(window);
  // Done on realize because the GdkWindow exists only from then on.
  GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), "wait");
  gdk_window_set_cursor(gdkWindow, cursor);
  if (cursor) g_object_unref(cursor);
}

void dropSplash(GtkWidget*, gpointer data) {
  auto* splash = static_cast<Splash*>(data);
  // The timeout holds the Splash pointer, so it is removed before the Splash is freed.
  g_source_remove(splash->timer);
  if (splash->icon) g_object_unref(splash->icon);
  delete splash;
}

GtkWidget* makeSplashWindow(Splash*& made) {
  // splashLayout sizes everything for the display's DPI, and the icon is drawn at the layout's
  // icon width.
  auto* splash = new Splash{splashLayout(displayDpi())};
  const SplashLayout& l = splash->layout;
  splash->icon = programIcon(l.icon.width());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, "Zelvori 3D");
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_window_set_wmclass(w, "Zelvori3DSplash", "Zelvori3DSplash");
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_SPLASHSCREEN);
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_resizable(w, FALSE);
  gtk_window_set_keep_above(w, TRUE);
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  gtk_window_set_skip_pager_hint(w, TRUE);
  gtk_window_set_accept_focus(w, FALSE);
  PixelRect screen = primaryScreen();
  // Centred within the primary monitor's geometry, offset by the monitor's origin.
  gtk_window_move(w, screen.left + (screen.width() - l.width) / 2, screen.top + (screen.height() - l.height) / 2);
  splash->area = gtk_drawing_area_new();
  gtk_widget_set_size_request(splash->area, l.width, l.height);
  gtk_container_add(GTK_CONTAINER(window), splash->area);
  g_signal_connect(splash->area, "draw", G_CALLBACK(paintSplash), splash);
  g_signal_connect(window, "realize", G_CALLBACK(showWaitCursor), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(dropSplash), splash);
  splash->timer = g_timeout_add(33, tick, splash);
  gtk_widget_show_all(window);
  // Handed back so drawFirstPicture can watch the drawn flag.
  made = splash;
  return window;
}

// Lets the loop draw the first picture, so the splash is not left blank
// while the main thread goes on with start-up.
void drawFirstPicture(GtkWidget* window, const Splash* splash) {
  auto stillUp = [window] {
    std::lock_guard lock(splashMu);
    return splashWindow == window;  // else closed, and splash is gone
  };
  // Runs the loop one event at a time until the first paint, for at most 2 seconds. An iteration
  // may run closeSplash's posted destroy, which frees splash, so stillUp is checked before drawn
  // is read.
  gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (stillUp() && !splash->drawn && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
}
}  // namespace

void startSplash(const std::string& text) {
  {
    std::lock_guard lock(textMu);
    splashText = text;
  }
  // The text is stored for every caller, but only the main thread with a display makes the window.
  if (!hasDisplay() || !onMainThread()) return;
  {
    std::lock_guard lock(splashMu);
    // A second call only changes the text above, and the 33 ms timer shows it.
    if (splashUp) return;
    // Claimed before GTK starts, so a concurrent closeSplash can cancel the splash while the
    // window is being made.
    splashUp = true;
  }
  Splash* splash = nullptr;
  // splashUp stays set even when startGtk fails, so closeSplash still clears it.
  GtkWidget* window = startGtk() ? makeSplashWindow(splash) : nullptr;
  {
    std::lock_guard lock(splashMu);
    if (!splashUp) {  // closed from another thread meanwhile
      if (window) gtk_widget_destroy(window);
      return;
    }
    splashWindow = window;
  }
  if (!window) {
    const char* display = std::getenv("DISPLAY");
    logf("loading screen: cannot open display {}", display ? display : "");
    return;
  }
  drawFirstPicture(window, splash);
}

void closeSplash() {
  GtkWidget* window = nullptr;
  {
    std::lock_guard lock(splashMu);
    // Returns at once when no splash was asked for or it is already closed.
    if (!splashUp) return;
    window = splashWindow;
    splashWindow = nullptr;
    splashUp = false;
  }
  // splashUp was set but no window could be made.
  if (!window) return;
  if (onMainThread()) {
    gtk_widget_destroy(window);
    return;
  }
  // Shared, so a destroy that runs after the waiting thread gave up still has live state to mark.
  struct Closed {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
  };
  auto closed = std::make_shared<Closed>();
  postToMainThread([window, closed] {
    gtk_widget_destroy(window);
    std::lock_guard lock(closed->mu);
    closed->done = true;
    closed->cv.notify_all();
  });
  std::unique_lock lock(closed->mu);
  // Gives up after 2 seconds when the main loop is blocked; the posted destroy still runs later.
  closed->cv.wait_for(lock, std::chrono::seconds(2), [&] { return closed->done; });
}

void revealWindow(void* window) {
  GtkWindow* w = GTK_WINDOW(window);
  PixelRect screen = primaryScreen();
  // The frame is computed relative to the monitor and then shifted by the monitor's origin.
  PixelRect frame = restoredFrame(screen.width(), screen.height(), displayDpi());
  gtk_window_resize(w, frame.width(), frame.height());
  gtk_window_move(w, screen.left + frame.left, screen.top + frame.top);
  gtk_window_maximize(w);
  gtk_widget_show_all(GTK_WIDGET(w));
  gtk_window_present(w);
  closeSplash();
}

// Before GTK starts there is no screen to ask, so lengths stay at their 96-DPI values.
int uiScale(int n) { return scaleLength(n, gtkStarted() ? displayDpi() : 0); }
