// The kitchens tell one story: what a step screen shows agrees with what the
// child did. A flame burns only with its knob drawn on, steam and bubbles go
// with the heat, a poured ingredient never rests in the air, name tags are
// big enough and free, and a snack's recipe, quiz and kitchen name the same
// ingredients. Decoration that follows a named element (`with:`) is what
// makes most of this hold by construction; its own test comes first.
#include <gtest/gtest.h>

#include <string>

#include "shell/stage.h"
#include "tests/fixture.h"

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

}  // namespace
