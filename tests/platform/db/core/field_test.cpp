/*
 * Writes values into fields of many types and reads them back in several forms. The fixture opens
 * a table with one column per type and leaves it in insert mode, so tests can assign at once
 * without posting. They cover cutting, range checks, conversion, rounding, nulls and the order of
 * field events. Decimal texts use a comma, as the expected strings show. Two tests build tables of
 * their own for name lookup and for replacing the default field class.
 */
#include <gtest/gtest.h>

#include "pf/db/errors.h"
#include "pf/rtl/format.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Decimal;
using pf::rtl::Value;

namespace {

class FieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    t.fieldDefs().add("NAME", ftString, 5);
    t.fieldDefs().add("WNAME", ftWideString, 3);
    t.fieldDefs().add("SMALL", ftSmallint);
    t.fieldDefs().add("INT", ftInteger);
    t.fieldDefs().add("BIG", ftLargeint);
    t.fieldDefs().add("FLAG", ftBoolean);
    t.fieldDefs().add("F", ftFloat);
    // Size is the number of decimals and precision the total number of digits, which leaves 7 - 2
    // = 5 digits before the decimal point.
    t.fieldDefs().add("AMOUNT", ftFMTBcd, 2).precision = 7;
    t.fieldDefs().add("ANY", ftFMTBcd, 0).precision = 38;
    t.fieldDefs().add("D", ftDate);
    t.fieldDefs().add("DT", ftDateTime);
    t.fieldDefs().add("MEMO", ftMemo);
    t.fieldDefs().add("BLOB", ftBlob);
    t.createDataSet();
    // Fields accept values only in edit or insert mode.
    t.append();
  }
  MemTable t;
};

// Sizes count characters, not bytes: the five letters kept from the first text take ten bytes in
// UTF-8, yet all of them fit into a size of 5.
TEST_F(FieldTest, StringsAreCutToTheirSizeInCharacters) {
  const struct {
    const char* field;
    const char* in;
    const char* out;
  } cases[] = {
      {"NAME", "ăâîșțxyz", "ăâîșț"},
      {"NAME", "abc", "abc"},
      {"NAME", "abcdef", "abcde"},
      {"WNAME", "ăâîșț", "ăâî"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    t.fieldByName(c.field).setAsString(c.in);
    EXPECT_EQ(t.fieldByName(c.field).asString(), c.out);
  }
}

TEST_F(FieldTest, FieldByNameIgnoresCase) {
  MemTable q;
  q.fieldDefs().add("instance_name", ftWideString, 64);
  q.createDataSet();
  q.appendRecord({"pg15"});
  EXPECT_EQ(q.fieldByName("INSTANCE_NAME").asString(), "pg15");
  // findField() returns the same object for another spelling of the case, and null for an unknown
  // name.
  EXPECT_EQ(q.findField("Instance_Name"), &q.fieldByName("instance_name"));
  EXPECT_EQ(q.findField("other"), nullptr);
}

TEST_F(FieldTest, IntegersAreRangeChecked) {
  t.fieldByName("SMALL").setAsInteger(32767);
  EXPECT_THROW(t.fieldByName("SMALL").setAsInteger(32768), pf::rtl::ERangeError);
  // The refused value has left the previous one in place.
  EXPECT_EQ(t.fieldByName("SMALL").asInteger(), 32767);
  // This is 2^53 + 1, which a double cannot hold, so a detour through floating point would be
  // noticed.
  t.fieldByName("BIG").setAsLargeInt(INT64_C(9007199254740993));
  EXPECT_EQ(t.fieldByName("BIG").asLargeInt(), INT64_C(9007199254740993));
  EXPECT_THROW(t.fieldByName("INT").setAsLargeInt(INT64_C(1) << 40), pf::rtl::ERangeError);
  // A leading blank is accepted, while a trailing letter is an error.
  t.fieldByName("INT").setAsString(" 42");
  EXPECT_EQ(t.fieldByName("INT").asInteger(), 42);
  try {
    t.fieldByName("INT").setAsString("4x");
    FAIL();
  } catch (const pf::rtl::EConvertError& e) {
    EXPECT_STREQ(e.what(), "'4x' is not a valid integer value");
  }
}

TEST_F(FieldTest, ConversionsAndTexts) {
  Field& flag = t.fieldByName("FLAG");
  flag.setAsBoolean(true);
  EXPECT_EQ(flag.asString(), "True");
  flag.setAsString("False");
  EXPECT_FALSE(flag.asBoolean());

  Field& f = t.fieldByName("F");
  f.setAsString("12,5");
  EXPECT_DOUBLE_EQ(f.asFloat(), 12.5);
  EXPECT_EQ(f.asString(), "12,5");
  f.setDisplayFormat("#,##0.00");
  f.setAsFloat(1234.5);
  // The display format adds grouping and fixed decimals; the text for editing stays plain so that
  // it can be parsed again.
  EXPECT_EQ(f.displayText(), "1.234,50");
  EXPECT_EQ(f.editText(), "1234,5");
  EXPECT_TRUE(f.isValidChar(U','));
  // E is allowed because a float may be typed with an exponent.
  EXPECT_TRUE(f.isValidChar(U'E'));
  EXPECT_FALSE(f.isValidChar(U'x'));

  Field& d = t.fieldByName("D");
  d.setAsDateTime(pf::rtl::encodeDateTime(2024, 2, 29, 13, 5, 0, 0));
  EXPECT_EQ(d.asDateTime(), pf::rtl::encodeDate(2024, 2, 29));  // the time part is dropped
  EXPECT_EQ(d.asString(), "29.02.2024");
  d.setDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(d.displayText(), "2024-02-29");

  Field& memo = t.fieldByName("MEMO");
  memo.setAsString("line1\r\nline2");
  EXPECT_EQ(memo.asString(), "line1\r\nline2");
  Field& blob = t.fieldByName("BLOB");
  // The zero at the front checks that the data is not treated as text ending at the first zero
  // byte.
  blob.setAsBytes({0, 1, 255});
  EXPECT_EQ(blob.asBytes(), (pf::rtl::Bytes{0, 1, 255}));
}

TEST_F(FieldTest, DecimalsKeepTheirScale) {
  Field& a = t.fieldByName("AMOUNT");
  a.setAsString("12,345");
  EXPECT_EQ(a.asBCD().toString(), "12.35");  // rounded to the scale
  a.setAsBCD(Decimal::fromString("99999.99"));
  EXPECT_EQ(a.asString(), "99999,99");
  // 100000 needs six digits before the point, one more than the five available. Too many decimals
  // are rounded, but too many leading digits are refused.
  EXPECT_THROW(a.setAsBCD(Decimal::fromString("100000")), EDatabaseError);  // precision 7, scale 2
  Field& any = t.fieldByName("ANY");
  any.setAsBCD(Decimal::fromString("-123.4500"));
  // Unlike AMOUNT, this column keeps the scale of the value itself, including its trailing zeros.
  EXPECT_EQ(any.asBCD().toString(), "-123.4500");
}

TEST_F(FieldTest, NullsReadAsDefaults) {
  for (int i = 0; i < t.fieldCount(); ++i) EXPECT_TRUE(t.fields(i)->isNull()) << t.fields(i)->fieldName();
  EXPECT_EQ(t.fieldByName("INT").asInteger(), 0);
  EXPECT_EQ(t.fieldByName("NAME").asString(), "");
  EXPECT_EQ(t.fieldByName("F").displayText(), "");
  t.fieldByName("INT").setAsInteger(3);
  t.fieldByName("INT").setAsString("");  // an empty text clears a number
  EXPECT_TRUE(t.fieldByName("INT").isNull());
}

TEST_F(FieldTest, EventsOnChangeValidateAndGetText) {
  Field& name = t.fieldByName("NAME");
  int changes = 0;
  name.onChange = [&](Field*) { ++changes; };
  // While validating, the field already reads as the new value. Throwing puts the old one back and
  // skips onChange, so the count stays at 1.
  name.onValidate = [](Field* f) {
    if (f->asString() == "bad") throw EDatabaseError("refused");
  };
  name.setAsString("ok");
  EXPECT_THROW(name.setAsString("bad"), EDatabaseError);
  EXPECT_EQ(name.asString(), "ok");
  EXPECT_EQ(changes, 1);
  name.onGetText = [](Field* f, std::string& text, bool display) { text = (display ? "[" : "(") + f->asString() + (display ? "]" : ")"); };
  EXPECT_EQ(name.displayText(), "[ok]");
  EXPECT_EQ(name.editText(), "(ok)");
  // setText() leaves storing to this handler, which must assign the value itself.
  name.onSetText = [](Field* f, const std::string& s) { f->setAsString(s + "!"); };
  name.setText("hi");
  EXPECT_EQ(name.asString(), "hi!");
}

TEST_F(FieldTest, OldValueIsTheStoredRow) {
  t.fieldByName("NAME").setAsString("one");
  // Posted first, since the old value comes from the stored row; the edit that follows changes
  // only the new value.
  t.post();
  t.edit();
  t.fieldByName("NAME").setAsString("two");
  EXPECT_EQ(t.fieldByName("NAME").oldValue().asString(), "one");
  EXPECT_EQ(t.fieldByName("NAME").newValue().asString(), "two");
}

TEST(FieldClasses, DefaultFieldClassIsReplaceable) {
  struct MyDateTime : DateTimeField {};
  setDefaultFieldClass(ftDateTime, [](FieldType, int, int) { return std::make_unique<MyDateTime>(); });
  MemTable t;
  t.fieldDefs().add("DT", ftDateTime);
  t.createDataSet();
  EXPECT_NE(dynamic_cast<MyDateTime*>(&t.fieldByName("DT")), nullptr);
  // The replacement is set by a free function and not on the table, so it is withdrawn here to
  // keep it from reaching other tests.
  setDefaultFieldClass(ftDateTime, nullptr);
}

}  // namespace
