#include "memdata_sort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "memdata_store.h"
#include "pf/rtl/collation.h"
#include "pf/rtl/strings.h"

// Each row gets a 64-bit key per index part (an order-preserving image of the value, or eight bytes of a string
// from some depth on), the keys are radix-sorted, and only runs of equal keys look further: the next eight bytes
// of their strings, or the next part. Records are read once per level, not once per comparison.

namespace pf::db::detail {

namespace {

struct Item {
  std::uint64_t key;
  std::uint32_t row;
  std::uint32_t ref;  // position in the input, indexes the per-part string views
};

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
constexpr std::size_t RadixMin = 96;
// Strings whose first bytes tie over this many bytes are left to the comparison.
constexpr std::size_t MaxDepth = 256;

std::uint64_t doubleKey(double d) {
  if (std::isnan(d)) d = -HUGE_VAL;  // keeps the order strict
  if (d == 0) d = 0;                 // -0 and 0 are equal
  const auto u = std::bit_cast<std::uint64_t>(d);
  return (u & SignBit) ? ~u : (u | SignBit);
}

std::uint64_t stringKey(std::string_view s, std::size_t depth) {
  if (s.size() >= depth + 8) {
    std::uint64_t v;
    std::memcpy(&v, s.data() + depth, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
  }
  std::uint64_t v = 0;
  for (std::size_t i = depth, shift = 56; i < s.size(); ++i, shift -= 8)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << shift;
  return v;
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// stringKey of the ASCII upper case of s.
std::uint64_t upperStringKey(std::string_view s, std::size_t depth) {
  std::uint64_t v = 0;
  for (std::size_t i = depth, shift = 56; i < s.size() && i < depth + 8; ++i, shift -= 8)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(upperAscii(s[i]))) << shift;
  return v;
}

void radixSort(Item* a, Item* tmp, std::size_t n) {
  std::size_t count[8][256] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t k = a[i].key;
    for (int b = 0; b < 8; ++b) ++count[b][(k >> (8 * b)) & 0xFF];
  }
  Item* src = a;
  Item* dst = tmp;
  for (int b = 0; b < 8; ++b) {
    std::size_t* c = count[b];
    if (c[(src[0].key >> (8 * b)) & 0xFF] == n) continue;  // every key has this byte
    std::size_t sum = 0;
    for (int v = 0; v < 256; ++v) {
      const std::size_t x = c[v];
      c[v] = sum;
      sum += x;
    }
    for (std::size_t i = 0; i < n; ++i) dst[c[(src[i].key >> (8 * b)) & 0xFF]++] = src[i];
    std::swap(src, dst);
  }
  if (src != a) std::memcpy(a, src, n * sizeof(Item));
}

class Sorter {
public:
  Sorter(const RowStore& store, const std::vector<SortPart>& parts, const std::vector<std::uint32_t>& rows)
      : store_(store), parts_(parts), rows_(rows), views_(parts.size()), folded_(parts.size()),
        modes_(parts.size(), Text::Unknown) {}

  void run(std::vector<Item>& items) {
    tmp_.resize(items.size());
    sortRange(items.data(), items.size(), 0);
  }

private:
  Storage storage(std::size_t part) const { return store_.column(parts_[part].col).storage; }

  // How the strings of a part are read: from the records as they are, from the records upper-casing ASCII
  // letters on the way (case-insensitive, nothing beyond ASCII), or from copies: upper-cased ones, or the sort keys
  // of the part's collation.
  enum class Text { Unknown, Plain, FoldAscii, Copies };

  Text textMode(std::size_t part) {
    Text& m = modes_[part];
    if (m != Text::Unknown) return m;
    const SortPart& p = parts_[part];
    m = Text::Plain;
    if (p.collation && storage(part) == Storage::String) {
      m = Text::Copies;
    } else if (p.caseInsensitive && storage(part) == Storage::String) {
      m = Text::FoldAscii;
      for (std::uint32_t row : rows_) {
        const std::string_view s = store_.stringView(row, p.col);
        if (!std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
          m = Text::Copies;
          break;
        }
      }
    }
    return m;
  }

  std::string_view text(std::size_t part, const Item& it) {
    if (textMode(part) == Text::Copies) return views(part)[it.ref];
    return store_.stringView(it.row, parts_[part].col);
  }

  std::uint64_t textKey(std::size_t part, std::string_view s, std::size_t depth) {
    return modes_[part] == Text::FoldAscii ? upperStringKey(s, depth) : stringKey(s, depth);
  }

  // Upper-cased copies of a part's strings, or their collation's sort keys, by input position.
  const std::vector<std::string_view>& views(std::size_t part) {
    auto& v = views_[part];
    if (!v.empty() || rows_.empty()) return v;
    const SortPart& p = parts_[part];
    v.resize(rows_.size());
    std::string& buf = folded_[part];
    std::vector<std::pair<std::size_t, std::size_t>> spans(rows_.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) total += store_.stringView(rows_[i], p.col).size();
    buf.reserve(p.collation ? total * 4 : total + total / 8);
    std::optional<rtl::CollationKeys> keys;
    if (p.collation) keys.emplace(*p.collation);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const std::string_view s = store_.stringView(rows_[i], p.col);
      const std::size_t at = buf.size();
      if (keys) {
        keys->append(buf, s);
      } else if (std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char ch : s) buf += upperAscii(ch);
      } else {
        buf += rtl::ansiUpperCase(s);
      }
      spans[i] = {at, buf.size() - at};
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) v[i] = std::string_view(buf).substr(spans[i].first, spans[i].second);
    return v;
  }

  void sortKeys(Item* a, std::size_t n) {
    if (n >= RadixMin)
      radixSort(a, tmp_.data(), n);
    else
      std::sort(a, a + n, [](const Item& x, const Item& y) { return x.key < y.key; });
  }

  void byComparison(Item* a, std::size_t n) {
    std::sort(a, a + n, [this](const Item& x, const Item& y) { return compareRowsBy(store_, parts_, x.row, y.row) < 0; });
  }

  // Orders a range whose rows are equal on the parts before `part` (and on its bytes before `depth`).
  void sortRange(Item* a, std::size_t n, std::size_t part, std::size_t depth = 0) {
    if (n < 2) return;
    if (part == parts_.size()) {
      std::sort(a, a + n, [](const Item& x, const Item& y) { return x.row < y.row; });
      return;
    }
    const SortPart& p = parts_[part];
    if (depth == 0) {
      // Nulls are equal among themselves and go before (or after) the values.
      Item* mid = std::partition(a, a + n, [&](const Item& x) { return store_.isNull(x.row, p.col) != p.nullsLast; });
      const std::size_t first = static_cast<std::size_t>(mid - a);
      if (first != 0 && first != n) {
        Item* nulls = p.nullsLast ? mid : a;
        Item* values = p.nullsLast ? a : mid;
        const std::size_t nn = p.nullsLast ? n - first : first;
        sortRange(nulls, nn, part + 1);
        sortValues(values, n - nn, part, 0);
        return;
      }
      if (store_.isNull(a[0].row, p.col)) {
        sortRange(a, n, part + 1);
        return;
      }
    }
    sortValues(a, n, part, depth);
  }

  // Rows with a value in this part.
  void sortValues(Item* a, std::size_t n, std::size_t part, std::size_t depth) {
    if (n < 2) return;
    const SortPart& p = parts_[part];
    const Storage st = storage(part);
    const bool isString = st == Storage::String || st == Storage::Bytes;
    switch (st) {
      case Storage::Int:
      case Storage::Bool:
        for (std::size_t i = 0; i < n; ++i) a[i].key = static_cast<std::uint64_t>(store_.intValue(a[i].row, p.col)) ^ SignBit;
        break;
      case Storage::Float:
      case Storage::DateTime:
        for (std::size_t i = 0; i < n; ++i) a[i].key = doubleKey(store_.doubleValue(a[i].row, p.col));
        break;
      case Storage::String:
      case Storage::Bytes:
        if (depth > MaxDepth) {
          byComparison(a, n);
          return;
        }
        textMode(part);
        if (depth == 0) {
          // Bytes every string of the range starts with decide nothing: the keys start after them.
          const std::string_view first = text(part, a[0]);
          std::size_t common = std::min(first.size(), MaxDepth);
          const bool fold = modes_[part] == Text::FoldAscii;
          for (std::size_t i = 1; i < n && common > 0; ++i) {
            const std::string_view s = text(part, a[i]);
            std::size_t k = 0;
            const std::size_t upto = std::min(common, s.size());
            if (fold)
              while (k < upto && upperAscii(s[k]) == upperAscii(first[k])) ++k;
            else
              while (k < upto && s[k] == first[k]) ++k;
            common = k;
          }
          depth = common;
        }
        for (std::size_t i = 0; i < n; ++i) a[i].key = textKey(part, text(part, a[i]), depth);
        break;
      default:
        byComparison(a, n);
        return;
    }
    if (p.descending)
      for (std::size_t i = 0; i < n; ++i) a[i].key = ~a[i].key;
    sortKeys(a, n);
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i + 1;
      while (j < n && a[j].key == a[i].key) ++j;
      if (j - i > 1) {
        if (!isString) {
          sortRange(a + i, j - i, part + 1);
        } else {
          bool longer = false, sameLength = true;
          const std::size_t len = text(part, a[i]).size();
          for (std::size_t k = i; k < j; ++k) {
            const std::size_t l = text(part, a[k]).size();
            longer = longer || l > depth + 8;
            sameLength = sameLength && l == len;
          }
          if (longer)
            sortValues(a + i, j - i, part, depth + 8);
          else if (sameLength)
            sortRange(a + i, j - i, part + 1);
          else
            byComparison(a + i, j - i);  // equal but for trailing zero bytes
        }
      }
      i = j;
    }
  }

  const RowStore& store_;
  const std::vector<SortPart>& parts_;
  const std::vector<std::uint32_t>& rows_;
  std::vector<std::vector<std::string_view>> views_;
  std::vector<std::string> folded_;
  std::vector<Text> modes_;
  std::vector<Item> tmp_;
};

}  // namespace

int compareRowsBy(const RowStore& store, const std::vector<SortPart>& parts, std::uint32_t a, std::uint32_t b) {
  for (const SortPart& k : parts) {
    const bool na = store.isNull(a, k.col), nb = store.isNull(b, k.col);
    int c;
    if (na || nb) {
      if (na && nb) continue;
      c = na ? -1 : 1;
      if (k.nullsLast) c = -c;
    } else {
      c = sgn(k.collation ? store.compareCollated(a, b, k.col, *k.collation) : store.compare(a, b, k.col, k.caseInsensitive));
      if (k.descending) c = -c;
    }
    if (c != 0) return c;
  }
  return a < b ? -1 : (a > b ? 1 : 0);
}

void sortRows(std::vector<std::uint32_t>& rows, const RowStore& store, const std::vector<SortPart>& parts) {
  if (rows.size() < 2) return;
  std::vector<Item> items(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) items[i] = Item{0, rows[i], static_cast<std::uint32_t>(i)};
  Sorter sorter(store, parts, rows);
  sorter.run(items);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = items[i].row;
}

}  // namespace pf::db::detail
