/*
 * Serves a folder on disk as a FileSource whose names cannot leave it. openRoot keeps an O_PATH
 * handle to the folder. Each open resolves the name with openat2 below that handle, so ".." past
 * the top, absolute names and links leading out fail in the kernel. A regular file comes back with
 * a pread reader that owns its descriptor, a folder with a sorted listing, and anything else is
 * refused.
 */
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "api/file_source.hpp"

namespace {
// Owns one descriptor and closes it on destruction. Copying is deleted, so the descriptor is
// closed exactly once.
struct Fd {
  int fd;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

class FdReader : public FileReader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  int64_t readAt(char* buf, size_t n, uint64_t offset) override {
    for (;;) {
      // pread leaves the file offset untouched, so reads at different offsets through one shared
      // reader do not disturb each other. EINTR is retried; any other error returns -1.
      ssize_t r = ::pread(fd_.fd, buf, n, off_t(offset));
      if (r < 0 && errno == EINTR) continue;
      return r;
    }
  }

 private:
  Fd fd_;
};

std::vector<std::string> listFolder(int dirfd) {
  std::vector<std::string> names;
  // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and the
  // caller's dirfd stays open. Any failure gives an empty list.
  int copy = ::dup(dirfd);
  DIR* d = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!d) {
    if (copy >= 0) ::close(copy);
    return names;
  }
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // fstatat follows links, so a link to a folder is listed with '/'. An entry that cannot be
    // stat'ed is listed as a file.
    if (::fstatat(::dirfd(d), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) name += '/';
    names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

class ConfinedRoot : public FileSource {
 public:
  explicit ConfinedRoot(int fd) : root_(fd) {}

  Result<OpenedFile> open(const std::string& name) override {
    open_how how{};
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat refuses it.
    how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // RESOLVE_BENEATH fails any resolution that leaves the root, including absolute names and ".."
    // at the top. RESOLVE_NO_MAGICLINKS refuses links like those under /proc.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    // The empty name opens the root itself.
    std::string rel = name.empty() ? "." : name;
    // openat2 is called through syscall; a kernel without it fails here with errno set.
    int fd = int(::syscall(SYS_openat2, root_.fd, rel.c_str(), &how, sizeof how));
    if (fd < 0) return fail(fmt::format("open {}: {}", name, std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
      ::close(fd);
      return fail("open " + name + ": not a file");
    }
    OpenedFile out;
    out.info.isDir = S_ISDIR(st.st_mode);
    out.info.size = uint64_t(st.st_size);
    out.info.modified = st.st_mtime;
    if (out.info.isDir) {
      // Listing works on a duplicate, so this descriptor is still closed here.
      out.entries = listFolder(fd);
      ::close(fd);
    } else {
      out.reader = std::make_shared<FdReader>(fd);
    }
    return out;
  }

 private:
  Fd root_;
};
}  // namespace

Result<std::unique_ptr<FileSource>> openRoot(const std::string& dir) {
  // An O_PATH handle is enough as a base for openat2, and O_DIRECTORY refuses anything but a
  // folder.
  int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(fmt::format("open {}: {}", dir, std::strerror(errno)));
  return std::make_unique<ConfinedRoot>(fd);
}
