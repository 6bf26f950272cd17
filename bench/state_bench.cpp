// GET /api/state with 1,000 products over one keep-alive connection, and the
// idle program's resident memory.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "app/files.hpp"
#include "support/processes.hpp"
#include "support/program.hpp"

namespace {
// Builds a products.json array of count entries; i = 255 gives the id "00000000000000ff" and a
// folder ending in "- 0000ff". The names and folders use non-ASCII text, so the state answer
// carries multibyte strings.
std::string library(int count) {
  std::string out = "[";
  for (int i = 0; i < count; i++) {
    out += fmt::format(R"({}{{"id":"{:016x}","name":"منتج رقم {}","created":"2025-03-07T14:05:09.123+03:00",)"
                       R"("dir":"/home/user/Documents/Zelvori 3D/منتج رقم {} - {:06x}","photos":["1.jpeg","2.png"],)"
                       R"("high":false,"status":"done","progress":100,"queue":0,"credits":20,)"
                       R"("shots":["01-front.png","01-front-white.jpg"],"video":"video-360.mp4"}})",
                       i ? "," : "", i, i, i, i);
  }
  return out + "]";
}

// Reads one answer with a Content-Length body from a keep-alive socket.
bool readAnswer(int fd, std::string& pending) {
  char buf[65536];
  for (;;) {
    size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      size_t at = pending.find("Content-Length: ");
      size_t length = std::stoul(pending.substr(at + 16));
      if (pending.size() >= end + 4 + length) {
        // Removes only this answer; bytes already received for a later answer stay in pending.
        pending.erase(0, end + 4 + length);
        return true;
      }
    }
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // A closed connection or a receive error before the answer is complete gives false.
    if (n <= 0) return false;
    pending.append(buf, size_t(n));
  }
}
}  // namespace

int main() {
  setenv("ZELVORI3D_BIN", ZELVORI3D_BIN_PATH, 1);
  TempDir home;
  Program program(home);
  // The folder and library are written before start, so they are in place when the program starts.
  std::filesystem::create_directories(program.dataDir());
  (void)writeFile(program.dataDir() + "/products.json", library(1000));
  if (!program.start()) {
    std::cerr << "program did not start: " << program.errors() << "\n";
    return 1;
  }
  // Waits a second so the idle memory is read after start-up.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  long idle = statusKiB(program.pid(), "VmRSS");
  // Pages of mapped libraries (GTK and WebKit for the window) are shared
  // with every other process using them.
  long libraries = statusKiB(program.pid(), "RssFile");

  int fd = connectLoopback(program.port);
  if (fd < 0) return 1;
  // There is no Connection header, so HTTP/1.1 keeps the connection alive and all 2000 requests
  // share one socket.
  std::string request = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(program.port) +
                        "\r\nCookie: zelvori3d_session=" + program.token + "\r\n\r\n";
  std::string pending;
  std::vector<double> ms;
  auto begin = std::chrono::steady_clock::now();
  // Each request waits for its full answer before the next is sent, so every sample is one round
  // trip.
  for (int i = 0; i < 2000; i++) {
    auto t0 = std::chrono::steady_clock::now();
    ::send(fd, request.data(), request.size(), 0);
    if (!readAnswer(fd, pending)) return 1;
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  ::close(fd);
  std::sort(ms.begin(), ms.end());
  // After sorting the 2000 samples, the median is index 1000 and p99 is index 1980. The rate is
  // 2000 divided by the whole loop's time.
  std::cout << fmt::format("GET /api/state, 1000 products: median {:.3f} ms, p99 {:.3f} ms, {:.0f} answers/s "
                           "(targets: median < 2 ms, >= 500/s)\n",
                           ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.size() / total);
  std::cout << fmt::format("idle resident memory: {:.1f} MiB (target < 15 MiB), of which {:.1f} MiB are library pages\n",
                           idle / 1024.0, libraries / 1024.0);
  program.stop();
}
