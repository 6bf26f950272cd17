/*
 * Starts the real program as a child with a test home, display and xdg-open recorder, then lets a
 * test poll it, wait for it, stop it and read the files it leaves behind: its log, captured output
 * and opened addresses. running() is the only place that reaps the child. wait() and stop() go
 * through it, and exitCode_ keeps the result after pid_ drops to zero.
 */
#include "window_program.hpp"

#include "support/processes.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

std::string readText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void addOpenRecorder(const TempDir& home) {
  std::filesystem::create_directories(home / "bin");
  // The script appends its first argument and a newline to home/opened. The log path sits in
  // single quotes so spaces in it survive.
  std::ofstream(home / "bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << home / "opened" << "'\n";
  std::filesystem::permissions(home / "bin/xdg-open", std::filesystem::perms::owner_all);
}

WindowProgram::WindowProgram(const TempDir& home, std::string display) : home_(home), display_(std::move(display)) {
  addOpenRecorder(home_);
  std::filesystem::create_directories(home_ / "run");
  std::filesystem::permissions(home_ / "run", std::filesystem::perms::owner_all);
}

WindowProgram::~WindowProgram() {
  if (pid_) stop();
}

bool WindowProgram::start(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra) {
  // Removes variables that could lead the program to the caller's own folders, service address or
  // language.
  Environment env = environmentWithout({"WAYLAND_DISPLAY", "APPDATA", "USERPROFILE", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                        "XDG_DOCUMENTS_DIR", "ZELVORI3D_MESHY", "LANGUAGE", "LANG"});
  env["HOME"] = home_.str();
  env["DISPLAY"] = display_;
  env["XDG_RUNTIME_DIR"] = home_ / "run";
  env["LC_ALL"] = "C";  // English button labels and mnemonics
  // home/bin comes first so the recorder shadows any system xdg-open. The fallback is used when
  // PATH is unset.
  env["PATH"] = home_ / "bin" + ":" + (env.count("PATH") ? env["PATH"] : "/usr/bin:/bin");
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> argv{std::getenv("ZELVORI3D_BIN")};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out = home_ / "output";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Output is appended, so a second start in the same home adds to home/output rather than
  // replacing it.
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // stderr shares stdout's file, so both streams land in one file in the order they were written.
  posix_spawn_file_actions_adddup2(&fa, STDOUT_FILENO, STDERR_FILENO);
  pid_ = spawnWith(argv, env, fa);
  posix_spawn_file_actions_destroy(&fa);
  return pid_ != 0;
}

bool WindowProgram::running() {
  if (!pid_) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the child lives, so any result other than pid_ counts as
  // still running.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Death by a signal maps to 128 plus its number; SIGKILL (9) gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = 0;
  return false;
}

std::optional<int> WindowProgram::wait(std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (running()) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return exitCode_;
}

int WindowProgram::stop() {
  if (!running()) return exitCode_;
  kill(pid_, SIGTERM);
  // Allows 30 s after SIGTERM before SIGKILL. The result is -1 if the child is still not reaped 30
  // s after that.
  if (auto code = wait(std::chrono::seconds(30))) return *code;
  kill(pid_, SIGKILL);
  return wait(std::chrono::seconds(30)).value_or(-1);
}

std::string WindowProgram::log() const { return readText(dataDir() + "/zelvori3d.log"); }
std::string WindowProgram::output() const { return readText(home_ / "output"); }
std::string WindowProgram::opened() const { return readText(home_ / "opened"); }

pid_t WindowProgram::webProcess() const {
  if (!pid_) return 0;
  // The first listed child whose command line contains WebKitWebProcess counts as the web view's
  // content process.
  for (pid_t child : childrenOf(pid_))
    if (readText("/proc/" + std::to_string(child) + "/cmdline").find("WebKitWebProcess") != std::string::npos)
      return child;
  return 0;
}
