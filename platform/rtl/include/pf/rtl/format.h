#pragma once
// Locale-independent number and date formatting through one process-wide FormatSettings.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "pf/rtl/datetime.h"

namespace pf::rtl {

struct FormatSettings {
  char decimalSeparator = ',';
  char thousandSeparator = '.';
  char dateSeparator = '.';
  char timeSeparator = ':';
  char listSeparator = ';';
  std::string shortDateFormat = "dd/mm/yyyy";
  std::string longDateFormat = "dd mmmm yyyy";
  std::string shortTimeFormat = "hh:nn";
  std::string longTimeFormat = "hh:nn:ss";
  std::string timeAMString = "AM";
  std::string timePMString = "PM";
  std::array<std::string, 12> shortMonthNames{"ian", "feb", "mar", "apr", "mai", "iun",
                                              "iul", "aug", "sep", "oct", "noi", "dec"};
  std::array<std::string, 12> longMonthNames{"ianuarie", "februarie", "martie",     "aprilie",   "mai",       "iunie",
                                             "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};
  // Index 0 = Sunday.
  std::array<std::string, 7> shortDayNames{"dum", "lun", "mar", "mie", "joi", "vin", "sam"};
  std::array<std::string, 7> longDayNames{"duminica", "luni", "marti", "miercuri", "joi", "vineri", "sambata"};
  int twoDigitYearCenturyWindow = 50;
  std::string currencyString = "lei";
  int currencyDecimals = 2;
};

// The process-wide settings (start-up values above; never read from the system).
FormatSettings& formatSettings();
// '.' decimal separator, no thousands, "yyyy-mm-dd" and "hh:nn:ss": for machine-readable texts.
const FormatSettings& invariantFormatSettings();

// One argument of format().
class FormatArg {
public:
  enum class Kind { Int, UInt, Float, String, Pointer, Bool };

  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
  FormatArg(T v) : kind_(Kind::Int), i_(v), wide_(sizeof(T) > 4) {}  // NOLINT
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
  FormatArg(T v) : kind_(Kind::UInt), u_(v), wide_(sizeof(T) > 4) {}  // NOLINT
  FormatArg(bool b) : kind_(Kind::Bool), i_(b) {}                      // NOLINT
  FormatArg(double v) : kind_(Kind::Float), d_(v) {}                   // NOLINT
  FormatArg(float v) : kind_(Kind::Float), d_(v) {}                    // NOLINT
  FormatArg(const std::string& s) : kind_(Kind::String), s_(s) {}     // NOLINT
  FormatArg(std::string_view s) : kind_(Kind::String), s_(s) {}       // NOLINT
  FormatArg(const char* s) : kind_(Kind::String), s_(s ? s : "") {}   // NOLINT
  FormatArg(const void* p) : kind_(Kind::Pointer), p_(p) {}           // NOLINT
  FormatArg(std::nullptr_t) : kind_(Kind::Pointer) {}                  // NOLINT

  Kind kind() const { return kind_; }
  std::int64_t intValue() const { return i_; }
  std::uint64_t uintValue() const { return u_; }
  bool wide() const { return wide_; }
  double floatValue() const { return d_; }
  std::string_view stringValue() const { return s_; }
  const void* pointerValue() const { return p_; }

private:
  Kind kind_;
  std::int64_t i_ = 0;
  std::uint64_t u_ = 0;
  bool wide_ = false;
  double d_ = 0;
  std::string_view s_;
  const void* p_ = nullptr;
};

// Pascal Format: %[index:][-][width][.prec]type with d u x s f n e g m p and %%; width and prec may be '*'.
// Extra arguments are ignored; a missing or mismatched one raises
// EConvertError("Format '<fmt>' invalid or incompatible with argument").
std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args,
                       const FormatSettings& fs = formatSettings());
template <class... A>
std::string format(std::string_view fmt, const A&... args) {
  const std::array<FormatArg, sizeof...(A)> list{FormatArg(args)...};
  return formatArgs(fmt, list);
}

enum class FloatFormat { General, Exponent, Fixed, Number, Currency };

// 15 significant digits, shortest form, no trailing zeros.
std::string floatToStr(double v, const FormatSettings& fs = formatSettings());
std::string floatToStrF(double v, FloatFormat format, int precision, int digits,
                        const FormatSettings& fs = formatSettings());
// Pascal FormatFloat: sections "pos;neg;zero", 0 and # placeholders, '.', ',', E+/E-, quoted literals;
// decimal rounding halves away from zero.
std::string formatFloat(std::string_view fmt, double v, const FormatSettings& fs = formatSettings());
// Optional blanks, sign, digits with the settings' decimal separator, optional exponent;
// EConvertError("'<s>' is not a valid floating point value").
double strToFloat(std::string_view s, const FormatSettings& fs = formatSettings());
double strToFloatDef(std::string_view s, double def, const FormatSettings& fs = formatSettings());
bool tryStrToFloat(std::string_view s, double& out, const FormatSettings& fs = formatSettings());

// Pascal FormatDateTime (d..dddddd m..mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm c / : and quotes;
// m right after an hour means minutes; other characters are literal).
std::string formatDateTime(std::string_view fmt, DateTime dt, const FormatSettings& fs = formatSettings());
// Short date + ' ' + long time; the time is left out when it is midnight.
std::string dateTimeToStr(DateTime dt, const FormatSettings& fs = formatSettings());
std::string dateToStr(DateTime dt, const FormatSettings& fs = formatSettings());
std::string timeToStr(DateTime dt, const FormatSettings& fs = formatSettings());
// Parse in the order of ShortDateFormat with DateSeparator (two parts: the current year).
// EConvertError("'<s>' is not a valid date") / "... valid time" / "... valid date and time".
DateTime strToDate(std::string_view s, const FormatSettings& fs = formatSettings());
DateTime strToDateDef(std::string_view s, DateTime def, const FormatSettings& fs = formatSettings());
bool tryStrToDate(std::string_view s, DateTime& out, const FormatSettings& fs = formatSettings());
DateTime strToTime(std::string_view s, const FormatSettings& fs = formatSettings());
bool tryStrToTime(std::string_view s, DateTime& out, const FormatSettings& fs = formatSettings());
DateTime strToDateTime(std::string_view s, const FormatSettings& fs = formatSettings());
DateTime strToDateTimeDef(std::string_view s, DateTime def, const FormatSettings& fs = formatSettings());
bool tryStrToDateTime(std::string_view s, DateTime& out, const FormatSettings& fs = formatSettings());

// Pascal Round: ties to even. EIntOverflow when the result does not fit.
std::int64_t round(double v);
std::int64_t roundHalfAway(double v);
std::int64_t trunc(double v);
// (a * b) / c rounded to nearest, halves away from zero; -1 when c is 0.
int mulDiv(int a, int b, int c);

}  // namespace pf::rtl
