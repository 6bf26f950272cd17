#include "shell/gui_gtk.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "shell/icon_gtk.hpp"

namespace {
std::atomic<bool> started{false};

bool set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// With a display the stop signals end the process at once, whatever is
// on screen, as they end the program without one. Nothing needs saving.
gboolean endProcess(gpointer) {
  std::fflush(nullptr);
  std::_Exit(0);
}

// GTK start-up unblocks every signal on this thread, and GTK and WebKit
// start threads that take any signal, so the stop signals get a handler
// rather than a thread waiting for them blocked.
void endOnStopSignals() {
  sigset_t stop;
  sigemptyset(&stop);
  for (int sig : {SIGINT, SIGTERM}) {
    g_unix_signal_add(sig, endProcess, nullptr);
    sigaddset(&stop, sig);
  }
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
}

gboolean runPosted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void deletePosted(gpointer data) { delete static_cast<std::function<void()>*>(data); }
}  // namespace

bool hasDisplay() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }

bool onMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

bool startGtk() {
  static bool usable = [] {
    if (!onMainThread() || !hasDisplay()) return false;
    g_set_prgname("zelvori3d");
    g_set_application_name("Zelvori 3D");
    if (!gtk_init_check(nullptr, nullptr)) return false;
    endOnStopSignals();
    // The whole interface reads right to left, dialogs included.
    gtk_widget_set_default_direction(GTK_TEXT_DIR_RTL);
    if (GdkPixbuf* icon = programIcon(256)) {
      gtk_window_set_default_icon(icon);
      g_object_unref(icon);
    }
    started = true;
    return true;
  }();
  return usable;
}

bool gtkStarted() { return started; }

void postToMainThread(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_HIGH, runPosted, new std::function<void()>(std::move(work)), deletePosted);
}

bool runOnMainThread(std::function<void()> work, std::chrono::milliseconds pickup) {
  struct Call {
    std::mutex mu;
    std::condition_variable cv;
    bool abandoned = false, running = false, done = false;
  };
  auto call = std::make_shared<Call>();
  postToMainThread([call, work = std::move(work)] {
    {
      std::lock_guard lock(call->mu);
      if (call->abandoned) return;
      call->running = true;
    }
    call->cv.notify_all();
    work();
    {
      std::lock_guard lock(call->mu);
      call->done = true;
    }
    call->cv.notify_all();
  });
  std::unique_lock lock(call->mu);
  if (!call->cv.wait_for(lock, pickup, [&] { return call->running; })) {
    call->abandoned = true;
    return false;
  }
  call->cv.wait(lock, [&] { return call->done; });
  return true;
}
