// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window_manager.h"

#include <SDL2/SDL_syswm.h>

#include <atomic>
#include <cstdio>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The window named by `property` on `w`, or 0.
::Window window_property(Display* d, ::Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window found = 0;
  // Reads at most one item. Xlib hands over items of format 32 as C longs, which is why the cast
  // to ::Window fits even where a long has 64 bits.
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<::Window*>(data);
  // Data can come back even when the checks above refuse it, so it is freed on either path.
  if (data) XFree(data);
  return found;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

std::atomic<unsigned long> g_watched{0};  // the game's X window
std::atomic<bool> g_destroyed{false};
std::atomic<int> g_window_error{0};       // the first X error about that window
std::atomic<bool> g_other_error_said{false};

// Xlib calls this for every X error, on the thread that met it.
int on_x_error(Display* d, XErrorEvent* e) {
  if (g_destroyed || g_window_error != 0) return 0;  // what follows the window's end is no news
  // Zero means that no window is watched yet, and then no error counts as being about it.
  const unsigned long watched = g_watched.load();
  const bool about_the_window = watched != 0 && e->resourceid == watched &&
                                (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch);
  if (about_the_window) {
    int none = 0;
    // Swaps only while the value is still 0, so the first error is kept: a BadWindow after a
    // BadDrawable changes nothing.
    g_window_error.compare_exchange_strong(none, e->error_code);
  } else if (!g_other_error_said.exchange(true)) {
    char text[128] = "";
    XGetErrorText(d, e->error_code, text, sizeof text);
    std::fprintf(stderr, "dapur: X error %s (request %d), going on\n", text, int(e->request_code));
  }
  return 0;
}
#endif

}  // namespace

bool has_window_manager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL needs the version filled in before the call, to know which layout of the struct it is
  // given.
  SDL_VERSION(&info.version);
  // Outside X the answer is true, so the caller does not take over the manager's work.
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  // True asks only for an atom that already exists; if nobody on this server has made it, no
  // manager has announced itself.
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The manager's own window names itself; a stale property from a manager
  // that has gone names a window that is gone too.
  XSync(d, False);
  auto previous = XSetErrorHandler(ignore_errors);
  const ::Window wm = window_property(d, DefaultRootWindow(d), check);
  // If the root names window 7, window 7 must carry the same property naming 7. For a window that
  // is gone the read fails and gives 0.
  const bool alive = wm != 0 && window_property(d, wm, check) == wm;
  // Errors still on their way must arrive before the previous handler is put back.
  XSync(d, False);
  XSetErrorHandler(previous);
  return alive;
#else
  (void)window;
  return true;
#endif
}

void take_x_errors() {
#if defined(SDL_VIDEO_DRIVER_X11)
  XSetErrorHandler(on_x_error);
#endif
}

void watch_window(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_watched = info.info.x11.window;
  // SDL leaves these events off by default, and without them note_window_event() would see no
  // DestroyNotify.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
  (void)window;
#endif
}

void note_window_event(const SDL_Event& event) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  // Other windows' DestroyNotify events may pass through here as well, so the id has to match.
  if (x.type == DestroyNotify && g_watched != 0 && x.xdestroywindow.window == g_watched) g_destroyed = true;
#else
  (void)event;
#endif
}

std::string window_taken_away() {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (g_destroyed) return "another program destroyed the game's window";
  switch (g_window_error.load()) {
    case 0: return {};
    case BadWindow: return "the game's window is gone (X error BadWindow)";
    case BadDrawable: return "the game's window is gone (X error BadDrawable)";
    // on_x_error() stores only three codes, so BadMatch is the one left.
    default: return "the game's window is gone (X error BadMatch)";
  }
#else
  return {};
#endif
}

}  // namespace platform
