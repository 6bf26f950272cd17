/*
 * Wraps the POSIX calls open, read, write, fsync, rename, mkdir and stat in Result-returning
 * helpers. Each error carries the operation, the path and the strerror text. writeFile and
 * writeFileSynced share one write loop that differs only in the final fsync.
 */
#include "app/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// err defaults to errno as read at the call. Callers that run close first must save errno
// themselves and pass it in.
std::unexpected<Error> sysError(std::string_view op, const std::string& path, int err = errno) {
  return fail(fmt::format("{} {}: {}", op, path, std::strerror(err)));
}

Result<> writeAll(const std::string& path, std::string_view data, bool sync) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return sysError("open", path);
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    // write may store fewer bytes than asked. The loop advances by what was written and retries on
    // EINTR.
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // close may overwrite errno, so the value is saved before closing.
      int err = errno;
      ::close(fd);
      return sysError("write", path, err);
    }
    p += n;
    left -= size_t(n);
  }
  if (sync && ::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return sysError("sync", path, err);
  }
  // A failing close is reported even after every byte was written.
  if (::close(fd) != 0) return sysError("close", path);
  return {};
}
}  // namespace

Result<std::string> readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path);
  std::string out;
  char buf[65536];
  for (;;) {
    // Reads in 64 KiB chunks until read returns 0, retrying on EINTR.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      return sysError("read", path, err);
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

Result<> writeFile(const std::string& path, std::string_view data) { return writeAll(path, data, false); }

Result<> writeFileSynced(const std::string& path, std::string_view data) { return writeAll(path, data, true); }

Result<> renameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    int err = errno;
    return fail(fmt::format("rename {} {}: {}", from, to, std::strerror(err)));
  }
  return {};
}

Result<> makeDirs(const std::string& path, unsigned mode) {
  if (path.empty()) return {};
  // Creates each prefix that ends before a '/' and then the full path. For example, "/a/b" tries
  // "/a" and then "/a/b". Starting at 1 skips the empty prefix of an absolute path, and EEXIST is
  // accepted at every level.
  for (size_t at = 1; at <= path.size(); at++) {
    if (at != path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return sysError("mkdir", path);
  }
  struct stat st {};
  // Because EEXIST was accepted, this check catches an existing non-directory of that name.
  if (::stat(path.c_str(), &st) != 0) return sysError("mkdir", path);
  if (!S_ISDIR(st.st_mode)) return sysError("mkdir", path, ENOTDIR);
  return {};
}

bool pathExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  // A slash is added only when dir lacks one; an empty dir returns name unchanged.
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}
