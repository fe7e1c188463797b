// SPDX-License-Identifier: GPL-3.0-or-later
#include "recipes/recipe_book.h"

#include <string>
#include <vector>

#include "shell/game.h"

namespace recipes {

using shell::Event;
using shell::Game;
using shell::Kind;
using shell::Stage;

namespace {

constexpr std::string_view kViewerClips[] = {"mc_resep", "mc_resep2", "mc_resep3"};
// The lists' back controls to the recipe category menu.
constexpr std::string_view kListBacks[] = {"backr", "back", "back"};

int global(const Stage& s, int screen) { return *s.scenes().global_number("resep", screen); }

// Go to the list's viewer, then stop its clip on the card's frame: the
// navigation has completed, so the name means the viewer screen's clip.
shell::Action open_card(Game& g, const shell::Snack& snack) {
  const int list = snack.recipe_list(), frame = viewer_frame(g.stage().library(), snack);
  return {"open recipe " + snack.name, [&g, list, frame] {
            g.stage().go_to_screen(list + 3);
            g.stage().stop_on(viewer_clip(list), frame);
          }};
}

void install_card(Game& g, const shell::SnackRecipe& card) {
  Stage& s = g.stage();
  std::string cls(card.card);
  // Page 1: rest here; the next control turns to page 2.
  s.set_frame_action(cls, 1, [&s, &card, cls](shell::Element& clip) {
    s.stop_on(&clip, 1);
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

// Lists count from 1, so list 3 gives index 2; a list of 0 would index before the array.
std::string_view viewer_clip(int list) { return kViewerClips[(list - 1) % 3]; }

int viewer_frame(const shell::Library& library, const shell::Snack& snack) {
  int frame = 2;
  for (const shell::Snack& s : library.snacks) {
    if (s.name == snack.name) return frame;
    if (s.category == snack.category) ++frame;
  }
  return frame;
}

void install_recipe_book(Game& g) {
  Stage& s = g.stage();
  const std::vector<shell::Snack>& snacks = s.library().snacks;
  for (int list = 1; list <= shell::kCategoryCount; ++list) {
    std::vector<Stage::Need> needs{{std::string(kListBacks[list - 1]), Kind::Control}};
    for (const shell::Snack& c : snacks)
      if (c.recipe_list() == list) needs.push_back({c.name, Kind::Control});
    s.declare_needs(global(s, list), needs);
    s.set_entry_script(global(s, list), [&g, &snacks, list] {
      for (const shell::Snack& c : snacks)
        if (c.recipe_list() == list) g.stage().bind(c.name, Event::Click, open_card(g, c));
      g.stage().bind(kListBacks[list - 1], Event::Click, g.go_to_scene_screen("menu", 4));
    });

    int viewer = list + 3;
    s.declare_needs(global(s, viewer), {{"back", Kind::Control}, {std::string(viewer_clip(list)), Kind::Clip}});
    s.set_entry_script(global(s, viewer), [&g, list] {
      g.stage().bind("back", Event::Click, g.go_to_screen(list));
    });
  }
  for (const shell::Snack& c : snacks) install_card(g, c.recipe);
}

}  // namespace recipes
