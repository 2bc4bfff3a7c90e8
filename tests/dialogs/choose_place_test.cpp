/*
 * Table test of the calculation that places the chooser dialog beside an anchor or in the middle
 * of the screen; each row is one call, and the four results are compared one by one.
 */
#include <gtest/gtest.h>

#include "dialogs/KalvChoose.h"

namespace {

struct PlaceCase {
  const char* what;
  bool anchor;
  int px, py, aw, ah, w, h, sw, sh, ppi;
  TChoosePlace want;
};

TEST(ChooseFrmPlace, FollowsTheAnchorAndTheScreenEdges) {
  // At 96 ppi the dialog must end 28 above the screen's bottom: 688 + 364 = 1052 = 1080 - 28 just
  // fits. With too little room on both sides the larger one wins. On a screen 600 high the limit
  // is 572: from 270 there are 302 below against 250 above, but from 320 only 252 below against
  // 300 above.
  const PlaceCase cases[] = {
      {"no anchor: centred", false, 0, 0, 0, 0, 367, 364, 1920, 1080, 96, {776, 358, 367, 364}},
      {"room below", true, 100, 100, 80, 20, 367, 364, 1920, 1080, 96, {100, 120, 367, 364}},
      {"near the bottom: above", true, 100, 900, 80, 20, 367, 364, 1920, 1080, 96, {100, 536, 367, 364}},
      {"bottom edge just fits", true, 100, 668, 80, 20, 367, 364, 1920, 1080, 96, {100, 688, 367, 364}},
      {"neither: shortened below", true, 100, 250, 80, 20, 367, 364, 1920, 600, 96, {100, 270, 367, 302}},
      {"neither: top 0, height to the anchor", true, 100, 300, 80, 20, 367, 364, 1920, 600, 96, {100, 0, 367, 300}},
      {"near the right: right edges meet", true, 1800, 10, 80, 20, 367, 364, 1920, 1080, 96, {1513, 30, 367, 364}},
      {"narrow: width to the right", true, 100, 10, 20, 20, 367, 364, 400, 1080, 96, {100, 30, 295, 364}},
      {"narrow: left 0, width to the anchor", true, 300, 10, 20, 20, 367, 364, 400, 1080, 96, {0, 30, 367 - 47, 364}},
      // 5 x 48 / 96 = 2.5 rounds to 2 (half to even): the right limit is 998.
      {"2.5 rounds down: fits", true, 631, 10, 0, 20, 367, 364, 1000, 1080, 48, {631, 30, 367, 364}},
      {"2.5 rounds down: moves", true, 632, 10, 0, 20, 367, 364, 1000, 1080, 48, {265, 30, 367, 364}},
      // 28 x 36 / 96 = 10.5 rounds to 10: the bottom limit is 590.
      {"10.5 rounds down: fits", true, 0, 206, 0, 20, 367, 364, 1920, 600, 36, {0, 226, 367, 364}},
      {"10.5 rounds down: goes above", true, 0, 400, 0, 20, 367, 364, 1920, 600, 36, {0, 36, 367, 364}},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message; the EXPECT checks let the remaining rows run.
    SCOPED_TRACE(c.what);
    const TChoosePlace got = ChooseFrmPlace(c.anchor, {c.px, c.py}, c.aw, c.ah, c.w, c.h, c.sw, c.sh, c.ppi);
    EXPECT_EQ(got.Left, c.want.Left);
    EXPECT_EQ(got.Top, c.want.Top);
    EXPECT_EQ(got.Width, c.want.Width);
    EXPECT_EQ(got.Height, c.want.Height);
  }
}

}  // namespace
