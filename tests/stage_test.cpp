#include <gtest/gtest.h>

#include "artwork/loader.h"
#include "shell/game.h"
#include "platform/headless.h"

TEST(Smoke, StartsOnTitle) {
  shell::Library lib = artwork::load_embedded();
  platform::HeadlessPlatform p;
  shell::Game g(lib, p);
  p.attach(g);
  g.start();
  EXPECT_EQ(g.stage().screen().global, 1);
}
