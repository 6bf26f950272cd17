/*
 * Asks on the terminal. The text goes to standard error, and for Yes/No boxes a line is read when
 * standard input is a terminal.
 */
#include "shell/ask_terminal.hpp"

#include <unistd.h>

#include <iostream>
#include <string>

#include "shell/ask.hpp"

int askTerminal(const std::string& text, unsigned flags) {
  bool yesNo = (flags & 0xF) == MB_YESNO;
  std::cerr << "Zelvori 3D: " << text << '\n';
  if (!yesNo) return IDOK;
  int fallback = defaultAnswer(flags);
  if (!::isatty(STDIN_FILENO)) return fallback;
  std::cerr << (fallback == IDYES ? "[Y/n] " : "[y/N] ") << std::flush;
  std::string line;
  if (!std::getline(std::cin, line) || line.empty()) return fallback;
  // Only the first character counts: "yes" or "Y" means Yes, and anything else means No.
  return (line[0] == 'y' || line[0] == 'Y') ? IDYES : IDNO;
}
