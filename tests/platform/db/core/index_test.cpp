/*
 * Checks index order, key searches, locate and lookup, and ranges on a small table whose expected
 * results are written out by hand. The fixture's seven rows mix upper and lower case, repeated
 * names and nulls, so ties and null placement show up in the ID lists. A test selects an index by
 * field names or by a named definition, then checks the visible IDs or the row under the cursor.
 * Key searches and ranges go by the selected index, so the selection has to come first. The last
 * test builds its own table for decimals and dates.
 */
#include <gtest/gtest.h>

#include "pf/db/errors.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

class IndexTest : public ::testing::Test {
protected:
  void SetUp() override {
    dbtest::defineTable(t);
    t.createDataSet();
    dbtest::fill(t, {{1, "beta", "B"},
                     {2, "Alpha", "A"},
                     {3, "alpha", "B"},
                     {4, nullptr, "A"},
                     {5, "Beta", "A"},
                     {6, "alpha", "A"},
                     {7, "gamma", nullptr}});
  }
  MemTable t;
};

TEST_F(IndexTest, OrdersByIndexFieldNames) {
  const struct {
    const char* spec;
    const char* order;
  } cases[] = {
      {"", "1,2,3,4,5,6,7"},
      {"NAME", "4,2,5,3,6,1,7"},    // nulls first, ordinal (upper case first), ties in insertion order
      {"NAME:D", "4,7,1,3,6,5,2"},  // descending keeps nulls first
      {"NAME:N", "4,2,3,6,1,5,7"},         // case-insensitive, ties keep insertion order
      {"TIP;ID:D", "7,6,5,4,2,3,1"},
      {"TIP:D;NAME:N", "7,3,1,4,2,6,5"},
  };
  // Traced for TIP:D;NAME:N: the null TIP of 7 comes first, then the B rows by name (3, 1), then
  // the A rows with the null name of 4 ahead of 2, 6 and 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    t.setIndexFieldNames(c.spec);
    EXPECT_EQ(dbtest::ids(t), c.order);
  }
}

TEST_F(IndexTest, NamedIndexDefinitions) {
  IndexDef d;
  d.name = "byNameDesc";
  d.fields = "NAME;ID";
  // Only ID runs downwards, so names still ascend, and those equal without regard to case list the
  // higher ID first: 6,3,2 for alpha and 5,1 for beta.
  d.descFields = "ID";
  d.caseInsFields = "NAME";
  t.indexDefs().add(d);
  t.indexDefs().add("byTip", "TIP", ixDescending);
  t.setIndexName("byNameDesc");
  EXPECT_EQ(dbtest::ids(t), "4,6,3,2,5,1,7");
  t.setIndexName("byTip");
  EXPECT_EQ(dbtest::ids(t), "7,1,3,2,4,5,6");
  EXPECT_TRUE(t.indexFieldNames().empty());
  try {
    t.setIndexName("nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Index 'nope' not found");
  }
}

TEST_F(IndexTest, PostReSortsAndKeepsTheCursorOnTheRow) {
  t.setIndexFieldNames("ID:D");
  // Row 7 is first in this order. With ID 0 it belongs last, so the record number 7 below shows
  // that the cursor moved along with the row.
  ASSERT_TRUE(t.locate("ID", Value(7)));
  t.edit();
  t.fieldByName("ID").setAsInteger(0);
  t.post();
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 0);
  EXPECT_EQ(t.recNo(), 7);
  t.append();
  t.fieldByName("ID").setAsInteger(4);
  t.post();  // equal key: after the existing 4
  EXPECT_EQ(t.recNo(), 4);
  EXPECT_EQ(dbtest::ids(t), "6,5,4,4,3,2,1,0");
}

TEST_F(IndexTest, FindKeyOnFullAndPartialKeys) {
  // The view runs 4,2,6,3,5,1,7: names are folded, then TIP decides. ALPHA with B therefore lands
  // on 3, and beta alone on 5, whose TIP is A.
  t.setIndexFieldNames("NAME:N;TIP");
  EXPECT_TRUE(t.findKey({Value("ALPHA"), Value("B")}));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 3);
  EXPECT_TRUE(t.findKey({Value("beta")}));  // by name alone: the first match in index order
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 5);
  const int before = t.recNo();
  EXPECT_FALSE(t.findKey({Value("delta")}));
  EXPECT_EQ(t.recNo(), before);  // a miss leaves the cursor
  EXPECT_TRUE(t.findKey({Value::null()}));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 4);
  t.setIndexFieldNames("NAME");
  EXPECT_FALSE(t.findKey({Value("ALPHA")}));  // case matters without :N
  t.setIndexFieldNames("");
  // No index is selected at this point, so there is no key to search by.
  EXPECT_THROW(t.findKey({Value(1)}), EDatabaseError);
}

TEST_F(IndexTest, FindNearestPositionsOnTheNextKey) {
  t.setIndexFieldNames("NAME:N");
  t.findNearest({Value("b")});
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
  t.findNearest({Value("beta")});
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
  // The key is above all names, so the cursor goes to the last row and eof is set as well.
  t.findNearest({Value("zz")});
  EXPECT_TRUE(t.eof());
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 7);
  t.setIndexFieldNames("ID:D");
  t.findNearest({Value(5)});  // descending: first row <= 5
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 5);
}

TEST_F(IndexTest, LocatePartialCaseInsensitiveAnd64Bit) {
  t.setIndexFieldNames("ID:D");
  EXPECT_TRUE(t.locate("NAME", Value("alpha")));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 6);  // scans in the current order
  EXPECT_TRUE(t.locate("NAME", Value("ALP"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 6);
  EXPECT_FALSE(t.locate("NAME", Value("ALP"), loCaseInsensitive));
  EXPECT_TRUE(t.locate("NAME;TIP", {Value("Beta"), Value("A")}));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 5);
  EXPECT_TRUE(t.locate("NAME", Value::null()));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 4);
  // 64-bit keys compare as integers, not as doubles.
  t.edit();
  // The edit goes to row 4, where the locate for null left the cursor. The value is 2^53 + 1,
  // which a double rounds to 2^53, so a comparison through doubles would wrongly find the first
  // key below.
  t.fieldByName("BIG").setAsLargeInt(INT64_C(9007199254740993));
  t.post();
  EXPECT_FALSE(t.locate("BIG", Value(INT64_C(9007199254740992))));
  EXPECT_TRUE(t.locate("BIG", Value(INT64_C(9007199254740993))));
  EXPECT_EQ(t.lookup("ID", {Value(2)}, "NAME").asString(), "Alpha");
  EXPECT_TRUE(t.lookup("ID", {Value(99)}, "NAME").isNull());
}

TEST_F(IndexTest, RangesOnTheLeadingFields) {
  t.setIndexFieldNames("TIP;ID");
  t.setRange({Value("A")}, {Value("A")});
  EXPECT_EQ(dbtest::ids(t), "2,4,5,6");
  EXPECT_EQ(t.recordCount(), 4);
  // The bounds are compared as whole keys and both are included: from (A,4) to (B,1) takes in 4,
  // 5, 6 and 1, but not 3, whose key is (B,3).
  t.setRange({Value("A"), Value(4)}, {Value("B"), Value(1)});
  EXPECT_EQ(dbtest::ids(t), "4,5,6,1");
  t.append();  // a row outside the range leaves the view when posted
  t.fieldByName("ID").setAsInteger(8);
  t.fieldByName("TIP").setAsString("C");
  t.post();
  EXPECT_EQ(dbtest::ids(t), "4,5,6,1");
  t.cancelRange();
  EXPECT_EQ(dbtest::ids(t), "7,2,4,5,6,1,3,8");
}

}  // namespace

namespace {

TEST(IndexKinds, DecimalDateAndNullPlacement) {
  MemTable t;
  t.fieldDefs().add("ID", ftInteger);
  t.fieldDefs().add("AMOUNT", ftFMTBcd, 0).precision = 38;
  t.fieldDefs().add("WHEN", ftDate);
  t.createDataSet();
  const struct {
    int id;
    const char* amount;
    int day;
  } rows[] = {{1, "10.5", 3}, {2, "-1", 0}, {3, nullptr, 1}, {4, "10.50", 2}, {5, "2", 0}};
  // A null amount or day 0 leaves the field null.
  for (const auto& r : rows) {
    t.append();
    t.fieldByName("ID").setAsInteger(r.id);
    if (r.amount) t.fieldByName("AMOUNT").setAsBCD(pf::rtl::Decimal::fromString(r.amount));
    if (r.day) t.fieldByName("WHEN").setAsDateTime(pf::rtl::encodeDate(2024, 5, r.day));
    t.post();
  }
  t.setIndexFieldNames("AMOUNT");
  EXPECT_EQ(dbtest::ids(t), "3,2,5,1,4");  // 10.5 and 10.50 are equal: insertion order
  EXPECT_TRUE(t.findKey({Value(pf::rtl::Decimal::fromString("10.500"))}));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
  t.setIndexFieldNames("WHEN:D");
  EXPECT_EQ(dbtest::ids(t), "2,5,1,4,3");
  // Unlike WHEN:D above, where the null dates of 2 and 5 come first, this option moves them to the
  // end.
  t.indexDefs().add("whenDesc", "WHEN", ixDescending | ixDescNullsLast);
  t.setIndexName("whenDesc");
  EXPECT_EQ(dbtest::ids(t), "1,4,3,2,5");
  // The range starts with the later date because it follows the descending index. Rows 1 and 4 lie
  // within it, 3 comes after it, and the nulls stay out.
  t.setRange({Value(pf::rtl::encodeDate(2024, 5, 3))}, {Value(pf::rtl::encodeDate(2024, 5, 2))});
  EXPECT_EQ(dbtest::ids(t), "1,4");
}

}  // namespace
