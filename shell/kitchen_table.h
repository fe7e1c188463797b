// SPDX-License-Identifier: GPL-3.0-or-later
// A kitchen's table as the game reads it (kitchens/<snack>/kitchen.yaml):
// how its cooking game differs around the steps, and every step screen's
// hides, controls, watcher, stroke and next arrow. Only the shapes live here;
// artwork/ loads them and cooking/ plays them. The layout keys of the same
// file belong to the kitchen generator and never reach the game.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shell/artwork.h"

namespace shell {

using Names = std::vector<std::string>;

enum class ActionKind {
  Take,         // hide the item, show its used picture (maybe playing it), more shows and hides
  Piece,        // hide a raw piece, show its finished twin
  Swap,         // hide one element, show another; no points, no sound
  WrongTap,     // points off and `salah`; the distractor stays
  Knob,         // send a stove knob to a frame; show or hide its flame
  FlameSwitch,  // show a flame without moving any knob
  ClipPlay,     // play an end-reveal clip from its frame 2
};

struct StepAction {
  ActionKind kind = ActionKind::Take;
  std::string control;
  std::string shows;        // used picture, twin, swap target or flame; "" = control + "1"
  int points = 0;
  bool play_from_2 = false;  // take: the used picture is an animation played from frame 2
  Names also_show = {};      // take, knob: further elements shown (often the next arrow)
  Names also_hide = {};      // take: further elements hidden (the step's distractors)
  int knob_frame = 2;        // knob: the frame it is sent to
  bool flame_on = true;      // knob: shows its flame (true) or hides it (false)
  SourceLoc where = {};
  bool operator==(const StepAction&) const = default;
};

struct StepWatcher {
  std::string id;       // "lu1", "gt2"
  Names shown;          // every one must be shown ...
  Names hidden = {};    // ... and every one of these hidden
  std::string target;   // shown when the condition holds
  Names hide_distractors = {};
  bool operator==(const StepWatcher&) const = default;
};

// A drag step: every release of the tool is one stroke.
struct StrokeStep {
  std::string suffix;  // the scene's copy of the drag operations ("3c")
  std::string tool;    // "b1"
  Names advance;       // clips moved one frame on per stroke
  std::string hint;    // hint arrow hidden by every stroke
  bool operator==(const StrokeStep&) const = default;
};

struct Step {
  Names hide;
  std::vector<StepAction> actions = {};
  std::optional<StepWatcher> watcher = std::nullopt;
  std::optional<StrokeStep> stroke = std::nullopt;
  std::string next_arrow = {};
  SourceLoc where = {};
  bool operator==(const Step&) const = default;
};

// How a game differs from the others around its steps.
struct KitchenFlow {
  bool narration = false;  // audiobahan loops from step 1
  bool back_stops_sound = false;  // and plays the title tune once when left
  bool finish_stops_sound = false;
  bool watcher_stops_countdown = false;  // the last step's watcher, not the finish arrow
  bool retry_stops_sound = true;
  bool menu_stops_sound = true;
  bool operator==(const KitchenFlow&) const = default;
};

struct KitchenTable {
  std::string snack;
  KitchenFlow flow;
  std::vector<Step> steps;
  SourceLoc where;
  bool operator==(const KitchenTable&) const = default;
};

}  // namespace shell
