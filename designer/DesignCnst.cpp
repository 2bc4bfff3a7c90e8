#include "designer/DesignCnst.h"

#include "pf/db/field.h"
#include "pf/rtl/strings.h"

using namespace pf::db;

const TDesignFields DesignFields[DesignFieldCount] = {
    {"Custom", ftInteger, 0},        {"Tip", ftInteger, 0},          {"Tree", ftString, 30},
    {"Name", ftString, 100},         {"NULL", ftInteger, 0},         {"ParentName", ftString, 100},
    {"ParentOrig", ftString, 100},   {"Caption", ftString, 100},     {"CaptionVisible", ftBoolean, 0},
    {"Centered", ftBoolean, 0},      {"Kind", ftSmallint, 0},        {"TipBulina", ftByte, 0},
    {"Color", ftInteger, 0},         {"ColorSec", ftInteger, 0},     {"ParentColor", ftBoolean, 0},
    {"Visible", ftBoolean, 0},       {"Align", ftByte, 0},           {"Left", ftSmallint, 0},
    {"Top", ftSmallint, 0},          {"Width", ftSmallint, 0},       {"Height", ftSmallint, 0},
    {"DataSource", ftString, 30},    {"DataField", ftString, 30},    {"LookupSource", ftString, 30},
    {"LookupField", ftString, 30},   {"LookupDisplay", ftString, 30}, {"TranslateValue", ftBoolean, 0},
    {"Items", ftString, 100},        {"Values", ftString, 100},      {"InvertDSState", ftBoolean, 0},
};

void SetDesignIndexes(MemTable& Table) {
  Table.setIndexName("");
  Table.indexDefs().clear();
  auto& nameTip = Table.indexDefs().add("NameTip", "Name;Tip");
  nameTip.caseInsFields = "Name";
  Table.indexDefs().add("TreeTip", "Tree;Tip");
  Table.setIndexName("TreeTip");
}

void MakeDesignTable(MemTable& Table) {
  if (Table.active()) {
    Table.setIndexName("");
    Table.close();
  }
  Table.fieldDefs().clear();
  for (const auto& f : DesignFields) Table.fieldDefs().add(f.Name, f.Type, f.Size);
  Table.createDataSet();
  SetDesignIndexes(Table);
}

bool HasDesignLayout(const DataSet& Table) {
  if (Table.fieldCount() != DesignFieldCount) return false;
  for (int i = 0; i < DesignFieldCount; ++i)
    if (!pf::rtl::sameText(Table.fields(i)->fieldName(), DesignFields[i].Name)) return false;
  return true;
}

TDesignToolFactory& DesignToolFactory() {
  static TDesignToolFactory factory;
  return factory;
}
