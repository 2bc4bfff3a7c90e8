#include "pf/rtl/color.h"

#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

TEST(Color, RedIsInTheLowByte) {
  EXPECT_EQ(rgb(0xFA, 0xDD, 0x85), 0x85DDFA);
  EXPECT_EQ(red(0x85DDFA), 0xFA);
  EXPECT_EQ(blue(0x85DDFA), 0x85);
}

TEST(Color, SystemColoursResolveThroughTheTable) {
  EXPECT_EQ(colorToRGB(clBtnFace), 0xF0F0F0);
  EXPECT_EQ(colorToRGB(clHighlight), 0xD77800);
  EXPECT_EQ(colorToRGB(clInfoBk), 0xE1FFFF);
  EXPECT_EQ(colorToRGB(clHotLight), 0xCC6600);
  EXPECT_EQ(colorToRGB(clRed), clRed);
  EXPECT_EQ(colorToRGB(clNone), clNone);
  EXPECT_LT(clBtnFace, 0);
}

TEST(Color, IdentsFirstRegistrationWins) {
  EXPECT_EQ(colorToIdent(0xC0C0C0), "clSilver");  // clLtGray shares the value
  EXPECT_EQ(identToColor("CLLTGRAY"), 0xC0C0C0);
  registerColorIdents({{"clPaperTest", 0x123456}, {"clPaperTest", 0x654321}, {"clOtherTest", 0x123456}});
  EXPECT_EQ(identToColor("clpapertest"), 0x123456);
  EXPECT_EQ(colorToIdent(0x123456), "clPaperTest");
  EXPECT_EQ(identToColor("clOtherTest"), 0x123456);
  EXPECT_EQ(colorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(colorToString(0x010203), "66051");
  EXPECT_EQ(stringToColor("$00FFFFFF"), clWhite);
  EXPECT_EQ(stringToColor("clWindow"), clWindow);
  EXPECT_THROW(stringToColor("clNoSuchColour"), EConvertError);
}
