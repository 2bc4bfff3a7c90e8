/*
 * Holds index definitions by name and turns an index, or a textual field list, into the key parts
 * to sort by. Both routes split names at semicolons and yield a KeySpec in the order the fields
 * were written.
 */
#include "pf/db/indexes.h"
#include "pf/db/nullorder.h"

#include <algorithm>

#include "pf/db/errors.h"
#include "pf/rtl/strings.h"

namespace pf::db {

IndexDef& IndexDefs::add(std::string name, std::string fields, IndexOptions options) {
  IndexDef d;
  d.name = std::move(name);
  d.fields = std::move(fields);
  d.options = options;
  return add(d);
}

IndexDef& IndexDefs::add(const IndexDef& def) {
  const int i = indexOf(def.name);
  // Definitions with an empty name are exempt and may pile up, while a named one keeps its
  // position when replaced.
  if (i >= 0 && !def.name.empty()) {  // a definition of the same name is replaced
    defs_[static_cast<std::size_t>(i)] = def;
    return defs_[static_cast<std::size_t>(i)];
  }
  defs_.push_back(def);
  return defs_.back();
}

int IndexDefs::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (rtl::sameText(defs_[i].name, name)) return static_cast<int>(i);
  return -1;
}

const IndexDef* IndexDefs::findDef(std::string_view name) const {
  const int i = indexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<std::size_t>(i)];
}

std::vector<std::string> splitFieldNames(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string& part : rtl::splitString(text, ';')) {
    std::string t = rtl::trim(part);
    // Blank parts vanish, so "A; ;B" gives A and B.
    if (!t.empty()) out.push_back(std::move(t));
  }
  return out;
}

KeySpec parseIndexFieldNames(std::string_view text) {
  KeySpec spec;
  for (const std::string& part : splitFieldNames(text)) {
    KeyPart k;
    const auto colon = part.find(':');
    k.fieldName = rtl::trim(part.substr(0, colon));
    if (colon != std::string::npos) {
      // Letters after the colon are read in turn and the last direction wins: "NAME:DN" sorts
      // descending without regard to case, "NAME:DA" ascending. Other characters are ignored.
      for (char c : part.substr(colon + 1)) {
        if (c == 'D' || c == 'd') k.descending = true;
        else if (c == 'N' || c == 'n') k.caseInsensitive = true;
        else if (c == 'A' || c == 'a') k.descending = false;
      }
    }
    if (!k.fieldName.empty()) spec.push_back(std::move(k));
  }
  return spec;
}

KeySpec keySpecOf(const IndexDef& def) {
  KeySpec spec;
  const auto desc = splitFieldNames(def.descFields);
  const auto ci = splitFieldNames(def.caseInsFields);
  auto listed = [](const std::vector<std::string>& names, const std::string& n) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& x) { return rtl::sameText(x, n); });
  };
  for (const std::string& name : splitFieldNames(def.fields)) {
    KeyPart k;
    k.fieldName = name;
    // An option covers the whole index, a list entry just its own field.
    k.descending = (def.options & ixDescending) != 0 || listed(desc, name);
    k.caseInsensitive = (def.options & ixCaseInsensitive) != 0 || listed(ci, name);
    // Needs the direction set above, as each direction has its own null option.
    k.nullsLast = (def.options & (k.descending ? ixDescNullsLast : ixAscNullsLast)) != 0;
    for (const auto& [field, order] : def.textOrders)
      if (rtl::sameText(field, name)) {
        // An explicit text order replaces case folding, even if the options asked for it.
        k.collated = true;
        k.collation = order;
        k.caseInsensitive = false;
      }
    spec.push_back(std::move(k));
  }
  return spec;
}

}  // namespace pf::db
