#pragma once
// Exact decimal numbers (BCD and FMT BCD field values): a signed 128-bit mantissa and a scale of 0..38 digits
// after the decimal point. Value = mantissa / 10^scale. At most 38 significant digits.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace pf::rtl {

enum class RoundMode { HalfEven, HalfAway, Truncate };

class Decimal {
public:
  static constexpr int MaxPrecision = 38;
  static constexpr int MaxScale = 38;

  constexpr Decimal() = default;
  Decimal(std::int64_t v) : mantissa_(v), scale_(0) {}  // NOLINT: integers convert implicitly
  Decimal(int v) : mantissa_(v), scale_(0) {}            // NOLINT

  // Parses "[blanks][+|-]digits[sep digits][blanks]" where sep is decimalSeparator (or "." always);
  // an exponent "E[+|-]n" is accepted too. Raises EConvertError("'%s' is not a valid BCD value").
  static Decimal fromString(std::string_view text, char decimalSeparator = '.');
  static bool tryFromString(std::string_view text, Decimal& out, char decimalSeparator = '.');
  // Nearest decimal with the given scale (halves away from zero); non-finite values raise EConvertError.
  static Decimal fromDouble(double v, int scale = 15);
  // Raw constructor: mantissa / 10^scale. Raises ERangeError for a scale outside 0..38 or too many digits.
  static Decimal fromMantissa(__int128 mantissa, int scale);

  // Plain notation, no exponent, exactly scale() digits after the separator ("-123.4500").
  std::string toString(char decimalSeparator = '.') const;
  double toDouble() const;
  // Integer part (truncated toward zero); ERangeError when it does not fit.
  std::int64_t toInt64() const;

  // Number of significant digits of the mantissa (0 has precision 1), and digits after the point.
  int precision() const;
  int scale() const { return scale_; }
  __int128 mantissa() const { return mantissa_; }
  int sign() const { return mantissa_ < 0 ? -1 : (mantissa_ > 0 ? 1 : 0); }
  bool isZero() const { return mantissa_ == 0; }

  // True when the value can be stored in a numeric(precision, scale) column without losing digits:
  // at most `scale` significant fraction digits and at most precision - scale integer digits.
  bool fits(int precision, int scale) const;

  // Rounded to `scale` fraction digits (a larger scale pads with zeros).
  Decimal round(int scale, RoundMode mode = RoundMode::HalfAway) const;
  // Rescaled without losing digits: same value, given scale; ERangeError if digits would be lost or overflow.
  Decimal rescaled(int scale) const;
  // Trailing fraction zeros removed (scale reduced as far as possible, not below minScale).
  Decimal normalized(int minScale = 0) const;

  Decimal operator-() const;
  friend Decimal operator+(const Decimal& a, const Decimal& b);
  friend Decimal operator-(const Decimal& a, const Decimal& b);
  friend Decimal operator*(const Decimal& a, const Decimal& b);
  // Quotient rounded (halves away) to max(a.scale, b.scale, 0) + 18 digits, capped by the 38-digit limit,
  // then trailing zeros trimmed down to max(a.scale, b.scale). Division by zero raises EZeroDivide-like
  // EConvertError("Division by zero").
  friend Decimal operator/(const Decimal& a, const Decimal& b);
  Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
  Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
  Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
  Decimal& operator/=(const Decimal& o) { return *this = *this / o; }

  // Numeric comparison: 1.50 == 1.5.
  static int compare(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }

private:
  __int128 mantissa_ = 0;
  int scale_ = 0;
};

}  // namespace pf::rtl
