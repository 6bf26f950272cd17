#pragma once
// Stand-ins for outside programs (xdg-open, gdbus, ...) in a folder put first
// on PATH. Each records its name and arguments as one line of a shared log
// and exits with the status it was made with.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

using Call = std::vector<std::string>;  // program name, then its arguments

class RecordingTools {
 public:
  RecordingTools() { std::filesystem::create_directory(bin()); }

  std::string bin() const { return dir_ / "bin"; }
  // bin first, then the PATH of the test.
  std::string path() const {
    const char* current = std::getenv("PATH");
    return bin() + ":" + (current ? current : "/usr/bin:/bin");
  }

  // then runs before it exits, as shell text.
  void add(const std::string& name, int exitStatus = 0, const std::string& then = "") const {
    std::string script = bin() + "/" + name;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ printf '%s' \"${0##*/}\"; for a in \"$@\"; do printf '\\037%s' \"$a\"; done; "
                          << "printf '\\n'; } >> '" << log() << "'\n"
                          << then << "\nexit " << exitStatus << "\n";
    ::chmod(script.c_str(), 0755);
  }

  // The calls recorded so far, after waiting (10 s at most) for at least n.
  std::vector<Call> calls(size_t n = 0) const {
    for (int i = 0; i < 1000; i++) {
      auto got = read();
      if (got.size() >= n) return got;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return read();
  }

 private:
  TempDir dir_;
  std::string log() const { return dir_ / "calls.log"; }

  // Whole lines only: a stand-in may be writing the last one.
  std::vector<Call> read() const {
    std::ifstream in(log(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Call> out;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      Call call;
      for (size_t at = start, sep;; at = sep + 1) {
        sep = std::min(text.find('\037', at), end);
        call.push_back(text.substr(at, sep - at));
        if (sep == end) break;
      }
      out.push_back(call);
    }
    return out;
  }
};
