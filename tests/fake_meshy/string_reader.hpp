#pragma once
// Serves bytes held in memory through the server's file-slice path, so a
// large result file is not copied per download, and a download can be cut.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "api/http.hpp"

namespace fake {

class StringReader : public FileReader {
 public:
  // Reads past `available` bytes fail, which makes the server drop the
  // connection after the bytes before it.
  StringReader(std::shared_ptr<const std::string> bytes, uint64_t available)
      : bytes_(std::move(bytes)), available_(std::min<uint64_t>(available, bytes_->size())) {}

  int64_t readAt(char* buf, size_t n, uint64_t offset) override {
    if (offset >= available_) return -1;
    size_t take = size_t(std::min<uint64_t>(n, available_ - offset));
    std::memcpy(buf, bytes_->data() + offset, take);
    return int64_t(take);
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  uint64_t available_;
};

}  // namespace fake
