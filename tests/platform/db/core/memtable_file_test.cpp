/*
 * Checks how memory tables are saved and loaded: values of every field type come back unchanged,
 * equal content gives equal bytes, damaged input raises and leaves the target table alone, and a
 * failed save keeps the old file. The fixture builds one column per field type, an index
 * definition and three rows. Its saved bytes are also kept as a hex string, so changing the
 * fixture's columns, samples or index makes that comparison fail. The remaining tests cover the
 * XML dump, the checksum, field objects created before a load, and a large table with scattered
 * nulls.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "pf/db/errors.h"
#include "pf/rtl/files.h"
#include "tables.h"

using namespace pf::db;
using pf::rtl::Bytes;
using pf::rtl::Decimal;
using pf::rtl::Value;
namespace fs = std::filesystem;

namespace {

fs::path tempDir() {
  // The process ID keeps test programs that run at the same time out of each other's files. Calls
  // within one process return the same directory, and creating it again is harmless.
  fs::path d = fs::temp_directory_path() / ("pf_memtable_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

// One column of every field type.
void defineAllTypes(MemTable& t) {
  // Runs over the enumeration itself, so a field type added to it gets a column here without
  // further work, and the saved bytes of the fixture change with it.
  for (int ft = ftString; ft < ftFieldTypeCount; ++ft) {
    const auto type = static_cast<FieldType>(ft);
    int size = 0;
    if (isStringType(type)) size = 10;
    if (type == ftBytes || type == ftVarBytes) size = 8;
    if (type == ftBCD) size = 4;
    // Drops the first two letters of the type name: ftLargeint becomes F_Largeint, the name the
    // fixture's index definition refers to.
    auto& d = t.fieldDefs().add("F_" + std::string(fieldTypeName(type)).substr(2), type, size);
    if (type == ftBCD) d.precision = 18;
  }
  // The first column is the string one. As it is required, the row of nulls in fillAllTypes still
  // has to give it a value.
  t.fieldDefs()[0].required = true;
}

// Variant 0 gives simple or empty values and variant 1 awkward ones: text beyond ASCII with line
// ends and quotes, negative numbers, and bytes that include zeros. Some types return the same
// value for both.
Value sample(FieldType type, int variant) {
  switch (storageOf(type)) {
    case Storage::String: return variant ? Value("ăâîșț\r\n\"<x>") : Value("");
    // The large value is -(2^53 + 1), which a double cannot hold, so a detour through floating
    // point would show. 127 fits even the narrowest integer column.
    case Storage::Int: return variant ? Value(type == ftLargeint ? INT64_C(-9007199254740993) : 127) : Value(0);
    case Storage::Bool: return Value(variant != 0);
    // 0.5 is exact in single precision, whereas -1.0e-300 would become zero there, so the single
    // column gets a value of its own.
    case Storage::Float: return variant ? Value(type == ftSingle ? 0.5 : -1.0e-300) : Value(0.1);
    case Storage::Decimal: return Value(Decimal::fromString(variant ? "-123.4500" : "0.0001"));
    case Storage::DateTime:
      if (type == ftDate) return Value(pf::rtl::encodeDate(variant ? 1900 : 2099, 12, 31));
      if (type == ftTime) return Value(pf::rtl::encodeTime(23, 59, 59, 999));
      return Value(pf::rtl::encodeDateTime(2024, 2, 29, 13, 5, 7, 123));
    case Storage::Bytes: return variant ? Value(Bytes{0, 255, 10, 13, 0}) : Value(Bytes{});
    default: return Value::null();
  }
}

void fillAllTypes(MemTable& t) {
  for (int variant = 0; variant < 2; ++variant) {
    t.append();
    for (int i = 0; i < t.fieldCount(); ++i) t.fields(i)->setValue(sample(t.fields(i)->dataType(), variant));
    t.post();
  }
  t.append();  // a row of nulls (but the required first field)
  t.fields(0)->setAsString("nulls");
  t.post();
}

// Creates a fresh table and directory for each test. TearDown deletes the directory with all it
// holds, so nothing written by one test is there for the next.
class FileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir = tempDir();
    defineAllTypes(src);
    // The definition is stored but never selected on src, so its rows keep the order they were
    // added in and can be walked side by side with a loaded copy.
    src.indexDefs().add("byLarge", "F_Largeint;F_String", ixDescending).caseInsFields = "F_String";
    src.createDataSet();
    fillAllTypes(src);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  MemTable src;
};

TEST_F(FileTest, EveryFieldTypeRoundTripsWithNullsBlobsDecimalsAndDates) {
  const std::string path = (dir / "Tabel.FDS").string();
  src.saveToFile(path);
  MemTable dst;
  dst.loadFromFile(path);
  ASSERT_TRUE(dst.active());
  EXPECT_TRUE(dst.fieldDefs() == src.fieldDefs());
  ASSERT_EQ(dst.indexDefs().count(), 1);
  EXPECT_EQ(dst.indexDefs()[0].fields, "F_Largeint;F_String");
  EXPECT_EQ(dst.indexDefs()[0].caseInsFields, "F_String");
  EXPECT_EQ(dst.indexDefs()[0].options, static_cast<IndexOptions>(ixDescending));
  ASSERT_EQ(dst.recordCount(), 3);
  // Both cursors start at the first row and advance together; the comparison goes by position and
  // relies on loading to keep the row order.
  src.first();
  dst.first();
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < src.fieldCount(); ++i) {
      SCOPED_TRACE(src.fields(i)->fieldName() + " row " + std::to_string(r));
      EXPECT_TRUE(pf::rtl::sameValue(dst.fields(i)->value(), src.fields(i)->value()))
          << dst.fields(i)->asString() << " vs " << src.fields(i)->asString();
    }
    src.next();
    dst.next();
  }
  // Saving what was loaded gives the same bytes.
  EXPECT_EQ(dst.saveToBytes(), src.saveToBytes());
}

// Reads two digits per byte, the high half first: "4d" gives 4 << 4 | 13, which is 0x4d. Digits
// above 9 must be in lower case, and an odd digit at the end is ignored.
Bytes fromHex(std::string_view hex) {
  Bytes b;
  auto nibble = [](char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return b;
}

// The table of this fixture as saved by earlier builds (format version 1).
const char* const SavedBefore =
      "50464d5401000000000000001a0008000000465f537472696e67010a00000000000000010a000000465f536d616c6c696e74"
      "0200000000000000000009000000465f496e74656765720300000000000000000006000000465f576f726404000000000000"
      "00000009000000465f426f6f6c65616e0500000000000000000007000000465f466c6f6174060000000000000000000a0000"
      "00465f43757272656e63790700000000000000000005000000465f4243440804000000120004000006000000465f44617465"
      "0900000000000000000006000000465f54696d650a0000000000000000000a000000465f4461746554696d650b0000000000"
      "0000000007000000465f42797465730c0800000000000000000a000000465f56617242797465730d08000000000000000009"
      "000000465f4175746f496e630e00000000000000000006000000465f426c6f620f00000000000000000006000000465f4d65"
      "6d6f1000000000000000000009000000465f47726170686963110000000000000000000b000000465f466978656443686172"
      "120a00000000000000040c000000465f57696465537472696e67130a00000000000000000a000000465f4c61726765696e74"
      "140000000000000000000b000000465f54696d655374616d701500000000000000000008000000465f464d54426364160000"
      "000026000000000a000000465f576964654d656d6f1700000000000000000006000000465f42797465180000000000000000"
      "000a000000465f53686f7274696e741900000000000000000008000000465f53696e676c651a000000000000000000010007"
      "00000062794c6172676513000000465f4c61726765696e743b465f537472696e670000000008000000465f537472696e6704"
      "000000030000000000000000000000000000000000000000000000000000000000000000000000009a9999999999b93f9a99"
      "99999999b93f06000000302e3030303100000000a0d5f1407945c9f9ffffef3f3a017472f124e64000000000000000000000"
      "000000000000000000000000000000000000000000000000000000000000000000003a017472f124e64006000000302e3030"
      "30310000000000000000000000000000000000000000000000a09999b93f000000000f000000c483c3a2c3aec899c89b0d0a"
      "223c787f000000000000007f000000000000007f000000000000000159f3f8c21f6ea58159f3f8c21f6ea581090000002d31"
      "32332e343530300000000000e076407945c9f9ffffef3f3a017472f124e6400500000000ff0a0d000500000000ff0a0d007f"
      "000000000000000500000000ff0a0d0010000000c483c3a2c3aec899c89b0d0a223c783e0500000000ff0a0d000f000000c4"
      "83c3a2c3aec899c89b0d0a223c780f000000c483c3a2c3aec899c89b0d0a223c78ffffffffffffdfff3a017472f124e64009"
      "0000002d3132332e3435303010000000c483c3a2c3aec899c89b0d0a223c783e7f000000000000007f000000000000000000"
      "00000000e03ffeffff03050000006e756c6c73fe64f54e";

TEST_F(FileTest, FilesOfEarlierBuildsLoadAndSaveToTheSameBytes) {
  const Bytes before = fromHex(SavedBefore);
  // Tests both directions: the fixture built now has to save to the stored bytes, and the stored
  // bytes have to load and save again unchanged.
  EXPECT_EQ(src.saveToBytes(), before);
  MemTable dst;
  dst.loadFromBytes(before);
  ASSERT_EQ(dst.recordCount(), 3);
  src.first();
  for (dst.first(); !dst.eof(); dst.next(), src.next())
    for (int i = 0; i < src.fieldCount(); ++i)
      EXPECT_TRUE(pf::rtl::sameValue(dst.fields(i)->value(), src.fields(i)->value())) << src.fields(i)->fieldName();
  EXPECT_EQ(dst.saveToBytes(), before);
}

TEST_F(FileTest, DamagedFilesRaiseAndLeaveTheTableAsItWas) {
  const Bytes good = src.saveToBytes();
  MemTable dst;
  // The target already holds a table of a different shape. If a failed load had replaced even its
  // field list before raising, the checks on KEEP would fail.
  dst.fieldDefs().add("KEEP", ftInteger);
  dst.createDataSet();
  dst.appendRecord({42});
  std::vector<std::pair<std::string, Bytes>> damaged;
  // The cuts range from an empty input through the first few bytes to a file that lacks only its
  // last byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{12}, good.size() / 2, good.size() - 1})
    damaged.emplace_back("cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + static_cast<long>(cut)));
  for (std::size_t at : {std::size_t{17}, good.size() / 3, good.size() - 5, good.size() - 1}) {
    Bytes b = good;
    // Exclusive or with a non-zero mask changes the byte whatever its value, so the copy is
    // certain to differ from the good one.
    b[at] ^= 0x20;
    damaged.emplace_back("byte flipped at " + std::to_string(at), b);
  }
  Bytes bigger = good;
  // All the original bytes are intact here, so the load must also notice input that goes on after
  // the end.
  bigger.push_back(0);
  damaged.emplace_back("extra byte", bigger);
  // One target serves all the cases, so each load starts from a table that has already survived
  // the failures before it.
  for (const auto& [what, bytes] : damaged) {
    SCOPED_TRACE(what);
    EXPECT_THROW(dst.loadFromBytes(bytes), EMemTableFormat);
    ASSERT_TRUE(dst.active());
    EXPECT_EQ(dst.fieldCount(), 1);
    EXPECT_EQ(dst.fieldByName("KEEP").asInteger(), 42);
  }
}

TEST_F(FileTest, ErrorTextsNameTheProblem) {
  const std::string path = (dir / "bad.dat").string();
  // Writes the bytes to a file, loads it into a new table and returns the error text. A load that
  // succeeds returns "(loaded)", which then shows up as an ordinary mismatch in the comparison.
  auto loadError = [&](const Bytes& b) {
    pf::rtl::writeAllBytes(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    MemTable t;
    try {
      t.loadFromFile(path);
    } catch (const EMemTableFormat& e) {
      return std::string(e.what());
    }
    return std::string("(loaded)");
  };
  Bytes good = src.saveToBytes();
  EXPECT_EQ(loadError(Bytes{'<', 'x', 'm', 'l', '>'}), "'" + path + "' is not a valid memory table file: wrong signature");
  Bytes v2 = good;
  // Byte 4 holds the version. The checksum is not adjusted to the change, yet the expected error
  // names the version, so the version has to be checked before the checksum.
  v2[4] = 2;
  EXPECT_EQ(loadError(v2), "'" + path + "' is not a valid memory table file: unsupported version 2");
  Bytes flipped = good;
  // This byte lies behind the signature and the version, so the checksum has to catch the change.
  flipped[40] ^= 1;
  EXPECT_EQ(loadError(flipped),
            "'" + path + "' is not a valid memory table file: checksum mismatch (the file is damaged or truncated)");
}

TEST_F(FileTest, AFailedSaveKeepsTheOldFile) {
  const std::string path = (dir / "Colors.dat").string();
  MemTable small;
  small.fieldDefs().add("N", ftInteger);
  small.createDataSet();
  small.appendRecord({1});
  small.saveToFile(path);
  const Bytes before = pf::rtl::readAllBytes(path);

  // Make the write fail half way: the file-size limit is below the new file's size.
  MemTable big;
  big.fieldDefs().add("S", ftString, 100);
  big.createDataSet();
  for (int i = 0; i < 2000; ++i) big.appendRecord({std::string(100, 'x')});
  // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
  // write fail with an error that saveToFile can report.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit lim = old;
  // 64 KiB is well below the 200,000 characters in the rows, so the write breaks off part way.
  // Only the soft limit is lowered, which allows the old one to be restored without special
  // rights.
  lim.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &lim);
  // The outcome is only remembered here and asserted after the limit and the handler are back.
  // Both apply to the whole process, and an assertion that left the test earlier would pass them
  // on to later tests.
  bool failed = false;
  try {
    big.saveToFile(path);
  } catch (const std::exception&) {
    failed = true;
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(failed);
  EXPECT_EQ(pf::rtl::readAllBytes(path), before);
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

TEST(MemTableXml, OneLineDump) {
  MemTable t;
  t.setName("Dump");
  t.fieldDefs().add("ID", ftInteger);
  t.fieldDefs().add("NAME", ftString, 10);
  t.fieldDefs().add("AMOUNT", ftFMTBcd, 2).precision = 10;
  t.createDataSet();
  t.appendRecord({1, "a<b", Value(Decimal::fromString("2.50"))});
  // Only ID is given, so the other two fields are null, and the dump leaves their cells out
  // instead of writing empty ones.
  t.appendRecord({2});
  EXPECT_EQ(t.saveToXml(),
            "<datapacket name=\"Dump\"><fields><f n=\"ID\" t=\"ftInteger\" s=\"0\"/><f n=\"NAME\" t=\"ftString\" "
            "s=\"10\"/><f n=\"AMOUNT\" t=\"ftFMTBcd\" s=\"2\"/></fields><rows><r><c n=\"ID\">1</c><c n=\"NAME\">a&lt;b</c>"
            "<c n=\"AMOUNT\">2.50</c></r><r><c n=\"ID\">2</c></r></rows></datapacket>");
}

TEST(MemTableCrc, KnownValue) {
  const std::string s = "123456789";
  // The standard check value of CRC-32 as used by zlib: the checksum of the nine digits
  // "123456789".
  EXPECT_EQ(crc32(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()), 0xCBF43926u);
}

}  // namespace

namespace {

TEST(MemTablePersistentFields, LoadingBindsThemByName) {
  MemTable a;
  a.fieldDefs().add("ID", ftInteger);
  a.fieldDefs().add("NAME", ftString, 10);
  a.createDataSet();
  a.appendRecord({1, "one"});
  const pf::rtl::Bytes file = a.saveToBytes();

  MemTable b;
  // Created before the load and spelled in lower case, this object has to be bound to the column
  // NAME, which shows that names match without regard to case.
  auto& name = b.addField<StringField>("name", 10);
  auto& calc = b.addField<StringField>("SHOUT", 12);
  // A calculated field has no column in the file, so the load must not look for one; its value
  // comes from onCalcFields.
  calc.setFieldKind(fkCalculated);
  b.onCalcFields = [](DataSet* ds) { ds->fieldByName("SHOUT").setAsString(ds->fieldByName("NAME").asString() + "!"); };
  b.loadFromBytes(file);
  // The file also has ID, but the table has field objects of its own, so the load adds none for
  // the remaining columns.
  EXPECT_EQ(b.fieldCount(), 2);
  EXPECT_EQ(&b.fieldByName("NAME"), &name);
  EXPECT_EQ(name.asString(), "one");
  EXPECT_EQ(b.fieldByName("SHOUT").asString(), "one!");

  MemTable c;
  // An ordinary field, unlike the calculated one, needs a column of its name. Without one the load
  // raises and the table stays closed.
  c.addField<IntegerField>("MISSING");
  try {
    c.loadFromBytes(file);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'MISSING' not found");
  }
  EXPECT_FALSE(c.active());
}

}  // namespace


namespace {

// 100,000 rows of every field type with nulls scattered over all of them, values varying in size.
TEST(MemTableRoundTrip, HundredThousandRowsOfEveryTypeWithNulls) {
  MemTable src;
  defineAllTypes(src);
  // Nulls go into all columns here, the first included, which a required field would not allow.
  src.fieldDefs()[0].required = false;
  src.createDataSet();
  const int rows = 100'000;
  std::uint32_t seed = 35;
  // A linear congruential generator on wrapping 32-bit arithmetic, so the data repeats on each
  // run. The low bits of such a generator follow short cycles, so they are shifted out and 24 bits
  // remain.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int r = 0; r < rows; ++r) {
    std::vector<Value> row;
    for (int i = 0; i < src.fieldCount(); ++i) {
      const FieldType type = src.fields(i)->dataType();
      const std::uint32_t x = next();
      // One draw serves for both choices: about one cell in seven is null, and otherwise the same
      // x determines the value.
      if (x % 7 == 0 || storageOf(type) == Storage::None) {
        row.push_back(Value::null());
        continue;
      }
      switch (storageOf(type)) {
        // Up to ten equal letters followed by the row number give lengths from 1 to 15.
        case Storage::String: row.emplace_back(std::string(x % 11, static_cast<char>('a' + x % 26)) + std::to_string(r)); break;
        case Storage::Int:
          // With x below 2^24 the large values reach about -1.7e13, far outside 32 bits. The
          // remaining integer types stay within 0 to 127, which fits a signed byte.
          if (type == ftLargeint)
            row.emplace_back(static_cast<std::int64_t>(x) * -1'000'003);
          else if (type == ftInteger)
            row.emplace_back(50'000 - static_cast<int>(x % 100'000));  // negative ones too
          else
            row.emplace_back(static_cast<int>(x % 128));
          break;
        case Storage::Bool: row.emplace_back(x % 2 == 0); break;
        // The result is a whole number of 64ths below 2^24 in size, so it is exact even in a
        // single-precision column.
        case Storage::Float: row.emplace_back(static_cast<double>(x) / 64.0 - 1000); break;
        case Storage::Decimal: row.emplace_back(Decimal::fromString(std::to_string(static_cast<int>(x % 2000000) - 1000000) + ".25")); break;
        case Storage::DateTime: row.emplace_back(pf::rtl::DateTime(36000 + (x % 20000))); break;
        case Storage::Bytes: {
          // Lengths run from 0 to 8, the size given to the fixed byte columns.
          Bytes b(x % 9);
          for (std::size_t k = 0; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(x >> k);
          row.emplace_back(std::move(b));
          break;
        }
        default: row.push_back(Value::null());
      }
    }
    src.appendRecord(row);
  }
  const fs::path dir = tempDir();
  const std::string path = (dir / "big.fds").string();
  src.saveToFile(path);
  MemTable dst;
  dst.loadFromFile(path);
  ASSERT_EQ(dst.recordCount(), rows);
  int r = 0;
  src.first();
  for (dst.first(); !dst.eof(); dst.next(), src.next(), ++r)
    for (int i = 0; i < dst.fieldCount(); ++i)
      ASSERT_TRUE(pf::rtl::sameValue(dst.fields(i)->value(), src.fields(i)->value()))
          << "row " << r << " " << dst.fields(i)->fieldName() << ": " << dst.fields(i)->asString() << " vs "
          << src.fields(i)->asString();
  // Saves the loaded copy under a second name; the two files have to match byte for byte.
  const std::string again = (dir / "again.fds").string();
  dst.saveToFile(again);
  const Bytes saved = pf::rtl::readAllBytes(path);
  EXPECT_EQ(pf::rtl::readAllBytes(again), saved);

  // A big file is read in blocks: damage anywhere still raises before the table changes.
  const std::string damagedPath = (dir / "damaged.fds").string();
  const struct {
    const char* what;
    std::size_t flipAt;  // or cut there when nothing is flipped
    bool cut;
  } cases[] = {{"byte flipped in the rows", saved.size() / 2, false},
               {"byte flipped in a length", 2000, false},
               {"cut short", saved.size() - 1000, true},
               {"crc flipped", saved.size() - 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A cut case keeps only the bytes before flipAt. The others copy the whole file and have one
    // byte changed there.
    Bytes b = c.cut ? Bytes(saved.begin(), saved.begin() + static_cast<long>(c.flipAt)) : saved;
    if (!c.cut) b[c.flipAt] ^= 0x41;
    pf::rtl::writeAllBytes(damagedPath, b);
    try {
      dst.loadFromFile(damagedPath);
      ADD_FAILURE() << "loaded";
    } catch (const EMemTableFormat& e) {
      // Damage in a length or a missing end has to be reported as a checksum error too, not as
      // some other failure caused by reading the wrong sizes.
      EXPECT_NE(std::string(e.what()).find("checksum"), std::string::npos) << e.what();
    }
    // dst still holds the rows of the good file and is used for all the cases, so a load that
    // cleared it before raising would show here.
    EXPECT_EQ(dst.recordCount(), rows);
  }
  // This test has no fixture to clean up after it, so it removes the directory itself.
  fs::remove_all(dir);
}

}  // namespace
