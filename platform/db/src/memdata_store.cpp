#include "memdata_store.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

#include "pf/db/errors.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::db::detail {

namespace {

std::atomic<std::uint64_t> nextGeneration{1};

constexpr std::size_t MinChunk = 64 * 1024;
constexpr std::size_t MaxChunk = 4 * 1024 * 1024;

std::uint8_t slotWidth(FieldType t) {
  switch (storageOf(t)) {
    case Storage::Int:
      return t == ftLargeint ? 8 : 4;
    case Storage::Bool: return 1;
    case Storage::Float:
    case Storage::DateTime: return 8;
    case Storage::Decimal: return 17;
    case Storage::String:
    case Storage::Bytes: return 8;
    case Storage::None: return 0;
  }
  return 0;
}

void wr32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

int sgn(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

}  // namespace

void RowStore::ChunkFree::operator()(std::uint8_t* p) const {
  if (mapped)
    ::munmap(p, mapped);
  else
    std::free(p);
}

// Uninitialised memory for rows (every byte is written before it is read). Big chunks are mapped on huge-page
// boundaries and ask for huge pages: filling a large table then takes a page fault per 2 MB, not per 4 KB.
RowStore::Chunk RowStore::newChunk(std::size_t& size) {
  constexpr std::size_t Huge = 2 * 1024 * 1024;
  if (size >= Huge) {
    size = (size + Huge - 1) / Huge * Huge;
    void* m = ::mmap(nullptr, size + Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m != MAP_FAILED) {
      auto* base = static_cast<std::uint8_t*>(m);
      const std::size_t lead = (Huge - reinterpret_cast<std::uintptr_t>(base) % Huge) % Huge;
      if (lead) ::munmap(base, lead);
      if (Huge - lead) ::munmap(base + lead + size, Huge - lead);
      ::madvise(base + lead, size, MADV_HUGEPAGE);
      return Chunk(base + lead, ChunkFree{size});
    }
  }
  void* p = std::malloc(size);
  if (!p) throw std::bad_alloc();
  return Chunk(static_cast<std::uint8_t*>(p));
}

// --- natural order ---

std::uint64_t RowOrder::nextVersion() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

std::vector<std::uint32_t>& RowOrder::list() {
  changed();
  if (!listed_) {
    rows_.resize(count_);
    for (std::uint32_t i = 0; i < count_; ++i) rows_[i] = i;
    listed_ = true;
  }
  return rows_;
}

void RowOrder::eraseAt(std::size_t pos) {
  changed();
  if (!listed_ && count_ > 0 && pos == count_ - 1) {
    --count_;
    return;
  }
  list();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos));
}

void RowOrder::insert(std::size_t pos, std::uint32_t row) {
  changed();
  if (!listed_ && pos == count_ && row == count_) {
    ++count_;
    return;
  }
  list();
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(std::min(pos, rows_.size())), row);
}

void RowOrder::remove(std::uint32_t row) {
  changed();
  if (!listed_ && count_ > 0 && row == count_ - 1) {
    --count_;
    return;
  }
  list();
  auto it = std::find(rows_.begin(), rows_.end(), row);
  if (it != rows_.end()) rows_.erase(it);
}

int RowOrder::indexOf(std::uint32_t row) const {
  if (!listed_) return row < count_ ? static_cast<int>(row) : -1;
  auto it = std::find(rows_.begin(), rows_.end(), row);
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

void RowOrder::clear() {
  changed();
  listed_ = false;
  count_ = 0;
  std::vector<std::uint32_t>().swap(rows_);
}

std::vector<std::uint32_t> RowOrder::toVector() const {
  if (listed_) return rows_;
  std::vector<std::uint32_t> v(count_);
  for (std::uint32_t i = 0; i < count_; ++i) v[i] = i;
  return v;
}

// --- store ---

RowStore::RowStore(const std::vector<FieldType>& columnTypes) : types_(columnTypes), generation_(nextGeneration++) {
  nullBytes_ = static_cast<std::uint32_t>((types_.size() + 7) / 8);
  std::uint32_t off = nullBytes_;
  for (FieldType t : types_) {
    Column c;
    c.type = t;
    c.storage = storageOf(t);
    c.width = slotWidth(t);
    c.offset = off;
    if (c.storage == Storage::String || c.storage == Storage::Bytes) {
      c.prevVar = lastVar_;
      lastVar_ = off;
    }
    off += c.width;
    columns_.push_back(c);
  }
  fixedEnd_ = off;
}

RowStore::~RowStore() = default;

std::uint8_t* RowStore::allocate(std::size_t n) {
  if (chunks_.empty() || chunkUsed_ + n > chunkSize_) {
    // Chunks grow with the table so that small tables stay small and big ones need few chunks.
    std::size_t size = std::clamp<std::size_t>(arenaTotal_ / 8, MinChunk, MaxChunk);
    const bool own = n > size / 4;
    if (own) size = n;  // a big row gets a chunk of its own; the current chunk stays usable
    Chunk chunk = newChunk(size);
    std::uint8_t* p = chunk.get();
    arenaTotal_ += size;
    if (own && !chunks_.empty()) {
      chunks_.insert(chunks_.end() - 1, std::move(chunk));
      return p;
    }
    chunks_.push_back(std::move(chunk));
    chunkSize_ = size;
    chunkUsed_ = 0;
  }
  std::uint8_t* p = chunks_.back().get() + chunkUsed_;
  chunkUsed_ += n;
  return p;
}

rtl::Value RowStore::toColumnKind(const rtl::Value& v, int col) const {
  if (v.isNull()) return rtl::Value::null();
  const Column& c = column(col);
  switch (c.storage) {
    case Storage::String:
      if (v.isString()) return v;
      return rtl::Value(v.asString());
    case Storage::Int: return rtl::Value(v.asInt64());
    case Storage::Bool: return rtl::Value(v.asBool());
    case Storage::Float: return rtl::Value(v.asDouble());
    case Storage::Decimal: return rtl::Value(v.asDecimal());
    case Storage::DateTime: return rtl::Value(v.asDateTime());
    case Storage::Bytes: return rtl::Value(v.asBytes());
    case Storage::None: return rtl::Value::null();
  }
  return rtl::Value::null();
}

namespace {

bool ofColumnKind(const rtl::Value& v, Storage storage) {
  using K = rtl::Value::Kind;
  switch (storage) {
    case Storage::String: return v.kind() == K::String;
    case Storage::Int: return v.kind() == K::Int;
    case Storage::Bool: return v.kind() == K::Bool;
    case Storage::Float: return v.kind() == K::Float;
    case Storage::Decimal: return v.kind() == K::Decimal;
    case Storage::DateTime: return v.kind() == K::DateTime;
    case Storage::Bytes: return v.kind() == K::Bytes;
    case Storage::None: return true;
  }
  return false;
}

}  // namespace

std::uint8_t* RowStore::pack(const std::vector<rtl::Value>& input, bool converted) {
  const std::size_t n = columns_.size();
  // Values of another kind are converted into a scratch row; the others are read where they are.
  converted_.resize(n);
  valuePtrs_.assign(n, nullptr);
  for (std::size_t i = 0; i < n && i < input.size(); ++i) {
    const rtl::Value& v = input[i];
    if (converted || v.isNull() || ofColumnKind(v, columns_[i].storage)) {
      valuePtrs_[i] = &v;
    } else {
      converted_[i] = toColumnKind(v, static_cast<int>(i));
      valuePtrs_[i] = &converted_[i];
    }
  }
  auto valueAt = [&](std::size_t i) -> const rtl::Value* { return valuePtrs_[i]; };
  std::size_t size = fixedEnd_;
  for (std::size_t i = 0; i < n; ++i) {
    const rtl::Value* v = valueAt(i);
    if (!v || v->isNull()) continue;
    if (columns_[i].storage == Storage::String) {
      if (const auto* s = v->getIf<std::string>()) size += s->size();
    } else if (columns_[i].storage == Storage::Bytes) {
      if (const auto* b = v->getIf<rtl::Bytes>()) size += b->size();
      else if (const auto* s = v->getIf<std::string>()) size += s->size();
    }
  }
  if (size > UINT32_MAX) throw EDatabaseError("Record too large");
  std::uint8_t* rec = allocate(size);
  std::memset(rec, 0, fixedEnd_);
  std::uint32_t var = fixedEnd_;
  for (std::size_t i = 0; i < n; ++i) {
    const Column& c = columns_[i];
    const rtl::Value* v = valueAt(i);
    std::uint8_t* slot = rec + c.offset;
    if (!v || v->isNull() || c.storage == Storage::None) {
      rec[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      if (c.storage == Storage::String || c.storage == Storage::Bytes) wr32(slot, var);
      continue;
    }
    switch (c.storage) {
      case Storage::Int: {
        const std::int64_t x = v->getIf<std::int64_t>() ? *v->getIf<std::int64_t>() : v->asInt64();
        if (c.width == 4) {
          const std::int32_t y = static_cast<std::int32_t>(x);
          std::memcpy(slot, &y, 4);
        } else {
          std::memcpy(slot, &x, 8);
        }
        break;
      }
      case Storage::Bool: *slot = v->asBool() ? 1 : 0; break;
      case Storage::Float: {
        const double d = v->getIf<double>() ? *v->getIf<double>() : v->asDouble();
        std::memcpy(slot, &d, 8);
        break;
      }
      case Storage::DateTime: {
        const double d = v->getIf<rtl::DateTime>() ? v->getIf<rtl::DateTime>()->value : v->asDateTime().value;
        std::memcpy(slot, &d, 8);
        break;
      }
      case Storage::Decimal: {
        const rtl::Decimal d = v->asDecimal();
        const __int128 m = d.mantissa();
        std::memcpy(slot, &m, 16);
        slot[16] = static_cast<std::uint8_t>(d.scale());
        break;
      }
      case Storage::String:
      case Storage::Bytes: {
        std::string_view data;
        if (const auto* s = v->getIf<std::string>()) data = *s;
        else if (const auto* b = v->getIf<rtl::Bytes>())
          data = std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
        if (!data.empty()) std::memcpy(rec + var, data.data(), data.size());
        var += static_cast<std::uint32_t>(data.size());
        wr32(slot, var);
        break;
      }
      case Storage::None: break;
    }
  }
  return rec;
}

std::uint32_t RowStore::append(const std::vector<rtl::Value>& values) { return insertAt(values, -1); }

std::uint32_t RowStore::appendConverted(const std::vector<rtl::Value>& values) {
  std::uint8_t* rec = pack(values, true);
  return appendRecord(rec);
}

std::uint32_t RowStore::insertAt(const std::vector<rtl::Value>& values, int naturalPos) {
  std::uint8_t* rec = pack(values, false);
  const auto row = static_cast<std::uint32_t>(slots_.size());
  slots_.push_back(rec);
  if (naturalPos < 0 || naturalPos >= static_cast<int>(natural_.size()))
    natural_.push_back(row);
  else
    natural_.insert(static_cast<std::size_t>(naturalPos), row);
  ++live_;
  return row;
}

void RowStore::replace(std::uint32_t row, const std::vector<rtl::Value>& values) {
  if (!live(row)) return;
  std::uint8_t* rec = pack(values, false);
  const LogEntry* e = logEntry(row);
  if (!(e && e->original == slots_[row])) garbage_ += recordSize(slots_[row]);
  slots_[row] = rec;
  maybeCompact();
}

void RowStore::erase(std::uint32_t row) {
  if (!live(row)) return;
  const LogEntry* e = logEntry(row);
  if (!(e && e->original == slots_[row])) garbage_ += recordSize(slots_[row]);
  slots_[row] = nullptr;
  natural_.remove(row);
  --live_;
  maybeCompact();
}

void RowStore::clear() {
  slots_.clear();
  natural_.clear();
  live_ = 0;
  chunks_.clear();
  chunkUsed_ = chunkSize_ = arenaTotal_ = garbage_ = 0;
  log_.clear();
  generation_ = nextGeneration++;
}

void RowStore::maybeCompact() {
  if (garbage_ < MaxChunk || garbage_ * 2 < arenaTotal_) return;
  // Rewrite live rows and kept originals into fresh chunks.
  std::vector<Chunk> old;
  old.swap(chunks_);
  chunkUsed_ = chunkSize_ = arenaTotal_ = garbage_ = 0;
  auto move = [this](const std::uint8_t* rec) {
    const std::size_t n = recordSize(rec);
    std::uint8_t* p = allocate(n);
    std::memcpy(p, rec, n);
    return p;
  };
  for (auto& [row, e] : log_) {
    if (!e.original) continue;
    const bool shared = slots_[row] == e.original;
    e.original = move(e.original);
    if (shared) slots_[row] = const_cast<std::uint8_t*>(e.original);
  }
  for (std::uint32_t r = 0; r < slots_.size(); ++r) {
    if (!slots_[r]) continue;
    const LogEntry* e = logEntry(r);
    if (e && e->original == slots_[r]) continue;
    slots_[r] = move(slots_[r]);
  }
}

int RowStore::naturalIndexOf(std::uint32_t row) const { return natural_.indexOf(row); }

rtl::Value RowStore::decode(const std::uint8_t* rec, int col) const {
  if (!rec || isNullIn(rec, col)) return rtl::Value::null();
  const Column& c = column(col);
  const std::uint8_t* slot = rec + c.offset;
  switch (c.storage) {
    case Storage::Int: {
      if (c.width == 4) {
        std::int32_t v;
        std::memcpy(&v, slot, 4);
        return rtl::Value(v);
      }
      std::int64_t v;
      std::memcpy(&v, slot, 8);
      return rtl::Value(v);
    }
    case Storage::Bool: return rtl::Value(*slot != 0);
    case Storage::Float: {
      double d;
      std::memcpy(&d, slot, 8);
      return rtl::Value(d);
    }
    case Storage::DateTime: {
      double d;
      std::memcpy(&d, slot, 8);
      return rtl::Value(rtl::DateTime(d));
    }
    case Storage::Decimal: {
      __int128 m;
      std::memcpy(&m, slot, 16);
      return rtl::Value(rtl::Decimal::fromMantissa(m, slot[16]));
    }
    case Storage::String: return rtl::Value(std::string(varIn(rec, col)));
    case Storage::Bytes: {
      const std::string_view b = varIn(rec, col);
      const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
      return rtl::Value(rtl::Bytes(p, p + b.size()));
    }
    case Storage::None: break;
  }
  return rtl::Value::null();
}

std::vector<rtl::Value> RowStore::getRow(std::uint32_t row) const {
  std::vector<rtl::Value> v;
  v.reserve(columns_.size());
  for (int c = 0; c < columnCount(); ++c) v.push_back(get(row, c));
  return v;
}

std::string_view RowStore::stringView(std::uint32_t row, int col) const {
  if (!live(row)) return {};
  const std::uint8_t* rec = slots_[row];
  if (isNullIn(rec, col)) return {};
  return varIn(rec, col);
}

int RowStore::compare(std::uint32_t a, std::uint32_t b, int col, bool caseInsensitive) const {
  const std::uint8_t* ra = slots_[a];
  const std::uint8_t* rb = slots_[b];
  const bool na = isNullIn(ra, col), nb = isNullIn(rb, col);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  const Column& c = column(col);
  const std::uint8_t* sa = ra + c.offset;
  const std::uint8_t* sb = rb + c.offset;
  switch (c.storage) {
    case Storage::Int: {
      std::int64_t x, y;
      if (c.width == 4) {
        std::int32_t p, q;
        std::memcpy(&p, sa, 4);
        std::memcpy(&q, sb, 4);
        x = p;
        y = q;
      } else {
        std::memcpy(&x, sa, 8);
        std::memcpy(&y, sb, 8);
      }
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Storage::Bool: return (*sa > *sb) - (*sa < *sb);
    case Storage::Float:
    case Storage::DateTime: {
      double x, y;
      std::memcpy(&x, sa, 8);
      std::memcpy(&y, sb, 8);
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Storage::Decimal: {
      __int128 x, y;
      std::memcpy(&x, sa, 16);
      std::memcpy(&y, sb, 16);
      if (sa[16] == sb[16]) return x < y ? -1 : (x > y ? 1 : 0);
      return rtl::Decimal::compare(rtl::Decimal::fromMantissa(x, sa[16]), rtl::Decimal::fromMantissa(y, sb[16]));
    }
    case Storage::String:
    case Storage::Bytes: {
      const std::string_view x = varIn(ra, col);
      const std::string_view y = varIn(rb, col);
      if (caseInsensitive && c.storage == Storage::String) return sgn(rtl::compareText(x, y));
      return sgn(x.compare(y));
    }
    case Storage::None: break;
  }
  return 0;
}

// --- change log ---

const RowStore::LogEntry* RowStore::logEntry(std::uint32_t row) const {
  if (log_.empty()) return nullptr;
  auto it = log_.find(row);
  return it == log_.end() ? nullptr : &it->second;
}

void RowStore::logInsert(std::uint32_t row) {
  LogEntry e;
  e.status = UpdateStatus::usInserted;
  e.seq = ++logSeq_;
  log_[row] = e;
}

void RowStore::logModify(std::uint32_t row) {
  if (!live(row)) return;
  auto it = log_.find(row);
  if (it != log_.end()) return;  // inserted or already modified: the first original stays
  LogEntry e;
  e.status = UpdateStatus::usModified;
  e.original = slots_[row];
  e.seq = ++logSeq_;
  log_[row] = e;
}

bool RowStore::logDelete(std::uint32_t row) {
  auto it = log_.find(row);
  if (it != log_.end() && it->second.status == UpdateStatus::usInserted) {
    log_.erase(it);
    return true;
  }
  if (it == log_.end()) {
    LogEntry e;
    e.original = slots_[row];
    e.seq = ++logSeq_;
    it = log_.emplace(row, e).first;
  }
  it->second.status = UpdateStatus::usDeleted;
  return false;
}

bool RowStore::rowDeleted(std::uint32_t row) const {
  const LogEntry* e = logEntry(row);
  return e && e->status == UpdateStatus::usDeleted;
}

rtl::Value RowStore::originalValue(std::uint32_t row, int col) const {
  const LogEntry* e = logEntry(row);
  if (!e) return get(row, col);
  if (!e->original) return rtl::Value::null();
  return decode(e->original, col);
}

std::vector<std::uint32_t> RowStore::loggedRows() const {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> v;
  v.reserve(log_.size());
  for (const auto& [row, e] : log_) v.emplace_back(e.seq, row);
  std::sort(v.begin(), v.end());
  std::vector<std::uint32_t> rows;
  rows.reserve(v.size());
  for (const auto& p : v) rows.push_back(p.second);
  return rows;
}

void RowStore::commitRow(std::uint32_t row) {
  auto it = log_.find(row);
  if (it == log_.end()) return;
  const LogEntry e = it->second;
  log_.erase(it);
  if (e.status == UpdateStatus::usDeleted) erase(row);
}

void RowStore::revertRow(std::uint32_t row) {
  auto it = log_.find(row);
  if (it == log_.end()) return;
  const LogEntry e = it->second;
  log_.erase(it);
  if (e.status == UpdateStatus::usInserted) {
    erase(row);
  } else if (e.original) {
    if (slots_[row] != e.original) garbage_ += recordSize(slots_[row]);
    slots_[row] = const_cast<std::uint8_t*>(e.original);
  }
}

void RowStore::commitAll() {
  for (std::uint32_t row : loggedRows()) commitRow(row);
}

}  // namespace pf::db::detail
