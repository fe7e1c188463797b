// SPDX-License-Identifier: GPL-3.0-or-later
// The scene files' names that every placement, symbol and kitchen step
// points at: one text per name, however it was made and from whichever
// thread, so that comparing two compares their names.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "artwork/built_in.h"
#include "shell/artwork.h"
#include "shell/kitchen_table.h"

namespace {

TEST(FileName, TheSameNameIsOneTextAndADifferentNameAnother) {
  std::string built = "scenes/";
  built += "menu.yaml";  // another buffer than the literal's
  const shell::FileName a("scenes/menu.yaml");
  const shell::FileName b(built);
  const shell::FileName c(std::string_view("scenes/menu.yamlX").substr(0, 16));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(&a.str(), &b.str());
  EXPECT_EQ(a.str(), "scenes/menu.yaml");

  struct Case {
    const char* other;
  };
  for (const Case& k : {Case{"scenes/menu.yam"}, Case{"scenes/menu.yaml "}, Case{"Scenes/menu.yaml"}, Case{""}}) {
    SCOPED_TRACE(k.other);
    const shell::FileName o(k.other);
    EXPECT_FALSE(a == o);
    EXPECT_EQ(o.str(), k.other);
  }
}

TEST(FileName, NoFileIsTheEmptyName) {
  const shell::FileName none;
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(none, shell::FileName(""));
  EXPECT_FALSE(shell::FileName("a").empty());
  const shell::SourceLoc at{"snacks/lumpia/kitchen.yaml", 12};
  EXPECT_EQ(at.str(), "snacks/lumpia/kitchen.yaml:12");
  EXPECT_TRUE(at.file.starts_with("snacks/"));
  EXPECT_FALSE(at.file.starts_with("scenes/"));
  std::ostringstream out;
  out << at.file;
  EXPECT_EQ(out.str(), "snacks/lumpia/kitchen.yaml");
  EXPECT_EQ(shell::SourceLoc{}.str(), ":0");
}

// The window reads its artwork on a thread of its own while others may make
// names too: each name still comes out as one text.
TEST(FileName, ThreadsMakingTheSameNamesGetTheSameTexts) {
  constexpr int kThreads = 8, kNames = 200;
  std::vector<std::vector<const std::string*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &seen] {
      for (int i = 0; i < kNames; ++i) {
        // Each thread in its own order, so that they race for fresh names.
        const int n = (i * 7 + t * 31) % kNames;
        seen[t].push_back(&shell::FileName("threads/" + std::to_string(n) + ".yaml").str());
      }
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kNames; ++i) {
      const int n = (i * 7 + t * 31) % kNames;
      EXPECT_EQ(seen[t][i], &shell::FileName("threads/" + std::to_string(n) + ".yaml").str());
      EXPECT_EQ(*seen[t][i], "threads/" + std::to_string(n) + ".yaml");
    }
}

// The built-in artwork shares its file names: every placement of one file
// points at the very same text, as a name made anew does.
TEST(FileName, TheBuiltInArtworkSharesItsFileNames) {
  const shell::Library lib = artwork::load_built_in();
  std::set<const std::string*> texts;
  std::size_t places = 0;
  auto note = [&](const shell::SourceLoc& at) {
    ++places;
    texts.insert(&at.file.str());
    EXPECT_EQ(&at.file.str(), &shell::FileName(at.file.str()).str()) << at.str();
  };
  for (const shell::Placement& p : lib.stage.placements) note(p.where);
  for (const auto& [name, s] : lib.symbols) {
    note(s.where);
    for (const shell::Placement& p : s.placements) note(p.where);
  }
  for (const auto& [snack, k] : lib.kitchens) {
    note(k->where);
    for (const shell::Step& st : k->steps) note(st.where);
  }
  EXPECT_GT(places, 1000u);
  EXPECT_GT(texts.size(), 5u);
  EXPECT_LT(texts.size() * 20, places);  // far fewer texts than places
}

}  // namespace
