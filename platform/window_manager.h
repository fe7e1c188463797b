// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a window manager looks after the game's window. Without one (an X
// server on its own, as on a classroom kiosk) nothing acts on a request for
// full screen, so the window has to cover the screen by itself.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace platform {

// True unless the window is on an X server that has no window manager
// (no _NET_SUPPORTING_WM_CHECK window on its root).
bool has_window_manager(SDL_Window* window);

// Another X client may destroy the game's window (`xdotool windowclose`, a
// kiosk's session tool). From watch_window() on, the X errors that follow
// are taken in quietly instead of Xlib's dump and exit, and
// window_taken_away() says, once the window is gone, in one line why: the
// window's DestroyNotify (seen through SDL's window-system events, which
// note_window_event() reads) or an X error about the window itself. Other X
// errors are said once, in one line, and the game goes on. Outside X, the
// window is never taken away.
// take_x_errors() comes before SDL opens the display, so that SDL keeps the
// handler as the one it hands errors on to and puts back when it closes.
void take_x_errors();
void watch_window(SDL_Window* window);
void note_window_event(const SDL_Event& event);
std::string window_taken_away();

}  // namespace platform
