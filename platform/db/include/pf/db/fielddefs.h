#pragma once
// Field definitions: the column structure of a dataset, independent of the field objects.

#include <string>
#include <string_view>
#include <vector>

#include "pf/db/types.h"

namespace pf::db {

class DataSet;

struct FieldDef {
  std::string name;
  FieldType dataType = ftUnknown;
  int size = 0;       // characters / scale / bytes, as Field::size
  int precision = 0;  // BCD digits
  bool required = false;
  bool readOnly = false;
  bool fixed = false;  // fixed-length character data
  FieldKind kind = fkData;  // fkInternalCalc definitions are stored and editable like data
};

class FieldDefs {
public:
  explicit FieldDefs(DataSet* owner = nullptr) : owner_(owner) {}

  FieldDef& add(std::string name, FieldType type, int size = 0, bool required = false);
  FieldDef& add(const FieldDef& def);
  int count() const { return static_cast<int>(defs_.size()); }
  bool empty() const { return defs_.empty(); }
  FieldDef& operator[](int i) { return defs_.at(static_cast<std::size_t>(i)); }
  const FieldDef& operator[](int i) const { return defs_.at(static_cast<std::size_t>(i)); }
  // Case-insensitive; -1 when absent.
  int indexOf(std::string_view name) const;
  const FieldDef* findDef(std::string_view name) const;
  // Raises EDatabaseError("Field '%s' not found").
  const FieldDef& find(std::string_view name) const;
  void clear() { defs_.clear(); }
  void remove(int i) { defs_.erase(defs_.begin() + i); }
  // Describes the dataset's structure without opening it (the owner's describe hook).
  void update();
  auto begin() const { return defs_.begin(); }
  auto end() const { return defs_.end(); }

  friend bool operator==(const FieldDefs& a, const FieldDefs& b);

private:
  DataSet* owner_;
  std::vector<FieldDef> defs_;
};

bool operator==(const FieldDef& a, const FieldDef& b);

}  // namespace pf::db
