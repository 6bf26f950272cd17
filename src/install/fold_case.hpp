#pragma once
// Letter-case-blind comparison of UTF-8 texts by Unicode simple case folding,
// the rule Windows file names follow.
#include <string_view>

// The code point that cp folds to (itself when it has no other case).
char32_t foldCase(char32_t cp);
// True when a and b are equal after folding every code point. Bytes that are
// not valid UTF-8 must match exactly.
bool equalUnicodeFold(std::string_view a, std::string_view b);
