#pragma once
// A stand-in for the Meshy web service on 127.0.0.1, speaking its wire
// format: multi-image-to-3d tasks, task reads, the credit balance and the
// result files. Tests drive it from C++ or over its control routes.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/result.hpp"

class Listener;
namespace fake {
struct FakeState;
}

// The calls a client makes; `other` is any path the service does not know.
enum class Call { create, task, balance, download, other };

// A scripted misbehaviour of one call.
struct Fault {
  enum class Kind {
    status,         // `status` with {"message": message}, or an empty body when message is empty
    notJSON,        // a body that is not JSON, with `status` (0: the call's usual success status)
    noTaskId,       // creation answers 202 with an object lacking "result"
    failedTask,     // task reads answer FAILED, task_error.message = message
    canceledTask,   // task reads answer CANCELED
    partialResult,  // task reads answer SUCCEEDED without the entries named in `omit`
    cutDownload,    // the whole Content-Length is announced, half the bytes sent, then the connection closes
  };
  Kind kind = Kind::status;
  int status = 0;
  std::string message;
  std::vector<std::string> omit;  // partialResult: any of "glb", "usdz", "thumbnail"
  std::string file;               // downloads: only this file name ("preview.png"); empty: every file
  int times = 0;                  // answers it spoils before it wears off; 0: until cleared

  static Fault answer(int status, std::string message = "");
  static Fault notJSON(int status = 0);
  static Fault noTaskId();
  static Fault failedTask(std::string message = "");
  static Fault canceledTask();
  static Fault partialResult(std::vector<std::string> omit);
  static Fault cutDownload();
};

struct ReceivedRequest {
  Call call = Call::other;
  std::string method;
  std::string target;         // path and query as sent
  std::string authorization;  // "" when the header was absent
  std::string contentType;    // "" when the header was absent
  std::string body;
};

class FakeMeshy {
 public:
  FakeMeshy();
  ~FakeMeshy();  // stops listening; connections under way finish on their own
  FakeMeshy(const FakeMeshy&) = delete;
  FakeMeshy& operator=(const FakeMeshy&) = delete;

  // Listens on 127.0.0.1 (port 0: any free port) and serves on a thread.
  Result<> start(unsigned short port = 0);
  unsigned short port() const;
  // "http://127.0.0.1:PORT/openapi/v1", the value for ZELVORI3D_MESHY.
  std::string base() const;

  // With no accepted key set, every key that is not refused is accepted;
  // once one is, only accepted keys are. Refusing wins over accepting.
  void acceptKey(const std::string& key);
  void refuseKey(const std::string& key);

  // Credits of the account (1000 at start). Creating a task needs
  // taskPrice credits; they are taken when the task succeeds.
  void setBalance(int64_t credits);
  int64_t balance() const;
  // Tasks ahead of a new task on its first read (2 at start); the queue
  // shrinks on each PENDING read.
  void setQueueLength(int tasksAhead);
  // Task reads spent in PENDING and again in IN_PROGRESS (2 at start);
  // 0 makes the first read SUCCEEDED.
  void setReadsPerStage(int reads);

  // One fault per call; a new one replaces the old.
  void setFault(Call call, Fault fault);
  void clearFaults();

  int count(Call call) const;
  std::vector<ReceivedRequest> requests() const;

 private:
  std::shared_ptr<fake::FakeState> state_;
  std::unique_ptr<Listener> listener_;
  std::thread serving_;
};

// Credits one task costs.
inline constexpr int64_t taskPrice = 20;
