/*
 * Keeps an ordered list of field definitions in which a name may occur once, as sameText compares
 * names. Both ways of adding end in the overload that checks for a duplicate and throws
 * EDatabaseError. The lookups share one linear search and differ in how they report a miss: -1, a
 * null pointer or an exception.
 */
#include "pf/db/fielddefs.h"

#include "pf/db/dataset.h"
#include "pf/db/errors.h"
#include "pf/rtl/strings.h"

namespace pf::db {

FieldDef& FieldDefs::add(std::string name, FieldType type, int size, bool required) {
  FieldDef d;
  d.name = std::move(name);
  d.dataType = type;
  d.size = size;
  d.required = required;
  d.fixed = type == ftFixedChar;
  // A definition built here starts without a precision, so these two types get 18 or 38; the other
  // overload stores its argument unchanged.
  if (type == ftBCD && d.precision == 0) d.precision = 18;
  if (type == ftFMTBcd && d.precision == 0) d.precision = 38;
  return add(d);
}

FieldDef& FieldDefs::add(const FieldDef& def) {
  if (indexOf(def.name) >= 0) throw EDatabaseError(fmtMessage(msg::DuplicateFieldName, {def.name}));
  defs_.push_back(def);
  return defs_.back();
}

int FieldDefs::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i)
    if (rtl::sameText(defs_[i].name, name)) return static_cast<int>(i);
  return -1;
}

const FieldDef* FieldDefs::findDef(std::string_view name) const {
  const int i = indexOf(name);
  return i < 0 ? nullptr : &defs_[static_cast<std::size_t>(i)];
}

const FieldDef& FieldDefs::find(std::string_view name) const {
  if (const FieldDef* d = findDef(name)) return *d;
  throw EDatabaseError(fmtMessage(msg::FieldNotFound, {name}));
}

void FieldDefs::update() {
  // A list without an owner has no dataset to describe its fields and stays as it is.
  if (owner_) owner_->describeFieldDefs();
}

bool operator==(const FieldDef& a, const FieldDef& b) {
  return rtl::sameText(a.name, b.name) && a.dataType == b.dataType && a.size == b.size && a.precision == b.precision &&
         a.required == b.required && a.readOnly == b.readOnly && a.fixed == b.fixed && a.kind == b.kind;
}

bool operator==(const FieldDefs& a, const FieldDefs& b) { return a.defs_ == b.defs_; }

}  // namespace pf::db
