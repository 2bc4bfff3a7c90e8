// The grid's filter row: wiring and layout of the string grid above the data grid, the filtering run (the owner's
// event or the dataset's record filter), the WHERE text of all cells, and the operations by which forms set, clear
// and query filter cells. Part of the grid unit (grid/KalvDBGrids.h); kept apart so that the painting and column
// code stays readable.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "grid/KalvDBGrids.h"
#include "data/KalvSQLConnection.h"
#include "grid/KalvEditMiniFilter.h"
#include "pf/db/dataset.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/rtl/textmatch.h"
#include "pf/ui/application.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;
namespace rtl = pf::rtl;

// ---------------------------------------------------------------------------------------------------------------------
// The filter row control

TKalvStringGrid::TKalvStringGrid(rtl::Component* AOwner) : ui::StringGrid(AOwner) {
  AttachModernCorners(this, -1, false, mcAll, true);
  editorFactory = [](ui::StringGrid& g) -> ui::InplaceEdit* {
    auto* e = new TKalvSGridInplaceEdit(&g);
    e->setName("Inplace_" + g.name());
    e->setPopupMenu(g.popupMenu());
    return e;
  };
}

void TKalvStringGrid::createWnd() {
  ui::StringGrid::createWnd();
  SetDarkExplorerTheme(handle());
}

void TKalvStringGrid::updateScrollBars() {
  ui::ScrollInfo None;
  None.mask = ui::SIF_RANGE | ui::SIF_PAGE | ui::SIF_POS;
  None.min = None.max = None.pos = 0;
  None.page = 1;
  setScrollInfo(ui::SB_VERT, None);
  setScrollInfo(ui::SB_HORZ, None);
}

// ---------------------------------------------------------------------------------------------------------------------
// Wiring and layout

namespace {

bool DesignState(const TKalvDBCustomGrid& g) { return g.hasState(rtl::csDesigning) || g_DesignMode; }

std::intptr_t ColumnTag(int i) { return static_cast<std::intptr_t>(i); }

// The first visible column whose filter cell Refused answers for (the column and its cell text); nullptr when none.
TKalvDBColumn* RefusedFilterColumn(TKalvDBCustomGrid& g,
                                   const std::function<bool(TKalvDBColumn&, const std::string&)>& Refused) {
  TKalvStringGrid* row = g.FilterGrid();
  if (!row) return nullptr;
  int c = g.GFilterStartCol();
  for (int i = 0; i < g.Columns().count(); ++i) {
    TKalvDBColumn* col = g.Column(i);
    if (!col->visible()) continue;
    if (++c >= row->colCount()) continue;
    if (col->IsFiltered && Refused(*col, row->cells(c, 0))) return col;
  }
  return nullptr;
}

// A raw "@" condition is SQL, and only a statement run on the server can apply it.
TKalvDBColumn* RawConditionColumn(TKalvDBCustomGrid& g) {
  return RefusedFilterColumn(g, [](TKalvDBColumn&, const std::string& cell) { return cell.find('@') != std::string::npos; });
}

// A text range orders texts as the server they were read from does, which this process may not be able to do
// (CellNeedsServerTextOrder).
TKalvDBColumn* ServerOrderColumn(TKalvDBCustomGrid& g) {
  return RefusedFilterColumn(g, [](TKalvDBColumn& col, const std::string& cell) {
    db::Field* f = col.field();
    const TFilterColumnInfo info{col.DataType, col.TranslateValue(), &col.pickList()};
    return f && !cell.empty() && CellNeedsServerTextOrder(info, *f, rtl::ansiUpperCase(cell));
  });
}

}  // namespace

void TKalvDBCustomGrid::SetFilterGrid(TKalvStringGrid* Value) {
  if (Value == FFilterGrid) return;
  FFilterGrid = Value;
  if (!Value) return;
  Value->onKeyPress = [this](rtl::Component* s, char32_t& k) { FilterKeyPress(s, k); };
  Value->onKeyDown = [this](rtl::Component* s, int& k, ui::ShiftState sh) { FilterKeyDown(s, k, sh); };
  Value->onMouseDown = [this](rtl::Component* s, ui::MouseButton b, ui::ShiftState sh, int x, int y) {
    FilterMouseDown(s, b, sh, x, y);
  };
  Value->onTopLeftChanged = [this](rtl::Component* s) { FilterTopLeftChanged(s); };
  Value->onEnter = [](rtl::Component*) {};
  Value->onExit = [this](rtl::Component*) { AddWizFilter(); };
  Value->onDrawCell = [this](rtl::Component* s, int c, int r, const Rect& rc, ui::GridDrawState st) {
    FilterDrawCell(s, c, r, rc, st);
  };
  Value->setDefaultDrawing(false);
  ShowFilterColumns();
  ResetFilterRow();
  Value->setPopupMenu(FilterPopup.get());
  FilterPopup->onPopup = [this](rtl::Component* s) { FilterPopupPopup(s); };
  if (ui::InplaceEdit* e = Value->inplaceEditor()) e->setPopupMenu(FilterPopup.get());
}

int TKalvDBCustomGrid::GFilterStartCol() { return FFilterGrid ? FFilterGrid->fixedCols() - 1 : 0; }

void TKalvDBCustomGrid::InitFilter() {
  if (DesignState(*this) || !FFilterGrid) return;
  FFilterGrid->setEnabled(FUseFilter);
  ShowFilterColumns();
}

void TKalvDBCustomGrid::ShowFilterColumns() {
  if (DesignState(*this) || !FFilterGrid) return;
  ResizeFilterColumns();
  ResetFilterRow();
}

void TKalvDBCustomGrid::ResizeFilterColumns() {
  if (DesignState(*this) || hasState(rtl::csLoading) || !FFilterGrid) return;
  int count = Columns().count() + FFilterGrid->fixedCols();
  int c = FFilterGrid->fixedCols();
  std::vector<int> widths;
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* col = Column(i);
    if (col->visible())
      widths.push_back(col->width() + GFilterStartCol());
    else
      --count;
  }
  FFilterGrid->setColCount(std::max(count, FFilterGrid->fixedCols() + 1));
  for (int w : widths) FFilterGrid->setColWidths(c++, w);
  SyncFilterIndicator();
}

void TKalvDBCustomGrid::SyncFilterIndicator() {
  if (DesignState(*this) || !FFilterGrid || FFilterGrid->fixedCols() < 1) return;
  FFilterGrid->setColWidths(0, FilterIndicatorWidth());
}

int TKalvDBCustomGrid::FilterIndicatorWidth() {
  if (!FFilterGrid || !handleAllocated() || !FFilterGrid->handleAllocated()) return 11;
  int dx = FFilterGrid->clientOrigin().x - clientOrigin().x;
  return dx != 0 && std::abs(dx) < 11 ? 11 - dx : 11;
}

void TKalvDBCustomGrid::ResetFilterRow() {
  if (!FFilterGrid || DesignState(*this)) return;
  SetSearchText("");
  SetSearchMode(false);
  FFilterGrid->invalidate();
  FFilterGrid->setCol(std::min(FFilterGrid->fixedCols(), FFilterGrid->colCount() - 1));
  if (FFilterGrid->enabled()) {
    FFilterGrid->setEditorMode(true);
    FFilterGrid->invalidate();
    if (!FFilterGrid->hasState(rtl::csLoading) && FFilterGrid->visible() && FFilterGrid->canFocus() && !SkipFocus) {
      try {
        FFilterGrid->setFocus();
      } catch (...) {
      }
    }
  } else {
    FFilterGrid->setEditorMode(false);
    if (canFocus() && !SkipFocus) setFocus();
  }
}

void TKalvDBCustomGrid::FilterDrawCell(rtl::Component*, int ACol, int ARow, const Rect& R, ui::GridDrawState) {
  ui::Canvas& cv = FFilterGrid->canvas();
  cv.brush().setColor(FFilterGrid->color());
  cv.fillRect(R);
  cv.textRect(R, R.left + 2, R.top + 2, FFilterGrid->cells(ACol, ARow));
}

namespace {

// Whether at least half of the row's current cell lies inside the row's client area, past its fixed cells.
bool CurrentFilterCellShown(ui::StringGrid& Row) {
  const Rect R = Row.cellRect(Row.col(), Row.row());
  if (R.isEmpty()) return false;
  int fixed = 0;
  for (int i = 0; i < Row.fixedCols(); ++i) fixed += Row.colWidths(i);
  const int shown = std::min(R.right, Row.clientWidth()) - std::max(R.left, fixed);
  return shown * 2 >= R.width();
}

}  // namespace

void TKalvDBCustomGrid::FilterTopLeftChanged(rtl::Component*) {
  // The data grid shows the same first column as the filter row, and the filter row goes no further than the grid
  // follows: its cells stay over their columns. The row ends before the grid does (the search button stands at its
  // end), so a click on its last cell, cut there, would otherwise scroll the row a column away from the grid. Only a
  // row much narrower than the grid, whose current cell would then stand out of sight, keeps its own scroll: the
  // cell being edited must be seen.
  if (SkipLeftChangeF || !FFilterGrid) return;
  SkipLeftChangeG = true;
  int target = FFilterGrid->leftCol() - FFilterGrid->fixedCols() + fixedCols();
  if (target >= fixedCols() && target < colCount()) setLeftCol(target);
  SkipLeftChangeG = false;
  const int own = FFilterGrid->leftCol();
  const int back = leftCol() - fixedCols() + FFilterGrid->fixedCols();
  if (back != own && back >= FFilterGrid->fixedCols() && back < FFilterGrid->colCount()) {
    SkipLeftChangeF = true;
    FFilterGrid->setLeftCol(back);
    if (!CurrentFilterCellShown(*FFilterGrid)) FFilterGrid->setLeftCol(own);
    SkipLeftChangeF = false;
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Cells and columns

int TKalvDBCustomGrid::FilterCellColumn(int c) {
  int start = GFilterStartCol();
  if (c == start || c > Columns().count() + start) return -1;
  int n = start;
  for (int i = 0; i < Columns().count(); ++i) {
    if (!Column(i)->visible()) continue;
    if (++n == c) return i;
  }
  return -1;
}

void TKalvDBCustomGrid::ClearFilterCells(int Index) {
  if (!FFilterGrid) return;
  for (int c = std::max(Index, 0); c < FFilterGrid->colCount(); ++c) FFilterGrid->setCells(c, 0, "");
}

void TKalvDBCustomGrid::ClearFilterList() { FilterList.reset(); }

void TKalvDBCustomGrid::CalcelAllFilters() {
  ClearFilterCells(0);
  ClearFilterList();
  DoFiltrate();
}

void TKalvDBCustomGrid::SetColFilterValue(const std::string& FldName, const std::string& FilterValue) {
  if (DesignState(*this) || hasState(rtl::csLoading) || !FFilterGrid) return;
  FFilterGrid->setColCount(Columns().count() + FFilterGrid->fixedCols());
  int c = GFilterStartCol();
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* col = Column(i);
    if (!col->visible()) continue;
    ++c;
    if (rtl::sameText(col->fieldName(), FldName)) FFilterGrid->setCells(c, 0, FilterValue);
  }
}

void TKalvDBCustomGrid::SetFilterByFieldName(const std::string& FieldName, const std::string& FltrValue,
                                             bool NoAction) {
  if (DesignState(*this) || !FFilterGrid) return;
  if (!NoAction) ClearFilterCells(0);
  int c = GFilterStartCol();
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* col = Column(i);
    if (!col->visible()) continue;
    ++c;
    if (!rtl::sameText(col->fieldName(), FieldName)) continue;
    if (!col->IsFiltered || (SeparatorMode != smsNone && i == FSeparatorColumn)) return;
    if (c >= FFilterGrid->colCount()) FFilterGrid->setColCount(c + 1);
    FFilterGrid->setCol(c);
    FFilterGrid->setCells(c, 0, FltrValue);
    if (!NoAction) DoFiltrate();
    return;
  }
}

bool TKalvDBCustomGrid::IsFieldInFilterList(const std::string& FieldName) {
  if (!FilterList) return false;
  for (int i = 0; i < FilterList->count(); ++i) {
    int idx = static_cast<int>(reinterpret_cast<std::intptr_t>(FilterList->objects(i)));
    if (idx >= 0 && idx < Columns().count() && Column(idx)->field() &&
        rtl::sameText(Column(idx)->field()->fieldName(), FieldName))
      return true;
  }
  return false;
}

int TKalvDBCustomGrid::GetColumnFromFilter() {
  if (!FFilterGrid) return 1;
  int c = FFilterGrid->col();
  if (c == GFilterStartCol() || c > Columns().count() + GFilterStartCol()) return 1;
  int idx = FilterCellColumn(c);
  return idx < 0 ? 1 : idx;
}

void TKalvDBCustomGrid::MakeFirstColumnFromFilter() {
  if (!FFilterGrid) return;
  int idx = FilterCellColumn(FFilterGrid->col());
  if (idx < 0) return;
  int first = 0;
  while (first < Columns().count() && !Column(first)->visible()) ++first;
  if (idx != first) MoveColumnTo(dataToRawCol(idx), dataToRawCol(first));
}

void TKalvDBCustomGrid::MakeSortColumnFromFilter() {
  if (!FFilterGrid) return;
  int idx = FilterCellColumn(FFilterGrid->col());
  if (idx < 0) return;
  TKalvDBColumn* col = Column(idx);
  SetSortedColumn(col);
  col->SetSortedWay(static_cast<std::uint8_t>((col->SortedWay() + 1) % 3));
}

void TKalvDBCustomGrid::CreateFiltered(const std::string& WhereBuf) {
  if (OnCreateFiltered) OnCreateFiltered(this, WhereBuf);
}

// ---------------------------------------------------------------------------------------------------------------------
// Filtering

namespace {
// Whether the server a text field was read from orders its texts by their bytes (the C locale, plain or UTF-8, the
// built-in order): a range of them is then every text of one prefix. A blank-padded text compares otherwise.
bool OrderedByBytes(const db::Field* f) {
  if (!f || db::storageOf(f->dataType()) != db::Storage::String || f->dataType() == db::ftFixedChar) return false;
  // A C locale's order is its name's, whether or not this machine has the locale ("?" before its name).
  return rtl::orderedByBytes(FieldTextOrder(*f));
}
}  // namespace

std::string TKalvDBCustomGrid::ComposeFilter(bool FiredacSyntax) { return ComposeFilterKeeping(FiredacSyntax, nullptr); }

std::string TKalvDBCustomGrid::ComposeFilterKeeping(bool FiredacSyntax, rtl::StringList* Kept) {
  FilterCaption.clear();
  std::string result;
  if (DesignState(*this) || !FFilterGrid) return result;
  int c = GFilterStartCol();
  for (int i = 0; i < Columns().count(); ++i) {
    TKalvDBColumn* col = Column(i);
    if (!col->visible()) continue;
    if (++c >= FFilterGrid->colCount()) continue;
    if (!col->IsFiltered) FFilterGrid->setCells(c, 0, "");
    const std::string text = rtl::ansiUpperCase(FFilterGrid->cells(c, 0));
    if (text.empty()) continue;
    const bool orJoin = ReadFilterCell(text).OrJoin;
    const rtl::StringList* pick = col->TranslateValue() ? &col->pickList() : nullptr;
    const bool booleans = col->field() && col->field()->dataType() == db::ftBoolean;
    TColumnFilter f = ComposeColumnFilter(col->title().caption(), col->fieldName(), text, col->DataType, pick,
                                          FiredacSyntax, booleans, pick && OrderedByBytes(col->field()));
    if (f.Condition.empty()) continue;
    if (!result.empty()) {
      result += orJoin ? "or" : "and";
      FilterCaption += orJoin ? " sau " : " si ";
    }
    result += "(" + f.Condition + ")";
    FilterCaption += f.CaptionPart;
    if (Kept && col->field()) Kept->addObject(text, reinterpret_cast<void*>(ColumnTag(i)));
  }
  // Only the blank that opens a column's part goes: a raw condition's part starts with its own "@".
  if (!FilterCaption.empty() && FilterCaption[0] == ' ') FilterCaption.erase(0, 1);
  return result;
}

bool TKalvDBCustomGrid::MatchFilterCell(int ColIndex, db::Field* Field, const std::string& CellText) {
  if (!Field) return true;
  if (ColIndex < 0 || ColIndex >= Columns().count()) return true;
  TKalvDBColumn* col = Column(ColIndex);
  TFilterColumnInfo info{col->DataType, col->TranslateValue(), &col->pickList()};
  return MatchFilterText(info, Field, CellText);
}

// The cells join as their SQL condition does: AND binds before OR, so a record passes when every cell of one of the
// runs that a ";"-led cell starts keeps it.
void TKalvDBCustomGrid::FilterRecordHandler(db::DataSet*, bool& Accept) {
  Accept = true;
  if (!FilterList) return;
  bool run = true;
  for (int i = 0; i < FilterList->count(); ++i) {
    const std::string& line = (*FilterList)[i];
    if (i > 0 && ReadFilterCell(line).OrJoin) {
      if (run) return;
      run = true;
    }
    if (!run) continue;
    int idx = static_cast<int>(reinterpret_cast<std::intptr_t>(FilterList->objects(i)));
    db::Field* f = idx >= 0 && idx < Columns().count() ? Column(idx)->field() : nullptr;
    run = MatchFilterCell(idx, f, line);
  }
  Accept = run;
}

void TKalvDBCustomGrid::DoFiltrate() {
  // Whatever applies the row (Enter, a double click on the row, the label or the panel beside it, a button) applies
  // what the user sees: the open editor's text goes into its cell first, as leaving the editor puts it there.
  if (FFilterGrid) FFilterGrid->updateText();
  ClearSelection();
  bool handled = false;
  if (OnDoFiltrare) {
    rtl::DateTime start = rtl::now();
    AddTraceLine(rtl::formatDateTime("hh nn:ss:zzz", start) + " Start filtrare ", "");
    OnDoFiltrare(this, handled);
    AddTraceLine("crono=" + rtl::formatDateTime("nn:ss:zzz", rtl::DateTime(rtl::now() - start)) + " End filtrare ", "");
  }
  db::DataSet* ds = DataSet();
  if (!ds || !ds->active()) return;
  std::string where;
  if (!handled) {
    // Among the rows the grid holds a raw condition would keep none and say nothing: it is refused, and the rows
    // and the filter applied before stay as they are.
    if (TKalvDBColumn* raw = RawConditionColumn(*this)) {
      if (g_FilterWarning)
        g_FilterWarning(MLCtrl32 ? MLCtrl32->mlConditieSqlDoarPeServer.Text()
                                 : std::string("Conditia SQL (@) se aplica doar listelor citite de pe server!"),
                        raw->fieldName());
      return;
    }
    // So is a text range whose order the server's rows cannot be given here.
    if (TKalvDBColumn* ordered = ServerOrderColumn(*this)) {
      if (g_FilterWarning)
        g_FilterWarning(MLCtrl32 ? MLCtrl32->mlIntervalTextDoarPeServer.Text()
                                 : std::string("Ordinea textelor serverului nu poate fi reprodusa aici: intervalul de "
                                               "text se aplica doar listelor filtrate pe server!"),
                        ordered->fieldName());
      return;
    }
    ds->disableControls();
    try {
      bool wasFiltered = ds->filtered();
      ds->setFiltered(false);
      ClearFilterList();
      ds->onFilterRecord = nullptr;
      if (wasFiltered) ds->setFiltered(true);
      if (ds->active() && !ds->isEmpty()) {
        // The local filter keeps the very cells the condition was composed of, read the same way.
        auto kept = std::make_unique<rtl::StringList>();
        where = ComposeFilterKeeping(false, kept.get());
        if (where.empty()) {
          invalidate();
        } else {
          FilterList = std::move(kept);
          ds->onFilterRecord = [this](db::DataSet* d, bool& a) { FilterRecordHandler(d, a); };
          rtl::DateTime start = rtl::now();
          AddTraceLine(rtl::formatDateTime("hh nn:ss:zzz", start) + " Start filtrare ", where);
          // A dataset still filtered (by its own filter text, or by the row filtered before) takes the new
          // handler only when it filters anew.
          if (ds->filtered()) ds->setFiltered(false);
          ds->setFiltered(true);
          ds->first();
          AddTraceLine("crono=" + rtl::formatDateTime("nn:ss:zzz", rtl::DateTime(rtl::now() - start)) +
                           " End filtrare ",
                       where);
        }
      }
    } catch (...) {
      ds->enableControls();
      throw;
    }
    ds->enableControls();
  }
  CreateFiltered(where);
  if (canFocus() && !ds->isEmpty() && !DesignState(*this) && !SkipFocus) setFocus();
}

void TKalvDBCustomGrid::AddWizFilter() {
  if (hasState(rtl::csLoading) || !FFilterGrid || fKeysBuffer.empty()) return;
  if (g_Recording && g_RecorderLines && !RecorderFormName(FFilterGrid).empty()) {
    std::string hintText;
    for (char ch : hint())
      if (ch != '&' && ch != '#') hintText += ch;
    g_RecorderLines->add(RecorderExecuteForm(this) + FFilterGrid->name() + "', '" + fKeysBuffer + "', '" + hintText +
                         "');");
  }
  fKeysBuffer.clear();
}

// ---------------------------------------------------------------------------------------------------------------------
// Keys and mouse of the filter row

void TKalvDBCustomGrid::FilterKeyPress(rtl::Component*, char32_t& Key) {
  if (DesignState(*this) || Key == 3 || Key == 22) return;
  RecorderKeyChar(Key, 0, fKeysBuffer);
  int idx = FilterCellColumn(FFilterGrid->col());
  if (idx < 0) return;
  TKalvDBColumn* col = Column(idx);
  if (!col->IsFiltered || (SeparatorMode != smsNone && idx == FSeparatorColumn)) {
    Key = 0;
    return;
  }
  FilterCellKeyPress(col->DataType, Key);
  if (col->DataType == fkNumber && Key == U'=') {
    // Where the character lands: at the open editor's caret, or, typed into a closed cell, as the first character
    // of the text that replaces the cell's (the editor left from before still holds the old text).
    int pos = 0;
    std::string text;
    ui::InplaceEdit* e = FFilterGrid->inplaceEditor();
    if (e && e->visible()) {
      pos = e->selStart();
      text = e->text();
    }
    // Each term of "&" and ";" is a condition of its own: "=" opens one or follows its "!", "<" or ">".
    const std::size_t before = std::min(static_cast<std::size_t>(pos), text.size());
    const std::size_t sep = text.find_last_of("&;", before == 0 ? 0 : before - 1);
    const std::size_t termStart = before == 0 || sep == std::string::npos ? 0 : sep + 1;
    const std::size_t at = before - std::min(before, termStart);
    const bool ok = at == 0 || (at == 1 && (text[termStart] == '!' || text[termStart] == '<' || text[termStart] == '>'));
    if (!ok) Key = 0;
  }
  if (Key == ui::VK_RETURN) {
    if (FFilterGrid->OnProcessCodBare) FFilterGrid->OnProcessCodBare(FFilterGrid);
    if (OnApplyLocalFilter)
      OnApplyLocalFilter(this);
    else
      DoFiltrate();
  } else if (Key == ui::VK_ESCAPE) {
    if (ui::Application::exists())
      if (ui::Form* f = ui::screen().activeForm()) ui::postMessage(f, ui::WM_KEYDOWN, ui::VK_ESCAPE);
  }
}

void TKalvDBCustomGrid::FilterKeyDown(rtl::Component*, int& Key, ui::ShiftState Shift) {
  db::DataSet* ds = DataSet();
  if (hasState(rtl::csLoading) || !visible() || !canFocus() || DesignState(*this) || (ds && ds->controlsDisabled()))
    return;
  RecorderKeyName(Key, Shift, fKeysBuffer);
  if (Key == ui::VK_DOWN) {
    setFocus();
    Key = 0;
  } else if (Key == ui::VK_F1 && (Shift & ui::ssAlt)) {
    FilterPopupPopup(FFilterGrid);
  } else if (Key == ui::VK_F3) {
    ui::Form* f = ui::Application::exists() ? ui::screen().activeForm() : nullptr;
    bool listInfo = false;
    if (f && f->inheritsFrom("TKalvSForm"))
      if (auto* p = dynamic_cast<ui::Control*>(f->findComponent("PInfo"))) listInfo = p->visible();
    if (f && !listInfo) ui::postMessage(f, ui::WM_KEYDOWN, ui::VK_F3);
    ui::postMessage(FFilterGrid, ui::WM_SETFOCUS);
  }
}

void TKalvDBCustomGrid::FilterMouseDown(rtl::Component*, ui::MouseButton Button, ui::ShiftState, int X, int Y) {
  db::DataSet* ds = DataSet();
  if (ds && ds->controlsDisabled()) return;
  if (FFilterGrid->mouseCoord(X, Y).x == 0) FFilterGrid->setCol(std::min(1, FFilterGrid->colCount() - 1));
  if (Button == ui::mbLeft) OpenFilterCellEditor();
  if (Button == ui::mbRight) FilterPopupPopup(FFilterGrid);
}

void TKalvDBCustomGrid::OpenFilterCellEditor() {
  // A clicked cell is edited where its condition ends, even after Enter closed the editor: the user refines the
  // condition the cell shows instead of typing over it unseen.
  if (!FFilterGrid || !FFilterGrid->enabled() || DesignState(*this)) return;
  if (FFilterGrid->col() < FFilterGrid->fixedCols()) return;
  FFilterGrid->setEditorMode(true);
  ui::InplaceEdit* e = FFilterGrid->inplaceEditor();
  if (!e || !e->visible()) return;
  if (e->text() != FFilterGrid->cells(FFilterGrid->col(), FFilterGrid->row())) e->updateContents();
  e->setSelStart(static_cast<int>(e->text().size()));
  e->setSelLength(0);
}

void TKalvDBCustomGrid::FilterPopupPopup(rtl::Component*) {
  if (!FFilterGrid) return;
  int k = FFilterGrid->col() - GFilterStartCol();
  if (k == 0 || k > Columns().count()) return;
  int idx = k - 1;
  for (int i = std::max(GFilterStartCol(), 0); i <= idx && idx < Columns().count(); ++i)
    if (!Column(i)->visible()) ++idx;
  if (idx >= Columns().count()) return;
  if (SeparatorMode != smsNone && k == FSeparatorColumn + 1) return;
  TKalvDBColumn* col = Column(idx);
  ShowMiniFilter(FFilterGrid, col->title().caption(), col->DataType);
  // The user goes on in the cell after the condition the dialog added, as after a click into it: a key typed next
  // neither replaces the cell's text nor reaches the grid unseen.
  OpenFilterCellEditor();
}

void ShowMiniFilter(TKalvStringGrid* FilterRow, const std::string& Caption, int DataType) {
  ShowMiniFilterOn(FilterRow, Caption, DataType);
}

}  // namespace kvz
