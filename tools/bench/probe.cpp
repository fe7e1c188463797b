// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark's eye on the X server: starts a program and watches for its
// window, taking a small sample of the window's pixels every millisecond
// (through shared memory, so that a look costs the server a copy and no
// transfer), until
// the picture has stayed put for a while. The first frame is the first
// sample that already shows what the window finally shows (all but a
// sliver of it: a blinking arrow may be caught either way). The program is
// left running for the benchmark to measure and end.
//
//   dapur-bench-probe WINDOW_NAME SETTLE_MS PROGRAM [ARGS...]
// prints "pid PID first_ms MS".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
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

// A window's pixels through a shared-memory image, as big as the largest
// window looked at so far; XGetImage where the server has no MIT-SHM.
struct Looker {
  Display* d;
  bool shm = false;
  XShmSegmentInfo info{};
  XImage* img = nullptr;
  int w = 0, h = 0;

  explicit Looker(Display* display) : d(display) { shm = XShmQueryExtension(d); }
  ~Looker() { drop(); }
  void drop() {
    if (!img) return;
    XShmDetach(d, &info);
    XDestroyImage(img);
    shmdt(info.shmaddr);
    img = nullptr;
  }
  XImage* look(Window win, const XWindowAttributes& a) {
    if (!shm) return XGetImage(d, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img || a.width != w || a.height != h) {
      drop();
      img = XShmCreateImage(d, a.visual, a.depth, ZPixmap, nullptr, &info, a.width, a.height);
      if (!img) return nullptr;
      info.shmid = shmget(IPC_PRIVATE, size_t(img->bytes_per_line) * img->height, IPC_CREAT | 0600);
      info.shmaddr = img->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
      info.readOnly = False;
      XShmAttach(d, &info);
      XSync(d, False);
      shmctl(info.shmid, IPC_RMID, nullptr);  // gone once both let go
      w = a.width;
      h = a.height;
    }
    return XShmGetImage(d, win, img, 0, 0, AllPlanes) ? img : nullptr;
  }
};

// Every 8th pixel of every 8th row: enough to tell a finished picture.
std::vector<unsigned long> sample(Looker& looker, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(looker.d, w, &a) || a.map_state != IsViewable) return {};
  XImage* img = looker.look(w, a);
  if (!img) return {};
  std::vector<unsigned long> px;
  for (int y = 0; y < a.height; y += 8)
    for (int x = 0; x < a.width; x += 8) px.push_back(XGetPixel(img, x, y));
  if (img != looker.img) XDestroyImage(img);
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
  Looker looker(d);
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
    next = std::max(next + std::chrono::milliseconds(1), Clock::now());
    std::this_thread::sleep_until(next);
    const double now = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (now > 30000) break;
    if (!w) w = find_named(d, DefaultRootWindow(d), name);
    if (!w) continue;
    auto px = sample(looker, w);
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
  looker.drop();
  XCloseDisplay(d);
  return first < 0;
}
