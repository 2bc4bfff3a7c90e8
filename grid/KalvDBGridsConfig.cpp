// The grid's saved layout and its configuration mode: the layout name and file, the values written and read per
// column, the configuration button and popup, the title and colour commands, and the column-move handler that
// keeps the column sets consistent. Part of the grid unit (grid/KalvDBGrids.h).

#include <algorithm>
#include <cstdio>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBCtrlUtils.h"
#include "dialogs/KalvFileDialogs.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "theme/KalvThemeApply.h"
#include "forms/KalvForms.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/ui/clipbrd.h"
#include "services/KalvHolder.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"

namespace kvz {

namespace ui = pf::ui;
namespace rtl = pf::rtl;

std::function<void(TKalvDBCustomGrid*, bool)> g_ShowColumnChooser;
std::function<void(TKalvDBCustomGrid*)> g_SaveOwnerConfig;

namespace {

// A stored width beyond any screen is a damaged store: taken as it stands, the column would push every other one out
// of reach.
constexpr int kMaxStoredColumnWidth = 4096;

std::string BoolText(bool v) { return v ? "True" : "False"; }
bool ReadBool(const std::string& s, bool& v) {
  if (rtl::sameText(s, "True")) return v = true, true;
  if (rtl::sameText(s, "False")) return v = false, true;
  return false;
}
bool ReadInt(const std::string& s, int& v) {
  try {
    std::size_t n = 0;
    int x = std::stoi(s, &n);
    if (n != s.size()) return false;
    v = x;
    return true;
  } catch (...) {
    return false;
  }
}
std::string NumberOrEmpty(int v) { return v < 0 ? std::string() : std::to_string(v); }

// The layout file of a grid's own layout: the user settings folder followed by the layout name.
std::string LayoutFile(const TKalvDBCustomGrid& g) { return g_SettingsFolder + g.SaveName; }

}  // namespace

std::string TKalvDBCustomGrid::LayoutName(const std::string& FrmName, const std::string& GridName,
                                          const std::string& DocName, const std::string& MasterName) {
  return MasterName != "?" ? MasterName : FrmName + "_" + GridName + "_" + DocName;
}

void TKalvDBCustomGrid::InitConfig(const std::string& FrmName, const std::string& DocName,
                                   const std::string& MasterName) {
  PrepareLayout(FrmName, DocName, MasterName, false);
}

void TKalvDBCustomGrid::InitRunTimeConfig(const std::string& FrmName, const std::string& DocName,
                                          const std::string& MasterName) {
  PrepareLayout(FrmName, DocName, MasterName, true);
}

void TKalvDBCustomGrid::PrepareLayout(const std::string& FrmName, const std::string& DocName,
                                      const std::string& MasterName, bool RunTime) {
  SaveName = LayoutName(FrmName, name(), DocName, MasterName);
  if (!FHasRefreshButton && !BConfig && parent()) {
    BConfig = new TKalvTouchButton(nullptr);
    BConfig->setParent(parent());
    BConfig->setBounds(left() + 1, top() + 1, 10, std::max(rowHeights(0) - 2, 4));
    BConfig->SetModalResult(0);
    BConfig->onClick = [this](rtl::Component* s) { BConfigClick(s); };
    BConfig->SetColor(rtl::clWhite);
    BConfig->SetCaptionVisible(false);
    const std::string caption = MLCtrl32 ? MLCtrl32->mlConfigurareGrila.Text() : std::string("Configurare grila");
    BConfig->SetCaption(caption);
    BConfig->setShowHint(true);
    BConfig->setHint("START#" + caption);
    BConfig->SetKind(mkSagRight);
    BConfig->SetNumGlyphs(3);
    BConfig->setTabStop(false);
    BConfig->FlatChevron = true;
    BConfig->FlatBack = fixedColor();
  }
  onColumnMoved = [this](rtl::Component* s, int from, int to) { CfgColumnMoved(s, from, to); };
  if (RunTime) {
    FOldGridColor = color();
    FOldFixedColor = fixedColor();
    for (int i = 0; i < Columns().count(); ++i) {
      TKalvDBColumn* c = Column(i);
      c->OldColColor = c->color() == 0 ? FOldGridColor : c->color();
      c->OldTitleColor = c->title().color();
    }
  }
  if (!g_TestMode) {
    try {
      TKalvPersistenceConfig::SetPersistencePath(LayoutFile(*this));
      ReadObj(TKalvPersistenceConfig::GetReader());
      TKalvPersistenceConfig::ReleaseReader();
    } catch (...) {
      TKalvPersistenceConfig::ReleaseReader();
    }
  }
  if (RunTime) RunTimeColumnSets();
  ExpandToGridWidth();
  if (FFilterGrid) {
    if (FFilterGrid->fixedCols() > 0) FFilterGrid->setColWidths(0, FilterIndicatorWidth());
    FFilterGrid->setCol(std::min(FFilterGrid->fixedCols(), FFilterGrid->colCount() - 1));
    InitFilter();
    FFilterGrid->setEditorMode(true);
    FFilterGrid->setEnabled(true);
  }
}

void TKalvDBCustomGrid::RunTimeColumnSets() {
  FSeparatorColumn = -1;
  PrincipalCount = SecondaryCount = TertiaryCount = 0;
  SeparatorMode = smsNone;
  setDBOptions(dbOptions() & ~ui::dgCancelOnExit);
  RecalcFixDim();
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    c->FOriginalFieldName = c->fieldName();
    CountInColumnSet(c);
    if (c->IsAutoComplete) c->InitAutoComplete();
    // Only the columns after the separator share the free width.
    if (SeparatorMode != smsNone) c->DynamicWidth = true;
    if (c->IsSelector) {
      SeparatorMode = smsPrincipale;
      FSeparatorColumn = i;
      InitSelector();
    }
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Reading and writing

void TKalvDBCustomGrid::ReadObj(IKalvReader* Reader) {
  if (g_TestMode || !Reader) return;
  try {
    ReadChildObj("Grid", Reader);
  } catch (...) {
  }
}

void TKalvDBCustomGrid::WriteObj(IKalvWriter* Writer) {
  if (g_TestMode || !Writer) return;
  // Columns that are all hidden are what a failed open leaves, never a user's choice: the layout saved before stays.
  bool AnyShown = Columns().count() == 0;
  for (int i = 0; i < Columns().count() && !AnyShown; ++i) AnyShown = Column(i)->visible();
  if (!AnyShown) return;
  try {
    WriteChildObj("Grid", Writer);
    Writer->Flush();
  } catch (const std::exception& E) {
    // the layout saved before stays; the user hears of it, and the close goes on
    ReportFailedSave(TKalvPersistenceConfig::GetPersistencePath(), E);
  } catch (...) {
  }
}

void TKalvDBCustomGrid::WriteChildObj(const std::string& ParentKey, IKalvWriter* Writer) {
  const std::string head = ParentKey + "@" + name() + "@";
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    const std::string key = head + c->fieldName();
    Writer->WriteProperty(key, "Index", std::to_string(c->index()));
    Writer->WriteProperty(key, "Width",
                          std::to_string(c->visible() && c->width() > 0 ? c->width() : c->InvisibleWidth));
    Writer->WriteProperty(key, "SortedWay", std::to_string(c->SortedWay()));
    Writer->WriteProperty(key, "Visible", BoolText(c->visible()));
    Writer->WriteProperty(key, "OldVisible", BoolText(c->OldVisible));
    Writer->WriteProperty(key, "IsSecondary", BoolText(c->IsSecondary));
    Writer->WriteProperty(key, "IsTertiary", BoolText(c->IsTertiary));
    Writer->WriteProperty(key, "Observatii", c->Observatii());
    Writer->WriteProperty(key, "TitluBold", NumberOrEmpty(c->TitluBold()));
    Writer->WriteProperty(key, "TitluLeft", NumberOrEmpty(c->TitluLeft()));
    Writer->WriteProperty(key, "ColBold", NumberOrEmpty(c->ColBold()));
    Writer->WriteProperty(key, "Titlu", c->Titlu());
    Writer->WriteProperty(key, "DisplayFormat", c->DisplayFormat());
    Writer->WriteProperty(key, "Color", c->color() != c->OldColColor ? std::to_string(c->color()) : std::string());
    Writer->WriteProperty(key, "TitleColor", c->title().color() != c->OldTitleColor
                                                 ? std::to_string(c->title().color())
                                                 : std::string());
  }
}

void TKalvDBCustomGrid::ReadChildObj(const std::string& ParentKey, IKalvReader* Reader) {
  const bool view = ParentKey == "View";
  const bool plainGrid = !inheritsFrom("TKalvDBGrid");
  const std::string head = ParentKey + "@" + name() + "@";
  const int n = Columns().count();
  std::vector<TKalvDBColumn*> cols;
  std::vector<int> internalIndex(static_cast<std::size_t>(n), -1);
  std::vector<int> sortWay(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) cols.push_back(Column(i));
  for (int i = 0; i < n; ++i) {
    TKalvDBColumn* c = cols[static_cast<std::size_t>(i)];
    if (view) c->Sortable = true;
    c->LookupField = rtl::upperCase(c->LookupField);
    c->LookupDisplay = rtl::upperCase(c->LookupDisplay);
    const std::string key = head + c->fieldName();
    auto read = [&](const char* prop) {
      std::string v;
      Reader->ReadProperty(key, prop, v);
      return v;
    };
    int x = 0;
    bool b = false;
    if (!view) {
      if (std::string v = read("Color"); ReadInt(v, x)) c->setColor(x);
      if (std::string v = read("TitleColor"); ReadInt(v, x)) c->title().setColor(x);
    }
    c->RecordDesignedLayout();
    // Each style value is as designed unless the layout holds a choice; the setters bring the fonts along.
    auto style = [&](const char* prop, void (TKalvDBColumn::*set)(int)) {
      (c->*set)(ReadInt(read(prop), x) && x >= 0 ? x : -1);
    };
    style("TitluBold", &TKalvDBColumn::SetTitluBold);
    style("TitluLeft", &TKalvDBColumn::SetTitluLeft);
    style("ColBold", &TKalvDBColumn::SetColBold);
    if (std::string v = read("Observatii"); !v.empty() || c->Observatii().empty()) c->SetObservatii(v);
    if (std::string v = read("Titlu"); !v.empty() || c->Titlu().empty()) c->SetTitlu(v);
    if (std::string v = read("DisplayFormat"); !v.empty() || c->DisplayFormat().empty()) c->SetDisplayFormat(v);
    const std::string oldVisible = read("OldVisible");
    if (plainGrid) {
      if (ReadBool(oldVisible, b)) c->OldVisible = b;
      if (ReadBool(read("Visible"), b)) c->setVisible(b);
    } else if (SeparatorMode == smsNone) {
      if (ReadBool(oldVisible, b)) {
        c->OldVisible = b;
        c->setVisible(b);
      } else {
        c->OldVisible = c->visible();
      }
    } else {
      if (ReadBool(oldVisible, b)) c->OldVisible = b;
      if (ReadBool(read("IsSecondary"), b)) c->IsSecondary = b;
      if (ReadBool(read("IsTertiary"), b)) c->IsTertiary = b;
    }
    if (ReadInt(read("Width"), x)) {
      x = std::clamp(x, 10, kMaxStoredColumnWidth);
      c->InvisibleWidth = x;
      if (c->visible()) c->setWidth(x);
    }
    if (ReadInt(read("Index"), x)) internalIndex[static_cast<std::size_t>(i)] = x;
    if (c->Sortable) {
      const std::string w = read("SortedWay");
      if (!w.empty() && (w[0] == '1' || w[0] == '2')) sortWay[static_cast<std::size_t>(i)] = w[0] - '0';
    }
    if (c->IsSelector) {
      c->InvisibleWidth = 14;
      c->setWidth(14);
    }
  }
  // Reordering: the first column saved at position i goes to position i.
  for (int pos = 0; pos < n; ++pos)
    for (int i = 0; i < n; ++i)
      if (internalIndex[static_cast<std::size_t>(i)] == pos) {
        cols[static_cast<std::size_t>(i)]->setIndex(pos);
        internalIndex[static_cast<std::size_t>(i)] = -1;
        break;
      }
  TKalvDBColumn* sorted = nullptr;
  int sortedWay = 0;
  for (int pos = 0; pos < Columns().count(); ++pos) {
    TKalvDBColumn* c = Column(pos);
    c->DynamicWidth = true;
    const auto it = std::find(cols.begin(), cols.end(), c);
    const int way = sortWay[static_cast<std::size_t>(it - cols.begin())];
    c->SetSortedWay(0);
    if (way) sorted = c, sortedWay = way;
  }
  if (sorted) {
    SetSortedColumn(sorted);
    sorted->SetSortedWay(static_cast<std::uint8_t>(sortedWay));
  }
  ResetVisibleColls();
}

// ---------------------------------------------------------------------------------------------------------------------
// Configuration mode

void TKalvDBCustomGrid::BConfigClick(rtl::Component*) {
  ConfigState = !ConfigState;
  const std::string caption = MLCtrl32 ? MLCtrl32->mlConfigurareGrila.Text() : std::string("Configurare grila");
  if (ConfigState) {
    if (BConfig) {
      BConfig->setHint("STOP#" + caption);
      BConfig->SetColor(0x75D283);
      BConfig->FlatInk = 0x3C3CE0;
      BConfig->invalidate();
    }
    if (!PopupConfig) {
      PopupConfig = new ui::PopupMenu(this);
      auto item = [this](const std::string& text, std::function<void(rtl::Component*)> click) {
        auto* mi = new ui::MenuItem(PopupConfig);
        mi->setCaption(text);
        if (click) mi->onClick = [click](rtl::Component* s) { click(s); };
        PopupConfig->items().add(mi);
      };
      item(MLCtrl32 ? MLCtrl32->mlConfigurareColoane.Text() : std::string("Configurare coloane"),
           [this](rtl::Component* s) { AratacoloaneClick(s); });
      item("-", nullptr);
      item("Bold title", [this](rtl::Component* s) { BoldTileClick(s); });
      item("Unbold title", [this](rtl::Component* s) { UnboldTileClick(s); });
      item("Left title", [this](rtl::Component* s) { LeftTileClick(s); });
      item("Center title", [this](rtl::Component* s) { CenterTileClick(s); });
    }
    OldPopup = popupMenu();
    setPopupMenu(CheckRightBits("CONFIGGRILE", "@", 1) ? PopupConfig : nullptr);
    setDBOptions(dbOptions() | ui::dgColumnResize);
    // The title buttons would catch the presses meant for resizing and moving the columns.
    for (int i = std::max(FSeparatorColumn, 0); i < Columns().count(); ++i) Column(i)->ButtonProps().SetActive(false);
    invalidate();
    if (OnStartConfig) OnStartConfig(this);
  } else {
    if (OnStopConfig) OnStopConfig(this);
    if (BConfig) {
      BConfig->setHint("START#" + caption);
      BConfig->SetColor(rtl::clWhite);
      BConfig->FlatInk = rtl::clNone;
      BConfig->invalidate();
    }
    setPopupMenu(OldPopup);
    setDBOptions(dbOptions() & ~ui::dgColumnResize);
    for (int i = std::max(FSeparatorColumn, 0); i < Columns().count(); ++i)
      Column(i)->ButtonProps().SetActive(!Column(i)->title().caption().empty());
    if (!g_TestMode) {
      try {
        TKalvPersistenceConfig::SetPersistencePath(LayoutFile(*this));
        WriteObj(TKalvPersistenceConfig::GetWriter());
        TKalvPersistenceConfig::ReleaseWriter();
        TKalvPersistenceConfig::SetPersistencePath(LayoutFile(*this));
        ReadObj(TKalvPersistenceConfig::GetReader());
        TKalvPersistenceConfig::ReleaseReader();
      } catch (...) {
        TKalvPersistenceConfig::ReleaseWriter();
        TKalvPersistenceConfig::ReleaseReader();
      }
    }
    if (canFocus() && !SkipFocus) setFocus();
    ExpandToGridWidth();
  }
}

void TKalvDBCustomGrid::StopConfig() {
  if (g_TestMode || !ConfigState) return;
  if (OnStopConfig) OnStopConfig(this);
  try {
    TKalvPersistenceConfig::SetPersistencePath(LayoutFile(*this));
    WriteObj(TKalvPersistenceConfig::GetWriter());
    TKalvPersistenceConfig::ReleaseWriter();
  } catch (...) {
    TKalvPersistenceConfig::ReleaseWriter();
  }
}

void TKalvDBCustomGrid::DelconfigurariClick(rtl::Component*) {
  if (SaveName.empty()) return;
  // Configuration mode ends first (writing the layout) only when it is on: switching it on here would have the
  // next StopConfig write the deleted layout back.
  if (ConfigState) BConfigClick(BConfig);
  try {
    TKalvPersistenceConfig::ReleaseReader();
    TKalvPersistenceConfig::ReleaseWriter();
    std::remove(LayoutFile(*this).c_str());
  } catch (...) {
  }
}

void TKalvDBCustomGrid::ImportconfigurariClick(rtl::Component*) {
  std::string folder = ReadPlainIniBesideExe("Upgrade", "Path", "Vorbin.ini");
  if (folder.empty()) folder = g_SettingsFolder;
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  std::string file = folder + SaveName;
  if (!AskOpenFileName("View (" + SaveName + ")|" + SaveName, file)) return;
  // The path is process-wide: the import sets its own and later reads and writes set theirs.
  try {
    TKalvPersistenceConfig::SetPersistencePath(file);
    ReadObj(TKalvPersistenceConfig::GetReader());
    TKalvPersistenceConfig::ReleaseReader();
  } catch (...) {
    TKalvPersistenceConfig::ReleaseReader();
  }
}

void TKalvDBCustomGrid::AratacoloaneClick(rtl::Component* Sender) {
  const bool full = Sender && Sender->tag() == 999;
  {
    // No shadows while the chooser is open; the user's setting comes back however it closes.
    struct ShadowsOff {
      bool kept = g_Options && g_Options->Shadows;
      ShadowsOff() {
        if (g_Options) g_Options->Shadows = false;
      }
      ~ShadowsOff() {
        if (g_Options) g_Options->Shadows = kept;
      }
    } shadowsOff;
    if (g_ShowColumnChooser) g_ShowColumnChooser(this, full);
  }
  if (full && g_SaveOwnerConfig) g_SaveOwnerConfig(this);
  ShowHideSeparatorCol();
  ResetVisibleColls();
  // The widths given back are those the columns had spread over the set they were shown in; the set now shown is
  // fitted to the grid as a switch or the form's next showing fits it, or a bar or an empty band would stay.
  ExpandToGridWidth();
  ResizeFilterColumns();
  invalidate();
}

void TKalvDBCustomGrid::BoldTileClick(rtl::Component*) {
  for (int i = 0; i < Columns().count(); ++i) Column(i)->SetTitluBold(1);
  invalidate();
}
void TKalvDBCustomGrid::UnboldTileClick(rtl::Component*) {
  for (int i = 0; i < Columns().count(); ++i) Column(i)->SetTitluBold(0);
  invalidate();
}
void TKalvDBCustomGrid::LeftTileClick(rtl::Component*) {
  for (int i = 0; i < Columns().count(); ++i) Column(i)->SetTitluLeft(1);
  invalidate();
}
void TKalvDBCustomGrid::CenterTileClick(rtl::Component*) {
  for (int i = 0; i < Columns().count(); ++i) Column(i)->SetTitluLeft(0);
  invalidate();
}

void TKalvDBCustomGrid::FixedColorClick(rtl::Component*) {
  const TColor old = fixedColor();
  const TColor chosen = SelColorDialogGuarded(old);
  if (chosen == old) return;
  for (int i = 0; i < Columns().count(); ++i)
    if (Column(i)->title().color() == old) Column(i)->title().setColor(chosen);
  setFixedColor(chosen);
  invalidate();
}

void TKalvDBCustomGrid::ColorClick(rtl::Component*) {
  const TColor chosen = SelColorDialogGuarded(color());
  if (chosen == color()) return;
  setColor(chosen);
  invalidate();
}

void TKalvDBCustomGrid::AllColorsClick(rtl::Component*) {
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* c = Column(i);
    c->setColor(c->OldColColor);
    c->FZebraColor = 0;
    c->title().setColor(c->OldTitleColor);
    // One below the restored colours, so that the next write stores them explicitly.
    c->OldColColor = c->OldColColor - 1;
    c->OldTitleColor = c->OldTitleColor - 1;
  }
  setColor(FOldGridColor);
  setFixedColor(FOldFixedColor);
  FOldGridColor = FOldGridColor - 1;
  FOldFixedColor = FOldFixedColor - 1;
  invalidate();
}

void TKalvDBCustomGrid::CfgColumnMoved(rtl::Component*, int FromIndex, int ToIndex) {
  if (SeparatorMode != smsNone && FSeparatorColumn >= 0 && ToIndex >= 0 && ToIndex < Columns().count()) {
    const int S = FSeparatorColumn;
    int n = S;
    TKalvDBColumn* moved = Column(ToIndex);
    if (FromIndex == S) {
      n = ToIndex;
    } else if (FromIndex < S) {
      if (ToIndex >= S) {
        moved->IsSecondary = SeparatorMode == smsSecundare;
        moved->IsTertiary = SeparatorMode == smsTertiare;
        moved->DynamicWidth = true;
        n = S - 1;
      }
    } else if (ToIndex <= S) {
      moved->IsSecondary = false;
      moved->IsTertiary = false;
      moved->DynamicWidth = false;
      n = S + 1;
    }
    SetSeparatorColumn(n);
    if (n >= 0 && n < Columns().count()) Column(n)->DynamicWidth = false;
  }
  if (FFilterGrid) {
    ClearFilterCells(0);
    ResizeFilterColumns();
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Data double click: the number of a cell to the form's open calculator, else the cell to the clipboard

void TKalvDBCustomGrid::CellDblClick(int X, int Y) {
  bool handled = false;
  auto* form = dynamic_cast<TKalvForm*>(EditForm);
  // A double click on the open cell editor was offered to the calculator by the editor, and what it left on the
  // clipboard stays.
  if (form && form->CalculatorShown() && !dblClickFromEditor()) {
    try {
      const int index = tag() == -10000 ? X - 1 : X;
      std::string text;
      bool masked = false, readable = false;
      double number = 0;
      if (index >= 0 && Y >= 0 && index < Columns().count() && dataLink().active()) {
        TKalvDBColumn* c = Column(index);
        pf::db::Field* f = c->field();
        if (IsDecimalField(f)) {
          if (c->TranslateValue())
            FieldValueToText(f, text, &c->pickList());
          else
            text = f->displayText();
          // A masked column gives what the cell shows and nothing to compute with.
          if (c->Hidden()) text = std::string(text.size(), '*'), masked = true;
          readable = !masked && ShownNumber(f, text, number);
        }
      }
      ui::clipboard().setAsText(text);
      if (X > 0 && readable) {
        form->AddOperand(number);
        handled = true;
      }
    } catch (...) {
    }
  }
  if (handled) return;
  if (OnDataDblClick)
    OnDataDblClick(this, X, Y);
  else if (!OnDblClickInPoint && !onDblClick)
    CopyCellToClipboard(X);
}

}  // namespace kvz
