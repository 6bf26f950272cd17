#pragma once
// A private X server (Xvfb, 1920 x 1080) with the openbox window manager,
// and the few questions window tests ask it through Xlib.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "wait_until.hpp"

typedef struct _XDisplay Display;
typedef unsigned long XWindow;

struct Frame {
  int x = 0, y = 0, width = 0, height = 0;
};

struct Colour {
  int r = 0, g = 0, b = 0;
  bool near(int red, int green, int blue, int slack = 8) const;
};

class XSession {
 public:
  XSession();  // ok() tells whether both started
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }  // ":N"

  // Managed (mapped) top-level windows whose WM_CLASS class or instance
  // name is wmClass.
  std::vector<XWindow> windows(const std::string& wmClass) const;
  std::optional<XWindow> window(const std::string& wmClass) const;
  std::string title(XWindow w) const;
  std::set<std::string> states(XWindow w) const;  // _NET_WM_STATE atom names
  bool maximised(XWindow w) const;
  XWindow active() const;
  Frame frame(XWindow w) const;  // client area in screen coordinates
  std::optional<Frame> minimumSize(XWindow w) const;

  // As the window manager's close button.
  void close(XWindow w) const;
  void unmaximise(XWindow w) const;
  // A key press through XTEST, e.g. key("Return"), key("y", "Alt_L").
  void key(const std::string& keysym, const std::string& modifier = "") const;

  Colour pixel(int x, int y) const;
  // How many different colours the area shows: 1 for a blank window.
  size_t colours(const Frame& area) const;

 private:
  pid_t server_ = 0, manager_ = 0;
  std::string name_;
  Display* display_ = nullptr;
};
