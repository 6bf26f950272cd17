#pragma once
#include <string>
#include <string_view>

// ASCII letters compared without regard to case; other bytes exactly.
bool equalFold(std::string_view a, std::string_view b);
// s without white space (space, tab, CR, LF, VT, FF) at both ends.
std::string trimSpace(std::string_view s);
