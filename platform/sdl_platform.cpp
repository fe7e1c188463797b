// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sdl_platform.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>

#include "artwork/embedded.h"
#include "platform/machine_probes.h"
#include "platform/picture_disk_cache.h"
#include "platform/window_manager.h"

namespace platform {

namespace {

// Taken while the program starts, before main(), for DAPUR_TIMING.
const auto kProgramStart = std::chrono::steady_clock::now();

long long ms_since_start() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - kProgramStart)
      .count();
}

constexpr SDL_Color kBars{0x2B, 0x1A, 0x0E, 255};   // around the stage: dark, warm
constexpr SDL_Color kPaper{0xFF, 0xF4, 0xDC, 255};  // under the stage, as in the driver's shot

void set_color(SDL_Renderer* r, SDL_Color c) { SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a); }

// The event by which the renderer's workers say that pictures are ready.
Uint32 pictures_event() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

std::unique_ptr<Renderer> make_renderer(SDL_Renderer* sdl, SDL_Window* window) {
  auto renderer = std::make_unique<Renderer>(sdl);
  // A window larger than the screen shows its pictures made at the
  // screen's size, filtered up: no more memory than a window that fills it.
  SDL_Rect screen;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GetRendererOutputSize(sdl, &pw, &ph);
  const double pixels_per_point = ww > 0 && pw > 0 ? double(pw) / ww : 1.0;
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &screen) == 0 && screen.w > 0 &&
      screen.h > 0)
    renderer->limit_raster_scale(pixels_per_point *
                                 std::min(double(screen.w) / kStageWidth, double(screen.h) / kStageHeight));
  if (pictures_event() != Uint32(-1))
    renderer->on_prepared([] {  // on a worker thread
      SDL_Event e{};
      e.type = pictures_event();
      SDL_PushEvent(&e);
    });
  return renderer;
}

}  // namespace

SdlPlatform::SdlPlatform() : clock_(shell::kFrameMs) {}

SdlPlatform::~SdlPlatform() {
  sound_.close();
  renderer_.reset();
  if (hand_) SDL_FreeCursor(hand_);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (TTF_WasInit()) TTF_Quit();
  IMG_Quit();
  if (sdl_up_) SDL_Quit();
}

bool SdlPlatform::start_video(std::string& error) {
  if (sdl_up_) return true;
  timing_.open_start = ms_since_start();
  report_timing_ = !env("DAPUR_TIMING").empty() && env("DAPUR_TIMING") != "0";
  keep_dbus_from_starting_a_bus();
  report_frames_ = !env("DAPUR_FRAME_TIMES").empty() && env("DAPUR_FRAME_TIMES") != "0";
  // DAPUR_AHEAD=0: no pictures made ahead, for measuring screens reached without them.
  prepare_ahead_ = env("DAPUR_AHEAD") != "0";
  if (!env("DAPUR_TOUR").empty()) {
    auto steps = parse_tour(env("DAPUR_TOUR"));
    if (!steps) return error = "DAPUR_TOUR: unreadable steps", false;
    tour_.emplace(std::move(*steps));
  }
  SDL_SetHint(SDL_HINT_APP_NAME, "Dapur Nusantara");
  // A windowed game should not switch the desktop's compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Unless told which video driver to use, SDL falls back on its offscreen
  // one when there is no display, and the window would open where no one
  // sees it.
  const bool driver_named = !env("SDL_VIDEODRIVER").empty();
  if (!driver_named && no_display_server()) return error = "DISPLAY is not set", false;
  take_x_errors();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return error = SDL_GetError(), false;
  sdl_up_ = true;
  if (const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      !driver_named && (driver == "offscreen" || driver == "dummy"))
    return error = "no display at DISPLAY=" + env("DISPLAY"), false;
  return true;
}

bool SdlPlatform::open(std::string& error) {
  if (!start_video(error)) return false;

  int w = kStageWidth, h = kStageHeight;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
      (usable.w < w || usable.h < h)) {
    double s = std::min(double(usable.w) / w, double(usable.h) / h);
    w = int(w * s);
    h = int(h * s);
  }
  window_ = SDL_CreateWindow("Dapur Nusantara", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) return error = SDL_GetError(), false;
  SDL_SetWindowMinimumSize(window_, kStageWidth / 4, kStageHeight / 4);
  watch_window(window_);  // another program may take it away
  if (!create_renderer(error)) return false;
  renderer_ = make_renderer(sdl_renderer_, window_);
  if (auto folder = PictureDiskCache::default_folder())
    renderer_->use_disk_cache(std::make_shared<PictureDiskCache>(*folder));

  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
  if (arrow_) SDL_SetCursor(arrow_);
  timing_.open_end = ms_since_start();
  return true;
}

void SdlPlatform::show_waiting() {
  set_color(sdl_renderer_, kBars);
  SDL_RenderClear(sdl_renderer_);
  SDL_RenderPresent(sdl_renderer_);
}

// The menu entry's icon on the window too: the same picture, from the artwork.
void SdlPlatform::set_icon() {
  const artwork::EmbeddedFile* f = artwork::embedded_file("pictures/app_icon.svg");
  if (!f) return;
  SDL_RWops* rw = SDL_RWFromConstMem(f->data.data(), int(f->data.size()));
  SDL_Surface* icon = rw ? IMG_LoadSizedSVG_RW(rw, 64, 64) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

bool SdlPlatform::create_renderer(std::string& error) {
  // DAPUR_RENDERER=software or =gpu overrides the choice (for measuring
  // both); a renderer named through SDL_RENDER_DRIVER is taken as it is.
  const std::string want = env("DAPUR_RENDERER");
  const bool chosen = want == "gpu" || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  bool software = want == "software";
  if (!software && !chosen) {
    const std::string gl_soft = env("LIBGL_ALWAYS_SOFTWARE");
    software = (!gl_soft.empty() && gl_soft != "0") || without_gpu();
  }
  if (!software) {
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl_renderer_ && chosen) sdl_renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (sdl_renderer_ && !chosen && draws_in_software(sdl_renderer_)) {
      SDL_DestroyRenderer(sdl_renderer_);
      sdl_renderer_ = nullptr;
    }
  }
  if (!sdl_renderer_) {
    // SDL's own rasteriser straight into the window's X image (MIT-SHM),
    // without an OpenGL texture in between.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    // It draws straight into the window's surface, which keeps the last
    // frame between draws: a change can be painted over it in place.
    keeps_picture_ = sdl_renderer_ != nullptr;
  }
  if (!sdl_renderer_) return error = SDL_GetError(), false;
  return true;
}

std::string SdlPlatform::renderer_name() const {
  SDL_RendererInfo info;
  if (!sdl_renderer_ || SDL_GetRendererInfo(sdl_renderer_, &info) != 0) return "none";
  return info.name;
}

// ---- sound -------------------------------------------------------------------

void SdlPlatform::start_sound() {
  const long long begin = ms_since_start();
  std::string why;
  if (!sound_.start(why)) std::fprintf(stderr, "dapur: no sound: %s\n", why.c_str());
  if (report_timing_)
    std::fprintf(stderr, "dapur: sound %s after %lld ms more\n", sound_.audible() ? "ready" : "given up",
                 ms_since_start() - begin);
}

shell::PlaybackId SdlPlatform::play_sound(std::string_view sound) { return sound_.play(sound); }

void SdlPlatform::stop_all_sounds() { sound_.stop_all(); }

void SdlPlatform::stop_sound(shell::PlaybackId id) { sound_.stop(id); }

// ---- time ----------------------------------------------------------------------

shell::TimerId SdlPlatform::start_timer(int period_ms) { return clock_.add_timer(period_ms); }

void SdlPlatform::stop_timer(shell::TimerId id) { clock_.remove_timer(id); }

void SdlPlatform::end(int exit_code) {
  if (!exit_code_) exit_code_ = exit_code;
}

EventClock::Ms SdlPlatform::elapsed() const { return EventClock::Ms(SDL_GetTicks64() - origin_); }

void SdlPlatform::catch_up() {
  clock_.catch_up(
      elapsed(),
      [this](const EventClock::Due& due) {
        switch (due.kind) {
          case EventClock::Kind::Timer: game_->timer_tick(due.id); break;
          case EventClock::Kind::SoundEnd: game_->sound_completed(due.id); break;
          case EventClock::Kind::Frame: game_->frame_tick(); break;
        }
      },
      [this] { return game_ && running(); });
}

// While no tick would change what is drawn (nothing plays on view, no
// watcher looks), the window sleeps until the next countdown tick or sound
// end, or an input event, and catch_up() then delivers the ticks held back,
// in order, before it. The sleep stays under a second, within which
// catch_up() keeps every tick.
int SdlPlatform::ms_until_next_due() const {
  constexpr EventClock::Ms kLongestSleep = 900;
  const bool hold_ticks = game_ && game_->stage().ticks_unseen();
  auto due = clock_.next_due(std::numeric_limits<EventClock::Ms>::max(), !hold_ticks);
  EventClock::Ms wait = due ? due->at - elapsed() : kLongestSleep;
  return int(std::clamp<EventClock::Ms>(wait, 0, kLongestSleep));
}

int SdlPlatform::run() {
  if (!game_ || !window_) return 1;
  origin_ = SDL_GetTicks64() - Uint64(clock_.now());
  SDL_Event event;
  bool pending = false;
  // Without its window the game cannot be played: one line, and it ends
  // as a closed window ends it, its progress written.
  auto window_gone = [this] {
    const std::string why = window_taken_away();
    if (why.empty()) return false;
    std::fprintf(stderr, "dapur: %s; the game ends\n", why.c_str());
    end(1);
    return true;
  };
  while (running()) {
    catch_up();
    if (pending && running()) handle(event);
    while (running() && SDL_PollEvent(&event)) {
      catch_up();  // what fell due before this event comes first
      if (running()) handle(event);
    }
    if (!running() || window_gone()) break;
    draw_if_changed();
    // A frame drawn just after a change of size shows the texts of the
    // old size, scaled; their own are made once it is out, and drawn next.
    if (renderer_->texts_stood_in() && renderer_->make_texts()) pictures_came_ = true;
    // Once a new screen or a new size is on view, the pictures of the
    // screens it can lead to are made in the background.
    if (presented_) prepare_ahead();
    update_cursor();
    // Opening the sound device takes a while: the window shows first, the
    // title music follows.
    if (!sound_.started()) {
      start_sound();
      continue;
    }
    int wait = ms_until_next_due();
    if (!rested_ && presented_) {
      rest_when_quiet();
      const long long until_rest = last_update_at_ + kQuietBeforeRestMs - ms_since_start();
      if (!rested_) wait = int(std::clamp(until_rest, 0ll, (long long)wait));
    }
    if (tour_ && tour_->active()) {
      take_tour_step();
      if (!running()) break;
      wait = int(std::min<long long>(wait, std::max(0ll, tour_->ms_until_due(ms_since_start()))));
      if (dirty_ || game_->stage().revision() != drawn_revision_) wait = 0;
    }
    pending = SDL_WaitEventTimeout(&event, wait) == 1;
  }
  if (report_timing_)
    std::fprintf(stderr, "dapur: drew %ld frames in %lld ms\n", frames_drawn_, static_cast<long long>(elapsed()));
  return *exit_code_;
}

// ---- input -----------------------------------------------------------------------

SdlPlatform::Letterbox SdlPlatform::letterbox() const {
  Letterbox b;
  if (SDL_GetRendererOutputSize(sdl_renderer_, &b.w, &b.h) != 0 || b.w <= 0 || b.h <= 0) return b;
  b.scale = std::min(double(b.w) / kStageWidth, double(b.h) / kStageHeight);
  b.ox = std::floor((b.w - kStageWidth * b.scale) / 2);
  b.oy = std::floor((b.h - kStageHeight * b.scale) / 2);
  return b;
}

void SdlPlatform::window_to_stage(double wx, double wy, double& x, double& y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  Letterbox b = letterbox();
  // Window points become output pixels (more of them on a high-DPI screen).
  double px = ww > 0 ? wx * b.w / ww : wx, py = wh > 0 ? wy * b.h / wh : wy;
  x = (px - b.ox) / b.scale;
  y = (py - b.oy) / b.scale;
}

void SdlPlatform::fraction_to_stage(float fx, float fy, double& x, double& y) const {
  Letterbox b = letterbox();
  x = (fx * b.w - b.ox) / b.scale;
  y = (fy * b.h - b.oy) / b.scale;
}

// Tab and Shift+Tab move the focus (held down, they go on moving); Return,
// the keypad's Enter and Space press the focused control once per press.
void SdlPlatform::handle_key(const SDL_KeyboardEvent& key) {
  const bool shift = key.keysym.mod & KMOD_SHIFT;
  switch (key.keysym.sym) {
    case SDLK_TAB: game_->key_press(shift ? shell::Key::ShiftTab : shell::Key::Tab); break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (!key.repeat) game_->key_press(shell::Key::Return);
      break;
    case SDLK_SPACE:
      if (!key.repeat) game_->key_press(shell::Key::Space);
      break;
    case SDLK_BACKSPACE: game_->key_press(shell::Key::Backspace); break;  // held, it goes on erasing
    // In full screen Escape only leaves it (below); in a window the game may answer it.
    case SDLK_ESCAPE:
      if (!key.repeat && !full_screen()) game_->key_press(shell::Key::Escape);
      break;
    default: break;
  }
}

void SdlPlatform::handle(const SDL_Event& event) {
  if (event.type == SDL_SYSWMEVENT) return note_window_event(event);
  if (!game_) return;
  if (event.type == SDL_KEYDOWN) handle_key(event.key);
  double x = 0, y = 0;
  // Once the pointer is lifted off a touch screen or leaves the window,
  // nothing is under it any more: no control stays lit.
  auto pointer_gone = [&] {
    if (!game_->stage().dragged()) game_->pointer_move(-1, -1);
  };
  auto from_touch_screen = [](const SDL_TouchFingerEvent& f) {
    return f.touchId != SDL_MOUSE_TOUCHID && SDL_GetTouchDeviceType(f.touchId) == SDL_TOUCH_DEVICE_DIRECT;
  };

  switch (event.type) {
    case SDL_QUIT: end(0); break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE: end(0); break;
        case SDL_WINDOWEVENT_LEAVE:
          if (!finger_ && SDL_GetMouseState(nullptr, nullptr) == 0) pointer_gone();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED: dirty_ = true; break;
        default: break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET: dirty_ = true; break;
    case SDL_RENDER_DEVICE_RESET:  // every texture is gone: rasterise afresh
      renderer_ = make_renderer(sdl_renderer_, window_);
      prepared_for_ = {};
      dirty_ = true;
      break;
    case SDL_KEYDOWN:
      if (event.key.repeat) break;
      if (event.key.keysym.sym == SDLK_F11) {
        set_full_screen(!full_screen());
      } else if (event.key.keysym.sym == SDLK_ESCAPE) {
        if (full_screen()) set_full_screen(false);  // and nothing else
      } else if (event.key.keysym.sym == SDLK_m && !game_->wants_text()) {
        game_->toggle_sound();  // the title's switch follows at once
      }
      break;
    // Letters as the keyboard's layout makes them, for the screen that takes a name.
    case SDL_TEXTINPUT: game_->text_input(event.text.text); break;
    // SDL repeats every touch as a mouse event too; the finger events below
    // already carry it, so those copies are dropped.
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      window_to_stage(event.button.x, event.button.y, x, y);
      game_->pointer_press(x, y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      window_to_stage(event.button.x, event.button.y, x, y);
      game_->pointer_release(x, y);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      window_to_stage(event.motion.x, event.motion.y, x, y);
      game_->pointer_move(x, y);
      break;
    // One finger at a time is the pointer; others are ignored while it is down.
    case SDL_FINGERDOWN:
      if (finger_ || !from_touch_screen(event.tfinger)) break;
      finger_ = event.tfinger.fingerId;
      fraction_to_stage(event.tfinger.x, event.tfinger.y, x, y);
      game_->pointer_press(x, y);
      break;
    case SDL_FINGERMOTION:
      if (!finger_ || *finger_ != event.tfinger.fingerId || !from_touch_screen(event.tfinger)) break;
      fraction_to_stage(event.tfinger.x, event.tfinger.y, x, y);
      game_->pointer_move(x, y);
      break;
    case SDL_FINGERUP:
      if (!finger_ || *finger_ != event.tfinger.fingerId || !from_touch_screen(event.tfinger)) break;
      finger_.reset();
      fraction_to_stage(event.tfinger.x, event.tfinger.y, x, y);
      game_->pointer_release(x, y);
      if (running()) pointer_gone();
      break;
    default:
      if (event.type == pictures_event()) {
        // Textures of what the workers made; the screen shown may now be
        // drawn sharp where it was drawn from pictures of the old size.
        if (renderer_->adopt_prepared()) pictures_came_ = true;
      } else if (shell::PlaybackId id = sound_.ended(event)) {
        game_->sound_completed(id);
      }
      break;
  }
}

// ---- full screen -------------------------------------------------------------------

bool SdlPlatform::full_screen() const {
  return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN);
}

void SdlPlatform::set_full_screen(bool full) {
  if (!window_ || full == full_screen()) return;
  dirty_ = true;
  if (!full) {
    if (covering_) {
      covering_ = false;
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
      SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
    }
    return;
  }
  SDL_Rect screen;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (has_window_manager(window_) || display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    return;
  }
  // Nothing would act on a request for full screen: the window covers the
  // screen itself, and goes back to where it was when asked.
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  covering_ = true;
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, screen.x, screen.y);
  SDL_SetWindowSize(window_, screen.w, screen.h);
  SDL_RaiseWindow(window_);
}

// ---- drawing ---------------------------------------------------------------------

void SdlPlatform::draw_if_changed() {
  const shell::Stage& stage = game_->stage();
  if (!dirty_ && !pictures_came_ && stage.revision() == drawn_revision_) return;
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) return;  // drawn on return
  Letterbox b = letterbox();
  if (b.w <= 0 || b.h <= 0) return;
  pictures_came_ = false;

  const long long draw_start = ms_since_start();
  const auto frame_start = std::chrono::steady_clock::now();
  const SDL_Rect paper{int(b.ox), int(b.oy), int(std::lround(kStageWidth * b.scale)),
                       int(std::lround(kStageHeight * b.scale))};
  const Renderer::Damage damage = renderer_->update(stage, b.scale, b.ox, b.oy);
  drawn_scale_ = b.scale;
  last_update_at_ = ms_since_start();
  rested_ = false;
  if (dirty_ || damage.all || !keeps_picture_) {
    set_color(sdl_renderer_, kBars);
    if (keeps_picture_) {
      // Drawn in software, every pixel costs: the bars alone, and the paper
      // only where no picture nothing shows through covers it all.
      const SDL_Rect bars[] = {{0, 0, b.w, paper.y},
                               {0, paper.y + paper.h, b.w, b.h - paper.y - paper.h},
                               {0, paper.y, paper.x, paper.h},
                               {paper.x + paper.w, paper.y, b.w - paper.x - paper.w, paper.h}};
      for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(sdl_renderer_, &bar);
    } else {
      SDL_RenderClear(sdl_renderer_);
    }
    set_color(sdl_renderer_, kPaper);
    if (!renderer_->covers(paper)) SDL_RenderFillRect(sdl_renderer_, &paper);
    SDL_RenderSetClipRect(sdl_renderer_, &paper);  // a tool dragged off the stage stays off the bars
    renderer_->paint(nullptr);
    SDL_RenderSetClipRect(sdl_renderer_, nullptr);
    SDL_RenderPresent(sdl_renderer_);
  } else {
    // The window still shows the last frame: only what changed is painted
    // again, paper first, and only those regions go to the screen.
    std::vector<SDL_Rect> shown;
    for (const SDL_Rect& r : damage.rects) {
      SDL_Rect region;
      if (!SDL_IntersectRect(&r, &paper, &region)) continue;
      SDL_RenderSetClipRect(sdl_renderer_, &region);
      set_color(sdl_renderer_, kPaper);
      if (!renderer_->covers(region)) SDL_RenderFillRect(sdl_renderer_, &region);
      renderer_->paint(&region);
      shown.push_back(region);
    }
    SDL_RenderSetClipRect(sdl_renderer_, nullptr);
    drawn_revision_ = stage.revision();
    if (shown.empty()) return;  // the stage moved on, but looks just as it did
    SDL_RenderFlush(sdl_renderer_);
    SDL_UpdateWindowSurfaceRects(window_, shown.data(), int(shown.size()));
  }
  drawn_revision_ = stage.revision();
  dirty_ = false;
  ++frames_drawn_;
  if (report_frames_) {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frame_start).count();
    std::fprintf(stderr, "dapur: frame %s|%.3f|%d|%dx%d|%s\n", shell::to_string(stage.screen()).c_str(), ms,
                 renderer_->pictures_made(), b.w, b.h, frame_cause_);
    frame_cause_ = "change";
  }

  if (!presented_) {
    presented_ = true;
    set_icon();
    if (report_timing_) {
      const long long now = ms_since_start();
      std::fprintf(stderr,
                   "dapur: first frame after %lld ms (window open %lld-%lld, drawing %lld-%lld; %s renderer, "
                   "%dx%d)\n",
                   now, timing_.open_start, timing_.open_end, draw_start, now, renderer_name().c_str(), b.w, b.h);
    }
  }
}

// At the scale last drawn: the window may have a new size that no frame
// has shown yet.
void SdlPlatform::prepare_ahead() {
  const std::pair<int, double> now{game_->stage().screen().global, drawn_scale_};
  if (now == prepared_for_ || !prepare_ahead_) return;
  prepared_for_ = now;
  // The screen shown first: what its clips and controls show on their
  // other frames (a tool in the hand, a pressed look) is made ahead too.
  std::vector<int> screens{now.first};
  for (int global : game_->screens_ahead()) screens.push_back(global);
  renderer_->prepare_screens(game_->stage().library(), screens);
}

void SdlPlatform::rest_when_quiet() {
  if (ms_since_start() - last_update_at_ < kQuietBeforeRestMs) return;
  rested_ = true;
  renderer_->rest();
  artwork::release_embedded_files();  // pictures' sources, glyphs, the tune: read again from the file
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

void SdlPlatform::take_tour_step() {
  const TourStep* step = tour_->poll(ms_since_start());
  if (!step) return;
  if (report_frames_) std::fprintf(stderr, "dapur: tour %s\n", to_string(*step).c_str());
  frame_cause_ = "step";
  // A tap lands where a player's would: the pointer comes over the centre
  // of the element, then presses (and lifts) there, as handle() passes a
  // mouse's events on.
  auto point_at = [&](const std::string& name, double& x, double& y) {
    const shell::Stage& stage = game_->stage();
    const shell::Element* e = stage.find_quiet(name);
    if (!e || !stage.is_shown(e)) {
      std::fprintf(stderr, "dapur: tour: no control %s\n", name.c_str());
      return false;
    }
    const shell::Rect box = stage.box(*e);
    x = (box.l + box.r) / 2;
    y = (box.t + box.b) / 2;
    game_->pointer_move(x, y);
    return true;
  };
  double x = 0, y = 0;
  switch (step->kind) {
    case TourStep::Kind::Quit: end(0); break;
    case TourStep::Kind::Size:
      SDL_SetWindowSize(window_, step->w, step->h);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      dirty_ = true;
      break;
    case TourStep::Kind::Screen:
      if (!game_->navigate(step->scene, step->number))
        std::fprintf(stderr, "dapur: tour: no screen %s/%d\n", step->scene.c_str(), step->number);
      break;
    case TourStep::Kind::Tap:
      if (!point_at(step->control, x, y)) break;
      game_->pointer_press(x, y);
      if (running()) game_->pointer_release(x, y);
      break;
    case TourStep::Kind::Press:
      if (point_at(step->control, x, y)) game_->pointer_press(x, y);
      break;
    case TourStep::Kind::Release:
      game_->pointer_release(game_->stage().pointer_x(), game_->stage().pointer_y());
      break;
    case TourStep::Kind::Redraw:  // as an expose does
      dirty_ = true;
      frame_cause_ = "redraw";
      break;
    case TourStep::Kind::Wait: break;  // the tour keeps those to itself
    case TourStep::Kind::Every: {
      const shell::SceneTable& table = game_->stage().library().scenes;
      std::vector<TourStep> steps;
      for (int global = 1; global <= table.screen_count(); ++global) {
        const shell::ScreenAddress at = table.address_of(global);
        TourStep go, pause;
        go.kind = TourStep::Kind::Screen;
        go.scene = std::string(at.scene);
        go.number = at.number;
        pause.kind = TourStep::Kind::Wait;
        pause.ms = step->ms;
        steps.push_back(std::move(go));
        steps.push_back(std::move(pause));
      }
      tour_->insert_next(std::move(steps));  // step is gone from here on
      break;
    }
  }
}

void SdlPlatform::update_cursor() {
  bool hand = game_->stage().hover_target() != nullptr;
  if (hand == hand_shown_) return;
  hand_shown_ = hand;
  if (SDL_Cursor* c = hand ? hand_ : arrow_) SDL_SetCursor(c);
}

}  // namespace platform
