/*
 * Converts between calendar fields, Unix seconds and DateTime, a double whose whole part counts
 * days from 1899-12-30 and whose fraction is the time of day. The fraction is a magnitude even
 * before day 0, so -1.25 means 1899-12-29 06:00, not 1899-12-28 18:00. Arithmetic on the raw
 * double would therefore go wrong across day 0, so decoding, shifting by fixed units and
 * differences work on a linear millisecond count, with dateTimeToMs and msToDateTime as the two
 * ends of that path. The try forms of encoding report a bad field by returning false, the plain
 * ones by throwing EConvertError.
 */
#include "pf/rtl/datetime.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "pf/rtl/exceptions.h"

namespace pf::rtl {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kUnixEpochDays = 25569;  // 1970-01-01 counted from 1899-12-30

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years start in March here, which puts the leap day last and lets one formula give the month
  // offsets. January 1970 is month 10 of 1969.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is
  // 0.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil: the same March-based years, with January and February moved back into
// the following calendar year at the end.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The leap days are taken out before dividing by 365, otherwise the last days of a long cycle
  // would spill into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

// The fraction is added even when the day is negative: -1.25 gives -86400000 + 21600000 =
// -64800000.
std::int64_t dateTimeToMs(DateTime dt) {
  double days = std::trunc(dt.value);
  double frac = std::fabs(dt.value - days);
  return static_cast<std::int64_t>(days) * kMsPerDay + static_cast<std::int64_t>(std::llround(frac * kMsPerDay));
}

DateTime msToDateTime(std::int64_t ms) {
  // Rounds down, not toward zero, so that timeMs stays within 0 to 86399999. For -64800000 the day
  // is -1 and the rest 21600000, which goes back out as -1 - 0.25.
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  std::int64_t timeMs = ms - days * kMsPerDay;
  double t = static_cast<double>(timeMs) / kMsPerDay;
  return DateTime(days >= 0 ? static_cast<double>(days) + t : static_cast<double>(days) - t);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// On failure out is left as it was. The day check covers leap years, so 1900-02-29 is refused and
// 2000-02-29 accepted.
bool tryEncodeDate(int year, int month, int day, DateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
  out = DateTime(static_cast<double>(daysFromCivil(year, month, day) + kUnixEpochDays));
  return true;
}

// The result is below 1, since hour 24 and second 60 are refused; 06:00 gives 0.25.
bool tryEncodeTime(int hour, int min, int sec, int msec, DateTime& out) {
  if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
  out = DateTime(static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / kMsPerDay);
  return true;
}

DateTime encodeDate(int year, int month, int day) {
  DateTime r;
  if (!tryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

DateTime encodeTime(int hour, int min, int sec, int msec) {
  DateTime r;
  if (!tryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

DateTime encodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  DateTime d = encodeDate(year, month, day);
  DateTime t = encodeTime(hour, min, sec, msec);
  // The time moves the value away from zero on either side of day 0, as dateTimeToMs expects.
  return d.value >= 0 ? DateTime(d.value + t.value) : DateTime(d.value - t.value);
}

// Rounds to whole milliseconds before splitting, so a time within half a millisecond of midnight
// carries into the next day instead of showing as hour 24.
void decodeDateTime(DateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
  std::int64_t ms = dateTimeToMs(dt);
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  std::int64_t t = ms - days * kMsPerDay;
  civilFromDays(days - kUnixEpochDays, year, month, day);
  msec = static_cast<int>(t % 1000);
  t /= 1000;
  sec = static_cast<int>(t % 60);
  t /= 60;
  min = static_cast<int>(t % 60);
  hour = static_cast<int>(t / 60);
}

void decodeDate(DateTime dt, int& year, int& month, int& day) {
  int h, n, s, z;
  decodeDateTime(dt, year, month, day, h, n, s, z);
}

void decodeTime(DateTime dt, int& hour, int& min, int& sec, int& msec) {
  int y, m, d;
  decodeDateTime(dt, y, m, d, hour, min, sec, msec);
}

#define PF_PART(fn, field)                 \
  int fn(DateTime dt) {                    \
    int y, m, d, h, n, s, z;               \
    decodeDateTime(dt, y, m, d, h, n, s, z); \
    return field;                          \
  }
PF_PART(yearOf, y)
PF_PART(monthOf, m)
PF_PART(dayOf, d)
PF_PART(hourOf, h)
PF_PART(minuteOf, n)
PF_PART(secondOf, s)
PF_PART(millisecondOf, z)
#undef PF_PART

int dayOfWeek(DateTime dt) {
  std::int64_t ms = dateTimeToMs(dt);
  std::int64_t days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  // 1899-12-30 was a Saturday.
  std::int64_t w = (days + 6) % 7;
  // The remainder takes the sign of the dividend. Day -10 gives -4, moved to 3, and so returns 4,
  // a Wednesday; Sunday is 1 and Saturday 7.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

DateTime now() {
  using namespace std::chrono;
  auto tp = system_clock::now();
  auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count();
  time_t secs = static_cast<time_t>(ms / 1000);
  struct tm local {};
  localtime_r(&secs, &local);
  // Adds the zone's offset for this very moment, daylight saving included, so the result is local
  // wall-clock time.
  std::int64_t localMs = (static_cast<std::int64_t>(secs) + local.tm_gmtoff) * 1000 + ms % 1000;
  return msToDateTime(localMs + kUnixEpochDays * kMsPerDay);
}

DateTime date() { return dateOf(now()); }
DateTime time() { return timeOf(now()); }
DateTime dateOf(DateTime dt) { return DateTime(std::trunc(dt.value)); }
DateTime timeOf(DateTime dt) { return DateTime(std::fabs(dt.value - std::trunc(dt.value))); }

DateTime incMonth(DateTime dt, int months) {
  int y, m, d;
  decodeDate(dt, y, m, d);
  // Counts months from year 0 so that years carry by division. A result outside the years 1 to
  // 9999 makes encodeDate throw.
  int total = y * 12 + (m - 1) + months;
  int ny = total / 12, nm = total % 12 + 1;
  // The day is cut to the length of the target month: 31 January 2024 plus one month is 29
  // February.
  if (d > daysInMonth(ny, nm)) d = daysInMonth(ny, nm);
  DateTime nd = encodeDate(ny, nm, d);
  DateTime t = timeOf(dt);
  return nd.value >= 0 ? DateTime(nd.value + t.value) : DateTime(nd.value - t.value);
}

DateTime incYear(DateTime dt, int years) { return incMonth(dt, years * 12); }
// Goes through milliseconds so that crossing day 0 works: -1.25 plus 2 days is 1.25, where adding
// to the double would give 0.75.
DateTime incDay(DateTime dt, int days) { return msToDateTime(dateTimeToMs(dt) + std::int64_t(days) * kMsPerDay); }
DateTime incHour(DateTime dt, std::int64_t hours) { return msToDateTime(dateTimeToMs(dt) + hours * 3600000); }
DateTime incMinute(DateTime dt, std::int64_t minutes) { return msToDateTime(dateTimeToMs(dt) + minutes * 60000); }
DateTime incSecond(DateTime dt, std::int64_t seconds) { return msToDateTime(dateTimeToMs(dt) + seconds * 1000); }
DateTime incMilliSecond(DateTime dt, std::int64_t ms) { return msToDateTime(dateTimeToMs(dt) + ms); }

std::int64_t millisecondsBetween(DateTime a, DateTime b) { return std::llabs(dateTimeToMs(a) - dateTimeToMs(b)); }
// Counts complete units and drops the rest, whatever the order of a and b. From 23:00 to 01:00 the
// next day is 0 days.
std::int64_t secondsBetween(DateTime a, DateTime b) { return millisecondsBetween(a, b) / 1000; }
std::int64_t minutesBetween(DateTime a, DateTime b) { return millisecondsBetween(a, b) / 60000; }
std::int64_t hoursBetween(DateTime a, DateTime b) { return millisecondsBetween(a, b) / 3600000; }
std::int64_t daysBetween(DateTime a, DateTime b) { return millisecondsBetween(a, b) / kMsPerDay; }

// No zone offset is applied in either direction, unlike in now().
DateTime unixToDateTime(std::int64_t seconds) { return msToDateTime((seconds + kUnixEpochDays * 86400) * 1000); }
std::int64_t dateTimeToUnix(DateTime dt) {
  std::int64_t ms = dateTimeToMs(dt) - kUnixEpochDays * kMsPerDay;
  // Rounds down before 1970 too: -500 ms gives second -1, not 0.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

}  // namespace pf::rtl
