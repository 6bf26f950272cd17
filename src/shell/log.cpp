/*
 * Keeps one log file per run, written under logMutex so lines from different threads never
 * interleave. discardLog switches all later writes off for good. Each entry is timestamped and
 * flushed at once. An entry saying the web view could not be made also raises a warning box that
 * names the log file.
 */
#include "shell/log.hpp"

#include <cstdio>
#include <mutex>

#include "app/files.hpp"
#include "app/paths.hpp"
#include "app/program_path.hpp"
#include "app/timestamp.hpp"
#include "shell/ask.hpp"

namespace {
std::mutex logMutex;
std::FILE* logFile = nullptr;
bool discarding = false;
}  // namespace

std::string logPath() { return joinPath(dataDir(), "zelvori3d.log"); }

std::string logEntry(std::string_view message) {
  auto f = Timestamp::now().local();
  std::string out = fmt::format("{:04}/{:02}/{:02} {:02}:{:02}:{:02} ", f.year, f.month, f.day, f.hour, f.minute, f.second);
  out += message;
  // A message that already ends in a newline does not get a second one; the timestamp prefix keeps
  // out non-empty.
  if (out.back() != '\n') out += '\n';
  return out;
}

bool isWindowFailure(std::string_view entry) {
  return entry.find("Creating environment") != std::string_view::npos ||
         entry.find("Creating controller") != std::string_view::npos;
}

void startLog() {
  (void)makeDirs(dataDir(), 0700);
  {
    std::lock_guard lock(logMutex);
    // "w+" empties the previous run's log, and the glibc "e" flag opens it close-on-exec.
    logFile = std::fopen(logPath().c_str(), "w+e");
  }
  logf("Zelvori 3D {} started from {}", ZELVORI_VERSION, programPath());
}

void discardLog() {
  std::lock_guard lock(logMutex);
  discarding = true;
  if (logFile) std::fclose(logFile);
  logFile = nullptr;
}

void logLine(std::string_view message) {
  std::string entry = logEntry(message);
  std::lock_guard lock(logMutex);
  if (discarding) return;
  if (logFile) {
    std::fwrite(entry.data(), 1, entry.size(), logFile);
    std::fflush(logFile);
  }
  // The warning is shown even after the entry was written, and also when no log file could be
  // opened.
  if (isWindowFailure(entry))
    ask(nullptr, "تعذّر فتح نافذة البرنامج.\nأرسل لنا هذا الملف لنحلّ المشكلة:\n" + logPath(), MB_ICONWARNING);
}
