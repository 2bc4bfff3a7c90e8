// The object inspector of the runtime designer.

#include "designer/ObjInspector.h"

#include <algorithm>
#include <limits>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBSQLTable.h"
#include "data/KalvDBTables.h"
#include "designer/DesignCnst.h"
#include "designer/InputAlign.h"
#include "designer/KalvEditMemo.h"
#include "dialogs/KalvListDlg.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvWindows.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/propgrid.h"
#include "pf/ui/sqledit.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvMultiLangDlgForms.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace ui = pf::ui;
namespace db = pf::db;
using pf::rtl::Component;
using pf::rtl::Value;
using ui::Control;
using ui::InspectorItem;
using namespace kvz;

namespace {
// The design column the inspector shows as "IsBold".
constexpr int dcIsBold = dcTranslateValue;
}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Pure rules

const std::array<TColor, 49> InspectorPalette = {
    0xC2FAFE, 0xA3DFFF, 0xA5BFFC, 0xDDD9F3, 0xF6F0FD, 0xF7ECED, 0xEAD2DF, 0xF1DAC7, 0xE0E5D6, 0xFBEDD7,
    0xFEF8E9, 0xE8EFD5, 0xBBDFA2, 0xBFF1E6, 0xF2FAF9, 0xC1D8E2, 0xA4F5FD, 0x83C9FE, 0xE3E5A9, 0xC7C2E9,
    0xEEE4FB, 0xEFDDDE, 0xDAB8C9, 0xE5C3AB, 0xCBD2BD, 0xF6DFBF, 0xFDF1D9, 0xD7E2BC, 0x9DC982, 0xA1E5D4,
    0xE7F5F3, 0xA3C0CE, 0x8CF1FC, 0x69B8FE, 0xD9DC92, 0xB5B0E1, 0xE8DAF9, 0xE9D1D2, 0xCDA4B8, 0xDCB195,
    0xBBC3A9, 0xF2D4AC, 0xFCECCC, 0xC9D8A8, 0x85B868, 0x89DCC6, 0xDEF1EF, 0x8BADBE, 0x6C8BED,
};

int InspectorIncrement(int ItemIndex) {
  switch (ItemIndex) {
    case 1: return 2;
    case 2: return 5;
    case 3: return 10;
    case 4: return 20;
    case 5: return 50;
    case 6: return 100;
    default: return 1;
  }
}

std::int32_t CheckedAdd(std::int32_t A, std::int32_t B) {
  std::int32_t r;
  if (__builtin_add_overflow(A, B, &r)) throw pf::rtl::EIntOverflow();
  return r;
}

std::int32_t CheckedSub(std::int32_t A, std::int32_t B) {
  std::int32_t r;
  if (__builtin_sub_overflow(A, B, &r)) throw pf::rtl::EIntOverflow();
  return r;
}

std::vector<std::int32_t> AlignPositions(const std::vector<TAxisBox>& Boxes, const TAxisBox& R, int Mode) {
  std::int32_t v = R.Pos;
  if (Mode == 2) v = CheckedAdd(R.Pos, R.Size);
  else if (Mode == 3) v = CheckedAdd(R.Pos, R.Size / 2);
  std::vector<std::int32_t> out;
  out.reserve(Boxes.size());
  for (const TAxisBox& b : Boxes) {
    if (Mode == 2) out.push_back(CheckedSub(v, b.Size));
    else if (Mode == 3) out.push_back(CheckedSub(v, b.Size / 2));
    else out.push_back(v);
  }
  return out;
}

std::vector<std::int32_t> SpacePositions(const std::vector<TAxisBox>& Boxes, int& First) {
  First = 0;
  const int n = static_cast<int>(Boxes.size());
  if (n < 3) return {};
  std::int32_t minPos = 999999, maxPos = 0, sum = 0;
  int m = 0, M = 0;
  for (int i = 0; i < n; ++i) {
    if (Boxes[i].Pos < minPos) {
      minPos = Boxes[i].Pos;
      m = i;
    }
    if (Boxes[i].Pos > maxPos) {
      maxPos = Boxes[i].Pos;
      M = i;
    }
    sum = CheckedAdd(sum, Boxes[i].Size);
  }
  const std::int32_t gap = CheckedSub(CheckedSub(maxPos, minPos), CheckedSub(sum, Boxes[M].Size)) / (n - 1);
  std::vector<std::int32_t> out(static_cast<size_t>(n));
  out[m] = Boxes[m].Pos;
  int prev = m;
  for (int i = 0; i < n; ++i) {
    if (i == m) continue;
    out[i] = CheckedAdd(CheckedAdd(out[prev], Boxes[prev].Size), gap);
    prev = i;
  }
  First = m;
  return out;
}

std::string KindDisplayName(const std::string& S) {
  size_t start = 0;
  while (start < S.size() && S[start] >= 'a' && S[start] <= 'z') ++start;
  std::string r = S.substr(start);
  if (r.empty()) return S;
  // From the second character up to (not including) the last: a blank before every non-lower-case letter.
  for (size_t i = 1; i + 1 < r.size(); ++i) {
    if (!(r[i] >= 'a' && r[i] <= 'z')) {
      r.insert(i, 1, ' ');
      ++i;
    }
  }
  return r;
}

int LookupSourceTag(const std::string& Text) {
  const std::string up = pf::rtl::upperCase(Text);
  std::string rest;
  if (up.rfind("DCCUST_", 0) == 0) rest = up.substr(7);
  else if (up.rfind("DCDOC_", 0) == 0) rest = up.substr(6);
  else return 0;
  if (rest.empty() || rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoi(rest);
}

void BuiltInLookupProposal(int Number, std::string& KeyField, std::string& DisplayField) {
  if (Number < 1 || Number > 21) throw pf::rtl::ERangeError();
  KeyField = LookupKeyFields[Number];
  DisplayField = LookupDisplayFields[Number];
}

void SplitPredefinedValues(const std::vector<std::string>& Lines, std::vector<std::string>& Items,
                           std::vector<std::string>& Values) {
  Items = Lines;
  for (size_t i = 0; i < Items.size(); ++i) {
    if (Values.size() < i + 1) Values.emplace_back();
    const size_t eq = Items[i].find("==");
    if (eq != std::string::npos) {
      Values[i] = Items[i].substr(0, eq);
      Items[i] = pf::rtl::utf8::left(Items[i].substr(eq + 2), 255);
    } else {
      Values[i] = std::to_string(i);
    }
  }
}

void ClampIntoParent(std::int32_t& Left, std::int32_t& Top, std::int32_t ParentWidth, std::int32_t ParentHeight) {
  Left = std::min(Left, CheckedSub(ParentWidth, 5));
  Top = std::min(Top, CheckedSub(ParentHeight, 5));
}

bool PropertyAppliesToKinds(const std::vector<int>& Kinds, int Column) {
  if (Column < FirstDesignValue || Column > LastDesignValue) throw pf::rtl::ERangeError();
  for (int k : Kinds) {
    if (k < 0 || k >= DesignKindCount) throw pf::rtl::ERangeError();
    if (!DesignApplies(k, Column)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Dialogs

namespace {
const char* const AlignNames[6] = {"None", "Top", "Bottom", "Left", "Right", "Client"};
int AlignIndex(ui::Align a) {
  switch (a) {
    case ui::alTop: return 1;
    case ui::alBottom: return 2;
    case ui::alLeft: return 3;
    case ui::alRight: return 4;
    case ui::alClient: return 5;
    default: return 0;
  }
}

}  // namespace

TObjInspectorDialogs& ObjInspectorDialogs() {
  static TObjInspectorDialogs d = [] {
    TObjInspectorDialogs x;
    x.InputText = [](const std::string& Prompt, std::string& Value) {
      return InputTextDlg("", Prompt, Value, false, false);
    };
    x.InputInteger = [](const std::string& Prompt, std::int32_t& Value, std::int32_t Min, std::int32_t Max) {
      return InputIntegerDlg("", Prompt, Value, Min, Max);
    };
    x.SelectColor = [](TColor Start) { return ShowColorPicker(Start, ""); };
    x.Message = [](const std::string& Msg, const std::string& Caption, TMsgDlgType Kind, TMsgDlgButtons Buttons,
                   TMsgDlgBtn Default) { return ShowKalvMessage(Msg, Caption, Kind, Buttons, Default); };
    x.ChooseFromList = [](const TListChoice& C) {
      TKalvListDlg dlg(nullptr);
      dlg.SetCaption(C.Caption);
      dlg.SetSorted(false);
      dlg.GridFont().setStyle(ui::fsBold);
      dlg.UseColors = C.Colored;
      for (const std::string& item : C.Items) {
        auto* it = new TKalvListDlgItem;
        it->Display = item;
        if (C.Colored) {
          it->BkColor = pf::rtl::clSilver;
          it->FntColor = pf::rtl::clBlack;
          it->FntStyle = ui::fsBold;
        }
        dlg.Add(it);
      }
      dlg.SetVisibleItems(C.VisibleRows);
      dlg.SetSelectedIndex(C.Selected);
      return dlg.Execute(dynamic_cast<ui::WinControl*>(C.Anchor), C.Width);
    };
    x.InputAlign = [](int& Align, ui::Control* Anchor) {
      static const ui::Align aligns[6] = {ui::alNone, ui::alTop, ui::alBottom, ui::alLeft, ui::alRight, ui::alClient};
      ui::Align a = aligns[Align >= 0 && Align < 6 ? Align : 0];
      if (!ExecuteInputAlign(Anchor, a)) return false;
      Align = AlignIndex(a);
      return true;
    };
    x.EditMemo = [](std::string& Text, const std::string& Caption, ui::Control* Anchor, bool FocusBack) {
      // The popup edits a field: a one-row buffer holds the text (a memo field, so no list is cut short).
      db::MemTable buffer;
      buffer.fieldDefs().add("Buf", db::ftMemo);
      buffer.createDataSet();
      buffer.append();
      buffer.fieldByName("Buf").setAsString(Text);
      const ui::Font font = Anchor && Anchor->parentForm() ? Anchor->parentForm()->font() : ui::Font();
      ExecuteEditMemo(Anchor, font, &buffer.fieldByName("Buf"), false, Caption, !FocusBack);
      const std::string edited = buffer.fieldByName("Buf").asString();
      if (edited == Text) return false;
      Text = edited;
      return true;
    };
    return x;
  }();
  return d;
}

void InstallObjInspector() {
  ObjInspectorFactory() = [](IDesignSurface&) -> IObjInspector* { return TFrmObjInspector::Build(); };
}

namespace {

TObjInspectorDialogs& Dlg() { return ObjInspectorDialogs(); }

TMsgResult Say(const std::string& Msg, const std::string& Caption, TMsgDlgType Kind, TMsgDlgButtons Buttons,
               TMsgDlgBtn Default) {
  return Dlg().Message ? Dlg().Message(Msg, Caption, Kind, Buttons, Default) : TMsgResult{};
}

int KindOf(const Control* C) { return C ? static_cast<int>(C->tag()) : -1; }

// The design properties are read and written through the class registry; a class without the property reads
// as empty and ignores writes.
const pf::rtl::PropInfo* Prop(const Component* C, const char* Name) {
  if (!C) return nullptr;
  try {
    return pf::rtl::findProp(*C, Name);
  } catch (const pf::rtl::Exception&) {
    return nullptr;
  }
}
Value GetProp(const Component* C, const char* Name) {
  return Prop(C, Name) ? pf::rtl::getPropValue(*C, Name) : Value();
}
void SetProp(Component* C, const char* Name, const Value& V) {
  if (const auto* p = Prop(C, Name); p && !p->readOnly()) pf::rtl::setPropValue(*C, Name, V);
}
db::DataSource* GetSourceProp(const Component* C, const char* Name) {
  const Value v = GetProp(C, Name);
  if (v.isNull()) return nullptr;
  return dynamic_cast<db::DataSource*>(Component::fromId(static_cast<pf::rtl::Tag>(v.asInt64())));
}
void SetSourceProp(Component* C, const char* Name, db::DataSource* DS) {
  SetProp(C, Name, DS ? Value(static_cast<std::int64_t>(pf::rtl::objectId(DS))) : Value::null());
}
std::string StrProp(const Component* C, const char* Name) {
  const Value v = GetProp(C, Name);
  return v.isNull() ? std::string() : v.asString();
}

std::string AtToLines(const std::string& s) { return pf::rtl::stringReplace(s, "@", "\r\n"); }
std::string LinesToAt(const std::string& s) {
  std::string r = pf::rtl::stringReplace(s, "\r\n", "@");
  return pf::rtl::stringReplace(r, "\n", "@");
}
std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out.push_back(cur);
      cur.clear();
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      cur += s[i];
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}
void SetLines(pf::rtl::StringList& L, const std::vector<std::string>& Lines) {
  L.clear();
  for (const auto& s : Lines) L.add(s);
}
std::vector<std::string> GetLines(const pf::rtl::StringList& L) {
  std::vector<std::string> out;
  for (int i = 0; i < L.count(); ++i) out.push_back(L[i]);
  return out;
}
std::string JoinLines(const pf::rtl::StringList& L) {
  std::string r;
  for (int i = 0; i < L.count(); ++i) {
    if (i) r += "@";
    r += L[i];
  }
  return r;
}

const char* const ActionKindNames[4] = {"Atentionare", "Validare", "Interogare", "Import date"};
const char* const ActionSqlNames[2] = {"SQLite pe memorie", "SQL pe baza de date"};

// The colour of an action kind: palette entry (10 x Tip) mod 48.
TColor ActionColor(int Tip) { return InspectorPalette[static_cast<size_t>(((10 * Tip) % 48 + 48) % 48)]; }

// The name of a data source or connection as the rows show it.
std::string SourceName(db::DataSource* DS) { return DS ? DS->name() : std::string(); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// The window

TFrmObjInspector::TFrmObjInspector(Component* AOwner) : TKalvDBEditForm(AOwner) {
  setTag(KalvNoRecorderTag);
  BuildUi();
}

TFrmObjInspector::~TFrmObjInspector() {
  if (g_ObjInspector == this) g_ObjInspector = nullptr;
  FSelected.clear();
}

TFrmObjInspector* TFrmObjInspector::Build() {
  RegisterKalvDBEditForm();
  if (!pf::rtl::getClass("TFrmObjInspector")) PF_CLASS(TFrmObjInspector, TKalvDBEditForm);
  return TKalvDBEditForm::CreateNew<TFrmObjInspector>(nullptr);
}

namespace {
template <class T>
T* Make(Component* Owner, ui::WinControl* Parent, const char* Name) {
  auto* c = new T(Owner);
  c->setName(Name);
  c->setParent(Parent);
  return c;
}
// Aligned panels keep the order of the places they had: Pos is that place along the aligned edge.
ui::Panel* MakePanel(Component* Owner, ui::WinControl* Parent, const char* Name, ui::Align A, int Size, int Pos = 0) {
  auto* p = Make<ui::Panel>(Owner, Parent, Name);
  p->setBevelOuter(ui::bvNone);
  p->setShowCaption(false);
  p->setParentColor(true);
  if (A == ui::alTop || A == ui::alBottom) p->setBounds(0, Pos, 100, Size);
  else if (A == ui::alLeft || A == ui::alRight) p->setBounds(Pos, 0, Size, 100);
  p->setAlign(A);
  return p;
}
// A button of the bars with its picture from the library (the caption is the picture's accelerator only).
TKalvNiceButton* MakeButton(Component* Owner, ui::WinControl* Parent, const char* Name, const std::string& Caption,
                            const std::string& Hint, ui::Align A, int W, int X = 0, TKalvButtonKind Kind = mkCustom) {
  auto* b = Make<TKalvGlassButton>(Owner, Parent, Name);
  b->SetCaption(Caption);
  if (Kind != mkCustom) {
    b->SetKind(Kind);
    b->SetCaptionVisible(false);
  }
  if (!Hint.empty()) {
    b->setHint(Hint);
    b->setShowHint(true);
  }
  b->setBounds(X, 0, W > 0 ? W : 75, 24);
  b->setAlign(A);
  return b;
}
ui::SpeedButton* MakeSpeed(Component* Owner, ui::WinControl* Parent, const char* Name, const std::string& Caption,
                           const std::string& Hint, int Group, int W, int X) {
  auto* b = Make<ui::SpeedButton>(Owner, Parent, Name);
  b->setCaption(Caption);
  b->setHint(Hint);
  b->setShowHint(true);
  b->setGroupIndex(Group);
  b->setBounds(X, 0, W, 24);
  b->setAlign(ui::alLeft);
  return b;
}
}  // namespace

void TFrmObjInspector::BuildUi() {
  setName("FrmObjInspector");
  setCaption("Object Inspector");
  setClientSize(390, 679);
  setFormStyle(ui::fsStayOnTop);
  setBorderIcons(0);
  setKeyPreview(true);
  font().setName("Segoe UI");
  font().setHeight(-11);
  font().setStyle(ui::fsBold);
  onKeyDown = [this](Component* S, int& Key, ui::ShiftState Shift) { KalvDBEditFormKeyDown(S, Key, Shift); };
  onKeyPress = [this](Component* S, char32_t& Key) { KalvDBEditFormKeyPress(S, Key); };

  auto* title = Make<TKalvTitleBar>(this, this, "KalvTitleBar1");
  title->setAlign(ui::alTop);
  title->SetCaption("Object Inspector");

  // Top bar.
  PTop = MakePanel(this, this, "PTop", ui::alTop, 26, 40);
  // Left to right, then right to left: the place each button had decides its order in the bar.
  ToLeft = MakeButton(this, PTop, "ToLeft", "<", "Snap inspector to the left", ui::alLeft, 22, 0, mkSagLeft);
  BInvisible = MakeSpeed(this, PTop, "BInvisible", "!", "Show/Hide invisible", 2, 24, 30);
  BInvisible->setAllowAllUp(true);
  BSingle = MakeSpeed(this, PTop, "BSingle", "Single select", "Single select", 1, 76, 60);
  BMulti = MakeSpeed(this, PTop, "BMulti", "Multi select", "Multi select", 1, 76, 140);
  BSingle->setDown(true);
  BExt = MakeButton(this, PTop, "BExt", "E", "Structura extensii", ui::alRight, 26, 1000, mkFolder2);
  BAddObj = MakeButton(this, PTop, "BAddObj", "+", "Adauga obiecte noi din structura", ui::alRight, 26, 970, mkPlusAdd);
  BSave = MakeButton(this, PTop, "BSave", "S", "Save design", ui::alRight, 26, 940, mkSave);
  KalvGlassButton1 = MakeButton(this, PTop, "KalvGlassButton1", "M", "Manage design", ui::alRight, 26, 910, mkEdit);
  BClose = MakeButton(this, PTop, "BClose", "X", "", ui::alRight, 26, 880, mkBlueClose);
  ToRight = MakeButton(this, PTop, "ToRight", ">", "Snap inspector to the right", ui::alRight, 22, 850, mkSagRight);
  ToLeft->onClick = [this](Component*) { setLeft(0); };
  ToRight->onClick = [this](Component*) { setLeft(ui::Screen::instance().width() - width()); };
  BInvisible->onClick = [this](Component* S) { BInvisibleClick(S); };
  BSingle->onClick = [this](Component* S) { BSingleClick(S); };
  BMulti->onClick = [this](Component* S) { BSingleClick(S); };
  BClose->onClick = [this](Component* S) { BCloseClick(S); };
  KalvGlassButton1->onClick = [this](Component* S) { KalvGlassButton1Click(S); };
  BSave->onClick = [this](Component* S) { BSaveClick(S); };
  BAddObj->onClick = [this](Component* S) { BAddObjClick(S); };
  BExt->onClick = [this](Component* S) { BExtClick(S); };

  // New objects.
  // Three rows of four: every caption ("LookupButton" the longest) reads whole.
  constexpr int kRows = 3;
  PNewObj = MakePanel(this, this, "PNewObj", ui::alTop, 22 * kRows, 70);
  for (int i = 0; i < 12; ++i) {
    const std::string n = "B" + std::to_string(i + 1);
    auto* b = Make<TKalvGlassButton>(this, PNewObj, n.c_str());
    b->setBounds((i % 4) * 97, (i / 4) * 22, 97, 22);
    b->onClick = [this](Component* S) { B1Click(S); };
    NewObjButtons[static_cast<size_t>(i)] = b;
  }
  PNewObj->onResize = [this](Component*) {
    const int perRow = static_cast<int>(NewObjButtons.size()) / kRows;
    const int w = PNewObj->width() / perRow, h = PNewObj->height() / kRows;
    for (size_t i = 0; i < NewObjButtons.size(); ++i)
      NewObjButtons[i]->setBounds(static_cast<int>(i) % perRow * w, static_cast<int>(i) / perRow * h, w, h);
  };

  // Pages.
  Tab = Make<ui::PageControl>(this, this, "Tab");
  Tab->setAlign(ui::alClient);
  PObj = Make<ui::TabSheet>(this, Tab, "PObj");
  PObj->setPageControl(Tab);
  PObj->setCaption("Controale");
  PAction = Make<ui::TabSheet>(this, Tab, "PAction");
  PAction->setPageControl(Tab);
  PAction->setCaption("Actiuni asociate");
  Tab->onChanging = [this](Component* S, bool& Allow) { TabChanging(S, Allow); };
  BuildControlsPage();
  BuildActionsPage();
  Tab->setActivePage(PObj);
}

void TFrmObjInspector::BuildControlsPage() {
  // Layout commands at the bottom.
  EditCtrlPanel = MakePanel(this, PObj, "EditCtrlPanel", ui::alBottom, 132, 1000);
  eWidth = Make<ui::RadioGroup>(this, EditCtrlPanel, "eWidth");
  eWidth->setCaption("Increment");
  eWidth->setBounds(4, 2, 70, 126);
  for (const char* s : {"1", "2", "5", "10", "20", "50", "100"}) eWidth->items().add(s);
  eWidth->setItemIndex(2);
  auto label = [this](const char* Name, const char* Text, int X, int Y) {
    auto* l = Make<ui::Label>(this, EditCtrlPanel, Name);
    l->setCaption(Text);
    l->setBounds(X, Y, 80, 14);
  };
  label("LMove", "Move", 82, 2);
  label("LSize", "Size", 82, 66);
  auto arrow = [this](const char* Name, TKalvButtonKind Kind, int X, int Y) {
    auto* b = Make<TKalvGlassButton>(this, EditCtrlPanel, Name);
    b->SetKind(Kind);
    b->SetCaptionVisible(false);
    b->setBounds(X, Y, 24, 22);
    return b;
  };
  MoveUp = arrow("MoveUp", mkSagUp, 106, 16);
  MoveLeft = arrow("MoveLeft", mkSagLeft, 82, 38);
  MoveRight = arrow("MoveRight", mkSagRight, 130, 38);
  MoveDown = arrow("MoveDown", mkSagDown, 106, 38);
  Height1 = arrow("Height1", mkSagUp, 106, 80);
  Width1 = arrow("Width1", mkSagLeft, 82, 102);
  Width2 = arrow("Width2", mkSagRight, 130, 102);
  Height2 = arrow("Height2", mkSagDown, 106, 102);
  auto mover = [this](TKalvNiceButton* B, int What, int Sign) {
    B->onClick = [this, What, Sign](Component*) { MoveSelection(What, Sign * Increment()); };
  };
  mover(MoveUp, 0, -1);
  mover(MoveDown, 0, 1);
  mover(MoveLeft, 1, -1);
  mover(MoveRight, 1, 1);
  mover(Height1, 2, -1);
  mover(Height2, 2, 1);
  mover(Width1, 3, -1);
  mover(Width2, 3, 1);
  label("LAlign", "Alignment", 162, 2);
  label("LHoriz", "Horizontal", 162, 16);
  label("LVert", "Vertical", 272, 16);
  struct AlignSpec {
    const char* Name;
    const char* Text;
    int Tag, X, Y;
  };
  const AlignSpec specs[8] = {{"BSt", "left sides", 1, 162, 32},     {"BDr", "right sides", 2, 162, 56},
                              {"BCo", "centers", 3, 162, 80},        {"beo", "space equally", 4, 162, 104},
                              {"bsus", "tops", 11, 272, 32},         {"KalvTouchButton12", "bottoms", 12, 272, 56},
                              {"KalvTouchButton13", "centers", 13, 272, 80}, {"bev", "space equally", 14, 272, 104}};
  for (size_t i = 0; i < 8; ++i) {
    auto* b = Make<TKalvGlassButton>(this, EditCtrlPanel, specs[i].Name);
    b->SetCaption(specs[i].Text);
    b->setTag(specs[i].Tag);
    b->setBounds(specs[i].X, specs[i].Y, 106, 22);
    if (specs[i].Tag == 4) b->onClick = [this](Component* S) { beoClick(S); };
    else if (specs[i].Tag == 14) b->onClick = [this](Component* S) { bevClick(S); };
    else b->onClick = [this](Component* S) { BStClick(S); };
    AlignButtons[i] = b;
  }

  // Controls list at the top.
  PObiecte = MakePanel(this, PObj, "PObiecte", ui::alTop, 200);
  PObiecte->onResize = [this](Component*) { StretchGrids(); };
  PClasa = MakePanel(this, PObiecte, "PClasa", ui::alBottom, 24);
  auto* lc = Make<ui::Label>(this, PClasa, "LClasa");
  lc->setCaption("ClassName:");
  lc->setBounds(4, 5, 70, 14);
  Clasa = Make<ui::Edit>(this, PClasa, "Clasa");
  Clasa->setReadOnly(true);
  Clasa->setBounds(78, 2, 220, 20);
  DsSelect = new db::DataSource(this);
  DsSelect->setName("DsSelect");
  Grid = Make<TKalvDBGrid>(this, PObiecte, "Grid");
  Grid->setAlign(ui::alClient);
  Grid->setDataSource(DsSelect);
  Grid->onEditButtonClick = [this](Component* S) { GridEditButtonClick(S); };
  struct ColSpec {
    const char* Field;
    const char* Title;
    int Width;
    bool Button, ReadOnly;
  };
  // The list changes only through its buttons: a lookup-only cell is one button and takes no typing, and the list
  // is never put in editing by a key or a button on its own.
  DsSelect->setAutoEdit(false);
  for (const ColSpec& c : {ColSpec{"ControlName", "Control", 130, true, false}, ColSpec{"ParentName", "Parent", 110, true, false},
                           ColSpec{"Visible", "Visible", 50, true, false}, ColSpec{"Custom", "Custom", 50, false, true}}) {
    auto* col = static_cast<TKalvDBColumn*>(Grid->columns().add());
    col->setFieldName(c.Field);
    col->title().setCaption(c.Title);
    col->setWidth(c.Width);
    col->setReadOnly(c.ReadOnly);
    col->SetButtonStyle(c.Button ? cbsLookupOnly : cbsNone);
  }
  Splitter1 = Make<ui::Splitter>(this, PObj, "Splitter1");
  Splitter1->setAlign(ui::alNone);
  Splitter1->setBounds(0, 201, 100, 4);
  Splitter1->setAlign(ui::alTop);

  // Property grid.
  PBott = MakePanel(this, PObj, "PBott", ui::alClient, 0);
  ObjectInspector = Make<ui::PropertyGrid>(this, PBott, "ObjectInspector");
  ObjectInspector->setAlign(ui::alClient);
  ObjectInspector->setParentColor(true);
  ObjectInspector->font().setColor(pf::rtl::clBlack);
  ObjectInspector->setDefaultColWidth(150);
  ObjectInspector->onMouseUp = [this](Component* S, ui::MouseButton B, ui::ShiftState Sh, int X, int Y) {
    InspectorMouseUp(S, B, Sh, X, Y);
  };
  BZederi = Make<TKalvNiceButton>(this, PBott, "BZederi");
  BZederi->setBounds(0, 0, 10, 10);
  BZederi->hide();
  BZederi->bringToFront();
}

void TFrmObjInspector::BuildActionsPage() {
  PActBar = MakePanel(this, PAction, "PActBar", ui::alTop, 26);
  btAddA = MakeButton(this, PActBar, "btAddA", "+", "", ui::alLeft, 30, 0, mkPlusAdd);
  BDelA = MakeButton(this, PActBar, "BDelA", "&-", "", ui::alLeft, 30, 40, mkMinusDel);
  btAddA->onClick = [this](Component* S) { btAddAClick(S); };
  BDelA->onClick = [this](Component* S) { BDelAClick(S); };
  DSActions = new db::DataSource(this);
  DSActions->setName("DSActions");
  DSActions->onDataChange = [this](Component*, db::Field* F) {
    if (F && pf::rtl::sameText(F->fieldName(), "Tip")) ActionKindChanged();
    DSActionsDataChange();
  };
  DSActions->onStateChange = [this](Component*) {
    if (Actions() && Actions()->state() == db::dsBrowse) NameActionKinds();
    DSActionsDataChange();
  };
  GAct = Make<TKalvDBGrid>(this, PAction, "GAct");
  GAct->setBounds(0, 30, 100, 220);
  GAct->setAlign(ui::alTop);
  GAct->setDataSource(DSActions);
  GAct->onExit = [this](Component* S) { GActExit(S); };
  // Each row in its action's colour.
  GAct->OnDrawACell = [this](Component*, ui::Canvas& C, const pf::rtl::Rect&, int, ui::Column*, ui::GridDrawState,
                             bool&) {
    db::DataSet* t = Actions();
    if (!t || !t->active() || t->isEmpty()) return;
    const Value tip = t->fieldByName("Tip").value();
    C.brush().setColor(ActionColor(tip.isNull() ? 0 : tip.asInteger()));
  };
  struct ColSpec {
    const char* Field;
    const char* Title;
    int Width;
  };
  {
    // The row number, read only.
    ui::Column* col = GAct->columns().add();
    col->title().setCaption("#");
    col->setWidth(30);
    col->setReadOnly(true);
    col->setAlignment(ui::taCenter);
    if (auto* k = dynamic_cast<TKalvDBColumn*>(col)) k->IsAutonumbering = true;
  }
  for (const ColSpec& c : {ColSpec{"Tip", "Actiune", 110}, ColSpec{"TipSQL", "Tip SQL", 130}, ColSpec{"ID", "ActionID", 70}}) {
    ui::Column* col = GAct->columns().add();
    col->setFieldName(c.Field);
    col->title().setCaption(c.Title);
    col->setWidth(c.Width);
  }
  for (const char* n : ActionKindNames) GAct->columns()[1]->pickList().add(n);
  for (const char* n : ActionSqlNames) GAct->columns()[2]->pickList().add(n);

  PMesaj = MakePanel(this, PAction, "PMesaj", ui::alTop, 70, 250);
  PMesaj->setParentColor(false);
  PMesaj->setColor(0xB2B2B2);
  LMesaj = Make<ui::Label>(this, PMesaj, "LMesaj");
  LMesaj->setAlign(ui::alTop);
  LMesaj->setHeight(14);
  auto* mm = Make<ui::DBMemo>(this, PMesaj, "MMesaj");
  mm->setAlign(ui::alClient);
  mm->setDataSource(DSActions);
  mm->setDataField("MESAJ");
  MMesaj = mm;
  LSQL = MakePanel(this, PAction, "LSQL", ui::alTop, 24, 330);
  LSQL->setShowCaption(true);
  LSQL->setCaption("SQL");
  BTestSQL = MakeButton(this, LSQL, "BTestSQL", "Test SQL", "", ui::alRight, 80);
  BTestSQL->onClick = [this](Component* S) { BTestSQLClick(S); };
  // The SQL text, with SQL colours and the fixed completion list ("/", "?" and "." open it).
  auto* ms = Make<ui::SqlEditor>(this, PAction, "MemoS");
  ms->setAlign(ui::alClient);
  ms->setHighlighter(ui::shOracleSql);
  ms->setDataSource(DSActions);
  ms->setDataField("SQLite");
  ms->onEnter = [this](Component* S) { MemoSEnter(S); };
  MemoS = ms;
  auto* completion = new ui::CompletionProposal(this);
  completion->setName("SQLCompletion");
  for (const char* entry : {"Select", "From", "Where", "Left join", "Inner join", "Outer join", "join", "Order by",
                            "Group by", "Extract(Year from Sysdate)", "Extract(Month from Sysdate)",
                            "12*Extract(Year from Sysdate)+Extract(Month from Sysdate)"})
    completion->itemList().add(entry);
  completion->setTriggerChars("/?.");
  completion->setEndOfTokenChars("()[]. ");
  completion->setEditor(ms);
}

void TFrmObjInspector::SetDesignFrm(IDesignSurface* Surface) {
  DesignForm = Surface;
  if (!Surface) return;
  if (!FCurrent) FCurrent = Surface->SurfaceForm();
  if (db::MemTable* t = Surface->ControlsTable()) {
    t->setTag(9999);
    DsSelect->setDataSet(t);
    if (db::Field* v = t->findField("Visible")) {
      v->onGetText = [](db::Field* F, std::string& Text, bool) {
        Text = F->value().isNull() ? "" : F->value().asInteger() == 0 ? "No" : "Yes";
      };
    }
    if (db::Field* c = t->findField("Custom")) {
      c->onGetText = [](db::Field* F, std::string& Text, bool) {
        Text = F->value().isNull() ? "" : F->value().asInteger() == 0 ? "No" : "Yes";
      };
    }
  }
  if (db::DataSet* a = Surface->ActionsTable()) {
    DSActions->setDataSet(a);
    NameActionKinds();
  }
  StretchGrids();
}

// The kind columns show and take names; a reopened table has new fields, so this runs again after every open.
void TFrmObjInspector::NameActionKinds() {
  db::DataSet* a = Actions();
  if (!a || !a->active()) return;
  auto mapped = [](const char* const* Names, int Count) {
    return [Names, Count](db::Field* F, std::string& Text, bool) {
      const Value v = F->value();
      const int i = v.isNull() ? 0 : v.asInteger();
      Text = i >= 1 && i <= Count ? Names[i - 1] : (v.isNull() ? "" : v.asString());
    };
  };
  auto parsed = [](const char* const* Names, int Count) {
    return [Names, Count](db::Field* F, const std::string& Text) {
      for (int i = 0; i < Count; ++i)
        if (Text == Names[i]) {
          F->setValue(i + 1);
          return;
        }
      F->setValue(pf::rtl::strToIntDef(Text, 0));
    };
  };
  if (db::Field* f = a->findField("Tip")) {
    f->onGetText = mapped(ActionKindNames, 4);
    f->onSetText = parsed(ActionKindNames, 4);
  }
  if (db::Field* f = a->findField("TipSQL")) {
    f->onGetText = mapped(ActionSqlNames, 2);
    f->onSetText = parsed(ActionSqlNames, 2);
  }
}

void TFrmObjInspector::StretchGrids() {
  auto stretch = [](TKalvDBGrid* G) {
    if (!G || G->columns().count() == 0) return;
    int used = 0;
    for (int i = 0; i + 1 < G->columns().count(); ++i) used += G->columns()[i]->width();
    const int last = G->clientWidth() - used - 14;
    if (last > 30) G->columns()[G->columns().count() - 1]->setWidth(last);
  };
  stretch(Grid);
  stretch(GAct);
}

db::MemTable* TFrmObjInspector::Controls() const { return DesignForm ? DesignForm->ControlsTable() : nullptr; }
db::DataSet* TFrmObjInspector::Actions() const { return DesignForm ? DesignForm->ActionsTable() : nullptr; }

void TFrmObjInspector::doShow() {
  g_SingleSelect = BSingle->down();
  EditCtrlPanel->setVisible(true);
  InModify = SkipChanges = Salvat = false;
  setHeight(std::max(300, ui::Screen::instance().height() - top() - 100));
  bool mayExport = false;
  try {
    mayExport = CheckRightBits("EXPORTCFGMACH", "@", 1);
  } catch (const std::exception&) {
    mayExport = false;
  }
  KalvGlassButton1->setEnabled(mayExport);
  Tab->setActivePage(PAction);
  StretchGrids();
  Tab->setActivePage(PObj);
  StretchGrids();
  static const char* const captions[12] = {"Panel", "Label", "Edit", "Memo", "LookupButton", "Button",
                                           "RadioGroup", "CheckBox", "ComboBox", "Grid", "Tab", "TabSheet"};
  static const int kinds[12] = {1, 2, 5, 21, 3, 10, 15, 17, 19, 24, 22, 25};
  for (size_t i = 0; i < 12; ++i) {
    TKalvNiceButton* b = NewObjButtons[i];
    b->SetCaption(captions[i]);
    b->setTag(kinds[i]);
    b->font().setColor(InspectorPalette[(5 * i) % 48]);
    b->setHint(std::string("#New object:##[ ") + captions[i] + " ]#");
    b->setShowHint(true);
  }
  TKalvDBEditForm::doShow();
}

void TFrmObjInspector::ReadChild() { PObiecte->setHeight(LoadInteger("PObiecte_Height", PObiecte->height())); }
void TFrmObjInspector::WriteChild() { SaveInteger("PObiecte_Height", PObiecte->height(), -1); }

// ---------------------------------------------------------------------------------------------------------------
// Inspecting and selecting

void TFrmObjInspector::InspectObj(Control* C) {
  FCurrent = C;
  const int kind = KindOf(C);
  if (C) Clasa->setText(kind >= 0 && kind < DesignKindCount ? DesignKindClassNames[kind] : C->className());
  ClearGridFilters();
  FindRow(C);
  DoInspect();
}

void TFrmObjInspector::ClearObj() {
  Clasa->setText("?");
  iLeft = iTop = iWidth = iHeight = iDataSource = IField = iLookupSource = ILookupField = ILookupDisplay =
      IParentColor = nullptr;
  ObjectInspector->clear();
}

void TFrmObjInspector::ClearGridFilters() {
  if (Grid && Grid->FilterGrid()) Grid->CalcelAllFilters();
}

bool TFrmObjInspector::FindRow(Control* C) {
  db::MemTable* t = Controls();
  if (!t || !C || !t->active()) return false;
  return t->locate("ControlName", Value(C->name()), db::loCaseInsensitive);
}

bool TFrmObjInspector::IsCustom(Control* C) const { return C && C->helpKeyword() == "New"; }

void TFrmObjInspector::SelectParent() {
  if (!FCurrent || !DesignForm || FCurrent == DesignForm->SurfaceForm()) return;
  Control* p = FCurrent->parent();
  if (!p) return;
  if (auto* sheet = dynamic_cast<ui::TabSheet*>(p); sheet && sheet->pageControl()) p = sheet->pageControl();
  DesignForm->SetObjSelected(p);
}

void TFrmObjInspector::SincronInspect(Control* C) {
  if (!C) return;
  if (iLeft) iLeft->setValue(std::to_string(C->left()));
  if (iTop) iTop->setValue(std::to_string(C->top()));
  if (iWidth) iWidth->setValue(std::to_string(C->width()));
  if (iHeight) iHeight->setValue(std::to_string(C->height()));
}

void TFrmObjInspector::SincronSize(int Width, int Height) {
  if (iWidth) iWidth->setValue(std::to_string(Width));
  if (iHeight) iHeight->setValue(std::to_string(Height));
}

void TFrmObjInspector::BSingleClick(Component*) {
  const bool wasSingle = g_SingleSelect;
  g_SingleSelect = BSingle->down();
  if (g_SingleSelect && !wasSingle) {
    for (Control* c : FSelected)
      if (DesignForm) DesignForm->SwitchSelected(0, c);
    FCurrent = FSelected.empty() ? (DesignForm ? DesignForm->SurfaceForm() : FCurrent) : FSelected.front();
    FSelected.clear();
    if (DesignForm && FCurrent) DesignForm->SwitchSelected(1, FCurrent);
  } else if (!g_SingleSelect && wasSingle) {
    if (FCurrent) FSelected.push_back(FCurrent);
  }
  DoInspect();
}

void TFrmObjInspector::SetSelectMode(bool Single) {
  (Single ? BSingle : BMulti)->setDown(true);
  BSingleClick(Single ? BSingle : BMulti);
}

bool TFrmObjInspector::SwitchToSingleSelect() {
  if (!g_SingleSelect) SetSelectMode(true);
  return g_SingleSelect;
}

bool TFrmObjInspector::SwitchToMultiSelect() {
  if (g_SingleSelect) SetSelectMode(false);
  return !g_SingleSelect;
}

Control* TFrmObjInspector::ReferenceControl() const {
  return g_SingleSelect || FSelected.empty() ? FCurrent : FSelected.front();
}

int TFrmObjInspector::Increment() const { return InspectorIncrement(eWidth->itemIndex()); }

void TFrmObjInspector::MoveSelection(int What, std::int32_t Step) {
  if (InModify) return;
  db::MemTable* t = Controls();
  if (t) t->disableControls();
  InModify = true;
  struct Done {
    TFrmObjInspector* f;
    db::MemTable* t;
    ~Done() {
      if (t) t->enableControls();
      f->InModify = false;
    }
  } done{this, t};
  std::vector<Control*> list = g_SingleSelect ? std::vector<Control*>{FCurrent} : FSelected;
  for (Control* c : list) {
    if (!c) continue;
    if (DesignForm) DesignForm->SwitchSelected(0, c);
    switch (What) {
      case 0: c->setTop(CheckedAdd(c->top(), Step)); break;
      case 1: c->setLeft(CheckedAdd(c->left(), Step)); break;
      case 2: c->setHeight(CheckedAdd(c->height(), Step)); break;
      default: c->setWidth(CheckedAdd(c->width(), Step)); break;
    }
    if (DesignForm) DesignForm->SwitchSelected(1, c);
  }
}

void TFrmObjInspector::BStClick(Component* Sender) {
  if (FSelected.size() < 2 || !Sender) return;
  const int tag = static_cast<int>(Sender->tag());
  const bool vertical = tag > 10;
  const int mode = vertical ? tag - 10 : tag;
  Control* r = ReferenceControl();
  if (!r || mode < 1 || mode > 3) return;
  auto box = [vertical](Control* c) {
    return vertical ? TAxisBox{c->top(), c->height()} : TAxisBox{c->left(), c->width()};
  };
  std::vector<TAxisBox> boxes;
  for (Control* c : FSelected) boxes.push_back(box(c));
  const std::vector<std::int32_t> pos = AlignPositions(boxes, box(r), mode);
  for (size_t i = 0; i < FSelected.size(); ++i) {
    Control* c = FSelected[i];
    if (DesignForm) DesignForm->SwitchSelected(0, c);
    if (vertical) c->setTop(pos[i]);
    else c->setLeft(pos[i]);
    if (DesignForm) DesignForm->SwitchSelected(1, c);
  }
}

namespace {
void SpaceEqually(std::vector<Control*>& List, IDesignSurface* Surface, bool Vertical) {
  std::vector<TAxisBox> boxes;
  for (Control* c : List) boxes.push_back(Vertical ? TAxisBox{c->top(), c->height()} : TAxisBox{c->left(), c->width()});
  int first = 0;
  const std::vector<std::int32_t> pos = SpacePositions(boxes, first);
  if (pos.empty()) return;
  List[static_cast<size_t>(first)]->bringToFront();
  for (size_t i = 0; i < List.size(); ++i) {
    if (static_cast<int>(i) == first) continue;
    Control* c = List[i];
    if (Surface) Surface->SwitchSelected(0, c);
    if (Vertical) c->setTop(pos[i]);
    else c->setLeft(pos[i]);
    if (Surface) Surface->SwitchSelected(1, c);
  }
}
}  // namespace

void TFrmObjInspector::beoClick(Component*) { SpaceEqually(FSelected, DesignForm, false); }
void TFrmObjInspector::bevClick(Component*) { SpaceEqually(FSelected, DesignForm, true); }

// ---------------------------------------------------------------------------------------------------------------
// Keys

bool TFrmObjInspector::EditorHasFocus() const {
  ui::WinControl* f = ui::Screen::instance().activeControl();
  if (!f) f = activeControl();
  return f && (f == MemoS || f == MMesaj);
}

void TFrmObjInspector::KeyDown(int& Key, ui::ShiftState Shift) { KalvDBEditFormKeyDown(this, Key, Shift); }

void TFrmObjInspector::KalvDBEditFormKeyDown(Component* Sender, int& Key, ui::ShiftState Shift) {
  if (EditorHasFocus()) return;
  if (Key == ui::VK_F3) {
    Key = 0;
    return;
  }
  if (Key == ui::VK_DELETE) {
    if (DesignForm && FCurrent == DesignForm->SurfaceForm()) {
      Key = 0;
      return;
    }
    ui::WinControl* f = ui::Screen::instance().activeControl();
    for (ui::WinControl* p = f; p; p = p->parent())
      if (p == PBott) return;  // the property grid's own keys
    DeleteSelected(Sender);
    Key = 0;
    return;
  }
  const bool arrow = Key == ui::VK_LEFT || Key == ui::VK_UP || Key == ui::VK_RIGHT || Key == ui::VK_DOWN;
  if (!arrow) return;
  const int inc = Increment();
  if (Shift & ui::ssCtrl) {
    if (Key == ui::VK_LEFT) MoveSelection(1, -inc);
    else if (Key == ui::VK_UP) MoveSelection(0, -inc);
    else if (Key == ui::VK_RIGHT) MoveSelection(1, inc);
    else MoveSelection(0, inc);
    Key = 0;
  } else if (Shift & ui::ssShift) {
    if (Key == ui::VK_LEFT) MoveSelection(3, -inc);
    else if (Key == ui::VK_UP) MoveSelection(2, -inc);
    else if (Key == ui::VK_RIGHT) MoveSelection(3, inc);
    else MoveSelection(2, inc);
    Key = 0;
  }
}

void TFrmObjInspector::KalvDBEditFormKeyPress(Component*, char32_t& Key) {
  if (Key != 27 || EditorHasFocus()) return;
  Key = 0;
  if (g_NextObjectKind != 0) {
    g_NextObjectKind = 0;
    ui::Screen::instance().setCursor(ui::crDefault);
    return;
  }
  SelectParent();
  if (DesignForm) DesignForm->DiscardRubberBand(FCurrent);
}

void TFrmObjInspector::EscapePressed() { SelectParent(); }

// ---------------------------------------------------------------------------------------------------------------
// Commands

void TFrmObjInspector::B1Click(Component* Sender) {
  SwitchToSingleSelect();
  g_NextObjectKind = Sender ? static_cast<std::int32_t>(Sender->tag()) : 0;
  if (DesignForm && FCurrent) DesignForm->SwitchSelected(0, FCurrent);
  ui::Screen::instance().setCursor(ui::crDrag);
}

void TFrmObjInspector::BAddObjClick(Component*) {
  Salvat = true;
  const bool was = BInvisible->down();
  if (was) SetInvisibleMode(false);
  struct Restore {
    TFrmObjInspector* f;
    bool was;
    ~Restore() {
      f->BInvisible->setDown(was);
      f->ShowInvisiblePass();
    }
  } restore{this, was};
  if (DesignForm) {
    if (g_SingleSelect) {
      if (FCurrent) DesignForm->SwitchSelected(0, FCurrent);
    } else {
      for (Control* c : FSelected) DesignForm->SwitchSelected(0, c);
    }
  }
  g_NextObjectKind = 255;
  ui::Screen::instance().setCursor(ui::crDrag);
}

bool TFrmObjInspector::ShowInvisible() const { return BInvisible && BInvisible->down(); }

void TFrmObjInspector::SetInvisibleMode(bool Down) {
  BInvisible->setDown(Down);
  ShowInvisiblePass();
}

void TFrmObjInspector::BInvisibleClick(Component*) {
  if (!BInvisible->down()) SelectParent();
  ShowInvisiblePass();
}

void TFrmObjInspector::ShowInvisiblePass() {
  db::MemTable* t = Controls();
  if (!t || !t->active()) return;
  t->disableControls();
  const db::Bookmark here = t->getBookmark();
  struct Done {
    db::MemTable* t;
    db::Bookmark b;
    ~Done() {
      try {
        if (t->bookmarkValid(b)) t->gotoBookmark(b);
      } catch (...) {
      }
      t->enableControls();
    }
  } done{t, here};
  t->last();
  while (!t->bof()) {
    if (t->fieldByName("Visible").value().asInteger() == 0) {
      auto* c = dynamic_cast<Control*>(Component::fromId(static_cast<pf::rtl::Tag>(t->fieldByName("Control").value().asInt64())));
      if (c) ResolveInvisible(c, false);
    }
    t->prior();
  }
}

void TFrmObjInspector::ResolveInvisible(Control* C, bool IsVisible) {
  if (!C) return;
  const bool down = ShowInvisible();
  C->setVisible(IsVisible || down);
  if (DesignForm) DesignForm->SetInvisibleMark(C, !IsVisible && down);
}

void TFrmObjInspector::Save() { BSaveClick(BSave); }

void TFrmObjInspector::BSaveClick(Component*) {
  const bool was = BInvisible->down();
  if (was) SetInvisibleMode(false);
  struct Restore {
    TFrmObjInspector* f;
    bool was;
    ~Restore() {
      f->BInvisible->setDown(was);
      f->ShowInvisiblePass();
    }
  } restore{this, was};
  if (DesignForm) DesignForm->SaveDesign();
  // Only a save that went through counts: a failed one leaves the old design, so there is nothing to reload.
  Salvat = true;
}

void TFrmObjInspector::BCloseClick(Component*) {
  if (!DesignForm) {
    close();
    return;
  }
  DesignForm->SetModificat(Salvat);
  if (Salvat) TKalvDBEditForm::MesajReload();
  if (ui::Form* s = DesignForm->SurfaceForm()) {
    for (Component* c : std::vector<Component*>(s->componentList())) {
      try {
        if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(c)) e->setText("");
        else if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(c)) m->lines().clear();
      } catch (...) {
        // what the substitutes show does not matter any more
      }
    }
  }
  DesignForm->CloseDesigner();
}

void TFrmObjInspector::KalvGlassButton1Click(Component*) {
  auto* main = dynamic_cast<TKalvMainWnd*>(ui::application().mainForm());
  if (main && DesignForm) main->ExportDesignToUsers(DesignForm->EditedForm(), nullptr, nullptr, false);
}

void TFrmObjInspector::BExtClick(Component*) {
  if (!DesignForm || DesignForm->TipDoc() == 0) return;
  BExt->setTag(DesignForm->TipDoc());
  CallHostExtensionsHook(BExt);
}

// ---------------------------------------------------------------------------------------------------------------
// Property grid

std::vector<Control*> TFrmObjInspector::Targets() const {
  if (g_SingleSelect) return FCurrent ? std::vector<Control*>{FCurrent} : std::vector<Control*>{};
  return FSelected;
}

Control* TFrmObjInspector::InspectedControl() const {
  if (g_SingleSelect) return FCurrent;
  return FSelected.empty() ? nullptr : FSelected.front();
}

bool TFrmObjInspector::PropertyApplies(int Column) const {
  std::vector<int> kinds;
  if (g_SingleSelect) kinds.push_back(KindOf(FCurrent));
  else
    for (Control* c : FSelected) kinds.push_back(KindOf(c));
  return PropertyAppliesToKinds(kinds, Column);
}

std::string TFrmObjInspector::GetCaptionByKind(Control* C) {
  switch (KindOf(C)) {
    case 0: case 1: case 9: case 17: return C->text();
    case 2:
      if (auto* m = dynamic_cast<TKalvActiveMemo*>(C)) return m->Caption();
      return C->text();
    case 3: case 6: case 7: case 8: case 10: case 11:
      if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) return b->Caption();
      return C->text();
    case 22:
      if (auto* p = dynamic_cast<ui::PageControl*>(C); p && p->activePage()) return p->activePage()->caption();
      return {};
    default: return {};
  }
}

void TFrmObjInspector::SetCaptionByKind(Control* C, const std::string& Text) {
  switch (KindOf(C)) {
    case 0: case 1: case 9: case 17: C->setText(Text); break;
    case 2:
      if (auto* m = dynamic_cast<TKalvActiveMemo*>(C)) m->SetCaption(Text);
      break;
    case 3: case 6: case 7: case 8: case 10: case 11:
      if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) b->SetCaption(Text);
      break;
    case 22:
      if (auto* p = dynamic_cast<ui::PageControl*>(C); p && p->activePage()) p->activePage()->setCaption(Text);
      break;
    default: break;
  }
}

namespace {
bool BoldKind(int k) { return k == 2 || k == 4 || k == 5 || k == 6 || k == 7 || k == 10 || k == 11 || (k >= 14 && k <= 21); }
}  // namespace

bool TFrmObjInspector::GetIsBold(Control* C) {
  if (!BoldKind(KindOf(C))) return false;
  if (auto* m = dynamic_cast<TKalvActiveMemo*>(C)) return m->IsBold();
  if (auto* e = dynamic_cast<TKalvActiveEdit*>(C)) return e->IsBold();
  if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(C)) return e->IsBold();
  if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) return b->IsBold();
  if (auto* r = dynamic_cast<TKalvCustomRadioGroup*>(C)) return r->IsBold();
  if (auto* c = dynamic_cast<TKalvCustomCheckBox*>(C)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvActiveCombo*>(C)) return c->IsBold();
  if (auto* c = dynamic_cast<TKalvDBActiveCombo*>(C)) return c->IsBold();
  if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(C)) return m->IsBold();
  return false;
}

void TFrmObjInspector::ApplyIsBold(Control* C, bool Bold) {
  if (!BoldKind(KindOf(C))) return;
  if (auto* m = dynamic_cast<TKalvActiveMemo*>(C)) m->SetIsBold(Bold);
  else if (auto* e = dynamic_cast<TKalvActiveEdit*>(C)) e->SetIsBold(Bold);
  else if (auto* e = dynamic_cast<TKalvDBActiveEdit*>(C)) e->SetIsBold(Bold);
  else if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) b->SetIsBold(Bold);
  else if (auto* r = dynamic_cast<TKalvCustomRadioGroup*>(C)) r->SetIsBold(Bold);
  else if (auto* c = dynamic_cast<TKalvCustomCheckBox*>(C)) c->SetIsBold(Bold);
  else if (auto* c = dynamic_cast<TKalvActiveCombo*>(C)) c->SetIsBold(Bold);
  else if (auto* c = dynamic_cast<TKalvDBActiveCombo*>(C)) c->SetIsBold(Bold);
  else if (auto* m = dynamic_cast<TKalvDBActiveMemo*>(C)) m->SetIsBold(Bold);
}

namespace {
// The name of a button's kind as the Kind row shows it before the user picks one.
std::string KindRowText(Control* C) {
  const int k = KindOf(C);
  if (k == 6 || k == 7 || k == 10 || k == 11) {
    if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) {
      const auto& names = ButtonKindNames();
      return static_cast<size_t>(b->Kind()) < names.size() ? names[b->Kind()] : std::string();
    }
  } else if (k == 8 || k == 9) {
    TKalvButtonKind kind = mkCustom;
    if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) kind = b->Kind();
    else if (auto* p = dynamic_cast<TKalvButton*>(C)) kind = p->Kind();
    else return {};
    return HasKindRow(kind) ? BtnKindInfo[kind].Name : std::string();
  }
  return {};
}
}  // namespace

void TFrmObjInspector::AddRow(const char* Caption, int Column, int Style, const Value& V,
                              void (TFrmObjInspector::*Handler)(InspectorItem&), InspectorItem** Keep) {
  if (Column >= 0 && !PropertyApplies(Column)) return;
  InspectorItem& it = ObjectInspector->add(Caption, static_cast<ui::InspectorItemStyle>(Style), V);
  it.data = InspectedControl();
  if (Handler) it.onChange = [this, Handler](InspectorItem& I) { (this->*Handler)(I); };
  if (Keep) *Keep = &it;
}

void TFrmObjInspector::DoInspect() {
  iLeft = iTop = iWidth = iHeight = iDataSource = IField = iLookupSource = ILookupField = ILookupDisplay =
      IParentColor = nullptr;
  ObjectInspector->clear();
  Control* C = InspectedControl();
  if (!C) return;
  const bool custom = IsCustom(FCurrent);
  auto num = [](const Value& v) { return v.isNull() ? std::string() : std::to_string(v.asInt64()); };
  if (g_SingleSelect) AddRow("Name", -1, ui::iiButton, C->name(), nullptr);
  AddRow("Caption", dcCaption, ui::iiButton, GetCaptionByKind(C), &TFrmObjInspector::TextItemChange);
  AddRow("Left", dcLeft, ui::iiButton, std::to_string(C->left()), &TFrmObjInspector::TextItemChange, &iLeft);
  AddRow("Top", dcTop, ui::iiButton, std::to_string(C->top()), &TFrmObjInspector::TextItemChange, &iTop);
  AddRow("Width", dcWidth, ui::iiButton, std::to_string(C->width()), &TFrmObjInspector::TextItemChange, &iWidth);
  AddRow("Height", dcHeight, ui::iiButton, std::to_string(C->height()), &TFrmObjInspector::TextItemChange, &iHeight);
  if (!ShowInvisible())
    AddRow("Visible", dcVisible, ui::iiBoolean, GetProp(C, "Visible").isNull() ? Value(false) : Value(GetProp(C, "Visible").asBool()),
           &TFrmObjInspector::BooleanItemChange);
  AddRow("Color", dcColor, ui::iiButton, num(GetProp(C, "Color")), &TFrmObjInspector::TextItemChange);
  AddRow("ParentColor", dcParentColor, ui::iiBoolean, GetProp(C, "ParentColor").isNull() ? false : GetProp(C, "ParentColor").asBool(),
         &TFrmObjInspector::BooleanItemChange, &IParentColor);
  AddRow("Align", dcAlign, ui::iiButton, AlignNames[AlignIndex(C->align())], &TFrmObjInspector::TextItemChange);
  AddRow("MiddleColor", dcColorSec, ui::iiButton, num(GetProp(C, "MiddleColor")), &TFrmObjInspector::TextItemChange);
  auto boolProp = [&](const char* Name) { const Value v = GetProp(C, Name); return v.isNull() ? false : v.asBool(); };
  AddRow("CaptionVisible", dcCaptionVisible, ui::iiBoolean, boolProp("CaptionVisible"), &TFrmObjInspector::BooleanItemChange);
  AddRow("Centered", dcCentered, ui::iiBoolean, boolProp("Centered"), &TFrmObjInspector::BooleanItemChange);
  AddRow("IsBold", dcIsBold, ui::iiButton, GetIsBold(C) ? "Yes" : "No", &TFrmObjInspector::TextItemChange);
  InspectorItem* kindRow = nullptr;
  AddRow("Kind", dcKind, ui::iiSelection, KindRowText(C), &TFrmObjInspector::PositionItemChange, &kindRow);
  if (kindRow) {
    kindRow->onGetItems = [](InspectorItem& It, std::vector<std::string>& Items) {
      const auto* p = Prop(It.data, "Kind");
      if (!p) return;
      for (const auto& n : p->enumNames) Items.push_back(KindDisplayName(n));
    };
    kindRow->onGetItemIndex = [](InspectorItem& It) {
      const auto* p = Prop(It.data, "Kind");
      if (!p) return -1;
      for (size_t i = 0; i < p->enumNames.size(); ++i)
        if (p->enumNames[i] == It.text()) return static_cast<int>(i);
      return -1;
    };
    kindRow->onSetItemIndex = [](InspectorItem& It, int i) {
      const auto* p = Prop(It.data, "Kind");
      if (!p || i < 0 || i >= static_cast<int>(p->enumNames.size())) return;
      SetProp(It.data, "Kind", Value(i));
      It.setValue(p->enumNames[static_cast<size_t>(i)]);
    };
  }
  const Value bulina = GetProp(C, "TipBulina");
  AddRow("TipBulina", dcTipBulina, ui::iiInteger, bulina.isNull() ? 0 : bulina.asInteger(), &TFrmObjInspector::PositionItemChange);
  if (!custom) return;
  CollectDataValues(C);
  AddRow("InvertDSState", dcInvertDSState, ui::iiBoolean, boolProp("InvertDSState"), &TFrmObjInspector::BooleanItemChange);
  AddRow("DataSource", dcDataSource, ui::iiButton, xDatasource, &TFrmObjInspector::TextItemChange, &iDataSource);
  AddRow("DataField", dcDataField, ui::iiButton, xDataField, &TFrmObjInspector::TextItemChange, &IField);
  AddRow("LookupSource", dcLookupSource, ui::iiButton, xLookupSource, &TFrmObjInspector::TextItemChange, &iLookupSource);
  AddRow("LookupField", dcLookupField, ui::iiButton, xLookupField, &TFrmObjInspector::TextItemChange, &ILookupField);
  AddRow("LookupDisplay", dcLookupDisplay, ui::iiButton, xLookupDisplay, &TFrmObjInspector::TextItemChange, &ILookupDisplay);
  AddRow("Items", dcItems, ui::iiButton, XItemsText, &TFrmObjInspector::TextItemChange);
  const int k = KindOf(C);
  AddRow(k == 3 || k == 10 ? "ActionID" : "Values", dcValues, ui::iiButton, XValuesText, &TFrmObjInspector::TextItemChange);
}

void TFrmObjInspector::CollectDataValues(Control* C) {
  XValuesText.clear();
  XItemsText.clear();
  xDataField.clear();
  xDatasource.clear();
  xLookupDisplay.clear();
  xLookupField.clear();
  xLookupSource.clear();
  const int k = KindOf(C);
  auto field = [&] { xDataField = StrProp(C, "DataField"); };
  auto source = [&] { xDatasource = SourceName(GetSourceProp(C, "DataSource")); };
  auto action = [&] {
    if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) XValuesText = std::to_string(b->ImageIndex);
  };
  switch (k) {
    case 3:
      field();
      source();
      xLookupDisplay = StrProp(C, "LookupDisplay");
      xLookupField = StrProp(C, "LookupField");
      xLookupSource = SourceName(GetSourceProp(C, "LookupSource"));
      action();
      break;
    case 5: case 17: case 21:
      field();
      source();
      break;
    case 10:
      action();
      source();
      break;
    case 15:
      field();
      source();
      if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(C)) {
        XItemsText = JoinLines(r->Items());
        XValuesText = JoinLines(r->Values());
      }
      break;
    case 19:
      field();
      source();
      if (auto* cb = dynamic_cast<ui::ComboBox*>(C)) XItemsText = JoinLines(cb->items());
      break;
    case 24: source(); break;
    default: break;
  }
}

void TFrmObjInspector::TextItemChange(InspectorItem& Item) {
  if (SkipChanges) return;
  ApplyText(Item.caption(), Item.text());
}

void TFrmObjInspector::ApplyText(const std::string& Caption, const std::string& Text) {
  if (Caption == "Name") {
    if (!g_SingleSelect || Text.empty() || !FCurrent) return;
    const bool captionWasName = GetCaptionByKind(FCurrent) == FCurrent->name();
    std::string n = Text;
    if (n[0] != 'x' && n[0] != 'X') n = "x" + n;
    Component* owner = DesignForm && DesignForm->SurfaceForm() ? static_cast<Component*>(DesignForm->SurfaceForm())
                                                               : FCurrent->owner();
    n = UniqueComponentName(owner, n);
    const std::string old = FCurrent->name();
    FCurrent->setName(n);
    if (db::MemTable* t = Controls(); t && t->active() &&
                                      t->locate("ControlName", Value(old), db::loCaseInsensitive)) {
      t->edit();
      t->fieldByName("ControlName").setValue(n);
      t->post();
    }
    if (captionWasName) SetCaptionByKind(FCurrent, n);
    DoInspect();
  } else if (Caption == "Caption") {
    for (Control* c : Targets()) SetCaptionByKind(c, Text);
  } else if (Caption == "Items") {
    for (Control* c : Targets()) ApplyItemsText(c, AtToLines(Text));
  } else if (Caption == "Values" || Caption == "ActionID") {
    for (Control* c : Targets()) ApplyValuesText(c, AtToLines(Text));
  } else if (Caption == "Left" || Caption == "Top" || Caption == "Width" || Caption == "Height") {
    // The position rows are button rows: their click editor applies them through the position handler.
  } else if (Caption == "Color" || Caption == "MiddleColor") {
    // Applied by the colour handler after the picker.
  }
}

void TFrmObjInspector::ApplyItemsText(Control* C, const std::string& Text) {
  const std::vector<std::string> lines = SplitLines(Text);
  const int k = KindOf(C);
  if (k == 14 || k == 15) {
    auto* r = dynamic_cast<TKalvCustomRadioGroup*>(C);
    if (!r) return;
    SetLines(r->Items(), lines);
    for (int i = 0; i < r->controlCount(); ++i)
      if (auto* b = dynamic_cast<ui::WinControl*>(r->controls(i))) b->setEnabled(false);
    if (k == 15)
      if (auto* d = dynamic_cast<TKalvDBActiveRadioGroup*>(C); d && d->Values().count() == 0)
        for (size_t i = 0; i < lines.size(); ++i) d->Values().add(std::to_string(i + 1));
  } else if (k == 18) {
    if (auto* cb = dynamic_cast<ui::ComboBox*>(C)) SetLines(cb->items(), lines);
  }
}

void TFrmObjInspector::ApplyValuesText(Control* C, const std::string& Text) {
  const int k = KindOf(C);
  if (k == 3 || k == 10) {
    if (auto* b = dynamic_cast<TKalvNiceButton*>(C)) b->ImageIndex = pf::rtl::strToInt(pf::rtl::trim(Text));
  } else if (k == 15) {
    if (auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(C)) SetLines(r->Values(), SplitLines(Text));
  }
}

void TFrmObjInspector::PositionItemChange(InspectorItem& Item) {
  if (SkipChanges) return;
  const std::string& cap = Item.caption();
  if (cap == "Left" || cap == "Top" || cap == "Width" || cap == "Height") {
    const std::int32_t v = pf::rtl::strToInt(Item.text());
    const std::vector<Control*> targets = Targets();
    for (Control* c : targets)
      if (DesignForm) DesignForm->SwitchSelected(0, c);
    for (Control* c : targets) {
      if (cap == "Left") c->setLeft(v);
      else if (cap == "Top") c->setTop(v);
      else if (cap == "Width") c->setWidth(v);
      else c->setHeight(v);
    }
    for (Control* c : targets)
      if (DesignForm) DesignForm->SwitchSelected(1, c);
  } else if (cap == "TipBulina") {
    const int v = Item.value().isNull() ? 0 : Item.value().asInteger();
    for (Control* c : Targets())
      if (auto* t = dynamic_cast<TKalvTouchButton*>(c)) {
        t->SetTipBulina(v);
        t->FaceStatus = 0;
      }
  }
}

void TFrmObjInspector::BooleanItemChange(InspectorItem& Item) {
  if (SkipChanges) return;
  static const int columns[6] = {dcVisible, dcCaptionVisible, dcParentColor, dcIsBold, dcCentered,
                                 dcInvertDSState};
  int column = 0;
  for (int c : columns)
    if (Item.caption() == InspectorNames[c - 3]) {
      column = c;
      break;
    }
  if (!column || !DesignForm) return;
  const int signedColumn = Item.value().asBool() ? column : -column;
  for (Control* c : Targets()) {
    c->setHelpContext(signedColumn);
    DesignForm->BooleanSelected(c);
  }
}

void TFrmObjInspector::ColorItemChange(InspectorItem& Item) {
  if (SkipChanges || !DesignForm) return;
  const int color = pf::rtl::strToIntDef(Item.text(), 0);
  for (Control* c : Targets()) {
    c->setHelpContext(color);
    DesignForm->ColorSelected(c);
  }
  if (IParentColor) IParentColor->setValue(false);
}

void TFrmObjInspector::AlignItemChange(InspectorItem& Item) {
  if (SkipChanges || !DesignForm || !FCurrent) return;
  const std::string& t = Item.text();
  const int v = t == "Left" ? 3 : t == "Right" ? 4 : t == "Top" ? 1 : t == "Bottom" ? 2 : t == "Client" ? 5 : 0;
  FCurrent->setHelpContext(v);
  DesignForm->AlignSelected(FCurrent);
  DesignForm->RedrawSelected(FCurrent);
}

void TFrmObjInspector::PlaceMarker(int Row) {
  const pf::rtl::Rect r = ObjectInspector->cellRect(1, Row);
  const pf::rtl::Point p = PBott->screenToClient(ObjectInspector->clientToScreen({r.left + 5, r.bottom + 5}));
  BZederi->setBounds(p.x, p.y, 10, 10);
  BZederi->show();
  BZederi->bringToFront();
}

void TFrmObjInspector::InspectorMouseUp(Component*, ui::MouseButton, ui::ShiftState, int X, int) {
  const int row = ObjectInspector->row();
  const int item = row - (ObjectInspector->headerVisible() ? 1 : 0);
  if (item < 0 || item >= ObjectInspector->itemCount()) return;
  const pf::rtl::Rect r = ObjectInspector->cellRect(1, row);
  if (!(r.left < X && X < r.left + 15)) return;
  PlaceMarker(row);
  struct Hide {
    TFrmObjInspector* f;
    ~Hide() { f->BZederi->hide(); }
  } hide{this};
  ClickEditor(ObjectInspector->item(item));
}

void TFrmObjInspector::ClickEditor(InspectorItem& Item) {
  const std::string cap = Item.caption();
  if (cap == "IsBold") {
    const bool bold = Item.text() != "Yes";
    for (Control* c : Targets()) ApplyIsBold(c, bold);
    Item.setValue(bold ? "Yes" : "No");
  } else if (cap == "Visible") {
    SelectParent();
  } else if (cap == "Caption") {
    std::string v = Item.text();
    if (Dlg().InputText && Dlg().InputText("Caption", v)) {
      Item.setValue(v);
      TextItemChange(Item);
    }
  } else if (cap == "Name") {
    if (!IsCustom(FCurrent)) return;
    std::string v = Item.text();
    if (!Dlg().InputText || !Dlg().InputText("Name", v)) return;
    Item.setValue(v);
    ui::Form* surface = DesignForm ? DesignForm->SurfaceForm() : nullptr;
    for (Component* c : surface ? surface->componentList() : std::vector<Component*>{})
      if (c != FCurrent && pf::rtl::sameText(c->name(), v)) return;  // a duplicate is not applied
    TextItemChange(Item);
  } else if (cap == "Left" || cap == "Top" || cap == "Width" || cap == "Height") {
    std::int32_t v = pf::rtl::strToIntDef(Item.text(), 0);
    if (Dlg().InputInteger && Dlg().InputInteger(cap, v, 0, 10000)) {
      Item.setValue(std::to_string(v));
      PositionItemChange(Item);
    }
  } else if (cap == "Align") {
    int a = 0;
    for (int i = 0; i < 6; ++i)
      if (Item.text() == AlignNames[i]) a = i;
    if (Dlg().InputAlign && Dlg().InputAlign(a, BZederi) && a >= 0 && a < 6) {
      Item.setValue(AlignNames[a]);
      AlignItemChange(Item);
    }
  } else if (cap == "Color" || cap == "MiddleColor") {
    const TColor start = static_cast<TColor>(pf::rtl::strToIntDef(Item.text(), 0));
    const TColor chosen = Dlg().SelectColor ? Dlg().SelectColor(start) : start;
    Item.setValue(std::to_string(static_cast<std::int64_t>(chosen)));
    ColorItemChange(Item);
  } else if (cap == "Items" || cap == "Values") {
    std::string text = AtToLines(Item.text());
    if (Dlg().EditMemo && Dlg().EditMemo(text, cap, BZederi, cap == "Values")) {
      Item.setValue(LinesToAt(text));
      TextItemChange(Item);
    }
  } else if (cap == "ActionID") {
    std::int32_t v = pf::rtl::strToIntDef(pf::rtl::trim(Item.text()), 0);
    if (Dlg().InputInteger && Dlg().InputInteger("ActionID", v, 0, 11000)) {
      Item.setValue(std::to_string(v));
      TextItemChange(Item);
    }
  } else if (cap == "DataSource") {
    DataSourceClick(Item);
  } else if (cap == "DataField") {
    DataFieldClick(Item);
  } else if (cap == "LookupSource") {
    LookupSourceClick(Item);
  } else if (cap == "LookupField") {
    LookupFieldClick(Item, false);
  } else if (cap == "LookupDisplay") {
    LookupFieldClick(Item, true);
  }
}

namespace {
bool DataKind(int k) { return k == 3 || k == 5 || k == 10 || k == 15 || k == 17 || k == 19 || k == 21 || k == 24; }
}  // namespace

void TFrmObjInspector::ApplyDataSource(Control* C, db::DataSource* DS) {
  const int k = KindOf(C);
  if (k == 3 || k == 5 || k == 15 || k == 17 || k == 19 || k == 21) {
    if (GetSourceProp(C, "DataSource") != DS) SetProp(C, "DataField", Value(std::string()));
    SetSourceProp(C, "DataSource", DS);
  } else if (k == 10 || k == 24) {
    SetSourceProp(C, "DataSource", DS);
  } else {
    return;
  }
  FillPredefinedValues(C);
}

void TFrmObjInspector::DataSourceClick(InspectorItem& Item) {
  if (!DesignForm || !FCurrent) return;
  const int k = KindOf(FCurrent);
  db::DataSource* old = DataKind(k) ? GetSourceProp(FCurrent, "DataSource") : nullptr;
  db::DataSource* chosen = DesignForm->SetDatasource(old, Item.text(), BZederi, k);
  const std::vector<Control*> targets =
      g_SingleSelect || k == 10 ? std::vector<Control*>{FCurrent} : FSelected;
  for (Control* c : targets) ApplyDataSource(c, chosen);
  if (chosen) {
    Item.setValue(SourceName(chosen));
    if (chosen != old && IField) IField->setValue(std::string());
  } else {
    Item.setValue(std::string());
    if (IField) IField->setValue(std::string());
  }
}

bool TFrmObjInspector::CheckDataField(Control* C, const std::string& Field, bool Lookup) {
  const int k = KindOf(C);
  if (k != 3 && k != 17) return true;
  db::DataSource* ds = GetSourceProp(C, Lookup ? "LookupSource" : "DataSource");
  db::DataSet* set = ds ? ds->dataSet() : nullptr;
  if (!set || !set->active()) return true;
  db::Field* f = set->findField(Field);
  if (!f) return true;
  const db::FieldType t = f->dataType();
  const bool numeric = t == db::ftInteger || t == db::ftSmallint || t == db::ftFloat || t == db::ftFMTBcd ||
                       t == db::ftLargeint || t == db::ftWord || t == db::ftShortint || t == db::ftByte ||
                       t == db::ftBCD;
  if (!numeric) Say("Numeric field requested!", "", mtError, mbOKOnly, mbOK);
  return numeric;
}

void TFrmObjInspector::ApplyDataField(Control* C, const std::string& Field) {
  const int k = KindOf(C);
  if (k == 3 || k == 5 || k == 15 || k == 17 || k == 19 || k == 21) SetProp(C, "DataField", Value(Field));
}

void TFrmObjInspector::DataFieldClick(InspectorItem& Item) {
  if (!DesignForm) return;
  const std::string chosen =
      DesignForm->SetField(iDataSource ? iDataSource->text() : std::string(), Item.text(), BZederi);
  if (chosen.empty()) return;
  for (Control* c : Targets()) CheckDataField(c, chosen, false);
  for (Control* c : Targets()) {
    ApplyDataField(c, chosen);
    FillPredefinedValues(c);
  }
  Item.setValue(chosen);
}

void TFrmObjInspector::FillPredefinedValues(Control* C) {
  const int k = KindOf(C);
  if (k == 15) {
    auto* r = dynamic_cast<TKalvDBActiveRadioGroup*>(C);
    if (!r || r->DataField().empty() || !r->DataSource()) return;
    bool translate = false;
    int readOnly = 0;
    const std::vector<std::string> lines =
        SplitLines(GetPredefinedValues(r->DataSource(), r->DataField(), translate, readOnly));
    std::vector<std::string> items, values = GetLines(r->Values());
    SplitPredefinedValues(lines, items, values);
    SetLines(r->Items(), items);
    SetLines(r->Values(), values);
    DoInspect();
  } else if (k == 17) {
    auto* c = dynamic_cast<TKalvDBActiveCheckBox*>(C);
    if (!c || c->DataField().empty() || !c->DataSource()) return;
    bool translate = false;
    int readOnly = 0;
    const std::vector<std::string> lines =
        SplitLines(GetPredefinedValues(c->DataSource(), c->DataField(), translate, readOnly));
    if (lines.size() >= 2) {
      c->SetValueUnchecked(lines[0]);
      c->SetValueChecked(lines[1]);
    }
    DoInspect();
  } else if (k == 19) {
    DoInspect();
  }
}

void TFrmObjInspector::ApplyLookupSource(Control* C, db::DataSource* Source) {
  SetProp(C, "LookupField", Value(std::string()));
  SetProp(C, "LookupDisplay", Value(std::string()));
  SetSourceProp(C, "LookupSource", Source);
  SetProp(C, "LookupField", Value(ILookupField ? ILookupField->text() : std::string()));
  SetProp(C, "LookupDisplay", Value(ILookupDisplay ? ILookupDisplay->text() : std::string()));
}

void TFrmObjInspector::LookupSourceClick(InspectorItem& Item) {
  if (!DesignForm || !FCurrent) return;
  db::DataSource* old = GetSourceProp(FCurrent, "LookupSource");
  db::DataSource* chosen = DesignForm->SetLookupSource(old, Item.text(), BZederi);
  if (!chosen) return;
  Item.setValue(SourceName(chosen));
  if (chosen != old) {
    if (ILookupField) ILookupField->setValue(std::string());
    if (ILookupDisplay) ILookupDisplay->setValue(std::string());
  }
  if (!Item.text().empty()) {
    const int n = static_cast<int>(BZederi->tag());
    std::string key, display;
    if (n >= 1 && n < 100) {
      BuiltInLookupProposal(n, key, display);
    } else if (n >= 100 && n < 1000) {
      key = DesignForm->GetLookupField(BZederi);
    } else if (n >= 1000) {
      key = OwnLayoutKeyField(n);
    }
    if (!key.empty() && ILookupField) ILookupField->setValue(key);
    if (!display.empty() && ILookupDisplay) ILookupDisplay->setValue(display);
  }
  for (Control* c : Targets()) ApplyLookupSource(c, chosen);
}

void TFrmObjInspector::LookupFieldClick(InspectorItem& Item, bool Display) {
  if (!DesignForm) return;
  const std::string source = iLookupSource ? iLookupSource->text() : std::string();
  BZederi->setTag(LookupSourceTag(source));
  const std::string chosen = Display ? DesignForm->SetLookupDisplay(source, Item.text(), BZederi)
                                     : DesignForm->SetLookupField(source, Item.text(), BZederi);
  if (chosen.empty()) return;
  if (!Display)
    for (Control* c : Targets()) CheckDataField(c, chosen, true);
  for (Control* c : Targets()) SetProp(c, Display ? "LookupDisplay" : "LookupField", Value(chosen));
  Item.setValue(chosen);
}

// ---------------------------------------------------------------------------------------------------------------
// Associated actions

void TFrmObjInspector::TabChanging(Component*, bool& AllowChange) {
  if (Tab->activePage() != PObj) return;
  if (DesignForm && DesignForm->TipDoc() != 0) return;
  AllowChange = false;
  Say("Aceasta macheta nu poate avea actiuni...", "Actiuni", mtError, mbOKOnly, mbOK);
}

void TFrmObjInspector::btAddAClick(Component*) {
  db::DataSet* t = Actions();
  if (!t || !t->active()) return;
  PostIfEditing(t);
  t->append();
  GAct->setSelectedIndex(0);
}

void TFrmObjInspector::BDelAClick(Component*) {
  db::DataSet* t = Actions();
  if (!t || !t->active()) return;
  PostIfEditing(t);
  if (!t->isEmpty()) t->remove();
}

void TFrmObjInspector::GActExit(Component*) {
  if (db::DataSet* t = Actions(); t && t->active()) PostIfEditing(t);
}

void TFrmObjInspector::ActionKindChanged() {
  db::DataSet* t = Actions();
  if (!t || !t->active() || (t->state() != db::dsEdit && t->state() != db::dsInsert)) return;
  const Value tip = t->fieldByName("Tip").value();
  if (!tip.isNull() && tip.asInteger() == 4 && t->fieldByName("TipSQL").value() != Value(2))
    t->fieldByName("TipSQL").setValue(2);
}

void TFrmObjInspector::DSActionsDataChange() {
  db::DataSet* t = Actions();
  PMesaj->setVisible(true);
  bool shown = false;
  if (t && t->active()) {
    const bool editing = t->state() == db::dsEdit || t->state() == db::dsInsert;
    const Value tipV = t->fieldByName("Tip").value();
    const int tip = tipV.isNull() ? 0 : tipV.asInteger();
    if ((!t->isEmpty() || editing) && tip <= 4) {
      const Value sqlV = t->fieldByName("TipSQL").value();
      LSQL->setCaption(!sqlV.isNull() && sqlV.asInteger() == 1 ? "SQLite pe memorie" : "SQL pe baza de date");
      PMesaj->setColor(ActionColor(tip));
      static const char* const labels[4] = {"Mesaj atentionare", "Mesaj validare", "Titlu macheta de afisare",
                                            "Titlu macheta de import"};
      if (tip >= 1 && tip <= 4) {
        LMesaj->setCaption(labels[tip - 1]);
        MMesaj->setVisible(true);
      } else {
        LMesaj->setCaption("");
        MMesaj->setVisible(false);
      }
      shown = true;
    }
  }
  if (!shown) {
    LMesaj->setCaption("");
    LSQL->setCaption("");
    PMesaj->setColor(0xB2B2B2);
    MMesaj->setVisible(false);
  }
  LSQL->setParentColor(false);
  LSQL->setColor(PMesaj->color());
}

std::string TFrmObjInspector::ActionTemplate(int TipSQL, int Tip) {
  if (TipSQL == 1) {
    if (Tip == 1) return "Select ?\rFrom ?TabelaMemorie\rWhere ?CoditieAtentionare";
    if (Tip == 2) return "Select ?\rFrom ?TabelaMemorie\rWhere ?ConditieValidare";
    if (Tip == 3) return "Select ?\rFrom ?TabelaMemorie\rWhere ?ConditieAfisare";
  } else if (TipSQL == 2 && Tip >= 1 && Tip <= 4) {
    return "Select ?\rFrom ?\rWhere <NumeTabelaDB.NumeCamp> = ?";
  }
  return {};
}

void TFrmObjInspector::MemoSEnter(Component*) {
  db::DataSet* t = Actions();
  if (!t || !t->active()) return;
  db::Field& sql = t->fieldByName("SQLite");
  if (!sql.value().isNull() && !sql.asString().empty()) return;
  const Value sqlKind = t->fieldByName("TipSQL").value(), tip = t->fieldByName("Tip").value();
  const std::string tpl = ActionTemplate(sqlKind.isNull() ? 0 : sqlKind.asInteger(), tip.isNull() ? 0 : tip.asInteger());
  if (tpl.empty()) return;
  EnsureEditState(t);
  sql.setValue(tpl);
}

void TFrmObjInspector::BTestSQLClick(Component*) {
  if (!DesignForm) return;
  db::DataSet* t = Actions();
  auto* master = dynamic_cast<TKalvDBMasterTable*>(DesignForm->NavigatorDataSet());
  auto* actions = dynamic_cast<TKalvDBSQLTable*>(t);
  if (!master || !actions || !t->active()) return;
  const Value v = t->fieldByName("TipSQL").value();
  const int kind = v.isNull() ? 0 : v.asInteger();
  if (kind < 1 || kind > 4) return;
  if (master->TestSQLValidare(actions)) Say(" SQL OK!", "Nu sunt erori...", mtInformation, mbOKOnly, mbOK);
}

// ---------------------------------------------------------------------------------------------------------------
// Controls list, deletion and re-parenting

void TFrmObjInspector::GridEditButtonClick(Component*) {
  db::MemTable* t = Controls();
  if (!t || !t->active() || t->isEmpty()) return;
  const int col = Grid->selectedIndex();
  if (col == 0) {
    auto* c = dynamic_cast<Control*>(Component::fromId(static_cast<pf::rtl::Tag>(t->fieldByName("Control").value().asInt64())));
    SelectFromList(c);
  } else if (col == 1) {
    ChooseNewParent();
  } else if (col == 2) {
    SwitchRowVisible();
  }
}

void TFrmObjInspector::SelectFromList(Control* C) {
  if (!C || !DesignForm) return;
  for (ui::WinControl* p = C->parent(); p; p = p->parent())
    if (auto* sheet = dynamic_cast<ui::TabSheet*>(p); sheet && sheet->pageControl()) sheet->pageControl()->setActivePage(sheet);
  DesignForm->SetObjSelected(C);
}

void TFrmObjInspector::SwitchRowVisible() {
  db::MemTable* t = Controls();
  if (!t || !t->active() || !DesignForm) return;
  auto* c = dynamic_cast<Control*>(Component::fromId(static_cast<pf::rtl::Tag>(t->fieldByName("Control").value().asInt64())));
  if (!c || c == DesignForm->SurfaceForm()) return;
  const int k = KindOf(c);
  if (k < 0 || k >= DesignKindCount || !DesignApplies(k, dcVisible)) return;
  ClearGridFilters();
  const bool nowVisible = t->fieldByName("Visible").value().asInteger() == 0;
  t->edit();
  t->fieldByName("Visible").setValue(nowVisible ? 1 : 0);
  t->post();
  if (nowVisible) {
    ResolveInvisible(c, true);
    DesignForm->SetObjSelected(c);
  } else {
    DesignForm->SetObjSelected(c);
    if (!ShowInvisible()) SelectParent();
    ResolveInvisible(c, false);
  }
  DesignForm->BringToFront();
}

void TFrmObjInspector::ChooseNewParent() {
  db::MemTable* t = Controls();
  if (!t || !t->active() || !DesignForm) return;
  auto* row = dynamic_cast<Control*>(Component::fromId(static_cast<pf::rtl::Tag>(t->fieldByName("Control").value().asInt64())));
  ui::WinControl* P = row ? row->parent() : nullptr;
  if (!P) return;
  ui::Form* surface = DesignForm->SurfaceForm();
  std::vector<ui::WinControl*> panels;
  std::vector<std::string> names;
  for (Component* c : surface ? surface->componentList() : std::vector<Component*>{})
    if (auto* w = dynamic_cast<ui::WinControl*>(c); w && KindOf(w) == dkPaintedPanel) {
      panels.push_back(w);
      names.push_back(w->name());
    }
  TListChoice choice;
  choice.Caption = "Change PARENT";
  choice.Items = names;
  choice.VisibleRows = 15;
  choice.Colored = true;
  choice.Width = 200;
  // The list opens at the grid's cell editor (the grid itself when none is open).
  choice.Anchor = Grid->inplaceEditor() && Grid->inplaceEditor()->visible() ? static_cast<Control*>(Grid->inplaceEditor()) : Grid;
  const int chosen = Dlg().ChooseFromList ? Dlg().ChooseFromList(choice) : -1;
  if (chosen < 0 || chosen >= static_cast<int>(panels.size())) return;
  ui::WinControl* NP = panels[static_cast<size_t>(chosen)];
  for (ui::WinControl* p = NP->parent(); p; p = p->parent())
    if (auto* sheet = dynamic_cast<ui::TabSheet*>(p); sheet && sheet->pageControl()) sheet->pageControl()->setActivePage(sheet);
  int moved = 0;
  const bool extensions = DesignForm->IsEditorExtensii();
  for (int i = 0; i < P->controlCount();) {
    Control* c = P->controls(i);
    const int k = KindOf(c);
    const bool selectable = !(k == 12 || k == 13 || k == 23 || k == 25 || k == 26);
    // A control cannot move into itself or into a panel it holds.
    bool holdsTarget = false;
    for (Control* p = NP; p && !holdsTarget; p = p->parent()) holdsTarget = p == c;
    if (holdsTarget || !(IsCustom(c) || extensions) || !selectable || !DesignForm->IsSelected(c)) {
      ++i;
      continue;
    }
    DesignForm->SwitchSelected(0, c);
    c->setParent(NP);
    std::int32_t left = c->left(), top = c->top();
    ClampIntoParent(left, top, NP->width(), NP->height());
    c->setBounds(left, top, c->width(), c->height());
    DesignForm->SwitchSelected(1, c);
    if (t->locate("ControlName", Value(c->name()), db::loCaseInsensitive)) {
      t->edit();
      t->fieldByName("Parent").setValue(static_cast<std::int64_t>(pf::rtl::objectId(NP)));
      t->fieldByName("ParentName").setValue(NP->name());
      t->post();
    }
    ++moved;
    // the child left P: the next one now has this index
  }
  if (moved == 0) Say("Zero CustomControls detected!", "ChangeParent", mtError, mbOKOnly, mbOK);
}

void TFrmObjInspector::AddNewControl(Control* C) {
  if (!C) return;
  if (db::MemTable* t = Controls(); t && t->active() && !t->locate("ControlName", Value(C->name()), db::loCaseInsensitive)) {
    Component* parent = C->parent();
    t->appendRecord({Value(static_cast<std::int64_t>(pf::rtl::objectId(C))), Value(C->name()), Value(std::int64_t(1)),
                     Value(std::int64_t(1)), Value(static_cast<std::int64_t>(parent ? pf::rtl::objectId(parent) : 0)),
                     Value(parent ? parent->name() : std::string())});
  }
  if (DesignForm) DesignForm->SetObjSelected(C);
}

void TFrmObjInspector::DeleteSelected(Component* KeySender) {
  if (!FCurrent || !DesignForm) return;
  Control* P = FCurrent->parent();
  if (g_SingleSelect) FSelected.assign(1, FCurrent);
  ClearGridFilters();
  std::vector<Control*> doomed;
  auto finish = [&] {
    for (Control* c : doomed) DropAllChildren(c);
    doomed.clear();
    if (!g_SingleSelect && P) FSelected.assign(1, P);
    else FSelected.clear();
    if (P) InspectObj(P);
  };
  try {
    while (!FSelected.empty()) {
      Control* C = FSelected.front();
      FCurrent = C;
      int k = KindOf(C);
      if (k == dkTabCtrl32 || k == dkTabSheet) {
        DesignForm->SwitchSelected(0, C);
        if (k == dkTabSheet) {
          auto* sheet = dynamic_cast<ui::TabSheet*>(C);
          if (sheet && sheet->pageControl()) {
            C = sheet->pageControl();
            FSelected.front() = C;
            FCurrent = C;
            k = KindOf(C);
          }
        }
        auto* tabs = dynamic_cast<ui::PageControl*>(C);
        if (tabs && IsCustom(tabs) && tabs->pageCount() > 0) {
          auto* anchor = dynamic_cast<Control*>(KeySender);
          TListChoice ask;
          ask.Caption = "Delete";
          ask.Items = {"Delete entire TAB", "Only active TabSheet"};
          ask.Selected = 1;
          ask.Width = 200;
          ask.Anchor = anchor ? anchor : Grid;
          const int choice = Dlg().ChooseFromList ? Dlg().ChooseFromList(ask) : -1;
          if (choice < 0) {
            FSelected.erase(FSelected.begin());
            continue;
          }
          if (choice == 1 && tabs->activePage()) C = tabs->activePage();
        } else if (tabs && !IsCustom(tabs)) {
          if (tabs->activePage() && IsCustom(tabs->activePage())) {
            C = tabs->activePage();
          } else {
            FSelected.erase(FSelected.begin());
            continue;
          }
        }
      }
      if (!IsCustom(C) && !dynamic_cast<ui::TabSheet*>(C)) {
        FSelected.erase(FSelected.begin());
        continue;
      }
      auto* win = dynamic_cast<ui::WinControl*>(C);
      if (win && !dynamic_cast<TKalvCustomRadioGroup*>(C) && win->controlCount() > 0)
        Say("[" + C->name() + "]##Not empty!", "Warning!", mtWarning, mbOKOnly, mbOK);
      db::MemTable* t = Controls();
      const bool hasRow = t && t->active() && t->locate("ControlName", Value(C->name()), db::loCaseInsensitive);
      if (dynamic_cast<ui::TabSheet*>(C) || hasRow) {
        if (Say("<UNIC DELETEINSPECTOROBJ UNIC>[" + C->name() + "]##Delete control?", "", mtConfirmation,
                mbYesNo, mbYes) == ui::mrYes)
          doomed.push_back(C);
      }
      DesignForm->SwitchSelected(0, FSelected.front());
      FSelected.erase(FSelected.begin());
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TFrmObjInspector::DropAllChildren(Control* W) {
  if (!W) return;
  db::MemTable* t = Controls();
  auto dropRow = [&](Control* C) {
    if (t && t->active() && t->locate("ControlName", Value(C->name()), db::loCaseInsensitive)) {
      t->remove();
      return true;
    }
    return false;
  };
  const int k = KindOf(W);
  if (k == dkRadioGroup || k == dkDBActiveRadioGroup) {
    if (dropRow(W)) delete W;
    return;
  }
  if (k == dkTabCtrl32) {
    auto* tabs = dynamic_cast<ui::PageControl*>(W);
    if (!tabs) return;
    while (tabs->pageCount() > 0) {
      ui::TabSheet* last = tabs->pages(tabs->pageCount() - 1);
      if (!IsCustom(last)) break;
      const int before = tabs->pageCount();
      DropAllChildren(last);
      if (tabs->pageCount() == before) break;  // the page stayed
    }
    if (tabs->pageCount() == 0 && dropRow(W)) delete W;
    return;
  }
  if (auto* b = dynamic_cast<ui::Button*>(W); b && DesignForm) DesignForm->ForgetButton(b);
  if (auto* win = dynamic_cast<ui::WinControl*>(W)) {
    std::vector<Control*> kids(win->controlList());
    for (Control* c : kids)
      if (IsCustom(c)) DropAllChildren(c);
    if (win->controlCount() > 0) return;
  }
  if (k == dkTabSheet) {
    delete W;
    return;
  }
  if (dropRow(W)) delete W;
}
