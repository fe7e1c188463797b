// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scripts.h"

#include "cooking/cooking.h"
#include "lessons/lessons.h"
#include "recipes/recipe_book.h"
#include "shell/grownups.h"
#include "shell/language_choice.h"
#include "shell/menus.h"
#include "shell/progress_screens.h"
#include "shell/title.h"

namespace app {

void install_scripts(shell::Game& game) {
  static shell::NoDesk no_desk;
  install_scripts(game, no_desk);
}

void install_scripts(shell::Game& game, shell::GrownUpsDesk& desk) {
  shell::install_title_screens(game);
  shell::install_menus(game);
  recipes::install_recipe_book(game);
  lessons::install_lessons(game);
  cooking::install_cooking(game);
  shell::install_progress_screens(game);  // it adds to the screens above
  shell::install_grownups(game, desk);     // and this to the title after it
  shell::install_language_choice(game);    // and the language, last of all
}

}  // namespace app
