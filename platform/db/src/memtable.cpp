#include "pf/db/memtable.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <cstring>
#include <istream>
#include <iterator>
#include <ostream>

#include "memdata_store.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"

namespace pf::db {

using rtl::Value;

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
  // zlib's own: several bytes a step, over twice the speed of a table per byte.
  constexpr std::size_t Most = 1u << 30;  // its length is a uInt
  while (size > 0) {
    const std::size_t n = std::min(size, Most);
    crc = static_cast<std::uint32_t>(::crc32(crc, data, static_cast<uInt>(n)));
    data += n;
    size -= n;
  }
  return crc;
}

namespace {

constexpr char Magic[4] = {'P', 'F', 'M', 'T'};
enum Attr : std::uint8_t { attrRequired = 1, attrReadOnly = 2, attrFixed = 4, attrInternalCalc = 8 };

class Writer {
public:
  rtl::Bytes out;
  void raw(const void* p, std::size_t n) {
    const std::size_t at = out.size();
    out.resize(at + n);
    if (n) std::memcpy(out.data() + at, p, n);
  }
  void u8(std::uint8_t v) { out.push_back(v); }
  void u16(std::uint16_t v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    raw(b, 2);
  }
  void u32(std::uint32_t v) {
    std::uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    raw(b, 4);
  }
  void u64(std::uint64_t v) {
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
    raw(b, 8);
  }
  void f64(double d) {
    std::uint64_t v;
    std::memcpy(&v, &d, 8);
    u64(v);
  }
  void str(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    raw(s.data(), s.size());
  }
};

// The body of a file (everything before its CRC) as a window of readable bytes. Held in memory, or read from
// the file block by block, keeping the CRC of what was read.
class Window {
public:
  static constexpr std::size_t BlockSize = 1 << 20;
  Window(const std::uint8_t* data, std::size_t size) : begin_(data), end_(data + size) {}
  Window(rtl::FileReader& file, std::uint64_t bodySize) : file_(&file), rest_(bodySize) {
    buf_.resize(BlockSize);
    begin_ = end_ = buf_.data();
  }
  // Bytes already read from the file's start (before any ensure).
  void prepend(const std::uint8_t* data, std::size_t n) {
    std::memcpy(buf_.data(), data, n);
    crc_ = crc32(data, n, crc_);
    end_ = begin_ + n;
  }
  const std::uint8_t* begin() const { return begin_; }
  const std::uint8_t* end() const { return end_; }
  bool finished(const std::uint8_t* at) const { return at == end_ && rest_ == 0; }
  // Bytes of the body from `at` on.
  std::uint64_t remaining(const std::uint8_t* at) const { return static_cast<std::uint64_t>(end_ - at) + rest_; }
  // Makes [from, from + n) readable and returns where `from` is now (bytes before it may go); nullptr when the
  // body ends first.
  const std::uint8_t* ensure(const std::uint8_t* from, std::size_t n) {
    if (static_cast<std::size_t>(end_ - from) >= n) return from;
    return refill(from, n);
  }
  // ensure() when the bytes are not all in the buffer yet: reads on.
  [[gnu::noinline]] const std::uint8_t* refill(const std::uint8_t* from, std::size_t n) {
    if (n > static_cast<std::uint64_t>(end_ - from) + rest_) return nullptr;  // also a damaged length
    while (static_cast<std::size_t>(end_ - from) < n) {
      if (rest_ == 0) return nullptr;
      const std::size_t keep = static_cast<std::size_t>(end_ - from);
      if (buf_.size() < n) {
        std::vector<std::uint8_t> bigger(std::max(n, buf_.size() * 2));
        std::memcpy(bigger.data(), from, keep);
        buf_.swap(bigger);
      } else if (keep) {
        std::memmove(buf_.data(), from, keep);
      }
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(rest_, buf_.size() - keep));
      const std::size_t got = file_->read(buf_.data() + keep, want);
      crc_ = crc32(buf_.data() + keep, got, crc_);
      rest_ = got == 0 ? 0 : rest_ - got;  // a file cut short meanwhile ends here
      from = begin_ = buf_.data();
      end_ = buf_.data() + keep + got;
    }
    return from;
  }
  // Reads what is left of the body and tells whether the CRC that follows it matches.
  bool crcMatches() {
    while (rest_ > 0) {
      const std::size_t got = file_->read(buf_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(rest_, buf_.size())));
      if (got == 0) return false;
      crc_ = crc32(buf_.data(), got, crc_);
      rest_ -= got;
      begin_ = end_ = buf_.data();
    }
    std::uint8_t stored[4];
    if (file_->read(stored, 4) != 4) return false;
    return crc_ == (static_cast<std::uint32_t>(stored[0]) | static_cast<std::uint32_t>(stored[1]) << 8 |
                    static_cast<std::uint32_t>(stored[2]) << 16 | static_cast<std::uint32_t>(stored[3]) << 24);
  }

private:
  rtl::FileReader* file_ = nullptr;
  std::vector<std::uint8_t> buf_;
  const std::uint8_t* begin_ = nullptr;
  const std::uint8_t* end_ = nullptr;
  std::uint64_t rest_ = 0;
  std::uint32_t crc_ = 0;
};

class Reader {
public:
  Reader(Window& w, std::string_view source) : w_(w), p_(w.begin()), source_(source) {}
  [[noreturn]] void fail(const std::string& why) const {
    throw EMemTableFormat(fmtMessage(msg::BadFileFormat, {source_, why}));
  }
  void need(std::size_t n) {
    p_ = w_.ensure(p_, n);
    if (!p_) fail("the file is truncated");
  }
  std::uint8_t u8() {
    need(1);
    return *p_++;
  }
  std::uint16_t u16() {
    need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
  }
  std::uint32_t u32() {
    need(4);
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p_[i]) << (8 * i);
    p_ += 4;
    return v;
  }
  // n bytes, readable until the next read.
  std::string_view bytes(std::size_t n) {
    need(n);
    std::string_view s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string str() { return std::string(bytes(u32())); }
  bool atEnd() const { return w_.finished(p_); }
  Window& window() { return w_; }
  const std::uint8_t* position() const { return p_; }
  void setPosition(const std::uint8_t* p) { p_ = p; }

private:
  Window& w_;
  const std::uint8_t* p_;
  std::string source_;
};

struct Loaded {
  FieldDefs defs;
  IndexDefs indexes;
  std::shared_ptr<detail::RowStore> store;
};

std::uint64_t le64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return v;
}

std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The rows of a verified file, each packed into a record of the store: one pass makes the row's bytes readable,
// the second reads its values in place.
void parseRows(Reader& r, std::uint32_t count, detail::RowStore& store) {
  const int n = store.columnCount();
  const std::size_t nullBytes = store.nullBytes();
  auto isNull = [](const std::uint8_t* bits, int c) { return (bits[c / 8] >> (c % 8)) & 1; };
  std::vector<detail::Cell> cells(static_cast<std::size_t>(n));
  Window& w = r.window();
  // Records take about what the rows take in the file; a row takes at least its null bitmap there (a damaged
  // count reserves no more than the file can hold).
  const std::uint64_t body = w.remaining(r.position());
  store.beginBulk(static_cast<std::size_t>(std::min<std::uint64_t>(count, body / std::max<std::size_t>(nullBytes, 1))),
                  static_cast<std::size_t>(body));
  for (std::uint32_t k = 0; k < count; ++k) {
    // The row's bytes start at `p`; `size` of them are known to be readable.
    const std::uint8_t* p = r.position();
    std::size_t size = nullBytes;
    auto need = [&](std::size_t more) {
      p = w.ensure(p, size + more);
      if (!p) r.fail("the file is truncated");
      size += more;
    };
    p = w.ensure(p, size);
    if (!p) r.fail("the file is truncated");
    for (int c = 0; c < n; ++c) {
      if (isNull(p, c)) continue;
      switch (store.column(c).storage) {
        case Storage::String:
        case Storage::Bytes:
        case Storage::Decimal: need(4); need(le32(p + size - 4)); break;
        case Storage::Int:
        case Storage::Float:
        case Storage::DateTime: need(8); break;
        case Storage::Bool: need(1); break;
        case Storage::None: break;
      }
    }
    const std::uint8_t* q = p + nullBytes;
    for (int c = 0; c < n; ++c) {
      detail::Cell& x = cells[static_cast<std::size_t>(c)];
      const Storage storage = store.column(c).storage;
      x.null = isNull(p, c) || storage == Storage::None;  // a column without storage always reads as null
      if (isNull(p, c)) continue;
      switch (storage) {
        case Storage::String:
        case Storage::Bytes: {
          const std::uint32_t len = le32(q);
          x.bytes = std::string_view(reinterpret_cast<const char*>(q + 4), len);
          q += 4 + len;
          break;
        }
        case Storage::Int:
          x.i = static_cast<std::int64_t>(le64(q));
          q += 8;
          break;
        case Storage::Bool: x.i = *q++ != 0 ? 1 : 0; break;
        case Storage::Float:
        case Storage::DateTime:
          std::memcpy(&x.d, q, 8);
          q += 8;
          break;
        case Storage::Decimal: {
          const std::uint32_t len = le32(q);
          const std::string_view text(reinterpret_cast<const char*>(q + 4), len);
          rtl::Decimal d;
          if (!rtl::Decimal::tryFromString(text, d)) r.fail("bad decimal value '" + std::string(text) + "'");
          x.mantissa = d.mantissa();
          x.scale = static_cast<std::uint8_t>(d.scale());
          q += 4 + len;
          break;
        }
        case Storage::None: break;
      }
    }
    try {
      store.appendCells(cells.data());
    } catch (const EDatabaseError& e) {
      r.fail(e.what());
    }
    r.setPosition(q);
  }
  store.endBulk();
  if (!r.atEnd()) r.fail("unexpected data after the rows");
}

[[noreturn]] void failFormat(std::string_view source, const std::string& why) {
  throw EMemTableFormat(fmtMessage(msg::BadFileFormat, {source, why}));
}

// The file's signature and version, from its first bytes (of `size` in all).
void checkHeader(const std::uint8_t* data, std::uint64_t size, std::string_view source) {
  if (size < 4 || std::memcmp(data, Magic, 4) != 0) failFormat(source, "wrong signature");
  if (size < 16) failFormat(source, "the file is truncated");
  const std::uint16_t version = static_cast<std::uint16_t>(data[4] | (data[5] << 8));
  if (version != MemTable::FileVersion) failFormat(source, "unsupported version " + std::to_string(version));
}

// Definitions and rows of a body whose header was checked.
Loaded parseBody(Window& w, std::string_view source) {
  Reader r(w, source);
  r.bytes(12);  // signature, version, flags, reserved: checked by the caller
  Loaded out;
  const std::uint16_t n = r.u16();
  std::vector<FieldType> types;
  for (std::uint16_t i = 0; i < n; ++i) {
    FieldDef d;
    d.name = r.str();
    const std::uint8_t t = r.u8();
    if (t == ftUnknown || t >= ftFieldTypeCount) r.fail("unknown field type " + std::to_string(t));
    d.dataType = static_cast<FieldType>(t);
    d.size = static_cast<int>(r.u32());
    d.precision = r.u16();
    const int scale = r.u16();
    if (storageOf(d.dataType) == Storage::Decimal) d.size = scale;
    const std::uint8_t attrs = r.u8();
    d.required = attrs & attrRequired;
    d.readOnly = attrs & attrReadOnly;
    d.fixed = attrs & attrFixed;
    d.kind = (attrs & attrInternalCalc) ? fkInternalCalc : fkData;
    if (out.defs.indexOf(d.name) >= 0) r.fail("duplicate field '" + d.name + "'");
    out.defs.add(d);
    types.push_back(d.dataType);
  }
  const std::uint16_t m = r.u16();
  for (std::uint16_t i = 0; i < m; ++i) {
    IndexDef d;
    d.name = r.str();
    d.fields = r.str();
    d.descFields = r.str();
    d.caseInsFields = r.str();
    d.options = r.u32();
    out.indexes.add(d);
  }
  out.store = std::make_shared<detail::RowStore>(types);
  const std::uint32_t count = r.u32();
  parseRows(r, count, *out.store);
  return out;
}

Loaded parse(const std::uint8_t* data, std::size_t size, std::string_view source) {
  checkHeader(data, size, source);
  const std::size_t body = size - 4;
  if (crc32(data, body) != le32(data + body)) failFormat(source, "checksum mismatch (the file is damaged or truncated)");
  Window w(data, body);
  return parseBody(w, source);
}

// A big file is read in blocks straight into the rows while its CRC is computed; the CRC decides at the end
// (a damaged file reports the checksum rather than what the damage looked like to the reader).
Loaded parseFile(std::string_view path) {
  rtl::FileReader file(path);
  if (file.size() < 2 * Window::BlockSize) {
    std::string data(static_cast<std::size_t>(file.size()), '\0');
    data.resize(file.read(data.data(), data.size()));
    return parse(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), path);
  }
  std::uint8_t head[16];
  if (file.read(head, sizeof head) != sizeof head) failFormat(path, "the file is truncated");
  checkHeader(head, file.size(), path);
  Window w(file, file.size() - 4 - sizeof head);
  // The header bytes belong to the body and its CRC: they are the window's first bytes.
  Loaded out;
  try {
    w.prepend(head, sizeof head);
    out = parseBody(w, path);
  } catch (const EMemTableFormat&) {
    if (!w.crcMatches()) failFormat(path, "checksum mismatch (the file is damaged or truncated)");
    throw;
  }
  if (!w.crcMatches()) failFormat(path, "checksum mismatch (the file is damaged or truncated)");
  return out;
}

// Writes the file through a buffer of large blocks, keeping the running CRC; `sink` takes each full block.
class BlockWriter {
public:
  static constexpr std::size_t BlockSize = 1 << 20;
  explicit BlockWriter(std::function<void(const std::uint8_t*, std::size_t)> sink) : sink_(std::move(sink)) {
    buf_.resize(BlockSize);
  }
  // Room for n more bytes at the returned pointer; advance() says how many were used.
  std::uint8_t* reserve(std::size_t n) {
    if (used_ + n > buf_.size()) {
      flush();
      if (n > buf_.size()) buf_.resize(n);
    }
    return buf_.data() + used_;
  }
  void advance(std::size_t n) { used_ += n; }
  void put(const void* p, std::size_t n) {
    std::memcpy(reserve(n), p, n);
    advance(n);
  }
  void flush() {
    if (!used_) return;
    crc_ = crc32(buf_.data(), used_, crc_);
    sink_(buf_.data(), used_);
    used_ = 0;
  }
  // The CRC of everything written, then the end.
  void finish() {
    flush();
    std::uint8_t c[4];
    put32(c, crc_);
    sink_(c, 4);
  }

private:
  std::function<void(const std::uint8_t*, std::size_t)> sink_;
  std::vector<std::uint8_t> buf_;
  std::size_t used_ = 0;
  std::uint32_t crc_ = 0;
};

std::string xmlEscape(std::string_view s) {
  std::string o;
  o.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      case '\'': o += "&apos;"; break;
      default: o += c;
    }
  }
  return o;
}

// Machine-readable text of a stored value for the XML dump ('.' decimals, ISO dates, hexadecimal bytes).
std::string xmlValue(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Bool: return *v.getIf<bool>() ? "true" : "false";
    case Value::Kind::Int: return std::to_string(*v.getIf<std::int64_t>());
    case Value::Kind::Float: {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, *v.getIf<double>());
      return std::string(buf, res.ptr);
    }
    case Value::Kind::Decimal: return v.getIf<rtl::Decimal>()->toString('.');
    case Value::Kind::DateTime: return rtl::formatDateTime("yyyy-mm-dd'T'hh:nn:ss.zzz", *v.getIf<rtl::DateTime>(), rtl::invariantFormatSettings());
    case Value::Kind::Bytes: {
      static const char* hex = "0123456789ABCDEF";
      std::string o;
      for (std::uint8_t b : *v.getIf<rtl::Bytes>()) {
        o += hex[b >> 4];
        o += hex[b & 15];
      }
      return o;
    }
    default: return v.asString();
  }
}

}  // namespace

MemTable::MemTable(rtl::Component* owner) : CustomMemData(owner) {}

MemTable::~MemTable() = default;

void MemTable::createDataSet() {
  close();
  if (hasStore()) adoptStore(nullptr);
  createStore();
  open();
}

void MemTable::loadFromBytes(const rtl::Bytes& bytes) {
  Loaded l = parse(bytes.data(), bytes.size(), name().empty() ? std::string_view("<stream>") : std::string_view(name()));
  close();  // persistent fields stay and are bound to the loaded definitions by name
  fieldDefs().clear();
  for (const FieldDef& d : l.defs) fieldDefs().add(d);
  indexDefs() = l.indexes;
  adoptStore(std::move(l.store));
  open();
}

void MemTable::loadFromFile(std::string_view path) {
  Loaded l = parseFile(path);
  close();  // persistent fields stay and are bound to the loaded definitions by name
  fieldDefs().clear();
  for (const FieldDef& d : l.defs) fieldDefs().add(d);
  indexDefs() = l.indexes;
  adoptStore(std::move(l.store));
  open();
}

void MemTable::loadFromStream(std::istream& in) {
  const rtl::Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  loadFromBytes(data);
}

void MemTable::writeBinary(const std::function<void(const std::uint8_t*, std::size_t)>& sink) const {
  if (!active() || !store()) error(msg::DataSetClosed);
  const detail::RowStore& st = *store();
  BlockWriter out(sink);
  Writer w;
  w.raw(Magic, 4);
  w.u16(FileVersion);
  w.u16(0);
  w.u32(0);
  const FieldDefs& defs = fieldDefs();
  const int n = st.columnCount();
  w.u16(static_cast<std::uint16_t>(n));
  for (int c = 0; c < n; ++c) {
    const FieldDef& d = defs[c];
    w.str(d.name);
    w.u8(static_cast<std::uint8_t>(d.dataType));
    const bool bcd = storageOf(d.dataType) == Storage::Decimal;
    w.u32(static_cast<std::uint32_t>(d.size));
    w.u16(static_cast<std::uint16_t>(d.precision));
    w.u16(static_cast<std::uint16_t>(bcd ? d.size : 0));
    std::uint8_t attrs = 0;
    if (d.required) attrs |= attrRequired;
    if (d.readOnly) attrs |= attrReadOnly;
    if (d.fixed) attrs |= attrFixed;
    if (d.kind == fkInternalCalc) attrs |= attrInternalCalc;
    w.u8(attrs);
  }
  w.u16(static_cast<std::uint16_t>(indexDefs().count()));
  for (const IndexDef& d : indexDefs()) {
    w.str(d.name);
    w.str(d.fields);
    w.str(d.descFields);
    w.str(d.caseInsFields);
    w.u32(d.options);
  }
  const bool logged = !st.logEmpty();
  std::uint32_t count = 0;
  for (std::uint32_t row : st.natural())
    if (!logged || !st.rowDeleted(row)) ++count;
  w.u32(count);
  out.put(w.out.data(), w.out.size());

  const std::size_t nullBytes = st.nullBytes();
  // A decimal's text is at most sign, 39 digits and a separator.
  constexpr std::size_t MaxDecimalText = 48;
  std::size_t decimals = 0;
  for (int c = 0; c < n; ++c) decimals += st.column(c).storage == Storage::Decimal;
  const std::size_t fixedMost = nullBytes + static_cast<std::size_t>(n) * 9 + decimals * (4 + MaxDecimalText);
  for (std::uint32_t row : st.natural()) {
    if (logged && st.rowDeleted(row)) continue;
    const std::uint8_t* rec = st.record(row);
    // Strings and bytes take their length word and bytes; the rest at most nine bytes a field.
    std::uint8_t* const start = out.reserve(fixedMost + st.recordSize(rec));
    std::uint8_t* q = start;
    std::memcpy(q, rec, nullBytes);
    q += nullBytes;
    for (int c = 0; c < n; ++c) {
      if (st.isNullIn(rec, c)) continue;
      const detail::Column& col = st.column(c);
      const std::uint8_t* slot = rec + col.offset;
      switch (col.storage) {
        case Storage::String:
        case Storage::Bytes: {
          const std::string_view v = st.varIn(rec, c);
          put32(q, static_cast<std::uint32_t>(v.size()));
          if (!v.empty()) std::memcpy(q + 4, v.data(), v.size());
          q += 4 + v.size();
          break;
        }
        case Storage::Int:
          put64(q, static_cast<std::uint64_t>(st.intIn(rec, c)));
          q += 8;
          break;
        case Storage::Bool: *q++ = *slot ? 1 : 0; break;
        case Storage::Float:
        case Storage::DateTime:
          std::memcpy(q, slot, 8);
          q += 8;
          break;
        case Storage::Decimal: {
          __int128 m;
          std::memcpy(&m, slot, 16);
          const std::string text = rtl::Decimal::fromMantissa(m, slot[16]).toString('.');
          put32(q, static_cast<std::uint32_t>(text.size()));
          std::memcpy(q + 4, text.data(), text.size());
          q += 4 + text.size();
          break;
        }
        case Storage::None: break;
      }
    }
    out.advance(static_cast<std::size_t>(q - start));
  }
  out.finish();
}

rtl::Bytes MemTable::saveToBytes() const {
  rtl::Bytes bytes;
  writeBinary([&bytes](const std::uint8_t* p, std::size_t n) { bytes.insert(bytes.end(), p, p + n); });
  return bytes;
}

std::string MemTable::saveToXml() const {
  if (!active() || !store()) error(msg::DataSetClosed);
  const detail::RowStore& st = *store();
  std::string x = "<datapacket name=\"" + xmlEscape(name()) + "\"><fields>";
  const int n = st.columnCount();
  for (int c = 0; c < n; ++c) {
    const FieldDef& d = fieldDefs()[c];
    x += "<f n=\"" + xmlEscape(d.name) + "\" t=\"" + std::string(fieldTypeName(d.dataType)) + "\" s=\"" +
         std::to_string(d.size) + "\"/>";
  }
  x += "</fields><rows>";
  for (std::uint32_t row : st.natural()) {
    if (st.rowDeleted(row)) continue;
    x += "<r>";
    for (int c = 0; c < n; ++c) {
      if (st.isNull(row, c)) continue;
      x += "<c n=\"" + xmlEscape(fieldDefs()[c].name) + "\">" + xmlEscape(xmlValue(st.get(row, c))) + "</c>";
    }
    x += "</r>";
  }
  x += "</rows></datapacket>";
  return x;
}

void MemTable::saveToStream(std::ostream& out, Format format) const {
  if (format == Format::Xml) {
    const std::string x = saveToXml();
    out.write(x.data(), static_cast<std::streamsize>(x.size()));
  } else {
    writeBinary([&out](const std::uint8_t* p, std::size_t n) {
      out.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
    });
  }
  if (!out) throw EDatabaseError("Cannot write the memory table to the stream");
}

void MemTable::saveToFile(std::string_view path, Format format) const {
  if (format == Format::Xml) {
    rtl::writeAtomically(path, saveToXml());
    return;
  }
  rtl::AtomicFileWriter file(path);
  writeBinary([&file](const std::uint8_t* p, std::size_t n) { file.write(p, n); });
  file.commit();
}

}  // namespace pf::db
