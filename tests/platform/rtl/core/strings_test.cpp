/*
 * Checks the string helpers, the number and boolean conversions, the rectangle arithmetic and the
 * fixed exception texts. Each test calls the functions directly with literal input and shares no
 * state with the others. Positions in strings count from 1, with 0 for not found, and the try...
 * conversions report failure by their result where the plain ones raise EConvertError.
 */
#include "pf/rtl/strings.h"

#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/types.h"

using namespace pf::rtl;

TEST(Strings, TrimRemovesControlCharactersAndBlanks) {
  EXPECT_EQ(trim("\t \r\n a b \x01"), "a b");
  EXPECT_EQ(trimLeft("  x "), "x ");
  EXPECT_EQ(trimRight("  x \n"), "  x");
}

TEST(Strings, AsciiAndUnicodeCase) {
  // upperCase changes ASCII letters only and leaves ş and ţ as they are; the ansi versions fold
  // these as well.
  EXPECT_EQ(upperCase("abcşţ"), "ABCşţ");
  EXPECT_EQ(ansiUpperCase("abcşţăîâ"), "ABCŞŢĂÎÂ");
  EXPECT_EQ(ansiLowerCase("ŞTEFAN"), "ştefan");
  EXPECT_TRUE(sameText("Şcoală", "ŞCOALĂ"));
  EXPECT_FALSE(sameText("abc", "abd"));
  EXPECT_LT(compareText("abc", "ABD"), 0);
  EXPECT_GT(compareText("a_", "AZ"), 0);  // folded to upper case, '_' sorts after letters
  EXPECT_EQ(compareText("", ""), 0);
}

TEST(Strings, PascalPositions) {
  EXPECT_EQ(pos("b", "abcb"), 2u);
  EXPECT_EQ(pos("b", "abcb", 3), 4u);
  EXPECT_EQ(pos("x", "abc"), 0u);
  // An empty search text is never found, unlike with std::string::find, which would give the
  // start.
  EXPECT_EQ(pos("", "abc"), 0u);
  EXPECT_EQ(posText("DEF", "abcdef"), 4u);
  EXPECT_EQ(copy("abcdef", 2, 3), "bcd");
  // A start of 0 counts as 1, a count past the end is cut to what is there, and a start past the
  // end gives an empty string.
  EXPECT_EQ(copy("abcdef", 0, 2), "ab");
  EXPECT_EQ(copy("abcdef", 5, 100), "ef");
  EXPECT_EQ(copy("abcdef", 7, 1), "");
  EXPECT_EQ(copy("abcdef", 3), "cdef");
  std::string s = "abcdef";
  // Removes two characters from position 2, b and c.
  deleteStr(s, 2, 2);
  EXPECT_EQ(s, "adef");
  insertStr("XY", s, 2);
  EXPECT_EQ(s, "aXYdef");
  // A position past the end appends.
  insertStr("!", s, 100);
  EXPECT_EQ(s, "aXYdef!");
  EXPECT_EQ(lastDelimiter("/\\", "a/b\\c.txt"), 4u);
}

TEST(Strings, ReplaceAndQuote) {
  EXPECT_EQ(stringReplace("a.b.c", ".", "::"), "a::b::c");
  // Without rfReplaceAll only the first match is replaced.
  EXPECT_EQ(stringReplace("a.b.c", ".", "", rfNone), "ab.c");
  EXPECT_EQ(stringReplace("<Owner>.T <OWNER>", "<owner>", "KV", rfReplaceAll | rfIgnoreCase), "KV.T KV");
  EXPECT_EQ(quotedStr("it's"), "'it''s'");
  EXPECT_EQ(dequotedStr("'it''s'"), "it's");
  // Text without quotes around it comes back unchanged.
  EXPECT_EQ(dequotedStr("plain"), "plain");
  EXPECT_EQ(splitString("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(isValidIdent("_a1"));
  EXPECT_FALSE(isValidIdent("1a"));
  EXPECT_FALSE(isValidIdent("a b"));
  EXPECT_TRUE(isValidIdent("a.b", true));
  // Dots are allowed only between names, so a trailing one is refused even in this mode.
  EXPECT_FALSE(isValidIdent("a.", true));
}

TEST(Strings, Utf8CountsCodePoints) {
  // ş and ţ take two bytes each, so the five bytes count as three characters.
  EXPECT_EQ(utf8::length("şţa"), 3u);
  EXPECT_EQ(utf8::left("şţa", 2), "şţ");
  EXPECT_EQ(utf8::truncate("ab", 5), "ab");
  EXPECT_TRUE(utf8::isValid("ăâ€😀"));
  EXPECT_FALSE(utf8::isValid("\xC3"));
  EXPECT_FALSE(utf8::isValid("\xC0\x80"));  // overlong
  EXPECT_FALSE(utf8::isValid("\xED\xA0\x80"));  // surrogate
  EXPECT_EQ(utf8::fromCodePoint(0x1F600), "😀");
  EXPECT_EQ(utf8::toUtf32("aş"), U"aş");
}

// Blanks are accepted before the number but not after it. Hexadecimal input is taken as a 32-bit
// pattern, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit and fails. Decimal input must fit
// the signed range: 2147483647 passes and 2147483648 does not.
TEST(Strings, IntegerConversionTable) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"12", true, 12},          {" 12", true, 12},         {"-7", true, -7},   {"+7", true, 7},
      {"$1F", true, 31},         {"0x1f", true, 31},        {"-$10", true, -16}, {"$FFFFFFFF", true, -1},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
      {"12 ", false, 0},         {"", false, 0},            {"1.5", false, 0},  {"2147483648", false, 0},
      {"$", false, 0},           {"$100000000", false, 0},  {"abc", false, 0},  {"-", false, 0},
  };
  for (const auto& c : cases) {
    int v = 0;
    EXPECT_EQ(tryStrToInt(c.text, v), c.ok) << c.text;
    // The value is compared only after a success; the table makes no promise about v after a
    // failure.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  std::int64_t big;
  EXPECT_TRUE(tryStrToInt64("9223372036854775807", big));
  EXPECT_FALSE(tryStrToInt64("9223372036854775808", big));
  EXPECT_EQ(strToIntDef("x", 5), 5);
}

TEST(Strings, IntegerErrorsCarryTheText) {
  try {
    strToInt("12 ");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12 ' is not a valid integer value");
  }
  EXPECT_THROW(strToInt64("9223372036854775808"), EConvertError);
}

TEST(Strings, HexAndBool) {
  EXPECT_EQ(intToHex(255, 4), "00FF");
  // The default width follows the type of the argument: 8 digits for an int, 16 for a 64-bit
  // integer.
  EXPECT_EQ(intToHex(-1), "FFFFFFFF");
  EXPECT_EQ(intToHex(std::int64_t{-1}), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(intToStr(-42), "-42");
  // True is written as -1, but reading accepts each of the listed nonzero numbers as true.
  EXPECT_EQ(boolToStr(true), "-1");
  EXPECT_EQ(boolToStr(false), "0");
  EXPECT_EQ(boolToStr(true, true), "True");
  struct Case {
    const char* text;
    bool ok, value;
  } cases[] = {{"0", true, false}, {"1", true, true},    {"-1", true, true},  {"7", true, true},
               {"true", true, true}, {"FALSE", true, false}, {"yes", false, false}, {"", false, false}};
  for (const auto& c : cases) {
    bool b = false;
    EXPECT_EQ(tryStrToBool(c.text, b), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(b, c.value) << c.text;
    }
  }
  EXPECT_THROW(strToBool("yes"), EConvertError);
}

TEST(Geometry, RectIsHalfOpen) {
  // Left and top belong to the rectangle, right and bottom do not, so the width is 20 - 10 = 10
  // and x = 20 is already outside.
  Rect r(10, 10, 20, 30);
  EXPECT_EQ(r.width(), 10);
  EXPECT_TRUE(r.contains(Point(10, 10)));
  EXPECT_FALSE(r.contains(Point(20, 10)));
  EXPECT_FALSE(r.contains(Point(10, 30)));
  // The larger left and top and the smaller right and bottom: max(10, 15), max(10, 0), min(20,
  // 40), min(30, 15).
  EXPECT_EQ(r.intersect(Rect(15, 0, 40, 15)), Rect(15, 10, 20, 15));
  EXPECT_TRUE(r.intersect(Rect(20, 10, 30, 30)).isEmpty());  // touching edges do not overlap
  EXPECT_EQ(r.unite(Rect(0, 0, 5, 5)), Rect(0, 0, 20, 30));
  // An empty rectangle adds nothing; taken as a point at the origin it would stretch the result to
  // (0, 0, 20, 30).
  EXPECT_EQ(r.unite(Rect()), r);
  // Each side moves outwards, 1 across and 2 down, so the width grows by 2 and the height by 4.
  EXPECT_EQ(r.inflate(1, 2), Rect(9, 8, 21, 32));
  EXPECT_EQ(r.offset(-10, 5), Rect(0, 15, 10, 35));
}

// The texts are compared in full, so a change of wording in an exception class has to be made here
// too.
TEST(Exceptions, FixedTexts) {
  EXPECT_STREQ(EAbort().what(), "Operation aborted");
  EXPECT_STREQ(ERangeError().what(), "Range check error");
  EXPECT_STREQ(EIntOverflow().what(), "Integer overflow");
  EXPECT_STREQ(EFOpenError("a.txt", "No such file or directory").what(),
               "Cannot open file \"a.txt\". No such file or directory");
  EXPECT_THROW(pf::rtl::abort(), EAbort);
  Exception e("x", 7);
  EXPECT_EQ(e.helpContext(), 7);
}
