#include "shell/ask.hpp"
#include "shell/ask_terminal.hpp"

int ask(void*, const std::string& text, unsigned flags) { return askTerminal(text, flags); }
