// The real program's window on a private X display with a window manager.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/app.hpp"
#include "shell/ask.hpp"
#include "window_program.hpp"
#include "x_test.hpp"

using namespace std::chrono_literals;

namespace {
// The fixed lines printed when the window fails. The log path follows them directly, and the test
// matches the whole run of text.
const std::string windowFailureText = "تعذّر فتح نافذة البرنامج.\nأرسل لنا هذا الملف لنحلّ المشكلة:\n";

// program holds a reference to home and is declared after it, so home is built first and destroyed
// last.
class WindowTest : public XTest {
 protected:
  // The main window once revealed: maximised, splash gone.
  std::optional<XWindow> revealed() {
    std::optional<XWindow> w;
    waitUntil(
        [&] {
          w = x->window("webview");
          // Stops waiting as soon as the program ends, so a crash does not cost the full 120 s.
          return (w && x->maximised(*w) && !x->window("Zelvori3DSplash")) || !program.running();
        },
        120s);
    return w && x->maximised(*w) ? w : std::nullopt;
  }

  // A message box: the program's own class, not the main window's.
  std::optional<XWindow> dialog() {
    std::optional<XWindow> w;
    waitUntil([&] { return (w = x->window("zelvori3d")).has_value() || !program.running(); }, 120s);
    return w;
  }

  bool pageDrawn(XWindow w) {
    // More than 20 distinct colours on the sampled grid means the page has painted, not just a
    // blank fill.
    return waitUntil([&] { return x->colours(x->frame(w)) > 20; }, 60s);
  }

  TempDir home;
  WindowProgram program{home, x->name()};
};

TEST_F(WindowTest, RevealsTheMaximisedPageAndClosesWithZeroWhenIdle) {
  ASSERT_TRUE(program.start());
  auto w = revealed();
  ASSERT_TRUE(w) << program.output() << program.log();
  EXPECT_EQ(x->title(*w), "Zelvori 3D");
  auto minimum = x->minimumSize(*w);
  ASSERT_TRUE(minimum);
  EXPECT_EQ(minimum->width, 760);
  EXPECT_EQ(minimum->height, 600);
  EXPECT_TRUE(waitUntil([&] { return x->active() == *w; }, 10s));
  EXPECT_TRUE(pageDrawn(*w));

  x->close(*w);
  EXPECT_EQ(program.wait(60s), 0);
  // An idle run logs no line containing "Creating"; the failing web view test below finds
  // "Creating environment" in its log.
  EXPECT_EQ(program.log().find("Creating"), std::string::npos) << program.log();
}

TEST_F(WindowTest, SecondStartBringsTheFirstForwardRestoredAndEndsWithZero) {
  ASSERT_TRUE(program.start());
  auto w = revealed();
  ASSERT_TRUE(w) << program.output() << program.log();

  WindowProgram second(home, x->name());
  ASSERT_TRUE(second.start());
  EXPECT_EQ(second.wait(60s), 0);
  // The window manager may report the state before the new size.
  EXPECT_TRUE(waitUntil(
      [&] { return !x->maximised(*w) && x->active() == *w && x->frame(*w).width == 1180; }, 30s));
  Frame f = x->frame(*w);
  EXPECT_EQ(f.width, 1180);
  EXPECT_EQ(f.height, 820);
  // Only one main window exists, because the second start ended with 0 without opening its own.
  EXPECT_EQ(x->windows("webview").size(), 1u);
  EXPECT_TRUE(program.running());
  EXPECT_EQ(program.stop(), 0);
}

// A product waiting on a Meshy that never answers stays in flight.
class BusyWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    // The socket listens on a loopback port but never accepts. The program's service address
    // points here, so the queued product never gets an answer.
    silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    // Port 0 lets the kernel choose, and getsockname below reads back the chosen port.
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), size), 0);
    ASSERT_EQ(::listen(silent, 16), 0);
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &size);
    meshy = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/openapi/v1";

    // Writes a queued product with a task into the program's data folder before the program
    // starts.
    auto app = NewApp(program.dataDir(), home / "Documents/Zelvori 3D");
    ASSERT_TRUE(app) << app.error().text();
    auto p = std::make_shared<Product>();
    p->ID = "00000000000000aa";
    p->Name = "cup";
    p->Status = statusWord::queued;
    p->TaskID = "task-1";
    // saveLocked is called with the app's mutex held.
    std::lock_guard lock((*app)->mu);
    (*app)->products.push_back(p);
    ASSERT_TRUE((*app)->saveLocked());
  }
  void TearDown() override {
    if (silent >= 0) ::close(silent);
  }
  int silent = -1;
  std::string meshy;
};

TEST_F(BusyWindowTest, ClosingAsksAndNoKeepsTheWindowYesEndsWithZero) {
  ASSERT_TRUE(program.start({}, {{"ZELVORI3D_MESHY", meshy}}));
  auto w = revealed();
  ASSERT_TRUE(w) << program.output() << program.log();

  x->close(*w);
  auto question = dialog();
  ASSERT_TRUE(question) << program.output();
  EXPECT_EQ(x->title(*question), "Zelvori 3D");
  // The question's default button is No, so Return keeps the program and its window.
  x->key("Return");  // the default button is No
  EXPECT_TRUE(waitUntil([&] { return !x->window("zelvori3d"); }, 30s));
  EXPECT_TRUE(program.running());
  EXPECT_TRUE(x->window("webview"));

  x->close(*w);
  ASSERT_TRUE(dialog());
  // Alt+y picks Yes, after which the program ends with 0.
  x->key("y", "Alt_L");
  EXPECT_EQ(program.wait(60s), 0);
}

TEST_F(WindowTest, WebViewThatCannotBeMadeShowsTheMessageAndEndsWithOne) {
  // A file where the web view keeps its storage.
  std::filesystem::create_directories(program.dataDir());
  // A plain file where the web view's storage folder goes makes the web view fail to be created.
  std::ofstream(program.dataDir() + "/WebView2") << "not a folder";
  ASSERT_TRUE(program.start());
  auto message = dialog();
  ASSERT_TRUE(message) << program.output() << program.log();
  EXPECT_EQ(x->title(*message), "Zelvori 3D");
  EXPECT_FALSE(x->window("Zelvori3DSplash"));
  EXPECT_NE(program.log().find("Creating environment"), std::string::npos) << program.log();
  x->key("Return");
  // Dismissing the message ends the program with exit code 1.
  EXPECT_EQ(program.wait(60s), 1);
}

TEST_F(WindowTest, CrashedWebProcessReloadsThePage) {
  ASSERT_TRUE(program.start());
  auto w = revealed();
  ASSERT_TRUE(w) << program.output() << program.log();
  ASSERT_TRUE(pageDrawn(*w));
  pid_t web = program.webProcess();
  ASSERT_NE(web, 0);

  ::kill(web, SIGKILL);
  // Killing the content process must lead the program to log a reload.
  EXPECT_TRUE(waitUntil([&] { return program.log().find("reloading the page") != std::string::npos; }, 60s))
      << program.log();
  EXPECT_TRUE(waitUntil(
      [&] {
        pid_t now = program.webProcess();
        // A new content process with a different pid shows the page was loaded again.
        return now != 0 && now != web;
      },
      60s));
  EXPECT_TRUE(pageDrawn(*w));
  EXPECT_TRUE(program.running());
  EXPECT_EQ(program.stop(), 0);
}

TEST(NoWindowTest, UnusableDisplayShowsTheMessageWithTheLogPath) {
  TempDir home;
  // No server listens on :65534, so the window cannot be created.
  WindowProgram program(home, ":65534");
  ASSERT_TRUE(program.start());
  // Even so the program exits with 0, after printing the failure text followed by its log path.
  EXPECT_EQ(program.wait(60s), 0);
  EXPECT_NE(program.output().find(windowFailureText + program.dataDir() + "/zelvori3d.log"), std::string::npos)
      << program.output();
  EXPECT_NE(program.log().find("the window could not be created"), std::string::npos) << program.log();
}
}  // namespace
