/*
 * Turns numbers, dates and argument lists into text and parses such text back, with separators,
 * names and patterns taken from a FormatSettings. Floating point values are first converted to
 * Decimal10, a string of decimal digits, so that rounding and grouping work on digits instead of
 * binary fractions. Three template walkers build on this: formatArgs for % specifiers, formatFloat
 * for digit pictures, and formatDateTimeInto for dates, which may call itself for patterns from
 * the settings. The try parsers write their output only on success; the other parsers wrap them
 * and throw or return a default. Shared state is the one settings object that formatSettings hands
 * out by reference.
 */
#include "pf/rtl/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

FormatSettings& formatSettings() {
  // One object for the whole process; a change through the reference affects later calls that are
  // given these settings.
  static FormatSettings settings;
  return settings;
}

const FormatSettings& invariantFormatSettings() {
  // Fixed values for text that must not vary with the user's settings; a thousand separator of 0
  // turns grouping off.
  static const FormatSettings settings = [] {
    FormatSettings s;
    s.decimalSeparator = '.';
    s.thousandSeparator = 0;
    s.dateSeparator = '-';
    s.shortDateFormat = "yyyy-mm-dd";
    s.longDateFormat = "yyyy-mm-dd";
    s.shortTimeFormat = "hh:nn";
    s.longTimeFormat = "hh:nn:ss";
    return s;
  }();
  return settings;
}

namespace {

// A decimal number: 0.digits x 10^point (digits without leading or trailing zeros; empty for zero).
struct Decimal10 {
  // 12.5 is held as digits "125" with point 2, and 0.05 as "5" with point -1.
  bool negative = false;
  std::string digits;
  int point = 0;
};

// Fifteen significant digits hide the noise of binary fractions, so 0.1 + 0.2 becomes "3" with
// point 0.
Decimal10 toDecimal(double v, int significant = 15) {
  Decimal10 r;
  r.negative = std::signbit(v);
  v = std::fabs(v);
  // Zero keeps its sign flag but has no digits; callers test for empty digits before they show a
  // minus.
  if (v == 0) return r;
  // to_chars, unlike printf, never follows the process locale (the UI sets it from the environment).
  char buf[64];
  // In scientific form the precision counts digits after the first, hence one less than the wanted
  // number.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, significant - 1);
  std::string s(buf, res.ptr);
  auto e = s.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') r.digits.push_back(s[i]);
  // Scientific text has one digit before the point and Decimal10 has none, so the exponent goes up
  // by one: 1.25e+01 gives point 2.
  r.point = std::atoi(s.c_str() + e + 1) + 1;
  while (!r.digits.empty() && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

// Keeps `decimals` digits after the decimal point, rounding halves away from zero.
void roundDecimals(Decimal10& d, int decimals) {
  // Number of digits kept, and also the index of the first one dropped. 1.005 is "1005" with point
  // 1; at two decimals keep is 3, the dropped '5' rounds up, and 1.01 results.
  int keep = d.point + decimals;
  if (keep >= static_cast<int>(d.digits.size())) return;
  // The value lies below a tenth of the last place, so it is zero: 0.004 at one decimal has point
  // -2 and keep -1.
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
    // The carry ran through all digits. For 9.99 at one decimal "99" turns into "00", a '1' goes
    // in front and point grows to 2, which reads 10.0.
    if (i < 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[i];
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  // Gives a rounded-off zero the same form as a zero from toDecimal.
  if (d.digits.empty()) d.point = 0;
}

// Rounds to `significant` digits in place.
void roundSignificant(Decimal10& d, int significant) { roundDecimals(d, significant - d.point); }

std::string integerPart(const Decimal10& d) {
  if (d.point <= 0) return "0";
  std::string r = d.digits.substr(0, std::min<std::size_t>(d.point, d.digits.size()));
  // Trailing zeros were stripped from digits, so they are added again: "12" with point 4 gives
  // "1200".
  if (static_cast<int>(r.size()) < d.point) r.append(d.point - r.size(), '0');
  return r;
}

// Fraction digits, exactly `count` of them (zero-padded).
std::string fractionPart(const Decimal10& d, int count) {
  std::string r;
  for (int i = 0; i < count; ++i) {
    // Negative for the zeros right after the point: 0.05 has point -1, so the first place gives
    // '0' and the second takes digit 0, '5'.
    int idx = d.point + i;
    r.push_back(idx >= 0 && idx < static_cast<int>(d.digits.size()) ? d.digits[idx] : '0');
  }
  return r;
}

std::string groupThousands(const std::string& intPart, char sep) {
  if (!sep) return intPart;
  std::string r;
  int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    r.push_back(intPart[i]);
    // Digits still to come; a separator follows when they form whole groups of three. In "1234567"
    // that is after the 1 (six left) and the 4 (three left).
    int rest = n - 1 - i;
    if (rest > 0 && rest % 3 == 0) r.push_back(sep);
  }
  return r;
}

std::string fixed(const Decimal10& in, int decimals, char decSep, char thousandSep) {
  Decimal10 d = in;
  roundDecimals(d, decimals);
  std::string r = groupThousands(integerPart(d), thousandSep);
  if (decimals > 0) {
    r.push_back(decSep);
    r += fractionPart(d, decimals);
  }
  // The sign is decided after rounding, so -0.001 at two decimals shows "0.00" without a minus.
  if (d.negative && !d.digits.empty()) r.insert(r.begin(), '-');
  return r;
}

std::string exponentText(int e, int minDigits, bool plusSign) {
  std::string digits = std::to_string(std::abs(e));
  // The exponent is padded, not cut: 5 with three digits and a plus sign gives "+005", while
  // longer exponents stay whole.
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return std::string(e < 0 ? "-" : plusSign ? "+" : "") + digits;
}

std::string general(double v, int precision, int expDigits, char decSep) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  // Precisions outside 1 to 15 fall back to 15.
  if (precision <= 0 || precision > 15) precision = 15;
  Decimal10 d = toDecimal(v, precision);
  if (d.digits.empty()) return "0";
  std::string r;
  // Plain notation covers values from 0.0001 up to as many integer digits as the precision allows.
  // 0.0001 has point -3 and stays plain; 0.00001 has point -4 and becomes "1E-5".
  if (d.point > precision || d.point < -3) {
    r.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
      r.push_back(decSep);
      r += d.digits.substr(1);
    }
    r += "E" + exponentText(d.point - 1, expDigits, false);
  } else {
    r = integerPart(d);
    // Exactly the digits that exist, so no trailing zeros appear. For 0.0001 that is 1 + 3 = 4
    // places.
    int fracCount = static_cast<int>(d.digits.size()) - d.point;
    if (fracCount > 0) {
      r.push_back(decSep);
      r += fractionPart(d, fracCount);
    }
  }
  if (d.negative) r.insert(r.begin(), '-');
  return r;
}

std::string exponent(double v, int precision, int expDigits, char decSep) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  if (precision <= 0 || precision > 18) precision = 15;
  // At most 17 digits are computed, which is enough to tell any two doubles apart; the resize
  // below fills the rest with zeros. 1500 at precision 4 with three exponent digits gives
  // "1.500E+003".
  Decimal10 d = toDecimal(v, std::min(precision, 17));
  std::string digits = d.digits;
  digits.resize(precision, '0');
  std::string r(1, digits.empty() ? '0' : digits[0]);
  if (precision > 1) {
    r.push_back(decSep);
    r += digits.substr(1);
  }
  r += "E" + exponentText(d.digits.empty() ? 0 : d.point - 1, expDigits, true);
  if (d.negative && !d.digits.empty()) r.insert(r.begin(), '-');
  return r;
}

std::string currency(double v, int decimals, const FormatSettings& fs) {
  // Formatted without sign so that the minus can go before the whole text, and only when a digit
  // other than 0 was left by rounding.
  std::string n = fixed(toDecimal(std::fabs(v)), decimals, fs.decimalSeparator, fs.thousandSeparator);
  std::string r = n + " " + fs.currencyString;
  if (v < 0 && n.find_first_not_of("0.,") != std::string::npos) r.insert(r.begin(), '-');
  return r;
}

}  // namespace

std::string floatToStrF(double v, FloatFormat format, int precision, int digits, const FormatSettings& fs) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  switch (format) {
    case FloatFormat::General:
      return general(v, precision, digits, fs.decimalSeparator);
    case FloatFormat::Exponent:
      return exponent(v, precision, digits, fs.decimalSeparator);
    case FloatFormat::Fixed:
    case FloatFormat::Number: {
      Decimal10 d = toDecimal(v, std::clamp(precision, 1, 17));
      // More integer digits than the precision covers would be invented zeros, so such numbers
      // switch to exponent form: at precision 15 this happens from 1e15 on.
      if (d.point > precision) return exponent(v, precision, 0, fs.decimalSeparator);
      return fixed(d, digits, fs.decimalSeparator, format == FloatFormat::Number ? fs.thousandSeparator : 0);
    }
    case FloatFormat::Currency:
      return currency(v, digits, fs);
  }
  return {};
}

std::string floatToStr(double v, const FormatSettings& fs) { return general(v, 15, 0, fs.decimalSeparator); }

// ---------------------------------------------------------------------------------------------------------------
// format()

namespace {

// Being noreturn, it lets callers end a branch here without giving a value to the variables used
// after it.
[[noreturn]] void badFormat(std::string_view fmt) {
  throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
}

std::string padded(std::string s, int width, bool left) {
  // Width is counted in characters, not bytes, so accented text lines up. Longer text is never
  // cut.
  int len = static_cast<int>(utf8::length(s));
  if (width > len) {
    if (left) s.append(width - len, ' ');
    else s.insert(0, width - len, ' ');
  }
  return s;
}

}  // namespace

// A specifier reads %[index:][-][width][.precision]type, with type letters in either case. A
// missing, unsuitable or unknown part raises the error from badFormat.
std::string formatArgs(std::string_view fmt, std::span<const FormatArg> args, const FormatSettings& fs) {
  std::string out;
  std::size_t argIndex = 0;
  std::size_t i = 0;
  auto nextArg = [&]() -> const FormatArg& {
    if (argIndex >= args.size()) badFormat(fmt);
    // Advancing from a shared position means that specifiers after an explicit index go on from
    // there.
    return args[argIndex++];
  };
  auto number = [&](int& value) -> bool {  // digits or '*'; false when neither
    if (i < fmt.size() && fmt[i] == '*') {
      ++i;
      // '*' takes the width or precision from the argument list, so that argument must come before
      // the value it applies to.
      const FormatArg& a = nextArg();
      if (a.kind() != FormatArg::Kind::Int && a.kind() != FormatArg::Kind::UInt) badFormat(fmt);
      value = static_cast<int>(a.kind() == FormatArg::Kind::Int ? a.intValue() : a.uintValue());
      return true;
    }
    if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
    value = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') value = value * 10 + (fmt[i++] - '0');
    return true;
  };

  while (i < fmt.size()) {
    char c = fmt[i++];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i >= fmt.size()) badFormat(fmt);
    if (fmt[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // Optional argument index "n:".
    int value = -1;
    // Digits after % may be an index or a width, and only a ':' behind them decides, so the
    // position is kept for going back. '*' is left out because reading it would use up an
    // argument, which resetting i does not undo.
    std::size_t save = i;
    if (fmt[i] != '*' && number(value) && i < fmt.size() && fmt[i] == ':') {
      // Counted from zero: "%1:s %s" prints arguments 1 and 2.
      argIndex = static_cast<std::size_t>(value);
      ++i;
    } else {
      i = save;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    int width = -1, prec = -1;
    // When no width is given it stays -1, and padded then adds nothing.
    number(width);
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      // A point without digits means precision 0, unlike a missing point, which leaves -1 and
      // selects the default of the type.
      if (!number(prec)) prec = 0;
    }
    if (i >= fmt.size()) badFormat(fmt);
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i++])));
    const FormatArg& a = nextArg();
    using K = FormatArg::Kind;
    std::string s;
    switch (type) {
      case 'd':
      case 'u':
      case 'x': {
        if (a.kind() != K::Int && a.kind() != K::UInt) badFormat(fmt);
        bool neg = false;
        std::uint64_t mag;
        if (a.kind() == K::Int) {
          std::int64_t v = a.intValue();
          if (type == 'd') {
            neg = v < 0;
            // Negated as unsigned because the magnitude of the smallest 64-bit integer does not
            // fit a signed one.
            mag = neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
          } else {
            // A narrow argument keeps its 32 bits: -1 under %u prints 4294967295, and only a wide
            // one prints the 64-bit value.
            mag = a.wide() ? static_cast<std::uint64_t>(v) : static_cast<std::uint32_t>(v);
          }
        } else {
          mag = a.uintValue();
        }
        s = type == 'x' ? intToHex(mag) : uintToStr(mag);
        // For integers precision is the least number of digits. Zeros go in before the sign, so -5
        // under %.3d becomes "-005".
        if (prec > static_cast<int>(s.size())) s.insert(0, prec - s.size(), '0');
        if (neg) s.insert(s.begin(), '-');
        break;
      }
      case 'f':
      case 'n':
      case 'e':
      case 'g':
      case 'm': {
        double v;
        // Integers are not converted silently; an integer argument under a floating point type is
        // an error.
        if (a.kind() == K::Float) v = a.floatValue();
        else badFormat(fmt);
        // For f, n and m the precision means decimals, while for e and g it means significant
        // digits.
        if (type == 'f') s = floatToStrF(v, FloatFormat::Fixed, 15, prec < 0 ? 2 : prec, fs);
        else if (type == 'n') s = floatToStrF(v, FloatFormat::Number, 15, prec < 0 ? 2 : prec, fs);
        else if (type == 'e') s = floatToStrF(v, FloatFormat::Exponent, prec < 0 ? 15 : prec, 3, fs);
        else if (type == 'g') s = floatToStrF(v, FloatFormat::General, prec < 0 ? 15 : prec, 0, fs);
        else s = floatToStrF(v, FloatFormat::Currency, 15, prec < 0 ? fs.currencyDecimals : prec, fs);
        break;
      }
      case 's':
        if (a.kind() != K::String) badFormat(fmt);
        s = std::string(a.stringValue());
        // For text the precision is an upper limit on the length.
        if (prec >= 0) s = utf8::left(s, static_cast<std::size_t>(prec));
        break;
      case 'p':
        if (a.kind() != K::Pointer) badFormat(fmt);
        // Two hex digits per byte of a pointer, so 16 on a 64-bit system.
        s = intToHex(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a.pointerValue())),
                     static_cast<int>(sizeof(void*) * 2));
        break;
      default:
        badFormat(fmt);
    }
    out += padded(std::move(s), width, left);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------------------------
// formatFloat()

namespace {

struct FloatSection {
  std::string_view text;
};

// Splits on ';' outside quotes.
std::vector<std::string_view> floatSections(std::string_view fmt) {
  // The pieces are views into fmt and are valid only as long as the text behind it.
  std::vector<std::string_view> r;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    char c = fmt[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      r.push_back(fmt.substr(start, i - start));
      start = i + 1;
    }
  }
  // The tail is added even when empty, so there is at least one section and sections[0] exists for
  // an empty format too.
  r.push_back(fmt.substr(start));
  return r;
}

// Counts taken from one section before any output. "#,##0.0#" gives four integer placeholders, one
// integer digit always shown, one to two decimals, and grouping.
struct SectionInfo {
  int intPlaceholders = 0;  // 0 and # before the decimal point
  int intMin = 0;           // integer digits always shown
  int fracMin = 0;          // decimals always shown
  int fracMax = 0;          // decimals at most
  bool hasPoint = false;
  bool thousands = false;
  bool scientific = false;
  int expDigits = 0;
};

SectionInfo analyse(std::string_view f) {
  SectionInfo s;
  char quote = 0;
  int firstZero = -1, lastFracZero = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (s.scientific) {
      // After the exponent mark only zeros count, as the least number of exponent digits; the
      // first other unquoted character ends the scan.
      if (c == '0') ++s.expDigits;
      else break;
    } else if (c == '0' || c == '#') {
      if (!s.hasPoint) {
        // All places from the first '0' on are mandatory, even if written '#': "#0##" has
        // firstZero 1 and intMin 4 - 1 = 3.
        if (c == '0' && firstZero < 0) firstZero = s.intPlaceholders;
        ++s.intPlaceholders;
      } else {
        ++s.fracMax;
        // Likewise all decimals up to the last '0' are mandatory, so "0.0#0" shows three.
        if (c == '0') lastFracZero = s.fracMax;
      }
    } else if (c == '.') {
      s.hasPoint = true;
    } else if (c == ',') {
      if (!s.hasPoint) s.thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
      // An E counts as exponent only with a sign behind it; otherwise it is ordinary text. The
      // sign is stepped over here.
      s.scientific = true;
      ++i;
    }
  }
  s.intMin = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
  s.fracMin = lastFracZero;
  return s;
}

// Works in two steps: the digits are rounded, padded and grouped first, then the pattern is walked
// and hands them out among its literal text. info must come from the same section, and the number
// arrives with its sign already settled by formatFloat.
std::string applySection(std::string_view f, const SectionInfo& info, const Decimal10& dIn, const FormatSettings& fs,
                         bool withMinus) {
  Decimal10 d = dIn;
  int exp10 = 0;
  if (info.scientific && !d.digits.empty()) {
    int intDigits = std::max(info.intPlaceholders, 1);
    // Moves the point so that the integer placeholders are filled. 1234.5 under "0.00E+00" has
    // point 4, giving exponent 3 and the digits 1.23.
    exp10 = d.point - intDigits;
    d.point = intDigits;
    roundDecimals(d, info.fracMax);
    if (d.point > intDigits) {  // rounding carried into a new digit
      // 9.999 at two decimals rounds to 10.00, so the point is moved back and the exponent raised,
      // giving 1.00E+01.
      ++exp10;
      d.point = intDigits;
    }
  } else {
    roundDecimals(d, info.fracMax);
  }
  // Values below 1 have no integer digits of their own: 0.5 shows as ".5" under "#.##" and as
  // "0.5" under "0.##", where intMin adds the zero.
  std::string intDigits = d.point > 0 ? integerPart(d) : "";
  if (static_cast<int>(intDigits.size()) < info.intMin) intDigits.insert(0, info.intMin - intDigits.size(), '0');
  // Integer digits as tokens, each followed by its thousands separator.
  std::vector<std::string> tokens;
  int n = static_cast<int>(intDigits.size());
  for (int k = 0; k < n; ++k) {
    std::string t(1, intDigits[k]);
    int rest = n - 1 - k;
    // The separator travels with its digit, so grouping stays right when literal text stands
    // between placeholders.
    if (info.thousands && fs.thousandSeparator && rest > 0 && rest % 3 == 0) t.push_back(fs.thousandSeparator);
    tokens.push_back(std::move(t));
  }
  // Cut to fracMax by the rounding, then stripped of zeros down to fracMin: 1.5 under "0.0#" has
  // "50" and keeps "5".
  std::string frac = fractionPart(d, info.fracMax);
  while (static_cast<int>(frac.size()) > info.fracMin && frac.back() == '0') frac.pop_back();

  std::string out;
  if (withMinus) out.push_back('-');
  int placeholder = 0;  // integer placeholders seen
  const std::size_t tokenCount = tokens.size();
  std::size_t nextToken = 0;
  int fracIndex = 0;
  bool inFraction = false, inExponent = false;
  char quote = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      else out.push_back(c);
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (inExponent) {
      // These zeros were already written by exponentText as part of the exponent.
      if (c != '0') out.push_back(c);
    } else if ((c == '0' || c == '#') && !inFraction) {
      // The first placeholder takes any extra leading digits; short numbers leave the first ones empty.
      int total = static_cast<int>(tokenCount), slots = info.intPlaceholders;
      // Five digits for three places are handed out as 3, 1, 1. Two digits for four places leave
      // the first two places empty and fill the last two.
      int take = total > slots ? (placeholder == 0 ? total - slots + 1 : 1) : (placeholder >= slots - total ? 1 : 0);
      for (int k = 0; k < take && nextToken < tokens.size(); ++k) out += tokens[nextToken++];
      ++placeholder;
    } else if (c == '0' || c == '#') {
      if (fracIndex < static_cast<int>(frac.size())) out.push_back(frac[fracIndex]);
      ++fracIndex;
    } else if (c == '.') {
      if (!inFraction) {
        inFraction = true;
        // Without decimals to show the separator is left out as well, so 2 under "0.##" gives "2".
        if (!frac.empty()) out.push_back(fs.decimalSeparator);
      }
    } else if (c == ',') {
      // thousands flag, already applied
    } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
      out.push_back(c);
      out += exponentText(exp10, info.expDigits, f[i + 1] == '+');
      ++i;
      inExponent = true;
    } else {
      out.push_back(c);
    }
  }
  // A format without integer placeholders still shows the integer digits before the first output.
  if (info.intPlaceholders == 0 && d.point > 0) {
    // For 12.5 under ".00" the walk yields ".50", and the digits go in front, behind a minus if
    // there is one, giving "12.50".
    std::string lead;
    for (auto& t : tokens) lead += t;
    out.insert(withMinus ? 1 : 0, lead);
  }
  return out;
}

}  // namespace

std::string formatFloat(std::string_view fmt, double v, const FormatSettings& fs) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  auto sections = floatSections(fmt);
  // An empty format means the general form with up to 15 significant digits.
  if (fmt.empty()) return floatToStr(v, fs);
  Decimal10 d = toDecimal(v);
  std::string_view f = sections[0];
  bool negative = d.negative && !d.digits.empty();
  // An empty second section does not count, and the first one is then used with a minus.
  bool useNegSection = negative && sections.size() >= 2 && !sections[1].empty();
  if (useNegSection) f = sections[1];
  SectionInfo info = analyse(f);
  // Zero after rounding: the third section when there is one.
  Decimal10 probe = d;
  // Rounds a copy exactly as the chosen section would, because a small number can become zero only
  // at that precision.
  probe.negative = false;
  if (info.scientific) roundSignificant(probe, std::max(info.intPlaceholders, 1) + info.fracMax);
  else roundDecimals(probe, info.fracMax);
  if (probe.digits.empty()) {
    if (sections.size() >= 3 && !sections[2].empty()) {
      f = sections[2];
      info = analyse(f);
    }
    // A value that rounds to zero gets no automatic minus: -0.001 under "0.00" gives "0.00".
    negative = false;
  }
  d.negative = false;
  // The negative section shows the sign in its own way, for example with brackets, so no minus is
  // added to it.
  return applySection(f, info, d, fs, negative && !useNegSection);
}

// ---------------------------------------------------------------------------------------------------------------
// Parsing numbers

bool tryStrToFloat(std::string_view s, double& out, const FormatSettings& fs) {
  std::string t = trim(s);
  // Holds the number rewritten with '.' as decimal separator, the form from_chars expects whatever
  // the settings or the locale say.
  std::string canon;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    if (t[i] == '-') canon.push_back('-');
    ++i;
  }
  bool digits = false, point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      canon.push_back(c);
      digits = true;
    } else if (c == fs.decimalSeparator && !point) {
      canon.push_back('.');
      point = true;
    } else {
      break;
    }
  }
  // One digit on either side of the separator is enough, so ".5" and "5." pass while a lone sign
  // or separator fails.
  if (!digits) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    canon.push_back('e');
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) canon.push_back(t[i++]);
    bool expDigits = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
      canon.push_back(t[i]);
      expDigits = true;
    }
    // An exponent mark without digits, as in "1e", makes the whole text invalid.
    if (!expDigits) return false;
  }
  // Anything left over is refused, including thousand separators and blanks inside the number.
  if (i != t.size()) return false;
  double v = 0;
  const char* b = canon.data();
  if (*b == '-') ++b;
  auto [ptr, ec] = std::from_chars(b, canon.data() + canon.size(), v);
  // A number out of range such as "1e999" also ends here, since from_chars reports an error for
  // it.
  if (ec != std::errc() || ptr != canon.data() + canon.size()) return false;
  out = canon[0] == '-' ? -v : v;
  return true;
}

double strToFloat(std::string_view s, const FormatSettings& fs) {
  double v;
  if (!tryStrToFloat(s, v, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
  return v;
}

double strToFloatDef(std::string_view s, double def, const FormatSettings& fs) {
  double v;
  return tryStrToFloat(s, v, fs) ? v : def;
}

// ---------------------------------------------------------------------------------------------------------------
// Dates

namespace {

// Handles ASCII letters only, which is enough for pattern letters and does not depend on the
// locale.
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool startsCI(std::string_view s, std::size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (up(s[i + k]) != up(word[k])) return false;
  return true;
}

std::string twoDigits(int v, int count) {
  std::string s = std::to_string(v);
  // Pads, never cuts: 7 becomes "07" for two letters or more, and one letter leaves it as it is.
  if (count >= 2 && s.size() < 2) s.insert(0, "0");
  return s;
}

// Depth limits the recursion: patterns from the settings may contain letters that refer to those
// same patterns, and at depth 2 such letters print nothing.
void formatDateTimeInto(std::string& out, std::string_view fmt, DateTime dt, const FormatSettings& fs, int depth) {
  int y, mo, d, h, n, s, z;
  decodeDateTime(dt, y, mo, d, h, n, s, z);
  // 12-hour clock when an am/pm marker appears anywhere in the format.
  bool twelve = false;
  {
    // The whole pattern is scanned beforehand because the hour usually stands before the marker.
    // Quoted text is skipped so that it cannot switch the clock.
    char q = 0;
    for (std::size_t i = 0; i < fmt.size(); ++i) {
      if (q) {
        if (fmt[i] == q) q = 0;
      } else if (fmt[i] == '"' || fmt[i] == '\'') {
        q = fmt[i];
      } else if (startsCI(fmt, i, "am/pm") || startsCI(fmt, i, "a/p") || startsCI(fmt, i, "ampm")) {
        twelve = true;
      }
    }
  }
  // Remembered because 'm' has two meanings: straight after an hour it is the minute, otherwise
  // the month. Separators and quoted text do not reset it, so "hh:mm" shows minutes.
  char lastToken = 0;
  std::size_t i = 0;
  // Measures the run of one letter and moves i past it, so the cases that use it must not advance
  // again.
  auto count = [&](char letter) {
    std::size_t c = 1;
    while (i + c < fmt.size() && up(fmt[i + c]) == letter) ++c;
    i += c;
    return static_cast<int>(c);
  };
  while (i < fmt.size()) {
    char c = fmt[i];
    char u = up(c);
    switch (u) {
      case 'D': {
        int k = count('D');
        // One or two letters give the number, three and four the day name, five the short date
        // pattern and more the long one.
        if (k <= 2) out += twoDigits(d, k);
        else if (k == 3) out += fs.shortDayNames[dayOfWeek(dt) - 1];
        else if (k == 4) out += fs.longDayNames[dayOfWeek(dt) - 1];
        else if (depth < 2) formatDateTimeInto(out, k == 5 ? fs.shortDateFormat : fs.longDateFormat, dt, fs, depth + 1);
        lastToken = 'D';
        break;
      }
      case 'M': {
        int k = count('M');
        if (k <= 2) out += twoDigits(lastToken == 'H' ? n : mo, k);
        else if (k == 3) out += fs.shortMonthNames[mo - 1];
        else out += fs.longMonthNames[mo - 1];
        lastToken = 'M';
        break;
      }
      case 'Y': {
        int k = count('Y');
        // Up to two letters give the last two digits; from three on the full year is shown with at
        // least four, so 987 becomes "0987".
        if (k <= 2) out += twoDigits(y % 100, 2);
        else {
          std::string ys = std::to_string(y);
          if (ys.size() < 4) ys.insert(0, 4 - ys.size(), '0');
          out += ys;
        }
        lastToken = 'Y';
        break;
      }
      case 'H': {
        int k = count('H');
        int hh = h;
        if (twelve) {
          // Hours 0 and 12 both show as 12, and 13 shows as 1.
          hh = h % 12;
          if (hh == 0) hh = 12;
        }
        out += twoDigits(hh, k);
        lastToken = 'H';
        break;
      }
      case 'N':
        out += twoDigits(n, count('N'));
        lastToken = 'N';
        break;
      case 'S':
        out += twoDigits(s, count('S'));
        lastToken = 'S';
        break;
      case 'Z': {
        int k = count('Z');
        // Only three letters or more pad the milliseconds: 7 prints as "007" there and as "7"
        // otherwise.
        if (k >= 3) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%03d", z);
          out += buf;
        } else {
          out += std::to_string(z);
        }
        lastToken = 'Z';
        break;
      }
      case 'T': {
        int k = count('T');
        if (depth < 2) formatDateTimeInto(out, k == 1 ? fs.shortTimeFormat : fs.longTimeFormat, dt, fs, depth + 1);
        lastToken = 'T';
        break;
      }
      case 'C': {
        ++i;
        if (depth < 2) {
          formatDateTimeInto(out, fs.shortDateFormat, dt, fs, depth + 1);
          // At exactly midnight the time is left out, so a plain date prints without zeros behind
          // it.
          if (h || n || s || z) {
            out.push_back(' ');
            formatDateTimeInto(out, fs.longTimeFormat, dt, fs, depth + 1);
          }
        }
        lastToken = 'C';
        break;
      }
      case 'A':
        if (startsCI(fmt, i, "am/pm")) {
          // The case of the marker's first letter in the pattern decides the case of the output;
          // the "ampm" form takes its text from the settings.
          bool upper = fmt[i] == 'A';
          out += h < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
          i += 5;
        } else if (startsCI(fmt, i, "a/p")) {
          out += h < 12 ? (fmt[i] == 'A' ? "A" : "a") : (fmt[i] == 'A' ? "P" : "p");
          i += 3;
        } else if (startsCI(fmt, i, "ampm")) {
          out += h < 12 ? fs.timeAMString : fs.timePMString;
          i += 4;
        } else {
          out.push_back(c);
          ++i;
        }
        break;
      case '/':
        if (fs.dateSeparator) out.push_back(fs.dateSeparator);
        ++i;
        break;
      case ':':
        if (fs.timeSeparator) out.push_back(fs.timeSeparator);
        ++i;
        break;
      case '"':
      case '\'': {
        // A quote that is never closed runs to the end of the pattern, and i then lies past the
        // end and stops the loop.
        std::size_t end = fmt.find(c, i + 1);
        if (end == std::string_view::npos) end = fmt.size();
        out.append(fmt.substr(i + 1, end - i - 1));
        i = end + 1;
        break;
      }
      default:
        out.push_back(c);
        ++i;
    }
  }
}

// Reads an unsigned number at s[i]; returns digit count (0 when none).
int scanNumber(std::string_view s, std::size_t& i, int& value) {
  int digits = 0;
  value = 0;
  // Nine digits always fit an int. Further digits stay unread and make the caller fail at the next
  // character.
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 9) {
    value = value * 10 + (s[i++] - '0');
    ++digits;
  }
  return digits;
}

void skipBlanks(std::string_view s, std::size_t& i) {
  while (i < s.size() && s[i] == ' ') ++i;
}

// Date at s[i..]; leaves i after it.
bool scanDate(std::string_view s, std::size_t& i, DateTime& out, const FormatSettings& fs) {
  // Order of day, month and year in the short date format.
  std::string order;
  for (char c : fs.shortDateFormat) {
    char u = up(c);
    // First appearance counts: "yyyy-mm-dd" gives "YMD". A pattern lacking one of the three parts
    // falls back to "DMY" below.
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order.push_back(u);
  }
  if (order.size() != 3) order = "DMY";
  int v[3] = {0, 0, 0}, dig[3] = {0, 0, 0};
  int parts = 0;
  skipBlanks(s, i);
  for (; parts < 3; ++parts) {
    if (parts > 0) {
      // A missing separator ends the date, which may be complete after two parts, but a separator
      // must be followed by a number.
      if (i >= s.size() || s[i] != fs.dateSeparator) break;
      ++i;
    }
    dig[parts] = scanNumber(s, i, v[parts]);
    if (!dig[parts]) return false;
  }
  if (parts < 2) return false;
  int y, m, d, yearDigits = 0;
  int curY, curM, curD;
  decodeDate(date(), curY, curM, curD);
  if (parts == 2) {
    // Day and month in their format order; the year is the current one.
    std::string dm;
    for (char c : order)
      if (c != 'Y') dm.push_back(c);
    // Taking the year out of "YMD" leaves "MD", so the first number is the month.
    d = dm[0] == 'D' ? v[0] : v[1];
    m = dm[0] == 'M' ? v[0] : v[1];
    y = curY;
    yearDigits = 4;
  } else {
    auto slot = [&](char c) { return std::min<std::size_t>(order.find(c), 2); };
    d = v[slot('D')];
    m = v[slot('M')];
    y = v[slot('Y')];
    yearDigits = dig[slot('Y')];
  }
  // The digit count matters, not just the value: "05" is expanded, whereas "0005" means the year
  // 5.
  if (yearDigits <= 2 && y <= 99) {
    // Picks the century so that the year falls in the hundred years starting at base. In 2024 with
    // a window of 50 base is 1974: 80 becomes 1980, while 30 becomes 1930 and then 2030.
    int base = curY - fs.twoDigitYearCenturyWindow;
    y += base / 100 * 100;
    if (fs.twoDigitYearCenturyWindow > 0 && y < base) y += 100;
  }
  return tryEncodeDate(y, m, d, out);
}

bool scanTime(std::string_view s, std::size_t& i, DateTime& out, const FormatSettings& fs) {
  skipBlanks(s, i);
  int h = 0, n = 0, sec = 0, ms = 0;
  if (!scanNumber(s, i, h)) return false;
  bool minutes = false;
  if (i < s.size() && s[i] == fs.timeSeparator) {
    ++i;
    if (!scanNumber(s, i, n)) return false;
    minutes = true;
    if (i < s.size() && s[i] == fs.timeSeparator) {
      ++i;
      if (!scanNumber(s, i, sec)) return false;
      if (i < s.size() && (s[i] == '.' || s[i] == fs.decimalSeparator)) {
        ++i;
        std::size_t st = i;
        int raw = 0;
        int digits = scanNumber(s, i, raw);
        if (!digits) return false;
        std::string frac(s.substr(st, i - st));
        // The digits are a fraction, not a count: ".5" is padded to "500" ms, and digits after the
        // third are cut off.
        frac.resize(3, '0');
        ms = std::stoi(frac.substr(0, 3));
      }
    }
  }
  skipBlanks(s, i);
  bool am = startsCI(s, i, "AM") || startsCI(s, i, fs.timeAMString);
  bool pm = startsCI(s, i, "PM") || startsCI(s, i, fs.timePMString);
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    i += am ? (startsCI(s, i, "AM") ? 2 : fs.timeAMString.size()) : (startsCI(s, i, "PM") ? 2 : fs.timePMString.size());
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. The test above refuses hours outside 1
    // to 12 when a marker is present.
    h = h % 12 + (pm ? 12 : 0);
  } else if (!minutes) {
    // A lone number is no time without a marker, so "7" fails while "7 pm" passes.
    return false;
  }
  return tryEncodeTime(h, n, sec, ms, out);
}

// The position is passed by value, so the check skips trailing blanks without moving the caller's
// index.
bool atEnd(std::string_view s, std::size_t i) {
  skipBlanks(s, i);
  return i == s.size();
}

}  // namespace

std::string formatDateTime(std::string_view fmt, DateTime dt, const FormatSettings& fs) {
  std::string out;
  // An empty pattern stands for "c", the short date followed by the time unless it is midnight.
  formatDateTimeInto(out, fmt.empty() ? std::string_view("c") : fmt, dt, fs, 0);
  return out;
}

std::string dateTimeToStr(DateTime dt, const FormatSettings& fs) { return formatDateTime("c", dt, fs); }
std::string dateToStr(DateTime dt, const FormatSettings& fs) { return formatDateTime(fs.shortDateFormat, dt, fs); }
std::string timeToStr(DateTime dt, const FormatSettings& fs) { return formatDateTime(fs.longTimeFormat, dt, fs); }

bool tryStrToDate(std::string_view s, DateTime& out, const FormatSettings& fs) {
  std::size_t i = 0;
  DateTime d;
  if (!scanDate(s, i, d, fs) || !atEnd(s, i)) return false;
  out = d;
  return true;
}

bool tryStrToTime(std::string_view s, DateTime& out, const FormatSettings& fs) {
  std::size_t i = 0;
  DateTime t;
  if (!scanTime(s, i, t, fs) || !atEnd(s, i)) return false;
  out = t;
  return true;
}

bool tryStrToDateTime(std::string_view s, DateTime& out, const FormatSettings& fs) {
  std::size_t i = 0;
  DateTime d, t;
  if (scanDate(s, i, d, fs)) {
    if (atEnd(s, i)) {
      out = d;
      return true;
    }
    // The time must be set off from the date by a blank.
    if (i < s.size() && s[i] != ' ') return false;
    if (!scanTime(s, i, t, fs) || !atEnd(s, i)) return false;
    // The time is a fraction added to the size of the day number, so for days before zero it is
    // subtracted: day -1 with 0.25 is stored as -1.25.
    out = DateTime(d.value >= 0 ? d.value + t.value : d.value - t.value);
    return true;
  }
  // Parsing starts again at the beginning, so it does not matter how far the failed date scan got.
  return tryStrToTime(s, out, fs);
}

DateTime strToDate(std::string_view s, const FormatSettings& fs) {
  DateTime r;
  if (!tryStrToDate(s, r, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid date");
  return r;
}

DateTime strToDateDef(std::string_view s, DateTime def, const FormatSettings& fs) {
  DateTime r;
  return tryStrToDate(s, r, fs) ? r : def;
}

DateTime strToTime(std::string_view s, const FormatSettings& fs) {
  DateTime r;
  if (!tryStrToTime(s, r, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid time");
  return r;
}

DateTime strToDateTime(std::string_view s, const FormatSettings& fs) {
  DateTime r;
  if (!tryStrToDateTime(s, r, fs)) throw EConvertError("'" + std::string(s) + "' is not a valid date and time");
  return r;
}

DateTime strToDateTimeDef(std::string_view s, DateTime def, const FormatSettings& fs) {
  DateTime r;
  return tryStrToDateTime(s, r, fs) ? r : def;
}

// ---------------------------------------------------------------------------------------------------------------
// Rounding

namespace {
std::int64_t toInt64Checked(double v) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too. The
  // upper bound is excluded because 2^63 is one more than the largest value.
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) throw EIntOverflow();
  return static_cast<std::int64_t>(v);
}
}  // namespace

// nearbyint follows the current rounding mode, by default halves to even, so 2.5 gives 2.
// roundHalfAway gives 3 for the same value.
std::int64_t round(double v) { return toInt64Checked(std::nearbyint(v)); }
std::int64_t roundHalfAway(double v) { return toInt64Checked(std::round(v)); }
std::int64_t trunc(double v) { return toInt64Checked(std::trunc(v)); }

int mulDiv(int a, int b, int c) {
  // -1 also reports a quotient too large for int, so it cannot be told apart from a true result of
  // -1.
  if (c == 0) return -1;
  std::int64_t p = static_cast<std::int64_t>(a) * b;
  std::int64_t q = p / c, r = p % c;
  // Rounds halves away from zero, as division has cut towards zero. For 7 * 1 / 2 the quotient is
  // 3 with rest 1, and 2 >= 2 raises it to 4; -7 gives -4.
  if (2 * std::llabs(r) >= std::llabs(static_cast<std::int64_t>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(q);
}

}  // namespace pf::rtl
