#pragma once
// MemTable: a dataset that lives in memory and is saved to and loaded from files of our own format
// (one format for every client-dataset file: ".fds", ".dat", ".ABO" ...; the extension selects nothing).
//
// File layout (all integers little-endian; str = u32 byte length + UTF-8 bytes):
//   header    "PFMT" u16 version(=1) u16 flags(=0) u32 reserved(=0)
//   fielddefs u16 n, n x { str name, u8 FieldType, u32 size, u16 precision, u16 scale, u8 attrs }
//             attrs: 1 required, 2 read-only, 4 fixed, 8 internal-calc
//   indexdefs u16 m, m x { str name, str fields, str descFields, str caseInsFields, u32 options }
//   rows      u32 count, count x { null bitmap ceil(n/8) bytes, then per non-null field:
//             strings/memos str | integers i64 | boolean u8 | floats f64 | BCD str canonical ("-123.4500")
//             | dates and times f64 (days since 1899-12-30) | blobs and bytes u32 length + bytes }
//   crc       u32 CRC-32 (zlib polynomial) of everything before it
// A file that is not of this format, of another version, cut short or damaged raises EMemTableFormat and
// leaves the table as it was. Saving writes a new file and renames it over the old one, so a failed save keeps
// the old file.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "pf/db/memdata.h"
#include "pf/rtl/types.h"

namespace pf::db {

class MemTable : public CustomMemData {
public:
  enum class Format { Binary, Xml };
  static constexpr std::uint16_t FileVersion = 1;

  explicit MemTable(rtl::Component* owner = nullptr);
  ~MemTable() override;

  // Makes an empty table from fieldDefs() (or the persistent fields) and opens it.
  void createDataSet();

  // Replaces definitions, index definitions and rows with the file's, then opens the table.
  void loadFromFile(std::string_view path);
  void loadFromStream(std::istream& in);
  void loadFromBytes(const rtl::Bytes& bytes);
  // Rows in storage order, committed values only (no change log); the table must be open.
  void saveToFile(std::string_view path, Format format = Format::Binary) const;
  void saveToStream(std::ostream& out, Format format = Format::Binary) const;
  rtl::Bytes saveToBytes() const;
  std::string saveToXml() const;

private:
  // The binary file, handed to `sink` in large blocks.
  void writeBinary(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const;
};

// CRC-32 (polynomial 0xEDB88320, as zlib) of a byte range, continuing from `crc`.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);

}  // namespace pf::db
