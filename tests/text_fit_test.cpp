// Every static text of the artwork fits the box it was given, as the
// renderer wraps it in Andika: nothing a child should read spills over.
#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <cmath>
#include <string>
#include <vector>

#include "artwork/embedded.h"
#include "tests/play.h"

namespace {

TEST(TextFit, EveryLabelFitsItsBox) {
  ASSERT_EQ(TTF_WasInit() || TTF_Init() == 0, true);
  std::vector<const shell::Placement*> labels;
  const shell::Library& lib = play::library();
  for (const auto& p : lib.stage.placements)
    if (p.type == shell::PlacementType::Label) labels.push_back(&p);
  for (const auto& [name, s] : lib.symbols)
    for (const auto& p : s.placements)
      if (p.type == shell::PlacementType::Label) labels.push_back(&p);
  ASSERT_GT(labels.size(), 100u);

  int checked = 0;
  for (const shell::Placement* p : labels) {
    const artwork::EmbeddedFile* f =
        artwork::embedded_file(p->style.bold ? "fonts/Andika-Bold.ttf" : "fonts/Andika-Regular.ttf");
    ASSERT_NE(f, nullptr);
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(f->data.data(), int(f->data.size())), 1,
                                    std::max(1, int(std::lround(p->style.size))));
    ASSERT_NE(font, nullptr);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, p->text.c_str(), SDL_Color{0, 0, 0, 255},
                                                    std::max(1, int(std::lround(p->w))));
    if (s) {
      // A few units of slack: the font's line height includes room below the letters.
      EXPECT_LE(s->h, p->h + 6) << p->where.str() << " \"" << p->text << "\" runs below its box";
      EXPECT_LE(s->w, p->w + 2) << p->where.str() << " \"" << p->text << "\" runs past its box";
      SDL_FreeSurface(s);
      ++checked;
    }
    TTF_CloseFont(font);
  }
  EXPECT_GT(checked, 100);
}

}  // namespace
