/*
 * Streams one HTTP answer into a temporary ".part" file and renames it into place once it is
 * complete. The receiver in download opens the file only after a 200 status and writes each piece.
 * It records the first file error in written, so the later steps can tell a file error from a
 * transfer error. PartFile owns the FILE handle and closes it on destruction if it is still open.
 */
#include "meshy/download.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/files.hpp"

namespace {
// The ".part" file a download lands in before it takes its final name.
class PartFile {
 public:
  explicit PartFile(std::string path) : path_(std::move(path)) {}
  ~PartFile() {
    if (f_) std::fclose(f_);
  }
  bool isOpen() const { return f_ != nullptr; }
  Result<> open() {
    f_ = std::fopen(path_.c_str(), "wb");  // created with 0666 before the mask
    return f_ ? Result<>() : failure("open");
  }
  Result<> write(std::string_view piece) {
    return std::fwrite(piece.data(), 1, piece.size(), f_) == piece.size() ? Result<>() : failure("write");
  }
  Result<> close() {
    bool ok = std::fclose(f_) == 0;
    f_ = nullptr;
    return ok ? Result<>() : failure("close");
  }
  void remove() { std::remove(path_.c_str()); }
  Result<> renameTo(const std::string& target) { return renameFile(path_, target); }

 private:
  std::unexpected<Error> failure(std::string_view op) const {
    return fail(fmt::format("{} {}: {}", op, path_, std::strerror(errno)));
  }
  std::string path_;
  std::FILE* f_ = nullptr;
};
}  // namespace

Result<> download(const Context& ctx, WebClient& client, const std::string& url, const std::string& target) {
  std::string name = std::filesystem::path(target).filename().string();
  int status = 0;
  PartFile part(target + ".part");
  Result<> written;  // the first failure to open or write the ".part" file
  WebReceiver receiver{[&](int s) {
                          status = s;
                          // The file is opened only for a 200 answer, so no other status ever
                          // creates the ".part" file.
                          if (status == 200) written = part.open();
                          return status == 200 && written.has_value();
                        },
                        [&](std::string_view piece) {
                          written = part.write(piece);
                          return written.has_value();
                        }};
  auto sent = client.send(ctx, WebRequest{"GET", url, {}, {}}, receiver);
  // A non-200 answer that arrived cleanly becomes an error naming the file and the status, e.g.
  // "download model.glb: HTTP 404".
  if (status != 200 && sent) return fail(fmt::format("download {}: HTTP {}", name, status));
  // No open file means either no 200 answer or a failed open. The open error is returned when the
  // transfer itself succeeded, and the transfer error otherwise.
  if (!part.isOpen()) return sent ? written : sent;
  if (!written) sent = fail(written.error());
  // A close error is kept only when nothing failed before it, so the first cause is the one
  // reported.
  if (auto closed = part.close(); sent && !closed) sent = closed;
  if (!sent) {
    part.remove();
    return sent;
  }
  return part.renameTo(target);
}
