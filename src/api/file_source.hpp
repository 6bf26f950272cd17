#pragma once
// A tree of files to serve: the embedded page tree, or a product folder
// opened so that nothing outside it can be reached.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "api/http.hpp"

struct FileInfo {
  bool isDir = false;
  uint64_t size = 0;
  std::time_t modified = 0;  // 0: unknown (no Last-Modified)
};

struct OpenedFile {
  FileInfo info;
  std::shared_ptr<FileReader> reader;  // null for a folder
  std::vector<std::string> entries;    // a folder's names, sorted; folders end in '/'
};

class FileSource {
 public:
  virtual ~FileSource() = default;
  // name is relative to the tree's top, '/'-separated, "" for the top itself.
  virtual Result<OpenedFile> open(const std::string& name) = 0;
};

// A folder on disk as a confined root: names that lead outside it, by ".."
// or by a link, are not found.
Result<std::unique_ptr<FileSource>> openRoot(const std::string& dir);

// The embedded page tree.
std::unique_ptr<FileSource> embeddedPageTree();
