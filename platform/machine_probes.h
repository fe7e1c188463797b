// SPDX-License-Identifier: GPL-3.0-or-later
// What the machine offers the window, asked before SDL would find out the
// costly way: a display server, a GPU behind OpenGL, a D-Bus session bus.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace platform {

// An environment variable as SDL sees it; "" when it is not set.
std::string env(const char* name);

// Whether a renderer that SDL calls accelerated really draws in software:
// OpenGL on Mesa's llvmpipe costs some 80 MB and a tenth of a second more
// than SDL's own software renderer, for nothing in return.
bool draws_in_software(SDL_Renderer* r);

// No render node, no GPU: any OpenGL here would be software. Checked before
// an OpenGL driver is loaded, since loading one to ask already costs the
// memory and time that the answer is meant to save.
bool without_gpu();

// Neither an X server nor a Wayland compositor to ask.
bool no_display_server();

// SDL asks for the D-Bus session bus as it starts (input methods, keeping
// the screen saver off), and where none runs libdbus would start one by
// running dbus-launch. Where there is no bus, this points libdbus at an
// address where none is, so that the asking simply fails and no program is
// started. Called before SDL starts (and before other threads exist).
void keep_dbus_from_starting_a_bus();

}  // namespace platform
