#pragma once
// The API endpoints that change the library.
#include "api/http.hpp"
#include "app/app.hpp"

Response postKey(App& app, Request& req);
Response createProduct(App& app, Request& req);
Response productAction(App& app, Request& req);
