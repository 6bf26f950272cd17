// runUI in this process on a private X display, showing test pages from
// files: the page functions as a page sees them, and the reveal rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "shell/ask.hpp"
#include "shell/splash_layout.hpp"
#include "shell/window.hpp"
#include "window_program.hpp"
#include "x_test.hpp"

using namespace std::chrono_literals;

namespace {
// Runs runUI inside this process, so SetUp sets the display, home, data, runtime and PATH
// variables on the test process itself before any test calls run.
class PageWindowTest : public XTest {
 protected:
  void SetUp() override {
    XTest::SetUp();
    // When the base has skipped the test, home and the environment are left as they are.
    if (IsSkipped()) return;
    // The recorder is home/bin/xdg-open, and PATH below puts home/bin first, so every xdg-open
    // call from the page functions appends its address to home/opened.
    addOpenRecorder(home);
    std::filesystem::create_directories(home / "run");
    // XDG_RUNTIME_DIR points here, and the folder gets owner-only access.
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    ::setenv("DISPLAY", x->name().c_str(), 1);
    ::setenv("HOME", home.str().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
    ::setenv("PATH", (home / "bin:" + std::string(std::getenv("PATH"))).c_str(), 1);
    ::setenv("LC_ALL", "C", 1);  // English button mnemonics
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("APPDATA");
  }

  // Each call overwrites the same home/page.html: a white page with a heading, then the script.
  // The result is a file URL to that absolute path.
  std::string page(const std::string& script) {
    std::ofstream(home / "page.html") << "<!doctype html><meta charset=utf-8><body style='background:#fff'>"
                                      << "<h1 style='color:#0b3d31'>test page</h1><script>" << script
                                      << "</script>";
    return "file://" + home / "page.html";
  }

  // Runs the window on this thread while watch runs beside it, then closes
  // the window; should that not end it, the test program ends as failed.
  void run(const std::string& url, const std::function<void()>& watch) {
    // The main thread sets this only after runUI returns, and the watcher polls it to learn that
    // the window really ended.
    std::atomic<bool> ended{false};
    std::thread watcher([&] {
      watch();
      if (auto w = x->window("webview")) x->close(*w);
      // If the window does not end, runUI never returns, so join would hang. _Exit ends the whole
      // process at once as a failure instead.
      if (!waitUntil([&] { return ended.load(); }, 30s)) {
        std::fprintf(stderr, "the window did not close\n");
        std::_Exit(1);
      }
    });
    // Blocks this thread for as long as the window lives; the watcher does all the checking
    // meanwhile.
    runUI(url, [] { return false; });
    ended = true;
    watcher.join();
  }

  // Revealed means the webview window exists, is maximised and the splash is gone. The result only
  // requires maximised, so a timeout with an unmaximised window gives nullopt.
  std::optional<XWindow> revealed(std::chrono::seconds limit) {
    std::optional<XWindow> w;
    waitUntil([&] { return (w = x->window("webview")) && x->maximised(*w) && !x->window("Zelvori3DSplash"); }, limit);
    return w && x->maximised(*w) ? w : std::nullopt;
  }

  bool openedHas(const std::string& address) {
    return waitUntil([&] { return readText(home / "opened").find(address + "\n") != std::string::npos; }, 60s);
  }

  TempDir home;
};

// The six refused values plus the accepted address and appReady give eight results. The page opens
// all-settled only if all eight settled as undefined.
TEST_F(PageWindowTest, OpenExternalPassesOnlyHttpsAddressesAndPromisesSettleEmpty) {
  std::string url = page(R"(
    (async () => {
      const results = [];
      for (const a of ['http://example.test/plain', 'HTTPS://example.test/capitals', ' https://example.test/space',
                       'file:///etc/passwd', 42, undefined])
        results.push(await window.openExternal(a));
      results.push(await window.openExternal('https://example.test/ok'));
      results.push(await window.appReady());
      if (results.every((r) => r === undefined)) await window.openExternal('https://example.test/all-settled');
    })();)");
  run(url, [&] {
    EXPECT_TRUE(revealed(120s));
    // all-settled is the page's last write, so once it appears home/opened is complete.
    EXPECT_TRUE(openedHas("https://example.test/all-settled"));
  });
  // The exact content shows that plain http, upper-case scheme, leading space, file URL, number
  // and undefined never reached xdg-open.
  EXPECT_EQ(readText(home / "opened"), "https://example.test/ok\nhttps://example.test/all-settled\n");
}

TEST_F(PageWindowTest, AppReadyRevealsTheWindowOnce) {
  // A key press makes the page call appReady a second time.
  std::string url = page(R"(
    window.appReady();
    window.addEventListener('keydown', async () => {
      await window.appReady();
      await window.openExternal('https://example.test/second-call');
    }, { once: true });)");
  run(url, [&] {
    auto w = revealed(120s);
    ASSERT_TRUE(w);
    // The window is unmaximised and the test waits for that first, so a later maximised state
    // could only come from the second appReady.
    x->unmaximise(*w);
    ASSERT_TRUE(waitUntil([&] { return !x->maximised(*w); }, 30s));
    // The listener is registered with once, so only this first key press runs it.
    x->key("space");
    // This address is written only after the second appReady promise settles, so the check below
    // comes after that call.
    ASSERT_TRUE(openedHas("https://example.test/second-call"));
    EXPECT_FALSE(x->maximised(*w));
  });
}

TEST_F(PageWindowTest, SplashStaysUntilTheTimerRevealsAPageThatNeverCallsAppReady) {
  std::string url = page("document.body.append('never ready');");
  run(url, [&] {
    std::optional<XWindow> splash;
    ASSERT_TRUE(waitUntil([&] { return (splash = x->window("Zelvori3DSplash")).has_value(); }, 60s));
    // The splash picture at 96 DPI, centred on the 1920 x 1080 screen.
    SplashLayout l = splashLayout(96);
    Frame f = x->frame(*splash);
    EXPECT_EQ(f.width, l.width);
    EXPECT_EQ(f.height, l.height);
    // At 96 DPI the picture is 440 x 270, so it sits at x = (1920 - 440) / 2 = 740 and y = (1080 -
    // 270) / 2 = 405.
    EXPECT_EQ(f.x, (1920 - l.width) / 2);
    EXPECT_EQ(f.y, (1080 - l.height) / 2);
    EXPECT_EQ(x->title(*splash), "Zelvori 3D");
    EXPECT_TRUE(x->states(*splash).count("_NET_WM_STATE_ABOVE"));
    // Converts a rectangle given relative to the splash picture into screen coordinates for
    // colours().
    auto band = [&](const PixelRect& r) { return Frame{f.x + r.left, f.y + r.top, r.width(), r.height()}; };
    // On a busy machine the first paint may come a little after the map.
    EXPECT_TRUE(waitUntil(
        [&] {
          // Both must hold: background within near's default slack of 8, and text in the status
          // band. Either alone could be seen before the paint is done.
          return x->pixel(f.x + 3, f.y + 3).near(splashBackground.r, splashBackground.g, splashBackground.b) &&
                 x->colours(band(l.statusBand)) > 3u;
        },
        10s));
    EXPECT_GT(x->colours(band(l.icon)), 3u);        // the icon
    EXPECT_GT(x->colours(band(l.titleBand)), 3u);   // "Zelvori 3D"
    EXPECT_GT(x->colours(band(l.statusBand)), 3u);  // the status line
    bool barSeen = waitUntil(
        [&] {
          // Scans one row below the track's top, every 4 px. The bar moves and is empty at the
          // start of each pass, so this is polled.
          for (int at = l.track.left; at < l.track.right; at += 4)
            if (x->pixel(f.x + at, f.y + l.track.top + 1).near(splashBarColour.r, splashBarColour.g, splashBarColour.b))
              return true;
          return false;
        },
        10s);
    EXPECT_TRUE(barSeen);
    EXPECT_FALSE(x->window("webview"));

    auto w = revealed(60s);
    ASSERT_TRUE(w);
    Frame window = x->frame(*w);
    // The restored frame at 96 DPI is 1180 wide, so anything wider means the maximised window.
    EXPECT_GT(window.width, 1180);
  });
}

TEST_F(PageWindowTest, AskFromAnotherThreadShowsTheBoxOnTheWindowsThread) {
  // As the log does when a background task writes the window-failure line.
  std::string url = page("window.appReady();");
  run(url, [&] {
    ASSERT_TRUE(revealed(120s));
    int answer = 0;
    // answer is written by the asker thread and read only after join.
    std::thread asker([&] { answer = ask(nullptr, "سؤال؟", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2); });
    std::optional<XWindow> box;
    bool shown = waitUntil([&] { return (box = x->window("zelvori3d")).has_value(); }, 60s);
    if (shown) {
      EXPECT_EQ(x->title(*box), "Zelvori 3D");
      // The default is the second button, so Return would answer No. Alt+y picks Yes by its
      // English mnemonic, which LC_ALL=C provides.
      x->key("y", "Alt_L");
    }
    asker.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, IDYES);
  });
}
}  // namespace
