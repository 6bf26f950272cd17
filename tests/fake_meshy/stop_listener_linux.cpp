/*
 * Finds this process's listening IPv4 socket on loopback at the given port by walking the
 * descriptor numbers under /proc/self/fd, and shuts it down so that a blocked accept returns.
 * Names that are not numbers are skipped, as are sockets that are not listening or are bound
 * elsewhere. If the folder cannot be opened, there is nothing to loop over.
 */
#include "fake_meshy/stop_listener.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include <charconv>
#include <filesystem>
#include <string>

namespace fake {

void shutDownListener(unsigned short port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    std::string name = entry.path().filename().string();
    int fd = -1;
    if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) continue;
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_in at{};
    socklen_t atSize = sizeof at;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&at), &atSize) != 0 || at.sin_family != AF_INET) continue;
    if (ntohs(at.sin_port) == port && ntohl(at.sin_addr.s_addr) == INADDR_LOOPBACK) ::shutdown(fd, SHUT_RDWR);
  }
}

}  // namespace fake
