#pragma once
#include <memory>

#include "api/guard.hpp"
#include "api/router.hpp"
#include "app/app.hpp"

// The whole HTTP handler of the program: the router behind the guard.
Handler routes(App& app, const GuardConfig& guard);

// Route handlers, each in its own file.
Response stateAnswer(App& app);
Response productFile(App& app, const Request& req);
Response pageFile(const Request& req);
Response openOutput(App& app);
Response openExternal(Request& req);
