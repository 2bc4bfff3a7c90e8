#include "designer/DesignCnst.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataSource.h"
#include "data/KalvDBTables.h"
#include "designer/KalvDBEditForm.h"
#include "designer/KalvDBRecorder.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "grid/KalvDBActives.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvDBLookup.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/rtl/files.h"
#include "pf/rtl/stringlist.h"
#include "pf/rtl/strings.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"

using namespace pf::db;
namespace ui = pf::ui;
namespace rtl = pf::rtl;
using rtl::Component;
using rtl::Value;
using ui::Control;
using namespace kvz;

// ---------------------------------------------------------------------------------------------------------------
// Constant tables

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

const char* const DesignKindClassNames[DesignKindCount] = {
    "TKalvForm",           "TKalvPaintedPanel",        "TKalvActiveLabel",     "TKalvDBLookup",
    "TKalvActiveEdit",     "TKalvDBActiveEdit",        "TKalvGlassButton",     "TKalvTouchButton",
    "TKalvNiceButton",     "TKalvButton",              "TKalvDBGlassButton",   "TKalvDBTouchButton",
    "TKalvDBNiceButton",   "TKalvDBButton",            "TKalvRadioGroup",      "TKalvDBActiveRadioGroup",
    "TKalvActiveCheckBox", "TKalvDBActiveCheckBox",    "TKalvActiveCombo",     "TKalvDBActiveCombo",
    "TKalvActiveMemo",     "TKalvDBActiveMemo",        "TKalvTabCtrl32",       "TKalvDBDefNavigatorToolbar",
    "TKalvDBGrid",         "TKalvTabSheet",            "TKalvCollapsibleBar",
};

// Columns: Caption CaptionVisible Centered Kind TipBulina Color ColorSec ParentColor Visible Align Left Top Width
// Height DataSource DataField LookupSource LookupField LookupDisplay TranslateValue Items Values InvertDSState.
const std::uint8_t DesignMatrix[DesignKindCount][23] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 0
    {1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 1
    {1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 2
    {1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 0},  // 3
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 4
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0},  // 5
    {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 6
    {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 7
    {1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 8
    {1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 9
    {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 1},  // 10
    {1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1},  // 11
    {1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1},  // 12
    {1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1},  // 13
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0},  // 14
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0},  // 15
    {1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 16
    {1, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0},  // 17
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0},  // 18
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0},  // 19
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},  // 20
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0},  // 21
    {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 22
    {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 23
    {0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},  // 24
    {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 25
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // 26
};

bool DesignApplies(int Kind, int Column) {
  if (Kind < 0 || Kind >= DesignKindCount || Column < FirstDesignValue || Column > LastDesignValue) return false;
  return DesignMatrix[Kind][Column - FirstDesignValue] != 0;
}

const char* const InspectorNames[28] = {
    "Name",       "?",          "?",         "?",          "Caption",      "CaptionVisible", "Centered",
    "Kind",       "TipBulina",  "Color",     "MiddleColor", "ParentColor", "Visible",        "Align",
    "Left",       "Top",        "Width",     "Height",     "DataSource",   "DataField",      "LookupSource",
    "LookupField", "LookupDisplay", "IsBold", "Items",     "Values",       "InvertDSState",  "ActionID",
};

int InspectorColumn(int Entry) { return Entry >= 4 && Entry <= 26 ? Entry + 3 : -1; }

const char* const DocTypeGroupsAll =
    ",1,2,3,4,5,6,7,9,1,2,3,4,5,6,7,9,12,13,14,15,16,19,20,26,21,23,24,18,8,44,43,53,92,94,27,10,89,";
const char* const DocTypesIntrari = ",1,2,3,4,5,6,7,9,";
const char* const DocTypesTransf = ",12,13,";
const char* const DocTypesIesiri = ",14,15,16,19,20,26,21,23,24,";
const char* const DocTypesComanda = ",18,8,44,43,53,92,94,";
const char* const DocTypesContract = ",27,10,";
const char* const DocTypesFAZ = ",89,";

std::string LinesToDesignText(const std::string& Lines) {
  std::string s = Lines;
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0)
    s.resize(s.size() - 2);
  else if (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  s = rtl::stringReplace(s, "\r\n", "@");
  std::replace(s.begin(), s.end(), '\n', '@');
  std::replace(s.begin(), s.end(), '\r', '@');
  return s;
}

std::string DesignTextToLines(const std::string& Stored) { return rtl::stringReplace(Stored, "@", "\r\n"); }

std::string TreeChildPath(const std::string& ParentPath, int Index) {
  std::string n = std::to_string(Index);
  if (n.size() < 2) n.insert(0, 2 - n.size(), '0');
  return ParentPath + "." + n;
}

// ---------------------------------------------------------------------------------------------------------------
// Tables and files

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
  for (int i = 0; i < DesignFieldCount; ++i) {
    const Field* f = Table.fields(i);
    if (!rtl::sameText(f->fieldName(), DesignFields[i].Name) || f->dataType() != DesignFields[i].Type) return false;
    if (DesignFields[i].Type == ftString && f->size() != DesignFields[i].Size) return false;
  }
  return true;
}

EDesignValue::EDesignValue(const std::string& AControl, const std::string& AColumn)
    : std::runtime_error("Valoarea coloanei " + AColumn + " a controlului " + AControl +
                         " depaseste lungimea permisa; macheta nu a fost salvata."),
      Control(AControl),
      Column(AColumn) {}

void LoadDesignTableFile(MemTable& Table, const std::string& Path) {
  try {
    Table.loadFromFile(Path);
    if (!HasDesignLayout(Table)) throw EDesignFile(Path);
    SetDesignIndexes(Table);
  } catch (...) {
    MakeDesignTable(Table);
    throw EDesignFile(Path);
  }
}

bool DesignValueFits(int Column, const Value& V) {
  if (Column < 0 || Column >= DesignFieldCount || V.isNull()) return true;
  const TDesignFields& d = DesignFields[Column];
  switch (d.Type) {
    case ftString: return rtl::utf8::length(V.asString()) <= static_cast<std::size_t>(d.Size);
    case ftInteger:
    case ftSmallint:
    case ftByte: {
      std::int64_t i = 0;
      try {
        i = V.asInt64();
      } catch (...) {
        return false;
      }
      return i >= minIntValue(d.Type) && i <= maxIntValue(d.Type);
    }
    default: return true;
  }
}

bool FindDesignValueTooLong(MemTable& Table, std::string& AControl, std::string& AColumn) {
  if (!HasDesignLayout(Table)) return false;
  for (Table.first(); !Table.eof(); Table.next())
    for (int c = 0; c < DesignFieldCount; ++c)
      if (!DesignValueFits(c, Table.fields(c)->value())) {
        AControl = Table.fields(dcName)->asString();
        AColumn = DesignFields[c].Name;
        return true;
      }
  return false;
}

void SaveDesignTableFile(MemTable& Table, const std::string& Path) {
  std::string c, col;
  if (FindDesignValueTooLong(Table, c, col)) throw EDesignValue(c, col);
  SaveTableAtomically(Table, Path);
}

// ---------------------------------------------------------------------------------------------------------------
// Support routines

std::string OwnLayoutKeyField(int Number) {
  pf::db::DataSet* own = GetHostOwnLayouts(0);
  if (!own || !own->active() || !own->locate("IDDocument", pf::rtl::Value(Number))) return "";
  pf::db::Field* master = own->findField("TBLMASTER");
  return master ? "Cod" + master->asString() : "";
}

std::string DocTypeSourceName(int Code) {
  if (Code <= DocTypeLookupBase) return "";
  if (Code <= 300) {
    switch (Code - DocTypeLookupBase) {
      case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 9: return "Intrari";
      case 8: case 18: case 43: case 44: case 53: case 92: case 94: return "Comanda";
      case 10: case 27: return "Contract";
      case 12: case 13: return "Transf";
      case 14: case 15: case 16: case 19: case 20: case 21: case 23: case 24: case 26: return "Iesiri";
      case 28: return "Compens";
      case 29: case 30: case 31: return "Trezor";
      case 35: return "NC";
      case 36: return "mifix";
      case 82: return "Oportunitati";
      case 89: return "FAZ";
      default: return "";
    }
  }
  if (Code == 503) return "Certif";
  if (Code == 998) return "Inventar";
  return "";
}

std::string UniqueComponentName(Component* Owner, const std::string& Prefix) {
  if (!Owner) {
    ShowKalvMessage("Eroare de verificare nume unic pe forma!", "", mtError, mbOKOnly, mbOK);
    return Prefix;
  }
  bool taken = false;
  for (Component* c : Owner->componentList())
    if (rtl::sameText(c->name(), Prefix)) taken = true;
  if (!taken) return Prefix;
  std::int64_t n = 0;
  const std::string up = rtl::upperCase(Prefix);
  for (Component* c : Owner->componentList()) {
    const std::string name = rtl::upperCase(c->name());
    if (name.compare(0, up.size(), up) != 0) continue;
    std::int64_t v = 0;
    if (rtl::tryStrToInt64(name.substr(up.size(), 255), v)) n = std::max(n, v);
  }
  return Prefix + std::to_string(n + 1);
}

std::string AgendaLookupDisplay(const std::string& LookupField, const std::string& LookupDisplay) {
  if (rtl::upperCase(LookupField) != "CODAGENDA") return LookupDisplay;
  std::string s = rtl::upperCase(LookupDisplay);
  s = rtl::stringReplace(s, "LOCALITATE", "IDSEDIU");
  s = rtl::stringReplace(s, "ADRESA", "OBS");
  return rtl::stringReplace(s, "DENSEDIU", "OBS");
}

namespace {

// Switches a memory table to an index for a scope and back.
class IndexScope {
public:
  IndexScope(CustomMemData* T, const std::string& Name) : T_(T) {
    if (!T_ || T_->indexName() == Name) return;
    Old_ = T_->indexName();
    T_->setIndexName(Name);
    Switched_ = true;
  }
  ~IndexScope() {
    if (Switched_) try {
        T_->setIndexName(Old_);
      } catch (...) {
      }
  }

private:
  CustomMemData* T_;
  std::string Old_;
  bool Switched_ = false;
};

// The structure table's key of a data set: its table name upper-cased without everything up to "TMP_".
std::string StructureTableKey(DataSet* DS) {
  std::string name;
  if (auto* t = dynamic_cast<TKalvDBTable*>(DS)) name = t->TableName();
  name = rtl::upperCase(name);
  const std::size_t p = name.find("TMP_");
  return p == std::string::npos ? std::string() : name.substr(p + 4);
}

}  // namespace

std::string GetPredefinedValues(DataSource* ADataSource, const std::string& FieldName, bool& Translate,
                                int& ReadOnlyMode) {
  Translate = false;
  ReadOnlyMode = -1;
  auto* structure = dynamic_cast<CustomMemData*>(GetHostStructureTable());
  auto* values = dynamic_cast<CustomMemData*>(GetHostPredefinedValues());
  auto* kds = dynamic_cast<TKalvDBDataSource*>(ADataSource);
  if (!structure || !values || !kds) return "";
  IndexScope scope(structure, "TBL_FLD");
  const std::string master = kds->NumeTablaMaster();
  if (master.empty()) return "";
  const std::string field = rtl::upperCase(FieldName);
  if (!structure->findKey({Value(master), Value(field)})) return "";
  if (structure->fieldCount() <= 22 || structure->fields(22)->asInteger() <= 0) return "";
  values->setRange({Value(master), Value(field)}, {Value(master), Value(field)});
  struct RangeOff {
    CustomMemData* T;
    ~RangeOff() { T->cancelRange(); }
  } off{values};
  values->first();
  if (values->eof()) return "";
  if (structure->fields(8)->asString() == "N") Translate = true;
  std::vector<std::string> lines;
  for (; !values->eof(); values->next()) lines.push_back(values->fieldByName("Valoare").asString());
  std::string all;
  for (const auto& l : lines) all += l + "\r\n";
  if (Translate && all.find("==") == std::string::npos) Translate = false;
  std::string result;
  for (const auto& l : lines) {
    if (l == "READONLY=TRUE") {
      ReadOnlyMode = 1;
      continue;
    }
    if (l == "READONLY=FALSE") {
      ReadOnlyMode = 0;
      continue;
    }
    result += l + "\r\n";
  }
  if (ReadOnlyMode == -1) ReadOnlyMode = GetHostReadOnlyMode() == 2 ? 0 : 1;
  if (Translate) ReadOnlyMode = 1;
  return result;
}

rtl::NotifyEvent g_LookupClickHandler;
rtl::NotifyEvent g_PartnerComebackHandler;

void RegisterPartnerLookup(Control* Lookup) {
  auto* l = dynamic_cast<TKalvDBLookup*>(Lookup);
  if (!l || !l->LookupSource()) return;
  const int tag = l->LookupSource()->tag();
  const std::string field = rtl::upperCase(l->LookupField());
  if ((tag >= 101 && tag <= 999) || field == "CODPERS" || field == "CODAGENDA") {
    l->onClick = g_LookupClickHandler;
  } else if (field == "CODPART") {
    l->onClick = g_LookupClickHandler;
    l->OnComeback = g_PartnerComebackHandler;
  }
}

TDesignToolFactory& DesignToolFactory() {
  static TDesignToolFactory factory = [](TKalvForm* Form, MemTable* Controls, MemTable* Source,
                                         MemTable* Orig) -> std::unique_ptr<IKalvDesignTool> {
    auto* f = dynamic_cast<TKalvDBEditForm*>(Form);
    if (!f) return nullptr;
    return std::make_unique<TDesignTool>(f, Controls, Source, Orig, true);
  };
  return factory;
}

// ---------------------------------------------------------------------------------------------------------------
// Properties of the framework's control classes as the design columns see them

namespace {

template <class F>
bool WithDBButton(Control* X, F&& f) {
  if (auto* b = dynamic_cast<TKalvDBGlassButton*>(X)) return f(*b), true;
  if (auto* b = dynamic_cast<TKalvDBTouchButton*>(X)) return f(*b), true;
  if (auto* b = dynamic_cast<TKalvDBNiceButton*>(X)) return f(*b), true;
  if (auto* b = dynamic_cast<TKalvDBButton*>(X)) return f(*b), true;
  return false;
}

std::string CaptionOf(Control* X) {
  if (auto* m = dynamic_cast<TKalvActiveMemo*>(X)) return m->Caption();
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) return b->Caption();
  return X->caption();
}
void SetCaptionOf(Control* X, const std::string& S) {
  if (auto* m = dynamic_cast<TKalvActiveMemo*>(X))
    m->SetCaption(S);
  else if (auto* b = dynamic_cast<TKalvNiceButton*>(X))
    b->SetCaption(S);
  else
    X->setCaption(S);
}

bool IsBoldOf(Control* X) {
  if (auto* c = dynamic_cast<TKalvDBDesignable*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvActiveLabel*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvActiveEdit*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvActiveMemo*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvActiveCombo*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvCustomCheckBox*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvCustomRadioGroup*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvButton*>(X)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvNiceButton*>(X)) return c->IsBold();
  return false;
}
void SetIsBoldOf(Control* X, bool V) {
  if (auto* c = dynamic_cast<TKalvDBActiveEdit*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvDBActiveMemo*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvDBActiveCombo*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvActiveLabel*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvActiveEdit*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvActiveMemo*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvActiveCombo*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvCustomCheckBox*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvCustomRadioGroup*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvButton*>(X)) return c->SetIsBold(V);
  if (auto* c = dynamic_cast<TKalvNiceButton*>(X)) return c->SetIsBold(V);
}

std::int32_t ColorOf(Control* X) {
  if (auto* b = dynamic_cast<TKalvButton*>(X)) return b->Color();
  return X->color();
}
void SetColorOf(Control* X, std::int32_t C) {
  if (auto* b = dynamic_cast<TKalvButton*>(X))
    b->SetColor(C);
  else if (auto* n = dynamic_cast<TKalvNiceButton*>(X))
    n->SetColor(C);
  else
    X->setColor(C);
}

bool CaptionVisibleOf(Control* X) {
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) return b->CaptionVisible();
  if (auto* b = dynamic_cast<TKalvButton*>(X)) return b->CaptionVisible();
  return false;
}
void SetCaptionVisibleOf(Control* X, bool V) {
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) b->SetCaptionVisible(V);
  if (auto* b = dynamic_cast<TKalvButton*>(X)) b->SetCaptionVisible(V);
}

TKalvButtonKind KindOf(Control* X) {
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) return b->Kind();
  if (auto* b = dynamic_cast<TKalvButton*>(X)) return b->Kind();
  return mkCustom;
}
void SetKindOf(Control* X, TKalvButtonKind K) {
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) b->SetKind(K);
  if (auto* b = dynamic_cast<TKalvButton*>(X)) b->SetKind(K);
}

std::string ItemsOf(Control* X) {
  if (auto* r = dynamic_cast<TKalvCustomRadioGroup*>(X)) return r->Items().text();
  if (auto* c = dynamic_cast<ui::ComboBox*>(X)) return c->items().text();
  return "";
}
void SetItemsOf(Control* X, const std::string& Lines) {
  if (auto* d = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) {
    rtl::StringList l;
    l.setText(Lines);
    d->SetItems(l);
  } else if (auto* r = dynamic_cast<TKalvCustomRadioGroup*>(X)) {
    rtl::StringList l;
    l.setText(Lines);
    r->SetItems(l);
  } else if (auto* c = dynamic_cast<ui::ComboBox*>(X)) {
    c->items().setText(Lines);
  }
}

int ImageIndexOf(Control* X) {
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) return b->ImageIndex;
  return -1;
}
void SetImageIndexOf(Control* X, int V) {
  if (auto* b = dynamic_cast<TKalvNiceButton*>(X)) b->ImageIndex = V;
}

DataSource* DataSourceOf(Control* X) {
  if (auto* l = dynamic_cast<TKalvDBLookup*>(X)) return l->DataSource();
  DataSource* ds = nullptr;
  if (WithDBButton(X, [&](auto& b) { ds = b.DataSource(); })) return ds;
  if (auto* g = dynamic_cast<ui::CustomDBGrid*>(X)) return g->dataSource();
  if (auto* e = dynamic_cast<ui::DBEdit*>(X)) return e->dataSource();
  if (auto* m = dynamic_cast<ui::DBMemo*>(X)) return m->dataSource();
  if (auto* c = dynamic_cast<ui::DBComboBox*>(X)) return c->dataSource();
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) return r->DataSource();
  if (auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(X)) return k->DataSource();
  return nullptr;
}
void SetDataSourceOf(Control* X, DataSource* DS) {
  if (auto* l = dynamic_cast<TKalvDBLookup*>(X)) return l->SetDataSource(DS);
  if (WithDBButton(X, [&](auto& b) { b.SetDataSource(DS); })) return;
  if (auto* g = dynamic_cast<ui::CustomDBGrid*>(X)) g->setDataSource(DS);
  if (auto* e = dynamic_cast<ui::DBEdit*>(X)) e->setDataSource(DS);
  if (auto* m = dynamic_cast<ui::DBMemo*>(X)) m->setDataSource(DS);
  if (auto* c = dynamic_cast<ui::DBComboBox*>(X)) c->setDataSource(DS);
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) r->SetDataSource(DS);
  if (auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(X)) k->SetDataSource(DS);
}

std::string DataFieldOf(Control* X) {
  if (auto* l = dynamic_cast<TKalvDBLookup*>(X)) return l->DataField();
  if (auto* e = dynamic_cast<ui::DBEdit*>(X)) return e->dataField();
  if (auto* m = dynamic_cast<ui::DBMemo*>(X)) return m->dataField();
  if (auto* c = dynamic_cast<ui::DBComboBox*>(X)) return c->dataField();
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) return r->DataField();
  if (auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(X)) return k->DataField();
  return "";
}
void SetDataFieldOf(Control* X, const std::string& F) {
  if (auto* l = dynamic_cast<TKalvDBLookup*>(X)) return l->SetDataField(F);
  if (auto* e = dynamic_cast<ui::DBEdit*>(X)) e->setDataField(F);
  if (auto* m = dynamic_cast<ui::DBMemo*>(X)) m->setDataField(F);
  if (auto* c = dynamic_cast<ui::DBComboBox*>(X)) c->setDataField(F);
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) r->SetDataField(F);
  if (auto* k = dynamic_cast<TKalvDBActiveCheckBox*>(X)) k->SetDataField(F);
}

std::string ValuesOf(Control* X) {
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) return r->Values().text();
  return "";
}
void SetValuesOf(Control* X, const std::string& Lines) {
  if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X)) {
    rtl::StringList l;
    l.setText(Lines);
    r->SetValues(l);
  }
}

bool InvertDSStateOf(Control* X) {
  bool v = false;
  WithDBButton(X, [&](auto& b) { v = b.InvertDSState(); });
  return v;
}
void SetInvertDSStateOf(Control* X, bool V) {
  WithDBButton(X, [&](auto& b) { b.SetInvertDSState(V); });
}

// The columns each kind's routine handles; the matrix decides which of them a kind carries.
bool KindHandles(int Kind, int j) {
  auto in = [j](std::initializer_list<int> l) { return std::find(l.begin(), l.end(), j) != l.end(); };
  const bool place = j >= dcAlign && j <= dcHeight;
  const bool placeNoAlign = j >= dcLeft && j <= dcHeight;
  switch (Kind) {
    case dkPaintedPanel: return place || in({dcCaption, dcColor, dcParentColor, dcVisible});
    case dkActiveLabel: return place || in({dcCaption, dcColor, dcParentColor, dcVisible, dcTranslateValue});
    case dkDBLookup:
      return place || in({dcCaption, dcVisible, dcDataSource, dcDataField, dcLookupSource, dcLookupField,
                          dcLookupDisplay, dcValues});
    case dkActiveEdit:
    case dkActiveMemo: return place || in({dcColor, dcParentColor, dcVisible, dcTranslateValue});
    case dkDBActiveEdit:
    case dkDBActiveMemo:
    case dkDBActiveCombo:
      return place || in({dcColor, dcParentColor, dcVisible, dcTranslateValue, dcDataSource, dcDataField});
    case dkGlassButton:
    case dkTouchButton:
      return place || in({dcCaption, dcCaptionVisible, dcCentered, dcKind, dcTipBulina, dcVisible, dcTranslateValue});
    case dkNiceButton: return place || in({dcCaption, dcCaptionVisible, dcKind, dcColor, dcVisible, dcTranslateValue});
    case dkButton: return place || in({dcCaption, dcCaptionVisible, dcColor, dcVisible, dcTranslateValue});
    case dkDBGlassButton:
      return place || in({dcCaption, dcCaptionVisible, dcCentered, dcKind, dcTipBulina, dcVisible, dcTranslateValue,
                          dcDataSource, dcValues, dcInvertDSState});
    case dkDBTouchButton:
      return place || in({dcCaption, dcCaptionVisible, dcCentered, dcKind, dcTipBulina, dcVisible, dcTranslateValue,
                          dcInvertDSState});
    case dkDBNiceButton:
      return placeNoAlign ||
             in({dcCaption, dcCaptionVisible, dcKind, dcColor, dcVisible, dcTranslateValue, dcInvertDSState});
    case dkDBButton:
      return place || in({dcCaption, dcCaptionVisible, dcColor, dcVisible, dcTranslateValue, dcInvertDSState});
    case dkRadioGroup:
    case dkActiveCombo: return place || in({dcColor, dcParentColor, dcVisible, dcTranslateValue, dcItems});
    case dkDBActiveRadioGroup:
      return place ||
             in({dcColor, dcParentColor, dcVisible, dcTranslateValue, dcItems, dcValues, dcDataSource, dcDataField});
    case dkActiveCheckBox:
      return placeNoAlign || in({dcCaption, dcColor, dcParentColor, dcVisible, dcTranslateValue});
    case dkDBActiveCheckBox:
      return placeNoAlign ||
             in({dcCaption, dcColor, dcParentColor, dcVisible, dcTranslateValue, dcDataSource, dcDataField});
    case dkTabCtrl32: return place || j == dcColorSec;
    case dkDBDefNavigatorToolbar: return place || in({dcColor, dcParentColor});
    case dkDBGrid: return place || in({dcColor, dcParentColor, dcDataSource});
    case dkTabSheet: return j == dcCaption;
    default: return false;
  }
}

// Columns that only a control the user added carries: a design binds data only for those.
bool CustomOnly(int Kind, int j) {
  if (j >= dcDataSource && j <= dcLookupDisplay) return true;
  if (j == dcInvertDSState) return true;
  return j == dcValues && Kind != dkDBActiveRadioGroup;
}

std::string ComponentName(const Component* C) { return C ? C->name() : std::string(); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The design tool: exchanges

TDesignTool::TDesignTool(TKalvDBEditForm* aFrm, MemTable* aCTbl, MemTable* aSursaTbl, MemTable* aDestTbl,
                         bool Loading)
    : isLoadingFromDisk(Loading), SourceFrm(aFrm), CTbl(aCTbl), SursaTbl(aSursaTbl), DestTbl(aDestTbl) {}

bool TDesignTool::Handles(int Kind, int j) const { return KindHandles(Kind, j); }

void TDesignTool::SetDest(int j, const Value& V) {
  if (!DesignValueFits(j, V)) {
    // A recorded value that does not fit would be cut in the file (two controls on one tree path, item lists
    // losing lines): the design is refused instead. An original value kept while loading is left empty.
    if (!isLoadingFromDisk) throw EDesignValue(DestTbl->fields(dcName)->asString(), DesignFields[j].Name);
    DestTbl->fields(j)->clear();
    return;
  }
  DestTbl->fields(j)->setValue(V);
}

void TDesignTool::DestMakeNull(int j) {
  if (!isLoadingFromDisk) return;
  Field* f = DestTbl->fields(dcNULL);
  f->setAsInteger(f->asInteger() | NullBit(j));
}

bool TDesignTool::NotNullFlag(int j) const {
  if (!isLoadingFromDisk) return true;
  return HasNullBit(SursaTbl->fields(dcNULL)->asInteger(), j);
}

std::int32_t TDesignTool::XAsInteger(std::int32_t V, int j) {
  std::int32_t r = 0;
  if (isLoadingFromDisk) r = SursaTbl->fields(j)->asInteger();
  SetDest(j, Value(std::int64_t(V)));
  DestMakeNull(j);
  return r;
}

bool TDesignTool::XAsBoolean(bool V, int j) {
  bool r = false;
  if (isLoadingFromDisk) r = SursaTbl->fields(j)->asBoolean();
  SetDest(j, Value(V));
  DestMakeNull(j);
  return r;
}

ui::Align TDesignTool::XAsAlign(ui::Align V, int j) {
  ui::Align r = ui::alNone;
  if (isLoadingFromDisk) {
    const int a = SursaTbl->fields(j)->asInteger();
    if (a < ui::alNone || a > ui::alCustom) throw rtl::ERangeError("Align " + std::to_string(a));
    r = static_cast<ui::Align>(a);
  }
  SetDest(j, Value(std::int64_t(V)));
  DestMakeNull(j);
  return r;
}

TKalvButtonKind TDesignTool::XAsKind(TKalvButtonKind V, int j) {
  TKalvButtonKind r = mkCustom;
  if (isLoadingFromDisk) {
    const int k = SursaTbl->fields(j)->asInteger();
    if (k < 0 || k >= KalvButtonKindCount) throw rtl::ERangeError("Kind " + std::to_string(k));
    r = static_cast<TKalvButtonKind>(k);
  }
  SetDest(j, Value(std::int64_t(V)));
  DestMakeNull(j);
  return r;
}

std::string TDesignTool::XAsString(const std::string& V, int j) {
  std::string r = V;
  if (isLoadingFromDisk) r = SursaTbl->fields(j)->asString();
  SetDest(j, Value(r));
  DestMakeNull(j);
  return r;
}

std::string TDesignTool::XAsText(const std::string& V, int j) {
  std::string r;
  if (isLoadingFromDisk) {
    const std::string stored = SursaTbl->fields(j)->asString();
    r = DesignTextToLines(stored);
    SetDest(j, Value(stored));
  } else {
    SetDest(j, Value(LinesToDesignText(V)));
  }
  DestMakeNull(j);
  return r;
}

bool TDesignTool::XAsInvertDSState(Control* X, int Kind, int j) {
  bool v = false;
  if (Kind >= dkDBGlassButton && Kind <= dkDBButton) v = InvertDSStateOf(X);
  return XAsBoolean(v, j);
}

bool TDesignTool::PrepareDOrig(Control* X, int Kind) {
  if (isLoadingFromDisk && CTbl && SursaTbl) {
    const Value id(static_cast<std::int64_t>(rtl::objectId(X)));
    if (CTbl->locate("Control", {id})) {
      CTbl->edit();
    } else {
      CTbl->append();
      CTbl->fieldByName("Control").setValue(id);
      CTbl->fieldByName("ControlName").setAsString(SursaTbl->fields(dcName)->asString());
      CTbl->fieldByName("Custom").setAsInteger(SursaTbl->fields(dcCustom)->asInteger());
    }
    CTbl->fieldByName("Visible").setAsInteger(SursaTbl->fields(dcVisible)->asBoolean() ? 1 : 0);
    CTbl->post();
  }
  if (DestTbl->locate("Name", {Value(X->name())}, loCaseInsensitive)) {
    DestTbl->edit();
  } else {
    DestTbl->append();
    if (isLoadingFromDisk) {
      for (int c : {dcCustom, dcTip, dcTree, dcName, dcParentName}) SetDest(c, SursaTbl->fields(c)->value());
    } else {
      SetDest(dcName, Value(X->name()));
      SetDest(dcCustom, Value(std::int64_t(TKalvForm::DesignCustom(X) ? 1 : 0)));
      SetDest(dcTip, Value(std::int64_t(Kind)));
      SetDest(dcTree, Value(ParentTree));
      SetDest(dcParentName, Value(Kind == dkForm ? std::string() : ComponentName(X->parent())));
    }
    DestTbl->fields(dcNULL)->setAsInteger(DestTbl->fields(dcCustom)->asInteger() == 1 ? CustomNullMask : 0);
  }
  return DestTbl->fields(dcCustom)->asInteger() == 1;
}

void TDesignTool::RePositionAlignedControl(Control* X, int Kind, bool isCustom) {
  if (!isLoadingFromDisk || !isCustom || !X->visible() || !DesignApplies(Kind, dcAlign) || !NotNullFlag(dcAlign))
    return;
  X->setVisible(false);
  X->setLeft(XLeft);
  X->setTop(XTop);
  X->setVisible(true);
}

DataSource* TDesignTool::ExtDatasource(int j, const std::string& DSName) {
  if (rtl::sameText(DSName, "BASEDS")) {
    SetDest(j, Value(std::string("BaseDS")));
    return SourceFrm ? SourceFrm->MainSource() : nullptr;
  }
  if (!SourceFrm) return nullptr;
  for (Component* c : SourceFrm->DSDesignList)
    if (c && rtl::sameText(c->name(), DSName))
      if (auto* ds = dynamic_cast<DataSource*>(c)) {
        SetDest(j, Value(ds->name()));
        return ds;
      }
  return nullptr;
}

DataSource* TDesignTool::LookupDatasource(int j, const std::string& DSName) {
  const std::string up = rtl::upperCase(DSName);
  auto source = [](int n) -> DataSource* { return n < 0 ? nullptr : GetHostLookupSource(static_cast<std::uint32_t>(n)); };
  for (int n = 1; n <= 21; ++n)
    if (up == rtl::upperCase(LookupSourceNames[n])) {
      SetDest(j, Value(std::string(LookupSourceNames[n])));
      return source(n);
    }
  const std::size_t p = DSName.find('_');
  int n = 0;
  if (rtl::tryStrToInt(p == std::string::npos ? DSName : DSName.substr(p + 1), n)) return source(n);
  return nullptr;
}

bool TDesignTool::SetUsedField(DataSource* DS, const std::string& DataField) {
  if (!DS || DataField.empty()) return false;
  auto* structure = dynamic_cast<CustomMemData*>(GetHostStructureTable());
  if (!structure || structure->fieldCount() <= 20) return false;
  if (!structure->findKey({Value(StructureTableKey(DS->dataSet())), Value(rtl::upperCase(DataField))})) return false;
  structure->edit();
  structure->fields(19)->setAsInteger(1);
  structure->post();
  ZECIMALE = structure->fields(10)->asInteger();
  return structure->fields(20)->asInteger() == 1 || structure->fields(18)->asInteger() == 1;
}

void TDesignTool::SetUsedGridFields(DataSource* DS) {
  if (!DS || !DS->dataSet()) return;
  auto* structure = dynamic_cast<CustomMemData*>(GetHostStructureTable());
  if (!structure || structure->fieldCount() <= 19) return;
  DataSet* d = DS->dataSet();
  const std::string table = StructureTableKey(d);
  const int n = d->fieldDefs().count();
  if (n <= 2) return;
  for (int i = 2; i < n; ++i)
    if (structure->findKey({Value(table), Value(rtl::upperCase(d->fieldDefs()[i].name))})) {
      structure->edit();
      structure->fields(19)->setAsInteger(1);
      structure->post();
    }
}

namespace {

enum class FieldGroup { Integer, Float, Date, Other };
FieldGroup GroupOf(FieldType T) {
  switch (T) {
    case ftSmallint:
    case ftInteger: return FieldGroup::Integer;
    case ftFloat:
    case ftFMTBcd: return FieldGroup::Float;
    case ftDate:
    case ftTime:
    case ftDateTime: return FieldGroup::Date;
    default: return FieldGroup::Other;
  }
}

Field* FieldOf(DataSource* DS, const std::string& Fld) {
  if (!DS || Fld.empty() || !DS->dataSet()) return nullptr;
  return DS->dataSet()->findField(Fld);
}

}  // namespace

void TDesignTool::SetDisplayFormat(DataSource* DS, const std::string& Fld, int Decimals) {
  Field* f = FieldOf(DS, Fld);
  if (!f) return;
  try {
    switch (GroupOf(f->dataType())) {
      case FieldGroup::Integer: f->setDisplayFormat("###0"); break;
      case FieldGroup::Float: {
        std::string fmt = "#,##0";
        if (Decimals > 0) fmt += "." + std::string(static_cast<std::size_t>(Decimals), '#');
        f->setDisplayFormat(fmt);
        break;
      }
      case FieldGroup::Date: f->setEditMask("99.99.9999"); break;
      case FieldGroup::Other: break;
    }
  } catch (...) {
  }
}

void TDesignTool::ClearEditMask(DataSource* DS, const std::string& Fld) {
  Field* f = FieldOf(DS, Fld);
  if (!f) return;
  try {
    switch (GroupOf(f->dataType())) {
      case FieldGroup::Integer:
      case FieldGroup::Float: f->setDisplayFormat(""); break;
      case FieldGroup::Date: f->setEditMask(""); break;
      case FieldGroup::Other: break;
    }
  } catch (...) {
  }
}

int TDesignTool::GetFieldValPredef(const std::string& FieldName) {
  DataSet* structure = GetHostStructureTable();
  if (!structure || structure->fieldCount() <= 22) return 0;
  const std::string up = rtl::upperCase(FieldName);
  Field* name = structure->findField("NUMECAMP");
  if (!name) return 0;
  if (name->asString() != up && !structure->locate("NumeCamp", {Value(up)})) return 0;
  return structure->fields(22)->asInteger();
}

bool TDesignTool::IndexOfDSDesign(DataSource* DX, int& IndexDS) {
  IndexDS = -1;
  if (!SourceFrm) return false;
  const auto& list = SourceFrm->DSDesignList;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == DX && DX && DX->tag() >= 1 && DX->tag() <= 3) {
      IndexDS = static_cast<int>(i);
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Apply routines

void TDesignTool::ExchangeDataSource(Control* X, int Kind) {
  const bool load = isLoadingFromDisk;
  if (Kind == dkDBGrid) {
    // The grid's row marks a detail grid by its source name; only then does moving past the last row not append.
    const std::string r = XAsString("?", dcDataSource);
    if (auto* g = dynamic_cast<TKalvDBCustomGrid*>(X)) g->SetAutoAppendOnMove(rtl::upperCase(r) != "DSEXTDETAIL");
    if (load) {
      SetDataSourceOf(X, ExtDatasource(dcDataSource, r));
    } else if (DataSource* ds = DataSourceOf(X)) {
      ExtDatasource(dcDataSource, XAsString(ds->name(), dcDataSource));
    }
    return;
  }
  if (load) {
    SetDataSourceOf(X, ExtDatasource(dcDataSource, XAsString("?", dcDataSource)));
  } else if (DataSource* ds = DataSourceOf(X)) {
    ExtDatasource(dcDataSource, XAsString(ds->name(), dcDataSource));
  }
}

void TDesignTool::ExchangeCommon(Control* X, int k) {
  IsCustom = PrepareDOrig(X, k);
  const bool load = isLoadingFromDisk;
  for (int j = FirstDesignValue; j <= LastDesignValue; ++j) {
    if (!DesignApplies(k, j) || !Handles(k, j) || !NotNullFlag(j)) continue;
    if (CustomOnly(k, j) && !IsCustom) continue;
    switch (j) {
      case dcCaption:
        XCaption = XAsString(CaptionOf(X), j);
        if (load) SetCaptionOf(X, XCaption);
        break;
      case dcCaptionVisible:
        XCaptionVisible = XAsBoolean(CaptionVisibleOf(X), j);
        if (load) SetCaptionVisibleOf(X, XCaptionVisible);
        break;
      case dcCentered: {
        auto* t = dynamic_cast<TKalvTouchButton*>(X);
        XCentered = XAsBoolean(t && t->Centered(), j);
        if (load && t) t->SetCentered(XCentered);
        break;
      }
      case dcKind:
        XKind = XAsKind(KindOf(X), j);
        if (load) SetKindOf(X, XKind);
        break;
      case dcTipBulina: {
        auto* t = dynamic_cast<TKalvTouchButton*>(X);
        XTipBulina = XAsInteger(t ? t->TipBulina() : 0, j);
        if (load && t) t->SetTipBulina(XTipBulina);
        break;
      }
      case dcColor:
        XColor = XAsInteger(ColorOf(X), j);
        if (load) SetColorOf(X, XColor);
        break;
      case dcColorSec: {
        auto* t = dynamic_cast<TKalvTabCtrl32*>(X);
        XMiddleColor = XAsInteger(t ? t->MiddleColor() : 0, j);
        if (load && t) t->SetMiddleColor(XMiddleColor);
        break;
      }
      case dcParentColor:
        XParentColor = XAsBoolean(X->parentColor(), j);
        if (load) X->setParentColor(XParentColor);
        break;
      case dcVisible:
        XVisible = XAsBoolean(X->visible(), j);
        if (load) X->setVisible(XVisible);
        break;
      case dcAlign:
        XAlign = XAsAlign(X->align(), j);
        if (load) X->setAlign(XAlign);
        break;
      case dcLeft:
        XLeft = XAsInteger(X->left(), j);
        if (load) X->setLeft(XLeft);
        break;
      case dcTop:
        XTop = XAsInteger(X->top(), j);
        if (load) X->setTop(XTop);
        break;
      case dcWidth:
        XWidth = XAsInteger(X->width(), j);
        if (load) X->setWidth(XWidth);
        break;
      case dcHeight:
        XHeight = XAsInteger(X->height(), j);
        if (load) X->setHeight(XHeight);
        break;
      case dcDataSource: ExchangeDataSource(X, k); break;
      case dcDataField:
        XDatafield = XAsString(DataFieldOf(X), j);
        if (load) {
          auto* combo = dynamic_cast<TKalvDBActiveCombo*>(X);
          if (k == dkDBActiveCombo && combo && combo->dataSource()) {
            // The field's allowed values become the items before the field is bound.
            bool translate = false;
            int readOnly = -1;
            combo->items().setText(GetPredefinedValues(combo->dataSource(), XDatafield, translate, readOnly));
            combo->SetTranslateValue(translate);
            combo->setStyle(readOnly == 1 ? ui::csDropDownList : ui::csDropDown);
          }
          SetDataFieldOf(X, XDatafield);
        }
        break;
      case dcLookupSource: {
        auto* l = dynamic_cast<TKalvDBLookup*>(X);
        if (!l) break;
        if (load) l->SetLookupSource(LookupDatasource(j, XAsString("?", j)));
        else if (DataSource* ls = l->LookupSource()) LookupDatasource(j, XAsString(ls->name(), j));
        break;
      }
      case dcLookupField:
        if (auto* l = dynamic_cast<TKalvDBLookup*>(X)) {
          XLookupField = XAsString(l->LookupField(), j);
          if (load) l->SetLookupField(XLookupField);
        }
        break;
      case dcLookupDisplay:
        if (auto* l = dynamic_cast<TKalvDBLookup*>(X)) {
          XLookupDisplay = XAsString(l->LookupDisplay(), j);
          if (load) l->SetLookupDisplay(XLookupDisplay);
        }
        break;
      case dcTranslateValue:
        XBold = XAsBoolean(IsBoldOf(X), j);
        if (load) SetIsBoldOf(X, XBold);
        break;
      case dcItems:
        XItemsText = XAsText(ItemsOf(X), j);
        if (load) SetItemsOf(X, XItemsText);
        break;
      case dcValues: {
        if (k == dkDBActiveRadioGroup) {
          XValuesText = XAsText(ValuesOf(X), j);
          if (load) SetValuesOf(X, XValuesText);
          break;
        }
        // The lookup and the data-aware glass button keep their action number here.
        const std::string s = XAsString(std::to_string(ImageIndexOf(X)), j);
        if (load) SetImageIndexOf(X, rtl::strToInt(s));
        break;
      }
      case dcInvertDSState:
        XInvertDSState = XAsInvertDSState(X, k, j);
        if (load) {
          SetInvertDSStateOf(X, XInvertDSState);
          if (k == dkDBGlassButton)
            if (DataSource* ds = DataSourceOf(X); ds && ds->dataSet()) {
              const auto st = ds->dataSet()->state();
              const bool editing = st == dsEdit || st == dsInsert || st == dsSetKey;
              X->setEnabled(XInvertDSState ? !editing : editing);
            }
        }
        break;
      default: break;
    }
  }
}

void TDesignTool::FinishRow(Control* X, int Kind, bool Reposition) {
  if (Reposition) RePositionAlignedControl(X, Kind, IsCustom);
  DestTbl->post();
}

void TDesignTool::ApplyKind(Control* X, int Kind, bool Reposition) {
  ExchangeCommon(X, Kind);
  FinishRow(X, Kind, Reposition);
}

void TDesignTool::InitTKalvForm(Control* X) { ApplyKind(X, dkForm, false); }
void TDesignTool::InitTKalvPaintedPanel(Control* X) { ApplyKind(X, dkPaintedPanel); }

void TDesignTool::InitTKalvActiveLabel(Control* X) {
  // On the design surface a label stands as a borderless memo; the bold flag is read from whichever it is.
  ExchangeCommon(X, dkActiveLabel);
  FinishRow(X, dkActiveLabel);
}

void TDesignTool::InitTKalvDBLookup(Control* X) {
  ExchangeCommon(X, dkDBLookup);
  auto* l = dynamic_cast<TKalvDBLookup*>(X);
  if (l && isLoadingFromDisk) {
    const TKalvDBLookupShowOptions textRight =
        LsoBit(lsoShowCaption) | LsoBit(lsoShowText) | LsoBit(lsoTextRight);
    if (SourceFrm && SourceFrm->IsTECfgEditor && l->height() < 30) {
      l->SetLookupShowOptions(textRight);
      l->SetTextToRightWidth(10);
    }
    if (IsCustom) {
      if (l->ImageIndex > 0 && SourceFrm) {
        TKalvDBEditForm* f = SourceFrm;
        l->OnComeback = [f](Component* Sender) { f->Design_LookupComeback(Sender); };
      }
      l->setEnabled(!SetUsedField(l->DataSource(), l->DataField()));
      RegisterPartnerLookup(l);
      l->SetLookupDisplay(AgendaLookupDisplay(l->LookupField(), l->LookupDisplay()));
      if (l->height() < 30) {
        l->SetLookupShowOptions(textRight);
        l->SetTextToRightWidth(l->width() - 10);
      }
    }
  }
  FinishRow(X, dkDBLookup);
}
void TDesignTool::InitTKalvActiveEdit(Control* X) { ApplyKind(X, dkActiveEdit); }

void TDesignTool::InitTKalvDBActiveEdit(Control* X) {
  ExchangeCommon(X, dkDBActiveEdit);
  auto* e = dynamic_cast<TKalvDBActiveEdit*>(X);
  if (IsCustom && e) {
    if (isLoadingFromDisk) {
      e->setReadOnly(SetUsedField(e->dataSource(), e->dataField()));
      SetDisplayFormat(e->dataSource(), e->dataField(), ZECIMALE);
      e->setBorderStyle(ui::bsNone);
    } else {
      ClearEditMask(e->dataSource(), e->dataField());
    }
  }
  FinishRow(X, dkDBActiveEdit);
}
void TDesignTool::InitTKalvGlassButton(Control* X) { ApplyKind(X, dkGlassButton); }

void TDesignTool::InitTKalvTouchButton(Control* X) { ApplyKind(X, dkTouchButton); }
void TDesignTool::InitTKalvNiceButton(Control* X) { ApplyKind(X, dkNiceButton); }

void TDesignTool::InitTKalvButton(Control* X) { ApplyKind(X, dkButton); }

void TDesignTool::InitTKalvDBGlassButton(Control* X) {
  ExchangeCommon(X, dkDBGlassButton);
  if (isLoadingFromDisk && SourceFrm && ImageIndexOf(X) > 0) {
    TKalvDBEditForm* f = SourceFrm;
    X->onClick = [f](Component* Sender) { f->Design_GlassButtonClick(Sender); };
  }
  FinishRow(X, dkDBGlassButton);
}

void TDesignTool::InitTKalvDBTouchButton(Control* X) { ApplyKind(X, dkDBTouchButton); }
void TDesignTool::InitTKalvDBNiceButton(Control* X) { ApplyKind(X, dkDBNiceButton, false); }

void TDesignTool::InitTKalvDBButton(Control* X) { ApplyKind(X, dkDBButton); }
void TDesignTool::InitTKalvRadioGroup(Control* X) { ApplyKind(X, dkRadioGroup); }

void TDesignTool::InitTKalvDBActiveRadioGroup(Control* X) {
  ExchangeCommon(X, dkDBActiveRadioGroup);
  auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(X);
  if (IsCustom && r) {
    if (r->Values().count() == 0) {
      rtl::StringList v;
      for (int i = 1; i <= r->Items().count(); ++i) v.add(std::to_string(i));
      r->SetValues(v);
    }
    // Re-binding makes the group read its field with the values it now has.
    DataSource* ds = r->DataSource();
    r->SetDataSource(nullptr);
    r->SetDataSource(ds);
    r->invalidate();
    if (isLoadingFromDisk) r->setEnabled(!SetUsedField(r->DataSource(), r->DataField()));
  }
  FinishRow(X, dkDBActiveRadioGroup);
}
void TDesignTool::InitTKalvActiveCheckBox(Control* X) { ApplyKind(X, dkActiveCheckBox); }

void TDesignTool::InitTKalvDBActiveCheckBox(Control* X) {
  ExchangeCommon(X, dkDBActiveCheckBox);
  if (auto* c = dynamic_cast<TKalvDBActiveCheckBox*>(X); IsCustom && isLoadingFromDisk && c)
    c->setEnabled(!SetUsedField(c->DataSource(), c->DataField()));
  FinishRow(X, dkDBActiveCheckBox);
}
void TDesignTool::InitTKalvActiveCombo(Control* X) { ApplyKind(X, dkActiveCombo); }

void TDesignTool::InitTKalvDBActiveCombo(Control* X) {
  ExchangeCommon(X, dkDBActiveCombo);
  if (auto* c = dynamic_cast<TKalvDBActiveCombo*>(X); IsCustom && isLoadingFromDisk && c)
    c->setEnabled(!SetUsedField(c->dataSource(), c->dataField()));
  FinishRow(X, dkDBActiveCombo);
}
void TDesignTool::InitTKalvActiveMemo(Control* X) { ApplyKind(X, dkActiveMemo); }

void TDesignTool::InitTKalvDBActiveMemo(Control* X) {
  ExchangeCommon(X, dkDBActiveMemo);
  if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(X); IsCustom && isLoadingFromDisk && m) {
    m->setReadOnly(SetUsedField(m->dataSource(), m->dataField()));
    m->setBorderStyle(ui::bsNone);
  }
  FinishRow(X, dkDBActiveMemo);
}
void TDesignTool::InitTKalvTabCtrl32(Control* X) { ApplyKind(X, dkTabCtrl32); }

void TDesignTool::InitTKalvDBDefNavigatorToolbar(Control* X) { ApplyKind(X, dkDBDefNavigatorToolbar); }

void TDesignTool::InitTKalvDBGrid(Control* X) {
  ExchangeCommon(X, dkDBGrid);
  if (IsCustom && isLoadingFromDisk) SetUsedGridFields(DataSourceOf(X));
  FinishRow(X, dkDBGrid);
  if (!IsCustom || !SourceFrm) return;
  const auto& panels = SourceFrm->PanelAddDel;
  if (std::none_of(panels.begin(), panels.end(), [](auto* p) { return p != nullptr; })) return;
  int p = -1;
  if (!IndexOfDSDesign(DataSourceOf(X), p) || p < 1 || p > 3) return;
  if (SourceFrm->CustomGrids) {
    auto& grids = *SourceFrm->CustomGrids;
    if (grids.size() < static_cast<std::size_t>(p)) grids.resize(static_cast<std::size_t>(p), nullptr);
    grids[static_cast<std::size_t>(p - 1)] = X;
  }
  if (ui::Panel* panel = panels[static_cast<std::size_t>(p - 1)]) {
    panel->setVisible(true);
    panel->setParent(X->parent());
  }
}

void TDesignTool::InitTKalvTabSheet(Control* X) { ApplyKind(X, dkTabSheet, false); }

void TDesignTool::Apply(int Kind, Control* C) {
  try {
    switch (Kind) {
      case dkForm: InitTKalvForm(C); break;
      case dkPaintedPanel: InitTKalvPaintedPanel(C); break;
      case dkActiveLabel: InitTKalvActiveLabel(C); break;
      case dkDBLookup: InitTKalvDBLookup(C); break;
      case dkActiveEdit: InitTKalvActiveEdit(C); break;
      case dkDBActiveEdit: InitTKalvDBActiveEdit(C); break;
      case dkGlassButton: InitTKalvGlassButton(C); break;
      case dkTouchButton: InitTKalvTouchButton(C); break;
      case dkNiceButton: InitTKalvNiceButton(C); break;
      case dkButton: InitTKalvButton(C); break;
      case dkDBGlassButton: InitTKalvDBGlassButton(C); break;
      case dkDBTouchButton: InitTKalvDBTouchButton(C); break;
      case dkDBNiceButton: InitTKalvDBNiceButton(C); break;
      case dkDBButton: InitTKalvDBButton(C); break;
      case dkRadioGroup: InitTKalvRadioGroup(C); break;
      case dkDBActiveRadioGroup: InitTKalvDBActiveRadioGroup(C); break;
      case dkActiveCheckBox: InitTKalvActiveCheckBox(C); break;
      case dkDBActiveCheckBox: InitTKalvDBActiveCheckBox(C); break;
      case dkActiveCombo: InitTKalvActiveCombo(C); break;
      case dkDBActiveCombo: InitTKalvDBActiveCombo(C); break;
      case dkActiveMemo: InitTKalvActiveMemo(C); break;
      case dkDBActiveMemo: InitTKalvDBActiveMemo(C); break;
      case dkTabCtrl32: InitTKalvTabCtrl32(C); break;
      case dkDBDefNavigatorToolbar: InitTKalvDBDefNavigatorToolbar(C); break;
      case dkDBGrid: InitTKalvDBGrid(C); break;
      case dkTabSheet: InitTKalvTabSheet(C); break;
      default: break;
    }
  } catch (...) {
    // The row of a control that failed half-way is not kept.
    if (DestTbl->state() == dsEdit || DestTbl->state() == dsInsert) DestTbl->cancel();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Creators

int MoveHiddenTabsLast(ui::PageControl* Pages) {
  if (!Pages) return 0;
  // The pages are taken before any moves, so that a move does not make the walk skip a page.
  std::vector<ui::TabSheet*> all;
  for (int i = 0; i < Pages->pageCount(); ++i) all.push_back(Pages->pages(i));
  int visible = 0;
  for (ui::TabSheet* p : all)
    if (p->tabVisible())
      ++visible;
    else
      p->setPageIndex(Pages->pageCount() - 1);
  return visible;
}

namespace {

void SetDesignFont(Control* C) {
  C->setParentFont(false);
  C->font().setHeight(-11);
  C->font().setName("Segoe UI");
  if (g_BigFonts && C->font().size() == 8) C->font().setSize(g_BigFontSize);
}

}  // namespace

std::string TDesignTool::UniqueName(const std::string& Pref) { return UniqueComponentName(SourceFrm, Pref); }

ui::WinControl* TDesignTool::GetParentCtrl(Control* X) {
  if (!X) return nullptr;
  if (auto* pc = dynamic_cast<ui::PageControl*>(X)) return pc->activePage();
  if (auto* p = dynamic_cast<ui::Panel*>(X); p && p->tag() != dkDBDefNavigatorToolbar && p->tag() != dkCollapsibleBar)
    return p;
  if (dynamic_cast<ui::Form*>(X) || dynamic_cast<ui::TabSheet*>(X)) return static_cast<ui::WinControl*>(X);
  return X->parent();
}

void TDesignTool::CommonNew(Control* C, Control* D, int Kind, int W, int H, bool Caption) {
  C->setParent(GetParentCtrl(D));
  if (DesignFormOnMouseDown) C->onMouseDown = DesignFormOnMouseDown;
  std::string prefix = "KVZ_";
  if (auto* c = dynamic_cast<TKalvDBDesignable*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvPaintedPanel*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvTabCtrl32*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvActiveLabel*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvActiveEdit*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvActiveMemo*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvActiveCombo*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvCustomCheckBox*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvCustomRadioGroup*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvNiceButton*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvButton*>(C)) prefix = c->Prefix;
  else if (auto* c = dynamic_cast<TKalvDBCustomGrid*>(C)) prefix = c->Prefix.empty() ? "KVZ_DBGrid" : c->Prefix;
  C->setName(UniqueName(prefix));
  if (Caption) SetCaptionOf(C, C->name());
  C->setBounds(10, 10, W, H);
  C->setAlign(ui::alNone);
  C->setAlignWithMargins(false);
  C->setHelpKeyword("New");
  C->setHint("");
  C->setTag(Kind);
}

void TDesignTool::CommonNewSelectedOnClick(Control* C, Control* D, int Kind, int W, int H) {
  // These take the designer's selection on a click instead of a mouse-down handler.
  const auto mouseDown = DesignFormOnMouseDown;
  DesignFormOnMouseDown = {};
  CommonNew(C, D, Kind, W, H, false);
  DesignFormOnMouseDown = mouseDown;
  if (DesignFormSetObjSelected) C->onClick = DesignFormSetObjSelected;
}

void TDesignTool::NewVButton(Control* B, Control* D) {
  B->setParent(GetParentCtrl(D));
  if (DesignFormOnMouseDown) B->onMouseDown = DesignFormOnMouseDown;
  B->setWidth(100);
  B->setHeight(35);
  B->setParentFont(true);
  B->setHelpKeyword("New");
  B->setHint("");
}

void TDesignTool::NewVTouchButton(Control* B, Control* D) {
  NewVButton(B, D);
  auto* t = dynamic_cast<TKalvTouchButton*>(B);
  if (!t) return;
  t->SetMargin(-1);
  t->SetSpacing(-1);
  t->SetButtonLayout(blGlyphLeft);
  t->SetCaptionVisible(true);
  t->SetUseBorderColor(false);
  t->SetUsedBorderColor(rtl::clBlack);
  t->SetTipBulina(1);
  t->SetCaptionOver(false);
  t->SetCentered(false);
  t->SetModalResult(0);
  t->SetKind(mkSagDown);
  t->FaceStatus = 0;
}

void TDesignTool::NewMaskEdit(Control* E, Control* D) {
  E->setParent(GetParentCtrl(D));
  E->setBounds(E->left(), E->top(), 100, 17);
}
void TDesignTool::NewMemo(Control* M, Control* D) {
  M->setParent(GetParentCtrl(D));
  M->setBounds(M->left(), M->top(), 100, 100);
}
void TDesignTool::NewCheckbox(Control* C, Control* D) {
  C->setParent(GetParentCtrl(D));
  C->setBounds(C->left(), C->top(), 100, 18);
}
void TDesignTool::NewCombo(Control* C, Control* D) {
  C->setParent(GetParentCtrl(D));
  C->setBounds(C->left(), C->top(), 100, 21);
}
void TDesignTool::NewRadioGroup(Control* R, Control* D) {
  R->setParent(GetParentCtrl(D));
  R->setBounds(R->left(), R->top(), 100, 50);
}

namespace {
void Announce(TDesignTool& T, Control* C) {
  if (T.DesignFrmAddNewControl) T.DesignFrmAddNewControl(C);
}
}  // namespace

Control* TDesignTool::NewTKalvPaintedPanel(Control* D) {
  auto* p = new TKalvPaintedPanel(SourceFrm);
  CommonNew(p, D, dkPaintedPanel, 100, 50, true);
  p->setParentBackground(false);
  p->setCtl3D(false);
  p->setBevelInner(ui::bvNone);
  p->setBevelOuter(ui::bvNone);
  p->setBorderStyle(ui::bsNone);
  p->setBorderWidth(1);
  p->setParentColor(false);
  p->setColor(0xC0C0C0);
  SetDesignFont(p);
  Announce(*this, p);
  return p;
}

Control* TDesignTool::NewLabel(Control* D) {
  auto* m = new TKalvActiveMemo(SourceFrm);
  m->Prefix = "KVZ_Label";
  CommonNew(m, D, dkActiveLabel, 100, 17, true);
  m->setCtl3D(false);
  m->setBorderStyle(ui::bsNone);
  m->setAlignment(ui::taLeftJustify);
  m->setParentColor(true);
  if (dynamic_cast<ui::Panel*>(D) || dynamic_cast<ui::Form*>(D) || dynamic_cast<ui::TabSheet*>(D))
    m->setColor(D->color());
  m->setParentFont(true);
  Announce(*this, m);
  return m;
}

Control* TDesignTool::NewTKalvActiveLabel(Control* D) {
  auto* l = new TKalvActiveLabel(SourceFrm);
  CommonNew(l, D, dkActiveLabel, 100, 17, true);
  SetDesignFont(l);
  l->setAlignment(ui::taLeftJustify);
  l->setParentColor(true);
  l->setParentFont(true);
  Announce(*this, l);
  return l;
}

Control* TDesignTool::NewTKalvDBLookup(Control* D) {
  auto* l = new TKalvDBLookup(SourceFrm);
  CommonNew(l, D, dkDBLookup, 100, 42, true);
  l->SetEditMode(0);
  l->setAlignWithMargins(true);
  l->setParentFont(true);
  l->SetLookupShowOptions(LsoBit(lsoShowCaption) | LsoBit(lsoShowText) | LsoBit(lsoUsePicture) |
                          LsoBit(lsoTextOnButton));
  l->SetSeparator(";");
  l->SetText("?");
  l->SetTextToRightWidth(90);
  Announce(*this, l);
  return l;
}

Control* TDesignTool::NewTKalvActiveEdit(Control* D) {
  auto* e = new TKalvActiveEdit(SourceFrm);
  NewMaskEdit(e, D);
  CommonNew(e, D, dkActiveEdit, 100, 17, false);
  e->setText(e->name());
  e->setBorderStyle(ui::bsSingle);
  e->setParentColor(true);
  e->setParentFont(true);
  Announce(*this, e);
  return e;
}

Control* TDesignTool::NewTKalvDBActiveEdit(Control* D) {
  auto* e = new TKalvDBActiveEdit(SourceFrm);
  NewMaskEdit(e, D);
  CommonNew(e, D, dkDBActiveEdit, 100, 17, false);
  e->setBorderStyle(ui::bsSingle);
  e->setParentColor(true);
  e->setParentFont(true);
  e->DefaultMonthYear = true;
  Announce(*this, e);
  return e;
}

Control* TDesignTool::NewTKalvGlassButton(Control* D) {
  auto* b = new TKalvGlassButton(SourceFrm);
  NewVTouchButton(b, D);
  CommonNew(b, D, dkGlassButton, 100, 35, true);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvTouchButton(Control* D) {
  auto* b = new TKalvTouchButton(SourceFrm);
  NewVTouchButton(b, D);
  CommonNew(b, D, dkTouchButton, 100, 35, true);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvNiceButton(Control* D) {
  auto* b = new TKalvNiceButton(SourceFrm);
  NewVButton(b, D);
  CommonNew(b, D, dkNiceButton, 100, 35, true);
  b->SetCaptionVisible(true);
  b->SetKind(mkCustom);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvButton(Control* D) {
  auto* b = new TKalvButton(SourceFrm);
  NewVButton(b, D);
  CommonNew(b, D, dkButton, 100, 35, true);
  b->SetMargin(-1);
  b->SetSpacing(-1);
  b->SetButtonLayout(blGlyphLeft);
  b->SetCaptionVisible(true);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvDBGlassButton(Control* D) {
  auto* b = new TKalvDBGlassButton(SourceFrm);
  NewVTouchButton(b, D);
  CommonNew(b, D, dkDBGlassButton, 100, 35, true);
  b->SetInvertDSState(false);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvDBTouchButton(Control* D) {
  auto* b = new TKalvDBTouchButton(SourceFrm);
  NewVTouchButton(b, D);
  CommonNew(b, D, dkDBTouchButton, 100, 35, true);
  b->SetInvertDSState(false);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewInitDBNiceButton(Control* D) {
  auto* b = new TKalvDBNiceButton(SourceFrm);
  NewVButton(b, D);
  CommonNew(b, D, dkDBNiceButton, 100, 35, true);
  b->SetCaptionVisible(true);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvDBButton(Control* D) {
  auto* b = new TKalvDBButton(SourceFrm);
  NewVButton(b, D);
  CommonNew(b, D, dkDBButton, 100, 35, true);
  b->SetMargin(-1);
  b->SetSpacing(-1);
  b->SetButtonLayout(blGlyphLeft);
  b->SetCaptionVisible(true);
  b->SetInvertDSState(false);
  Announce(*this, b);
  return b;
}

Control* TDesignTool::NewTKalvRadioGroup(Control* D) {
  auto* r = new TKalvRadioGroup(SourceFrm);
  NewRadioGroup(r, D);
  CommonNewSelectedOnClick(r, D, dkRadioGroup, 100, 50);
  r->setParentColor(true);
  r->setParentFont(true);
  r->SetColumns(1);
  Announce(*this, r);
  return r;
}

Control* TDesignTool::NewTKalvDBActiveRadioGroup(Control* D) {
  auto* r = new TKalvDBActiveRadioGroup(SourceFrm);
  NewRadioGroup(r, D);
  CommonNewSelectedOnClick(r, D, dkDBActiveRadioGroup, 100, 50);
  r->setParentColor(true);
  r->SetColumns(1);
  Announce(*this, r);
  return r;
}

Control* TDesignTool::NewTKalvActiveCheckBox(Control* D) {
  auto* c = new TKalvActiveCheckBox(SourceFrm);
  NewCheckbox(c, D);
  CommonNew(c, D, dkActiveCheckBox, 100, 18, true);
  c->setParentColor(true);
  c->setParentFont(true);
  Announce(*this, c);
  return c;
}

Control* TDesignTool::NewTKalvDBActiveCheckBox(Control* D) {
  auto* c = new TKalvDBActiveCheckBox(SourceFrm);
  NewCheckbox(c, D);
  CommonNew(c, D, dkDBActiveCheckBox, 100, 18, true);
  c->setParentColor(true);
  c->setParentFont(true);
  c->SetValueUnchecked("0");
  c->SetValueChecked("1");
  Announce(*this, c);
  return c;
}

Control* TDesignTool::NewActiveCombo(Control* D) {
  auto* c = new TKalvActiveCombo(SourceFrm);
  NewCombo(c, D);
  CommonNewSelectedOnClick(c, D, dkActiveCombo, 100, 21);
  c->SkipDrop = true;
  c->setParentColor(true);
  c->setParentFont(true);
  c->items().clear();
  Announce(*this, c);
  return c;
}

Control* TDesignTool::NewTKalvDBActiveCombo(Control* D) {
  auto* c = new TKalvDBActiveCombo(SourceFrm);
  NewCombo(c, D);
  CommonNew(c, D, dkDBActiveCombo, 100, 21, false);
  c->SkipDrop = true;
  c->setParentColor(true);
  c->setParentFont(true);
  c->items().clear();
  c->setStyle(ui::csDropDownList);
  c->SetTranslateValue(true);
  Announce(*this, c);
  return c;
}

Control* TDesignTool::NewTKalvActiveMemo(Control* D) {
  auto* m = new TKalvActiveMemo(SourceFrm);
  NewMemo(m, D);
  CommonNew(m, D, dkActiveMemo, 100, 100, false);
  m->setText(m->name());
  m->setBorderStyle(ui::bsSingle);
  m->setParentColor(true);
  m->setParentFont(true);
  Announce(*this, m);
  return m;
}

Control* TDesignTool::NewTKalvDBActiveMemo(Control* D) {
  auto* m = new TKalvDBActiveMemo(SourceFrm);
  NewMemo(m, D);
  CommonNew(m, D, dkDBActiveMemo, 100, 100, false);
  m->setText(m->name());
  m->setBorderStyle(ui::bsSingle);
  m->setParentColor(true);
  m->setParentFont(true);
  Announce(*this, m);
  return m;
}

Control* TDesignTool::NewTKalvTabCtrl32(Control* D) {
  auto* t = new TKalvTabCtrl32(SourceFrm);
  const auto mouseDown = DesignFormOnMouseDown;
  DesignFormOnMouseDown = {};
  CommonNew(t, D, dkTabCtrl32, 400, 100, false);
  DesignFormOnMouseDown = mouseDown;
  // The tab control goes on D itself and reports the designer's press on mouse-up.
  t->setParent(static_cast<ui::WinControl*>(dynamic_cast<ui::WinControl*>(D) ? D : D->parent()));
  if (DesignFormOnMouseDown) t->onMouseUp = DesignFormOnMouseDown;
  t->SetMiddleColor(0xC0C0C0);
  t->CustomAdded = true;
  Announce(*this, t);
  return t;
}

Control* TDesignTool::NewTKalvDBGrid(Control* D) {
  auto* g = new TKalvDBGrid(SourceFrm);
  CommonNew(g, D, dkDBGrid, 400, 100, false);
  g->setParentColor(true);
  g->setParentFont(true);
  g->SetUseFilter(false);
  g->SetHasRefreshButton(false);
  g->SetGridWorkingMods(0);
  g->setReadOnly(true);
  Announce(*this, g);
  return g;
}

Control* TDesignTool::NewTKalvDBDefNavigatorToolbar(Control* D) {
  const pf::rtl::ClassInfo* info = pf::rtl::getClass(DesignKindClassNames[dkDBDefNavigatorToolbar]);
  if (!info || !info->canCreate()) return nullptr;
  auto* t = dynamic_cast<Control*>(info->create(SourceFrm));
  if (!t) return nullptr;
  CommonNew(t, D, dkDBDefNavigatorToolbar, 152, 66, false);
  t->setParentColor(true);
  Announce(*this, t);
  return t;
}

Control* TDesignTool::NewTKalvTabSheet(Control* D) {
  auto* pages = dynamic_cast<ui::PageControl*>(D);
  if (!pages) return nullptr;
  const int visible = MoveHiddenTabsLast(pages);
  auto* sheet = new TKalvTabSheet(SourceFrm);
  sheet->setParent(pages);
  SetDesignFont(sheet);
  if (DesignFormOnMouseDown) sheet->onMouseDown = DesignFormOnMouseDown;
  sheet->setPageControl(pages);
  sheet->setTabVisible(true);
  sheet->setVisible(true);
  sheet->setEnabled(true);
  if (sheet->pageIndex() != visible) sheet->setPageIndex(visible);
  pages->setActivePage(sheet);
  sheet->setHelpKeyword("New");
  sheet->setName(UniqueName("KVZ_TabSheet"));
  sheet->setCaption(sheet->name());
  sheet->setTag(dkTabSheet);
  return sheet;
}

Control* TDesignTool::Create(int Kind, ui::WinControl* Parent) {
  switch (Kind) {
    case dkPaintedPanel: return NewTKalvPaintedPanel(Parent);
    case dkActiveLabel: return NewTKalvActiveLabel(Parent);
    case dkDBLookup: return NewTKalvDBLookup(Parent);
    case dkActiveEdit: return NewTKalvActiveEdit(Parent);
    case dkDBActiveEdit: return NewTKalvDBActiveEdit(Parent);
    case dkGlassButton: return NewTKalvGlassButton(Parent);
    case dkTouchButton: return NewTKalvTouchButton(Parent);
    case dkNiceButton: return NewTKalvNiceButton(Parent);
    case dkButton: return NewTKalvButton(Parent);
    case dkDBGlassButton: return NewTKalvDBGlassButton(Parent);
    case dkDBTouchButton: return NewTKalvDBTouchButton(Parent);
    case dkDBButton: return NewTKalvDBButton(Parent);
    case dkRadioGroup: return NewTKalvRadioGroup(Parent);
    case dkDBActiveRadioGroup: return NewTKalvDBActiveRadioGroup(Parent);
    case dkActiveCheckBox: return NewTKalvActiveCheckBox(Parent);
    case dkDBActiveCheckBox: return NewTKalvDBActiveCheckBox(Parent);
    case dkActiveCombo: return NewActiveCombo(Parent);
    case dkDBActiveCombo: return NewTKalvDBActiveCombo(Parent);
    case dkActiveMemo: return NewTKalvActiveMemo(Parent);
    case dkDBActiveMemo: return NewTKalvDBActiveMemo(Parent);
    case dkTabCtrl32: return NewTKalvTabCtrl32(Parent);
    case dkDBGrid: return NewTKalvDBGrid(Parent);
    case dkTabSheet: return NewTKalvTabSheet(Parent);
    case dkDBDefNavigatorToolbar: return NewTKalvDBDefNavigatorToolbar(Parent);
    default: return nullptr;  // the form, the data-aware nice button, the collapsible bar: no creator
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Columns of a designed grid

void TDesignTool::CreateGridColums(TKalvDBGrid* FGrid) {
  if (!FGrid) return;
  CallHostGridHook(FGrid);
  FGrid->setReadOnly(false);
  FGrid->setDBOptions(ui::dgTitles | ui::dgIndicator | ui::dgColLines | ui::dgRowLines | ui::dgTabs |
                      ui::dgRowSelect | ui::dgAlwaysShowSelection | ui::dgConfirmDelete);
  auto& cols = FGrid->Columns();
  // Columns that follow the data set's fields give way to the designed ones.
  if (cols.state() == ui::csDefault) {
    cols.clear();
    cols.setState(ui::csCustomized);
  }
  auto add = [&cols]() { return static_cast<TKalvDBColumn*>(cols.add()); };
  TKalvDBColumn* first = add();
  first->setFieldName("Autonumbering");
  first->IsAutonumbering = true;
  first->setReadOnly(true);
  first->setAlignment(ui::taCenter);
  first->title().setCaption("#");
  first->title().setAlignment(ui::taCenter);
  first->setWidth(14);
  first->InvisibleWidth = 14;
  first->setVisible(true);
  first->OldVisible = true;
  first->DynamicWidth = false;
  first->DataType = 0;
  DataSource* ds = FGrid->dataSource();
  if (!ds || !ds->dataSet()) return;
  {
    DataSet* d = ds->dataSet();
    for (int i = 2; i < d->fieldDefs().count(); ++i) {
      const auto& def = d->fieldDefs()[i];
      TKalvDBColumn* c = add();
      c->setReadOnly(false);
      c->title().setCaption(def.name);
      c->title().setAlignment(ui::taCenter);
      c->setFieldName(def.name);
      c->setWidth(50);
      c->InvisibleWidth = 50;
      c->OldVisible = true;
      Field* f = d->findField(def.name);
      switch (GroupOf(def.dataType)) {
        case FieldGroup::Integer:
          c->setAlignment(ui::taRightJustify);
          c->DataType = 1;
          if (f) f->setDisplayFormat("###0");
          break;
        case FieldGroup::Float:
          c->setAlignment(ui::taRightJustify);
          c->DataType = 1;
          if (f) f->setDisplayFormat("#,##0.###");
          break;
        case FieldGroup::Date:
          c->setAlignment(ui::taCenter);
          c->DataType = 2;
          if (f) f->setEditMask("99.99.9999");
          break;
        case FieldGroup::Other: c->setAlignment(ui::taLeftJustify); break;
      }
      CallHostColumnHook(ds, c);
    }
  }
  TKalvDBColumn* sel = add();
  sel->setFieldName("Selectie");
  sel->IsSelector = true;
  sel->setReadOnly(true);
  sel->setExpanded(false);
  sel->setAlignment(ui::taCenter);
  sel->title().setAlignment(ui::taCenter);
  sel->setWidth(14);
  sel->InvisibleWidth = 14;
  sel->setVisible(true);
  sel->OldVisible = true;
  sel->CanSelect = true;
  // The separator's text and title are regular.
  sel->font().setStyle(sel->font().style() & ~ui::FontStyles(ui::fsBold));
  sel->title().font().setStyle(sel->title().font().style() & ~ui::FontStyles(ui::fsBold));
  sel->SetTranslateValue(false);
  sel->SetHidden(false);
  sel->SetUseZebraColor(false);
  sel->IsSecondary = false;
  sel->IsTertiary = false;
  sel->DynamicWidth = false;
  sel->LookupStyle = static_cast<decltype(sel->LookupStyle)>(0);
  sel->Separator = ";";
  sel->DataType = 0;
  sel->Lockable = false;
  sel->LockableCheck = false;
  TKalvDBColumnTitleCtrlProps& button = sel->ButtonProps();
  button.SetActive(true);
  button.Align = ui::alRight;
  button.Left = 0;
  button.Top = 0;
  button.Width = 14;
  button.Height = 10;
  button.Alignment = ui::taRightJustify;
  button.CtrlType = ctctButton;
  button.ShowHint = true;
  button.Hint = "Coloane#SECUNDARE#<F3>";
  button.Enabled = true;
  for (int i = 0; i < cols.count(); ++i)
    if (cols.Item(i)->IsSelector) {
      FGrid->SeparatorMode = smsPrincipale;
      FGrid->SetSeparatorColumn(i);
      break;
    }
  if (SourceFrm) {
    FGrid->InitRunTimeConfig(SourceFrm->SaveName, "", "?");
    FGrid->SetStateDataSource(SourceFrm->MainSource());
  }
}

void TDesignTool::CreateGridColumns(Control* Grid) { CreateGridColums(dynamic_cast<TKalvDBGrid*>(Grid)); }
