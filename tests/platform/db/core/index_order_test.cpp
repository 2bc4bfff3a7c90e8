// Index order on larger, varied tables, checked against a plain comparison of the values: every field type,
// nulls, shared string prefixes, mixed case and non-ASCII text, descending and case-insensitive parts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pf/db/memtable.h"
#include "pf/rtl/strings.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

// One part of an index. parse fills in everything but nullsLast, which has no flag in the text and
// is set by expected for all parts alike.
struct Spec {
  std::string field;
  bool desc = false;
  bool ci = false;
  bool nullsLast = false;
};

std::vector<Spec> parse(const std::string& text) {
  std::vector<Spec> out;
  for (const std::string& part : splitFieldNames(text)) {
    Spec s;
    s.field = part.substr(0, part.find(':'));
    if (part.find(':') != std::string::npos) {
      const std::string flags = part.substr(part.find(':') + 1);
      s.desc = flags.find('D') != std::string::npos;
      s.ci = flags.find('N') != std::string::npos;
    }
    out.push_back(s);
  }
  return out;
}

// Nulls first; strings by bytes or by compareText; the rest by value; equal rows in the order they were added.
int compareValues(const Value& a, const Value& b, const Spec& s) {
  // Nulls are settled before the direction is applied, so desc does not move them: null against
  // "a" gives -1 for both S and S:D, and 1 only with nullsLast.
  if (a.isNull() || b.isNull()) {
    const int c = a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    return s.nullsLast ? -c : c;
  }
  int c;
  if (a.isString()) {
    const std::string x = a.asString(), y = b.asString();
    // std::string::compare takes the length into account, so zero bytes inside the text count:
    // "ab" with one zero byte sorts before "ab" with two.
    c = s.ci ? pf::rtl::compareText(x, y) : x.compare(y);
    // Reduced to its sign, the result can be negated below without overflow, however large the
    // number the comparison returned.
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
  } else if (a.kind() == Value::Kind::Bool) {
    // False counts as 0 and true as 1, so false sorts first.
    c = static_cast<int>(a.asBool()) - static_cast<int>(b.asBool());
  } else {
    c = Value::compare(a, b);
  }
  return s.desc ? -c : c;
}

// Keeps the same rows twice, in the table and in a plain vector. The ID of a row is its position
// in that vector, so the order computed from the vector and the IDs read from the table can be
// compared directly.
class IndexOrder : public ::testing::Test {
protected:
  void SetUp() override {
    t.fieldDefs().add("ID", ftInteger);
    t.fieldDefs().add("S", ftString, 40);
    t.fieldDefs().add("I", ftInteger);
    t.fieldDefs().add("L", ftLargeint);
    t.fieldDefs().add("F", ftFloat);
    t.fieldDefs().add("D", ftDateTime);
    t.fieldDefs().add("B", ftBoolean);
    t.fieldDefs().add("C", ftFMTBcd, 2).precision = 12;
    t.createDataSet();
    // The standard fixes the output of mt19937 for a given seed, so the data is the same on each
    // run. pick uses a plain remainder because the results of the library's distributions may
    // differ between implementations.
    std::mt19937 rng(35);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Words that are hard to order: the empty string, pairs that differ only in case (also beyond
    // ASCII), words that begin other words, and one of exactly eight bytes next to its longer
    // form. Those with zero bytes inside need an explicit length, or the constructor would stop at
    // the first zero.
    const std::vector<std::string> words = {"",          "a",         "A",         "ab",         "Ab",
                                            "abc",       "prefix_common_part_1", "prefix_common_part_2",
                                            "prefix_common_part_10", "PREFIX_common_part_1", "prefix_common",
                                            "zz",        "\xC3\xA9t\xC3\xA9",    "\xC3\x89T\xC3\x89", "etc",
                                            "ETC",       std::string("ab\0", 3), std::string("ab\0\0", 4),
                                            "exactly8",  "exactly8b", "EXACTLY8",  "0123456789abcdef0123456789"};
    for (int i = 0; i < 3000; ++i) {
      std::vector<Value> row;
      // Has to stay equal to the position in rows; expected returns positions and actual returns
      // IDs.
      row.emplace_back(i);
      row.push_back(pick(12) == 0 ? Value::null() : Value(words[static_cast<std::size_t>(pick(static_cast<int>(words.size())))]));
      row.push_back(pick(10) == 0 ? Value::null() : Value(pick(21) - 10));
      // Multiples of 3,000,000,000 from -9 to 9 billion. All but zero lie outside the 32-bit
      // range, so a comparison that cut them to an int would give a wrong order.
      row.push_back(pick(10) == 0 ? Value::null() : Value(static_cast<std::int64_t>(pick(7) - 3) * 3'000'000'000LL));
      // -0.0 and 0.0 differ in their bits but are equal as numbers, while -1e-300 is below both.
      // An order taken from the raw bits would separate the zeros.
      const double floats[] = {-1.5, -0.0, 0.0, 2.25, 1e300, -1e-300, 7};
      row.push_back(pick(10) == 0 ? Value::null() : Value(floats[pick(7)]));
      // Five values half a day apart, so the time part matters and many rows tie.
      row.push_back(pick(10) == 0 ? Value::null() : Value(pf::rtl::DateTime(45000.0 + pick(5) * 0.5)));
      row.push_back(pick(5) == 0 ? Value::null() : Value(pick(2) == 0));
      row.push_back(pick(8) == 0 ? Value::null() : Value(pf::rtl::Decimal::fromString(std::to_string(pick(9) - 4) + ".5")));
      rows.push_back(row);
      t.appendRecord(row);
    }
  }

  // Sorts row positions with a stable sort, so rows equal in all parts stay in the order they were
  // added, which is what the index has to deliver too.
  std::vector<int> expected(const std::string& spec, bool nullsLast = false) const {
    std::vector<Spec> parts = parse(spec);
    for (Spec& p : parts) p.nullsLast = nullsLast;
    // Must list the fields in the order the row values are pushed in SetUp. A name not found here
    // would give a column past the end of the row.
    const std::vector<std::string> names = {"ID", "S", "I", "L", "F", "D", "B", "C"};
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      // The first part that differs decides. Rows equal in all parts return false, as a strict
      // ordering requires.
      for (const Spec& p : parts) {
        const auto col = static_cast<std::size_t>(std::find(names.begin(), names.end(), p.field) - names.begin());
        const int c = compareValues(rows[static_cast<std::size_t>(a)][col], rows[static_cast<std::size_t>(b)][col], p);
        if (c != 0) return c < 0;
      }
      return false;
    });
    return order;
  }

  // Walks the view from the first row to the end and leaves the cursor there.
  std::vector<int> actual() {
    std::vector<int> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(t.fieldByName("ID").asInteger());
    return out;
  }

  MemTable t;
  std::vector<std::vector<Value>> rows;
};

TEST_F(IndexOrder, MatchesAPlainComparisonOfTheValues) {
  // Fields with few distinct values create long runs of ties: B holds only null, false and true
  // over 3,000 rows. So these specs test the insertion order and the later parts as much as the
  // comparison itself.
  for (const char* spec : {"S", "S:D", "S:N", "S:DN", "I", "I:D", "L", "F", "F:D", "D", "B", "C", "C:D", "I;S",
                           "S:N;I:D", "B;F;S", "D:D;L;S:N", "C;S:D", "B:D;I;F:D;S"}) {
    SCOPED_TRACE(spec);
    t.setIndexFieldNames(spec);
    EXPECT_EQ(actual(), expected(spec));
  }
}

TEST_F(IndexOrder, EqualKeysKeepTheOrderTheRowsWereAdded) {
  MemTable e;
  e.fieldDefs().add("ID", ftInteger);
  e.fieldDefs().add("K", ftString, 10);
  e.createDataSet();
  // The keys run c, b, a, c, b, a, against the order of insertion, and each is shared by more than
  // 1,600 rows.
  for (int i = 0; i < 5000; ++i) e.appendRecord({Value(i), Value(std::string(1, static_cast<char>('c' - i % 3)))});
  for (const char* spec : {"K", "K:D", "K:N"}) {
    e.setIndexFieldNames(spec);
    int lastKey = -1, lastId = -1;
    for (e.first(); !e.eof(); e.next()) {
      const int id = e.fieldByName("ID").asInteger();
      const int key = e.fieldByName("K").asString()[0];
      // Equal keys are adjacent in the view, so comparing neighbours is enough. Both last values
      // start at -1, which equals no letter, so the first row is not compared.
      if (key == lastKey) {
        EXPECT_GT(id, lastId) << spec;
      }
      lastKey = key;
      lastId = id;
    }
  }
}

TEST_F(IndexOrder, DescendingNullsLastNamedIndex) {
  IndexDef d;
  d.name = "byS";
  d.fields = "S;I";
  d.options = ixDescending | ixDescNullsLast;
  t.indexDefs().add(d);
  t.setIndexName("byS");
  EXPECT_EQ(actual(), expected("S:D;I:D", true));
}

}  // namespace

namespace {

// Locate through the active index finds what a scan of the rows in view order finds.
TEST_F(IndexOrder, LocateThroughTheIndexFindsTheFirstMatchInViewOrder) {
  const std::vector<std::string> names = {"ID", "S", "I", "L", "F", "D", "B", "C"};
  auto column = [&](const std::string& n) { return static_cast<std::size_t>(std::find(names.begin(), names.end(), n) - names.begin()); };
  // The rules a locate has to follow: null matches only null, loPartialKey and loCaseInsensitive
  // affect strings only, and other types compare by value.
  auto matches = [](const Value& v, const Value& key, LocateOptions o) {
    if (v.isNull() || key.isNull()) return v.isNull() && key.isNull();
    if (v.isString()) {
      const std::string s = v.asString(), k = key.asString();
      const bool ci = (o & loCaseInsensitive) != 0;
      if (o & loPartialKey) return ci ? pf::rtl::startsText(k, s) : s.starts_with(k);
      return ci ? pf::rtl::sameText(s, k) : s == k;
    }
    return Value::compare(v, key) == 0;
  };
  const struct {
    const char* index;
    const char* fields;
    LocateOptions options;
  } cases[] = {{"S", "S", 0},          {"S:D", "S", 0},        {"S:N", "S", loCaseInsensitive},
               {"S", "S", loPartialKey}, {"S:N", "S", loCaseInsensitive | loPartialKey},
               {"I;S", "I;S", 0},      {"I:D;S", "I", 0},      {"F", "F", 0},
               {"D;L", "D;L", 0},      {"C", "C", 0},          {"B;I", "B;I", 0}};
  std::vector<std::vector<Value>> keys;
  // Every 97th row gives 31 keys that are certain to match at least the row they came from.
  for (std::size_t r = 0; r < rows.size(); r += 97) keys.push_back(rows[r]);
  // The values of this key are absent from the rows except for true, so it can match only as a
  // partial string: "prefix_" begins several words but is none of them. The next key finds its
  // string only without regard to case, and searches for nulls in the other fields.
  keys.push_back({Value(-1), Value("prefix_"), Value(99), Value(1), Value(3.5), Value(pf::rtl::DateTime(1.0)), Value(true),
                  Value(pf::rtl::Decimal::fromString("1.25"))});
  keys.push_back({Value(-1), Value("PREFIX_COMMON"), Value::null(), Value::null(), Value::null(), Value::null(),
                  Value::null(), Value::null()});
  for (const auto& c : cases) {
    t.setIndexFieldNames(c.index);
    const std::vector<std::string> fields = splitFieldNames(c.fields);
    for (const auto& row : keys) {
      std::vector<Value> key;
      for (const std::string& f : fields) key.push_back(row[column(f)]);
      int expected = -1;
      // The scan stops at the first match, but next() still runs once before the condition is
      // tested. The cursor therefore ends past the match or at the end, and locate below has to
      // find the row from there.
      for (t.first(); !t.eof() && expected < 0; t.next()) {
        bool all = true;
        for (std::size_t i = 0; i < fields.size() && all; ++i) all = matches(t.fieldByName(fields[i]).value(), key[i], c.options);
        if (all) expected = t.fieldByName("ID").asInteger();
      }
      SCOPED_TRACE(std::string(c.index) + " / " + c.fields + " = " + key[0].asString());
      // lookup takes no options, so it can be compared only where the match is exact. A null
      // result means no row and becomes -1, the value expected holds when the scan finds none.
      if (c.options == 0) {
        const Value id = t.lookup(c.fields, key, "ID");
        EXPECT_EQ(id.isNull() ? -1 : id.asInteger(), expected);
      }
      const bool found = t.locate(c.fields, key, c.options);
      EXPECT_EQ(found, expected >= 0);
      if (found) {
        EXPECT_EQ(t.fieldByName("ID").asInteger(), expected);
      }
    }
  }
}

}  // namespace

namespace {

// Keys compare with the rows in the index's own order (false before true), so searches on a boolean index land.
TEST(IndexSearch, BooleanIndexFindsEitherValue) {
  MemTable t;
  t.fieldDefs().add("ID", ftInteger);
  t.fieldDefs().add("B", ftBoolean);
  t.createDataSet();
  // Gives true to 0, 2 and 4, false to 1 and 3, and null to 5, so the view under B;ID runs
  // 5,1,3,0,2,4.
  for (int i = 0; i < 6; ++i) t.appendRecord({Value(i), i == 5 ? Value::null() : Value(i % 2 == 0)});
  t.setIndexFieldNames("B;ID");
  EXPECT_TRUE(t.findKey({Value(true)}));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 0);
  EXPECT_TRUE(t.findKey({Value(false)}));
  EXPECT_EQ(t.fieldByName("ID").asInteger(), 1);
  // Equal ends on the leading field select the rows with that value, whatever their ID: here 0, 2
  // and 4.
  t.setRange({Value(true)}, {Value(true)});
  EXPECT_EQ(t.recordCount(), 3);
}

}  // namespace

namespace {

// Large views are searched through keys cached per view position: findNearest lands on the first row not
// below the key, for keys before, among and after the rows, in every kind of first field.
TEST(IndexSearch, FindNearestOnLargeViewsMatchesAScan) {
  MemTable t;
  t.fieldDefs().add("ID", ftInteger);
  t.fieldDefs().add("S", ftString, 20);
  t.fieldDefs().add("I", ftInteger);
  t.fieldDefs().add("F", ftFloat);
  t.createDataSet();
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    const unsigned x = rng();
    std::string s = "Code_" + std::to_string(x % 500);
    if (x % 3 == 0) s = pf::rtl::lowerCase(s);
    if (x % 11 == 0) s += "_longer_tail_" + std::to_string(x % 7);
    t.appendRecord({Value(i), x % 17 == 0 ? Value::null() : Value(s), Value(static_cast<int>(x % 300) - 150),
                    Value(static_cast<double>(x % 1000) / 8.0 - 50)});
  }
  const struct {
    const char* index;
    std::vector<Value> keys;
  } cases[] = {
      {"S", {Value("Code_1"), Value("Code_250"), Value("CODE_250"), Value("code_99_longer_tail_1"), Value("A"), Value("Code_"), Value("Cod"), Value("z"), Value("")}},
      {"S:N", {Value("code_1"), Value("CODE_250"), Value("Code_99_LONGER_TAIL_1"), Value("a"), Value("CODE_"), Value("zz"), Value("")}},
      {"S;I", {Value("Code_42"), Value("code_7")}},
      {"I", {Value(-151), Value(-150), Value(0), Value(7), Value(149), Value(150)}},
      {"F", {Value(-50.5), Value(-50.0), Value(0.0), Value(12.375), Value(74.875), Value(80.0)}},
  };
  for (const auto& c : cases) {
    t.setIndexFieldNames(c.index);
    const bool ci = std::string(c.index).find(":N") != std::string::npos;
    const std::string field = std::string(c.index).substr(0, 1);
    for (const Value& key : c.keys) {
      SCOPED_TRACE(std::string(c.index) + " " + key.asString());
      // The first row whose field is not below the key (nulls first).
      int expected = -1;
      for (t.first(); !t.eof(); t.next()) {
        const Value v = t.fieldByName(field).value();
        // Nulls sort before any other value, so they are below each of these keys and cannot be
        // the answer.
        if (v.isNull()) continue;
        int cmp;
        if (v.isString())
          cmp = ci ? pf::rtl::compareText(v.asString(), key.asString()) : v.asString().compare(key.asString());
        else
          cmp = Value::compare(v, key);
        if (cmp >= 0) {
          expected = t.fieldByName("ID").asInteger();
          break;
        }
      }
      t.findNearest({key});
      if (expected < 0) {
        EXPECT_EQ(t.recNo(), t.recordCount());  // none: the last row
      } else {
        EXPECT_EQ(t.fieldByName("ID").asInteger(), expected);
      }
      // On a miss the cursor is still where findNearest put it; on a hit it is on an equal row.
      // Reading the field under the cursor afterwards thus tells in both cases whether the exact
      // key exists. If all rows are below the key there is no candidate, and findKey has to fail.
      const bool exact = t.findKey({key});
      EXPECT_EQ(exact, expected >= 0 && (ci ? pf::rtl::sameText(t.fieldByName(field).asString(), key.asString())
                                            : Value::compare(t.fieldByName(field).value(), key) == 0));
    }
  }
}

}  // namespace

namespace {

// Text of plain ASCII (compared case-insensitively without copies), sharing long leading parts.
TEST(IndexOrderAscii, CaseInsensitiveAndSharedPrefixes) {
  MemTable t;
  t.fieldDefs().add("ID", ftInteger);
  t.fieldDefs().add("S", ftString, 60);
  t.createDataSet();
  std::mt19937 rng(11);
  std::vector<std::string> values;
  for (int i = 0; i < 2000; ++i) {
    const unsigned x = rng();
    std::string s = (x % 2 ? "Shared/Leading/Part/" : "shared/leading/part/") + std::to_string(x % 300);
    // The common part is 20 characters long and the cut falls at 0 to 23, so some values are
    // empty, some end inside the common part and some lose only digits. substr stops at the end of
    // a shorter text.
    if (x % 5 == 0) s = s.substr(0, x % 24);
    if (x % 7 == 0) s += "tail";
    values.push_back(s);
    t.appendRecord({Value(i), Value(s)});
  }
  // Both orders are built on the same table. With S:N, "Shared/Leading/Part/7" and
  // "shared/leading/part/7" are equal and keep the order in which they were added; with S the
  // capital letter sorts first.
  for (const bool ci : {false, true}) {
    t.setIndexFieldNames(ci ? "S:N" : "S");
    std::vector<int> expected(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) expected[i] = static_cast<int>(i);
    // There are no nulls in this table, so comparing the texts is the whole rule.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
      const std::string& x = values[static_cast<std::size_t>(a)];
      const std::string& y = values[static_cast<std::size_t>(b)];
      return ci ? pf::rtl::compareText(x, y) < 0 : x < y;
    });
    std::vector<int> actual;
    for (t.first(); !t.eof(); t.next()) actual.push_back(t.fieldByName("ID").asInteger());
    EXPECT_EQ(actual, expected) << (ci ? "S:N" : "S");
  }
}

}  // namespace
