#include "install/running_copies_linux.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {
// Through syscall: Debian 12's <sys/pidfd.h> declares these without C linkage.
int pidfdOpen(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }
bool kill(int pidfd) { return ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0; }

std::string exeOf(const std::string& pid) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink(("/proc/" + pid + "/exe").c_str(), buf, sizeof buf);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// A killed process still holds its files (the single-instance lock among
// them) until it has exited.
void waitForExits(const std::vector<int>& pidfds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (int fd : pidfds) {
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      int n = ::poll(&p, 1, int(std::max<long long>(left.count(), 0)));
      if (n >= 0 || errno != EINTR) break;
    }
    ::close(fd);
  }
}
}  // namespace

void stopCopiesOf(const std::string& program) {
  std::vector<int> killed;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    if (pid == ::getpid()) continue;
    // The handle is taken before the check, so a process id used again in
    // between is never signalled.
    int fd = pidfdOpen(pid);
    if (fd < 0) continue;
    std::string exe = exeOf(name);
    if ((exe == program || exe == program + " (deleted)") && kill(fd)) {
      killed.push_back(fd);
    } else {
      ::close(fd);
    }
  }
  waitForExits(killed);
}
