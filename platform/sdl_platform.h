// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window: SDL2 video, input, audio and the real clock behind
// shell::Platform. The 1280 x 720 stage is letterboxed into a resizable
// window (F11: full screen; M: sound off and on), pictures are rasterised at the window's real
// pixel size, and the stage is redrawn only when it changed, so a resting
// screen costs next to no CPU. Frame ticks, countdown timers and silent
// sounds are ordered by an EventClock that follows SDL's millisecond clock.
//
// The sound opens just after the first frame is shown, since decoding the
// sounds (some 50 ms) would delay it; what plays before then starts with it. Without an audio device the game goes on silently:
// playbacks still get ids and still end after their real length (SdlSound).
// Everything runs on the thread that calls run(); only the mixer's "channel
// finished" notice comes from the audio thread, as an SDL event.
//
// DAPUR_TIMING=1 reports on stderr how long the first frame and the sound
// took; DAPUR_RENDERER=software or =gpu overrides the choice of renderer.
// For the benchmark, DAPUR_FRAME_TIMES=1 reports every frame drawn (how long
// the drawing took, and whether it had pictures to make), and DAPUR_TOUR
// walks through screens and window sizes (platform/tour.h).
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_clock.h"
#include "platform/renderer.h"
#include "platform/sdl_sound.h"
#include "platform/tour.h"
#include "shell/game.h"
#include "shell/platform.h"

namespace platform {

class SdlPlatform : public shell::Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens the window, picks the renderer and opens the sound. False, with
  // the reason, when there is no window to be had; no sound is no failure
  // (one warning line on stderr, then silence).
  bool open(std::string& error);
  // The first part of open(): SDL's video, which on X reads the keyboard's
  // compose table a character at a time, and every such read takes a lock
  // once the program has a second thread: started while this is the only
  // thread, it takes a fraction of the time. open() does it if this did not.
  bool start_video(std::string& error);
  // The window all warm and dark, for while the title gets ready.
  void show_waiting();

  // Pictures rasterised while the window opened (the title's, on the
  // loader's threads), at the scale a window of the stage's size draws at.
  void take_pictures(const std::vector<Renderer::PictureKey>& keys, std::vector<Renderer::Packed> pictures,
                     double scale) {
    if (renderer_) renderer_->take_pictures(keys, std::move(pictures), scale);
  }
  // Every screen's pictures as the build made them (built_in_pictures.h).
  void use_built_in_pictures(std::shared_ptr<const BuiltInPictures> pictures) {
    if (renderer_) renderer_->use_built_in_pictures(std::move(pictures));
  }

  // The game to deliver events to; set once, after open(), before run().
  void attach(shell::Game& game) { game_ = &game; }

  // Delivers events until the window is closed (returns 0) or the game ends
  // (returns the code it ended with).
  int run();

  // Which way the stage is drawn: SDL's renderer name ("software", "opengl", ...).
  std::string renderer_name() const;
  SDL_Window* window() const { return window_; }

  // Full screen (F11 on, F11 or Escape off): the stage letterboxed on the
  // whole screen. Where no window manager would act on SDL's request, the
  // window itself is moved and sized to cover the screen.
  void set_full_screen(bool full);
  bool full_screen() const;

  // shell::Platform
  shell::PlaybackId play_sound(std::string_view sound) override;
  void stop_all_sounds() override;
  void stop_sound(shell::PlaybackId id) override;
  void set_muted(bool muted) override { sound_.set_muted(muted); }
  bool muted() const override { return sound_.muted(); }
  void set_volume(shell::SoundKind kind, int percent) override { sound_.set_volume(kind, percent); }
  void set_voice_language(std::string_view code) override { sound_.set_voice_language(code); }
  shell::TimerId start_timer(int period_ms) override;
  void stop_timer(shell::TimerId id) override;
  void end(int exit_code) override;

 private:
  // Where the stage lies in the output, in pixels.
  struct Letterbox {
    double scale = 1, ox = 0, oy = 0;
    int w = 0, h = 0;  // output size in pixels
  };
  Letterbox letterbox() const;
  // A window point (mouse) or a fraction of the window (touch) on the stage.
  void window_to_stage(double wx, double wy, double& x, double& y) const;
  void fraction_to_stage(float fx, float fy, double& x, double& y) const;

  bool create_renderer(std::string& error);
  void set_icon();  // once the first frame is out: it is rasterised
  void start_sound();  // after the first frame

  EventClock::Ms elapsed() const;
  void catch_up();  // delivers every timed event due by now, in order
  int ms_until_next_due() const;
  void handle(const SDL_Event& event);
  void handle_key(const SDL_KeyboardEvent& key);  // the game's keys: focus and pressing
  void draw_if_changed();
  void prepare_ahead();  // once per screen and scale drawn
  // A window left alone gives back the memory it would only need to draw
  // again: the pictures' textures (kept packed), the built-in files' pages
  // read since, the heap's free pages.
  void rest_when_quiet();
  static constexpr long long kQuietBeforeRestMs = 3000;
  long long last_update_at_ = 0;  // ms since the program started
  bool rested_ = false;
  void take_tour_step();  // DAPUR_TOUR: what falls due now
  void update_cursor();
  bool running() const { return !exit_code_.has_value(); }

  shell::Game* game_ = nullptr;
  EventClock clock_;
  Uint64 origin_ = 0;  // SDL_GetTicks64() at the clock's 0
  std::optional<int> exit_code_;

  bool sdl_up_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_renderer_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool covering_ = false;     // full screen by the window's own size
  SDL_Rect windowed_{};       // where the window was before it covered the screen
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  bool hand_shown_ = false;

  // The output keeps the last frame (SDL's software renderer, into the
  // window's own surface), so only what changed needs painting.
  bool keeps_picture_ = false;
  unsigned long drawn_revision_ = 0;
  bool dirty_ = true;  // the window needs a redraw whatever the stage says
  bool presented_ = false;
  bool pictures_came_ = false;  // new textures to draw, whatever the stage says
  std::pair<int, double> prepared_for_{};  // screen and scale made ready for
  double drawn_scale_ = 0;
  long frames_drawn_ = 0;
  bool report_timing_ = false;  // DAPUR_TIMING=1: how long the first frame took, on stderr
  bool prepare_ahead_ = true;   // DAPUR_AHEAD=0: nothing made ahead
  bool report_frames_ = false;  // DAPUR_FRAME_TIMES=1: every frame's cost, on stderr
  std::optional<Tour> tour_;    // DAPUR_TOUR
  const char* frame_cause_ = "change";  // for DAPUR_FRAME_TIMES: "step", "redraw" or "change"
  struct {
    long long open_start = 0, open_end = 0;  // ms since the program started
  } timing_;

  // The one finger that acts as the pointer while it is down.
  std::optional<SDL_FingerID> finger_;

  SdlSound sound_{clock_};
};

}  // namespace platform
