/*
 * Tests the arithmetic on numbers typed as text. EvalExpression computes an expression and reports
 * through two flags, ReadNumberText brings a single number into a standard form, and the remaining
 * functions round values or write them back. Reading and writing follow the shared format
 * settings, so the CalcTest fixture sets a decimal comma and a thousands dot before each test and
 * restores the old settings afterwards.
 */
#include <gtest/gtest.h>

#include "pf/rtl/format.h"
#include "services/KalvCalc.h"

namespace {

struct Outcome {
  double value;
  bool error;
  bool mulDiv;
};

// Both flags start as false on each call, because EvalExpression does not clear an error that is
// already set.
Outcome eval(const std::string& text) {
  bool error = false, mulDiv = false;
  const double v = EvalExpression(text, error, mulDiv);
  return {v, error, mulDiv};
}

}  // namespace

class CalcTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The settings are changed through a reference, so the copy must be taken first; otherwise
    // TearDown would leave the changes in place for later tests.
    saved_ = pf::rtl::formatSettings();
    pf::rtl::formatSettings().decimalSeparator = ',';
    pf::rtl::formatSettings().thousandSeparator = '.';
  }
  void TearDown() override { pf::rtl::formatSettings() = saved_; }
  pf::rtl::FormatSettings saved_;
};

TEST_F(CalcTest, ValuesOfTypedExpressions) {
  // 8/-2*-1 runs from left to right: -4, then 4. 2(3) gives 23, as if the digits stood side by
  // side, and not 6. 2+ gives 2 and *5 gives 0, as though the missing operand were 0.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2+3*4", 14}, {"(2+3)*4", 20}, {"8/-2*-1", 4},   {"5--3", 8},  {"5+-3", 2},     {"1.234,5*2", 2469},
      {"1.5", 1.5},  {"2(3)", 23},    {"2+", 2},        {"*5", 0},    {" 1 + 2 ", 3},  {"", 0},
      {"((1+1)*(2+1))/4", 1.5},       {"-3*2", -6},     {"10/4", 2.5}, {"1-2*3", -5},
      {"2*3.3333", 6.6666},           {"1.234.567+1", 1234568},       {"12.5-0.500", 12},
  };
  for (const Case& c : cases) {
    const Outcome o = eval(c.text);
    EXPECT_FALSE(o.error) << c.text;
    EXPECT_DOUBLE_EQ(o.value, c.value) << c.text;
  }
}

// What a user types or pastes where a number is expected, as every number reader takes it: a "." separates
// thousands only in whole groups, else it is the decimal point; anything else does not read.
TEST_F(CalcTest, NumbersReadAsTypedOrPasted) {
  // 1.234 has a whole group of three after the dot and reads as 1234, while 12.5 and 1.2345 do
  // not, so their dot is the decimal point. 0.500 reads as 0,5 although three digits follow the
  // dot.
  struct Case {
    const char* text;
    const char* number;  // nullptr: does not read
  } cases[] = {
      {"12.5", "12,5"},     {"3.75", "3,75"},    {"1234.56", "1234,56"}, {"1.234", "1234"},
      {"1.234,5", "1234,5"}, {"1.234.567", "1234567"}, {"0.500", "0,5"}, {"1.2345", "1,2345"},
      {"-1234567890123.4567", "-1234567890123,4567"}, {"12,5", "12,5"}, {" +7 ", "7"}, {"-0", "0"},
      {".5", "0,5"},        {"1,5E3", "1,5E3"},  {"007", "7"},
      {"20.5.3", nullptr},  {"20,5,3", nullptr}, {"abc", nullptr},      {"", nullptr},
      {"1.234.5", nullptr}, {"1,234.5", nullptr}, {"1 2", nullptr},     {"-", nullptr},
      {"1E", nullptr},
  };
  for (const Case& c : cases) {
    // The marker text shows that a failed read leaves the output argument untouched.
    std::string number = "untouched";
    const bool read = ReadNumberText(c.text, number);
    EXPECT_EQ(read, c.number != nullptr) << c.text;
    EXPECT_EQ(number, c.number ? c.number : "untouched") << c.text;
  }
}

// Settings that write a decimal point: the comma only separates whole groups.
TEST_F(CalcTest, NumbersReadUnderDecimalPointSettings) {
  pf::rtl::formatSettings().decimalSeparator = '.';
  pf::rtl::formatSettings().thousandSeparator = ',';
  // The comma gets no second meaning here: 12,5 is no whole group and fails, whereas 12.5 reads
  // under the comma settings.
  struct Case {
    const char* text;
    const char* number;  // nullptr: does not read
  } cases[] = {{"1,234.5", "1234.5"}, {"12.5", "12.5"}, {"1,234", "1234"}, {"12,5", nullptr}, {"1.2.3", nullptr}};
  for (const Case& c : cases) {
    std::string number = "untouched";
    EXPECT_EQ(ReadNumberText(c.text, number), c.number != nullptr) << c.text;
    EXPECT_EQ(number, c.number ? c.number : "untouched") << c.text;
  }
}

TEST_F(CalcTest, QuotientIsWrittenBackWithTenDecimals) {
  // The quotient is cut to 0,3333333333 before the multiplication, so the result is 0.9999999999
  // and not 1.
  const Outcome o = eval("1/3*3");
  EXPECT_FALSE(o.error);
  EXPECT_DOUBLE_EQ(o.value, 0.9999999999);
}

TEST_F(CalcTest, BadExpressionsSetTheErrorAndGiveZero) {
  // A missing right operand is an error after * although 2+ is accepted, and division by zero sets
  // the flag instead of giving infinity.
  for (const char* text : {"2*", "2**3", "4/0", "(2+3", "2+3)", "/5", "2*/3", "abc", "1,2,3+1", "2--", "20.5.3+1"}) {
    const Outcome o = eval(text);
    EXPECT_TRUE(o.error) << text;
    EXPECT_EQ(o.value, 0) << text;
  }
}

TEST_F(CalcTest, ErrorFlagIsOnlyEverSet) {
  // An error set beforehand makes even a valid expression give 0, so callers must clear it before
  // each new expression. The other flag is reset by the call.
  bool error = true, mulDiv = true;
  EXPECT_EQ(EvalExpression("2+3", error, mulDiv), 0);
  EXPECT_TRUE(error);
  EXPECT_FALSE(mulDiv);
}

TEST_F(CalcTest, MultiplicationFlag) {
  EXPECT_TRUE(eval("2*3").mulDiv);
  // An operation inside brackets sets the flag too.
  EXPECT_TRUE(eval("(6/2)").mulDiv);
  EXPECT_FALSE(eval("2+3").mulDiv);
}

TEST_F(CalcTest, NumbersWrittenBack) {
  EXPECT_EQ(CalcNumberToText(5), "5");
  EXPECT_EQ(CalcNumberToText(-4), "-4");
  EXPECT_EQ(CalcNumberToText(2.5), "2,5");
  EXPECT_EQ(CalcNumberToText(1.0 / 3), "0,3333333333");
  // Negative zero loses its sign.
  EXPECT_EQ(CalcNumberToText(-0.0), "0");
}

TEST(RoundHalfAwayFromZero, Halves) {
  EXPECT_EQ(RoundHalfAwayFromZero(2.5), 3);
  EXPECT_EQ(RoundHalfAwayFromZero(-2.5), -3);
  EXPECT_EQ(RoundHalfAwayFromZero(0.49999), 0);
  EXPECT_EQ(RoundHalfAwayFromZero(-0.5), -1);
  EXPECT_EQ(RoundHalfAwayFromZero(1.2), 1);
}

TEST(RoundToDecimals, Cases) {
  struct Case {
    double x;
    int decimals;
    double expected;
  };
  // 3.25, 12345.5 and 123456789.125 are exact halves in binary, while 1.005, like 2.675, is stored
  // slightly below its half.
  const Case cases[] = {
      {2.675, 2, 2.68},       // stored just below the half: the nudge rounds it as typed
      {-2.675, 2, -2.68},     // halves go away from zero on both sides
      {1.005, 2, 1.01},       {3.25, 1, 3.3},     {3.24, 1, 3.2},   {12345.5, 0, 12346},
      {-0.5, 0, -1},          {5e-11, 2, 0},      {-5e-11, 4, 0},   {7.0, 3, 7.0},
      {123456789.125, 2, 123456789.13},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.decimals), c.expected) << c.x << " " << c.decimals;
}

TEST_F(CalcTest, ALongSumNeedsNoDeepStack) {
  std::string text = "1";
  // Evaluation that nested one call per plus sign would go about 100000 levels deep.
  for (int i = 1; i < 100000; ++i) text += "+1";
  const Outcome o = eval(text);
  EXPECT_FALSE(o.error);
  EXPECT_DOUBLE_EQ(o.value, 100000);
  // The fault stands at the very end, so it must be reported after the whole long sum has been
  // read.
  const Outcome bad = eval(text + "+x");
  EXPECT_TRUE(bad.error);
}
