#include <gtest/gtest.h>

#include "dialogs/PozaFrm.h"

namespace {

TEST(PozaFit, AJpegIsShownAtTheFirstStepWhoseWindowFitsTheScreenWidth) {
  // 4000 x 3000 with border 5: windows 4030, 2030 and 1030 wide; only the quarter fits 1920.
  EXPECT_EQ(PozaJpegFitStep(4000, 3000, 5, 49, 24, 1920, 1080), 2);
  EXPECT_EQ(PozaJpegFitStep(1000, 800, 5, 49, 24, 1920, 1080), 0);
  EXPECT_EQ(PozaJpegFitStep(3000, 200, 5, 49, 24, 1920, 1080), 1);
  EXPECT_EQ(PozaJpegFitStep(40000, 200, 5, 49, 24, 1920, 1080), 3);  // never fits: the eighth
  int w = 0, h = 0;
  EXPECT_FALSE(PozaFitSize(2000, 1500, 5, 49, 24, 1920, 1080, w, h));
  EXPECT_EQ(w, 1920);       // as wide as the screen
  EXPECT_EQ(h, 1080 - 40);  // higher than the screen: 40 less
  EXPECT_TRUE(PozaFitSize(1000, 750, 5, 49, 24, 1920, 1080, w, h));
  EXPECT_EQ(w, 1030);
  EXPECT_EQ(h, 750 + 10 + 49 + 24 + 20);
}

TEST(PozaPrint, ThePictureKeepsItsProportionsOnThePage) {
  struct Case {
    int w, h, pw, ph;
    pf::rtl::Rect want;
  } cases[] = {
      {100, 50, 2000, 3000, {0, 0, 2000, 1000}},   // smaller and wide: the page width
      {50, 100, 2000, 3000, {0, 0, 1500, 3000}},   // smaller and high: the page height
      {4000, 1000, 2000, 3000, {0, 0, 2000, 500}}, // too wide: reduced to the width
      {1000, 6000, 2000, 3000, {0, 0, 500, 3000}}, // too high: reduced to the height
      {300, 7, 2000, 3000, {0, 0, 2000, 46}},      // truncated, not rounded (46.66)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const pf::rtl::Rect r = PozaPrintRect(c.w, c.h, c.pw, c.ph);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.width(), c.want.width());
    EXPECT_EQ(r.height(), c.want.height());
  }
}

}  // namespace
