// SPDX-License-Identifier: GPL-3.0-or-later
// The game in a web page: shell::Platform over what the page offers (its
// clock, Web Audio, a canvas), kept apart from the browser itself behind the
// Page interface, so that the rules below are the same C++ in the browser and
// in the native tests. The page (platform/web/page.js) calls the methods
// under "from the page"; platform/web/main.cpp joins the two.
//
// - Time: frame ticks every 40 ms and countdowns from the page's clock, in
//   the order of an EventClock; a tab that was hidden and woke up more than a
//   second late drops the missed frames and keeps every countdown tick, as
//   the window does after a stall.
// - Sound: browsers let a page sound only after a first tap. Playbacks asked
//   for before it wait; the first press anywhere opens the sound, starts what
//   waited and does nothing else (its release and the moves between are
//   dropped too). The end of a heard playback comes back from the page; a
//   page without Web Audio ends each playback after the sound's real length.
//   A stopped playback never ends.
// - Drawing: only when the stage changed (or the canvas did), and only once
//   every picture the screen shows is rasterised, so that a screen never
//   shows half drawn.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_clock.h"
#include "platform/stage_walk.h"
#include "shell/game.h"
#include "shell/platform.h"

namespace platform {

// Where the 1280 x 720 stage lies in the canvas, in canvas pixels.
struct Letterbox {
  double scale = 1, ox = 0, oy = 0;
  int w = 0, h = 0;  // canvas size in pixels
  static Letterbox fit(int w, int h);
};

// What the browser does for the game: implemented in JavaScript by the page.
class Page {
 public:
  virtual ~Page() = default;
  virtual double now_ms() = 0;  // the page's clock

  // Sound. play(): true when the page will play it and report its end
  // (through WebPlatform::sound_ended), false when it cannot be heard.
  virtual bool play(shell::PlaybackId id, std::string_view sound) = 0;
  virtual void stop_all() = 0;
  virtual void stop(shell::PlaybackId id) = 0;  // one playback, never an end
  virtual void open_sound() = 0;  // the first tap: browsers allow sound from now on
  virtual void set_muted(bool muted) = 0;  // silent or not; playbacks run their course either way
  // How loud each kind of sound plays, 0 to 100, from now on and for those playing.
  virtual void set_volume(shell::SoundKind kind, int percent) = 0;
  // The language of the voices from now on ("id": the game's own). The
  // page fetches that language's recordings only once it is chosen, and
  // plays a sound without one in it from its Indonesian recording; what
  // plays goes on.
  virtual void set_voice_language(std::string_view code) { (void)code; }

  // Drawing, in canvas pixels. picture_ready(): whether a picture is
  // rasterised at that size; if not, the page starts on it and calls
  // WebPlatform::pictures_arrived() once it has.
  virtual bool picture_ready(const std::string& file, int w, int h) = 0;
  virtual void begin_frame(const Letterbox& box) = 0;  // bars, paper, clip to the paper
  virtual void picture(const std::string& file, int w, int h, double x, double y, double dw, double dh,
                       const Look& look, double angle, bool smooth) = 0;
  // text_ready(): whether a font that has every character of `s` in that
  // style is there; if not, the page starts loading one and calls
  // WebPlatform::pictures_arrived() once it has, so that no frame shows a
  // text in a stand-in font.
  virtual bool text_ready(const std::string& s, const shell::TextStyle& style) {
    (void)s, (void)style;
    return true;
  }
  virtual bool text_size(const std::string& s, const shell::TextStyle& style, int px, int wrap, int& w, int& h) = 0;
  virtual void text(const std::string& s, const shell::TextStyle& style, int px, int wrap, double x, double y,
                    double dw, double dh, const Look& look) = 0;
  // A band `width` wide just outside the box x, y, w, h, its corners rounded
  // by `radius`, all in canvas pixels.
  virtual void ring(double x, double y, double w, double h, double radius, double width, Painter::Colour c) = 0;
  virtual void end_frame() = 0;

  virtual void set_hand_cursor(bool hand) = 0;
  virtual void ended(int exit_code) = 0;
};

class WebPlatform : public shell::Platform {
 public:
  // sound_ms: each library sound's length, for the playbacks that cannot be
  // heard ("CODE/NAME" for another language's recording of it).
  WebPlatform(Page& page, std::map<std::string, long long, std::less<>> sound_ms, bool sound_allowed);

  void attach(shell::Game& game);  // once, before start

  // ---- from the page -------------------------------------------------------
  // Delivers everything due by the page's clock now; then the time in ms
  // until something more falls due (at most 1000).
  int pump();
  enum class PointerKind { Mouse, Touch };  // touch: fingers and pens
  void pointer_down(PointerKind kind, double px, double py);
  void pointer_move(PointerKind kind, double px, double py);
  void pointer_up(PointerKind kind, double px, double py);
  void pointer_left();  // the mouse left the canvas with no button down
  void key(shell::Key key);
  void sound_ended(shell::PlaybackId id);
  void resized(int w, int h);
  void pictures_arrived() { dirty_ = true, awaiting_pictures_ = false; }
  void shown() { dirty_ = true; }  // the tab is visible again
  // Draws when something changed and every picture is ready; true if it
  // drew. While a picture is on its way, nothing is drawn until it arrives.
  bool draw_if_changed();
  bool wants_draw() const;

  bool sound_open() const { return sound_open_; }
  const Letterbox& letterbox() const { return box_; }
  std::optional<int> exit_code() const { return exit_code_; }
  EventClock::Ms now() const { return clock_.now(); }
  // Started playbacks not yet ended or stopped, in start order, with when
  // they started on the game's clock (waiting ones at the first tap).
  struct Sounding {
    shell::PlaybackId id;
    std::string sound;
    EventClock::Ms started;
  };
  const std::vector<Sounding>& sounding() const { return sounding_; }
  long frames_drawn() const { return frames_drawn_; }

  // ---- shell::Platform -----------------------------------------------------
  shell::PlaybackId play_sound(std::string_view sound) override;
  void stop_all_sounds() override;
  void stop_sound(shell::PlaybackId id) override;
  void set_muted(bool muted) override {
    muted_ = muted;
    page_.set_muted(muted);
  }
  bool muted() const override { return muted_; }
  void set_volume(shell::SoundKind kind, int percent) override { page_.set_volume(kind, percent); }
  void set_voice_language(std::string_view code) override;
  shell::TimerId start_timer(int period_ms) override { return clock_.add_timer(period_ms); }
  void stop_timer(shell::TimerId id) override { clock_.remove_timer(id); }
  void end(int exit_code) override;

 private:
  bool running() const { return !exit_code_.has_value(); }
  void catch_up();
  void open_sound();
  void after_event();
  void to_stage(double px, double py, double& x, double& y) const;
  void start_playback(shell::PlaybackId id, const std::string& sound);
  void finish_playback(shell::PlaybackId id);

  Page& page_;
  bool muted_ = false;
  std::string voice_ = "id";
  std::map<std::string, long long, std::less<>> sound_ms_;
  shell::Game* game_ = nullptr;
  EventClock clock_;
  double origin_ = 0;  // the page's clock at the game clock's 0
  std::optional<int> exit_code_;

  bool sound_open_ = false;
  bool swallowing_ = false;  // the opening tap is down: its moves and release go nowhere
  std::vector<std::pair<shell::PlaybackId, std::string>> waiting_;  // until the first tap
  std::set<shell::PlaybackId> heard_;  // their ends come from the page
  std::vector<Sounding> sounding_;
  shell::PlaybackId next_playback_ = 1;

  Letterbox box_;
  bool dirty_ = true;
  bool awaiting_pictures_ = false;
  unsigned long drawn_revision_ = 0;
  long frames_drawn_ = 0;
  bool hand_ = false;
};

}  // namespace platform
