#include "pf/rtl/format.h"

#include <clocale>
#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

TEST(Format, PascalFormatTable) {
  EXPECT_EQ(format("%-10s|%5d|%8.1f", "abc", 42, 1234.56), "abc       |   42|  1234,6");
  EXPECT_EQ(format("%s=%d", "a", 1, "extra", 2.5), "a=1");  // extra arguments are ignored
  EXPECT_EQ(format("%.3d|%x|%u", 7, 255, -1), "007|FF|4294967295");
  EXPECT_EQ(format("%1:s %0:s %s", "a", "b"), "b a b");
  EXPECT_EQ(format("%*d|%-*d|", 4, 7, 3, 1), "   7|1  |");
  EXPECT_EQ(format("%n", 1234567.891), "1.234.567,89");
  EXPECT_EQ(format("%.0f|%f", 2.5, -0.125), "3|-0,13");
  EXPECT_EQ(format("%e", 1234.5), "1,23450000000000E+003");
  EXPECT_EQ(format("%g|%g", 0.5, 1e20), "0,5|1E20");
  EXPECT_EQ(format("%.2s|%%", "şţx"), "şţ|%");
  EXPECT_EQ(format("%m", 1234.5), "1.234,50 lei");
  EXPECT_EQ(format("%d", std::int64_t{-9000000000}), "-9000000000");
  EXPECT_EQ(format("%-58s %9d %12.1f %11.1f %10.2f", "KVZ_TABLE", 1200, 45.25, -3.04, 0.005),
            "KVZ_TABLE" + std::string(49, ' ') + "      1200         45,3        -3,0       0,01");
}

TEST(Format, BadFormatsRaiseWithTheFormatText) {
  const char* bad[] = {"%d", "%s %s", "%q", "%"};
  for (const char* f : bad) {
    try {
      format(f, "only");
      ADD_FAILURE() << f;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Format '") + f + "' invalid or incompatible with argument");
    }
  }
  EXPECT_THROW(format("%d", 1.5), EConvertError);
  EXPECT_THROW(format("%f", 1), EConvertError);
}

TEST(Format, FormatFloatTable) {
  struct Case {
    const char* fmt;
    double v;
    const char* expected;
  } cases[] = {
      {"0.0", 12.25, "12,3"},          {"0.0", 0.15, "0,2"},           {"0", 2.5, "3"},
      {"0", -0.4, "0"},                {"0.##########", 1.5, "1,5"},    {"0.##########", 2, "2"},
      {"#,##0.##", 1234.5, "1.234,5"}, {"#,##0.###", 1234567.0, "1.234.567"},
      {"###0", 12345.6, "12346"},      {"#,##0.00", -1234.5, "-1.234,50"}, {"00000", 42, "00042"},
      {"0.00;(0.00);'zero'", -3.14159, "(3,14)"}, {"0.00;(0.00);'zero'", 0.001, "zero"},
      {"0.00E+00", 1234.5, "1,23E+03"}, {"0.0E-0", 0.00012, "1,2E-4"},
      {"'Total: '#,##0", 9876, "Total: 9.876"}, {"#,##0.0##", 1234.5, "1.234,5"}, {"#,##0.0##", 1234.56789, "1.234,568"},
      {"#,##0.0##", 0, "0,0"}, {"#.##", 0.5, ",5"}, {"", 0.1, "0,1"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFloat(c.fmt, c.v), c.expected) << c.fmt << " " << c.v;
}

TEST(Format, FloatToStrAndBack) {
  EXPECT_EQ(floatToStr(12.5), "12,5");
  EXPECT_EQ(floatToStr(0.1 + 0.2), "0,3");
  EXPECT_EQ(floatToStr(-1e-7), "-1E-7");
  EXPECT_EQ(floatToStr(100), "100");
  EXPECT_EQ(floatToStr(123456789012345678.0), "1,23456789012346E17");
  EXPECT_DOUBLE_EQ(strToFloat(" 12,5 "), 12.5);
  EXPECT_DOUBLE_EQ(strToFloat("-1,5e3"), -1500);
  EXPECT_DOUBLE_EQ(strToFloat(",5"), 0.5);
  EXPECT_DOUBLE_EQ(strToFloat("1.5", invariantFormatSettings()), 1.5);
  const char* bad[] = {"1.5", "1,2,3", "", "abc", "1e", "1 000"};
  for (const char* b : bad) {
    try {
      strToFloat(b);
      ADD_FAILURE() << b;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + b + "' is not a valid floating point value");
    }
  }
}

TEST(Format, FormatDateTimeTable) {
  DateTime dt = encodeDateTime(2024, 3, 5, 14, 7, 9, 45);
  struct Case {
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"hh nn:ss:zzz", "14 07:09:045"},
      {"nn:ss:zzz", "07:09:045"},
      {"yyyy-mm-dd hh:nn:ss", "2024-03-05 14:07:09"},
      {"dd.mm.yyyy hh:nn", "05.03.2024 14:07"},
      {"dd.MM.yyyy,ora hh:mm", "05.03.2024,ora 14:07"},
      {"d/m/yy", "5.3.24"},
      {"dddd d mmmm yyyy", "marti 5 martie 2024"},
      {"ddd mmm", "mar mar"},
      {"h:nn am/pm", "2:07 pm"},
      {"hh:nn AMPM", "02:07 PM"},
      {"'yyyy' yyyy \"hh\"", "yyyy 2024 hh"},
      {"c", "05.03.2024 14:07:09"},
      {"ddddd t", "05.03.2024 14:07"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDateTime(c.fmt, dt), c.expected) << c.fmt;
  EXPECT_EQ(dateTimeToStr(encodeDate(2024, 3, 5)), "05.03.2024");
}

TEST(Format, StrToDateFollowsTheShortDateFormat) {
  EXPECT_EQ(strToDate("05.03.2024"), encodeDate(2024, 3, 5));
  EXPECT_EQ(strToDate(" 5.3.2024 "), encodeDate(2024, 3, 5));
  EXPECT_EQ(strToDate("5.3.30"), encodeDate(2030, 3, 5));
  EXPECT_EQ(strToDate("5.3.99"), encodeDate(1999, 3, 5));
  EXPECT_EQ(strToDateTime("05.03.2024 14:07:09"), encodeDateTime(2024, 3, 5, 14, 7, 9, 0));
  EXPECT_EQ(strToTime("2:07 PM"), encodeTime(14, 7, 0, 0));
  EXPECT_EQ(strToDate("2024-03-05", invariantFormatSettings()), encodeDate(2024, 3, 5));
  const char* bad[] = {"31.02.2024", "05/03/2024", "05.03.2024x", "", "5"};
  for (const char* b : bad) {
    try {
      strToDate(b);
      ADD_FAILURE() << b;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + b + "' is not a valid date");
    }
  }
  EXPECT_THROW(strToDateTime("05.03.2024 25:00"), EConvertError);
}

TEST(Format, Rounding) {
  struct Case {
    double v;
    std::int64_t even, away;
  } cases[] = {{0.5, 0, 1}, {1.5, 2, 2}, {2.5, 2, 3}, {-0.5, 0, -1}, {-2.5, -2, -3}, {2.6, 3, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(pf::rtl::round(c.v), c.even) << c.v;
    EXPECT_EQ(roundHalfAway(c.v), c.away) << c.v;
  }
  EXPECT_EQ(pf::rtl::trunc(-2.7), -2);
  EXPECT_EQ(mulDiv(8, 96, 72), 11);
  EXPECT_EQ(mulDiv(3, 1, 2), 2);
  EXPECT_EQ(mulDiv(-3, 1, 2), -2);
  EXPECT_EQ(mulDiv(1, 1, 0), -1);
  EXPECT_THROW(pf::rtl::round(1e300), EIntOverflow);
}

// The UI sets the C locale from the environment; our conversions must not follow it.
TEST(Format, ConversionsIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "ro_RO.UTF-8")) GTEST_SKIP() << "ro_RO.UTF-8 locale not generated";
  EXPECT_EQ(pf::rtl::floatToStr(1.5), "1,5");
  EXPECT_EQ(pf::rtl::formatFloat("#,##0.##", 1234.5), "1.234,5");
  EXPECT_DOUBLE_EQ(pf::rtl::strToFloat("12,25"), 12.25);
  std::setlocale(LC_ALL, saved.c_str());
}
