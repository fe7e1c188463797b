// Getuk: a bowl, the sweet ingredients, mixing, cutting the cassava, working
// five pieces, and cutting the finished getuk.
#include "cooking/cooking.h"

namespace cooking {

// Describes the six step screens of getuk as data, in playing order, for the shared engine to run.
// Each entry hides its listed pictures, binds its actions and ends on next_arrow, whose numbers do
// not follow the order of play: the third screen has p4 and the fourth p3. The last arrow, p6, is
// repeated as finish_arrow in cooking/games.cpp, so the two must change together. Every name a
// watcher waits for is also in its entry's hide list, because a picture left showing would count
// as already done.
std::vector<Step> getuk_steps() {
  using K = ActionKind;
  // A Take with an empty second field relies on the naming pattern: gulapasir goes with gulapasir1
  // in the hide list and the watcher. pisaub breaks the pattern, so it names pisau2 itself. On the
  // two cutting screens the watcher shows only the stroke's hint, panah or panah2, so p3 and p6
  // are left to the stroke.
  return {
              {.hide = {"p1", "baskom1"},
               .actions = {{K::Take, "baskom", {}, 10, false, {"p1"}, {"pisaua", "talenans"}},
                           {K::WrongTap, "pisaua", {}, -5},
                           {K::WrongTap, "talenans", {}, -5}},
               .next_arrow = "p1"},
              {.hide = {"gulapasir1", "garam1", "vanili1", "pewarnacokelat1", "margarin1", "airr1", "p2"},
               .actions = {{K::Take, "gulapasir", {}, 10, true},
                           {K::Take, "garam", {}, 10, true},
                           {K::Take, "vanili", {}, 10, true},
                           {K::Take, "pewarnacokelat", {}, 10, true},
                           {K::Take, "margarin", {}, 10, true},
                           {K::Take, "airr", {}, 10, true},
                           {K::WrongTap, "parutan", {}, -5},
                           {K::WrongTap, "singkong", {}, -5}},
               .watcher = StepWatcher{"gt1",
                                      {"gulapasir1", "garam1", "pewarnacokelat1", "vanili1", "margarin1", "airr1"},
                                      {},
                                      "p2",
                                      {"parutan", "singkong"}},
               .next_arrow = "p2"},
              {.hide = {"p4"},
               .actions = {},
               .stroke = StrokeStep{"5", "b1", {"adonan1"}, "panahmuter"},
               .next_arrow = "p4"},
              {.hide = {"pisau1", "singkong1", "panah", "p3"},
               .actions = {{K::Take, "pisau", {}, 10}, {K::Take, "singkong", {}, 10}},
               .watcher = StepWatcher{"gt2", {"singkong1", "pisau1"}, {}, "panah"},  // the hint, not the arrow
               .stroke = StrokeStep{"6", "b2", {"pisau1", "singkong1"}, "panah"},
               .next_arrow = "p3"},
              {.hide = {"sa", "sb", "sc", "sd", "se", "p5"},
               .actions = {{K::Piece, "s1", "sa", 10},
                           {K::Piece, "s2", "sb", 10},
                           {K::Piece, "s3", "sc", 10},
                           {K::Piece, "s4", "sd", 10},
                           {K::Piece, "s5", "se", 10}},
               .watcher = StepWatcher{"gt4", {"sa", "sb", "sc", "sd", "se"}, {}, "p5"},
               .next_arrow = "p5"},
              {.hide = {"p6", "getuks1", "pisau2", "panah2"},
               .actions = {{K::Take, "getuks", {}, 10}, {K::Take, "pisaub", "pisau2", 10}},
               .watcher = StepWatcher{"gt3", {"getuks1", "pisau2"}, {}, "panah2"},
               .stroke = StrokeStep{"7b", "b3", {"pisau2", "getuks1"}, "panah2"},
               .next_arrow = "p6"},
  };
}

}  // namespace cooking
