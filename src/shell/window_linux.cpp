#include <csignal>
#include <cstdio>

#include "shell/log.hpp"
#include "shell/window.hpp"

void waitForStopSignal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int sig = 0;
  sigwait(&set, &sig);
}

void runUI(const std::string& url, const std::function<bool()>&) {
  std::printf("%s\n", url.c_str());
  std::fflush(stdout);
  logLine("running without a window");
  waitForStopSignal();
}
