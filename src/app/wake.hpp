#pragma once
// A wake-up signal with room for one pending signal: pokes made while nobody
// waits are kept as one.
#include <chrono>
#include <condition_variable>
#include <mutex>

class Wake {
 public:
  void poke() {
    {
      std::lock_guard lock(mu_);
      pending_ = true;
    }
    cv_.notify_one();
  }
  // Waits up to d; true when woken by a poke (which is then used up).
  bool wait(std::chrono::milliseconds d) {
    std::unique_lock lock(mu_);
    bool woken = cv_.wait_for(lock, d, [&] { return pending_; });
    pending_ = false;
    return woken;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool pending_ = false;
};
