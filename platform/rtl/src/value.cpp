/*
 * Converts a variant's content to the type a caller asks for, and orders or matches two variants.
 * Each conversion switches on the stored kind: an unassigned value gives the target's zero or
 * empty form, while Null raises EConvertError except as text or bytes, where the result is empty.
 * Comparison builds on the numeric conversions and deals with Null first so that they never meet
 * it. Decimal text is read and written with the separator from formatSettings.
 */
#include "pf/rtl/value.h"

#include <cmath>
#include <cstring>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"

namespace pf::rtl {

namespace {

[[noreturn]] void cannotConvert(const Value& v, std::string_view target) {
  throw EConvertError("Could not convert variant of type (" + std::string(v.kindName()) + ") into type (" +
                      std::string(target) + ")");
}

std::int64_t doubleToInt64(double d, const Value& v) {
  // The range is checked before the cast, because casting an out-of-range double is undefined. The
  // upper bound 2^63 is itself excluded, while -2^63 is allowed; doubles just below 2^63 are
  // already whole, so rounding cannot carry them over the limit.
  if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) cannotConvert(v, "Int64");
  return static_cast<std::int64_t>(std::nearbyint(d));  // ties to even under the default rounding mode
}

bool isNumberKind(Value::Kind k) {
  return k == Value::Kind::Int || k == Value::Kind::Float || k == Value::Kind::Decimal || k == Value::Kind::Bool ||
         k == Value::Kind::DateTime;
}

// Reads a string as a number for comparison: integer, then the settings' float form, then '.' decimals.
bool stringAsNumber(const std::string& s, Value& out) {
  std::int64_t i = 0;
  if (tryStrToInt64(s, i)) {
    out = Value(i);
    return true;
  }
  Decimal d;
  if (Decimal::tryFromString(s, d, formatSettings().decimalSeparator)) {
    out = Value(d);
    return true;
  }
  return false;
}

int sgn(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

int compareNumbers(const Value& a, const Value& b) {
  using K = Value::Kind;
  const K ka = a.kind(), kb = b.kind();
  // Integers and booleans are compared as int64, which stays exact where double would merge
  // neighbours above 2^53. True counts as -1 here, so it sorts below False.
  if ((ka == K::Int || ka == K::Bool) && (kb == K::Int || kb == K::Bool)) {
    const auto x = a.asInt64(), y = b.asInt64();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  // One Float or DateTime operand takes both sides to double; Decimal is used only when neither is
  // present, as in Int against Decimal.
  if (ka == K::Float || kb == K::Float || ka == K::DateTime || kb == K::DateTime) {
    const double x = a.asDouble(), y = b.asDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return Decimal::compare(a.asDecimal(), b.asDecimal());
}

}  // namespace

bool Value::isNumeric() const {
  const Kind k = kind();
  return k == Kind::Int || k == Kind::Float || k == Kind::Decimal;
}

std::string_view Value::kindName() const {
  switch (kind()) {
    case Kind::Unassigned: return "Empty";
    case Kind::Null: return "Null";
    case Kind::Bool: return "Boolean";
    case Kind::Int: return "Int64";
    case Kind::Float: return "Double";
    case Kind::Decimal: return "FMTBcdVariantType";
    case Kind::DateTime: return "Date";
    case Kind::String: return "UnicodeString";
    case Kind::Bytes: return "Array Byte";
  }
  return "Unknown";
}

std::string Value::asString() const {
  switch (kind()) {
    case Kind::Unassigned:
    case Kind::Null: return {};
    case Kind::Bool: return std::get<bool>(v_) ? "True" : "False";
    case Kind::Int: return intToStr(std::get<std::int64_t>(v_));
    case Kind::Float: return floatToStr(std::get<double>(v_));
    case Kind::Decimal: return std::get<Decimal>(v_).toString(formatSettings().decimalSeparator);
    case Kind::DateTime: return dateTimeToStr(std::get<DateTime>(v_));
    case Kind::String: return std::get<std::string>(v_);
    case Kind::Bytes: {
      const auto& b = std::get<Bytes>(v_);
      return std::string(b.begin(), b.end());
    }
  }
  return {};
}

std::int64_t Value::asInt64() const {
  switch (kind()) {
    case Kind::Unassigned: return 0;
    case Kind::Null: cannotConvert(*this, "Int64");
    case Kind::Bool: return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int: return std::get<std::int64_t>(v_);
    case Kind::Float: return doubleToInt64(std::get<double>(v_), *this);
    case Kind::Decimal: {
      // Rounding first gives the same ties as the Float case: 2.5 becomes 2 and 3.5 becomes 4. A
      // result too large for int64 leaves toInt64 as ERangeError and is turned into the
      // EConvertError used for the other kinds.
      const Decimal r = std::get<Decimal>(v_).round(0, RoundMode::HalfEven);
      try {
        return r.toInt64();
      } catch (const ERangeError&) {
        cannotConvert(*this, "Int64");
      }
    }
    case Kind::DateTime: return doubleToInt64(std::get<DateTime>(v_).value, *this);
    case Kind::String: {
      const auto& s = std::get<std::string>(v_);
      std::int64_t i = 0;
      // Whole-number text is tried first so that large values keep every digit; through a double,
      // 9007199254740993 would come back as 9007199254740992.
      if (tryStrToInt64(s, i)) return i;
      double d = 0;
      if (tryStrToFloat(s, d)) return doubleToInt64(d, *this);
      throw EConvertError("'" + s + "' is not a valid integer value");
    }
    case Kind::Bytes: cannotConvert(*this, "Int64");
  }
  return 0;
}

int Value::asInteger() const {
  const std::int64_t v = asInt64();
  // The limit applies to the rounded value: a Float of 2147483647.4 passes as 2147483647, while
  // 2147483647.5 rounds to 2147483648 and raises.
  if (v < INT32_MIN || v > INT32_MAX) cannotConvert(*this, "Integer");
  return static_cast<int>(v);
}

double Value::asDouble() const {
  switch (kind()) {
    case Kind::Unassigned: return 0;
    case Kind::Null: cannotConvert(*this, "Double");
    case Kind::Bool: return std::get<bool>(v_) ? -1 : 0;
    case Kind::Int: return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Float: return std::get<double>(v_);
    case Kind::Decimal: return std::get<Decimal>(v_).toDouble();
    case Kind::DateTime: return std::get<DateTime>(v_).value;
    case Kind::String: return strToFloat(std::get<std::string>(v_));
    case Kind::Bytes: cannotConvert(*this, "Double");
  }
  return 0;
}

Decimal Value::asDecimal() const {
  switch (kind()) {
    case Kind::Unassigned: return Decimal();
    case Kind::Null: cannotConvert(*this, "FMTBcdVariantType");
    case Kind::Bool: return Decimal(std::get<bool>(v_) ? -1 : 0);
    case Kind::Int: return Decimal(std::get<std::int64_t>(v_));
    case Kind::Float: return Decimal::fromDouble(std::get<double>(v_), Decimal::MaxScale);
    case Kind::Decimal: return std::get<Decimal>(v_);
    case Kind::DateTime: return Decimal::fromDouble(std::get<DateTime>(v_).value, Decimal::MaxScale);
    case Kind::String: {
      const auto& s = std::get<std::string>(v_);
      Decimal d;
      if (Decimal::tryFromString(s, d, formatSettings().decimalSeparator)) return d;
      throw EConvertError("'" + s + "' is not a valid BCD value");
    }
    case Kind::Bytes: cannotConvert(*this, "FMTBcdVariantType");
  }
  return Decimal();
}

DateTime Value::asDateTime() const {
  switch (kind()) {
    case Kind::Unassigned: return DateTime();
    case Kind::Null: cannotConvert(*this, "Date");
    case Kind::String: return strToDateTime(std::get<std::string>(v_));
    case Kind::DateTime: return std::get<DateTime>(v_);
    case Kind::Bytes: cannotConvert(*this, "Date");
    default: return DateTime(asDouble());
  }
}

bool Value::asBool() const {
  switch (kind()) {
    case Kind::Unassigned: return false;
    case Kind::Null: cannotConvert(*this, "Boolean");
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Int: return std::get<std::int64_t>(v_) != 0;
    case Kind::Float: return std::get<double>(v_) != 0;
    case Kind::Decimal: return !std::get<Decimal>(v_).isZero();
    case Kind::DateTime: return std::get<DateTime>(v_).value != 0;
    case Kind::String: return strToBool(std::get<std::string>(v_));
    case Kind::Bytes: cannotConvert(*this, "Boolean");
  }
  return false;
}

// Kinds other than Bytes go through their text: Int 12 yields the two characters '1' and '2', not
// the eight bytes of the integer.
Bytes Value::asBytes() const {
  if (const auto* b = std::get_if<Bytes>(&v_)) return *b;
  if (isNull()) return {};
  const std::string s = asString();
  return Bytes(s.begin(), s.end());
}

int Value::compare(const Value& a, const Value& b) {
  const Kind ka = a.kind(), kb = b.kind();
  const bool na = a.isNull(), nb = b.isNull();
  // Null sorts before everything else and equals another Null. This must precede the numeric
  // branches, since the conversions there raise on Null.
  if (na || nb) return na && nb ? 0 : (na ? -1 : 1);
  if (isNumberKind(ka) && isNumberKind(kb)) return compareNumbers(a, b);
  if (ka == Kind::String && kb == Kind::String) return sgn(compareStr(std::get<std::string>(a.v_), std::get<std::string>(b.v_)));
  if ((ka == Kind::String && isNumberKind(kb)) || (kb == Kind::String && isNumberKind(ka))) {
    // Text that reads as a number is compared by value, so "10" is above Int 9, though as text it
    // would be below. Other text is compared with the number's asString form. stringFirst keeps
    // the operand order; swapping it would flip the sign.
    Value num;
    const bool stringFirst = ka == Kind::String;
    if (stringAsNumber(stringFirst ? std::get<std::string>(a.v_) : std::get<std::string>(b.v_), num))
      return stringFirst ? compareNumbers(num, b) : compareNumbers(a, num);
    return sgn(compareStr(a.asString(), b.asString()));
  }
  if (ka == Kind::Bytes && kb == Kind::Bytes) {
    const auto& x = std::get<Bytes>(a.v_);
    const auto& y = std::get<Bytes>(b.v_);
    const std::size_t n = std::min(x.size(), y.size());
    // memcmp is skipped for a zero length because data() of an empty vector may be null. When the
    // common prefix matches, the shorter array sorts first: {1, 2} is below {1, 2, 0}.
    const int c = n ? std::memcmp(x.data(), y.data(), n) : 0;
    if (c != 0) return sgn(c);
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
  }
  // Kinds with no common form, such as Bytes against String, rank by the order of the Kind
  // enumerators.
  return ka < kb ? -1 : (ka > kb ? 1 : 0);
}

// Stricter than compare: Int 1 and Float 1.0 compare as 0 but are not the same here, and Decimals
// must also agree in scale, so 1.5 and 1.50 differ.
bool sameValue(const Value& a, const Value& b) {
  if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
  if (a.kind() != b.kind()) return false;
  if (a.kind() == Value::Kind::Decimal) {
    const Decimal& x = *a.getIf<Decimal>();
    const Decimal& y = *b.getIf<Decimal>();
    return x == y && x.scale() == y.scale();
  }
  return a.variant() == b.variant();
}

}  // namespace pf::rtl
