#pragma once
// The process-wide log: one file per run in the data folder, one line per
// entry, entries from all threads serialised.
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/result.hpp"

// Creates the data folder, empties and opens the log, writes the start line.
void startLog();
std::string logPath();
// Sends later entries nowhere and closes the file (before the data folder is
// removed).
void discardLog();

void logLine(std::string_view message);

template <class... Args>
void logf(fmt::format_string<Args...> format, Args&&... args) {
  logLine(fmt::format(format, std::forward<Args>(args)...));
}

// "YYYY/MM/DD HH:MM:SS message\n" in local time.
std::string logEntry(std::string_view message);
// The entry texts that mean the web view could not be made.
bool isWindowFailure(std::string_view entry);
