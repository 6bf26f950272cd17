/*
 * Takes a non-blocking exclusive flock on a file in the runtime folder. The descriptor is kept
 * open, so the lock lasts as long as the process.
 */
#include "app/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "app/files.hpp"
#include "app/paths.hpp"

namespace {
bool held = false;
}

LockResult takeInstanceLock() {
  std::string dir = runtimeDir();
  (void)makeDirs(dir, 0700);
  int fd = ::open(joinPath(dir, "zelvori3d.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return LockResult::failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    held = true;  // fd stays open for the whole run
    return LockResult::taken;
  }
  int err = errno;
  ::close(fd);
  // Only EWOULDBLOCK means another process holds the lock; any other error is a failure.
  return err == EWOULDBLOCK ? LockResult::heldElsewhere : LockResult::failed;
}

bool holdsInstanceLock() { return held; }
