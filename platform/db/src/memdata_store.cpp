#include "memdata_store.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <sys/mman.h>

#include "pf/db/errors.h"
#include "pf/db/memdata.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"

namespace pf::db::detail {

namespace {

std::atomic<std::uint64_t> nextGeneration{1};

constexpr std::size_t MinChunk = 64 * 1024;
constexpr std::size_t MaxChunk = 4 * 1024 * 1024;
constexpr std::size_t HugePage = 2 * 1024 * 1024;

// Slot bytes a value needs.
std::uint8_t intWidth(std::int64_t v) {
  if (v >= INT8_MIN && v <= INT8_MAX) return 1;
  if (v >= INT16_MIN && v <= INT16_MAX) return 2;
  if (v >= INT32_MIN && v <= INT32_MAX) return 4;
  return 8;
}

std::uint8_t endWidth(std::uint64_t recordSize) {
  if (recordSize <= UINT8_MAX) return 1;
  if (recordSize <= UINT16_MAX) return 2;
  return 4;
}

// Width of a column's slot before any value is stored.
std::uint8_t firstWidth(FieldType t) {
  switch (storageOf(t)) {
    case Storage::Int:
    case Storage::Bool: return 1;
    case Storage::Float:
    case Storage::DateTime: return 8;
    case Storage::Decimal: return 17;
    case Storage::String:
    case Storage::Bytes: return 1;
    case Storage::None: return 0;
  }
  return 0;
}

bool varStorage(Storage s) { return s == Storage::String || s == Storage::Bytes; }

// Little-endian: the low `width` bytes (1, 2, 4 or 8).
void writeLow(std::uint8_t* p, std::uint64_t v, unsigned width) {
  switch (width) {
    case 1: *p = static_cast<std::uint8_t>(v); break;
    case 2: std::memcpy(p, &v, 2); break;
    case 4: std::memcpy(p, &v, 4); break;
    default: std::memcpy(p, &v, 8); break;
  }
}

}  // namespace

// --- blocks ---

namespace {

// Blocks of the common sizes (the powers of two from 256 KB to the largest chunk) given back by tables that went,
// kept for the next ones: their pages are already faulted in, which costs more than filling them. Bounded in bytes,
// so closed tables keep little resident.
class BlockCache {
public:
  static constexpr std::size_t Smallest = 256 * 1024;
  static constexpr std::size_t Budget = 64 * 1024 * 1024;
  static bool commonSize(std::size_t size) {
    return size >= Smallest && size <= MaxChunk && std::has_single_bit(size);
  }
  std::uint8_t* take(std::size_t size) {
    std::lock_guard lock(mutex_);
    auto& kept = free_[slot(size)];
    if (kept.empty()) return nullptr;
    std::uint8_t* p = kept.back();
    kept.pop_back();
    held_ -= size;
    return p;
  }
  void release() {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < Slots; ++i) {
      for (std::uint8_t* p : free_[i]) ::munmap(p, Smallest << i);
      free_[i].clear();
    }
    held_ = 0;
  }
  bool keep(std::uint8_t* p, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (held_ + size > Budget) return false;
    free_[slot(size)].push_back(p);
    held_ += size;
    return true;
  }

private:
  static constexpr std::size_t Slots = std::bit_width(MaxChunk / Smallest);
  static std::size_t slot(std::size_t size) { return static_cast<std::size_t>(std::bit_width(size / Smallest)) - 1; }
  std::mutex mutex_;
  std::vector<std::uint8_t*> free_[Slots];
  std::size_t held_ = 0;
};

BlockCache& blockCache() {
  static auto* cache = new BlockCache;  // never destroyed: blocks may go back to it while the process ends
  return *cache;
}

// Fresh mapped memory of `size` bytes, huge-page aligned (and asking for huge pages) from a huge page on; nullptr
// when none is to be had.
std::uint8_t* mapBlock(std::size_t size) {
  if (size < HugePage) {
    void* m = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return m == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(m);
  }
  void* m = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  auto* base = static_cast<std::uint8_t*>(m);
  const std::size_t lead = (HugePage - reinterpret_cast<std::uintptr_t>(base) % HugePage) % HugePage;
  if (lead) ::munmap(base, lead);
  if (HugePage - lead) ::munmap(base + lead + size, HugePage - lead);
  ::madvise(base + lead, size, MADV_HUGEPAGE);
  return base + lead;
}

}  // namespace

Block::Block(std::size_t size) {
  if (size >= BlockCache::Smallest) {
    // Blocks up to the largest chunk take a common size, which a closed table may have left faulted in.
    if (size <= MaxChunk) size = std::bit_ceil(size);
    else size = (size + HugePage - 1) / HugePage * HugePage;
    std::uint8_t* p = BlockCache::commonSize(size) ? blockCache().take(size) : nullptr;
    if (!p) p = mapBlock(size);
    if (p) {
      p_ = p;
      size_ = size;
      mapped_ = true;
      return;
    }
  }
  p_ = static_cast<std::uint8_t*>(std::malloc(std::max<std::size_t>(size, 1)));
  if (!p_) throw std::bad_alloc();
  size_ = size;
}

Block& Block::operator=(Block&& o) noexcept {
  if (this != &o) {
    release();
    p_ = o.p_;
    size_ = o.size_;
    mapped_ = o.mapped_;
    o.p_ = nullptr;
  }
  return *this;
}

void Block::release() {
  if (!p_) return;
  if (mapped_) {
    if (!BlockCache::commonSize(size_) || !blockCache().keep(p_, size_)) ::munmap(p_, size_);
  } else
    std::free(p_);
  p_ = nullptr;
}

// Maps arena chunks and faults them in on a thread of its own while the rows are packed into the chunks made
// before (a page fault costs far more than the bytes it brings, and here it costs no time of the packing).
class BlockSupply {
public:
  // `first`: memory in use elsewhere to fault in before any chunk (never written here).
  BlockSupply(std::size_t blockSize, std::size_t blocks, std::vector<std::pair<std::uint8_t*, std::size_t>> first)
      : size_(blockSize), most_(blocks), first_(std::move(first)) {
    // Two threads: a fault of fresh memory is mostly waiting, and one alone falls behind the packing.
    try {
      for (int i = 0; i < 2; ++i) threads_.emplace_back([this, i] { run(i == 0); });
    } catch (...) {
      stop();
      throw;
    }
  }
  ~BlockSupply() { stop(); }
  // A ready chunk, when there is one (never waits).
  bool take(Block& out) {
    std::lock_guard lock(mutex_);
    if (ready_.empty()) return false;
    out = std::move(ready_.front());
    ready_.pop_front();
    wake_.notify_all();
    return true;
  }

private:
  static constexpr std::size_t Ahead = 4;  // chunks kept ready

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  void run(bool withFirst) {
    for (const auto& [p, n] : withFirst ? first_ : decltype(first_){}) {
      if (stopping()) return;
      // Whole pages only: MADV_POPULATE_WRITE keeps what is in them, so the owner may write there meanwhile.
      const auto begin = reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t{4095};
      const auto end = reinterpret_cast<std::uintptr_t>(p) + n;
      if (::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) break;
    }
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || ready_.size() < Ahead; });
        if (stop_ || made_ == most_) return;
        ++made_;
      }
      Block b;
      try {
        b = Block(size_);
      } catch (const std::bad_alloc&) {
        return;  // the packing allocates (and reports) for itself
      }
      for (std::size_t at = 0; at < b.size(); at += HugePage) {
        if (::madvise(b.data() + at, std::min(HugePage, b.size() - at), MADV_POPULATE_WRITE) != 0) {
          // No populate: a write per page does it (the chunk is nobody else's yet).
          for (std::size_t q = at; q < std::min(b.size(), at + HugePage); q += 4096) b.data()[q] = 0;
        }
      }
      std::lock_guard lock(mutex_);
      ready_.push_back(std::move(b));
    }
  }

  bool stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  const std::size_t size_;
  const std::size_t most_;
  const std::vector<std::pair<std::uint8_t*, std::size_t>> first_;
  std::size_t made_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Block> ready_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

void RefArray::grow() {
  if (size_ == UINT32_MAX) throw EDatabaseError("Too many rows in the memory table");
  reserve(size_ + 1);
}

void RefArray::reserve(std::uint32_t n) {
  while (capacity_ < n) {
    blocks_.emplace_back((std::size_t{1} << (blocks_.size() + FirstBits)) * 5 + 3);
    capacity_ = ((std::uint64_t{1} << blocks_.size()) - 1) << FirstBits;
  }
}

std::vector<std::pair<std::uint8_t*, std::size_t>> RefArray::spans(std::uint32_t from, std::uint32_t n) const {
  std::vector<std::pair<std::uint8_t*, std::size_t>> out;
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{from} + n, capacity_);
  for (std::uint64_t i = from; i < end;) {
    std::uint8_t* p = at(static_cast<std::uint32_t>(i));
    // Up to the end of i's block: blocks start at 1024 * (2^k - 1).
    const std::uint64_t j = i + (std::uint64_t{1} << FirstBits);
    const std::uint64_t blockEnd = (std::uint64_t{1} << std::bit_width(j)) - (std::uint64_t{1} << FirstBits);
    const std::uint64_t stop = std::min(blockEnd, end);
    out.emplace_back(p, static_cast<std::size_t>(stop - i) * 5);
    i = stop;
  }
  return out;
}

std::size_t RefArray::bytes() const {
  std::size_t n = 0;
  for (const Block& b : blocks_) n += b.size();
  return n;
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
  for (FieldType t : types_) {
    Column c;
    c.type = t;
    c.storage = storageOf(t);
    c.width = firstWidth(t);
    layout_.columns.push_back(c);
  }
  settle(layout_, 0);
}

RowStore::~RowStore() = default;

void RowStore::beginBulk(std::size_t rows, std::size_t bytes) {
  const std::uint32_t from = refs_.size();
  reserveRows(from + rows);
  // Small loads fault in their few chunks faster than a thread starts.
  if (bytes < 4 * MaxChunk || supply_) return;
  try {
    supply_ = std::make_unique<BlockSupply>(MaxChunk, (bytes + MaxChunk - 1) / MaxChunk,
                                            refs_.spans(from, static_cast<std::uint32_t>(rows)));
  } catch (const std::system_error&) {
    // No thread: the rows fault their chunks in as they come.
  }
}

void RowStore::endBulk() { supply_.reset(); }

void RowStore::place(Layout& l) {
  l.nullBytes = static_cast<std::uint32_t>((l.columns.size() + 7) / 8);
  std::uint32_t off = l.nullBytes;
  l.lastVar = 0;
  for (Column& c : l.columns) {
    if (varStorage(c.storage)) {
      c.width = l.endWidth;
      c.prevVar = l.lastVar;
      l.lastVar = off;
    }
    c.offset = off;
    off += c.width;
  }
  l.fixedEnd = off;
}

void RowStore::settle(Layout& l, std::uint64_t mostVar) {
  for (;;) {
    place(l);
    if (l.fixedEnd + mostVar > UINT32_MAX) throw EDatabaseError("Record too large");
    const std::uint8_t w = endWidth(l.fixedEnd + mostVar);
    if (w <= l.endWidth) return;
    l.endWidth = w;
  }
}

void RowStore::reserveRows(std::size_t n) { refs_.reserve(static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX))); }

RowStore::Allocation RowStore::allocate(std::size_t n) {
  if (chunks_.empty() || current_ == SIZE_MAX || chunkUsed_ + n > chunks_[current_].size()) {
    // Chunks grow with the table so that small tables stay small and big ones need few chunks.
    std::size_t size = std::clamp<std::size_t>(arenaTotal_ / 8, MinChunk, MaxChunk);
    // A big row gets a chunk of its own; the current chunk stays usable. Only chunks of at most MaxChunk bytes
    // take rows after their first, so an offset always fits its bits.
    if (supply_) size = MaxChunk;
    const bool own = n > size / 4;
    if (own) size = n;
    if (chunks_.size() + 1 >= (std::size_t{1} << (40 - OffsetBits))) throw EDatabaseError("The memory table is too large");
    Block made;
    if (!own && supply_ && supply_->take(made))
      chunks_.push_back(std::move(made));
    else
      chunks_.emplace_back(size);
    const std::size_t index = chunks_.size() - 1;
    arenaTotal_ += chunks_.back().size();
    if (own) return {chunks_.back().data(), std::uint64_t{index} << OffsetBits};
    current_ = index;
    chunkUsed_ = 0;
  }
  std::uint8_t* p = chunks_[current_].data() + chunkUsed_;
  const std::uint64_t ref = std::uint64_t{current_} << OffsetBits | chunkUsed_;
  chunkUsed_ += n;
  return {p, ref};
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

void RowStore::toCells(const std::vector<rtl::Value>& input, bool converted) {
  const std::size_t n = layout_.columns.size();
  cells_.assign(n, Cell{});
  converted_.resize(n);
  for (std::size_t i = 0; i < n && i < input.size(); ++i) {
    if (converted) {
      if (!input[i].isNull() && layout_.columns[i].storage != Storage::None)
        cellOfColumnKind(input[i], static_cast<int>(i), cells_[i]);
    } else {
      cellOf(input[i], static_cast<int>(i), cells_[i], converted_[i]);
    }
  }
}

void RowStore::cellOf(const rtl::Value& value, int col, Cell& cell, rtl::Value& scratch) const {
  cell = Cell{};
  const Storage storage = column(col).storage;
  const rtl::Value* v = &value;
  if (v->isNull() || storage == Storage::None) return;
  // A value of another kind is converted into the scratch value; the others are read where they are.
  if (!ofColumnKind(*v, storage)) {
    scratch = toColumnKind(*v, col);
    v = &scratch;
    if (v->isNull()) return;
  }
  cellOfColumnKind(*v, col, cell);
}

void RowStore::cellOfColumnKind(const rtl::Value& v, int col, Cell& c) const {
  c.null = false;
  switch (column(col).storage) {
    case Storage::Int: c.i = v.getIf<std::int64_t>() ? *v.getIf<std::int64_t>() : v.asInt64(); break;
    case Storage::Bool: c.i = v.asBool() ? 1 : 0; break;
    case Storage::Float: c.d = v.getIf<double>() ? *v.getIf<double>() : v.asDouble(); break;
    case Storage::DateTime: c.d = v.getIf<rtl::DateTime>() ? v.getIf<rtl::DateTime>()->value : v.asDateTime().value; break;
    case Storage::Decimal: {
      const rtl::Decimal d = v.asDecimal();
      c.mantissa = d.mantissa();
      c.scale = static_cast<std::uint8_t>(d.scale());
      break;
    }
    case Storage::String:
    case Storage::Bytes:
      if (const auto* s = v.getIf<std::string>())
        c.bytes = *s;
      else if (const auto* b = v.getIf<rtl::Bytes>())
        c.bytes = std::string_view(reinterpret_cast<const char*>(b->data()), b->size());
      break;
    case Storage::None: c.null = true; break;
  }
}

void RowStore::fit(const Cell* cells) {
  const std::size_t n = layout_.columns.size();
  bool wider = false;
  std::uint64_t var = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Cell& x = cells[i];
    if (x.null) continue;
    const Column& c = layout_.columns[i];
    if (c.storage == Storage::Int)
      wider |= intWidth(x.i) > c.width;
    else if (varStorage(c.storage))
      var += x.bytes.size();
  }
  if (!wider && var <= maxVar_) return;
  Layout next = layout_;
  for (std::size_t i = 0; i < n; ++i) {
    Column& c = next.columns[i];
    if (c.storage == Storage::Int && !cells[i].null) c.width = std::max(c.width, intWidth(cells[i].i));
  }
  const std::uint64_t most = std::max<std::uint64_t>(maxVar_, var);
  settle(next, most);
  maxVar_ = static_cast<std::uint32_t>(most);
  bool changed = next.endWidth != layout_.endWidth;
  for (std::size_t i = 0; i < n; ++i) changed |= next.columns[i].width != layout_.columns[i].width;
  if (changed) rewrite(std::move(next));
}

std::uint64_t RowStore::pack(const Cell* cells) {
  const Layout& l = layout_;
  const std::size_t n = l.columns.size();
  std::size_t size = l.fixedEnd;
  for (std::size_t i = 0; i < n; ++i)
    if (!cells[i].null && varStorage(l.columns[i].storage)) size += cells[i].bytes.size();
  const auto [rec, ref] = allocate(size);
  std::memset(rec, 0, l.fixedEnd);
  std::uint32_t var = l.fixedEnd;
  for (std::size_t i = 0; i < n; ++i) {
    const Column& c = l.columns[i];
    const Cell& x = cells[i];
    std::uint8_t* slot = rec + c.offset;
    if (x.null || c.storage == Storage::None) {
      rec[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
      if (varStorage(c.storage)) writeLow(slot, var, l.endWidth);
      continue;
    }
    switch (c.storage) {
      case Storage::Int: writeLow(slot, static_cast<std::uint64_t>(x.i), c.width); break;
      case Storage::Bool: *slot = x.i ? 1 : 0; break;
      case Storage::Float:
      case Storage::DateTime: std::memcpy(slot, &x.d, 8); break;
      case Storage::Decimal:
        std::memcpy(slot, &x.mantissa, 16);
        slot[16] = x.scale;
        break;
      case Storage::String:
      case Storage::Bytes:
        if (!x.bytes.empty()) std::memcpy(rec + var, x.bytes.data(), x.bytes.size());
        var += static_cast<std::uint32_t>(x.bytes.size());
        writeLow(slot, var, l.endWidth);
        break;
      case Storage::None: break;
    }
  }
  return ref;
}

std::uint64_t RowStore::packValues(const std::vector<rtl::Value>& values, bool converted) {
  toCells(values, converted);
  return packCells(cells_.data());
}

std::uint64_t RowStore::packCells(Cell* cells) {
  // The 32-bit integer types keep what a 32-bit value keeps.
  for (std::size_t i = 0; i < layout_.columns.size(); ++i) {
    const Column& c = layout_.columns[i];
    if (c.storage == Storage::Int && c.type != ftLargeint) cells[i].i = static_cast<std::int32_t>(cells[i].i);
  }
  fit(cells);
  return pack(cells);
}

void RowStore::cellsOf(const Layout& l, const std::uint8_t* rec, Cell* cells) const {
  for (std::size_t i = 0; i < l.columns.size(); ++i) {
    const Column& c = l.columns[i];
    Cell& x = cells[i];
    x = Cell{};
    if (isNullIn(rec, static_cast<int>(i)) || c.storage == Storage::None) continue;
    x.null = false;
    const std::uint8_t* slot = rec + c.offset;
    switch (c.storage) {
      case Storage::Int:
      case Storage::Bool: x.i = readInt(slot, c.width); break;
      case Storage::Float:
      case Storage::DateTime: std::memcpy(&x.d, slot, 8); break;
      case Storage::Decimal:
        std::memcpy(&x.mantissa, slot, 16);
        x.scale = slot[16];
        break;
      case Storage::String:
      case Storage::Bytes: x.bytes = varIn(l, rec, static_cast<int>(i)); break;
      case Storage::None: break;
    }
  }
}

std::uint32_t RowStore::append(const std::vector<rtl::Value>& values) { return insertAt(values, -1); }

std::uint32_t RowStore::appendConverted(const std::vector<rtl::Value>& values) {
  toCells(values, true);
  return appendCells(cells_.data());
}

std::uint32_t RowStore::appendCells(Cell* cells) {
  const std::uint64_t ref = packCells(cells);
  const std::uint32_t row = refs_.size();
  refs_.push_back(ref);
  natural_.push_back(row);
  ++live_;
  return row;
}

std::uint32_t RowStore::insertAt(const std::vector<rtl::Value>& values, int naturalPos) {
  const std::uint64_t ref = packValues(values, false);
  const std::uint32_t row = refs_.size();
  refs_.push_back(ref);
  if (naturalPos < 0 || naturalPos >= static_cast<int>(natural_.size()))
    natural_.push_back(row);
  else
    natural_.insert(static_cast<std::size_t>(naturalPos), row);
  ++live_;
  return row;
}

void RowStore::replace(std::uint32_t row, const std::vector<rtl::Value>& values) {
  if (!live(row)) return;
  const std::uint64_t ref = packValues(values, false);  // may move every record: the row's is read after
  const std::uint64_t old = refs_.get(row);
  const LogEntry* e = logEntry(row);
  if (!(e && e->original == old)) addGarbage(old);
  refs_.set(row, ref);
  maybeCompact();
}

void RowStore::erase(std::uint32_t row) {
  if (!live(row)) return;
  const std::uint64_t old = refs_.get(row);
  const LogEntry* e = logEntry(row);
  if (!(e && e->original == old)) addGarbage(old);
  refs_.set(row, RefArray::None);
  natural_.remove(row);
  --live_;
  maybeCompact();
}

void RowStore::clear() {
  refs_.clear();
  natural_.clear();
  live_ = 0;
  chunks_.clear();
  current_ = SIZE_MAX;
  chunkUsed_ = arenaTotal_ = garbage_ = 0;
  log_.clear();
  generation_ = nextGeneration++;
}

void RowStore::maybeCompact() {
  if (garbage_ < MaxChunk || garbage_ * 2 < arenaTotal_) return;
  rewrite(layout_);
}

void RowStore::rewrite(Layout next) {
  std::vector<Block> old;
  old.swap(chunks_);
  const Layout prev = std::move(layout_);
  layout_ = std::move(next);
  current_ = SIZE_MAX;
  chunkUsed_ = arenaTotal_ = garbage_ = 0;
  std::vector<Cell> cells(layout_.columns.size());
  auto move = [&](std::uint64_t ref) {
    const std::uint8_t* rec = old[ref >> OffsetBits].data() + (ref & ((std::uint64_t{1} << OffsetBits) - 1));
    cellsOf(prev, rec, cells.data());
    return pack(cells.data());
  };
  // Kept originals first; a row that still is its original shares the new copy.
  std::vector<bool> shared;
  for (auto& [row, e] : log_) {
    if (e.original == RefArray::None) continue;
    const bool same = refs_.get(row) == e.original;
    e.original = move(e.original);
    if (!same) continue;
    refs_.set(row, e.original);
    if (shared.empty()) shared.resize(refs_.size());
    shared[row] = true;
  }
  for (std::uint32_t r = 0; r < refs_.size(); ++r) {
    const std::uint64_t ref = refs_.get(r);
    if (ref == RefArray::None || (!shared.empty() && shared[r])) continue;
    refs_.set(r, move(ref));
  }
}

int RowStore::naturalIndexOf(std::uint32_t row) const { return natural_.indexOf(row); }

rtl::Value RowStore::decode(const std::uint8_t* rec, int col) const {
  if (!rec || isNullIn(rec, col)) return rtl::Value::null();
  const Column& c = column(col);
  const std::uint8_t* slot = rec + c.offset;
  switch (c.storage) {
    case Storage::Int: return rtl::Value(readInt(slot, c.width));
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
  v.reserve(layout_.columns.size());
  for (int c = 0; c < columnCount(); ++c) v.push_back(get(row, c));
  return v;
}

int RowStore::compare(std::uint32_t a, std::uint32_t b, int col, bool caseInsensitive) const {
  const std::uint8_t* ra = record(a);
  const std::uint8_t* rb = record(b);
  const bool na = isNullIn(ra, col), nb = isNullIn(rb, col);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  const Column& c = column(col);
  const std::uint8_t* sa = ra + c.offset;
  const std::uint8_t* sb = rb + c.offset;
  switch (c.storage) {
    case Storage::Int: {
      const std::int64_t x = readInt(sa, c.width), y = readInt(sb, c.width);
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

int RowStore::compareCollated(std::uint32_t a, std::uint32_t b, int col, const std::string& collation) const {
  if (column(col).storage != Storage::String) return compare(a, b, col, false);
  const std::uint8_t* ra = record(a);
  const std::uint8_t* rb = record(b);
  const bool na = isNullIn(ra, col), nb = isNullIn(rb, col);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  return sgn(rtl::compareCollated(varIn(ra, col), varIn(rb, col), collation));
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
  e.original = refs_.get(row);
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
    e.original = live(row) ? refs_.get(row) : RefArray::None;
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
  if (e->original == RefArray::None) return rtl::Value::null();
  return decode(at(e->original), col);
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
  } else if (e.original != RefArray::None && row < refs_.size()) {
    const std::uint64_t cur = refs_.get(row);
    if (cur != e.original && cur != RefArray::None) addGarbage(cur);
    refs_.set(row, e.original);
  }
}

void RowStore::commitAll() {
  for (std::uint32_t row : loggedRows()) commitRow(row);
}

}  // namespace pf::db::detail

void pf::db::releaseFreeRowMemory() { detail::blockCache().release(); }
