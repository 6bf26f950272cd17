// The fake Meshy service as a program, for black-box tests and offline
// demos: prints its base address on a line of its own, then serves until
// SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "fake_meshy/fake_meshy.hpp"

namespace {
constexpr const char* usage = "usage: fake_meshy [--port N] [--key KEY]... [--balance CREDITS]\n";

bool parseNumber(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0';
}
}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so only sigwait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  FakeMeshy meshy;
  long long port = 0;
  for (int i = 1; i < argc; i++) {
    std::string_view flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long long number = 0;
    if (!value) {
      std::fputs(usage, stderr);
      return 2;
    }
    i++;
    if (flag == "--key") {
      meshy.acceptKey(value);
    } else if (flag == "--port" && parseNumber(value, number) && number >= 0 && number <= 65535) {
      port = number;
    } else if (flag == "--balance" && parseNumber(value, number)) {
      meshy.setBalance(number);
    } else {
      std::fputs(usage, stderr);
      return 2;
    }
  }

  if (auto started = meshy.start(static_cast<unsigned short>(port)); !started) {
    std::fprintf(stderr, "%s\n", started.error().text().c_str());
    return 1;
  }
  std::printf("%s\n", meshy.base().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  return 0;
}
