// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's eye on the X server: starts a program and watches for its
// window, taking a small sample of the window's pixels every 10 ms, until
// the picture has stayed put for a while. The first frame is the first
// sample that already shows what the window finally shows (all but a
// sliver of it: a blinking arrow may be caught either way). The program is
// left running for the benchmark to measure and end.
//
//   dapur-bench-probe WINDOW_NAME SETTLE_MS PROGRAM [ARGS...]
// prints "pid PID first_ms MS".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

Window find_named(Display* d, Window w, const char* name) {
  char* got = nullptr;
  if (XFetchName(d, w, &got) && got) {
    const bool same = std::strcmp(got, name) == 0;
    XFree(got);
    if (same) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < n && !found; ++i) found = find_named(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Every 8th pixel of every 8th row: enough to tell a finished picture.
std::vector<unsigned long> sample(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return {};
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<unsigned long> px;
  for (int y = 0; y < a.height; y += 8)
    for (int x = 0; x < a.width; x += 8) px.push_back(XGetPixel(img, x, y));
  XDestroyImage(img);
  return px;
}

bool alike(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return differ * 200 <= a.size();  // at most half a percent
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: dapur-bench-probe WINDOW_NAME SETTLE_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const char* name = argv[1];
  const int settle_ms = std::atoi(argv[2]);
  // A server that is busy (starting, or between clients) may turn a
  // connection away for a moment: a few tries before giving up.
  Display* d = nullptr;
  for (int tries = 0; !d && tries < 50; ++tries) {
    d = XOpenDisplay(nullptr);
    if (!d) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!d) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "dapur-bench-probe: no display at DISPLAY=%s\n", display ? display : "(unset)");
    return 1;
  }
  XSetErrorHandler(ignore_errors);  // the window may come and go under us
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's output is none of the benchmark's business; holding the
    // probe's pipes open would keep its reader waiting.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execvp(argv[3], argv + 3);
    _exit(127);
  }
  struct Seen {
    double ms;
    std::vector<unsigned long> px;
  };
  std::vector<Seen> seen;
  Window w = 0;
  auto next = start;
  double still_since = -1;
  for (;;) {
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
    const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (now > 30000) break;
    if (!w) w = find_named(d, DefaultRootWindow(d), name);
    if (!w) continue;
    auto px = sample(d, w);
    if (px.empty()) continue;
    if (seen.empty() || px != seen.back().px) {
      seen.push_back({now, std::move(px)});
      still_since = now;
    } else if (now - still_since >= settle_ms) {
      break;
    }
    if (now - seen.front().ms >= 4 * settle_ms) break;  // it never rests: take it as it is
  }
  double first = -1;
  for (const Seen& s : seen)
    if (alike(s.px, seen.back().px)) {
      first = s.ms;
      break;
    }
  std::printf("pid %d first_ms %.1f\n", int(pid), first);
  XCloseDisplay(d);
  return first < 0;
}
