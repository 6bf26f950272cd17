#pragma once
#include <signal.h>
#include <spawn.h>

// Children start with no blocked signals, whatever the test blocks.
inline posix_spawnattr_t cleanSignals() {
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  return attr;
}
