#pragma once
// Variant value: what a field, a parameter or a published property holds when its type is decided at run time.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "pf/rtl/datetime.h"
#include "pf/rtl/decimal.h"
#include "pf/rtl/types.h"

namespace pf::rtl {

struct UnassignedValue {
  friend constexpr bool operator==(UnassignedValue, UnassignedValue) { return true; }
};
struct NullValue {
  friend constexpr bool operator==(NullValue, NullValue) { return true; }
};

class Value {
public:
  // Order of the alternatives below; also the order of unlike kinds when compared.
  enum class Kind : std::uint8_t { Unassigned, Null, Bool, Int, Float, Decimal, DateTime, String, Bytes };

  Value() = default;
  Value(NullValue) : v_(NullValue{}) {}  // NOLINT
  Value(bool b) : v_(b) {}                // NOLINT
  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  Value(T i) : v_(static_cast<std::int64_t>(i)) {}  // NOLINT
  Value(std::uint64_t) = delete;  // would lose the sign bit silently
  Value(double d) : v_(d) {}                        // NOLINT
  Value(float d) : v_(static_cast<double>(d)) {}    // NOLINT
  Value(const Decimal& d) : v_(d) {}                // NOLINT
  Value(DateTime d) : v_(d) {}                      // NOLINT
  Value(std::string s) : v_(std::move(s)) {}        // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {} // NOLINT
  Value(const char* s) : v_(std::string(s)) {}      // NOLINT
  Value(Bytes b) : v_(std::move(b)) {}              // NOLINT

  static Value null() { return Value(NullValue{}); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  // Null or Unassigned.
  bool isNull() const { return v_.index() <= 1; }
  bool isUnassigned() const { return v_.index() == 0; }
  bool isNumeric() const;  // Int, Float, Decimal (Bool and DateTime are not)
  bool isString() const { return kind() == Kind::String; }

  // Conversions as the runtime's variant rules: strings convert with the process format settings
  // (EConvertError when they do not), Unassigned converts to 0 / "" / false, Null converts to ""
  // for asString and raises EConvertError for the others.
  std::string asString() const;
  std::int64_t asInt64() const;
  // asInt64 limited to 32 bits; EConvertError outside.
  int asInteger() const;
  double asDouble() const;
  Decimal asDecimal() const;
  DateTime asDateTime() const;
  bool asBool() const;
  // Bytes as they are; a string gives its UTF-8 bytes; Null gives none.
  Bytes asBytes() const;

  // Typed access without conversion (nullptr when the value holds another kind).
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(&v_);
  }

  // Name of the kind for messages ("Null", "Int64", "String" ...).
  std::string_view kindName() const;

  // "Compare as variants": Null and Unassigned first and equal to each other; numbers (Int, Float, Decimal,
  // DateTime and Bool as -1/0) by value whatever their kind; a string against a number converts the string
  // when it reads as a number, else both compare as text; strings ordinal; bytes lexicographic; any other pair
  // by kind. Returns <0, 0, >0.
  static int compare(const Value& a, const Value& b);
  friend bool operator==(const Value& a, const Value& b) { return compare(a, b) == 0; }

  const auto& variant() const { return v_; }

private:
  std::variant<UnassignedValue, NullValue, bool, std::int64_t, double, Decimal, DateTime, std::string, Bytes> v_;
};

// Kind-and-content equality (1 and 1.0 differ; Null equals Null): the test for "has this value changed".
bool sameValue(const Value& a, const Value& b);

}  // namespace pf::rtl
