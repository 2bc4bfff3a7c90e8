#include <gtest/gtest.h>

#include "services/KalvCtrl32Global.h"

TEST(Globals, InitialValues) {
  g_PostgreSQL = true;
  g_Language = "EN";
  InitGlobals();
  EXPECT_FALSE(g_PostgreSQL);
  EXPECT_TRUE(g_EditFormCreated);
  EXPECT_TRUE(g_SingleSelect);
  EXPECT_EQ(g_Language, "RO");
  EXPECT_EQ(g_DBName, "KALVDB2");
  EXPECT_EQ(g_ConnIniName, "DBParams.ini");
  EXPECT_EQ(g_ClientCharset, "utf8");
  EXPECT_EQ(g_UserShortName, "?");
  EXPECT_EQ(g_DoneMarker, "...Done");
  EXPECT_EQ(g_TesterMarker, "???.");
  EXPECT_EQ(g_BigFontSize, 9);
  EXPECT_EQ(g_AmountDecimals, 2);
  EXPECT_EQ(g_ModuleKind, mDate);
  EXPECT_DOUBLE_EQ(g_ScreenScale, 1.0);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(g_PixelSizes[i], i);
  ASSERT_NE(g_ParsingTokens, nullptr);
  EXPECT_EQ(g_ParsingTokens->Count(), 0);
  FreeGlobals();
  EXPECT_EQ(g_ParsingTokens, nullptr);
}

TEST(ResizeHitTest, SmallControlHasCornersOfAThird) {
  const pf::rtl::Point o{100, 50};
  // 20 x 20: corners 6 x 6.
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {100, 50}), 13);
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {105, 55}), 13);
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {106, 55}), 12);
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {119, 50}), 14);
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {100, 69}), 16);
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {119, 69}), 17);
  EXPECT_EQ(ResizeHitTestCode(20, 20, o, {110, 60}), 2);
}

TEST(ResizeHitTest, LargeControlHasTenPixelBands) {
  const pf::rtl::Point o{0, 0};
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {9, 9}), 13);
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {10, 9}), 12);
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {150, 195}), 15);
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {295, 100}), 11);
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {3, 100}), 10);
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {150, 100}), 2);
  EXPECT_EQ(ResizeHitTestCode(300, 200, o, {400, 100}), 2);
}

TEST(MenuCaptions, CodeBlankPaddedToTwo) {
  EXPECT_EQ(MenuCaptionWithCode(7, "Facturi"), " 7 - Facturi");
  EXPECT_EQ(MenuCaptionWithCode(123, "Stocuri"), "123 - Stocuri");
}
