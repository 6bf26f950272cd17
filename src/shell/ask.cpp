/*
 * Works out the answer a message box gives when nobody can press a button.
 */
#include "shell/ask.hpp"

int defaultAnswer(unsigned flags) {
  // The low four bits hold the button set; any set other than Yes/No answers OK.
  if ((flags & 0xF) != MB_YESNO) return IDOK;
  return (flags & MB_DEFBUTTON2) ? IDNO : IDYES;
}
