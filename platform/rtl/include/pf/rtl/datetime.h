#pragma once
// Date and time as days since 1899-12-30 (the fraction is the time of day).

#include <compare>
#include <cstdint>

namespace pf::rtl {

struct DateTime {
  double value = 0;

  constexpr DateTime() = default;
  constexpr explicit DateTime(double v) : value(v) {}

  friend constexpr auto operator<=>(const DateTime&, const DateTime&) = default;
  friend constexpr bool operator==(const DateTime&, const DateTime&) = default;
  constexpr DateTime operator+(double days) const { return DateTime(value + days); }
  constexpr DateTime operator-(double days) const { return DateTime(value - days); }
  constexpr double operator-(const DateTime& o) const { return value - o.value; }
};

constexpr double msPerDay = 86400000.0;

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// EConvertError("Invalid argument to date encode") / ("Invalid argument to time encode") on bad parts.
DateTime encodeDate(int year, int month, int day);
DateTime encodeTime(int hour, int min, int sec, int msec);
DateTime encodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool tryEncodeDate(int year, int month, int day, DateTime& out);
bool tryEncodeTime(int hour, int min, int sec, int msec, DateTime& out);

void decodeDate(DateTime dt, int& year, int& month, int& day);
// Time of day rounded to the millisecond.
void decodeTime(DateTime dt, int& hour, int& min, int& sec, int& msec);
void decodeDateTime(DateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
int yearOf(DateTime dt);
int monthOf(DateTime dt);
int dayOf(DateTime dt);
int hourOf(DateTime dt);
int minuteOf(DateTime dt);
int secondOf(DateTime dt);
int millisecondOf(DateTime dt);

// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(DateTime dt);

// Local wall-clock time, millisecond resolution.
DateTime now();
DateTime date();  // today at 00:00
DateTime time();  // time of day only
DateTime dateOf(DateTime dt);
DateTime timeOf(DateTime dt);

// Moves by months keeping the time; the day is clipped to the target month's length.
DateTime incMonth(DateTime dt, int months = 1);
DateTime incYear(DateTime dt, int years = 1);
DateTime incDay(DateTime dt, int days = 1);
DateTime incHour(DateTime dt, std::int64_t hours = 1);
DateTime incMinute(DateTime dt, std::int64_t minutes = 1);
DateTime incSecond(DateTime dt, std::int64_t seconds = 1);
DateTime incMilliSecond(DateTime dt, std::int64_t ms = 1);

// Whole units between two moments (absolute value, rounded down).
std::int64_t daysBetween(DateTime a, DateTime b);
std::int64_t hoursBetween(DateTime a, DateTime b);
std::int64_t minutesBetween(DateTime a, DateTime b);
std::int64_t secondsBetween(DateTime a, DateTime b);
std::int64_t millisecondsBetween(DateTime a, DateTime b);

// Milliseconds since 1899-12-30 00:00 (negative dates handled as the time part counting forward).
std::int64_t dateTimeToMs(DateTime dt);
DateTime msToDateTime(std::int64_t ms);

// Conversions to and from Unix time (seconds since 1970-01-01, no time zone applied).
DateTime unixToDateTime(std::int64_t seconds);
std::int64_t dateTimeToUnix(DateTime dt);

}  // namespace pf::rtl
