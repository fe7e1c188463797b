// SPDX-License-Identifier: GPL-3.0-or-later
// The stage: one root timeline of 156 screens, the live elements of the screen
// shown, and the rules that act on them. Navigation is a frame change of the
// root; a screen's entry script is the root frame's action. On every tick the
// playing clips advance first, then the watchers run in the order they were
// started. Pointer input goes to the topmost shown named element under the
// pointer and, when that element has no binding for the event, to the nearest
// enclosing element that has one; elements beneath it never receive it.
//
// Every operation that names an element accepts a missing one (null) and then
// does nothing: a script step that names an element the screen lacks is
// harmless, and the name is noted in missing_names() for the artwork checks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/artwork.h"
#include "shell/element.h"
#include "shell/scene_table.h"

namespace shell {

// The stage's size in units; what lies outside it cannot be seen or tapped.
inline constexpr double kStageUnitsWide = 1280, kStageUnitsHigh = 720;

class Stage {
 public:
  using EntryScript = std::function<void()>;
  using FrameAction = std::function<void(Element& clip)>;

  explicit Stage(const Library& library);
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // ---- scripts -----------------------------------------------------------
  void set_entry_script(int global, EntryScript script);
  // Runs `script` after the screen's own entry script, while the screen is
  // still the one shown (an entry script may lead elsewhere at once).
  void add_entry_script(int global, EntryScript script);
  void set_frame_action(std::string symbol, int frame, FrameAction action);
  // The elements that a screen's scripts name, with the kind they need; the
  // artwork checks hold every screen's artwork to this list.
  struct Need {
    std::string name;
    Kind kind;
  };
  void declare_needs(int global, std::vector<Need> needs);
  const std::map<int, std::vector<Need>>& needs() const { return needs_; }

  // ---- navigation --------------------------------------------------------
  void start();  // enters menu/1
  void go_to_screen(int n);  // screen n of the scene shown
  // Screen n of the named scene; false (and no change) outside the scene table.
  bool go_to_scene_screen(std::string_view scene, int n);
  ScreenAddress screen() const;
  int screen_global() const;  // screen().global, without the rest of the address

  // ---- finding elements --------------------------------------------------
  // The element of that name on the screen shown, searched through nested
  // clips, bottom to top. find() notes a missing name; find_quiet() does not.
  Element* find(std::string_view name);
  Element* find_quiet(std::string_view name) const;
  Element* find_in(Element& scope, std::string_view name);  // scope's descendants
  std::vector<Element*> elements() const;  // every addressable element, bottom to top
  const Element& root() const { return *root_; }
  const Library& library() const { return library_; }
  const SceneTable& scenes() const { return library_.scenes; }

  // ---- element operations ------------------------------------------------
  void show(Element* e);
  void hide(Element* e);
  bool is_shown(const Element* e) const { return e && e->visible_; }
  void stop_on(Element* clip, int frame);
  void play_from(Element* clip, int frame);
  void next_frame(Element* clip);
  void previous_frame(Element* clip);
  // A script's own text: shown as given, in whatever language the script
  // wrote it (the game's scripts ask Game::tr for theirs).
  void set_text(Element* box, std::string text);
  void move_by(Element* e, double dx, double dy);
  void set_position(Element* e, double x, double y);
  void bind(Element* e, Event event, Action action);

  void show(std::string_view n) { show(find(n)); }
  void hide(std::string_view n) { hide(find(n)); }
  bool is_shown(std::string_view n) { return is_shown(find(n)); }
  void stop_on(std::string_view n, int f) { stop_on(find(n), f); }
  void play_from(std::string_view n, int f) { play_from(find(n), f); }
  void next_frame(std::string_view n) { next_frame(find(n)); }
  void previous_frame(std::string_view n) { previous_frame(find(n)); }
  void set_text(std::string_view n, std::string t) { set_text(find(n), std::move(t)); }
  void move_by(std::string_view n, double dx, double dy) { move_by(find(n), dx, dy); }
  void bind(std::string_view n, Event ev, Action a) { bind(find(n), ev, std::move(a)); }

  // ---- language ------------------------------------------------------------
  // The catalogue that the artwork's texts (labels, and text boxes until a
  // script writes them) are shown from; null: as written, in Indonesian.
  // Changing it re-words the texts on view at once.
  void set_catalogue(const Catalogue* catalogue);
  const Catalogue* catalogue() const { return catalogue_; }

  // ---- dragging ----------------------------------------------------------
  // The element follows the pointer with its registration point under it.
  void start_drag(Element* e);
  void stop_drag();
  const Element* dragged() const { return dragged_.lock().get(); }

  // ---- watchers ----------------------------------------------------------
  void start_watcher(std::string id, std::function<void()> test);
  void stop_watcher(std::string_view id);
  bool watcher_running(std::string_view id) const;
  std::size_t watchers_running() const { return watchers_.size(); }
  // Each running watcher's id and the screen (global number) it was started on.
  std::vector<std::pair<std::string, int>> watcher_screens() const;

  // ---- time and pointer --------------------------------------------------
  void tick();
  // Whether ticks from now until the next outside event (a tap, a key, a
  // timer, a sound's end) would change nothing that is drawn: no watcher
  // runs, no cross is shown, and every playing clip is out of view and has
  // no frame scripts. The window may then hold its ticks back and deliver
  // them, in order, just before that next event.
  bool ticks_unseen() const;
  void press(double x, double y);
  void move(double x, double y);
  void release(double x, double y);
  // ---- keyboard (focus.cpp) -----------------------------------------------
  // One control at a time has the keyboard's focus: one of the screen's
  // shown, bound controls that a pointer could reach, taken in reading order
  // (rows top to bottom, each row left to right). Moving past either end
  // wraps round; a screen change clears the focus. When the focused control
  // goes (a taken ingredient hides), the next move starts from where it stood.
  std::vector<Element*> focus_order() const;
  // Tab reaches a control of this name after every other control on view.
  void focus_after_the_rest(std::string name) { focus_last_.insert(std::move(name)); }
  // ... and a way back (this name, or drawn as the game's back button) after
  // those too: Tab starts at the first thing to do, never at the way out.
  void focus_at_the_end(std::string name) { focus_end_.insert(std::move(name)); }
  // Return or Space on the focused control of this name runs `action` in
  // place of its press and click; a tap does what it always did.
  void on_keyboard_press(std::string name, Action action) { keyboard_presses_[std::move(name)] = std::move(action); }
  // The focused control while it is on view; null otherwise.
  Element* focused() const;
  void focus_next();
  void focus_previous();
  // Presses and releases the focused control in place: a click, and on a
  // drag tool one stroke. Nothing happens without a focused control.
  void activate_focused();

  // ---- marks on wrong taps -----------------------------------------------------
  // A cross drawn over a wrongly tapped element for kWrongMarkTicks ticks;
  // only a look: the element stays as it was and goes on taking taps.
  static constexpr int kWrongMarkTicks = 25;
  void mark_wrong(Element* e);
  void mark_wrong(std::string_view n) { mark_wrong(find(n)); }
  std::vector<const Element*> wrong_marks() const;  // those on view

  // ---- help that is no part of the game's rules ----------------------------
  // Elements of this name are looked at, never tapped: a press goes to what
  // lies beneath them.
  void let_taps_through(std::string name);
  // A point where a press reaches the control (its middle when nothing
  // covers it there); nothing when none does.
  std::optional<std::pair<double, double>> reach_point(Element& e) const;
  // How many actions taps and keys have run so far; a helper that waits for
  // the child to act reads it.
  unsigned long actions_run() const { return actions_run_; }
  unsigned long screens_entered() const { return screen_entries_; }
  // While a helper waits for time to pass, every tick must be delivered.
  void set_waiting_for_ticks(bool waiting) { waiting_for_ticks_ = waiting; }

  // Called once an outside event has been handled: frees dropped elements.
  void settle() { graveyard_.clear(); }
  std::size_t graveyard_size() const { return graveyard_.size(); }

  // ---- geometry, for hit testing, the driver and the renderer ------------
  double stage_x(const Element& e) const;  // registration point in stage units
  double stage_y(const Element& e) const;
  Rect box(const Element& e) const;  // hit box in stage units
  Element* hit(double x, double y) const;  // topmost shown named element
  // The element that a press at the pointer would reach, for hover looks.
  Element* hover_target() const;
  Element* pressed_target() const;
  double pointer_x() const { return pointer_x_; }
  double pointer_y() const { return pointer_y_; }

  // Grows on every visible change; the front end redraws when it moves.
  unsigned long revision() const { return revision_; }
  const std::vector<std::string>& missing_names() const { return missing_; }

 private:
  std::shared_ptr<Element> construct(const Placement& p, Element* parent);
  void initialise(Element& e);  // runs a new subtree's frame-1 rules, children first
  void enter_frame(Element& clip, int frame);
  FrameAction frame_action(const Symbol& s, int frame) const;
  void sync_children(Element& e, std::vector<Element*>& created);
  // Calls fn with each placement that e's symbol shows on e's frame, bottom
  // to top, while fn says to go on.
  template <typename Fn>
  void for_each_placement_on(const Element& e, Fn&& fn) const;
  bool children_continue(const Element& e) const;  // e's frame has just the children it has
  void drop(Element& e);
  // The bookkeeping that keeps a tick's work to what plays: every live
  // addressable element under its name, and every clip that a tick advances.
  void note_created(Element& e);
  void note_dropped(Element& e);
  void set_playing(Element& clip, bool playing);
  const std::vector<Element*>& clips_to_advance();  // in tree order
  Rect content_box(const Element& e) const;  // local to e's registration point
  void box_changed(Element* e);
  Element* hit_in(Element& e, double ox, double oy, double px, double py) const;
  Element* bound_ancestor(Element* e, Event ev) const;
  Element* reached_at(double x, double y) const;  // what a press there would reach
  bool reachable(Element& e) const;
  std::shared_ptr<Element> owner(Element* e) const;
  void move_focus(int step);
  void run_bindings(Element* e, Event ev);
  bool clip_usable(const Element* e) const;
  bool on_view(const Element& e) const;  // shown, and every enclosing element too
  void changed() { ++revision_; }
  void note_missing(std::string_view name);
  std::string artwork_text(const Placement& p) const;  // in the language shown

  const Library& library_;
  const Catalogue* catalogue_ = nullptr;
  Placement root_placement_;
  // The root timeline's placements on each of its frames, bottom to top.
  std::vector<std::vector<const Placement*>> screen_placements_;
  std::shared_ptr<Element> root_;
  std::map<int, EntryScript> entry_scripts_;
  unsigned long screen_entries_ = 0;  // screens entered so far
  std::set<std::string, std::less<>> focus_last_;
  std::set<std::string, std::less<>> focus_end_;
  std::map<std::string, Action, std::less<>> keyboard_presses_;
  std::set<std::string, std::less<>> taps_through_;
  unsigned long actions_run_ = 0;
  bool waiting_for_ticks_ = false;
  std::map<int, std::vector<Need>> needs_;
  std::map<std::string, std::map<int, FrameAction>, std::less<>> frame_actions_;

  // A hash that also takes a string_view, so that a look-up makes no string.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Live addressable elements by name, in no particular order: with more
  // than one of a name, find() picks the first in tree order.
  std::unordered_map<std::string, std::vector<Element*>, NameHash, std::equal_to<>> by_name_;
  // The live clips that a tick advances (playing, more than one frame); put
  // in tree order again before a tick whenever some were added.
  std::vector<Element*> advancing_;
  bool advancing_in_order_ = true;
  // The live pieces of decoration that follow a named element (`with:`);
  // their visibility is the element's, kept so on every show and hide.
  std::vector<Element*> followers_;
  void follow(Element& follower);  // takes on what its element shows now
  void follow_all();
  void follow_name(std::string_view name);

  struct Watcher {
    std::string id;
    // Shared, so that a test that stops its own watcher runs on to its end.
    std::shared_ptr<const std::function<void()>> test;
    int screen;  // the screen shown when it was started
  };
  std::vector<Watcher> watchers_;
  unsigned long watcher_changes_ = 0;  // grows whenever a watcher starts or stops
  // The last tick's lists of clips and watchers, kept for the next one to fill.
  std::vector<Element*> ticked_clips_;
  std::vector<std::string> ticked_watchers_;

  std::weak_ptr<Element> dragged_;
  std::weak_ptr<Element> pressed_;
  std::weak_ptr<Element> focused_;
  Rect focus_box_;  // where the focused control stood when it was focused
  struct WrongMark {
    std::weak_ptr<Element> element;
    int ticks_left;
  };
  std::vector<WrongMark> wrong_marks_;
  double pointer_x_ = -1, pointer_y_ = -1;
  bool pointer_down_ = false;

  std::vector<std::shared_ptr<Element>> graveyard_;
  std::vector<std::string> missing_;
  std::set<std::string, std::less<>> missing_seen_;
  unsigned long revision_ = 0;
};

}  // namespace shell
