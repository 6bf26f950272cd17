/*
 * Serves the page files built into the program as a FileSource. open looks the name, with a
 * leading '/' added, up among the paths of uiFiles() and gives a MemoryReader over that file's
 * data. When no file matches, the name is treated as a folder: the names directly below it are
 * listed, and a name with nothing below it is not found. Modification times stay 0, so embedded
 * files carry no Last-Modified.
 */
#include <algorithm>
#include <cstring>
#include <set>

#include "api/file_source.hpp"
#include "app/embedded.hpp"

namespace {
class MemoryReader : public FileReader {
 public:
  explicit MemoryReader(std::string_view data) : data_(data) {}
  int64_t readAt(char* buf, size_t n, uint64_t offset) override {
    // An offset at or past the end reads 0 bytes, which means end of file.
    if (offset >= data_.size()) return 0;
    // For a 10-byte file, offset 8 and n 4096 copy 2 bytes.
    size_t take = std::min(n, size_t(data_.size() - offset));
    std::memcpy(buf, data_.data() + offset, take);
    return int64_t(take);
  }

 private:
  std::string_view data_;
};

class EmbeddedTree : public FileSource {
 public:
  Result<OpenedFile> open(const std::string& name) override {
    std::string full = "/" + name;
    for (const EmbeddedFile& f : uiFiles()) {
      if (f.path == full) {
        OpenedFile out;
        out.info.size = f.data().size();
        out.reader = std::make_shared<MemoryReader>(f.data());
        return out;
      }
    }
    // A folder is any prefix of the stored paths.
    std::string prefix = full.ends_with("/") ? full : full + "/";
    std::set<std::string> entries;
    for (const EmbeddedFile& f : uiFiles()) {
      std::string_view p = f.path;
      if (!p.starts_with(prefix)) continue;
      p.remove_prefix(prefix.size());
      size_t slash = p.find('/');
      // "/js/app.js" under the prefix "/" gives "js/". The set removes duplicates and sorts, and
      // child folders keep their trailing '/'.
      entries.insert(std::string(p.substr(0, slash == std::string_view::npos ? p.size() : slash + 1)));
    }
    if (entries.empty()) return fail("open " + name + ": file does not exist");
    OpenedFile out;
    out.info.isDir = true;
    out.entries.assign(entries.begin(), entries.end());
    return out;
  }
};
}  // namespace

std::unique_ptr<FileSource> embeddedPageTree() { return std::make_unique<EmbeddedTree>(); }
