// SPDX-License-Identifier: GPL-3.0-or-later
// Reads a kitchen's table (snacks/<snack>/kitchen.yaml) into the shapes the
// cooking games play. The same file carries the kitchen generator's layout
// (each step's `say` and `layers`, the won screen's words, the kitchen's own
// symbols): those keys are accepted and left to the generator.
#include "artwork/kitchen_file.h"

#include <algorithm>
#include <set>

#include "artwork/file_reader.h"

namespace artwork {

using shell::ActionKind;
using shell::SourceLoc;

namespace {

// Builds a KitchenTable from the YAML: read_kitchen_table checks the top-level keys and reads the
// flow switches, then hands each entry of the steps to step, which hands each control to action.
// At each level the keys are checked before the values are read, so a misspelled key is an error
// and not a silent default. Steps and actions keep their place in the file in `where`. The first
// fault throws, so a caller gets a complete table or none.
struct Reader : FileReader {
  // One control and its action: the kind's key names the control.
  shell::StepAction action(const YamlNode& n) const {
    struct KindKey {
      const char* key;
      ActionKind kind;
      int points;  // when the table gives none
      std::set<std::string> fields;
    };
    // The fields are the keys a control may carry besides its kind, so points on a swap fail as an
    // unknown key. A piece's 0 here is never used, because a piece without points is refused
    // below.
    static const KindKey kinds[] = {
        {"take", ActionKind::Take, 10, {"shows", "play", "also_show", "also_hide", "points"}},
        {"piece", ActionKind::Piece, 0, {"shows", "points"}},
        {"swap", ActionKind::Swap, 0, {"shows"}},
        {"wrong", ActionKind::WrongTap, -5, {"points"}},
        {"knob", ActionKind::Knob, 0, {"flame", "turn", "frame", "points", "also_show"}},
        {"flame_switch", ActionKind::FlameSwitch, 10, {"shows", "points"}},
        {"clip", ActionKind::ClipPlay, 0, {"points"}},
    };
    if (!n.is_map()) fail(n, "a control must be a map such as {take: baskom}");
    const KindKey* kind = nullptr;
    for (const KindKey& k : kinds)
      if (n[k.key]) {
        // The scan goes on after a match in order to catch a second kind: {take: a, swap: b} fails
        // and names both.
        if (kind) fail(n, std::string("a control has one kind, not both ") + kind->key + " and " + k.key);
        kind = &k;
      }
    if (!kind) fail(n, "a control needs its kind: take, piece, swap, wrong, knob, flame_switch or clip");
    std::set<std::string> keys = kind->fields;
    keys.insert(kind->key);
    only_keys(n, keys, kind->key);

    shell::StepAction a;
    a.kind = kind->kind;
    a.where = at(n);
    a.control = text(n[kind->key], kind->key);
    // {wrong: x} scores -5 from the table above, while {wrong: x, points: -10} scores -10.
    a.points = n["points"] ? whole(n["points"], "points") : kind->points;
    if (kind->kind == ActionKind::Piece && !n["points"]) fail(n, "a piece says its points");
    if (kind->kind == ActionKind::Knob) {
      // A knob names its flame under its own key, but it lands in the same field that the other
      // kinds fill from `shows`.
      a.shows = text(need(n, "flame"), "flame");
      std::string turn = text(need(n, "turn"), "turn");
      if (turn != "on" && turn != "off") fail(n["turn"], "turn must be on or off");
      a.flame_on = turn == "on";
      if (n["frame"]) a.knob_frame = whole(n["frame"], "frame");
      if (a.knob_frame < 1) fail(n["frame"], "a knob's frame counts from 1");
    } else {
      a.shows = text_if(n["shows"], "shows");
    }
    // `shows` was read as optional for every kind but the knob; these two kinds cannot do without
    // it.
    if (kind->kind == ActionKind::Swap && a.shows.empty()) fail(n, "a swap says what it shows");
    if (kind->kind == ActionKind::FlameSwitch && a.shows.empty()) fail(n, "a flame switch says the flame it shows");
    // Without the key the field keeps the default that StepAction gives it.
    if (n["play"]) a.play_from_2 = flag(n["play"], "play");
    a.also_show = names_if(n["also_show"], "also_show");
    a.also_hide = names_if(n["also_hide"], "also_hide");
    return a;
  }

  shell::Step step(const YamlNode& n) const {
    only_keys(n, {"say", "hide", "controls", "watch", "stroke", "next", "next_shown", "layers"}, "a step");
    shell::Step s;
    s.where = at(n);
    s.hide = names_if(n["hide"], "hide");
    if (const YamlNode controls = n["controls"]) {
      if (!controls.is_sequence()) fail(controls, "controls must be a list");
      for (const YamlNode& c : controls.items()) s.actions.push_back(action(c));
    }
    if (const YamlNode w = n["watch"]) {
      only_keys(w, {"id", "shown", "hidden", "show", "hide"}, "watch");
      // The braces fill the watcher by position, so the order here must follow StepWatcher's own;
      // the same goes for StrokeStep below.
      s.watcher = shell::StepWatcher{text(need(w, "id"), "id"), names(need(w, "shown"), "shown"),
                                     names_if(w["hidden"], "hidden"), text(need(w, "show"), "show"),
                                     names_if(w["hide"], "hide")};
    }
    if (const YamlNode st = n["stroke"]) {
      only_keys(st, {"suffix", "tool", "advance", "hint"}, "stroke");
      // A scene whose drag operations carry no suffix leaves it out.
      s.stroke = shell::StrokeStep{text_if(st["suffix"], "suffix"), text(need(st, "tool"), "tool"),
                                   names(need(st, "advance"), "advance"), text(need(st, "hint"), "hint")};
    }
    s.next_arrow = text(need(n, "next"), "next");
    // An arrow left showing at entry would let the child skip the step.
    const bool shown_from_start = n["next_shown"] && flag(n["next_shown"], "next_shown");
    // Exactly one of the two must hold. With next: panah, either hide: [panah] or next_shown: true
    // passes; neither fails, and so do both together.
    const bool hidden = std::find(s.hide.begin(), s.hide.end(), s.next_arrow) != s.hide.end();
    if (!shown_from_start && !hidden)
      fail(n["next"], "the next arrow " + s.next_arrow + " shows from the start: hide it on entry, "
                      "or say next_shown: true");
    if (shown_from_start && hidden) fail(n["next_shown"], "next_shown, but the entry hides " + s.next_arrow);
    return s;
  }
};

}  // namespace

// Reads the whole table in one pass; `file` is used for messages and locations only, the text
// itself comes in `data`.
shell::KitchenTable read_kitchen_table(const std::string& file, std::string_view data) {
  YamlDocument doc(data);
  YamlNode root = doc.root();
  Reader r{{file}};
  if (!root.is_map()) throw ArtworkError(file + ":1: a kitchen's table must be a map");
  shell::KitchenTable t;
  t.where = {file, 1};
  shell::KitchenFlow& f = t.flow;
  // One list serves both the allowed keys and the reading, so a new switch needs a single row
  // here. The pointers lead into t, which stays in place until the return.
  const std::pair<const char*, bool*> flow[] = {
      {"narration", &f.narration},
      {"back_stops_sound", &f.back_stops_sound},
      {"finish_stops_sound", &f.finish_stops_sound},
      {"watcher_stops_countdown", &f.watcher_stops_countdown},
      {"retry_stops_sound", &f.retry_stops_sound},
      {"menu_stops_sound", &f.menu_stops_sound},
  };
  std::set<std::string> keys{"snack", "won", "steps", "layers", "symbols"};
  for (auto [key, value] : flow) keys.insert(key);
  r.only_keys(root, keys, "a kitchen");
  t.snack = r.text(r.need(root, "snack"), "snack");
  // A switch the file leaves out keeps KitchenFlow's default.
  for (auto [key, value] : flow)
    if (const YamlNode v = root[key]) *value = r.flag(v, key);

  const YamlNode steps = root["steps"];
  // Missing steps, steps that are no list and an empty list all end here, reported where the root
  // map begins.
  if (!steps.is_sequence() || steps.items().empty()) r.fail(root, "a kitchen needs its steps: a list");
  // The order in the file becomes the order of the steps in the table.
  for (const YamlNode& s : steps.items()) t.steps.push_back(r.step(s));
  return t;
}

}  // namespace artwork
