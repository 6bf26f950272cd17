/*
 * Runs start-up in order: the platform checks, a loopback listener, loading the saved data, then
 * two detached threads for the engine and the HTTP server, while the UI runs on this thread. A
 * failed listen shows the running instance and exits with code 0. The App is leaked deliberately
 * so both threads can hold a reference to it for the life of the process.
 */
#include "app/startup.hpp"

#include <thread>

#include "api/routes.hpp"
#include "api/server.hpp"
#include "app/app.hpp"
#include "app/files.hpp"
#include "app/paths.hpp"
#include "meshy/engine.hpp"
#include "shell/ask.hpp"
#include "shell/instance.hpp"
#include "shell/log.hpp"
#include "shell/window.hpp"

int runProgram(const std::vector<std::string>& args) {
  auto start = platformStart(args);
  if (!start) {
    ask(nullptr, "Could not start: " + start.error().text(), MB_ICONWARNING);
    return 0;
  }
  auto listener = listenLoopback(start->listenPort);
  if (!listener) {
    showRunningInstance();
    return 0;
  }
  std::string port = std::to_string(listener->port());
  // The guard gets the session token and the two Host values this server answers to, numeric and
  // localhost, on the actual port.
  GuardConfig guard{start->token, {"127.0.0.1:" + port, "localhost:" + port}};
  std::string address = "http://127.0.0.1:" + port + "/?t=" + start->token;

  auto app = NewApp(dataDir(), joinPath(documentsDir(), "Zelvori 3D"));
  if (!app) {
    ask(nullptr, "Could not read saved data: " + app.error().text(), MB_ICONWARNING);
    return 0;
  }
  // Kept to the end of the process: the engine and the server never stop, so
  // the App is never destroyed under them.
  App& shared = *app->release();
  shared.token = start->token;

  std::thread([&shared] { engine::loop(shared, Context()); }).detach();
  // The listener is moved into the server thread, which owns it from then on.
  std::thread([&shared, guard, l = std::move(*listener)]() mutable {
    logf("{}", l.serve(routes(shared, guard)));
  }).detach();

  runUI(address, [&shared] { return shared.busy(); });
  return 0;
}
