#pragma once
// Starting programs with an environment of their own, and finding the
// processes something started.
#include <spawn.h>
#include <sys/types.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

using Environment = std::map<std::string, std::string>;

// This process's environment without the named variables.
Environment environmentWithout(std::initializer_list<const char*> names);

// Starts argv (argv[0] looked up on PATH) with exactly env and no signal
// blocked, whatever the test blocks. The pid, or 0 when it could not start.
pid_t spawnWith(const std::vector<std::string>& argv, const Environment& env, const posix_spawn_file_actions_t& files);

// The processes whose parent is parent.
std::vector<pid_t> childrenOf(pid_t parent);

// One "Vm..." or "Rss..." line of /proc/PID/status, in KiB; -1 when absent.
long statusKiB(pid_t pid, const std::string& field);
