#pragma once
// The row store shared by a dataset and its clones.
//
// Rows are packed byte records kept in large arena chunks (no allocation per row):
//   [null bitmap][fixed slots][variable part]
// Fixed slots are as narrow as the values stored so far allow: integers take 1, 2, 4 or 8 bytes (at most 4 for
// the 32-bit types), and for strings and bytes the slot holds the offset (from the record start) where the value
// ends, in 1, 2 or 4 bytes as the biggest record needs; the value starts where the previous string or bytes value
// of the record ends (the first at the end of the fixed slots), so the last one's end is the record's size. A
// null string is empty there. Floats and dates take 8 bytes, booleans 1, BCD values 17 (16 mantissa + 1 scale).
// A value that does not fit rewrites every record with wider slots (rare: widths only grow, each at most three
// times), so reading a slot needs nothing but the table's current layout.
//
// A row id is the index of its 5-byte reference (chunk number and offset in it) and never changes while the
// row lives; an edited row is written anew and its reference repointed, so the change log keeps the original by
// reference and clones share it.
//
// The natural order (the order rows were added, inserts in place) costs nothing while rows are only appended.

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pf/db/fielddefs.h"
#include "pf/db/roworder.h"
#include "pf/db/types.h"
#include "pf/rtl/value.h"

namespace pf::db {
class CustomMemData;
}

namespace pf::db::detail {

// -1, 0 or 1 as a comparison's result is below, at or above zero.
inline int sgn(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

static_assert(std::endian::native == std::endian::little, "records and references are stored little-endian");

// Memory for rows and references: big blocks are mapped on huge-page boundaries and ask for huge pages, so that
// filling a large table takes a page fault per 2 MB, not per 4 KB.
class Block {
public:
  Block() = default;
  // At least `size` bytes; size() tells how many it holds. Contents uninitialised.
  explicit Block(std::size_t size);
  Block(Block&& o) noexcept : p_(o.p_), size_(o.size_), mapped_(o.mapped_) { o.p_ = nullptr; }
  Block& operator=(Block&& o) noexcept;
  ~Block() { release(); }
  std::uint8_t* data() const { return p_; }
  std::size_t size() const { return size_; }

private:
  void release();
  std::uint8_t* p_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

class BlockSupply;

// Row references, 5 bytes each, in blocks that double in size: growing never copies.
class RefArray {
public:
  static constexpr std::uint64_t None = (std::uint64_t{1} << 40) - 1;
  std::uint32_t size() const { return size_; }
  std::uint64_t get(std::uint32_t i) const {
    std::uint64_t v;
    std::memcpy(&v, at(i), 8);  // blocks have room for the three bytes past the last reference
    return v & None;
  }
  void set(std::uint32_t i, std::uint64_t v) { std::memcpy(at(i), &v, 5); }
  void push_back(std::uint64_t v) {
    if (size_ == capacity_) grow();
    set(size_++, v);
  }
  void reserve(std::uint32_t n);
  void clear() {
    blocks_.clear();
    size_ = capacity_ = 0;
  }
  std::size_t bytes() const;
  // The memory of references [from, from + n) as ranges of bytes.
  std::vector<std::pair<std::uint8_t*, std::size_t>> spans(std::uint32_t from, std::uint32_t n) const;

private:
  static constexpr unsigned FirstBits = 10;  // the first block holds 1024 references
  std::uint8_t* at(std::uint32_t i) const {
    const std::uint64_t j = std::uint64_t{i} + (std::uint64_t{1} << FirstBits);
    const unsigned k = static_cast<unsigned>(std::bit_width(j)) - 1 - FirstBits;
    return blocks_[k].data() + (j - (std::uint64_t{1} << (k + FirstBits))) * 5;
  }
  void grow();
  std::vector<Block> blocks_;
  std::uint32_t size_ = 0;
  std::uint64_t capacity_ = 0;
};

struct Column {
  FieldType type = ftUnknown;
  Storage storage = Storage::None;
  std::uint8_t width = 0;  // fixed slot bytes
  std::uint32_t offset = 0;  // of the fixed slot, from the start of the record
  std::uint32_t prevVar = 0;  // strings and bytes: slot of the value before (0: starts after the fixed slots)
};

// Where the values of a record are under one choice of slot widths.
struct Layout {
  std::vector<Column> columns;
  std::uint32_t nullBytes = 0;
  std::uint32_t fixedEnd = 0;
  std::uint32_t lastVar = 0;  // slot of the last string or bytes column (0: none)
  std::uint8_t endWidth = 1;  // bytes of a string or bytes slot
};

// One value in the store's own terms (what a slot holds), for packing a record without building Values.
struct Cell {
  bool null = true;
  std::int64_t i = 0;  // integers, booleans
  double d = 0;  // floats, dates and times
  __int128 mantissa = 0;  // BCD
  std::uint8_t scale = 0;
  std::string_view bytes;  // strings and bytes
};

class RowStore {
public:
  explicit RowStore(const std::vector<FieldType>& columnTypes);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int columnCount() const { return static_cast<int>(layout_.columns.size()); }
  const Column& column(int c) const { return layout_.columns[static_cast<std::size_t>(c)]; }
  const std::vector<FieldType>& columnTypes() const { return types_; }

  // --- rows ---
  // Packs values (one per column; missing = null) converted to the column kinds.
  std::uint32_t append(const std::vector<rtl::Value>& values);
  // Values already of the column kinds (Null, or what toColumnKind gives): no conversion pass.
  std::uint32_t appendConverted(const std::vector<rtl::Value>& values);
  // One cell per column, null for a column without storage (the cells may be adjusted to what is stored).
  std::uint32_t appendCells(Cell* cells);
  // Adds a row at natural position `naturalPos` (-1 = end).
  std::uint32_t insertAt(const std::vector<rtl::Value>& values, int naturalPos);
  void replace(std::uint32_t row, const std::vector<rtl::Value>& values);
  // Removes a row from the store (slot emptied, natural order updated).
  void erase(std::uint32_t row);
  void clear();
  bool live(std::uint32_t row) const { return row < refs_.size() && refs_.get(row) != RefArray::None; }
  std::uint32_t slotCount() const { return refs_.size(); }
  std::uint32_t liveCount() const { return live_; }
  const RowOrder& natural() const { return natural_; }
  int naturalIndexOf(std::uint32_t row) const;
  std::uint64_t generation() const { return generation_; }

  // A row that is gone reads as nulls.
  bool isNull(std::uint32_t row, int col) const {
    const std::uint8_t* rec = liveRecord(row);
    return !rec || isNullIn(rec, col);
  }
  rtl::Value get(std::uint32_t row, int col) const { return decode(liveRecord(row), col); }
  std::vector<rtl::Value> getRow(std::uint32_t row) const;
  // String/Bytes columns.
  std::string_view stringView(std::uint32_t row, int col) const {
    const std::uint8_t* rec = liveRecord(row);
    return !rec || isNullIn(rec, col) ? std::string_view() : varIn(rec, col);
  }
  // Typed reads of a live, non-null value (no Value built): Int and Bool columns, Float and DateTime columns.
  std::int64_t intValue(std::uint32_t row, int col) const { return intIn(record(row), col); }
  double doubleValue(std::uint32_t row, int col) const {
    double d;
    std::memcpy(&d, record(row) + column(col).offset, 8);
    return d;
  }
  // Order of two rows on one column (nulls first); caseInsensitive applies to strings.
  int compare(std::uint32_t a, std::uint32_t b, int col, bool caseInsensitive) const;
  // Texts by a collation (rtl::compareCollated); other kinds as compare does.
  int compareCollated(std::uint32_t a, std::uint32_t b, int col, const std::string& collation) const;
  // Converts a value to what the column stores (string for String, int64 for Int ...); Null stays Null.
  rtl::Value toColumnKind(const rtl::Value& v, int col) const;
  // The cell that stores a value in the column; a value of another kind is converted into `scratch`, which the
  // cell may then point into.
  void cellOf(const rtl::Value& value, int col, Cell& cell, rtl::Value& scratch) const;

  // --- change log ---
  struct LogEntry {
    UpdateStatus status = UpdateStatus::usUnmodified;
    std::uint64_t original = RefArray::None;  // row before its first change (None for inserted rows)
    std::uint64_t seq = 0;
  };
  const LogEntry* logEntry(std::uint32_t row) const;
  // Record a change before it happens (the original is kept on the first one).
  void logInsert(std::uint32_t row);
  void logModify(std::uint32_t row);
  // A delete keeps the row hidden in the store (returns false) unless it was inserted since the last
  // commit, when it simply goes (returns true: erase it).
  bool logDelete(std::uint32_t row);
  bool rowDeleted(std::uint32_t row) const;
  rtl::Value originalValue(std::uint32_t row, int col) const;
  std::vector<std::uint32_t> loggedRows() const;  // by first change
  bool logEmpty() const { return log_.empty(); }
  void commitRow(std::uint32_t row);
  void revertRow(std::uint32_t row);
  void commitAll();

  // Cursors over this store (a dataset and its clones).
  std::vector<CustomMemData*> cursors;

  // Memory held by row data (bytes in arena chunks and row references) — for diagnostics and the benchmark.
  std::size_t arenaBytes() const { return arenaTotal_ + refs_.bytes(); }

  // --- records, for the file writer ---
  std::uint32_t nullBytes() const { return layout_.nullBytes; }
  // The record of a live row.
  const std::uint8_t* record(std::uint32_t row) const { return at(refs_.get(row)); }
  // The record of a row, nullptr when it is gone.
  const std::uint8_t* liveRecord(std::uint32_t row) const {
    if (row >= refs_.size()) return nullptr;
    const std::uint64_t ref = refs_.get(row);
    return ref == RefArray::None ? nullptr : at(ref);
  }
  bool isNullIn(const std::uint8_t* rec, int col) const {
    return (rec[static_cast<unsigned>(col) / 8] >> (static_cast<unsigned>(col) % 8)) & 1;
  }
  // A string or bytes value of a record (empty when null).
  std::string_view varIn(const std::uint8_t* rec, int col) const { return varIn(layout_, rec, col); }
  // An integer or boolean value of a record (0 when null).
  std::int64_t intIn(const std::uint8_t* rec, int col) const { return readInt(rec + column(col).offset, column(col).width); }
  std::size_t recordSize(const std::uint8_t* rec) const { return recordSize(layout_, rec); }
  void reserveRows(std::size_t n);
  // A bulk fill (a file load) of `rows` rows of about `bytes` bytes: a helper thread maps and faults in arena chunks
  // ahead of the rows, so that the page faults overlap the packing. endBulk() stops it and frees what it made
  // beyond the need.
  void beginBulk(std::size_t rows, std::size_t bytes);
  void endBulk();

private:
  static std::int64_t readInt(const std::uint8_t* p, unsigned width) {
    switch (width) {
      case 1: return static_cast<std::int8_t>(*p);
      case 2: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      case 4: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
      default: {
        std::int64_t v;
        std::memcpy(&v, p, 8);
        return v;
      }
    }
  }
  // An end offset: unsigned, of 1, 2 or 4 bytes.
  static std::uint32_t readEnd(const std::uint8_t* p, unsigned width) {
    return static_cast<std::uint32_t>(readInt(p, width)) & (width == 4 ? UINT32_MAX : (1u << (8 * width)) - 1);
  }
  static std::string_view varIn(const Layout& l, const std::uint8_t* rec, int col) {
    const Column& c = l.columns[static_cast<std::size_t>(col)];
    const std::uint32_t start = c.prevVar ? readEnd(rec + c.prevVar, l.endWidth) : l.fixedEnd;
    return std::string_view(reinterpret_cast<const char*>(rec) + start, readEnd(rec + c.offset, l.endWidth) - start);
  }
  static std::size_t recordSize(const Layout& l, const std::uint8_t* rec) {
    return l.lastVar ? readEnd(rec + l.lastVar, l.endWidth) : l.fixedEnd;
  }
  // Offsets of a layout from its column widths and end width.
  static void place(Layout& l);
  // Places the layout with string ends wide enough for records of `mostVar` variable bytes.
  static void settle(Layout& l, std::uint64_t mostVar);

  // References: chunk number above the offset in it.
  static constexpr unsigned OffsetBits = 22;
  const std::uint8_t* at(std::uint64_t ref) const {
    return chunks_[ref >> OffsetBits].data() + (ref & ((std::uint64_t{1} << OffsetBits) - 1));
  }
  struct Allocation {
    std::uint8_t* p;
    std::uint64_t ref;
  };
  Allocation allocate(std::size_t n);
  // Values to cells (converted to the column kinds unless `converted`), into cells_.
  void toCells(const std::vector<rtl::Value>& values, bool converted);
  // A non-null value already of the column's kind.
  void cellOfColumnKind(const rtl::Value& v, int col, Cell& cell) const;
  // Widens the layout when a row of these cells would not fit it.
  void fit(const Cell* cells);
  // Packs cells that fit the layout into a new record.
  std::uint64_t pack(const Cell* cells);
  std::uint64_t packValues(const std::vector<rtl::Value>& values, bool converted);
  std::uint64_t packCells(Cell* cells);
  void cellsOf(const Layout& l, const std::uint8_t* rec, Cell* cells) const;
  // Writes every live record and kept original anew under `next` (garbage dropped).
  void rewrite(Layout next);
  void maybeCompact();
  void addGarbage(std::uint64_t ref) { garbage_ += recordSize(at(ref)); }
  rtl::Value decode(const std::uint8_t* rec, int col) const;

  std::vector<FieldType> types_;
  Layout layout_;
  std::uint32_t maxVar_ = 0;  // most variable-part bytes of any record written
  RefArray refs_;
  RowOrder natural_;
  std::uint32_t live_ = 0;
  std::uint64_t generation_;
  // Arena.
  std::vector<Block> chunks_;
  std::size_t current_ = SIZE_MAX;  // chunk rows are added to (SIZE_MAX: none yet)
  std::size_t chunkUsed_ = 0;
  std::size_t arenaTotal_ = 0;
  std::size_t garbage_ = 0;
  std::unique_ptr<BlockSupply> supply_;
  // Scratch of packing.
  std::vector<rtl::Value> converted_;
  std::vector<Cell> cells_;
  // Change log.
  std::unordered_map<std::uint32_t, LogEntry> log_;
  std::uint64_t logSeq_ = 0;
};

}  // namespace pf::db::detail
