// The fake as a program: its one line of output, its flags, its end.
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/http_client.hpp"

TEST(FakeMeshyProgram, PrintsItsBaseServesTheFlagsAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The child's stdout is redirected into the pipe so the test can read the line it prints. The
  // child gets no copy of the read end.
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<std::string> args = {FAKE_MESHY_BIN, "--key", "msy_one", "--key", "msy_two", "--balance", "42"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);

  std::string line;
  char c;
  // Bytes are read one at a time up to the first newline. Reading stops if ten seconds pass with
  // no data or the pipe closes, and the pipe can close only because the parent already closed its
  // write end.
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const std::string prefix = "http://127.0.0.1:", suffix = "/openapi/v1";
  ASSERT_TRUE(line.starts_with(prefix) && line.ends_with(suffix)) << line;
  // stoi stops at the first non-digit, so only the port before "/openapi/v1" is parsed.
  int port = std::stoi(line.substr(prefix.size()));

  auto balance = [&](const std::string& key) {
    return rawRequest(port, "GET /openapi/v1/balance HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + key + "\r\n\r\n");
  };
  EXPECT_EQ(balance("msy_two").body, R"({"balance":42})");
  EXPECT_EQ(balance("msy_three").status, 401);

  // The test expects a clean exit with status 0 on SIGTERM, not death by the signal.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
