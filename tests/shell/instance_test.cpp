/*
 * Tests the single-instance socket. Each case points XDG_RUNTIME_DIR at its own owner-only
 * temporary folder, and serveShowRequests listens on zelvori3d.sock there. showRunningInstance
 * sends one show request, and shown counts how many times the callback ran.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "shell/instance.hpp"
#include "shell/instance_linux.hpp"
#include "support/temp_dir.hpp"
#include "wait_until.hpp"

using namespace std::chrono_literals;

namespace {
// Each case gets its own runtime folder, so the socket is fresh.
class InstanceSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    // The runtime folder is limited to its owner before the socket is made in it.
    std::filesystem::permissions(run.path, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", run.str().c_str(), 1);
  }
  TempDir run;
  std::atomic<int> shown{0};
};

TEST_F(InstanceSocket, SecondStartReachesTheRunningInstance) {
  // A socket file left by a crashed run is replaced.
  std::ofstream(run / "zelvori3d.sock") << "stale";
  ASSERT_TRUE(serveShowRequests([this] { shown++; }));
  struct stat st {};
  // The stale regular file has been replaced by a socket that only its owner can read and write
  // (mode 0600).
  ASSERT_EQ(::stat((run / "zelvori3d.sock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  showRunningInstance();
  EXPECT_TRUE(waitUntil([&] { return shown == 1; }, 10s));
  showRunningInstance();
  EXPECT_TRUE(waitUntil([&] { return shown == 2; }, 10s));
}

// Raw clients send empty, partial, doubled, wrong-case and unrelated words. None of them may run
// the callback. Only the real request, sent last, counts, and waiting for at least one then
// checking for exactly one catches any extra.
TEST_F(InstanceSocket, OnlyTheShowRequestCounts) {
  ASSERT_TRUE(serveShowRequests([this] { shown++; }));
  for (const char* words : {"", "sh", "show", "show\nshow\n", "SHOW\n", "quit\n"}) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, (run / "zelvori3d.sock").c_str());
    // Each raw client must connect, so the refusal comes from the words sent and not from a failed
    // connection.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::send(fd, words, std::strlen(words), 0);
    ::close(fd);
  }
  showRunningInstance();  // the one real request, last
  ASSERT_TRUE(waitUntil([&] { return shown >= 1; }, 10s));
  EXPECT_EQ(shown, 1);
}

}  // namespace
