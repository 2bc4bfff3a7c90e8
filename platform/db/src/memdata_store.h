#pragma once
// The row store shared by a dataset and its clones.
//
// Rows are packed byte records kept in large arena chunks (no allocation per row):
//   [null bitmap][fixed slots][variable part]
// Fixed slots: 4-byte integers for the 32-bit integer types, 8 bytes for large integers, floats and dates,
// 1 byte for booleans, 17 bytes (16 mantissa + 1 scale) for BCD values, and for strings and bytes the u32 offset
// (from the record start) where the value ends; it starts where the previous string or bytes value of the
// record ends (the first at the end of the fixed slots), so the last one's end is the record's size. A null
// string is empty there. A row id is the index of its slot and never changes while the row lives; an edited row
// is written anew and its slot repointed, so the change log keeps the original by pointer and clones share it.
//
// The natural order (the order rows were added, inserts in place) costs nothing while rows are only appended.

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

struct Column {
  FieldType type = ftUnknown;
  Storage storage = Storage::None;
  std::uint8_t width = 0;  // fixed slot bytes
  std::uint32_t offset = 0;  // of the fixed slot, from the start of the record
  std::uint32_t prevVar = 0;  // strings and bytes: slot of the value before (0: starts after the fixed slots)
};

class RowStore {
public:
  explicit RowStore(const std::vector<FieldType>& columnTypes);
  ~RowStore();
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int columnCount() const { return static_cast<int>(columns_.size()); }
  const Column& column(int c) const { return columns_[static_cast<std::size_t>(c)]; }
  const std::vector<FieldType>& columnTypes() const { return types_; }

  // --- rows ---
  // Packs values (one per column; missing = null) converted to the column kinds.
  std::uint32_t append(const std::vector<rtl::Value>& values);
  // Values already of the column kinds (Null, or what toColumnKind gives): no conversion pass.
  std::uint32_t appendConverted(const std::vector<rtl::Value>& values);
  // Adds a row at natural position `naturalPos` (-1 = end).
  std::uint32_t insertAt(const std::vector<rtl::Value>& values, int naturalPos);
  void replace(std::uint32_t row, const std::vector<rtl::Value>& values);
  // Removes a row from the store (slot emptied, natural order updated).
  void erase(std::uint32_t row);
  void clear();
  bool live(std::uint32_t row) const { return row < slots_.size() && slots_[row] != nullptr; }
  std::uint32_t slotCount() const { return static_cast<std::uint32_t>(slots_.size()); }
  std::uint32_t liveCount() const { return live_; }
  const RowOrder& natural() const { return natural_; }
  int naturalIndexOf(std::uint32_t row) const;
  std::uint64_t generation() const { return generation_; }

  // A row that is gone reads as nulls.
  bool isNull(std::uint32_t row, int col) const { return !live(row) || isNullIn(slots_[row], col); }
  rtl::Value get(std::uint32_t row, int col) const { return live(row) ? decode(slots_[row], col) : rtl::Value::null(); }
  std::vector<rtl::Value> getRow(std::uint32_t row) const;
  std::string_view stringView(std::uint32_t row, int col) const;  // String/Bytes columns
  // Typed reads of a live, non-null value (no Value built): Int and Bool columns, Float and DateTime columns.
  std::int64_t intValue(std::uint32_t row, int col) const {
    const Column& c = columns_[static_cast<std::size_t>(col)];
    const std::uint8_t* p = slots_[row] + c.offset;
    if (c.width == 1) return *p != 0;
    if (c.width == 4) {
      std::int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    std::int64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  double doubleValue(std::uint32_t row, int col) const {
    double d;
    std::memcpy(&d, slots_[row] + columns_[static_cast<std::size_t>(col)].offset, 8);
    return d;
  }
  // Order of two rows on one column (nulls first); caseInsensitive applies to strings.
  int compare(std::uint32_t a, std::uint32_t b, int col, bool caseInsensitive) const;
  // Converts a value to what the column stores (string for String, int64 for Int ...); Null stays Null.
  rtl::Value toColumnKind(const rtl::Value& v, int col) const;

  // --- change log ---
  struct LogEntry {
    UpdateStatus status = UpdateStatus::usUnmodified;
    const std::uint8_t* original = nullptr;  // row before its first change (null for inserted rows)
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

  // Memory held by row data (bytes in arena chunks) — for diagnostics and the benchmark.
  std::size_t arenaBytes() const { return arenaTotal_; }

  // --- records, for the file reader and writer ---
  std::uint32_t nullBytes() const { return nullBytes_; }
  std::uint32_t fixedEnd() const { return fixedEnd_; }
  const std::uint8_t* record(std::uint32_t row) const { return slots_[row]; }
  // A string or bytes value of a record (empty when null).
  std::string_view varIn(const std::uint8_t* rec, int col) const {
    const Column& c = columns_[static_cast<std::size_t>(col)];
    const std::uint32_t start = c.prevVar ? rd32(rec + c.prevVar) : fixedEnd_;
    return std::string_view(reinterpret_cast<const char*>(rec) + start, rd32(rec + c.offset) - start);
  }
  std::size_t recordSize(const std::uint8_t* rec) const { return lastVar_ ? rd32(rec + lastVar_) : fixedEnd_; }
  // Room for a record of `size` bytes, to be filled and then added with appendRecord (before any other
  // allocation in this store).
  std::uint8_t* newRecord(std::size_t size) { return allocate(size); }
  std::uint32_t appendRecord(std::uint8_t* rec) {
    const auto row = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(rec);
    natural_.push_back(row);
    ++live_;
    return row;
  }
  void reserveRows(std::size_t n) { slots_.reserve(n); }

  static std::uint32_t rd32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

private:
  std::uint8_t* pack(const std::vector<rtl::Value>& values, bool converted);
  std::uint8_t* allocate(std::size_t n);
  void maybeCompact();
  bool isNullIn(const std::uint8_t* rec, int col) const {
    return (rec[static_cast<unsigned>(col) / 8] >> (static_cast<unsigned>(col) % 8)) & 1;
  }
  rtl::Value decode(const std::uint8_t* rec, int col) const;

  std::vector<FieldType> types_;
  std::vector<Column> columns_;
  std::uint32_t nullBytes_ = 0;
  std::uint32_t fixedEnd_ = 0;
  std::uint32_t lastVar_ = 0;  // slot of the last string or bytes column (0: none)
  std::vector<std::uint8_t*> slots_;
  RowOrder natural_;
  std::uint32_t live_ = 0;
  std::uint64_t generation_;
  // Arena.
  struct ChunkFree {
    std::size_t mapped = 0;  // length of a mapping of its own, 0 for heap memory
    void operator()(std::uint8_t* p) const;
  };
  using Chunk = std::unique_ptr<std::uint8_t, ChunkFree>;
  // A chunk of at least `size` bytes; `size` becomes what it holds.
  static Chunk newChunk(std::size_t& size);
  std::vector<Chunk> chunks_;
  std::size_t chunkUsed_ = 0;
  std::size_t chunkSize_ = 0;
  std::size_t arenaTotal_ = 0;
  std::size_t garbage_ = 0;
  // Scratch of pack().
  std::vector<rtl::Value> converted_;
  std::vector<const rtl::Value*> valuePtrs_;
  // Change log.
  std::unordered_map<std::uint32_t, LogEntry> log_;
  std::uint64_t logSeq_ = 0;
};

}  // namespace pf::db::detail
