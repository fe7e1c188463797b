/*
 * Wires the recipe screens to the stage from one table of cards. Installing only registers work: a
 * list's entry script binds its snack controls and back control, and a card's frame actions bind
 * its page turns once the card clip is on that page. A click on a snack goes three screens on, to
 * the list's viewer, and stops the viewer's clip on the card's frame.
 */
#include "recipes/recipe_book.h"

#include <string>

#include "shell/game.h"

namespace recipes {

using shell::Event;
using shell::Game;
using shell::Kind;
using shell::Stage;

namespace {

constexpr RecipeCard kCards[] = {
    {"lumpia", 1, 2, "Symbol20_127", "neklum", "prevlum"},
    {"bolu", 1, 3, "Symbol21_151", "nekbol", "prevbol"},
    {"cucur", 1, 4, "Symbol22_159", "nekcur", "prevcur"},
    {"cenil", 1, 5, "Symbol23_160", "nekcen", "prevcen"},
    {"klepon", 1, 6, "Symbol24_161", "nekpon", "prevpon"},
    {"onde", 1, 7, "Symbol25_162", "nekon", "prevon"},
    {"semar", 2, 2, "Symbol27_164", "neksem", "prevsem"},
    {"lupis", 2, 3, "Symbol28_165", "neklup", "prevlup"},
    {"getuk", 3, 2, "Symbol30_167", "nektuk", "prevtuk"},
    {"kroket", 3, 3, "Symbol31_168", "nekro", "prevkro"},
};

constexpr std::string_view kViewerClips[] = {"mc_resep", "mc_resep2", "mc_resep3"};
// The lists' back controls to the recipe category menu.
constexpr std::string_view kListBacks[] = {"backr", "back", "back"};

// The result is dereferenced unchecked, so screen must exist in "resep"; the callers here pass 1
// to 3 for lists and 4 to 6 for viewers.
int global(int screen) { return *shell::global_number("resep", screen); }

// Go to the list's viewer, then stop its clip on the card's frame: the
// navigation has completed, so the name means the viewer screen's clip.
shell::Action open_card(Game& g, const RecipeCard& card) {
  std::string id = "open recipe " + std::string(card.snack);
  // Holding the card by reference is sound because the table is static. For getuk (list 3, frame
  // 2) this goes to screen 6, then stops mc_resep3 on frame 2.
  return {id, [&g, &card] {
            g.stage().go_to_screen(card.list + 3);
            g.stage().stop_on(viewer_clip(card.list), card.viewer_frame);
          }};
}

void install_card(Game& g, const RecipeCard& card) {
  Stage& s = g.stage();
  std::string cls(card.card_class);
  // Page 1: rest here; the next control turns to page 2.
  s.set_frame_action(cls, 1, [&s, &card, cls](shell::Element& clip) {
    s.stop_on(&clip, 1);
    // The control is looked up inside this card's clip, not by name across the stage.
    s.bind(s.find_in(clip, card.next), Event::Click,
           {"next page of " + cls, [&s, &clip] { s.next_frame(&clip); }});
  });
  // Page 2: the previous control turns back to page 1.
  s.set_frame_action(cls, 2, [&s, &card, cls](shell::Element& clip) {
    s.bind(s.find_in(clip, card.previous), Event::Click,
           {"previous page of " + cls, [&s, &clip] { s.previous_frame(&clip); }});
  });
}

}  // namespace

std::span<const RecipeCard> recipe_cards() { return kCards; }

// Lists count from 1, so list 3 gives index 2; a list of 0 would index before the array.
std::string_view viewer_clip(int list) { return kViewerClips[(list - 1) % 3]; }

void install_recipe_book(Game& g) {
  Stage& s = g.stage();
  for (int list = 1; list <= 3; ++list) {
    std::vector<Stage::Need> needs{{std::string(kListBacks[list - 1]), Kind::Control}};
    for (const RecipeCard& c : kCards)
      if (c.list == list) needs.push_back({std::string(c.snack), Kind::Control});
    s.declare_needs(global(list), needs);
    // The list number is captured by value, since the loop has moved on by the time the script
    // runs.
    s.set_entry_script(global(list), [&g, list] {
      for (const RecipeCard& c : kCards)
        if (c.list == list) g.stage().bind(c.snack, Event::Click, open_card(g, c));
      g.stage().bind(kListBacks[list - 1], Event::Click, g.go_to_scene_screen("menu", 4));
    });

    int viewer = list + 3;
    s.declare_needs(global(viewer), {{"back", Kind::Control}, {std::string(viewer_clip(list)), Kind::Clip}});
    s.set_entry_script(global(viewer), [&g, list] {
      g.stage().bind("back", Event::Click, g.go_to_screen(list));
    });
  }
  for (const RecipeCard& c : kCards) install_card(g, c);
}

}  // namespace recipes
