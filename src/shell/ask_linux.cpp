#include "shell/ask.hpp"
#include "shell/ask_dialog_gtk.hpp"
#include "shell/ask_terminal.hpp"
#include "shell/splash.hpp"

// Never logs: the log calls this under its own lock.
int ask(void* owner, const std::string& text, unsigned flags) {
  closeSplash();
  if (auto answer = askDialog(owner, text, flags)) return *answer;
  return askTerminal(text, flags);
}
