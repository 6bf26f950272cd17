// POST /api/products with four photos of 22 MiB each (a body of about
// 120 MiB) over loopback: the request's wall time and the server's peak
// resident memory, beside the time `cp` takes for the same bytes.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>

#include "app/base64.hpp"
#include "app/files.hpp"
#include "support/processes.hpp"
#include "support/program.hpp"

namespace {
// 22 << 20 is 23,068,672 bytes per photo; base64 turns it into 4 × ceil(23,068,672 / 3) =
// 30,758,232 characters, so the four photos come to about 117.3 MiB of text. That stays under the
// 120 MiB body limit of the creation handler.
constexpr size_t photoSize = size_t(22) << 20;
// With three runs, the sorted vectors give the median at index 1 and the best at index 0.
constexpr int runs = 3;
using Clock = std::chrono::steady_clock;

// One MiB is 1,048,576 bytes.
double mib(double bytes) { return bytes / (1 << 20); }
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A JPEG header followed by noise, which base64 cannot shorten.
std::string photo(uint32_t seed) {
  std::string bytes(photoSize, '\0');
  std::mt19937 gen(seed);
  // Each generator call fills four bytes. The min covers a tail shorter than four bytes, which a
  // size of 22 MiB never has.
  for (size_t i = 0; i < bytes.size(); i += 4) {
    uint32_t v = gen();
    std::memcpy(bytes.data() + i, &v, std::min<size_t>(4, bytes.size() - i));
  }
  // Overwrites the first four random bytes in place, so the photo keeps exactly photoSize bytes.
  bytes.replace(0, 4, "\xFF\xD8\xFF\xE0", 4);
  return bytes;
}

std::string creationBody() {
  std::string body = R"({"name":"Benchmark","high":false,"photos":[)";
  // Seeds 0 to 3 give four different photos, and the same ones on every run. A comma goes before
  // each photo but the first.
  for (uint32_t i = 0; i < 4; i++) body += std::string(i ? "," : "") + "\"data:image/jpeg;base64," + base64Encode(photo(i)) + "\"";
  return body + "]}";
}

// Sends the POST on a fresh connection; the status of the answer.
int post(const Program& p, const std::string& body) {
  int fd = connectLoopback(p.port);
  // A failed connection reports status 0, which main treats as a failed creation.
  if (fd < 0) return 0;
  std::string host = "127.0.0.1:" + std::to_string(p.port);
  // The guard admits a POST only with the session cookie, an Origin naming an allowed host, and a
  // JSON Content-Type. Connection: close makes the server end the stream, so the read loop below
  // stops.
  std::string head = "POST /api/products HTTP/1.1\r\nHost: " + host + "\r\nOrigin: http://" + host +
                     "\r\nCookie: zelvori3d_session=" + p.token +
                     "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n";
  // send may take only part of a buffer, so each part is sent until all of it has gone.
  // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE, and that error only ends
  // the current part.
  for (std::string_view part : {std::string_view(head), std::string_view(body)})
    for (size_t sent = 0; sent < part.size();) {
      ssize_t n = ::send(fd, part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
  std::string answer;
  char buf[65536];
  // Reads until the server closes the connection.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, size_t(n));
  ::close(fd);
  // In "HTTP/1.1 200 OK" the three status digits sit at offsets 9 to 11. An answer of 12 bytes or
  // fewer gives 0.
  return answer.size() > 12 ? std::stoi(answer.substr(9, 3)) : 0;
}

// Wall time of `cp from to`.
double copyTime(const std::string& from, const std::string& to) {
  const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
  auto t0 = Clock::now();
  pid_t pid;
  // posix_spawnp looks up cp on PATH. The time measured includes starting the process and waiting
  // for it; a failed spawn gives -1.
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds(Clock::now() - t0);
}
}  // namespace

int main() {
  setenv("ZELVORI3D_BIN", ZELVORI3D_BIN_PATH, 1);
  TempDir home;
  Program program(home);
  // No key is stored, so the engine leaves the products alone.
  if (!program.start({{"ZELVORI3D_MESHY", "http://127.0.0.1:1/openapi/v1"}})) {
    std::cerr << "program did not start: " << program.errors() << "\n";
    return 1;
  }
  const std::string body = creationBody();
  const pid_t server = program.pid();
  // VmHWM is the peak resident set in KiB, so multiplying by 1024 gives bytes. Read before the
  // posts, it is the peak reached while starting and idling.
  double before = statusKiB(server, "VmHWM") * 1024.0;

  std::vector<double> times;
  // Each run opens a fresh connection. The time covers sending the whole body, the server's work
  // and reading the answer.
  for (int i = 0; i < runs; i++) {
    auto t0 = Clock::now();
    int status = post(program, body);
    times.push_back(seconds(Clock::now() - t0));
    if (status != 200) {
      std::cerr << "creation answered " << status << "\n";
      return 1;
    }
  }
  double peak = statusKiB(server, "VmHWM") * 1024.0;
  // The server stops before cp runs, so the copies do not compete with it.
  program.stop();

  (void)writeFile(home / "body", body);
  std::vector<double> copies;
  // Every copy reads the same file and overwrites the same target.
  for (int i = 0; i < runs; i++) copies.push_back(copyTime(home / "body", home / "copy"));
  std::sort(times.begin(), times.end());
  std::sort(copies.begin(), copies.end());

  std::cout << fmt::format("body: {:.1f} MiB (four photos of {:.0f} MiB)\n", mib(body.size()), mib(photoSize));
  std::cout << fmt::format("POST /api/products: median {:.3f} s, best {:.3f} s of {} (target < 1 s)\n",
                           times[runs / 2], times[0], runs);
  // The ratio compares the server's peak with the body size: for example, a 235 MiB peak with a
  // 117.3 MiB body prints 2.00.
  std::cout << fmt::format("server peak resident memory: {:.1f} MiB = {:.2f} x body (idle {:.1f} MiB; target < 2.5 x)\n",
                           mib(peak), peak / double(body.size()), mib(before));
  std::cout << fmt::format("cp of the same bytes: median {:.3f} s, best {:.3f} s\n", copies[runs / 2], copies[0]);
}
