#pragma once
// The real program started headless for black-box tests, with its home,
// data and Documents folders inside a temporary folder.
#include <spawn.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/http_client.hpp"
#include "support/temp_dir.hpp"

class Program {
 public:
  explicit Program(const TempDir& home) : home_(home) {}
  ~Program();

  // Starts the binary and waits for its page address; false when it ended
  // without printing one (its stderr is then in errors()).
  bool start(const std::map<std::string, std::string>& env = {}, const std::vector<std::string>& args = {});
  // Runs the binary to its end with a terminal on standard input that
  // receives the typed lines (answers to the program's questions); the exit
  // code.
  int run(const std::vector<std::string>& args, const std::vector<std::string>& typed = {});
  // SIGTERM, then the exit code.
  int stop();
  int wait();  // exit code once it ends by itself

  int port = 0;
  std::string token;
  pid_t pid() const { return pid_; }
  std::string errors() const;
  std::string dataDir() const { return home_ / ".local/share/Zelvori3D"; }
  std::string libraryDir() const { return home_ / "Documents/Zelvori 3D"; }
  // A client holding the session cookie.
  HttpClient client() const { return {port, token}; }

 private:
  bool launch(const std::map<std::string, std::string>& env, const std::vector<std::string>& args,
              posix_spawn_file_actions_t& actions);

  const TempDir& home_;
  pid_t pid_ = 0;
  std::string errPath_;
};
