/*
 * Implements a signed decimal number as an integer mantissa of at most 38 digits and a scale, the
 * count of digits after the point. Arithmetic takes the sign apart, works on unsigned 256-bit
 * magnitudes brought to a common scale where needed, and hands the wide result to fromWide. That
 * helper gives up fraction digits until the mantissa fits, and throws when the integer part alone
 * is too long. Reading text takes a quick path for short numbers and a full one for the rest, and
 * doubles are converted through their text form in both directions. Exact operations refuse a
 * value they would have to change, while the arithmetic operators round.
 */
#include "pf/rtl/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "pf/rtl/exceptions.h"

namespace pf::rtl {

namespace {

using u128 = unsigned __int128;

// Unsigned 256-bit integer, enough for the product of two 38-digit mantissas and for scaled dividends.
struct U256 {
  // The value is hi * 2^128 + lo.
  u128 hi = 0;
  u128 lo = 0;
  bool isZero() const { return hi == 0 && lo == 0; }
};

int cmp(const U256& a, const U256& b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}

U256 add(const U256& a, const U256& b) {
  U256 r;
  r.lo = a.lo + b.lo;
  // An unsigned sum that wrapped is smaller than either operand, which is how the carry out of lo
  // is seen.
  r.hi = a.hi + b.hi + (r.lo < a.lo ? 1 : 0);
  return r;
}

U256 sub(const U256& a, const U256& b) {  // a >= b
  U256 r;
  r.lo = a.lo - b.lo;
  r.hi = a.hi - b.hi - (a.lo < b.lo ? 1 : 0);
  return r;
}

// Long multiplication on 64-bit halves, as each partial product then fits 128 bits. The two middle
// products weigh 2^64 and straddle lo and hi, so they are added in shifted form, with carry.
U256 mul(u128 a, u128 b) {
  const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const u128 p00 = static_cast<u128>(a0) * b0;
  const u128 p01 = static_cast<u128>(a0) * b1;
  const u128 p10 = static_cast<u128>(a1) * b0;
  const u128 p11 = static_cast<u128>(a1) * b1;
  U256 r;
  r.lo = p00;
  r.hi = p11;
  auto addShifted = [&r](u128 p) {  // r += p << 64
    const u128 low = p << 64;
    const u128 high = p >> 64;
    const u128 old = r.lo;
    r.lo += low;
    r.hi += high + (r.lo < old ? 1 : 0);
  };
  addShifted(p01);
  addShifted(p10);
  return r;
}

// a (<= 2^256) times a small factor; the callers keep the result below 2^256.
U256 mul(const U256& a, u128 b) {
  U256 lo = mul(a.lo, b);
  U256 hi = mul(a.hi, b);
  // The upper half of a.hi * b would lie beyond 256 bits and is dropped, hence the bound on the
  // callers.
  return U256{lo.hi + hi.lo, lo.lo};
}

// n / d with remainder; d must be non-zero and below 2^127.
U256 divmod(const U256& n, u128 d, u128& rem) {
  // Binary long division, one bit of n per step from the top. The remainder stays below d, so with
  // d under 2^127 the shift by one cannot push a bit out of r. 10^38 and any valid mantissa meet
  // that bound.
  U256 q;
  u128 r = 0;
  for (int i = 255; i >= 0; --i) {
    const u128 bit = i >= 128 ? (n.hi >> (i - 128)) & 1 : (n.lo >> i) & 1;
    r = (r << 1) | bit;
    if (r >= d) {
      r -= d;
      if (i >= 128)
        q.hi |= static_cast<u128>(1) << (i - 128);
      else
        q.lo |= static_cast<u128>(1) << i;
    }
  }
  rem = r;
  return q;
}

// 10^38 is the last power of ten that fits 128 bits, so the table ends there.
constexpr std::array<u128, 39> kPowersOf10 = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

u128 pow10(int n) {
  if (n >= 0 && n < static_cast<int>(kPowersOf10.size())) return kPowersOf10[static_cast<std::size_t>(n)];
  u128 r = 1;
  for (int i = 0; i < n; ++i) r *= 10;
  return r;
}

const U256& maxMantissa() {  // 10^38
  static const U256 m{0, pow10(Decimal::MaxPrecision)};
  return m;
}

// Negates in unsigned arithmetic because the most negative __int128 has no positive counterpart.
u128 magnitude(__int128 m) { return m < 0 ? static_cast<u128>(0) - static_cast<u128>(m) : static_cast<u128>(m); }

// Zero counts as one digit.
int digitCount(u128 v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

[[noreturn]] void overflow() { throw ERangeError("BCD overflow"); }

// Divides magnitude by 10^k with rounding (k <= 38).
U256 divRound(const U256& mag, int k, RoundMode mode) {
  if (k == 0) return mag;
  const u128 d = pow10(k);
  u128 rem = 0;
  U256 q = divmod(mag, d, rem);
  // Stays false for a mode other than the two below, which then simply truncates. Dividing 12345
  // by 10 gives 1235 with HalfAway and 1234 with HalfEven, because 1234 is already even.
  bool up = false;
  if (mode == RoundMode::HalfAway) {
    up = rem >= d - rem;  // 2*rem >= d without overflow
  } else if (mode == RoundMode::HalfEven) {
    const u128 other = d - rem;
    up = rem > other || (rem == other && (q.lo & 1));
  }
  if (up) q = add(q, U256{0, 1});
  return q;
}

// Builds a decimal from sign, magnitude and scale, giving up fraction digits (rounded half away) until the mantissa
// has at most 38 digits; an integer part that is too large overflows.
Decimal fromWide(bool negative, U256 mag, int scale) {
  while (scale > Decimal::MaxScale) {
    mag = divRound(mag, 1, RoundMode::HalfAway);
    --scale;
  }
  // Tested again after each step because rounding can carry: 39 nines become 10^38, still one
  // digit too long, and lose a further digit.
  while (cmp(mag, maxMantissa()) >= 0) {
    if (scale == 0) overflow();
    mag = divRound(mag, 1, RoundMode::HalfAway);
    --scale;
  }
  // Below 10^38 the magnitude fits a signed 128-bit integer, so neither the cast nor the negation
  // can overflow.
  __int128 m = static_cast<__int128>(mag.lo);
  return Decimal::fromMantissa(negative ? -m : m, scale);
}

// As fromWide, but only trailing fraction zeros may go: false when the value needs more than 38 digits.
bool fromWideExact(bool negative, U256 mag, int scale, Decimal& out) {
  // Drops one zero at a time and stops at the first other digit, leaving out untouched.
  while ((scale > Decimal::MaxScale || cmp(mag, maxMantissa()) >= 0) && scale > 0) {
    u128 rem = 0;
    const U256 q = divmod(mag, 10, rem);
    if (rem != 0) return false;
    mag = q;
    --scale;
  }
  if (scale > Decimal::MaxScale || cmp(mag, maxMantissa()) >= 0) return false;
  const __int128 m = static_cast<__int128>(mag.lo);
  out = Decimal::fromMantissa(negative ? -m : m, scale);
  return true;
}

// |x| scaled up to `scale` fraction digits (scale >= x.scale()).
U256 aligned(const Decimal& x, int scale) { return mul(magnitude(x.mantissa()), pow10(scale - x.scale())); }

}  // namespace

// The gate for new values: it sets up the rule that the mantissa stays below 10^38 in magnitude,
// which the wide arithmetic and negation rely on.
Decimal Decimal::fromMantissa(__int128 mantissa, int scale) {
  if (scale < 0 || scale > MaxScale) throw ERangeError();
  if (magnitude(mantissa) >= pow10(MaxPrecision)) overflow();
  Decimal d;
  d.mantissa_ = mantissa;
  d.scale_ = scale;
  return d;
}

namespace {

// The common short number ("-1234.50": at most 18 digits, no exponent) read in one 64-bit pass; false for anything
// else, which the full reading takes. Both give the same mantissa and scale.
bool tryShortDecimal(std::string_view text, std::size_t i, std::size_t n, bool negative, char separator,
                     Decimal& out) {
  // Eighteen digits cannot overflow 64 bits. Leading zeros count toward the limit as well, which
  // only sends such a text to the full reading. For "-1234.50" the result is mantissa -123450 and
  // scale 2.
  std::uint64_t mag = 0;
  int digits = 0, scale = 0;
  bool inFraction = false, anyDigit = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (++digits > 18) return false;
      mag = mag * 10 + static_cast<std::uint64_t>(c - '0');
      if (inFraction) ++scale;
    } else if ((c == separator || c == '.') && !inFraction) {
      inFraction = true;
    } else {
      return false;
    }
  }
  if (!anyDigit) return false;
  const __int128 m = static_cast<__int128>(mag);
  out = Decimal::fromMantissa(negative ? -m : m, scale);
  return true;
}

// Reads a decimal text. Exact: any digit the value cannot hold makes the text unreadable; otherwise the digits past
// 38 are rounded away (halves away from zero), as a double's shortest text needs.
bool readDecimal(std::string_view text, Decimal& out, char decimalSeparator, bool exact) {
  std::size_t i = 0, n = text.size();
  while (i < n && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  while (n > i && static_cast<unsigned char>(text[n - 1]) <= ' ') --n;
  // A sign is consumed whether plus or minus; a second one ends in failure.
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (tryShortDecimal(text, i, n, negative, decimalSeparator, out)) return true;
  U256 mag;
  int scale = 0;
  int digits = 0;
  bool anyDigit = false, inFraction = false;
  int dropped = 0;  // fraction digits beyond what fits, only their rounding matters
  bool roundUp = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      if (digits == 0 && c == '0' && !inFraction) continue;  // leading zeros
      // Seventy-six digits keep the magnitude below 2^256. Beyond that, or beyond MaxScale, an
      // integer digit cannot be given up, and in exact mode only zeros may be.
      if (digits >= 76 || (inFraction && scale >= Decimal::MaxScale)) {
        if (!inFraction || (exact && c != '0')) return false;
        // The first dropped digit alone decides the rounding, since half or more goes away from
        // zero.
        if (dropped++ == 0) roundUp = c >= '5';
        continue;
      }
      mag = add(mul(mag, 10), U256{0, static_cast<u128>(c - '0')});
      // Zeros right after the point raise the scale but are not significant digits: .001 ends with
      // one digit and scale 3.
      if (digits > 0 || c != '0') ++digits;
      if (inFraction) ++scale;
    } else if ((c == decimalSeparator || c == '.') && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (roundUp) mag = add(mag, U256{0, 1});
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negExp = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negExp = text[i++] == '-';
    int exp = 0;
    bool expDigit = false;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
      expDigit = true;
      exp = exp * 10 + (text[i] - '0');
      // Keeps exp from overflowing and bounds the loops below.
      if (exp > 200) return false;
    }
    if (!expDigit) return false;
    if (negExp) {
      // A negative exponent only moves the point: 1.5e-3 is mantissa 15 with scale 1 + 3 = 4.
      scale += exp;
    } else {
      // A positive exponent first uses up the fraction digits, then appends zeros: 1.25e3 goes
      // from 125 with scale 2 to 125 with scale 0, and then to 1250.
      while (exp > 0 && scale > 0) {
        --scale;
        --exp;
      }
      for (; exp > 0; --exp) {
        // The value is already past 38 digits with no fraction left to give up. Stopping here also
        // keeps the multiplication within 256 bits.
        if (mag.hi != 0) return false;
        mag = mul(mag, 10);
      }
    }
  }
  // Whatever is left over after the number or its exponent makes the whole text invalid.
  if (i != n) return false;
  if (exact) return fromWideExact(negative, mag, scale, out);
  try {
    out = fromWide(negative, mag, scale);
  } catch (const ERangeError&) {
    return false;
  }
  return true;
}

}  // namespace

// Returns false rather than rounding when the text has more digits than the value can hold.
bool Decimal::tryFromString(std::string_view text, Decimal& out, char decimalSeparator) {
  return readDecimal(text, out, decimalSeparator, true);
}

Decimal Decimal::fromString(std::string_view text, char decimalSeparator) {
  Decimal d;
  if (!tryFromString(text, d, decimalSeparator))
    throw EConvertError("'" + std::string(text) + "' is not a valid BCD value");
  return d;
}

// Goes through the shortest text so that 0.1 becomes exactly 0.1 and not the long binary expansion
// of the double. NaN, infinities and values too large for 38 digits throw EConvertError.
Decimal Decimal::fromDouble(double v, int scale) {
  if (!std::isfinite(v)) throw EConvertError("Invalid floating point operation");
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);  // shortest text that reads back as v
  Decimal d;
  const std::string_view shortest(buf, static_cast<std::size_t>(res.ptr - buf));
  if (!readDecimal(shortest, d, '.', false))
    throw EConvertError("'" + std::string(shortest) + "' is not a valid BCD value");
  if (scale < 0) scale = 0;
  // The scale is an upper limit: a shorter fraction is not padded with zeros.
  return d.scale() > scale ? d.round(scale, RoundMode::HalfAway) : d;
}

std::string Decimal::toString(char decimalSeparator) const {
  u128 mag = magnitude(mantissa_);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
    mag /= 10;
  } while (mag != 0);
  // Pads so that at least one digit stands before the point: mantissa -5 with scale 3 becomes
  // "0005", then "0.005", then "-0.005".
  if (static_cast<int>(digits.size()) <= scale_) digits.insert(0, static_cast<std::size_t>(scale_ + 1) - digits.size(), '0');
  if (scale_ > 0) digits.insert(digits.size() - static_cast<std::size_t>(scale_), 1, decimalSeparator);
  if (mantissa_ < 0) digits.insert(digits.begin(), '-');
  return digits;
}

// Parsing the text rounds once to the nearest double, whereas converting the mantissa and then
// dividing could round twice.
double Decimal::toDouble() const {
  const std::string s = toString('.');
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The fraction is cut off toward zero, so -2.99 gives -2; a result outside 64 bits throws.
std::int64_t Decimal::toInt64() const {
  const __int128 ip = mantissa_ / static_cast<__int128>(pow10(scale_));
  if (ip > INT64_MAX || ip < INT64_MIN) throw ERangeError();
  return static_cast<std::int64_t>(ip);
}

int Decimal::precision() const { return digitCount(magnitude(mantissa_)); }

bool Decimal::fits(int precision, int scale) const {
  const Decimal n = normalized();
  if (n.scale_ > scale) return false;
  // Only integer digits are weighed against precision - scale, and zero has none. With precision 4
  // and scale 2, 12.5 fits and 123.4 does not; for 0.005 the difference is negative and counts as
  // 0.
  const int intDigits = n.mantissa_ == 0 ? 0 : std::max(0, n.precision() - n.scale_);
  return intDigits <= precision - scale;
}

Decimal Decimal::round(int scale, RoundMode mode) const {
  if (scale < 0) scale = 0;
  if (scale > MaxScale) scale = MaxScale;
  // Raising the scale appends zeros, but fromWide may take some off again, so the result can have
  // a smaller scale than asked for.
  if (scale >= scale_) return fromWide(mantissa_ < 0, aligned(*this, scale), scale);
  const U256 mag = divRound(U256{0, magnitude(mantissa_)}, scale_ - scale, mode);
  return fromWide(mantissa_ < 0, mag, scale);
}

Decimal Decimal::rescaled(int scale) const {
  if (scale < 0 || scale > MaxScale) throw ERangeError();
  if (scale >= scale_) {
    const U256 mag = aligned(*this, scale);
    // Checked before fromWide, which would otherwise quietly lower the scale instead of failing.
    if (cmp(mag, maxMantissa()) >= 0) overflow();
    return fromWide(mantissa_ < 0, mag, scale);
  }
  const Decimal r = round(scale, RoundMode::Truncate);
  // Only zeros may be cut: 1.50 goes to scale 1 as 1.5, while 1.25 throws.
  if (compare(r, *this) != 0) throw ERangeError();
  return r;
}

Decimal Decimal::normalized(int minScale) const {
  Decimal d = *this;
  // Zero loses its fraction digits down to minScale too, as 0 % 10 is 0.
  while (d.scale_ > minScale && d.mantissa_ % 10 == 0) {
    d.mantissa_ /= 10;
    --d.scale_;
  }
  return d;
}

Decimal Decimal::operator-() const {
  Decimal d = *this;
  d.mantissa_ = -d.mantissa_;
  return d;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  const int s = std::max(a.scale_, b.scale_);
  const U256 ma = aligned(a, s), mb = aligned(b, s);
  const bool na = a.mantissa_ < 0, nb = b.mantissa_ < 0;
  // With like signs the magnitudes add up. Otherwise the smaller is taken from the larger, as sub
  // requires, and the larger gives the sign: 1.5 + -2.25 is 225 - 150 = 75 at scale 2, so -0.75.
  if (na == nb) return fromWide(na, add(ma, mb), s);
  if (cmp(ma, mb) >= 0) return fromWide(na, sub(ma, mb), s);
  return fromWide(nb, sub(mb, ma), s);
}

Decimal operator-(const Decimal& a, const Decimal& b) { return a + (-b); }

Decimal operator*(const Decimal& a, const Decimal& b) {
  const U256 p = mul(magnitude(a.mantissa_), magnitude(b.mantissa_));
  // Scales add up under multiplication: 1.5 * 0.25 is 15 * 25 = 375 at scale 3.
  return fromWide((a.mantissa_ < 0) != (b.mantissa_ < 0), p, a.scale_ + b.scale_);
}

Decimal operator/(const Decimal& a, const Decimal& b) {
  if (b.mantissa_ == 0) throw EConvertError("Division by zero");
  const int keep = std::max(a.scale_, b.scale_);
  // Aims for up to 18 fraction digits more than the longer operand has.
  int s = std::min(keep + 18, Decimal::MaxScale);
  const u128 ma = magnitude(a.mantissa_), mb = magnitude(b.mantissa_);
  // quotient mantissa = ma * 10^(s - a.scale + b.scale) / mb; keep the dividend within 76 digits.
  while (s > 0 && digitCount(ma) + (s - a.scale_ + b.scale_) > 76) --s;
  int e = s - a.scale_ + b.scale_;
  U256 num{0, ma};
  for (int i = 0; i < e; ++i) num = mul(num, 10);
  u128 rem = 0;
  U256 q = divmod(num, mb, rem);
  // Rounds half away from zero, comparing without doubling rem.
  if (rem >= mb - rem) q = add(q, U256{0, 1});
  Decimal r = fromWide((a.mantissa_ < 0) != (b.mantissa_ < 0), q, s);
  // Removes the zeros gained from the extra digits but keeps the operands' larger scale where
  // possible: 1.00 / 2 is 0.50 and 1.00 / 8 is 0.125.
  return r.normalized(std::min(keep, r.scale_));
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  const int sa = a.sign(), sb = b.sign();
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  const int s = std::max(a.scale_, b.scale_);
  const int c = cmp(aligned(a, s), aligned(b, s));
  // Magnitudes order the other way round below zero. Because both sides are aligned first, 1.5 and
  // 1.50 compare equal.
  return sa > 0 ? c : -c;
}

}  // namespace pf::rtl
