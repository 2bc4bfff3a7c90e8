#include "pf/db/memtable.h"

#include <array>
#include <charconv>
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
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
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

class Reader {
public:
  Reader(const std::uint8_t* p, std::size_t n, std::string_view source) : p_(p), end_(p + n), source_(source) {}
  [[noreturn]] void fail(const std::string& why) const {
    throw EMemTableFormat(fmtMessage(msg::BadFileFormat, {source_, why}));
  }
  void need(std::size_t n) const {
    if (static_cast<std::size_t>(end_ - p_) < n) fail("the file is truncated");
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
  std::uint64_t u64() {
    need(8);
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p_[i]) << (8 * i);
    p_ += 8;
    return v;
  }
  double f64() {
    const std::uint64_t v = u64();
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  std::string_view bytes(std::size_t n) {
    need(n);
    std::string_view s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }
  std::string str() { return std::string(bytes(u32())); }
  bool atEnd() const { return p_ == end_; }

private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  std::string source_;
};

struct Loaded {
  FieldDefs defs;
  IndexDefs indexes;
  std::shared_ptr<detail::RowStore> store;
};

Loaded parse(const rtl::Bytes& data, std::string_view source) {
  Reader whole(data.data(), data.size(), source);
  if (data.size() < 4 || std::memcmp(data.data(), Magic, 4) != 0) whole.fail("wrong signature");
  if (data.size() < 16) whole.fail("the file is truncated");
  {
    Reader h(data.data() + 4, data.size() - 4, source);
    const std::uint16_t version = h.u16();
    if (version != MemTable::FileVersion) whole.fail("unsupported version " + std::to_string(version));
  }
  const std::size_t body = data.size() - 4;
  std::uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<std::uint32_t>(data[body + static_cast<std::size_t>(i)]) << (8 * i);
  if (crc32(data.data(), body) != stored) whole.fail("checksum mismatch (the file is damaged or truncated)");

  Reader r(data.data() + 12, body - 12, source);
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
  const std::size_t nullBytes = (n + 7u) / 8u;
  std::vector<Value> row(n);
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::string_view bits = r.bytes(nullBytes);
    for (std::uint16_t c = 0; c < n; ++c) {
      if ((static_cast<std::uint8_t>(bits[c / 8]) >> (c % 8)) & 1) {
        row[c] = Value::null();
        continue;
      }
      switch (storageOf(types[c])) {
        case Storage::String: row[c] = Value(r.str()); break;
        case Storage::Int: row[c] = Value(static_cast<std::int64_t>(r.u64())); break;
        case Storage::Bool: row[c] = Value(r.u8() != 0); break;
        case Storage::Float: row[c] = Value(r.f64()); break;
        case Storage::DateTime: row[c] = Value(rtl::DateTime(r.f64())); break;
        case Storage::Decimal: {
          const std::string s = r.str();
          rtl::Decimal d;
          if (!rtl::Decimal::tryFromString(s, d)) r.fail("bad decimal value '" + s + "'");
          row[c] = Value(d);
          break;
        }
        case Storage::Bytes: {
          const std::string_view b = r.bytes(r.u32());
          row[c] = Value(rtl::Bytes(b.begin(), b.end()));
          break;
        }
        case Storage::None: row[c] = Value::null(); break;
      }
    }
    out.store->appendConverted(row);
  }
  if (!r.atEnd()) r.fail("unexpected data after the rows");
  return out;
}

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
  Loaded l = parse(bytes, name().empty() ? std::string_view("<stream>") : std::string_view(name()));
  close();  // persistent fields stay and are bound to the loaded definitions by name
  fieldDefs().clear();
  for (const FieldDef& d : l.defs) fieldDefs().add(d);
  indexDefs() = l.indexes;
  adoptStore(std::move(l.store));
  open();
}

void MemTable::loadFromFile(std::string_view path) {
  const rtl::Bytes data = rtl::readAllBytes(path);
  Loaded l = parse(data, path);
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

rtl::Bytes MemTable::saveToBytes() const {
  if (!active() || !store()) error(msg::DataSetClosed);
  const detail::RowStore& st = *store();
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
  std::vector<std::uint32_t> rows;
  rows.reserve(st.natural().size());
  for (std::uint32_t row : st.natural())
    if (!st.rowDeleted(row)) rows.push_back(row);
  w.u32(static_cast<std::uint32_t>(rows.size()));
  w.out.reserve(w.out.size() + rows.size() * (static_cast<std::size_t>(n) * 9 + 1));
  const std::size_t nullBytes = (static_cast<std::size_t>(n) + 7) / 8;
  for (std::uint32_t row : rows) {
    const std::size_t bitsAt = w.out.size();
    w.out.resize(bitsAt + nullBytes, 0);
    for (int c = 0; c < n; ++c) {
      if (st.isNull(row, c)) {
        w.out[bitsAt + static_cast<std::size_t>(c) / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
        continue;
      }
      switch (st.column(c).storage) {
        case Storage::String: w.str(st.stringView(row, c)); break;
        case Storage::Bytes: w.str(st.stringView(row, c)); break;
        case Storage::Int: w.u64(static_cast<std::uint64_t>(*st.get(row, c).getIf<std::int64_t>())); break;
        case Storage::Bool: w.u8(*st.get(row, c).getIf<bool>() ? 1 : 0); break;
        case Storage::Float: w.f64(*st.get(row, c).getIf<double>()); break;
        case Storage::DateTime: w.f64(st.get(row, c).getIf<rtl::DateTime>()->value); break;
        case Storage::Decimal: w.str(st.get(row, c).getIf<rtl::Decimal>()->toString('.')); break;
        case Storage::None: break;
      }
    }
  }
  w.u32(crc32(w.out.data(), w.out.size()));
  return std::move(w.out);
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
    const rtl::Bytes b = saveToBytes();
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  if (!out) throw EDatabaseError("Cannot write the memory table to the stream");
}

void MemTable::saveToFile(std::string_view path, Format format) const {
  if (format == Format::Xml)
    rtl::writeAtomically(path, saveToXml());
  else
    rtl::writeAtomically(path, saveToBytes());
}

}  // namespace pf::db
