#pragma once
// A loopback server with a handler of the test's own, for answers the fake
// Meshy does not give (huge bodies, answers that never come).
#include <thread>

#include "api/server.hpp"
#include "fake_meshy/stop_listener.hpp"

class LocalServer {
 public:
  explicit LocalServer(Handler handler) : listener_(*listenLoopback()) {
    serving_ = std::thread([this, h = std::move(handler)] { listener_.serve(h); });
  }
  ~LocalServer() {
    fake::shutDownListener(listener_.port());
    serving_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(listener_.port()) + "/openapi/v1"; }

 private:
  Listener listener_;
  std::thread serving_;
};
