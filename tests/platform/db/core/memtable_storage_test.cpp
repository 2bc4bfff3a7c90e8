// Row storage: slots start narrow and widen as values need; every row, kept original and clone reads the same
// values before and after, and through a file.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pf/db/errors.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

// SMALL integer, BIG largeint, TEXT memo, DATA blob.
void defineWidening(MemTable& t) {
  // Every row passed to appendRecord gives its values in this order: SMALL, BIG, TEXT, DATA.
  t.fieldDefs().add("SMALL", ftInteger);
  t.fieldDefs().add("BIG", ftLargeint);
  t.fieldDefs().add("TEXT", ftMemo);
  t.fieldDefs().add("DATA", ftBlob);
  t.createDataSet();
}

// One test row. The two integers are stored as they stand, while textSize and dataSize are only
// lengths: text() and data() build the contents when a row is written and again when it is
// checked.
struct Widening {
  const char* what;
  std::int32_t small;
  std::int64_t big;
  std::size_t textSize;
  std::size_t dataSize;
};

// Each row needs a wider slot than the rows before it somewhere.
const Widening Rows[] = {
    {"all narrow", 1, -1, 3, 0},
    {"one-byte limits", 127, -128, 0, 5},
    {"two bytes", 128, -129, 250, 1},
    {"record past 255 bytes", -32768, 32767, 300, 0},
    {"four bytes", 32768, -32769, 0, 0},
    {"record past 64 KB", INT32_MIN, INT32_MAX, 70'000, 3},
    {"eight bytes", INT32_MAX, INT64_MIN, 1, 2},
    {"largest", -1, INT64_MAX, 0, 2'000'000},
    {"narrow again", 0, 0, 0, 0},
};

// Callers pass 'a' + i for row i, so row 2 holds 250 times "c" and a row that reads its
// neighbour's bytes does not match.
std::string text(std::size_t n, char c) { return std::string(n, c); }

// Byte i is i * 7 modulo 256: data(3) is 0, 7, 14, and byte 37 is 259 - 256 = 3. The pattern
// repeats only after 256 bytes, so a blob shifted by a few bytes no longer matches.
pf::rtl::Bytes data(std::size_t n) {
  pf::rtl::Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7);
  return b;
}

// Checks the record under the cursor against Rows[i]. The caller moves the cursor and keeps i in
// step with it.
void expectRow(MemTable& t, std::size_t i) {
  const Widening& w = Rows[i];
  SCOPED_TRACE(w.what);
  EXPECT_EQ(t.fieldByName("SMALL").asInteger(), w.small);
  EXPECT_EQ(t.fieldByName("BIG").asLargeInt(), w.big);
  EXPECT_EQ(t.fieldByName("TEXT").asString(), text(w.textSize, static_cast<char>('a' + i)));
  EXPECT_TRUE(t.fieldByName("DATA").value() == Value(data(w.dataSize)));
}

void appendAll(MemTable& t) {
  for (std::size_t i = 0; i < std::size(Rows); ++i) {
    const Widening& w = Rows[i];
    t.appendRecord({w.small, w.big, text(w.textSize, static_cast<char>('a' + i)), data(w.dataSize)});
  }
}

TEST(RowStorage, ValuesSurviveEverySlotWidening) {
  MemTable t;
  defineWidening(t);
  appendAll(t);
  // Stops the test on a wrong count, since expectRow would otherwise index past the end of Rows.
  ASSERT_EQ(t.recordCount(), static_cast<int>(std::size(Rows)));
  std::size_t i = 0;
  // Reading starts only after the last append, so the first rows are read after eight-byte
  // integers and a 2,000,000-byte blob have joined them.
  for (t.first(); !t.eof(); t.next()) expectRow(t, i++);

  MemTable loaded;
  loaded.loadFromBytes(t.saveToBytes());
  i = 0;
  for (loaded.first(); !loaded.eof(); loaded.next()) expectRow(loaded, i++);
  // Saving what was loaded must give the same bytes as saving the source.
  EXPECT_EQ(loaded.saveToBytes(), t.saveToBytes());
}

// The second row forces wider SMALL and TEXT slots while the first row holds null in both. A null
// must not turn into 0 or an empty string when its slot grows.
TEST(RowStorage, NullsStayNullAcrossWidening) {
  MemTable t;
  defineWidening(t);
  t.appendRecord({Value::null(), 5, Value::null(), Value::null()});
  t.appendRecord({INT32_MAX, Value::null(), text(400, 'x'), Value::null()});
  t.first();
  EXPECT_TRUE(t.fieldByName("SMALL").isNull());
  EXPECT_EQ(t.fieldByName("BIG").asLargeInt(), 5);
  EXPECT_TRUE(t.fieldByName("TEXT").isNull());
  t.next();
  EXPECT_EQ(t.fieldByName("SMALL").asInteger(), INT32_MAX);
  EXPECT_TRUE(t.fieldByName("BIG").isNull());
  EXPECT_EQ(t.fieldByName("TEXT").asString().size(), 400u);
}

TEST(RowStorage, RecordsOfManyColumnsAndShortStrings) {
  // The fixed slots alone pass 255 bytes: string ends need two bytes from the first row on.
  MemTable t;
  for (int i = 0; i < 40; ++i) t.fieldDefs().add("F" + std::to_string(i), ftFloat);
  t.fieldDefs().add("NAME", ftString, 10);
  t.createDataSet();
  std::vector<Value> row;
  // Halves are exact in binary, so the float can be compared with plain equality below.
  for (int i = 0; i < 40; ++i) row.emplace_back(i + 0.5);
  row.emplace_back("abc");
  t.appendRecord(row);
  t.first();
  EXPECT_EQ(t.fieldByName("NAME").asString(), "abc");
  EXPECT_EQ(t.fieldByName("F39").asFloat(), 39.5);
  MemTable loaded;
  loaded.loadFromBytes(t.saveToBytes());
  // There is no first() here: loading has to leave the cursor on the first record.
  EXPECT_EQ(loaded.fieldByName("NAME").asString(), "abc");
}

TEST(RowStorage, ChangeLogAndClonesFollowAWidening) {
  MemTable t;
  defineWidening(t);
  t.appendRecord({1, 10, "one", Value::null()});
  t.appendRecord({2, 20, "two", Value::null()});
  t.appendRecord({3, 30, "three", Value::null()});
  MemTable clone;
  // The clone is taken while all values are still narrow, so it has to follow a layout change made
  // later through t.
  clone.cloneCursor(t);
  // Logging starts after the three appends, so these rows are the originals that cancelUpdates
  // returns to.
  t.setLogChanges(true);
  t.first();
  t.edit();
  t.fieldByName("TEXT").setAsString("ONE");
  t.post();
  t.next();
  t.remove();  // the deleted row stays, hidden, as its own original
  // Wider integers and a record past 64 KB: every record is written anew.
  t.appendRecord({INT32_MIN, INT64_MAX, text(70'000, 'z'), Value::null()});

  const auto changes = t.changes();
  // One entry each for the edit, the delete and the append; the first two are read below by
  // position.
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(t.changeOldValue(changes[0], t.fieldByName("TEXT")).asString(), "one");
  EXPECT_EQ(t.changeNewValue(changes[0], t.fieldByName("TEXT")).asString(), "ONE");
  EXPECT_EQ(t.changeOldValue(changes[1], t.fieldByName("BIG")).asInt64(), 20);
  clone.resync();
  clone.last();
  EXPECT_EQ(clone.fieldByName("BIG").asLargeInt(), INT64_MAX);
  clone.first();
  EXPECT_EQ(clone.fieldByName("TEXT").asString(), "ONE");

  // The view held three rows before this call too (3 - 1 deleted + 1 appended), so the count
  // proves little alone; the values checked after it show that the originals are back.
  t.cancelUpdates();
  EXPECT_EQ(t.recordCount(), 3);
  t.first();
  EXPECT_EQ(t.fieldByName("TEXT").asString(), "one");
  t.next();
  EXPECT_EQ(t.fieldByName("BIG").asLargeInt(), 20);
  t.next();
  EXPECT_EQ(t.fieldByName("SMALL").asInteger(), 3);
}

TEST(RowStorage, EditsOfBigRowsCompactTheArenaAndKeepEveryValue) {
  MemTable t;
  defineWidening(t);
  const int rows = 600;
  // Texts run from 8,000 to 8,599 bytes, so a round rewrites about 5 MB.
  for (int i = 0; i < rows; ++i) t.appendRecord({i, i, text(8'000 + i, 'a'), Value::null()});
  // Each round rewrites every row: the old records become garbage and are dropped along the way.
  for (int round = 1; round <= 3; ++round) {
    t.first();
    for (int i = 0; i < rows; ++i, t.next()) {
      t.edit();
      t.fieldByName("TEXT").setAsString(text(8'000 + i, static_cast<char>('a' + round)));
      // The shifts are 8, 16 and 24 bits. For i = 599 BIG becomes 153,344, then 39,256,064, then
      // 10,049,552,384, which no longer fits 32 bits; i is therefore made 64 bits wide before it
      // is shifted.
      t.fieldByName("BIG").setAsLargeInt(std::int64_t{i} << (round * 8));
      t.post();
    }
  }
  int i = 0;
  for (t.first(); !t.eof(); t.next(), ++i) {
    ASSERT_EQ(t.fieldByName("SMALL").asInteger(), i);
    ASSERT_EQ(t.fieldByName("BIG").asLargeInt(), std::int64_t{i} << 24);
    ASSERT_EQ(t.fieldByName("TEXT").asString(), text(8'000 + i, 'd'));
  }
  EXPECT_EQ(i, rows);
}

TEST(RowStorage, ARowCountBeyondTheFileIsAFormatError) {
  MemTable t;
  t.fieldDefs().add("A", ftInteger);
  t.createDataSet();
  t.appendRecord({1});
  t.appendRecord({2});
  pf::rtl::Bytes b = t.saveToBytes();
  // Header 12, field count 2, the field 4 + 1 + 1 + 4 + 2 + 2 + 1, index count 2: then the row count.
  const std::size_t at = 31;
  // Guards the offset worked out above: if the file layout changes, the test stops here instead of
  // damaging some other field.
  ASSERT_EQ(b[at], 2);
  // Stored low byte first, the count becomes 0xFFFFFFF0, or 4,294,967,280 rows.
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = i == 0 ? 0xF0 : 0xFF;
  // The last four bytes hold the checksum of everything before them. It is computed anew so that
  // the load gets as far as the row count instead of failing on the checksum.
  const std::uint32_t crc = crc32(b.data(), b.size() - 4);
  for (std::size_t i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  MemTable loaded;
  EXPECT_THROW(loaded.loadFromBytes(b), EMemTableFormat);
}

}  // namespace
