/*
 * Starts programs with posix_spawn. startProgram sends all output to the null device and reaps the
 * child on a detached thread. runHidden reads the merged output through a pipe until every writer
 * has closed it, then waits and turns the exit status into a Result.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "blender/blender_process.hpp"

// Passed as the child's environment, so the child inherits this process's variables.
extern char** environ;

namespace {
// Standard input from the null device, standard output and error to outFd
// (the null device when -1), no other inherited descriptor, default signal
// handling, and a session of its own so the terminal's Ctrl+C spares it.
Result<pid_t> spawn(const std::string& program, const std::vector<std::string>& args, int outFd) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outFd < 0) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
  }
  // Must follow the stdout action: stderr is duplicated from the child's new stdout, so both
  // streams share one destination.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // Closes every descriptor above 2 in the child, including both original pipe ends once the write
  // end has been copied to stdout.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // An empty mask and every signal at its default, so signals blocked or ignored here do not carry
  // over to the child.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  pid_t pid = 0;
  // posix_spawn returns its error number rather than setting errno.
  int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return fail(fmt::format("start {}: {}", program, std::strerror(err)));
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  // Retries waitpid whenever a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

Result<> judge(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status)) return fail(fmt::format("exit status {}", WEXITSTATUS(status)));
  return fail(fmt::format("signal: {}", ::strsignal(WTERMSIG(status))));
}
}  // namespace

Result<> startProgram(const std::string& program, const std::vector<std::string>& args) {
  auto pid = spawn(program, args, -1);
  if (!pid) return fail(pid.error());
  // Waiting on a detached thread reaps the child so it does not stay a zombie; the thread ends
  // when the child does.
  std::thread([pid = *pid] { waitFor(pid); }).detach();
  return {};
}

HiddenRun runHidden(const std::string& program, const std::vector<std::string>& args) {
  int pipeFds[2];
  // O_CLOEXEC keeps both ends out of other programs started meanwhile; the child still gets the
  // write end, because dup2 clears the flag on the copy.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return {"", fail(fmt::format("pipe: {}", std::strerror(errno)))};
  auto pid = spawn(program, args, pipeFds[1]);
  ::close(pipeFds[1]);
  HiddenRun run;
  if (!pid) {
    ::close(pipeFds[0]);
    run.outcome = fail(pid.error());
    return run;
  }
  // The parent closed its write end right after spawning, so this loop sees end of file once every
  // process holding the child's output has closed it.
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // Zero means end of file; a read error also ends the loop.
    if (n <= 0) break;
    run.output.append(buf, size_t(n));
  }
  ::close(pipeFds[0]);
  // Waits only after the output is drained, so a child that fills the pipe is never left blocked
  // on it.
  run.outcome = judge(waitFor(*pid));
  return run;
}
