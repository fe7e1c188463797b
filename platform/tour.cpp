// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tour.h"

#include <algorithm>
#include <charconv>

namespace platform {

namespace {

// Reads a tour's text into steps, writes a step back as text, and hands steps out by the caller's
// clock. parse_tour cuts the text at ';' and one unreadable part refuses the whole tour. Tour
// keeps next_ off the waits by folding them into pause_ whenever it moves on or takes in steps, so
// poll() finds a step to hand out or the end.
std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The whole text must be a number above zero: "12a", " 12", "0" and a number too big for int all
// fail. out may have been written even then.
bool to_int(std::string_view s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && out > 0;
}

// An element's name: one word, not empty.
bool is_name(std::string_view s) { return !s.empty() && s.find(' ') == std::string_view::npos; }

std::optional<TourStep> parse_step(std::string_view part) {
  TourStep step;
  const size_t space = part.find(' ');
  const std::string_view word = part.substr(0, space);
  const std::string_view rest = space == std::string_view::npos ? "" : trim(part.substr(space + 1));
  // Steps without an argument, and those that take one.
  struct Keyword {
    std::string_view word;
    TourStep::Kind kind;
  };
  static constexpr Keyword kBare[] = {{"quit", TourStep::Kind::Quit},
                                      {"release", TourStep::Kind::Release},
                                      {"redraw", TourStep::Kind::Redraw}};
  // Compared with the whole part, so "quit now" is not taken for "quit".
  for (const Keyword& k : kBare)
    if (part == k.word) return step.kind = k.kind, step;
  if (word == "tap" || word == "press") {
    if (!is_name(rest)) return std::nullopt;
    step.kind = word == "tap" ? TourStep::Kind::Tap : TourStep::Kind::Press;
    step.control = std::string(rest);
    return step;
  }
  if (word == "wait" || word == "every") {
    step.kind = word == "wait" ? TourStep::Kind::Wait : TourStep::Kind::Every;
    if (!to_int(rest, step.ms)) return std::nullopt;
    return step;
  }
  // Looked for before the 'x' of a size, so that a scene with an x in its name, as in "box/2",
  // stays a scene.
  if (size_t slash = part.rfind('/'); slash != std::string_view::npos) {
    step.scene = std::string(trim(part.substr(0, slash)));
    if (step.scene.empty() || !to_int(part.substr(slash + 1), step.number)) return std::nullopt;
    return step;
  }
  if (size_t x = part.find('x'); x != std::string_view::npos) {
    step.kind = TourStep::Kind::Size;
    if (!to_int(part.substr(0, x), step.w) || !to_int(part.substr(x + 1), step.h)) return std::nullopt;
    return step;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<TourStep>> parse_tour(std::string_view text) {
  std::vector<TourStep> steps;
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view part = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lets a tour end in ';' or hold two in a row.
    if (part.empty()) continue;
    auto step = parse_step(part);
    if (!step) return std::nullopt;
    steps.push_back(std::move(*step));
  }
  return steps;
}

std::string to_string(const TourStep& s) {
  switch (s.kind) {
    case TourStep::Kind::Screen: return s.scene + "/" + std::to_string(s.number);
    case TourStep::Kind::Size: return std::to_string(s.w) + "x" + std::to_string(s.h);
    case TourStep::Kind::Tap: return "tap " + s.control;
    case TourStep::Kind::Press: return "press " + s.control;
    case TourStep::Kind::Release: return "release";
    case TourStep::Kind::Wait: return "wait " + std::to_string(s.ms);
    case TourStep::Kind::Redraw: return "redraw";
    case TourStep::Kind::Every: return "every " + std::to_string(s.ms);
    case TourStep::Kind::Quit: return "quit";
  }
  return "?";
}

Tour::Tour(std::vector<TourStep> steps) : steps_(std::move(steps)) { take_waits(); }

// The waits before the next step add up to its pause; without one, a
// step follows the last one kStepMs later.
void Tour::take_waits() {
  bool waited = false;
  for (; next_ < steps_.size() && steps_[next_].kind == TourStep::Kind::Wait; ++next_) {
    // The first wait replaces the pause and later ones add to it: "wait 100; wait 50" gives 150,
    // not 750.
    if (!waited) pause_ = 0;
    waited = true;
    pause_ += steps_[next_].ms;
  }
}

const TourStep* Tour::poll(long long now) {
  // The clock starts at the first poll, so a wait that opens the tour counts from there.
  if (last_step_ < 0) last_step_ = now;
  if (!active() || now < last_step_ + pause_) return nullptr;
  const TourStep* step = &steps_[next_++];
  // Counted from when the step was taken, not when it fell due: due at 600 but polled at 650, the
  // next comes at 1250.
  last_step_ = now;
  pause_ = kStepMs;
  take_waits();
  return step;
}

void Tour::insert_next(std::vector<TourStep> steps) {
  if (steps.empty()) return;
  steps_.insert(steps_.begin() + std::ptrdiff_t(next_), std::make_move_iterator(steps.begin()),
                std::make_move_iterator(steps.end()));
  // Cleared before take_waits(), so waits that open the new steps still count.
  pause_ = 0;
  take_waits();
}

long long Tour::ms_until_due(long long now) const {
  if (!active()) return -1;
  if (last_step_ < 0) return pause_;
  // An overdue step gives 0, as -1 means the tour is over.
  return std::max(0ll, last_step_ + pause_ - now);
}

}  // namespace platform
