// SPDX-License-Identifier: GPL-3.0-or-later
// The kitchens tell one story: what a step screen shows agrees with what the
// child did. A flame burns only with its knob drawn on, steam and bubbles go
// with the heat, a poured ingredient never rests in the air, one wok of one
// size stands on the stove and one of each tool is in sight, name tags are
// big enough and free, and a snack's recipe, quiz and kitchen name the same
// ingredients. Decoration that follows a named element (`with:`) is what
// makes most of this hold by construction; its own test comes first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "artwork/yaml_doc.h"
#include "cooking/cooking.h"
#include "shell/stage.h"
#include "tests/fixture.h"
#include "tests/play.h"

namespace {

// ---- decoration that follows an element ------------------------------------------------

const char* kFollowSymbols = R"(
  pot:
    layers:
      - picture: box
      - {picture: box, at: [0, -60], with: fire}
      - {picture: box, at: [0, 60], without: fire}
  fire_clip:
    layers:
      - picture: box
)";

// fire stands above the pot on screen 1 and below it on screen 2, and goes
// on from one to the other as it was left: a follower finds its element
// wherever it stands.
const char* kFollowMenu = R"(
  - {name: pot1, symbol: pot, at: [100, 100], screens: 1}
  - {name: fire, symbol: fire_clip, at: [100, 300], screens: [1, 2]}
  - {name: pot1, symbol: pot, at: [100, 100], screens: 2}
  - {picture: box, at: [400, 400], with: nothing_here, screens: [1, 2]}
  - {picture: box, at: [600, 400], without: nothing_here, screens: [1, 2]}
)";

struct Follow : ::testing::Test {
  shell::Library lib = fixture::library({{"menu", kFollowMenu}, {"lumpia", "  - {name: x, symbol: button}\n"}},
                                        kFollowSymbols, fixture::snack("lumpia", 1, 1));
  shell::Stage stage{lib};

  // The pot's two followers, [with, without], as shown now.
  std::pair<bool, bool> pot() {
    const shell::Element* p = stage.find_quiet("pot1");
    EXPECT_NE(p, nullptr);
    if (!p || p->children().size() != 3) return {false, false};
    return {p->children()[1]->visible(), p->children()[2]->visible()};
  }
};

TEST_F(Follow, DecorationShowsAndHidesWithItsElementOnEveryScreen) {
  stage.start();
  EXPECT_EQ(pot(), std::make_pair(true, false));
  stage.hide("fire");
  EXPECT_EQ(pot(), std::make_pair(false, true));
  stage.show("fire");
  EXPECT_EQ(pot(), std::make_pair(true, false));
  stage.hide("fire");
  // screen 2's pot is new; the fire goes on, hidden
  ASSERT_TRUE(stage.go_to_scene_screen("menu", 2));
  EXPECT_EQ(pot(), std::make_pair(false, true));
  stage.show("fire");
  EXPECT_EQ(pot(), std::make_pair(true, false));
}

TEST_F(Follow, AFollowedElementHiddenOnEntryHidesItsFollowersBeforeTheFirstFrame) {
  stage.set_entry_script(1, [this] { stage.hide("fire"); });
  stage.start();
  EXPECT_EQ(pot(), std::make_pair(false, true));
}

TEST_F(Follow, WithoutItsElementOnTheScreenAFollowerShowsAsIfItWereHidden) {
  stage.start();
  std::vector<bool> shown;
  for (const auto& e : stage.root().children())
    if (e->kind() == shell::Kind::Picture) shown.push_back(e->visible());
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST_F(Follow, AFollowerTakesNoPartInItsClipsHitBox) {
  stage.start();
  stage.hide("fire");
  shell::Rect hidden_fire = stage.box(*stage.find_quiet("pot1"));
  stage.show("fire");
  shell::Rect lit = stage.box(*stage.find_quiet("pot1"));
  EXPECT_EQ(hidden_fire.t, 100);  // the box and the without-follower below it
  EXPECT_EQ(hidden_fire.b, 210);
  EXPECT_EQ(lit.t, 40);  // the box and the with-follower above it
  EXPECT_EQ(lit.b, 150);
}

TEST(FollowTable, ANamedFollowerOrOneFollowingTwoWaysFailsWithItsLine) {
  for (const char* layer : {"  - {name: a, symbol: button, with: b}\n",
                            "  - {picture: box, with: b, without: c}\n", "  - {picture: box, with: \"\"}\n"}) {
    SCOPED_TRACE(layer);
    EXPECT_THROW(fixture::library({{"menu", layer}}), std::exception);
  }
}

// ---- what a step screen draws ------------------------------------------------------------

// A picture or text drawn on the stage now, in the order they are painted.
struct Drawn {
  std::string ref;   // the picture's name; empty for a text
  std::string text;  // a text's words
  double font = 0;
  shell::Rect r;
  int order = 0;
};

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
bool overlap(const shell::Rect& a, const shell::Rect& b) {
  return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}
shell::Rect shrunk(shell::Rect r, double by) { return {r.l + by, r.t + by, r.r - by, r.b - by}; }

// Everything shown and not see-through, bottom to top.
std::vector<Drawn> drawn(const shell::Stage& stage) {
  std::vector<Drawn> out;
  std::function<void(const shell::Element&, double)> walk = [&](const shell::Element& e, double opacity) {
    if (!e.visible()) return;
    opacity *= e.placement().opacity;
    if (opacity < 0.05) return;
    switch (e.kind()) {
      case shell::Kind::Picture:
        out.push_back({e.placement().ref, "", 0, stage.box(e), int(out.size())});
        break;
      case shell::Kind::Label:
      case shell::Kind::Text:
        out.push_back({"", e.kind() == shell::Kind::Text ? e.text() : e.placement().text, e.placement().style.size,
                       stage.box(e), int(out.size())});
        break;
      default:
        for (const auto& c : e.children()) walk(*c, opacity);
    }
  };
  for (const auto& c : stage.root().children()) walk(*c, 1);
  return out;
}

// The stove's places (stage units), as the kit puts them.
const shell::Rect kKnob{516, 498, 604, 586};
const shell::Rect kAboveStove{370, 0, 750, 420};
const double kPanelLeft = 1058;

bool is_flame(const Drawn& d) { return starts(d.ref, "kitchen_api_"); }
bool is_steam(const Drawn& d) { return d.ref == "kitchen_uap" || d.ref == "kitchen_gelembung"; }
bool is_tag(const Drawn& d) { return d.ref == "kitchen_label" || d.ref == "kitchen_label_dua"; }
bool is_vessel(const Drawn& d) {
  for (const char* v : {"kitchen_baskom", "kitchen_wajan", "kitchen_panci", "kitchen_kukusan", "kitchen_piring"})
    if (d.ref == v) return true;
  return false;
}

// What is wrong with the picture now, one line per fault.
std::vector<std::string> story_faults(const shell::Stage& stage) {
  std::vector<std::string> out;
  const std::vector<Drawn> all = drawn(stage);
  const Drawn* knob = nullptr;  // the knob drawn on top
  bool flame = false;
  for (const Drawn& d : all) {
    if ((d.ref == "kitchen_knob_nyala" || d.ref == "kitchen_knob_mati") && overlap(d.r, kKnob)) knob = &d;
    flame = flame || is_flame(d);
  }
  if (flame && (!knob || knob->ref != "kitchen_knob_nyala")) out.push_back("a flame burns with its knob drawn off");
  if (!flame && knob && knob->ref == "kitchen_knob_nyala") out.push_back("the knob is drawn on and nothing burns");
  for (const Drawn& d : all) {
    if (is_steam(d) && !flame && overlap(d.r, kAboveStove)) out.push_back(d.ref + " over a stove that is off");
    // a pour's rest lies in a vessel, its stream falls into one
    const bool rest = starts(d.ref, "kitchen_isi_"), stream = starts(d.ref, "kitchen_aliran_");
    if (rest || stream) {
      double x = (d.r.l + d.r.r) / 2, y = rest ? (d.r.t + d.r.b) / 2 : d.r.b;
      bool held = std::any_of(all.begin(), all.begin() + d.order, [&](const Drawn& v) {
        return is_vessel(v) && x > v.r.l && x < v.r.r && y > v.r.t && y < v.r.b;
      });
      if (!held) out.push_back(d.ref + " at " + std::to_string(int(x)) + ", " + std::to_string(int(y)) + " in no vessel");
    }
  }
  // one wok on the one stove, of one size: the kit's
  const shell::Rect on_stove{390, 290, 730, 440};
  for (const Drawn& d : all)
    if (d.ref == "kitchen_wajan" && overlap(d.r, on_stove) && (d.r.r - d.r.l != 340 || d.r.b - d.r.t != 134))
      out.push_back("a wok " + std::to_string(int(d.r.r - d.r.l)) + " wide on the stove");
  // one of each tool in sight
  for (const char* tool : {"kitchen_sendok", "kitchen_pisau"}) {
    auto n = std::count_if(all.begin(), all.end(), [&](const Drawn& d) { return d.ref == tool; });
    if (n > 1) out.push_back(std::to_string(n) + " of " + tool + " in sight");
  }
  // name tags: their words at 22 or more, nothing drawn over them, each
  // clear of the others, of the vessels and of the score panel
  for (const Drawn& t : all) {
    if (!is_tag(t)) continue;
    const Drawn* words = t.order + 1 < int(all.size()) ? &all[std::size_t(t.order + 1)] : nullptr;
    if (!words || words->text.empty()) continue;  // a pill without words is no tag
    const std::string name = "the tag \"" + words->text + "\"";
    if (words->font < 22) out.push_back(name + " is set at " + std::to_string(int(words->font)) + " px");
    if (t.r.r > kPanelLeft) out.push_back(name + " runs under the score panel");
    for (const Drawn& d : all) {
      if (d.order > words->order && overlap(shrunk(d.r, 2), shrunk(t.r, 2)))
        out.push_back((d.ref.empty() ? "\"" + d.text + "\"" : d.ref) + " lies over " + name);
      if (is_vessel(d) && overlap(shrunk(d.r, 8), t.r)) out.push_back(name + " lies across " + d.ref);
    }
  }
  return out;
}

// Plays every step of every kitchen in the order its controls are listed and
// in the reverse order, one control at a time, and reads the picture at the
// step's first frame, a frame later, and after each tap at once, a frame
// later, a fifth of a second and a second and a half later.
struct Look {
  std::string where;
  std::vector<std::string> faults;
};

std::vector<Look> look_through_every_kitchen(bool at_rest_only) {
  std::vector<Look> out;
  for (cooking::CookingGame& g : cooking::cooking_games(play::library())) {
    const std::string scene = cooking::scene_of(g);
    for (std::size_t i = 0; i < g.steps.size(); ++i) {
      const shell::Step& step = g.steps[i];
      std::vector<std::string> taps;
      for (const shell::StepAction& a : step.actions)
        if (a.kind != shell::ActionKind::WrongTap) taps.push_back(a.control);
      for (bool reversed : {false, true}) {
        if (reversed) std::reverse(taps.begin(), taps.end());
        play::Session game;
        play::open_step(game, scene, int(i) + 1);
        const std::string at = scene + "/" + std::to_string(i + 1);
        auto read = [&](const std::string& when) { out.push_back({at + " " + when, story_faults(game.stage())}); };
        if (!at_rest_only) read("as it opens");
        game.ask("frames 1");
        if (!at_rest_only) read("one frame in");
        game.ask("frames 40");
        read("at rest");
        for (const std::string& c : taps) {
          if (!game.visible(c)) continue;
          game.ask("click " + c);
          if (!at_rest_only) {
            read("on tapping " + c);
            for (int f : {1, 4}) {
              game.ask("frames " + std::to_string(f));
              read(std::to_string(f) + " frames after tapping " + c);
            }
          }
          game.ask("frames 40");
          read("after tapping " + c);
        }
        // the watcher's late control (a lid) and a step's clip
        for (const shell::StepAction& a : step.actions)
          if (a.kind != shell::ActionKind::WrongTap && game.visible(a.control)) {
            game.ask("click " + a.control);
            game.ask("frames 40");
            read("after tapping " + a.control + " last");
          }
      }
    }
  }
  return out;
}

TEST(KitchenStory, EveryStepInEveryOrderShowsWhatTheChildDid) {
  std::map<std::string, std::string> seen;  // fault -> the first place it was seen
  const std::vector<Look> looks = look_through_every_kitchen(false);
  EXPECT_GT(looks.size(), 1500u) << "every step of the ten kitchens, in two orders";
  for (const Look& l : looks)
    for (const std::string& f : l.faults) seen.emplace(l.where.substr(0, l.where.find(' ', 6)) + ": " + f, l.where);
  for (const auto& [fault, where] : seen) ADD_FAILURE() << fault << " (" << where << ")";
}

// ---- the recipe, the quiz and the kitchen name the same ingredients --------------------

std::string embedded(const std::string& path) {
  const artwork::EmbeddedFile* f = artwork::embedded_file(path);
  return f ? std::string(f->data) : std::string();
}

// The kit's ingredients (not its tools), by their keys.
std::set<std::string> kit_ingredients() {
  std::set<std::string> out;
  artwork::YamlDocument doc(embedded("kit/items.yaml"));
  for (const auto& [key, value] : doc.root()["ingredients"].pairs()) out.insert(key.scalar());
  return out;
}

// Every item: of a snack's recipe.
std::set<std::string> recipe_items(const std::string& snack) {
  std::set<std::string> out;
  artwork::YamlDocument doc(embedded("snacks/" + snack + "/recipe.yaml"));
  for (const artwork::YamlNode& group : doc.root()["ingredients"].items())
    for (const artwork::YamlNode& it : group["items"].items()) {
      artwork::YamlNode item = it["item"];
      if (item.is_sequence())
        for (const artwork::YamlNode& i : item.items()) out.insert(i.scalar());
      else if (item.is_scalar())
        out.insert(item.scalar());
    }
  return out;
}

// The ingredients a kitchen's steps take as right: the kit item each take
// control stands for (its symbol is barang_<key>...) and each pour it shows
// (tuang_<key>_...).
std::set<std::string> kitchen_takes(const shell::Library& lib, const cooking::CookingGame& g,
                                    const std::set<std::string>& ingredients) {
  std::set<std::string> out;
  auto key_of = [&](const std::string& ref) {
    for (const char* prefix : {"barang_", "tuang_"})
      if (starts(ref, prefix))
        for (const std::string& k : ingredients) {
          const std::string stem = prefix + k;
          if (ref == stem || starts(ref, (stem + "_").c_str())) return k;
        }
    return std::string();
  };
  for (std::size_t i = 0; i < g.steps.size(); ++i) {
    const int screen = *lib.scenes.global_number(cooking::scene_of(g), int(i) + 1);
    for (const shell::StepAction& a : g.steps[i].actions) {
      if (a.kind != shell::ActionKind::Take) continue;
      const std::string shows = a.shows.empty() ? a.control + "1" : a.shows;
      for (const shell::Placement& p : lib.stage.placements)
        if ((p.name == a.control || p.name == shows) && p.covers(screen))
          if (std::string k = key_of(p.ref); !k.empty()) out.insert(k);
    }
  }
  return out;
}

TEST(KitchenStory, TheRecipeCardNamesWhatTheQuizAndTheKitchenUse) {
  const shell::Library& lib = play::library();
  const std::set<std::string> ingredients = kit_ingredients();
  ASSERT_GT(ingredients.size(), 30u);
  int kitchens = 0;
  for (const cooking::CookingGame& g : cooking::cooking_games(lib)) {
    SCOPED_TRACE(g.name);
    const shell::Snack& snack = lib.snacks[std::size_t(g.snack)];
    const std::set<std::string> recipe = recipe_items(g.name);
    ASSERT_FALSE(recipe.empty());
    const std::set<std::string> distractors(snack.quiz.distractors.begin(), snack.quiz.distractors.end());
    for (const std::string& q : snack.quiz.correct) EXPECT_TRUE(recipe.count(q)) << "the quiz's " << q;
    const std::set<std::string> takes = kitchen_takes(lib, g, ingredients);
    EXPECT_FALSE(takes.empty());
    // (an ingredient the quiz counts as wrong cannot stand on the card; the
    // tools that write the cards refuse it)
    for (const std::string& t : takes)
      if (!distractors.count(t)) {
        EXPECT_TRUE(recipe.count(t)) << "the kitchen's " << t;
      }
    ++kitchens;
  }
  EXPECT_EQ(kitchens, 10);
}

}  // namespace
