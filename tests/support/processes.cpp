/*
 * Helpers over POSIX spawning and /proc. environmentWithout copies environ into an Environment,
 * spawnWith turns that map and an argument list into the null-terminated arrays posix_spawnp
 * needs, and childrenOf and statusKiB read per-process text files under /proc.
 */
#include "support/processes.hpp"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

Environment environmentWithout(std::initializer_list<const char*> names) {
  Environment env;
  for (char** e = environ; *e; e++) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    // Splitting at the first '=' keeps any later '=' inside the value.
    env[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const char* name : names) env.erase(name);
  return env;
}

pid_t spawnWith(const std::vector<std::string>& args, const Environment& env, const posix_spawn_file_actions_t& files) {
  // Copies give writable char buffers for posix_spawnp, and these vectors stay alive until it
  // returns.
  std::vector<std::string> envText, argText = args;
  for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : envText) envp.push_back(s.data());
  for (auto& s : argText) argv.push_back(s.data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int err = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  return err == 0 ? pid : 0;
}

std::vector<pid_t> childrenOf(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::ifstream in(it->path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // The command name in parentheses may hold spaces or ')', so the last ')' marks its end; "12
    // (a b) S 7" yields state S and parent 7.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) out.push_back(std::stoi(it->path().filename().string()));
  }
  return out;
}

long statusKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}
