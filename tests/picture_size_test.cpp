// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's size comes from its <svg> element's width and height alone,
// wherever the root element starts and whatever its attributes hold.
#include <gtest/gtest.h>

#include <string>

#include "tests/fixture.h"

namespace {

// Loads small pictures one by one as pictures/probe.svg through the fixture's library and checks
// either the size read or the refusal. The expected width decides which end is right: a case above
// 0 must give a picture with exactly that w and h, and a case of 0 must throw and land in the
// catch block. Both paths test the width, so a loader that accepts too much fails here as well as
// one that refuses too much.
TEST(PictureSize, ReadFromTheRootElementWhateverComesBeforeIt) {
  struct Case {
    const char* what;
    std::string svg;
    double w, h;  // 0: the loader refuses it
  };
  const Case cases[] = {
      {"plain", R"(<svg width="30" height="40"><rect width="1" height="1"/></svg>)", 30, 40},
      {"pixels", R"(<svg width="30px" height="40.5px"/>)", 30, 40.5},
      {"declaration and comment first",
       "<?xml version=\"1.0\"?>\n<!-- a <svg width=\"1\" height=\"1\"> in a comment -->\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"72\"><g/></svg>",
       64, 72},
      {"a doctype first", "<!DOCTYPE svg>\n<svg width='12' height='8'></svg>", 12, 8},
      {"a '>' inside an attribute", R"(<svg data-note="a > b" width="5" height="6"></svg>)", 5, 6},
      {"attributes over lines", "<svg\n  width=\"7\"\n  height=\"9\"\n>\n</svg>", 7, 9},
      {"no height", R"(<svg width="30"><rect/></svg>)", 0, 0},
      {"a unit that is no pixel", R"(<svg width="30mm" height="40mm"/>)", 0, 0},
      {"a percentage", R"(<svg width="100%" height="40"/>)", 0, 0},
      {"not svg at the root", R"(<html width="30" height="40"><svg width="1" height="1"/></html>)", 0, 0},
      {"no element at all", "just words", 0, 0},
      {"a start tag that never ends", R"(<svg width="30" height="40")", 0, 0},
      {"a broken attribute", R"(<svg width=30 height="40"/>)", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      shell::Library lib = fixture::library({}, "", {{"pictures/probe.svg", c.svg}});
      const shell::Picture* p = lib.picture("probe");
      ASSERT_NE(p, nullptr);
      // A case meant to be refused fails here if it loads, as 0 is not greater than 0.
      EXPECT_GT(c.w, 0) << "loaded, " << p->w << " x " << p->h;
      EXPECT_EQ(p->w, c.w);
      EXPECT_EQ(p->h, c.h);
    } catch (const artwork::ArtworkError& e) {
      EXPECT_EQ(c.w, 0) << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("pictures/probe.svg:1: ", 0), 0u) << e.what();
    }
  }
}

}  // namespace
