#pragma once
// Client index definitions and the parsed sort key they describe.

#include <string>
#include <string_view>
#include <vector>

#include "pf/db/types.h"

namespace pf::db {

struct IndexDef {
  std::string name;
  std::string fields;         // "A;B;C"
  std::string descFields;     // fields of `fields` sorted descending ("" = none unless ixDescending)
  std::string caseInsFields;  // fields compared ignoring case ("" = none unless ixCaseInsensitive)
  IndexOptions options = 0;
  // Text fields ordered by a collation (field name, the order as rtl::compareCollated names it): the rows stand as a
  // server orders them. A field named here is not compared ignoring case.
  std::vector<std::pair<std::string, std::string>> textOrders;
};

class IndexDefs {
public:
  IndexDef& add(std::string name, std::string fields, IndexOptions options = 0);
  IndexDef& add(const IndexDef& def);
  int count() const { return static_cast<int>(defs_.size()); }
  bool empty() const { return defs_.empty(); }
  IndexDef& operator[](int i) { return defs_.at(static_cast<std::size_t>(i)); }
  const IndexDef& operator[](int i) const { return defs_.at(static_cast<std::size_t>(i)); }
  int indexOf(std::string_view name) const;  // case-insensitive, -1 when absent
  const IndexDef* findDef(std::string_view name) const;
  void clear() { defs_.clear(); }
  void remove(int i) { defs_.erase(defs_.begin() + i); }
  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

private:
  std::vector<IndexDef> defs_;
};

// One part of a sort key.
struct KeyPart {
  std::string fieldName;
  bool descending = false;
  bool caseInsensitive = false;
  bool nullsLast = false;  // nulls sort first unless set
  bool collated = false;   // texts compared by `collation` (rtl::compareCollated), not as bytes or ignoring case
  std::string collation;
};
using KeySpec = std::vector<KeyPart>;

// "A;B:D;C:N" (D = descending, N = case-insensitive, both may be combined as ":DN").
KeySpec parseIndexFieldNames(std::string_view text);
// The key an index definition describes.
KeySpec keySpecOf(const IndexDef& def);
// Splits "A;B;C" into names (blanks around names trimmed, empty parts dropped).
std::vector<std::string> splitFieldNames(std::string_view text);

}  // namespace pf::db
