/*
 * Uses the GTK window when a display exists and a headless run otherwise. sigwait can take SIGINT
 * and SIGTERM only because both are already blocked.
 */
#include <csignal>
#include <cstdio>

#include "shell/gui_gtk.hpp"
#include "shell/log.hpp"
#include "shell/window.hpp"
#include "shell/window_gtk.hpp"

void waitForStopSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int sig = 0;
  sigwait(&set, &sig);
}

namespace {
void runHeadless(const std::string& url) {
  std::printf("%s\n", url.c_str());
  // The address is flushed so that a process reading stdout gets it before the wait blocks.
  std::fflush(stdout);
  logLine("running without a window");
  waitForStopSignal();
}
}  // namespace

void runUI(const std::string& url, const std::function<bool()>& busy) {
  if (hasDisplay())
    runWindow(url, busy);
  else
    runHeadless(url);
}
