#include <malloc.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/instance_lock.hpp"
#include "app/random.hpp"
#include "app/startup.hpp"
#include "install/install.hpp"
#include "shell/instance.hpp"
#include "shell/log.hpp"
#include "shell/splash.hpp"

// Every connection has its own thread and malloc arena. By default each
// state answer of a few hundred KiB went back to the system and was faulted
// in again on the next poll (several times slower than writing it); blocks
// up to the size of a photo now stay with the program, as glibc would let
// them once it had seen one that large.
namespace {
void keepAnswerMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}
}  // namespace

Result<StartInfo> platformStart(const std::vector<std::string>& args) {
  keepAnswerMemory();
  startLog();
  std::string first = args.size() > 1 ? args[1] : "";
  if (first == "--uninstall") {
    uninstall();
    std::exit(0);
  }
  // Here the program installs itself only when asked to.
  if (first == "--install" && !runningInstalled()) {
    startSplash("جارٍ التثبيت...");
    if (installAndRelaunch()) std::exit(0);
  }
  bool updated = first == "--updated";
  for (int attempt = 1;; attempt++) {
    LockResult lock = takeInstanceLock();
    if (lock != LockResult::heldElsewhere) break;  // taken, or go on without it
    if (!updated || attempt > 60) {
      showRunningInstance();
      std::exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  startSplash("جارٍ فتح البرنامج...");
  auto token = randomHex(32);
  if (!token) return fail(token.error());
  return StartInfo{0, *token};
}
