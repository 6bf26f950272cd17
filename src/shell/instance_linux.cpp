/*
 * Lets a second start reach the running instance through a Unix stream socket at
 * instanceSocketPath. showRunningInstance connects and sends the single line "show\n"; any failure
 * on that side is silent. serveShowRequests binds the socket and limits it to the owner. It then
 * runs a detached thread that accepts peers one at a time, checks each is the same user, and calls
 * show only when exactly that request arrives.
 */
#include "shell/instance_linux.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "app/files.hpp"
#include "app/paths.hpp"
#include "shell/instance.hpp"
#include "shell/log.hpp"

namespace {
constexpr std::string_view showRequest = "show\n";

Result<sockaddr_un> socketAddress() {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = instanceSocketPath();
  // sun_path needs room for the terminating zero, so a path as long as the array is refused.
  if (path.size() >= sizeof addr.sun_path) return fail("socket path too long: " + path);
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

Error systemError(std::string_view what) { return Error(fmt::format("{}: {}", what, std::strerror(errno))); }

bool sameUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  // SO_PEERCRED gives the connecting process's credentials; a failed query counts as a different
  // user.
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

void answer(int fd, const std::function<void()>& show) {
  timeval limit{1, 0};  // a peer that says nothing must not hold up the next
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  char buffer[16];
  ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  // A single recv of up to 16 bytes must hold exactly the request; a split, longer or different
  // message is ignored.
  if (n > 0 && std::string_view(buffer, n) == showRequest) show();
}
}  // namespace

std::string instanceSocketPath() { return joinPath(runtimeDir(), "zelvori3d.sock"); }

void showRunningInstance() {
  auto addr = socketAddress();
  if (!addr) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) == 0)
    (void)::send(fd, showRequest.data(), showRequest.size(), MSG_NOSIGNAL);
  ::close(fd);
}

Result<> serveShowRequests(std::function<void()> show) {
  auto addr = socketAddress();
  if (!addr) return fail(Error::wrap("instance socket: ", addr.error()));
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(systemError("instance socket"));
  ::unlink(addr->sun_path);
  // chmod after bind leaves the socket to its owner; if any step fails, the descriptor is closed
  // and errno is reported.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 || ::chmod(addr->sun_path, 0600) != 0 ||
      ::listen(fd, 4) != 0) {
    Error e = systemError(fmt::format("instance socket {}", addr->sun_path));
    ::close(fd);
    return fail(e);
  }
  std::thread([fd, show = std::move(show)] {
    for (;;) {
      int peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) {
        // Interrupted or aborted accepts are retried; any other error logs and ends the listener
        // thread for good.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        logf("instance socket: {}", std::strerror(errno));
        return;
      }
      if (sameUser(peer)) answer(peer, show);
      ::close(peer);
    }
  }).detach();
  return {};
}
