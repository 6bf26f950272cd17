/*
 * Decides which addresses from the page may be passed to the browser.
 */
#include "shell/page_functions.hpp"

bool opensInBrowser(std::string_view address) { return address.starts_with("https://"); }
