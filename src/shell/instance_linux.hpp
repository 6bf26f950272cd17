#pragma once
// The running instance's side of showRunningInstance: a Unix socket beside
// the single-instance lock on which a second start asks for the window.
#include <functional>
#include <string>

#include "app/result.hpp"

std::string instanceSocketPath();
// Listens in the background and calls show (on that thread) for every
// request from a process of the same user. Replaces a socket file left by
// an earlier run; call only while holding the single-instance lock.
Result<> serveShowRequests(std::function<void()> show);
