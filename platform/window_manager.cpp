#include "platform/window_manager.h"

#include <SDL2/SDL_syswm.h>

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
  if (XGetWindowProperty(d, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<::Window*>(data);
  if (data) XFree(data);
  return found;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }
#endif

}  // namespace

bool has_window_manager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // The manager's own window names itself; a stale property from a manager
  // that has gone names a window that is gone too.
  XSync(d, False);
  auto previous = XSetErrorHandler(ignore_errors);
  const ::Window wm = window_property(d, DefaultRootWindow(d), check);
  const bool alive = wm != 0 && window_property(d, wm, check) == wm;
  XSync(d, False);
  XSetErrorHandler(previous);
  return alive;
#else
  (void)window;
  return true;
#endif
}

}  // namespace platform
