// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/hints.h"

#include "shell/stage.h"

namespace shell {

Hints::Hints(Stage& stage) : stage_(stage) { stage_.let_taps_through(std::string(kHintPointer)); }

void Hints::add_screen(int global, Finder next) {
  screens_[global] = std::move(next);
  // The pointer is never shown on arrival.
  stage_.add_entry_script(global, [this] { stage_.hide(stage_.find_quiet(kHintPointer)); });
}

void Hints::hide() {
  Element* pointer = stage_.find_quiet(kHintPointer);
  if (stage_.is_shown(pointer)) stage_.hide(pointer);
}

void Hints::noticed() {
  if (stage_.screens_entered() == entries_ && stage_.actions_run() == actions_) return;
  entries_ = stage_.screens_entered();
  actions_ = stage_.actions_run();
  idle_ticks_ = 0;
  pointed_at_ = kNever;
  if (screens_.count(stage_.screen_global())) hide();
}

void Hints::tick() {
  auto screen = screens_.find(stage_.screen_global());
  if (screen == screens_.end()) {
    stage_.set_waiting_for_ticks(false);
    return;
  }
  noticed();
  if (idle_ticks_ < kHintTicks) ++idle_ticks_;
  // From then on it follows the next thing to do (a clip that ends may
  // bring an arrow), until the child acts: looked for again only when the
  // stage has changed since, so that a screen at rest costs nothing.
  if (idle_ticks_ == kHintTicks && stage_.revision() != pointed_at_) {
    Element* pointer = stage_.find_quiet(kHintPointer);
    Pointing next = screen->second();
    auto at = next.at ? stage_.reach_point(*next.at) : std::nullopt;
    if (!pointer) {
    } else if (!at) {
      hide();
    } else {
      if (pointer->x() != at->first || pointer->y() != at->second) stage_.set_position(pointer, at->first, at->second);
      if (pointer->frame() != next.frame) stage_.stop_on(pointer, next.frame);
      if (!stage_.is_shown(pointer)) stage_.show(pointer);
    }
    pointed_at_ = stage_.revision();
  }
  stage_.set_waiting_for_ticks(idle_ticks_ < kHintTicks);
}

}  // namespace shell
