#pragma once
// Lets a caller give up on a long call: the call asks while it runs.
#include <functional>
#include <utility>

class Context {
 public:
  Context() = default;  // never cancelled
  explicit Context(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}
  bool cancelled() const { return cancelled_ && cancelled_(); }

 private:
  std::function<bool()> cancelled_;
};
