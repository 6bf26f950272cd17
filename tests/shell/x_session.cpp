/*
 * Starts a private Xvfb server and openbox for the window tests, then answers questions about
 * windows through one Xlib connection. The answers come from EWMH and ICCCM properties, and
 * windows are driven with client messages and XTEST key events. The constructor leaves display_
 * null whenever a step fails, and ok() reports that. Pixels and colours are read from the root
 * window, so they are whatever the screen shows at those coordinates.
 */
#include "x_session.hpp"

#include "support/processes.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
// Xvfb and the window manager, quiet, with this process's environment.
pid_t spawn(const std::vector<std::string>& args, const Environment& extra) {
  // Copies the whole environment of this process, then lets extra override entries such as
  // DISPLAY.
  Environment env = environmentWithout({});
  for (const auto& [k, v] : extra) env[k] = v;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // stdout and stderr go to /dev/null to keep the test output quiet.
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = spawnWith(args, env, fa);
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// Sends SIGTERM, then blocks in waitpid until the child is reaped. A zero pid means that part
// never started.
void end(pid_t pid) {
  if (!pid) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Windows come and go while the tests look at them; a query about one
// that has just gone simply finds nothing.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// With False, the atom is created if the server does not know it yet.
Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

// Reads up to 1024 32-bit items. Xlib hands format-32 data back as C longs, hence the unsigned
// long cast. The result is empty when the property is missing, has another type or is not format
// 32.
std::vector<unsigned long> longs(Display* d, XWindow w, const char* property, Atom type) {
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> out;
  if (XGetWindowProperty(d, w, atom(d, property), 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
  }
  if (data) XFree(data);
  return out;
}

// EWMH requests go to the root window with the substructure masks so the window manager acts on
// them. At most five longs fit in the message.
void clientMessage(Display* d, XWindow w, const char* type, std::vector<long> values) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atom(d, type);
  e.xclient.format = 32;
  for (size_t i = 0; i < values.size() && i < 5; i++) e.xclient.data.l[i] = values[i];
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(d);
}
}  // namespace

// Each channel must lie within slack, which is 8 by default: (250, 250, 250) is near white (255,
// 255, 255).
bool Colour::near(int red, int green, int blue, int slack) const {
  return std::abs(r - red) <= slack && std::abs(g - green) <= slack && std::abs(b - blue) <= slack;
}

XSession::XSession() {
  int pipeFds[2];
  // With -displayfd, Xvfb picks a free display number and writes it, then a newline, to this pipe.
  if (pipe(pipeFds) != 0) return;
  // Xvfb picks a free display number and writes it to the pipe.
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1920x1080x24",
                                "-nolisten", "tcp", "-dpi", "96"};
  server_ = spawn(args, {});
  ::close(pipeFds[1]);
  std::string number;
  char c;
  // Each poll waits up to 30 s for the next byte of the number.
  pollfd p{pipeFds[0], POLLIN, 0};
  while (server_ && poll(&p, 1, 30000) > 0 && ::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(pipeFds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  // Installed before the connection opens, so errors about vanished windows are ignored from the
  // first request.
  XSetErrorHandler(ignoreErrors);
  Display* d = XOpenDisplay(name_.c_str());
  if (!d) return;
  manager_ = spawn({"openbox"}, {{"DISPLAY", name_}});
  bool managed = manager_ && waitUntil(
                                 [&] {
                                   // openbox sets _NET_SUPPORTING_WM_CHECK on the root once it
                                   // manages the screen. Waiting for it means the tests' windows
                                   // will be managed.
                                   return !longs(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                                               .empty();
                                 },
                                 std::chrono::seconds(30));
  if (!managed) {
    // On failure the server and manager keep running, and the destructor ends them.
    XCloseDisplay(d);
    return;
  }
  display_ = d;
}

XSession::~XSession() {
  // The connection is closed before the manager and server are ended.
  if (display_) XCloseDisplay(display_);
  end(manager_);
  end(server_);
}

std::vector<XWindow> XSession::windows(const std::string& wmClass) const {
  std::vector<XWindow> found;
  // _NET_CLIENT_LIST holds only the windows openbox manages. Each is matched against both the
  // class and the instance name of WM_CLASS.
  for (XWindow w : longs(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST", XA_WINDOW)) {
    XClassHint hint{};
    if (!XGetClassHint(display_, w, &hint)) continue;
    if (wmClass == hint.res_class || wmClass == hint.res_name) found.push_back(w);
    XFree(hint.res_name);
    XFree(hint.res_class);
  }
  return found;
}

std::optional<XWindow> XSession::window(const std::string& wmClass) const {
  auto all = windows(wmClass);
  if (all.empty()) return std::nullopt;
  // The first match in the manager's client-list order.
  return all.front();
}

std::string XSession::title(XWindow w) const {
  Atom actual;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::string out;
  // Reads only _NET_WM_NAME as UTF8_STRING, so the result is empty when the window sets no such
  // title.
  if (XGetWindowProperty(display_, w, atom(display_, "_NET_WM_NAME"), 0, 1024, False, atom(display_, "UTF8_STRING"),
                         &actual, &format, &count, &after, &data) == Success &&
      data)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

std::set<std::string> XSession::states(XWindow w) const {
  std::set<std::string> out;
  for (unsigned long a : longs(display_, w, "_NET_WM_STATE", XA_ATOM)) {
    char* name = XGetAtomName(display_, a);
    out.insert(name);
    XFree(name);
  }
  return out;
}

bool XSession::maximised(XWindow w) const {
  auto s = states(w);
  // Both the vertical and the horizontal state are needed.
  return s.count("_NET_WM_STATE_MAXIMIZED_VERT") && s.count("_NET_WM_STATE_MAXIMIZED_HORZ");
}

XWindow XSession::active() const {
  auto a = longs(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // 0 when no window is active.
  return a.empty() ? 0 : a.front();
}

Frame XSession::frame(XWindow w) const {
  XWindowAttributes attrs{};
  XGetWindowAttributes(display_, w, &attrs);
  int x = 0, y = 0;
  XWindow child;
  // The size comes from the window's attributes and the position from translating its origin to
  // root coordinates, so decorations are not included.
  XTranslateCoordinates(display_, w, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, attrs.width, attrs.height};
}

std::optional<Frame> XSession::minimumSize(XWindow w) const {
  XSizeHints hints{};
  long supplied = 0;
  // nullopt when there are no normal hints or they carry no minimum size.
  if (!XGetWMNormalHints(display_, w, &hints, &supplied) || !(hints.flags & PMinSize)) return std::nullopt;
  return Frame{0, 0, hints.min_width, hints.min_height};
}

// The second value is the EWMH source indication 2, a pager or direct user action.
void XSession::close(XWindow w) const { clientMessage(display_, w, "_NET_CLOSE_WINDOW", {CurrentTime, 2}); }

void XSession::unmaximise(XWindow w) const {
  long remove = 0;
  // Action 0 removes both maximised states; the last value is again source indication 2.
  clientMessage(display_, w, "_NET_WM_STATE",
                {remove, static_cast<long>(atom(display_, "_NET_WM_STATE_MAXIMIZED_VERT")),
                 static_cast<long>(atom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ")), 2});
}

void XSession::key(const std::string& keysym, const std::string& modifier) const {
  KeyCode mod = modifier.empty() ? 0 : XKeysymToKeycode(display_, XStringToKeysym(modifier.c_str()));
  KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str()));
  // The modifier is pressed before the key and released after it, so the key arrives with the
  // modifier held.
  if (mod) XTestFakeKeyEvent(display_, mod, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (mod) XTestFakeKeyEvent(display_, mod, False, CurrentTime);
  XFlush(display_);
}

Colour XSession::pixel(int x, int y) const {
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return {};
  unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Reads the pixel as 0xRRGGBB, the layout of the 24-bit screen started above. Black is returned
  // when no image could be taken.
  return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

size_t XSession::colours(const Frame& area) const {
  XImage* image =
      XGetImage(display_, DefaultRootWindow(display_), area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
  if (!image) return 0;
  std::set<unsigned long> seen;
  // Samples every second pixel in each direction, a quarter of the area. The result is 0 when the
  // area cannot be captured.
  for (int y = 0; y < area.height; y += 2)
    for (int x = 0; x < area.width; x += 2) seen.insert(XGetPixel(image, x, y));
  XDestroyImage(image);
  return seen.size();
}
