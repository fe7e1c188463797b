// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/stage.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

// The keyboard's focus on the stage: which controls Tab reaches, in reading
// order, and pressing the focused one as a tap on the spot would.

Element* Stage::reached_at(double x, double y) const {
  Element* e = hit(x, y);
  Element* c = bound_ancestor(e, Event::Click);
  return c ? c : bound_ancestor(e, Event::Press);
}

// Some point of the control on the stage where a press would reach it: its
// middle, or else one of a grid of points over its box (a ring, a control
// half under a panel).
bool Stage::reachable(Element& e) const { return reach_point(e).has_value(); }

std::optional<std::pair<double, double>> Stage::reach_point(Element& e) const {
  Rect b = box(e);
  b = {std::max(b.l, 0.0), std::max(b.t, 0.0), std::min(b.r, kStageUnitsWide), std::min(b.b, kStageUnitsHigh)};
  if (b.empty()) return std::nullopt;
  if (reached_at((b.l + b.r) / 2, (b.t + b.b) / 2) == &e) return std::pair{(b.l + b.r) / 2, (b.t + b.b) / 2};
  constexpr int kGrid = 5;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const double x = b.l + (b.r - b.l) * (i + 0.5) / kGrid, y = b.t + (b.b - b.t) * (j + 0.5) / kGrid;
      if (reached_at(x, y) == &e) return std::pair{x, y};
    }
  return std::nullopt;
}

namespace {

struct Spot {
  Element* e;  // null for the place of a focused control that has gone
  Rect b;
};

double middle_x(const Rect& r) { return (r.l + r.r) / 2; }
double middle_y(const Rect& r) { return (r.t + r.b) / 2; }

// Two boxes are in one row when each one's middle lies within the other's height.
bool same_row(const Rect& a, const Rect& b) {
  return middle_y(b) >= a.t && middle_y(b) < a.b && middle_y(a) >= b.t && middle_y(a) < b.b;
}

void reading_order(std::vector<Spot>& spots) {
  std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
    return middle_y(a.b) < middle_y(b.b);
  });
  for (std::size_t i = 0; i < spots.size();) {
    std::size_t j = i + 1;
    while (j < spots.size() && same_row(spots[i].b, spots[j].b)) ++j;
    std::stable_sort(spots.begin() + long(i), spots.begin() + long(j), [](const Spot& a, const Spot& b) {
      return middle_x(a.b) < middle_x(b.b);
    });
    i = j;
  }
}

// Controls that a screen gained later than its own come after its own, so
// that Tab reaches the screen's controls as it always did.
template <class Names>
void put_last(std::vector<Spot>& spots, const Names& last) {
  std::stable_partition(spots.begin(), spots.end(), [&](const Spot& s) { return !s.e || !last.count(s.e->name()); });
}

// The pictures of the game's ways back: the round arrow of every screen and
// the kitchen's.
constexpr std::string_view kBackButtons[] = {"btn_back", "tombol_kembali_masak"};

// The ways back come after everything else, so that the first Tab reaches
// the first thing to do and a Tab too many never leads out of a game.
template <class Names>
void put_ways_back_last(std::vector<Spot>& spots, const Names& back) {
  std::stable_partition(spots.begin(), spots.end(), [&](const Spot& s) {
    if (!s.e) return true;
    if (back.count(s.e->name())) return false;
    const Symbol* drawn = s.e->symbol();
    return !drawn || std::find(std::begin(kBackButtons), std::end(kBackButtons), drawn->name) == std::end(kBackButtons);
  });
}

}  // namespace

std::vector<Element*> Stage::focus_order() const {
  std::vector<Spot> spots;
  for (Element* e : elements())
    if (e->alive_ && (e->has_binding(Event::Click) || e->has_binding(Event::Press)) && on_view(*e) && reachable(*e))
      spots.push_back({e, box(*e)});
  reading_order(spots);
  put_last(spots, focus_last_);
  put_ways_back_last(spots, focus_end_);
  std::vector<Element*> out;
  for (const Spot& s : spots) out.push_back(s.e);
  return out;
}

Element* Stage::focused() const {
  auto f = focused_.lock();
  return f && f->alive_ && on_view(*f) ? f.get() : nullptr;
}

void Stage::move_focus(int step) {
  std::vector<Element*> order = focus_order();
  auto f = focused_.lock();
  Element* now = f && f->alive_ ? f.get() : nullptr;
  Element* next = nullptr;
  if (!order.empty()) {
    auto at = std::find(order.begin(), order.end(), now);
    if (at != order.end()) {
      long i = long(at - order.begin()) + step;
      long n = long(order.size());
      next = order[std::size_t(((i % n) + n) % n)];
    } else if (!focus_box_.empty()) {
      // The focused control has gone: go on from its place in the order.
      std::vector<Spot> spots;
      for (Element* e : order) spots.push_back({e, box(*e)});
      spots.push_back({nullptr, focus_box_});
      reading_order(spots);
      put_last(spots, focus_last_);
      put_ways_back_last(spots, focus_end_);
      long gone = long(std::find_if(spots.begin(), spots.end(), [](const Spot& s) { return !s.e; }) - spots.begin());
      long n = long(spots.size());
      long i = ((gone + step) % n + n) % n;
      if (!spots[std::size_t(i)].e) i = ((i + step) % n + n) % n;
      next = spots[std::size_t(i)].e;
    } else {
      next = step > 0 ? order.front() : order.back();
    }
  }
  if (next == now && next) return;
  focused_ = next ? owner(next) : nullptr;
  focus_box_ = next ? box(*next) : Rect{};
  changed();
}

void Stage::focus_next() { move_focus(1); }
void Stage::focus_previous() { move_focus(-1); }

void Stage::activate_focused() {
  Element* e = focused();
  if (!e || !reachable(*e)) return;
  auto keep = focused_.lock();
  if (auto own = keyboard_presses_.find(e->name()); own != keyboard_presses_.end() && e->has_binding(Event::Click)) {
    Action action = own->second;  // the action may bind another
    ++actions_run_;
    action.run();
    changed();
    return;
  }
  // As a press and release on the spot would: the press and the release go
  // to their bound elements, and the click follows while the control stays.
  // Meanwhile the pointer stands on the control's registration point, so a
  // tool that the press picks up to drag stays where it is; then it is back
  // where the mouse left it.
  const double mouse_x = pointer_x_, mouse_y = pointer_y_;
  pointer_x_ = stage_x(*e);
  pointer_y_ = stage_y(*e);
  run_bindings(bound_ancestor(e, Event::Press), Event::Press);
  if (e->alive_) run_bindings(bound_ancestor(e, Event::Release), Event::Release);
  if (e->alive_) run_bindings(bound_ancestor(e, Event::Click), Event::Click);
  pointer_x_ = mouse_x;
  pointer_y_ = mouse_y;
  changed();
}

}  // namespace shell
