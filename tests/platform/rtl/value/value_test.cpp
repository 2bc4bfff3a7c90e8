#include <gtest/gtest.h>

#include "pf/rtl/exceptions.h"
#include "pf/rtl/value.h"

using pf::rtl::Bytes;
using pf::rtl::DateTime;
using pf::rtl::Decimal;
using pf::rtl::Value;

namespace {

TEST(Value, KindsAndNull) {
  EXPECT_TRUE(Value().isNull());
  EXPECT_TRUE(Value().isUnassigned());
  EXPECT_TRUE(Value::null().isNull());
  EXPECT_FALSE(Value::null().isUnassigned());
  EXPECT_EQ(Value(5).kind(), Value::Kind::Int);
  EXPECT_EQ(Value(std::int64_t{1} << 40).kind(), Value::Kind::Int);
  EXPECT_EQ(Value(true).kind(), Value::Kind::Bool);
  EXPECT_EQ(Value("x").kind(), Value::Kind::String);
  EXPECT_EQ(Value(1.5).kind(), Value::Kind::Float);
  EXPECT_EQ(Value(Decimal(3)).kind(), Value::Kind::Decimal);
  EXPECT_EQ(Value(DateTime(2.0)).kind(), Value::Kind::DateTime);
  EXPECT_EQ(Value(Bytes{1, 2}).kind(), Value::Kind::Bytes);
}

TEST(Value, ConvertsToText) {
  EXPECT_EQ(Value::null().asString(), "");
  EXPECT_EQ(Value(true).asString(), "True");
  EXPECT_EQ(Value(-42).asString(), "-42");
  EXPECT_EQ(Value(12.5).asString(), "12,5");
  EXPECT_EQ(Value(Decimal::fromString("-3.250")).asString(), "-3,250");
  EXPECT_EQ(Value(DateTime(45000.5)).asString(), "15.03.2023 12:00:00");
}

TEST(Value, ConvertsBetweenNumbers) {
  EXPECT_EQ(Value("  12").asInt64(), 12);
  EXPECT_EQ(Value("12,5").asDouble(), 12.5);
  EXPECT_EQ(Value(2.5).asInt64(), 2);  // ties to even
  EXPECT_EQ(Value(3.5).asInt64(), 4);
  EXPECT_EQ(Value(true).asInt64(), -1);
  EXPECT_EQ(Value("1,25").asDecimal().toString(), "1.25");
  EXPECT_EQ(Value(0.1).asDecimal().toString(), "0.1");
  EXPECT_TRUE(Value("true").asBool());
  EXPECT_FALSE(Value(0).asBool());
  EXPECT_EQ(Value().asInt64(), 0);
  EXPECT_THROW(Value::null().asInt64(), pf::rtl::EConvertError);
  EXPECT_THROW(Value("abc").asInt64(), pf::rtl::EConvertError);
  EXPECT_THROW(Value(std::int64_t{1} << 40).asInteger(), pf::rtl::EConvertError);
  try {
    Value("12x").asInt64();
    FAIL();
  } catch (const pf::rtl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
  }
}

TEST(Value, ComparesAsVariants) {
  struct C {
    Value a, b;
    int expected;
  };
  const C cases[] = {
      {Value(1), Value(1.0), 0},
      {Value(1), Value(Decimal::fromString("1.00")), 0},
      {Value(2), Value(Decimal::fromString("1.99")), 1},
      {Value(std::int64_t{9007199254740993}), Value(std::int64_t{9007199254740992}), 1},  // beyond double precision
      {Value::null(), Value::null(), 0},
      {Value::null(), Value(), 0},
      {Value::null(), Value(0), -1},
      {Value(""), Value::null(), 1},
      {Value("abc"), Value("abd"), -1},
      {Value("B"), Value("a"), -1},  // ordinal
      {Value("10"), Value(9), 1},    // numeric text compares as a number
      {Value("x"), Value(9), 1},     // otherwise as text
      {Value(Bytes{1, 2}), Value(Bytes{1, 2, 0}), -1},
      {Value(DateTime(2.0)), Value(2), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Value::compare(cases[i].a, cases[i].b), cases[i].expected);
    EXPECT_EQ(Value::compare(cases[i].b, cases[i].a), -cases[i].expected);
  }
}

TEST(Value, SameValueDistinguishesKinds) {
  EXPECT_TRUE(pf::rtl::sameValue(Value(1), Value(1)));
  EXPECT_FALSE(pf::rtl::sameValue(Value(1), Value(1.0)));
  EXPECT_FALSE(pf::rtl::sameValue(Value(Decimal::fromString("1.0")), Value(Decimal::fromString("1.00"))));
  EXPECT_TRUE(pf::rtl::sameValue(Value::null(), Value()));
}

}  // namespace
