// The WebView2 runtime check and its installation, against a registry and a
// download in memory.
#include <gtest/gtest.h>

#include <optional>

#include "app/files.hpp"
#include "fake_registry.hpp"
#include "install/webview2.hpp"
#include "log_lines.hpp"
#include "shell/ask.hpp"

using Journal = std::vector<std::string>;

namespace {
// The machine-wide client key, read through the 32-bit registry view.
const FakeRegistry::Path machineKey{
    RegistryRoot::localMachine,
    R"(SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5})"};
// The per-user client key; the fake installer registers its version here.
const FakeRegistry::Path userKey{RegistryRoot::currentUser,
                                 R"(Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5})"};
// The path the installer is saved to and run from, inside the fake temp folder.
const std::string setup = joinPath("C:\\Temp", "MicrosoftEdgeWebview2Setup.exe");

// keys[key] creates the key even when no version is given, so a key without "pv" differs from
// having no key at all.
void setVersion(FakeRegistry& registry, const FakeRegistry::Path& key, std::optional<std::string> pv) {
  registry.keys[key];
  if (pv) registry.keys[key].push_back({"pv", *pv});
}

// Takes the system's place: every outside action appends a line to journal, and the public fields
// choose which step fails.
class FakeWebView2 final : public WebView2System {
 public:
  FakeRegistry registered;
  std::vector<int> answers;
  std::optional<std::string> transportError;
  int status = 200;
  bool saveFails = false;
  bool signedByMicrosoft = true;
  Result<> installer;          // what running the installer gives
  bool installerRegisters = true;  // whether it leaves the runtime registered
  Journal journal;

  Registry& registry() override { return registered; }
  // Answers are handed out in order. Once they run out, every further question gets IDOK.
  int ask(const std::string& text, unsigned flags) override {
    journal.push_back(fmt::format("ask {:#x} {}", flags, text));
    return asked_ < answers.size() ? answers[asked_++] : IDOK;
  }
  // A transport error fails before any body exists, so no "close body" follows it.
  Result<std::unique_ptr<Download>> get(const std::string& address, std::chrono::seconds timeout) override {
    journal.push_back(fmt::format("get {} {}s", address, timeout.count()));
    if (transportError) return fail(*transportError);
    return std::make_unique<Body>(*this);
  }
  std::string tempFolder() override { return "C:\\Temp"; }
  Result<> checkPublisher(const std::string& path) override {
    journal.push_back("check " + path);
    if (!signedByMicrosoft) return fail("not signed by Microsoft: " + path);
    return {};
  }
  // The version is registered before the result is returned, so an installer can report failure
  // yet leave the runtime present.
  Result<> run(const std::string& path, const std::vector<std::string>& args) override {
    journal.push_back(fmt::format("run {} {}", path, fmt::join(args, " ")));
    if (installerRegisters) setVersion(registered, userKey, "120.0.2210.91");
    return installer;
  }
  void removeFile(const std::string& path) override { journal.push_back("remove " + path); }

 private:
  // A downloaded body whose destructor journals "close body", which records when the code releases
  // it.
  struct Body final : Download {
    FakeWebView2& owner;
    explicit Body(FakeWebView2& o) : owner(o) {}
    ~Body() override { owner.journal.push_back("close body"); }
    int status() const override { return owner.status; }
    Result<> saveTo(const std::string& path) override {
      owner.journal.push_back("save " + path);
      if (owner.saveFails) return fail("write " + path + ": disk full");
      return {};
    }
  };
  // Index of the next answer to give.
  size_t asked_ = 0;
};

const std::string question =
    "ask 0x44 يحتاج Zelvori 3D مكوّنًا مجانيًا من Microsoft لفتح نافذته (WebView2).\nهل تريد تثبيته الآن؟";
const std::string stillMissing = "ask 0x30 لم يكتمل تثبيت مكوّن WebView2. تحقق من الإنترنت ثم أعد فتح Zelvori 3D.";
const std::string get = "get https://go.microsoft.com/fwlink/p/?LinkId=2124703 180s";
// The full success path: the body is closed after saving and before the publisher check, and the
// setup file is removed after running.
const Journal download{get, "save " + setup, "close body", "check " + setup, "run " + setup + " /install",
                       "remove " + setup};
}  // namespace

TEST(WebView2, TheMachineKeyComesFirstAndZeroVersionsDoNotCount) {
  struct Case {
    const char* name;
    std::optional<std::string> machine, user;  // none: no key
    bool refuseMachine;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"machine", "120.0.1", "119.0.5", false, "120.0.1"},
      {"user only", std::nullopt, "119.0.5", false, "119.0.5"},
      {"machine zero", "0.0.0.0", "119.0.5", false, "119.0.5"},
      {"machine unreadable", "120.0.1", "119.0.5", true, "119.0.5"},
      {"both empty", "", "", false, std::nullopt},
      {"keys without pv", "", std::nullopt, false, std::nullopt},
      {"zero in both", "0.0.0.0", "0.0.0.0", false, std::nullopt},
      {"no keys", std::nullopt, std::nullopt, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogLines log;
    FakeRegistry registry;
    // An empty string makes a key that has no pv value.
    if (c.machine) setVersion(registry, machineKey, c.machine->empty() ? std::nullopt : c.machine);
    if (c.user) setVersion(registry, userKey, c.user->empty() ? std::nullopt : c.user);
    if (c.refuseMachine) registry.refused = {machineKey};
    EXPECT_EQ(webView2Installed(registry), c.found.has_value());
    // A found version is logged; nothing is logged otherwise.
    EXPECT_EQ(log.messages(), c.found ? Journal{"WebView2 " + *c.found} : Journal{});
    // Every key that is opened is closed again, in each case.
    EXPECT_EQ(registry.openKeys, 0);
  }
}

// A registered runtime returns true without asking or downloading.
TEST(WebView2, APresentRuntimeAsksNothing) {
  LogLines log;
  FakeWebView2 system;
  setVersion(system.registered, userKey, "119.0.5");
  EXPECT_TRUE(ensureWebView2(system));
  EXPECT_EQ(system.journal, Journal{});
}

// The result follows the registry after the run, not the installer's exit: a failed run that still
// registers the runtime returns true.
TEST(WebView2, AMissingRuntimeIsInstalledOnYes) {
  struct Case {
    const char* name;
    int answer;
    Result<> installer;
    bool registers;
    bool result;
    Journal logged;
  };
  const Case cases[] = {
      {"declined", IDNO, {}, true, false, {"WebView2 is missing"}},
      {"installed", IDYES, {}, true, true, {"WebView2 is missing", "WebView2 120.0.2210.91"}},
      {"installer failed but registered",
       IDYES,
       fail("exit status 5"),
       true,
       true,
       {"WebView2 is missing", "WebView2 install: exit status 5", "WebView2 120.0.2210.91"}},
      {"installer failed", IDYES, fail("exit status 5"), false, false,
       {"WebView2 is missing", "WebView2 install: exit status 5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogLines log;
    FakeWebView2 system;
    system.answers = {c.answer};
    system.installer = c.installer;
    system.installerRegisters = c.registers;
    EXPECT_EQ(ensureWebView2(system), c.result);
    Journal expected{question};
    if (c.answer == IDYES) expected.insert(expected.end(), download.begin(), download.end());
    // The closing notice appears only when the runtime is still missing after installing.
    if (c.answer == IDYES && !c.registers) expected.push_back(stillMissing);
    EXPECT_EQ(system.journal, expected);
    EXPECT_EQ(log.messages(), c.logged);
  }
}

// Each failure stops at its own step. No connection fails before any body exists; a 404 closes the
// body unsaved; a full disk stops before the check; an unsigned file is removed without being run.
TEST(WebView2, AFailedDownloadRunsNothing) {
  struct Case {
    const char* name;
    std::optional<std::string> transportError;
    int status;
    bool saveFails, signedByMicrosoft;
    std::string error;
    Journal steps;
  };
  const Case cases[] = {
      {"no connection", "dial tcp: no route to host", 200, false, true, "dial tcp: no route to host", {get}},
      {"not found", std::nullopt, 404, false, true, "download: HTTP 404", {get, "close body"}},
      {"disk full", std::nullopt, 200, true, true, "write " + setup + ": disk full",
       {get, "save " + setup, "close body"}},
      {"not Microsoft's", std::nullopt, 200, false, false, "not signed by Microsoft: " + setup,
       {get, "save " + setup, "close body", "check " + setup, "remove " + setup}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogLines log;
    FakeWebView2 system;
    system.transportError = c.transportError;
    system.status = c.status;
    system.saveFails = c.saveFails;
    system.signedByMicrosoft = c.signedByMicrosoft;
    system.answers = {IDYES};
    EXPECT_FALSE(ensureWebView2(system));
    Journal expected{question};
    expected.insert(expected.end(), c.steps.begin(), c.steps.end());
    // Every download failure ends with the closing notice and returns false.
    expected.push_back(stillMissing);
    EXPECT_EQ(system.journal, expected);
    EXPECT_EQ(log.messages(), (Journal{"WebView2 is missing", "WebView2 install: " + c.error}));
  }
}
