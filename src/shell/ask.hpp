#pragma once
// The program's message box. Flags and answers keep the Win32 values that
// every caller tests.
#include <string>

inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr int IDOK = 1;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Closes the splash, shows text under the title "Zelvori 3D" right to left,
// and returns the button pressed. owner is the native parent window or null.
int ask(void* owner, const std::string& text, unsigned flags);

// The answer a box with these flags gives when nobody can press a button.
int defaultAnswer(unsigned flags);
