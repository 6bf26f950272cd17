#pragma once
#include <string>

// ask without a display: the text on standard error, the answer read from
// the terminal when standard input is one, else the default button.
int askTerminal(const std::string& text, unsigned flags);
