#pragma once
// The commands the page gives about one product. Each action gets the
// product as it was when the request came in; changes go through update.
#include <cstddef>
#include <string>
#include <string_view>

#include "api/http.hpp"
#include "app/app.hpp"
#include "app/product.hpp"

inline constexpr size_t smallBodyLimit = size_t(1) << 20;
inline constexpr size_t shotsBodyLimit = size_t(200) << 20;
inline constexpr size_t videoBodyLimit = size_t(300) << 20;

using ProductAction = Response (*)(App& app, Request& req, const Product& product);

Response openAction(App& app, Request& req, const Product& product);
Response retryAction(App& app, Request& req, const Product& product);
Response shotsAction(App& app, Request& req, const Product& product);
Response videoAction(App& app, Request& req, const Product& product);
Response removeAction(App& app, Request& req, const Product& product);
Response renameAction(App& app, Request& req, const Product& product);
Response blenderOpenAction(App& app, Request& req, const Product& product);
Response blenderRenderAction(App& app, Request& req, const Product& product);

Response actionDone();

// The body, or an error when it is missing or longer than limit.
Result<std::string> actionBody(Request& req, size_t limit);
// One text member of a small body; "" when the body does not decode.
std::string bodyText(Request& req, std::string_view member);

// The last element of a file name as Windows reads it: "\" and "/" both
// separate, trailing separators and a drive prefix are dropped, "" gives "."
// and a name of separators only gives "\".
std::string windowsBaseName(std::string_view name);
// Whether a base name can be written as one file inside a folder.
bool usableFileName(std::string_view name);
