#pragma once
// Ordering rows of a row store by an index key.

#include <cstdint>
#include <string>
#include <vector>

namespace pf::db::detail {

class RowStore;

struct SortPart {
  int col = 0;
  bool descending = false;
  bool caseInsensitive = false;
  bool nullsLast = false;
  const std::string* collation = nullptr;  // texts ordered by this collation (rtl::compareCollated)
};

// Sorts live rows by the parts (nulls first unless nullsLast, descending parts reversed, case-insensitive parts
// compared by their upper case, collated parts by their collation's sort keys), rows equal on every part by row id: the same total order as comparing rows one
// part after the other.
void sortRows(std::vector<std::uint32_t>& rows, const RowStore& store, const std::vector<SortPart>& parts);

// The same order as a comparison of two rows (<0, 0, >0); the sort falls back to it where keys cannot decide.
int compareRowsBy(const RowStore& store, const std::vector<SortPart>& parts, std::uint32_t a, std::uint32_t b);

}  // namespace pf::db::detail
