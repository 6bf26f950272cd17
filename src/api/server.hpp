#pragma once
// The loopback HTTP/1.1 server: one thread per connection, 10 seconds to
// send a request's header, no other time limit.
#include <memory>
#include <string>

#include "api/http.hpp"

class Listener {
 public:
  ~Listener();
  Listener(Listener&&) noexcept;
  unsigned short port() const;
  // Accepts and serves until the listener fails; returns that error.
  Error serve(Handler handler);

 private:
  struct Impl;
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  friend Result<Listener> listenLoopback(unsigned short port);
};

// A listener on 127.0.0.1 (port 0: any free port).
Result<Listener> listenLoopback(unsigned short port = 0);
