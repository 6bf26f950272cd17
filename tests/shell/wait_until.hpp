#pragma once
#include <chrono>
#include <functional>
#include <thread>

// Asks every 100 ms until it holds or limit passes; whether it held.
inline bool waitUntil(const std::function<bool()>& holds, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!holds()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}
