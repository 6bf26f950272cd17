/*
 * Starts the program binary with a scrubbed environment whose HOME is the test's temporary folder,
 * its stderr written to a file there. start gives it a pipe for stdout and reads the first line
 * for port and token; run gives it a pseudo-terminal on stdin and feeds the typed lines. Both go
 * through launch, and wait or stop then reap the child and clear pid_.
 */
#include "support/program.hpp"

#include "support/processes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

Program::~Program() {
  if (pid_) stop();
}

bool Program::launch(const std::map<std::string, std::string>& extra, const std::vector<std::string>& args,
                     posix_spawn_file_actions_t& fa) {
  // Display, data-folder and runtime variables are dropped so the program runs headless and finds
  // its folders from HOME.
  Environment env = environmentWithout({"DISPLAY", "WAYLAND_DISPLAY", "APPDATA", "USERPROFILE", "XDG_DATA_HOME",
                                        "XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "ZELVORI3D_MESHY"});
  env["HOME"] = home_.str();
  if (!env.count("PATH")) env["PATH"] = "/usr/bin:/bin";
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> argv{std::getenv("ZELVORI3D_BIN")};
  argv.insert(argv.end(), args.begin(), args.end());

  errPath_ = home_ / ("stderr-" + std::to_string(std::rand()));
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_ = spawnWith(argv, env, fa);
  // launch destroys the file actions it is given, so callers must not reuse or destroy them
  // afterwards.
  posix_spawn_file_actions_destroy(&fa);
  return pid_ != 0;
}

bool Program::start(const std::map<std::string, std::string>& extra, const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  bool started = launch(extra, args, fa);
  ::close(out[1]);
  if (!started) {
    ::close(out[0]);
    return false;
  }
  std::string line;
  char c;
  // Bytes are read one at a time up to the first newline, each waiting at most 15 seconds.
  pollfd p{out[0], POLLIN, 0};
  while (poll(&p, 1, 15000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(out[0]);
  const std::string prefix = "http://127.0.0.1:";
  size_t q = line.find("/?t=");
  if (!line.starts_with(prefix) || q == std::string::npos) return false;
  port = std::stoi(line.substr(prefix.size(), q - prefix.size()));
  token = line.substr(q + 4);
  return true;
}

int Program::run(const std::vector<std::string>& args, const std::vector<std::string>& typed) {
  int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) return -1;
  if (grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ::close(terminal);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, ptsname(terminal), O_RDWR | O_NOCTTY, 0);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  int code = -1;
  if (launch({}, args, fa)) {
    // The terminal hands the program one line per read, as a user would type them.
    for (const auto& line : typed) {
      std::string text = line + "\n";
      if (::write(terminal, text.data(), text.size()) < 0) break;
    }
    code = wait();
  }
  ::close(terminal);
  return code;
}

int Program::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = 0;
  // A death by signal maps to 128 plus its number, so ending on SIGTERM gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Program::stop() {
  if (!pid_) return -1;
  kill(pid_, SIGTERM);
  return wait();
}

std::string Program::errors() const {
  std::ifstream in(errPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
