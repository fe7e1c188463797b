// Whether a window manager looks after the game's window. Without one (an X
// server on its own, as on a classroom kiosk) nothing acts on a request for
// full screen, so the window has to cover the screen by itself.
#pragma once

#include <SDL2/SDL.h>

namespace platform {

// True unless the window is on an X server that has no window manager
// (no _NET_SUPPORTING_WM_CHECK window on its root).
bool has_window_manager(SDL_Window* window);

}  // namespace platform
