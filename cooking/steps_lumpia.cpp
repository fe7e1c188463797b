// Lumpia: a bowl, the batter, five strokes of the spoon, wok and flame,
// frying oil, the lumpia onto its plate, and the finishing touch.
#include "cooking/cooking.h"

namespace cooking {

// Describes the seven step screens of lumpia as data, in playing order, for the shared engine to
// run. Screens differ in what shows their arrow: the action itself (p1, p5), a watcher (p2, p3), a
// stroke (p4) or the end of a clip (p10, p11). The final p11 is also this game's finish_arrow in
// cooking/games.cpp, so a change to one needs the other.
std::vector<Step> lumpia_steps() {
  using K = ActionKind;
  // The watched pictures wajan1 and api1 are hidden on entry, so the fourth screen cannot complete
  // before both wok and flame are set, in either order. The last screen's api5 is not in its hide
  // list, and its knob has flame_on false where the earlier knob has true.
  return {
              {.hide = {"baskom1", "p1"},
               .actions = {{K::Take, "baskom", {}, 10, false, {"p1"}}},
               .next_arrow = "p1"},
              {.hide = {"kuningtelur1", "garam1", "terigu1", "minyak1", "airr1", "p2"},
               .actions = {{K::Take, "kuningtelur", {}, 10, true},
                           {K::Take, "garam", {}, 10, true},
                           {K::Take, "terigu", {}, 10, true},
                           {K::Take, "minyak", {}, 10, true},
                           {K::Take, "airr", {}, 10, true}},
               .watcher = StepWatcher{"lu1", {"kuningtelur1", "minyak1", "garam1", "airr1", "terigu1"}, {}, "p2"},
               .next_arrow = "p2"},
              {.hide = {"p4"},
               .actions = {},
               .stroke = StrokeStep{"3c", "b1", {"adonan1"}, "panahmuter"},
               .next_arrow = "p4"},
              {.hide = {"p3", "wajan1", "api1"},
               .actions = {{K::Swap, "wajan", "wajan1"},
                           {.kind = K::Knob, .control = "ont", .shows = "api1", .knob_frame = 2, .flame_on = true}},
               .watcher = StepWatcher{"lu2", {"wajan1", "api1"}, {}, "p3"},
               .next_arrow = "p3"},
              {.hide = {"minyakb", "p5"},
               .actions = {{K::Take, "minyaka", "minyakb", 10, true, {"p5"}}},
               .next_arrow = "p5"},
              {.hide = {"lumpias1", "p10"},
               .actions = {{K::Take, "lumpias", "lumpias1", 10, true}},  // its plate clip shows p10
               .next_arrow = "p10"},
              {.hide = {"p11"},
               .actions = {{K::ClipPlay, "lumpiafix"},  // its last frame shows p11
                           {.kind = K::Knob, .control = "onj", .shows = "api5", .knob_frame = 2, .flame_on = false}},
               .next_arrow = "p11"},
  };
}

}  // namespace cooking
