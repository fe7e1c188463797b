// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/web_platform.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/stage.h"

namespace platform {

// Runs the game against a web page: time, input and sound ends come in from the page, and pictures
// and playbacks go back out. Pointer events first run catch_up(), so that ticks already due reach
// the game before the event does, and after_event() then keeps the cursor in step. A playback
// keeps one id while it moves between the waiting list, the page and the clock. Drawing walks the
// stage twice, first to ask whether pictures and fonts are ready, then to paint.
Letterbox Letterbox::fit(int w, int h) {
  Letterbox b;
  b.w = w, b.h = h;
  // An empty canvas keeps the scale of 1, so that to_stage() never divides by zero.
  if (w <= 0 || h <= 0) return b;
  // The smaller ratio lets the whole stage fit: for a stage of 1280 x 720 units, a 1920 x 1200
  // canvas gives min(1.5, 1.67) = 1.5, with bars of 60 pixels above and below.
  b.scale = std::min(w / shell::kStageUnitsWide, h / shell::kStageUnitsHigh);
  b.ox = std::floor((w - shell::kStageUnitsWide * b.scale) / 2);
  b.oy = std::floor((h - shell::kStageUnitsHigh * b.scale) / 2);
  return b;
}

WebPlatform::WebPlatform(Page& page, std::map<std::string, long long, std::less<>> sound_ms, bool sound_allowed)
    : page_(page), sound_ms_(std::move(sound_ms)), clock_(shell::kFrameMs), sound_open_(sound_allowed) {
  // Game time counts from this moment, whatever the page's clock reads.
  origin_ = page_.now_ms();
}

void WebPlatform::attach(shell::Game& game) { game_ = &game; }

// ---- time ---------------------------------------------------------------------

void WebPlatform::catch_up() {
  // Rounded down to whole milliseconds: 40.9 ms after the origin is still 40.
  const EventClock::Ms now = EventClock::Ms(std::floor(page_.now_ms() - origin_));
  clock_.catch_up(
      now,
      [this](const EventClock::Due& due) {
        switch (due.kind) {
          case EventClock::Kind::Timer: game_->timer_tick(due.id); break;
          // Only playbacks the page could not play end here; the others end through sound_ended().
          case EventClock::Kind::SoundEnd: finish_playback(due.id); break;
          case EventClock::Kind::Frame: game_->frame_tick(); break;
        }
      },
      [this] { return game_ && running(); });
}

int WebPlatform::pump() {
  catch_up();
  after_event();
  auto due = clock_.next_due(std::numeric_limits<EventClock::Ms>::max());
  // The clock is read again, since delivering the ticks took time itself: due at 120 with 95.6 ms
  // gone, the wait is 120 - 95 = 25. What is already overdue comes out negative and is clamped to
  // 0.
  EventClock::Ms wait = due ? due->at - EventClock::Ms(std::floor(page_.now_ms() - origin_)) : 1000;
  return int(std::clamp<EventClock::Ms>(wait, 0, 1000));
}

void WebPlatform::end(int exit_code) {
  // The first exit code stands; a later call does nothing.
  if (exit_code_) return;
  exit_code_ = exit_code;
  page_.stop_all();
  page_.ended(exit_code);
}

void WebPlatform::after_event() {
  if (!game_ || !running()) return;
  const bool hand = game_->stage().hover_target() != nullptr;
  // The page hears of the cursor only when it changes; hand_ remembers what it was last told.
  if (hand != hand_) page_.set_hand_cursor(hand_ = hand);
}

// ---- input --------------------------------------------------------------------

void WebPlatform::to_stage(double px, double py, double& x, double& y) const {
  // The reverse of CanvasPainter's x() and y(): at scale 1.5 and oy 60, pixel row 600 is stage row
  // 360. A point on the left or upper bar comes out negative.
  x = (px - box_.ox) / box_.scale;
  y = (py - box_.oy) / box_.scale;
}

void WebPlatform::pointer_down(PointerKind, double px, double py) {
  if (!game_ || !running()) return;
  catch_up();
  if (!sound_open_) {
    // The tap that lets the page sound: it opens the sound and no more.
    open_sound();
    swallowing_ = true;
    return;
  }
  // A tick delivered by catch_up() may just have ended the game.
  if (!running()) return;
  double x = 0, y = 0;
  to_stage(px, py, x, y);
  game_->pointer_press(x, y);
  after_event();
}

void WebPlatform::pointer_move(PointerKind, double px, double py) {
  if (!game_ || !running()) return;
  catch_up();
  if (swallowing_ || !running()) return;
  double x = 0, y = 0;
  to_stage(px, py, x, y);
  game_->pointer_move(x, y);
  after_event();
}

void WebPlatform::pointer_up(PointerKind kind, double px, double py) {
  if (!game_ || !running()) return;
  catch_up();
  if (swallowing_) {
    // Cleared by the release, so the next press is the first to reach the game.
    swallowing_ = false;
    return;
  }
  if (!running()) return;
  double x = 0, y = 0;
  to_stage(px, py, x, y);
  // The release goes first because it may end the game or leave something dragged, and either one
  // holds back the move off the stage below.
  game_->pointer_release(x, y);
  // A finger or pen lifted off the screen leaves nothing under it.
  if (kind == PointerKind::Touch && running() && !game_->stage().dragged()) game_->pointer_move(-1, -1);
  after_event();
}

void WebPlatform::open_sound() {
  sound_open_ = true;
  page_.open_sound();
  // Taken out of the member first, so that the loop walks a list no call made during it can
  // change.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& [id, sound] : waiting) start_playback(id, sound);
}

// Keys play as on the desktop: Tab and Shift+Tab move the focus, Return and
// Space press; M turns the sound off and on. Like the first tap, the first
// key only lets the page sound.
void WebPlatform::key(shell::Key key) {
  if (!game_ || !running()) return;
  catch_up();
  if (!sound_open_) return open_sound();
  // While a text is being typed, M is a letter like the others and goes to the game.
  if (key == shell::Key::M && !game_->wants_text()) game_->toggle_sound();
  else game_->key_press(key);
  after_event();
}

void WebPlatform::pointer_left() {
  if (!game_ || !running()) return;
  catch_up();
  // During a drag the move off the stage is held back, so what is dragged stays where it last was.
  if (!swallowing_ && running() && !game_->stage().dragged()) game_->pointer_move(-1, -1);
  after_event();
}

// ---- sound --------------------------------------------------------------------

shell::PlaybackId WebPlatform::play_sound(std::string_view sound) {
  // A waiting sound gets its id at once too, so the caller can stop it before it has ever started.
  const shell::PlaybackId id = next_playback_++;
  if (!sound_open_) waiting_.emplace_back(id, std::string(sound));
  else start_playback(id, std::string(sound));
  return id;
}

void WebPlatform::start_playback(shell::PlaybackId id, const std::string& sound) {
  sounding_.push_back({id, sound, clock_.now()});
  if (page_.play(id, sound)) {
    heard_.insert(id);
    return;
  }
  // Not heard: it still lasts its real length (that of the recording the
  // voices' language plays), so that loops and "after the sound" steps keep
  // their pace.
  auto it = voice_ == "id" ? sound_ms_.end() : sound_ms_.find(voice_ + "/" + sound);
  // With voice_ "en" and the sound "drum", "en/drum" is looked up first and "drum" second. A sound
  // with no known length lasts one frame, so that its end still comes.
  if (it == sound_ms_.end()) it = sound_ms_.find(sound);
  clock_.add_sound_end(id, it == sound_ms_.end() ? shell::kFrameMs : it->second);
}

void WebPlatform::set_voice_language(std::string_view code) {
  if (code == voice_) return;
  voice_ = code;
  page_.set_voice_language(code);
}

void WebPlatform::stop_all_sounds() {
  page_.stop_all();
  heard_.clear();  // an end already on its way is dropped on arrival
  waiting_.clear();
  sounding_.clear();
  clock_.remove_all_sound_ends();
}

void WebPlatform::stop_sound(shell::PlaybackId id) {
  // The caller cannot tell whether the playback is waiting, heard or timed by the clock, so every
  // place that may hold its id is cleared.
  page_.stop(id);
  heard_.erase(id);
  std::erase_if(waiting_, [id](const auto& w) { return w.first == id; });
  std::erase_if(sounding_, [id](const Sounding& s) { return s.id == id; });
  clock_.remove_sound_end(id);
}

void WebPlatform::finish_playback(shell::PlaybackId id) {
  // Taken off the list before the game is told, since the game may answer by starting another
  // sound.
  std::erase_if(sounding_, [id](const Sounding& s) { return s.id == id; });
  game_->sound_completed(id);
}

void WebPlatform::sound_ended(shell::PlaybackId id) {
  if (!game_ || !running()) return;
  catch_up();  // what fell due before the end comes first
  // erase() finds nothing for a playback that was stopped or has already ended, so a late or
  // repeated report is dropped.
  if (!running() || !heard_.erase(id)) return;
  finish_playback(id);
  after_event();
}

// ---- drawing ------------------------------------------------------------------

void WebPlatform::resized(int w, int h) {
  box_ = Letterbox::fit(w, h);
  dirty_ = true;
}

bool WebPlatform::wants_draw() const {
  // dirty_ stands for changes the stage's revision does not count, such as a new canvas size or a
  // tab shown again.
  return game_ && running() && !awaiting_pictures_ && box_.w > 0 && box_.h > 0 &&
         (dirty_ || game_->stage().revision() != drawn_revision_);
}

namespace {

// Asks for every picture the stage shows and the font of every text; false
// while any is still coming.
class Probe : public Painter {
 public:
  explicit Probe(Page& page, const shell::Library& lib) : page_(page), lib_(lib) {}
  void picture(const shell::Placement& p, int w, int h, const shell::Rect&, const Look&, double, bool) override {
    // A reference the library does not know is passed over and never holds the frame back.
    if (const shell::Picture* pic = lib_.picture(p.ref))
      if (!page_.picture_ready(pic->file, w, h)) ready = false;
  }
  bool text_size(const shell::Placement& p, const std::string& s, int, int, int&, int&) override {
    if (!s.empty() && !page_.text_ready(s, p.style)) ready = false;
    // No size is measured on this walk, so w and h stay as they were.
    return false;
  }
  void text(const shell::Placement&, const std::string&, int, int, const shell::Rect&, const Look&) override {}
  void ring(const shell::Rect&, double, double, Colour) override {}
  bool ready = true;

 private:
  Page& page_;
  const shell::Library& lib_;
};

// Puts the walk's pictures and texts on the page's canvas.
class CanvasPainter : public Painter {
 public:
  CanvasPainter(Page& page, const shell::Library& lib, const Letterbox& box) : page_(page), lib_(lib), box_(box) {}
  void picture(const shell::Placement& p, int w, int h, const shell::Rect& r, const Look& look, double angle,
               bool smooth) override {
    const shell::Picture* pic = lib_.picture(p.ref);
    if (!pic) return;
    page_.picture(pic->file, w, h, x(r.l), y(r.t), (r.r - r.l) * box_.scale, (r.b - r.t) * box_.scale, look, angle,
                  smooth);
  }
  bool text_size(const shell::Placement& p, const std::string& s, int px, int wrap, int& w, int& h) override {
    return !s.empty() && page_.text_size(s, p.style, px, wrap, w, h);
  }
  void text(const shell::Placement& p, const std::string& s, int px, int wrap, const shell::Rect& r,
            const Look& look) override {
    page_.text(s, p.style, px, wrap, x(r.l), y(r.t), (r.r - r.l) * box_.scale, (r.b - r.t) * box_.scale, look);
  }
  void ring(const shell::Rect& r, double radius, double width, Colour c) override {
    // Radius and width are lengths, so they are scaled but not shifted by the bars.
    page_.ring(x(r.l), y(r.t), (r.r - r.l) * box_.scale, (r.b - r.t) * box_.scale, radius * box_.scale,
               width * box_.scale, c);
  }

 private:
  double x(double units) const { return box_.ox + units * box_.scale; }
  double y(double units) const { return box_.oy + units * box_.scale; }
  Page& page_;
  const shell::Library& lib_;
  const Letterbox& box_;
};

}  // namespace

bool WebPlatform::draw_if_changed() {
  if (!wants_draw()) return false;
  const shell::Stage& stage = game_->stage();
  Probe probe(page_, stage.library());
  // The same stage and scale as the painting walk below, so that readiness is asked for the sizes
  // that will be painted.
  walk_stage(stage, box_.scale, probe);
  if (!probe.ready) {
    awaiting_pictures_ = true;  // drawn once the last picture (or font) arrives
    return false;
  }
  // Begun only after the probe has passed, so a postponed frame leaves the canvas untouched.
  page_.begin_frame(box_);
  CanvasPainter painter(page_, stage.library(), box_);
  walk_stage(stage, box_.scale, painter);
  page_.end_frame();
  drawn_revision_ = stage.revision();
  dirty_ = false;
  ++frames_drawn_;
  return true;
}

}  // namespace platform
