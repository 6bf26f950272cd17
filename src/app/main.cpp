#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "app/startup.hpp"

int main(int argc, char** argv) {
  // Every thread inherits this mask, so the stop signals reach only the
  // thread that waits for them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  int code = runProgram(std::vector<std::string>(argv, argv + argc));
  // Background tasks (server, engine, Blender watchers) end with the process.
  std::fflush(nullptr);
  std::_Exit(code);
}
