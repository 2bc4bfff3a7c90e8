#include <gtest/gtest.h>

#include "pf/rtl/decimal.h"
#include "pf/rtl/exceptions.h"

using pf::rtl::Decimal;
using pf::rtl::RoundMode;

namespace {

struct ParseCase {
  const char* text;
  char sep;
  const char* canonical;
};

TEST(Decimal, ParsesAndPrintsCanonicalText) {
  const ParseCase cases[] = {
      {"0", '.', "0"},
      {"-123.4500", '.', "-123.4500"},
      {" 12,5 ", ',', "12.5"},
      {"12.5", ',', "12.5"},  // "." is always accepted
      {"+0.001", '.', "0.001"},
      {"000042", '.', "42"},
      {"1.5E3", '.', "1500"},
      {"15e-3", '.', "0.015"},
      {"-0.0", '.', "0.0"},
      {".5", '.', "0.5"},
      {"7.", '.', "7"},
      {"-000123.450", '.', "-123.450"},
      {"123456789012345678", '.', "123456789012345678"},  // the longest read in one 64-bit pass
      {"1234567890123456789", '.', "1234567890123456789"},
      {"-0.000000000000000001", '.', "-0.000000000000000001"},
      {"9.99999999999999999", ',', "9.99999999999999999"},
      {"99999999999999999999999999999999999999", '.', "99999999999999999999999999999999999999"},
      {"0.12345678901234567890123456789012345678", '.', "0.12345678901234567890123456789012345678"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decimal::fromString(c.text, c.sep).toString(), c.canonical);
  }
}

TEST(Decimal, RejectsMalformedTextWithConvertError) {
  for (const char* bad : {"", "-", ".", "abc", "1.2.3", "1,2.3", "12 3", "1e", "12-", "100000000000000000000000000000000000000"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Decimal::fromString(bad), pf::rtl::EConvertError);
  }
  try {
    Decimal::fromString("x1");
    FAIL();
  } catch (const pf::rtl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'x1' is not a valid BCD value");
  }
}

// A text is read exactly or not at all: digits past what 38 hold are never rounded away, only zeros may go.
TEST(Decimal, ReadsATextOnlyWhenItHoldsItExactly) {
  for (const char* beyond : {"1234567890123456789012345678901234567.89", "0.000000000000000000000000000000000000001",
                             "1e-40", "123456789012345678901234567890123456789", "9.99999999999999999999999999999999999999",
                             "NaN", "Infinity", "-Infinity"}) {
    SCOPED_TRACE(beyond);
    Decimal d;
    EXPECT_FALSE(Decimal::tryFromString(beyond, d));
    EXPECT_THROW(Decimal::fromString(beyond), pf::rtl::EConvertError);
  }
  EXPECT_EQ(Decimal::fromString("1.50000000000000000000000000000000000000000"), Decimal::fromString("1.5"));
  EXPECT_EQ(Decimal::fromString("12345678901234567890123456789012345678.000").toString(),
            "12345678901234567890123456789012345678");
  EXPECT_EQ(Decimal::fromString("1e-38").toString(), "0.00000000000000000000000000000000000001");
  // A double has no exact decimal text to keep: it is rounded to the scale asked for.
  EXPECT_TRUE(Decimal::fromDouble(1e-40, 38).isZero());
  EXPECT_EQ(Decimal::fromDouble(0.1, 38).toString(), "0.1");
}

TEST(Decimal, ArithmeticIsExact) {
  EXPECT_EQ((Decimal::fromString("0.1") + Decimal::fromString("0.2")).toString(), "0.3");
  EXPECT_EQ((Decimal::fromString("1.10") - Decimal::fromString("2.005")).toString(), "-0.905");
  EXPECT_EQ((Decimal::fromString("-1.5") * Decimal::fromString("2.25")).toString(), "-3.375");
  EXPECT_EQ((Decimal::fromString("10") / Decimal::fromString("4")).toString(), "2.5");
  EXPECT_EQ((Decimal::fromString("1.00") / Decimal::fromString("3")).toString(), "0.33333333333333333333");
  EXPECT_EQ((Decimal::fromString("6.00") / Decimal::fromString("2")).toString(), "3.00");
  EXPECT_THROW(Decimal(1) / Decimal(0), pf::rtl::EConvertError);
  // A product beyond 38 digits gives up fraction digits, never integer digits.
  const Decimal big = Decimal::fromString("12345678901234567890.123456789012345678");
  EXPECT_EQ((big * Decimal(10)).toString(), "123456789012345678901.23456789012345678");
  const Decimal huge = Decimal::fromString("99999999999999999999999999999999999999");
  EXPECT_THROW(huge + Decimal(1), pf::rtl::ERangeError);
}

TEST(Decimal, ComparesByValueAcrossScales) {
  EXPECT_EQ(Decimal::fromString("1.50"), Decimal::fromString("1.5"));
  EXPECT_LT(Decimal::fromString("-2"), Decimal::fromString("-1.99"));
  EXPECT_GT(Decimal::fromString("0.000001"), Decimal(0));
  EXPECT_EQ(Decimal(0), Decimal::fromString("-0.00"));
}

TEST(Decimal, RoundsHalfEvenAndHalfAway) {
  struct C {
    const char* v;
    int scale;
    const char* even;
    const char* away;
  };
  const C cases[] = {
      {"2.345", 2, "2.34", "2.35"}, {"2.355", 2, "2.36", "2.36"}, {"-2.345", 2, "-2.34", "-2.35"},
      {"0.5", 0, "0", "1"},         {"1.5", 0, "2", "2"},         {"2.5", 0, "2", "3"},
      {"7", 2, "7.00", "7.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(Decimal::fromString(c.v).round(c.scale, RoundMode::HalfEven).toString(), c.even);
    EXPECT_EQ(Decimal::fromString(c.v).round(c.scale, RoundMode::HalfAway).toString(), c.away);
  }
}

TEST(Decimal, FitsPrecisionAndScale) {
  struct C {
    const char* v;
    int p, s;
    bool fits;
  };
  const C cases[] = {
      {"12345.67", 7, 2, true}, {"123456.7", 7, 2, false}, {"1.234", 7, 2, false}, {"1.230", 7, 2, true},
      {"-99999.99", 7, 2, true}, {"0", 1, 0, true},        {"0.5", 1, 0, false},   {"10", 1, 0, false},
      {"0.01", 2, 2, true},      {"1", 2, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(Decimal::fromString(c.v).fits(c.p, c.s), c.fits);
  }
}

TEST(Decimal, ConvertsToAndFromDouble) {
  EXPECT_EQ(Decimal::fromDouble(0.1).toString(), "0.1");
  EXPECT_EQ(Decimal::fromDouble(12.345, 2).toString(), "12.35");
  EXPECT_EQ(Decimal::fromDouble(-1e20).toString(), "-100000000000000000000");
  EXPECT_DOUBLE_EQ(Decimal::fromString("-123.4500").toDouble(), -123.45);
  EXPECT_EQ(Decimal::fromString("-123.99").toInt64(), -123);
  EXPECT_EQ(Decimal::fromString("123.4500").precision(), 7);
}

}  // namespace
