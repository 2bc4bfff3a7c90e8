/*
 * Checks row filtering on an in-memory table: filter expressions, the per-record callback, the two
 * together, and rows posted while a filter is on. The fixture loads five rows, some with nulls; a
 * test then switches a filter on and compares the IDs still visible, joined by commas, with an
 * expected list. One helper does the switching and turns filtering off before it changes options
 * and text, so no case runs under the filter of the one before. The last test calls the LIKE
 * matcher directly, without a table.
 */
#include <gtest/gtest.h>

#include "pf/db/errors.h"
#include "pf/db/filterexpr.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

class FilterTest : public ::testing::Test {
protected:
  void SetUp() override {
    dbtest::defineTable(t);
    t.createDataSet();
    const struct {
      int id;
      const char* name;
      const char* tip;
      const char* amount;
      int day;
    } rows[] = {
        {1, "Ana", "A", "10.50", 1},   {2, "ana maria", "B", "0", 15}, {3, "Bogdan", nullptr, "-3.25", 31},
        {4, nullptr, "A", nullptr, 0}, {5, "O'Neil", "C", "100", 10},
    };
    // A null pointer or day 0 leaves the field unset, so it posts as null: row 3 has no TIP, row 4
    // no NAME, AMOUNT or WHEN. The null cases of the expression table rest on this.
    for (const auto& r : rows) {
      t.append();
      t.fieldByName("ID").setAsInteger(r.id);
      if (r.name) t.fieldByName("NAME").setAsString(r.name);
      if (r.tip) t.fieldByName("TIP").setAsString(r.tip);
      if (r.amount) t.fieldByName("AMOUNT").setAsBCD(pf::rtl::Decimal::fromString(r.amount));
      if (r.day) t.fieldByName("WHEN").setAsDateTime(pf::rtl::encodeDate(2024, 1, r.day));
      t.post();
    }
  }
  std::string filtered(const std::string& expr, FilterOptions options = 0) {
    t.setFiltered(false);
    t.setFilterOptions(options);
    t.setFilter(expr);
    t.setFiltered(true);
    return dbtest::ids(t);
  }
  MemTable t;
};

TEST_F(FilterTest, ExpressionTable) {
  const struct {
    const char* expr;
    FilterOptions options;
    const char* ids;
  } cases[] = {
      {"ID = 2", 0, "2"},
      {"ID <> 2 AND ID < 4", 0, "1,3"},
      {"ID >= 4 OR TIP = 'B'", 0, "2,4,5"},
      {"NOT (ID > 1)", 0, "1"},
      {"NOT(TIP = 'A')", 0, "2,5"},  // a null TIP is unknown, never true
      {"TIP IS NULL", 0, "3"},
      {"NAME IS NOT NULL AND AMOUNT IS NULL", 0, ""},
      {"NVL(TIP, 'X') = 'X'", 0, "3"},
      {"NVL(AMOUNT, 0) = 0", 0, "2,4"},
      {"UPPER(NAME) LIKE 'ANA%'", 0, "1,2"},
      {"NAME LIKE 'ana%'", 0, "2"},
      {"NAME LIKE 'ana%'", foCaseInsensitive, "1,2"},
      {"NAME NOT LIKE '%a%'", 0, "5"},
      {"NAME LIKE 'B_gdan'", 0, "3"},
      {"AMOUNT BETWEEN 0 AND 10.5", 0, "1,2"},
      {"AMOUNT NOT BETWEEN 0 AND 10.5", 0, "3,5"},
      {"ID IN (1, 3, 5)", 0, "1,3,5"},
      {"TIP NOT IN ('A', 'B')", 0, "5"},
      {"NAME = 'O''Neil'", 0, "5"},
      {"[NAME] = 'ana*'", 0, "2"},
      {"NAME = 'ana*'", foNoPartialCompare, ""},
      {"NAME = 'ANA'", foCaseInsensitive, "1"},
      {"ID * 2 + 1 = 7", 0, "3"},
      {"AMOUNT / 2 > 5", 0, "1,5"},
      {"TIP || '-' || ID = 'A-4'", 0, "4"},
      {"LENGTH(NAME) > 5", 0, "2,3,5"},
      {"SUBSTR(NAME, 2, 2) = 'na'", 0, "1,2"},
      {"TRIM('  x ') = 'x' AND ID = 1", 0, "1"},
      {"LOWER(TIP) = 'c'", 0, "5"},
      {"TRUNC(WHEN) = TO_DATE('15.01.2024', 'dd.mm.yyyy')", 0, "2"},
      {"WHEN > TO_DATE('2024-01-10 12:00:00', 'yyyy-mm-dd hh24:mi:ss')", 0, "2,3"},
      {"TRUNC(AMOUNT) = 10", 0, "1"},
      // The Oracle form composed by the grid's filter row.
      {"NAME is not null and (UPPER(NAME) like '%AN%' OR UPPER(NAME) like 'O'||to_char(chr(39))||'%')", 0, "1,2,3,5"},
      {"TIP is  null or (UPPER(TIP) like '%C%')", 0, "3,5"},
      {"NVL(t.AMOUNT,0)=0", 0, "2,4"},
      {"trunc(WHEN) > to_date('5.1.2024', 'dd.mm.yyyy') AND WHEN <= to_date('15.01.2024','dd.mm.yyyy')", 0, "2,5"},
      {"TO_CHAR(WHEN, 'dd.mm.yyyy') = '31.01.2024'", 0, "3"},
  };
  // AMOUNT NOT BETWEEN 0 AND 10.5 gives 3,5: -3.25 and 100 lie outside, 10.50 equals the upper
  // bound, and the null of row 4 satisfies neither BETWEEN nor its negation. A trailing star in an
  // equality matches a prefix, unless foNoPartialCompare makes it a plain character.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(filtered(c.expr, c.options), c.ids);
  }
}

TEST_F(FilterTest, SyntaxErrorsRaiseTheFilterText) {
  const char* bad[] = {"ID = ", "ID = 'x", "NOPE = 1", "ID BETWEEN 1", "FOO(1)", "(ID = 1", "ID = 1 1"};
  // The error may come from setting the text or from switching the filter on; either is accepted,
  // so both calls stand in the try block.
  for (const char* expr : bad) {
    SCOPED_TRACE(expr);
    t.setFiltered(false);
    try {
      t.setFilter(expr);
      t.setFiltered(true);
      FAIL() << "no error";
    } catch (const EDatabaseError& e) {
      // rfind with position 0 can match at the start only, so this is a prefix test; the rest of
      // the message is free.
      EXPECT_EQ(std::string(e.what()).rfind("Filter expression error: ", 0), 0u) << e.what();
    }
  }
}

TEST_F(FilterTest, ExpressionAndEventCombine) {
  t.onFilterRecord = [](DataSet* ds, bool& accept) {
    EXPECT_EQ(ds->state(), dsFilter);
    accept = ds->fieldByName("ID").asInteger() % 2 == 1;
  };
  EXPECT_EQ(filtered(""), "1,3,5");
  // A row has to pass both: the expression leaves 1,2,4,5 and the callback keeps the odd ones.
  // With an empty expression the callback filters alone.
  EXPECT_EQ(filtered("TIP IS NOT NULL"), "1,5");
  t.setFiltered(false);
  EXPECT_EQ(dbtest::ids(t), "1,2,3,4,5");
}

TEST_F(FilterTest, PostedRowsFollowTheFilter) {
  EXPECT_EQ(filtered("TIP = 'A'"), "1,4");
  t.first();
  t.edit();
  t.fieldByName("TIP").setAsString("B");
  t.post();  // leaves the view
  EXPECT_EQ(dbtest::ids(t), "4");
  // recordCount counts the rows in the view, not the five that are stored.
  EXPECT_EQ(t.recordCount(), 1);
  t.append();
  t.fieldByName("ID").setAsInteger(6);
  t.fieldByName("TIP").setAsString("A");
  t.post();
  EXPECT_EQ(dbtest::ids(t), "4,6");
}

// The pattern has to cover the whole text, so "a_" fails on three characters. A percent sign may
// match nothing, as one of the two in "a%%b" does. Case folding reaches beyond ASCII.
TEST(Like, Patterns) {
  EXPECT_TRUE(likeMatch("abc", "a%", false));
  EXPECT_TRUE(likeMatch("abc", "%c", false));
  EXPECT_TRUE(likeMatch("abc", "a_c", false));
  EXPECT_FALSE(likeMatch("abc", "a_", false));
  EXPECT_TRUE(likeMatch("", "%", false));
  EXPECT_TRUE(likeMatch("ȘTEFAN", "ște%", true));
  EXPECT_FALSE(likeMatch("ȘTEFAN", "ște%", false));
  EXPECT_TRUE(likeMatch("a%b", "a%%b", false));
}

}  // namespace
