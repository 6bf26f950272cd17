#pragma once
// The small HTTP client that Meshy calls and result downloads go through; each
// system puts its own library behind it.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/result.hpp"
#include "meshy/context.hpp"

struct WebRequest {
  std::string method;  // "GET" sends no body; any other method sends body
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

// Takes an answer: the final status first (also when the body breaks off
// later), then the body in pieces. Returning false stops the transfer.
struct WebReceiver {
  std::function<bool(int status)> status;
  std::function<bool(std::string_view piece)> data;
};

class WebClient {
 public:
  virtual ~WebClient() = default;
  // Sends req and hands the answer to receiver, all within the client's
  // overall time limit. Transport failures, time-outs and cancellation are
  // errors naming the method and URL; a stop asked by the receiver is not.
  virtual Result<> send(const Context& ctx, const WebRequest& req, const WebReceiver& receiver) = 0;
};

// A client whose every request, answer body included, ends within limit.
std::shared_ptr<WebClient> newWebClient(std::chrono::milliseconds limit);
