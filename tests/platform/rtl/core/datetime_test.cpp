#include "pf/rtl/datetime.h"

#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"

using namespace pf::rtl;

TEST(DateTime, EpochAndKnownDays) {
  EXPECT_EQ(encodeDate(1899, 12, 30).value, 0.0);
  EXPECT_EQ(encodeDate(1900, 1, 1).value, 2.0);
  EXPECT_EQ(encodeDate(2000, 1, 1).value, 36526.0);
  EXPECT_EQ(encodeDate(1899, 12, 29).value, -1.0);
  EXPECT_EQ(encodeTime(6, 0, 0, 0).value, 0.25);
}

TEST(DateTime, RoundTripWithMilliseconds) {
  DateTime dt = encodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  int y, m, d, h, n, s, z;
  decodeDateTime(dt, y, m, d, h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2024, 2, 29, 23, 59, 59, 999}));
  decodeDate(DateTime(-1.25), y, m, d);
  decodeTime(DateTime(-1.25), h, n, s, z);
  EXPECT_EQ((std::vector<int>{y, m, d, h}), (std::vector<int>{1899, 12, 29, 6}));
}

TEST(DateTime, InvalidPartsRaise) {
  EXPECT_THROW(encodeDate(2023, 2, 29), EConvertError);
  EXPECT_THROW(encodeTime(24, 0, 0, 0), EConvertError);
  try {
    encodeDate(2023, 13, 1);
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument to date encode");
  }
  DateTime out;
  EXPECT_FALSE(tryEncodeDate(2023, 4, 31, out));
}

TEST(DateTime, CalendarHelpers) {
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_EQ(daysInMonth(2024, 2), 29);
  EXPECT_EQ(dayOfWeek(encodeDate(2024, 1, 7)), 1);  // a Sunday
  EXPECT_EQ(dayOfWeek(encodeDate(1899, 12, 30)), 7);
  EXPECT_EQ(incMonth(encodeDate(2024, 1, 31)), encodeDate(2024, 2, 29));
  EXPECT_EQ(incMonth(encodeDate(2024, 3, 31), -13), encodeDate(2023, 2, 28));
  EXPECT_EQ(incMonth(encodeDateTime(2024, 1, 15, 12, 0, 0, 0), 12), encodeDateTime(2025, 1, 15, 12, 0, 0, 0));
  EXPECT_EQ(daysBetween(encodeDate(2024, 1, 1), encodeDateTime(2024, 1, 3, 23, 0, 0, 0)), 2);
  EXPECT_EQ(secondsBetween(encodeTime(10, 0, 0, 0), encodeTime(10, 1, 1, 500)), 61);
  EXPECT_EQ(unixToDateTime(0), encodeDate(1970, 1, 1));
}

TEST(DateTime, NowIsToday) {
  DateTime n = now();
  EXPECT_EQ(dateOf(n), date());
  EXPECT_GT(n.value, encodeDate(2020, 1, 1).value);
}
