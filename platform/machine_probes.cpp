// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/machine_probes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {

std::string env(const char* name) {
  const char* v = SDL_getenv(name);
  return v ? v : "";
}

namespace {

bool names_software_gl(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (s.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace

// Whether a renderer that SDL calls accelerated really draws in software:
// OpenGL on Mesa's llvmpipe costs some 80 MB and a tenth of a second more
// than SDL's own software renderer, for nothing in return.
bool draws_in_software(SDL_Renderer* r) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) != 0) return false;
  if (!(info.flags & SDL_RENDERER_ACCELERATED) || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (std::string_view(info.name).starts_with("opengl")) {
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    if (get && get(kGlRenderer)) return names_software_gl(reinterpret_cast<const char*>(get(kGlRenderer)));
  }
  return false;
}

// No render node, no GPU: any OpenGL here would be software. Checked before
// an OpenGL driver is loaded, since loading one to ask already costs the
// memory and time that the answer is meant to save.
bool without_gpu() {
#ifdef __linux__
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const char* vendor : {"/dev/nvidia0", "/dev/dxg"})
    if (fs::exists(vendor, ec)) return false;
  for (const auto& node : fs::directory_iterator("/dev/dri", ec))
    if (node.path().filename().string().starts_with("renderD")) return false;
  return true;
#else
  return false;
#endif
}

// Neither an X server nor a Wayland compositor to ask. (Asking libwayland
// without XDG_RUNTIME_DIR makes it complain on stderr.)
bool no_display_server() {
#ifdef __linux__
  if (!env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty()) return false;
  const std::string runtime = env("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime.empty() || !std::filesystem::exists(runtime + "/wayland-0", ec);
#else
  return false;
#endif
}

namespace {

// A session bus to talk to: named in the environment, or the user's own at
// $XDG_RUNTIME_DIR/bus, where libdbus looks by itself.
bool session_bus_known() {
  if (!env("DBUS_SESSION_BUS_ADDRESS").empty()) return true;
  const std::string runtime = env("XDG_RUNTIME_DIR");
  std::error_code ec;
  return !runtime.empty() && std::filesystem::is_socket(runtime + "/bus", ec);
}

}  // namespace

void keep_dbus_from_starting_a_bus() {
#ifdef __linux__
  if (!session_bus_known()) setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dapur/no-session-bus", 1);
#endif
}

}  // namespace platform
