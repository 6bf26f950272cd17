/*
 * Reads the /proc/self/exe link and gives an empty string when the read fails or returns nothing.
 */
#include "app/program_path.hpp"

#include <unistd.h>

#include <climits>

std::string programPath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}
