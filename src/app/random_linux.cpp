/*
 * Fills n bytes from getrandom, looping because one call may return fewer bytes than asked or be
 * interrupted by a signal.
 */
#include "app/random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

Result<std::string> randomBytes(size_t n) {
  std::string out(n, '\0');
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::getrandom(out.data() + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail(fmt::format("getrandom: {}", std::strerror(errno)));
    got += size_t(r);
  }
  return out;
}
