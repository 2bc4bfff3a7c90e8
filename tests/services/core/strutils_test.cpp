/*
 * Pins down the edge cases of the string helpers: missing or empty markers, values wider than the
 * padding, and the length limit that separates RemoveChar from StripChar.
 */
#include <gtest/gtest.h>

#include <string>

#include "pf/rtl/exceptions.h"
#include "services/KalvStrUtils.h"
#include "services/KalvUtils.h"

// An empty start marker cuts from the beginning and an empty end marker cuts to the end. A start
// marker that is not found leaves the text untouched.
TEST(CutBetween, TableOfMarkers) {
  struct Case {
    const char* text;
    const char* start;
    const char* end;
    const char* result;
    const char* rest;
  } cases[] = {
      {"a[b]c", "[", "]", "b", "ac"},
      {"a[b]c", "[", "", "b]c", "a"},
      {"a[b]c", "", "]", "a[b", "c"},
      {"a[b]c", "[", "#", "b]c", "b]c"},
      {"a[b]c", "{", "]", "", "a[b]c"},
      {"a[b]c", "", "#", "", "a[b]c"},
      {"x<<k>>y<<z>>", "<<", ">>", "k", "xy<<z>>"},
  };
  for (const Case& c : cases) {
    // CutBetween edits its argument, so each case needs a fresh copy.
    std::string s = c.text;
    EXPECT_EQ(CutBetween(s, c.start, c.end), c.result) << c.text << " " << c.start << " " << c.end;
    EXPECT_EQ(s, c.rest) << c.text << " " << c.start << " " << c.end;
  }
}

TEST(StrUtils, TrimBothRemovesBlanksAndControls) {
  EXPECT_EQ(TrimBoth("\t  ab c \r\n"), "ab c");
  EXPECT_EQ(TrimBoth(""), "");
}

TEST(StrUtils, PaddingNeverTruncates) {
  EXPECT_EQ(PadIntLeft(7, 3, '0'), "007");
  EXPECT_EQ(PadIntLeft(1234, 3, '0'), "1234");
  // Zeros go before the sign: "-5" fills two of the four places.
  EXPECT_EQ(PadIntLeft(-5, 4, '0'), "00-5");
  EXPECT_EQ(PadNumberLeft(7, 3, '0'), "007");
  EXPECT_EQ(PadNumberLeft(1234, 3, '0'), "1234");
}

TEST(StrUtils, RemoveCharKeepsTheOldLengthLimitStripCharDoesNot) {
  EXPECT_EQ(RemoveChar('a', ""), "");
  EXPECT_EQ(RemoveChar('.', "1.234.5"), "12345");
  // 255 characters is the longest input accepted; one more raises.
  EXPECT_NO_THROW(RemoveChar('x', std::string(255, 'y')));
  EXPECT_THROW(RemoveChar('x', std::string(256, 'y')), pf::rtl::ERangeError);
  EXPECT_EQ(StripChar('y', std::string(300, 'y') + "z"), "z");
}
