// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/stage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace shell {

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Control: return "control";
    case Kind::Clip: return "clip";
    case Kind::Text: return "text";
    case Kind::Picture: return "picture";
    case Kind::Label: return "label";
  }
  return "?";
}

bool Element::has_binding(Event e) const {
  return std::any_of(bindings_.begin(), bindings_.end(),
                     [e](const Binding& b) { return b.event == e; });
}

namespace {

template <typename Fn>
void for_each_node(Element& e, Fn&& fn) {
  for (const auto& c : e.children()) {
    fn(*c);
    for_each_node(*c, fn);
  }
}

// The first node in for_each_node's order that `fn` accepts; the walk stops there.
template <typename Fn>
Element* first_node(Element& e, Fn&& fn) {
  for (const auto& c : e.children()) {
    if (fn(*c)) return c.get();
    if (Element* found = first_node(*c, fn)) return found;
  }
  return nullptr;
}

// Whether a tick moves the element on by a frame by itself.
bool advances(const Element& e) {
  return e.alive() && e.kind() == Kind::Clip && e.playing() && e.frame_count() > 1;
}

// An element's place in tree order, the order of for_each_node: its index
// among its siblings at each level, from the top down. An ancestor's place
// is a prefix of its descendants', so it sorts before them.
std::vector<std::size_t> tree_place(const Element& e) {
  std::vector<std::size_t> place;
  for (const Element* p = &e; p->parent(); p = p->parent()) {
    const auto& siblings = p->parent()->children();
    auto at = std::find_if(siblings.begin(), siblings.end(), [p](const auto& c) { return c.get() == p; });
    place.push_back(std::size_t(at - siblings.begin()));
  }
  std::reverse(place.begin(), place.end());
  return place;
}

// The first in tree order of the candidates that `accept` takes. Most names
// are held by one element, whose place is then never worked out.
template <typename Accept>
Element* first_in_tree_order(const std::vector<Element*>& candidates, Accept&& accept) {
  Element* first = nullptr;
  std::vector<std::size_t> first_place;
  for (Element* e : candidates) {
    if (!accept(*e)) continue;
    if (!first) {
      first = e;
      continue;
    }
    if (first_place.empty()) first_place = tree_place(*first);
    std::vector<std::size_t> place = tree_place(*e);
    if (place < first_place) {
      first = e;
      first_place = std::move(place);
    }
  }
  return first;
}

bool is_inside(const Element& e, const Element& scope) {
  for (const Element* p = e.parent(); p; p = p->parent())
    if (p == &scope) return true;
  return false;
}

}  // namespace

Stage::Stage(const Library& library) : library_(library) {
  root_placement_.type = PlacementType::Symbol;
  root_placement_.ref = "stage";
  root_placement_.last = library.scenes.screen_count();
  root_ = std::make_shared<Element>();
  root_->kind_ = Kind::Clip;
  root_->placement_ = &root_placement_;
  root_->symbol_ = &library_.stage;
  root_->frame_ = 0;  // no screen until start()
  // The root timeline holds every screen's placements: each screen's own
  // are listed once, so that a navigation looks at those alone.
  const std::vector<Placement>& all = library_.stage.placements;
  int last = 0;
  for (const Placement& p : all) last = std::max(last, p.last);
  screen_placements_.resize(std::size_t(std::max(last, 0)) + 1);
  for (const Placement& p : all)
    for (int f = std::max(p.first, 0); f <= p.last; ++f) screen_placements_[std::size_t(f)].push_back(&p);
}

// ---- scripts ---------------------------------------------------------------

void Stage::set_entry_script(int global, EntryScript script) {
  entry_scripts_[global] = std::move(script);
}

void Stage::add_entry_script(int global, EntryScript script) {
  auto it = entry_scripts_.find(global);
  if (it == entry_scripts_.end()) {
    entry_scripts_[global] = std::move(script);
    return;
  }
  it->second = [this, global, first = std::move(it->second), then = std::move(script)] {
    const unsigned long entered = screen_entries_;
    first();
    if (screen_entries_ == entered && screen_global() == global) then();
  };
}

void Stage::declare_needs(int global, std::vector<Need> needs) {
  auto& list = needs_[global];
  list.insert(list.end(), needs.begin(), needs.end());
}

void Stage::set_frame_action(std::string symbol, int frame, FrameAction action) {
  frame_actions_[std::move(symbol)][frame] = std::move(action);
}

// ---- navigation ------------------------------------------------------------

void Stage::start() { go_to_scene_screen("menu", 1); }

void Stage::go_to_screen(int n) {
  go_to_scene_screen(screen().scene, n);
}

bool Stage::go_to_scene_screen(std::string_view scene, int n) {
  auto global = library_.scenes.global_number(scene, n);
  if (!global) return false;
  // Drop what does not continue and create what is new, then run the entry
  // script; the stage then rests until an action navigates again.
  enter_frame(*root_, *global);
  return true;
}

ScreenAddress Stage::screen() const {
  if (root_->frame_ < 1) return {};
  return library_.scenes.address_of(root_->frame_);
}

int Stage::screen_global() const {
  if (root_->frame_ < 1) return 0;
  return std::clamp(root_->frame_, 1, library_.scenes.screen_count());
}

// ---- creating and dropping elements -----------------------------------------

std::shared_ptr<Element> Stage::construct(const Placement& p, Element* parent) {
  auto e = std::make_shared<Element>();
  e->placement_ = &p;
  e->parent_ = parent;
  e->name_ = p.name;
  e->taps_through_ = !taps_through_.empty() && taps_through_.count(p.name);
  e->x_ = p.x;
  e->y_ = p.y;
  switch (p.type) {
    case PlacementType::Picture: e->kind_ = Kind::Picture; break;
    case PlacementType::Label:
    case PlacementType::TextBox:
      e->kind_ = p.type == PlacementType::Label ? Kind::Label : Kind::Text;
      e->text_ = artwork_text(p);
      e->artwork_text_ = true;
      break;
    case PlacementType::Symbol: {
      e->symbol_ = library_.symbol(p.ref);  // the loader guarantees it exists
      bool button = e->symbol_ && e->symbol_->type == SymbolType::Button;
      e->kind_ = button ? Kind::Control : Kind::Clip;
      e->frame_ = 1;
      e->playing_ = !button;  // a new clip starts at frame 1 and plays
      break;
    }
  }
  note_created(*e);
  return e;
}

template <typename Fn>
void Stage::for_each_placement_on(const Element& e, Fn&& fn) const {
  const Symbol* s = e.symbol_;
  if (s == &library_.stage && e.frame_ >= 0 && std::size_t(e.frame_) < screen_placements_.size()) {
    for (const Placement* p : screen_placements_[std::size_t(e.frame_)])
      if (!fn(*p)) return;
  } else if (s) {
    for (const Placement& p : s->placements)
      if (p.covers(e.frame_) && !fn(p)) return;
  }
}

bool Stage::children_continue(const Element& e) const {
  std::size_t i = 0;
  bool same = true;
  for_each_placement_on(e, [&](const Placement& p) {
    same = i < e.children_.size() && e.children_[i]->placement_ == &p;
    ++i;
    return same;
  });
  return same && i == e.children_.size();
}

// A clip's children are in the order of its symbol's placements, made so
// here: the ones that continue are met in one pass, side by side.
void Stage::sync_children(Element& e, std::vector<Element*>& created) {
  const Symbol* s = e.symbol_;
  std::vector<std::shared_ptr<Element>> next;
  std::vector<std::shared_ptr<Element>>& old = e.children_;
  std::size_t at = 0;  // old children before `at` either continue or go
  bool same = true;     // the same children as before
  auto place = [&](const Placement& p) {
    while (at < old.size() && old[at]->placement_ < &p) ++at;
    if (at < old.size() && old[at]->placement_ == &p) {
      next.push_back(std::move(old[at++]));
      return;
    }
    same = false;
    next.push_back(construct(p, &e));
    created.push_back(next.back().get());
    std::vector<Element*> deeper;
    sync_children(*next.back(), deeper);  // a new child shows its frame 1
  };
  if (s) next.reserve(s == &library_.stage ? old.size() + 16 : s->placements.size());
  for_each_placement_on(e, [&](const Placement& p) {
    place(p);
    return true;
  });
  for (auto& gone : old) {
    if (!gone) continue;  // moved over to next
    same = false;
    drop(*gone);
    // Keep the memory until the outside event ends, so that a script holding
    // the element across a navigation meets a dead element, not freed memory.
    graveyard_.push_back(std::move(gone));
  }
  e.children_ = std::move(next);
  if (!same) box_changed(&e);
}

void Stage::drop(Element& e) {
  note_dropped(e);
  e.alive_ = false;
  e.bindings_.clear();
  for (auto& c : e.children_) drop(*c);
}

void Stage::note_created(Element& e) {
  if (e.addressable()) by_name_[e.name_].push_back(&e);
  if (!e.placement_->with.empty()) followers_.push_back(&e);
  if (advances(e)) {
    advancing_.push_back(&e);
    advancing_in_order_ = false;  // e may not be attached to its parent yet
  }
}

void Stage::note_dropped(Element& e) {
  if (advances(e)) std::erase(advancing_, &e);
  if (!e.placement_->with.empty()) std::erase(followers_, &e);
  if (e.addressable())
    if (auto it = by_name_.find(std::string_view(e.name_)); it != by_name_.end()) std::erase(it->second, &e);
}

void Stage::set_playing(Element& clip, bool playing) {
  const bool advanced = advances(clip);
  clip.playing_ = playing;
  if (advances(clip) == advanced) return;
  if (advanced) {
    std::erase(advancing_, &clip);  // the rest keep their order
  } else {
    advancing_.push_back(&clip);
    advancing_in_order_ = false;
  }
}

// Elements never move between parents and siblings keep their order, so
// the list stays in tree order until clips are added to it.
const std::vector<Element*>& Stage::clips_to_advance() {
  if (advancing_in_order_) return advancing_;
  std::vector<std::pair<std::vector<std::size_t>, Element*>> placed;
  placed.reserve(advancing_.size());
  for (Element* clip : advancing_) placed.emplace_back(tree_place(*clip), clip);
  std::sort(placed.begin(), placed.end());
  for (std::size_t i = 0; i < placed.size(); ++i) advancing_[i] = placed[i].second;
  advancing_in_order_ = true;
  return advancing_;
}

void Stage::initialise(Element& e) {
  // Children settle first, so a clip's frame-1 action finds them ready.
  std::vector<std::shared_ptr<Element>> kids = e.children_;
  for (auto& c : kids) {
    if (!c->alive_) continue;
    initialise(*c);
  }
  if (!e.alive_ || !e.symbol_ || e.kind_ != Kind::Clip) return;
  if (e.symbol_->stops_on(1)) set_playing(e, false);
  if (FrameAction action = frame_action(*e.symbol_, 1)) action(e);
}

Stage::FrameAction Stage::frame_action(const Symbol& s, int frame) const {
  auto sym = frame_actions_.find(std::string_view(s.behaviour()));
  if (sym == frame_actions_.end()) return {};
  auto it = sym->second.find(frame);
  return it == sym->second.end() ? FrameAction() : it->second;
}

namespace {

// Whether two elements draw the same picture in the same place: a clip whose
// frames repeat a drawing (a resting pose held over several frames) shows
// nothing new when it moves on.
bool draws_alike(const Element& a, const Element& b) {
  if (&a == &b) return true;
  if (a.visible() != b.visible()) return false;
  if (!a.visible()) return true;
  if (a.kind() != b.kind() || a.x() != b.x() || a.y() != b.y()) return false;
  const Placement& p = a.placement();
  const Placement& q = b.placement();
  if (p.opacity != q.opacity) return false;
  switch (a.kind()) {
    case Kind::Picture:
      return p.ref == q.ref && p.w == q.w && p.h == q.h && p.rotation == q.rotation &&
             p.raster_w == q.raster_w && p.raster_h == q.raster_h;
    case Kind::Label:
    case Kind::Text: {
      const TextStyle& s = p.style;
      const TextStyle& t = q.style;
      return a.text() == b.text() && p.w == q.w && p.h == q.h &&
             s.size == t.size && s.bold == t.bold && s.color == t.color && s.align == t.align;
    }
    case Kind::Control:
    case Kind::Clip: break;
  }
  // Bindings decide the hover look: a control that can be pressed draws otherwise.
  if (a.bindings().empty() != b.bindings().empty()) return false;
  if (a.children().size() != b.children().size()) return false;
  for (size_t i = 0; i < a.children().size(); ++i)
    if (!draws_alike(*a.children()[i], *b.children()[i])) return false;
  return true;
}

bool draw_alike(const std::vector<std::shared_ptr<Element>>& a, const std::vector<std::shared_ptr<Element>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!draws_alike(*a[i], *b[i])) return false;
  return true;
}

}  // namespace

void Stage::enter_frame(Element& clip, int frame) {
  clip.frame_ = frame;
  std::vector<Element*> created;
  // The screen's own children always change with the screen; a clip's are
  // compared with what they replace. A hidden clip may go on playing; only
  // a change that can be seen asks for a redraw. What the new children's
  // frame rules change is a change of its own.
  const bool screen = &clip == root_.get();
  if (children_continue(clip)) {
    // Most frames of a playing clip hold the same children as the last.
    if (screen && on_view(clip)) changed();
  } else {
    std::vector<std::shared_ptr<Element>> before;
    if (!screen && on_view(clip)) before = clip.children_;
    sync_children(clip, created);
    if (on_view(clip) && (screen || !draw_alike(before, clip.children_))) changed();
  }
  if (!created.empty()) {
    // Newly created children run their frame-1 rules, bottom to top.
    std::vector<std::shared_ptr<Element>> fresh;
    for (auto& c : clip.children_)
      if (std::find(created.begin(), created.end(), c.get()) != created.end()) fresh.push_back(c);
    for (auto& c : fresh)
      if (c->alive_) initialise(*c);
  }
  if (!clip.alive_) return;
  // What is new may follow an element, or be one that others follow.
  if (!created.empty()) follow_all();

  if (&clip == root_.get()) {
    // A new screen starts without a focused control and without marks.
    focused_.reset();
    focus_box_ = {};
    wrong_marks_.clear();
    ++screen_entries_;
    auto it = entry_scripts_.find(frame);
    if (it != entry_scripts_.end()) {
      EntryScript script = it->second;  // the script may replace itself
      script();
    }
    return;
  }
  if (clip.symbol_ && clip.symbol_->stops_on(frame)) set_playing(clip, false);
  if (!clip.symbol_) return;
  if (FrameAction action = frame_action(*clip.symbol_, frame)) action(clip);
}

// ---- finding ---------------------------------------------------------------

Element* Stage::find_quiet(std::string_view name) const {
  auto it = by_name_.find(name);
  if (it == by_name_.end()) return nullptr;
  return first_in_tree_order(it->second, [](const Element&) { return true; });
}

// Each missing name is noted once: a script that keeps asking (a watcher on
// every tick) must not make the list grow for ever.
void Stage::note_missing(std::string_view name) {
  std::string entry = to_string(screen()) + " " + std::string(name);
  if (missing_seen_.insert(entry).second) missing_.push_back(std::move(entry));
}

Element* Stage::find(std::string_view name) {
  Element* e = find_quiet(name);
  if (!e) note_missing(name);
  return e;
}

Element* Stage::find_in(Element& scope, std::string_view name) {
  Element* found = nullptr;
  if (!scope.alive_) {
    // A dropped subtree is in no index; a script that still holds it searches it as it was.
    found = first_node(scope, [&](Element& e) { return e.addressable() && e.name_ == name; });
  } else if (auto it = by_name_.find(name); it != by_name_.end()) {
    found = first_in_tree_order(it->second, [&scope](const Element& e) { return is_inside(e, scope); });
  }
  if (!found) note_missing(name);
  return found;
}

std::vector<Element*> Stage::elements() const {
  std::vector<Element*> out;
  for_each_node(*root_, [&](Element& e) {
    if (e.addressable()) out.push_back(&e);
  });
  return out;
}

std::shared_ptr<Element> Stage::owner(Element* e) const {
  if (e && e->parent_)
    for (const auto& c : e->parent_->children_)
      if (c.get() == e) return c;
  return nullptr;
}

// ---- element operations ----------------------------------------------------

bool Stage::on_view(const Element& e) const {
  for (const Element* p = &e; p; p = p->parent_)
    if (!p->visible_) return false;
  return true;
}

bool Stage::clip_usable(const Element* e) const {
  return e && e->alive_ && e->kind_ == Kind::Clip && e->symbol_;
}

void Stage::show(Element* e) {
  if (!e || !e->alive_ || e->visible_) return;
  e->visible_ = true;
  box_changed(e->parent_);
  changed();
  if (e->addressable()) follow_name(e->name_);
}

void Stage::hide(Element* e) {
  if (!e || !e->alive_ || !e->visible_) return;
  e->visible_ = false;
  box_changed(e->parent_);
  changed();
  if (e->addressable()) follow_name(e->name_);
}

// A follower whose element is not on the screen shows as if it were hidden.
void Stage::follow(Element& f) {
  const Element* target = find_quiet(f.placement_->with);
  const bool shown = (target && target->visible_) != f.placement_->with_hidden;
  if (f.visible_ == shown) return;
  f.visible_ = shown;
  box_changed(f.parent_);
  if (on_view(f)) changed();
}

void Stage::follow_all() {
  for (Element* f : followers_) follow(*f);
}

void Stage::follow_name(std::string_view name) {
  for (Element* f : followers_)
    if (f->placement_->with == name) follow(*f);
}

void Stage::stop_on(Element* clip, int frame) {
  if (!clip_usable(clip)) return;
  frame = std::clamp(frame, 1, clip->frame_count());
  set_playing(*clip, false);
  // On the frame it already shows, a clip just halts: its frame action does
  // not run again (a frame-1 action that stops its own clip would recurse).
  if (frame != clip->frame_) enter_frame(*clip, frame);
}

void Stage::play_from(Element* clip, int frame) {
  if (!clip_usable(clip)) return;
  frame = std::clamp(frame, 1, clip->frame_count());
  set_playing(*clip, true);
  if (frame != clip->frame_) enter_frame(*clip, frame);
}

void Stage::next_frame(Element* clip) {
  if (!clip_usable(clip) || clip->frame_ >= clip->frame_count()) return;
  set_playing(*clip, false);
  enter_frame(*clip, clip->frame_ + 1);
}

void Stage::previous_frame(Element* clip) {
  if (!clip_usable(clip) || clip->frame_ <= 1) return;
  set_playing(*clip, false);
  enter_frame(*clip, clip->frame_ - 1);
}

void Stage::set_text(Element* box, std::string text) {
  if (!box || !box->alive_ || box->kind_ != Kind::Text) return;
  box->artwork_text_ = false;
  if (box->text_ == text) return;
  box->text_ = std::move(text);
  changed();
}

// ---- language ------------------------------------------------------------------

std::string Stage::artwork_text(const Placement& p) const {
  return catalogue_ ? catalogue_->translate(p.text) : p.text;
}

void Stage::set_catalogue(const Catalogue* catalogue) {
  if (catalogue == catalogue_) return;
  catalogue_ = catalogue;
  // Every text on view that still shows the artwork's own words says them
  // in the new language; what the scripts wrote stays theirs to change.
  bool any = false;
  std::vector<Element*> todo{root_.get()};
  while (!todo.empty()) {
    Element* e = todo.back();
    todo.pop_back();
    for (const auto& c : e->children_) todo.push_back(c.get());
    if (!e->artwork_text_) continue;
    std::string t = artwork_text(*e->placement_);
    if (t != e->text_) e->text_ = std::move(t), any = true;
  }
  if (any) changed();
}

void Stage::move_by(Element* e, double dx, double dy) {
  if (!e || !e->alive_ || (dx == 0 && dy == 0)) return;
  e->x_ += dx;
  e->y_ += dy;
  box_changed(e->parent_);
  changed();
}

void Stage::set_position(Element* e, double x, double y) {
  if (!e || !e->alive_) return;
  move_by(e, x - e->x_, y - e->y_);
}

void Stage::bind(Element* e, Event event, Action action) {
  if (!e || !e->alive_) return;
  for (const Binding& b : e->bindings_)
    if (b.event == event && b.action.id == action.id) return;  // already bound: keep one
  e->bindings_.push_back({event, std::move(action)});
  changed();  // the hand cursor may now apply
}

// ---- dragging --------------------------------------------------------------

void Stage::start_drag(Element* e) {
  if (!e || !e->alive_) return;
  dragged_ = std::weak_ptr<Element>();
  // Find the owning pointer so that the drag ends cleanly when e is dropped.
  std::shared_ptr<Element> owner;
  if (e->parent_) {
    for (auto& c : e->parent_->children_)
      if (c.get() == e) owner = c;
  }
  if (!owner) return;
  dragged_ = owner;
  if (pointer_x_ >= 0) {
    double px = pointer_x_ - (stage_x(*e) - e->x_);
    double py = pointer_y_ - (stage_y(*e) - e->y_);
    set_position(e, px, py);
  }
}

void Stage::stop_drag() { dragged_.reset(); }

// ---- watchers --------------------------------------------------------------

void Stage::start_watcher(std::string id, std::function<void()> test) {
  stop_watcher(id);
  watchers_.push_back({std::move(id), std::make_shared<const std::function<void()>>(std::move(test)), root_->frame_});
  ++watcher_changes_;
}

std::vector<std::pair<std::string, int>> Stage::watcher_screens() const {
  std::vector<std::pair<std::string, int>> out;
  for (const Watcher& w : watchers_) out.emplace_back(w.id, w.screen);
  return out;
}

void Stage::stop_watcher(std::string_view id) {
  if (std::erase_if(watchers_, [id](const Watcher& w) { return w.id == id; })) ++watcher_changes_;
}

bool Stage::watcher_running(std::string_view id) const {
  return std::any_of(watchers_.begin(), watchers_.end(),
                     [id](const Watcher& w) { return w.id == id; });
}

// ---- time --------------------------------------------------------------------

void Stage::tick() {
  // Playing clips advance first, each by one frame, then watchers run. The
  // clips are those that play as the tick starts: a clip started meanwhile
  // waits for the next tick.
  // (Into the last tick's list: a tick makes no new one.)
  std::vector<Element*> playing = std::move(ticked_clips_);
  playing = clips_to_advance();
  // Marks on wrong taps fade with time, whatever else happens.
  std::size_t marks = wrong_marks_.size();
  for (WrongMark& m : wrong_marks_) --m.ticks_left;
  std::erase_if(wrong_marks_, [](const WrongMark& m) { return m.ticks_left <= 0 || m.element.expired(); });
  if (wrong_marks_.size() != marks) changed();
  for (Element* clip : playing) {
    // One dropped meanwhile stays in the graveyard until settle(), after the tick.
    if (!clip->alive_ || !clip->playing_) continue;
    int next = clip->frame_ >= clip->frame_count() ? 1 : clip->frame_ + 1;
    enter_frame(*clip, next);
  }

  std::vector<std::string> ids = std::move(ticked_watchers_);
  ids.resize(watchers_.size());
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = watchers_[i].id;
  const unsigned long changes = watcher_changes_;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Until a watcher starts or stops, the list is as it was when the tick began.
    auto it = watcher_changes_ == changes
                  ? watchers_.begin() + std::ptrdiff_t(i)
                  : std::find_if(watchers_.begin(), watchers_.end(), [&](const Watcher& w) { return w.id == ids[i]; });
    if (it == watchers_.end()) continue;  // stopped by an earlier watcher
    std::shared_ptr<const std::function<void()>> test = it->test;
    (*test)();
  }
  ticked_clips_ = std::move(playing);
  ticked_watchers_ = std::move(ids);
}

bool Stage::ticks_unseen() const {
  if (!watchers_.empty() || !wrong_marks_.empty() || waiting_for_ticks_) return false;
  return std::none_of(advancing_.begin(), advancing_.end(), [this](const Element* c) {
    return on_view(*c) || frame_actions_.count(c->symbol_->behaviour());
  });
}

// ---- pointer -------------------------------------------------------------------

Element* Stage::bound_ancestor(Element* e, Event ev) const {
  for (; e && e != root_.get(); e = e->parent_)
    if (e->has_binding(ev)) return e;
  return nullptr;
}

void Stage::run_bindings(Element* e, Event ev) {
  if (!e) return;
  std::vector<Binding> list = e->bindings_;  // actions may drop e
  for (const Binding& b : list)
    if (b.event == ev && b.action.run) {
      ++actions_run_;
      b.action.run();
    }
}

void Stage::press(double x, double y) {
  move(x, y);
  pointer_down_ = true;
  Element* target = hit(x, y);
  pressed_.reset();
  if (target && target->parent_) {
    for (auto& c : target->parent_->children_)
      if (c.get() == target) pressed_ = c;
  }
  changed();  // pressed look
  run_bindings(bound_ancestor(target, Event::Press), Event::Press);
}

void Stage::move(double x, double y) {
  Element* before = hover_target();
  pointer_x_ = x;
  pointer_y_ = y;
  if (auto d = dragged_.lock(); d && d->alive_) {
    double px = x - (stage_x(*d) - d->x_);
    double py = y - (stage_y(*d) - d->y_);
    set_position(d.get(), px, py);
  }
  if (hover_target() != before) changed();
}

void Stage::release(double x, double y) {
  move(x, y);
  pointer_down_ = false;
  auto pressed = pressed_.lock();
  pressed_.reset();
  changed();
  if (!pressed || !pressed->alive_) return;
  // The pressed element keeps the pointer until release (a dragged tool
  // is released wherever it is dropped).
  run_bindings(bound_ancestor(pressed.get(), Event::Release), Event::Release);
  if (!pressed->alive_) return;
  Element* target = hit(x, y);
  if (target != pressed.get()) return;  // a click needs press and release on one element
  run_bindings(bound_ancestor(target, Event::Click), Event::Click);
}

Element* Stage::hover_target() const {
  if (pointer_x_ < 0) return nullptr;
  Element* e = hit(pointer_x_, pointer_y_);
  Element* c = bound_ancestor(e, Event::Click);
  return c ? c : bound_ancestor(e, Event::Press);
}

Element* Stage::pressed_target() const {
  auto p = pressed_.lock();
  if (!p || !p->alive_ || !pointer_down_) return nullptr;
  Element* c = bound_ancestor(p.get(), Event::Click);
  return c ? c : bound_ancestor(p.get(), Event::Press);
}

// ---- geometry ------------------------------------------------------------------

double Stage::stage_x(const Element& e) const {
  double x = 0;
  for (const Element* p = &e; p; p = p->parent_) x += p->x_;
  return x;
}

double Stage::stage_y(const Element& e) const {
  double y = 0;
  for (const Element* p = &e; p; p = p->parent_) y += p->y_;
  return y;
}

// A box once worked out is kept with its element until something it is
// made of changes (box_changed): every hit test and every look at a box
// would otherwise measure whole subtrees again.
Rect Stage::content_box(const Element& e) const {
  if (e.box_known_) return e.box_;
  Rect r;
  switch (e.kind_) {
    case Kind::Picture:
    case Kind::Label:
    case Kind::Text: {
      const Placement& p = *e.placement_;
      if (p.rotation == 0) {
        r = {0, 0, p.w, p.h};
        break;
      }
      // Turned about its centre: the upright box around the turned one.
      double a = p.rotation * (std::numbers::pi / 180), c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
      double hw = (p.w * c + p.h * s) / 2, hh = (p.w * s + p.h * c) / 2;
      r = {p.w / 2 - hw, p.h / 2 - hh, p.w / 2 + hw, p.h / 2 + hh};
      break;
    }
    case Kind::Control:
    case Kind::Clip:
      for (const auto& c : e.children_) {
        if (!c->visible_) continue;
        r = r.united(content_box(*c).moved(c->x_, c->y_));
      }
      break;
  }
  e.box_ = r;
  e.box_known_ = true;
  return r;
}

// The element's own box changed, or what it holds: the boxes around it that
// count it (up to one that is hidden, or already to be worked out again) go.
void Stage::box_changed(Element* e) {
  for (; e && e->box_known_; e = e->parent_) {
    e->box_known_ = false;
    if (!e->visible_) break;
  }
}

Rect Stage::box(const Element& e) const {
  return content_box(e).moved(stage_x(e), stage_y(e));
}

namespace {

// Whether a point may fall in what a clip holds: in its box, give or take
// the rounding of adding the offsets of its children in another order. A
// clip that cannot hold the point is passed over without a look inside.
bool may_hold(const Rect& b, double x, double y) {
  if (!std::isfinite(b.l) || !std::isfinite(b.t) || !std::isfinite(b.r) || !std::isfinite(b.b)) return true;
  const double slack = 1e-9 * (1 + std::abs(b.l) + std::abs(b.t) + std::abs(b.r) + std::abs(b.b));
  return x >= b.l - slack && x < b.r + slack && y >= b.t - slack && y < b.b + slack;
}

}  // namespace

Element* Stage::hit_in(Element& e, double ox, double oy, double px, double py) const {
  for (auto it = e.children_.rbegin(); it != e.children_.rend(); ++it) {
    Element& c = **it;
    if (!c.visible_ || c.taps_through_) continue;
    if (c.kind_ == Kind::Control || c.kind_ == Kind::Clip) {
      if (!may_hold(content_box(c).moved(ox + c.x_, oy + c.y_), px, py)) continue;
      if (Element* found = hit_in(c, ox + c.x_, oy + c.y_, px, py)) return found;
    } else if (c.addressable() &&
               content_box(c).moved(ox + c.x_, oy + c.y_).contains(px, py)) {
      return &c;
    }
  }
  if (&e != root_.get() && e.addressable() && content_box(e).moved(ox, oy).contains(px, py))
    return &e;
  return nullptr;
}

Element* Stage::hit(double x, double y) const { return hit_in(*root_, 0, 0, x, y); }

void Stage::let_taps_through(std::string name) {
  for_each_node(*root_, [&](Element& e) {
    if (e.name_ == name) e.taps_through_ = true;
  });
  taps_through_.insert(std::move(name));
}

// ---- marks on wrong taps -------------------------------------------------------------

void Stage::mark_wrong(Element* e) {
  auto o = owner(e);
  if (!o || !e->alive_) return;
  std::erase_if(wrong_marks_, [e](const WrongMark& m) { return m.element.lock().get() == e; });
  wrong_marks_.push_back({o, kWrongMarkTicks});
  changed();
}

std::vector<const Element*> Stage::wrong_marks() const {
  std::vector<const Element*> out;
  for (const WrongMark& m : wrong_marks_)
    if (auto e = m.element.lock(); e && e->alive_ && on_view(*e)) out.push_back(e.get());
  return out;
}

}  // namespace shell
