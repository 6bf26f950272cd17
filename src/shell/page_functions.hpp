#pragma once
// The two functions the window gives the page.
#include <string_view>

// openExternal passes an address to the browser only when it begins with
// "https://", exactly so: no other scheme, no capitals.
bool opensInBrowser(std::string_view address);
