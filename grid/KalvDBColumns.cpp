// The grid's column: layout values with their four-state style setters, lookup texts with a per-column cache,
// the lookup button action, autocomplete and the sort direction; the title control's description.

#include <algorithm>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBTablesUI.h"
#include "grid/KalvDBColumnTitle.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/memdata.h"
#include "pf/rtl/strings.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;

// Used by Edit for the lcsDialog style. The key goes in as the current value and comes back as the
// chosen one; false means nothing was chosen. While no function is set, Edit stores nothing for
// that style.
std::function<bool(TKalvDBColumn* column, ui::WinControl* control, std::int64_t& key)> g_ColumnListDialog;

namespace {
// dsSetKey counts as editing here, next to dsEdit and dsInsert. A null data set does not.
bool EditState(db::DataSet* ds) {
  if (!ds) return false;
  const db::DataSetState s = ds->state();
  return s == db::dsEdit || s == db::dsInsert || s == db::dsSetKey;
}

// Key 42 gives "Cod inexistent: 42". Callers handle key 0 themselves and do not come here with it.
std::string NotFoundText(std::int64_t key) { return "Cod inexistent: " + std::to_string(key); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// Title control description

void TKalvDBColumnTitleCtrlProps::SetActive(bool v) {
  // Test mode keeps title controls inactive.
  FActive = v && !g_TestMode;
}

// Resets activity, placement and Enabled only. CtrlType, the caption, fonts and pictures keep
// their values, which the title control's constructor relies on.
void TKalvDBColumnTitleCtrlProps::ButtonDefaults() {
  SetActive(false);
  Left = Top = 0;
  Width = Height = 10;
  Align = ui::alRight;
  Enabled = true;
}

Rect TKalvDBColumnTitleCtrlProps::AlignRect(const Rect& P, bool hasRemark, int columnWidth, int titleHeight) const {
  switch (Align) {
    // The far edge is inclusive: Height 10 in a cell with top 0 covers 0 to 9. Left moves only the
    // left edge, and Top is ignored.
    case ui::alTop: return Rect{P.left + Left, P.top, P.right, P.top + Height - 1};
    case ui::alBottom: return Rect{P.left + Left, P.bottom - Height + 1, P.right, P.bottom};
    case ui::alLeft: return Rect{P.left, P.top, P.left + Width, P.bottom};
    case ui::alRight: return Rect{P.right - Width + 1, P.top, P.right, P.bottom};
    case ui::alClient: {
      // The control never grows past the column width or the title height. A remark keeps 8 units
      // free at the right: a cell 100 wide over a column 80 wide ends at P.left + 72.
      const int w = std::min(P.right - P.left, columnWidth);
      const int h = std::min(P.bottom - P.top, titleHeight);
      return Rect{P.left, P.top, P.left + w - (hasRemark ? 8 : 0), P.top + h};
    }
    default: return Rect{P.left + Left, P.top + Top, P.left + Left + Width, P.top + Top + Height};
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Column

TKalvDBColumn::TKalvDBColumn(ui::DBGridColumns& owner)
    : ui::Column(owner), FFieldLink(std::make_unique<db::FieldDataLink>()) {
  font().setHeight(-11);
  title().font().setHeight(-11);
  setAlignment(ui::taLeftJustify);
  FOddColor = -1;
  FButtonProps.ButtonDefaults();
  // KeyValue follows the field as its data changes; a null field leaves the previous key. It is
  // written directly because SetKeyValue would also mark the link as modified and run a lookup.
  FFieldLink->onDataChange = [this](pf::rtl::Component*) {
    if (db::Field* f = field(); f && !f->isNull()) KeyValue = f->asLargeInt();
  };
}

TKalvDBColumn::~TKalvDBColumn() {
  // The grid is told first, while the column and its title control still exist.
  if (TKalvDBCustomGrid* G = Grid()) G->ColumnGone(this);
  delete FTitleCtrl;
  // The handler is removed before the link is detached, so a data change raised by detaching
  // cannot run code on a dying column.
  FFieldLink->onDataChange = nullptr;
  FFieldLink->setDataSource(nullptr);
}

TKalvDBCustomGrid* TKalvDBColumn::Grid() const { return dynamic_cast<TKalvDBCustomGrid*>(grid()); }

void TKalvDBColumn::Assign(const TKalvDBColumn& S) {
  // The update bracket makes the whole copy one change for the collection. The title control,
  // which each column deletes itself, is not copied, and neither are its description, LookupSource
  // and LookupField.
  collection().beginUpdate();
  setFieldName(S.fieldName());
  setWidth(S.width());
  setVisible(S.visible());
  setReadOnly(S.readOnly());
  setColor(S.color());
  setFont(S.font());
  setAlignment(S.alignment());
  pickList().assign(&S.pickList());
  setDropDownRows(S.dropDownRows());
  setExpanded(S.expanded());
  // A caption that was never set explicitly in the source is not copied, so the target does not
  // end up with it as a fixed text.
  if (S.title().captionAssigned()) title().setCaption(S.title().caption());
  title().setColor(S.title().color());
  title().setFont(S.title().font());
  title().setAlignment(S.title().alignment());
  Sortable = S.Sortable;
  // Going through the setter applies the test mode rule to copied columns too.
  SetButtonStyle(S.FButtonStyle);
  FTranslateValue = S.FTranslateValue;
  FHidden = S.FHidden;
  DataType = S.DataType;
  IsSelector = S.IsSelector;
  CanSelect = S.CanSelect;
  IsFiltered = S.IsFiltered;
  IsAutoComplete = S.IsAutoComplete;
  IsSecondary = S.IsSecondary;
  IsTertiary = S.IsTertiary;
  DynamicWidth = S.DynamicWidth;
  InvisibleWidth = S.InvisibleWidth;
  LookupDisplay = S.LookupDisplay;
  // Key and text are copied as a pair without SetKeyValue, so copying a column starts no lookup.
  KeyValue = S.KeyValue;
  LookupText = S.LookupText;
  LookupStyle = S.LookupStyle;
  Separator = S.Separator;
  Lockable = S.Lockable;
  LockableCheck = S.LockableCheck;
  TreeColumn = S.TreeColumn;
  TreeIconNode.assign(S.TreeIconNode);
  TreeIconLeaf.assign(S.TreeIconLeaf);
  TreeIconNodeTransp = S.TreeIconNodeTransp;
  TreeIconLeafTransp = S.TreeIconLeafTransp;
  FFieldLink->setFieldName(S.fieldName());
  FLookupCache = S.FLookupCache;
  collection().endUpdate();
}

void TKalvDBColumn::SetObservatii(const std::string& v) {
  if (v == FObservatii) return;
  FObservatii = v;
  // The grid is used without a null test here and in the other setters that repaint, so the column
  // must belong to a grid.
  grid()->invalidate();
}

void TKalvDBColumn::SetTitlu(const std::string& v) {
  FTitlu = v;
  // An empty text brings back the designed caption kept by RecordDesignedLayout.
  title().setCaption(v.empty() ? FOldTitlu : v);
  grid()->invalidate();
}

void TKalvDBColumn::SetColBold(int v) {
  // -100 means the design has not been recorded yet, and the setter ignores calls until
  // RecordDesignedLayout turns it into -1. The title setters below follow the same rule.
  if (FColBold == -100 || v == FColBold) return;
  FColBold = v;
  // -1 stands for the designed style. If the design was bold, setting 0 clears bold and setting -1
  // afterwards resolves to 1 and brings it back.
  const int bold = v == -1 ? FOldColBold : v;
  if (bold == 0) font().setStyle(font().style() & ~ui::FontStyles(ui::fsBold));
  else if (bold == 1) font().setStyle(font().style() | ui::fsBold);
  grid()->invalidate();
}

void TKalvDBColumn::SetTitluBold(int v) {
  if (FTitluBold == -100 || v == FTitluBold) return;
  FTitluBold = v;
  if (v == 0 || v == 1) {
    auto& tf = title().font();
    tf.setStyle(v ? (tf.style() | ui::fsBold) : (tf.style() & ~ui::FontStyles(ui::fsBold)));
    // An active title control draws with its own style, so the description has to follow the title
    // font.
    if (FButtonProps.Active())
      FButtonProps.FontStyle = v ? (FButtonProps.FontStyle | ui::fsBold) : (FButtonProps.FontStyle & ~ui::FontStyles(ui::fsBold));
  }
  grid()->invalidate();
}

void TKalvDBColumn::SetTitluLeft(int v) {
  if (FTitluLeft == -100 || v == FTitluLeft) return;
  FTitluLeft = v;
  if (v == 0 || v == 1) {
    // 1 aligns left and 0 centres the title, while an active title control's description switches
    // between left and right.
    title().setAlignment(v ? ui::taLeftJustify : ui::taCenter);
    if (FButtonProps.Active()) FButtonProps.Alignment = v ? ui::taLeftJustify : ui::taRightJustify;
  }
  grid()->invalidate();
}

void TKalvDBColumn::RecordDesignedLayout() {
  // Only the first reading sees the design: later ones (configuration mode reads its layout back after writing it)
  // would take the user's own choices for the design, and -1 or an empty title could no longer return to it.
  if (FDesignRecorded) return;
  FDesignRecorded = true;
  // The design is read before the states below leave -100, so no setter has changed these fonts or
  // the alignment before they are saved.
  FOldColBold = (font().style() & ui::fsBold) ? 1 : 0;
  FOldTitluBold = (title().font().style() & ui::fsBold) ? 1 : 0;
  FOldTitluLeft = title().alignment() == ui::taLeftJustify ? 1 : 0;
  FOldTitlu = title().caption();
  FOldObservatii = FObservatii;
  // Only the unrecorded state is changed; any other value stays. From here on the setters take
  // effect.
  if (FColBold == -100) FColBold = -1;
  if (FTitluBold == -100) FTitluBold = -1;
  if (FTitluLeft == -100) FTitluLeft = -1;
}

void TKalvDBColumn::SetDisplayFormat(const std::string& v) {
  if (v == FDisplayFormat) return;
  FDisplayFormat = v;
  grid()->invalidate();
}

void TKalvDBColumn::SetButtonStyle(TKalvDBColumnButtonStyle v) {
  // Test mode keeps layouts simple: an editable lookup is stored as no button.
  if (v == cbsLookupEdit && g_TestMode) v = cbsNone;
  if (v == FButtonStyle) return;
  FButtonStyle = v;
  grid()->invalidate();
}

void TKalvDBColumn::SetTranslateValue(bool v) {
  if (v == FTranslateValue) return;
  FTranslateValue = v;
  grid()->invalidate();
}

bool TKalvDBColumn::Hidden() {
  bool hidden = FHidden;
  if (TKalvDBCustomGrid* g = Grid(); g && g->OnCheckColumnIsHidden) {
    // With a handler the stored flag plays no part: the answer starts as false, so a handler that
    // leaves it alone shows the column.
    hidden = false;
    g->OnCheckColumnIsHidden(this, hidden);
  }
  return hidden;
}

void TKalvDBColumn::SetHidden(bool v) {
  if (v == FHidden) return;
  FHidden = v;
  grid()->invalidate();
}

void TKalvDBColumn::SetUseZebraColor(bool v) {
  if (v == FUseZebraColor) return;
  FUseZebraColor = v;
  FZebraColor = 0;
  grid()->invalidate();
}

void TKalvDBColumn::SetIsAutoComplete(bool v) {
  if (v == IsAutoComplete) return;
  IsAutoComplete = v;
  // This also replaces the column's OnTitleButtonClick and its button description.
  if (v) InitAutoComplete();
  grid()->invalidate();
}

void TKalvDBColumn::SetLookupField(const std::string& v) {
  // Names are kept in upper case, so "id" and "ID" count as the same field and the cache survives.
  const std::string up = pf::rtl::upperCase(v);
  if (up == LookupField) return;
  LookupField = up;
  ClearLookupCache();
}

void TKalvDBColumn::SetLookupDisplay(const std::string& v) {
  // The value may list several fields separated by semicolons, which DisplayText splits.
  LookupDisplay = pf::rtl::trim(pf::rtl::upperCase(v));
  RefreshLookupText();
}

void TKalvDBColumn::SetLookupSource(db::DataSource* v) {
  if (v == LookupSource) return;
  LookupSource = v;
  // Cached texts belong to the old source. The link is updated after the assignment because
  // IsLookupBtn tests LookupSource.
  ClearLookupCache();
  UpdateFieldLink();
}

void TKalvDBColumn::SetKeyValue(std::int64_t v) {
  // The link is marked as modified only when it is already editing, so merely showing a key does
  // not count as a change.
  if (FFieldLink->editing()) FFieldLink->modify();
  KeyValue = v;
  RefreshLookupText();
}

void TKalvDBColumn::SetCanSelect(bool v) {
  if (!v) {
    TKalvDBCustomGrid* g = Grid();
    // The selected column cannot be made unselectable; the call then leaves CanSelect as it is.
    if (g && g->selectedIndex() == index()) return;
  }
  CanSelect = v;
}

bool TKalvDBColumn::IsLookupBtn() const {
  // An external table is enough by itself, while LookupSource also needs a LookupField.
  return FButtonStyle == cbsLookupOnly && ((LookupSource && !LookupField.empty()) || ExternalMemTable);
}

bool TKalvDBColumn::IsCellLocked(int ACol, int ARow) {
  bool lock = Lockable;
  // The handler starts from true and may release single cells. A column that is not Lockable never
  // asks it.
  if (Lockable && LockableCheck && LockCheck) LockCheck(grid(), ACol, ARow, lock);
  return lock;
}

std::string TKalvDBColumn::PatchCaption() const {
  if (title().captionAssigned()) return title().caption();
  if (db::Field* f = field()) {
    const std::string shown = f->displayLabel();
    // A label that differs from the original field name only in case is shown in the original
    // spelling: "CODCLIENT" becomes "CodClient".
    return pf::rtl::sameText(shown, FOriginalFieldName) ? FOriginalFieldName : shown;
  }
  return fieldName();
}

std::string TKalvDBColumn::GetPatchCaption() const { return FTitlu.empty() ? title().caption() : FTitlu; }

void TKalvDBColumn::RefreshLookupText() {
  // For other columns LookupText keeps its last value.
  if (IsLookupBtn()) LookupText = GetLookupText(KeyValue);
}

void TKalvDBColumn::SetKeyFromField(db::Field* Field) {
  // A missing or null field becomes key 0, which the lookups treat as no key and not as an unknown
  // one.
  SetKeyValue(!Field || Field->isNull() ? 0 : Field->asLargeInt());
}

void TKalvDBColumn::UpdateFieldLink() {
  // The link is bound once; a field name already in it means there is nothing to do.
  if (!IsLookupBtn() || !FFieldLink->fieldName().empty()) return;
  if (TKalvDBCustomGrid* g = Grid()) FFieldLink->setDataSource(g->dataSource());
  FFieldLink->setFieldName(fieldName());
}

// ---- lookup texts ---------------------------------------------------------------------------------------------------

std::string TKalvDBColumn::DisplayText(db::DataSet* D, const std::string& L, db::DataSet* T) {
  try {
    // With a detail table T, the key in D leads to a record of T, and the text is built from that
    // record. Without T, the fields named in L are joined from D's current record.
    if (T) {
      if (!T->active()) return "?";
      const std::int64_t k = D->fieldByName(LookupFieldDetail).asLargeInt();
      // The current record is tried first, which saves a search and leaves the cursor still when
      // it already matches.
      bool found = T->fieldByName(LookupFieldDetail).asLargeInt() == k;
      if (!found) {
        if (auto* mem = dynamic_cast<db::CustomMemData*>(T)) {
          // findKey receives only a value, so the index has to be on the key field first.
          if (mem->indexName() != LookupFieldDetail) mem->setIndexName(LookupFieldDetail);
          found = mem->findKey({pf::rtl::Value(k)});
        } else {
          found = T->locate(LookupFieldDetail, pf::rtl::Value(k));
        }
      }
      // The nested call passes no detail table, so it goes straight to joining fields and the
      // recursion ends there.
      if (found) return DisplayText(T, LookupDisplayDetail, nullptr);
      return k != 0 ? NotFoundText(k) : std::string("?");
    }
    std::string result, rest = L;
    while (!rest.empty()) {
      const auto p = rest.find(';');
      const std::string name = pf::rtl::trim(rest.substr(0, p));
      rest = p == std::string::npos ? std::string() : pf::rtl::trim(rest.substr(p + 1));
      // Empty names are skipped, so "A;;B" reads like "A;B".
      if (name.empty()) continue;
      const std::string v = D->fieldByName(name).asString();
      // No separator is written before the first text: values "" and "Cluj" give "Cluj", while
      // "Ion" and "Cluj" with separator ", " give "Ion, Cluj". A separator of "#" stands for a
      // carriage return.
      if (result.empty()) result = v;
      else result += (Separator == "#" ? std::string("\r") : Separator) + v;
    }
    return result;
  } catch (...) {
    // An exception becomes a text of its own, distinct from "?" and from the unknown key message.
    return "???";
  }
}

std::string TKalvDBColumn::GetLookupText(std::int64_t aKeyValue) {
  std::string text = "?";
  // The view style tries a data connection first and then the external table. The other styles
  // search the data set behind LookupSource.
  if (LookupStyle == lcsView) {
    if (auto* conn = dynamic_cast<::TKalvDBDataConnection*>(LookupSource); conn && conn->Props()) {
      ::TKalvDBDataViewProps* P = conn->Props();
      db::DataSet* V = P->View();
      if (!V) return text;
      // Set before the work starts, so the early exits below leave a result that GetCellLookupText
      // will not cache.
      FKeyNotFound = true;
      ::TKalvDBDataViewInfo* info = P->Info();
      // A view that is closed or marked for server decoding is not searched. The text comes from
      // the server, and that answer counts as found and may be cached; without a decode table the
      // result stays "?".
      if (!V->active() || (info && info->DecodeFromServerObj)) {
        if (info && !info->InfoDecodeTable.empty()) {
          text = GetTextFromServer(info->InfoDecodeTable, LookupField, LookupDisplay, aKeyValue, Separator, false);
          FKeyNotFound = false;
        }
        return text;
      }
      try {
        db::Field* k = V->findField(LookupField);
        // SetToPos, which may move the view, runs only if the current record does not already hold
        // the key.
        if ((k && !k->isNull() && k->asLargeInt() == aKeyValue) || P->SetToPos(13, aKeyValue)) {
          FKeyNotFound = false;
          return DisplayText(V, LookupDisplay, nullptr);
        }
      } catch (...) {
        return "???";
      }
      return aKeyValue != 0 ? NotFoundText(aKeyValue) : text;
    }
    if (ExternalMemTable) {
      FKeyNotFound = true;
      db::DataSet* t = ExternalMemTable;
      if (!t->active()) return text;
      try {
        // A null key field does not count as a match, even if its numeric value equals the wanted
        // key.
        bool found = !LookupField.empty() && t->fieldByName(LookupField).asLargeInt() == aKeyValue &&
                     !t->fieldByName(LookupField).isNull();
        if (!found) {
          if (auto* mem = dynamic_cast<db::CustomMemData*>(t)) {
            // As in DisplayText, findKey depends on the active index.
            if (mem->indexName() != LookupField) mem->setIndexName(LookupField);
            found = mem->findKey({pf::rtl::Value(aKeyValue)});
          } else {
            found = t->locate(LookupField, pf::rtl::Value(aKeyValue));
          }
        }
        if (!found) return aKeyValue != 0 ? NotFoundText(aKeyValue) : text;
      } catch (...) {
        return "???";
      }
      FKeyNotFound = false;
      // The external detail table, if set, supplies the text through its own key and display
      // fields.
      return DisplayText(t, LookupDisplay, ExternalMemDetail);
    }
    return std::string();
  }
  if (!LookupSource || LookupField.empty()) return text;
  db::DataSet* ds = LookupSource->dataSet();
  if (!ds) return std::string();
  try {
    // Unlike the view style, this one opens a closed data set itself.
    if (!ds->active()) ds->open();
    FKeyNotFound = true;
    if (ds->locate(LookupField, pf::rtl::Value(aKeyValue))) {
      FKeyNotFound = false;
      return DisplayText(ds, LookupDisplay, nullptr);
    }
  } catch (...) {
    return "???";
  }
  // Key 0 gives an empty text here, where the view style gives "?".
  return aKeyValue != 0 ? NotFoundText(aKeyValue) : std::string();
}

std::string TKalvDBColumn::GetCellLookupText(db::Field* Field) {
  if (LookupStyle == lcsView) {
    const std::int64_t key = !Field || Field->isNull() ? 0 : Field->asLargeInt();
    // A hit returns at once and leaves KeyValue and LookupText untouched.
    for (const auto& e : FLookupCache)
      if (e.KeyValue == key) return e.Value;
    SetKeyFromField(Field);
    // SetKeyFromField refreshes the text only when IsLookupBtn holds; this call serves columns
    // with another button style too.
    LookupText = GetLookupText(KeyValue);
    // Unknown keys are not cached, so a record added later is found the next time the cell is
    // read.
    if (!FKeyNotFound) FLookupCache.push_back({key, LookupText, 0});
    return LookupText;
  }
  SetKeyFromField(Field);
  // Without the view style there is no cache, and the text is the one SetKeyFromField has just
  // refreshed.
  return LookupText;
}

// ---- actions --------------------------------------------------------------------------------------------------------

void TKalvDBColumn::Edit() {
  TKalvDBCustomGrid* g = Grid();
  ui::WinControl* control = LookupControl ? LookupControl : (g ? g->inplaceEditor() : nullptr);
  db::Field* f = field();
  if (!IsLookupBtn()) {
    // A lookup column without a usable source has no list to show; it only asks for its field to
    // be put into edit.
    if (FButtonStyle == cbsLookupOnly && f) EditFieldDataSet(f, control);
    return;
  }
  if (g) g->AddWiz();
  if (auto* conn = dynamic_cast<::TKalvDBDataConnection*>(LookupSource);
      LookupStyle == lcsView && conn && conn->Props()) {
    ::TKalvDBDataViewProps* P = conn->Props();
    // The view may be configured to stay closed until needed. It has to be opened before the next
    // test, which gives up on an inactive source.
    if (P->Info() && P->Info()->GetViewClosed && conn->dataSet() && !conn->dataSet()->active()) conn->dataSet()->open();
    if (conn->state() == db::dsInactive || !f || !EditFieldDataSet(f, g ? g->inplaceEditor() : nullptr)) return;
    const bool multi = P->MultiSelect();
    if (multi) {
      // During a multiple selection each choice goes to ApplyChosenKey, which then calls the saved
      // handler. The replacement captures this column, so it must be taken out again after the
      // search.
      FOldAfterChoose = P->AfterChoose;
      P->AfterChoose = [this](pf::rtl::Component* s, db::DataSet* v) { ApplyChosenKey(s, v); };
    }
    P->CreateSearch();
    if (KeyValue > 0) {
      db::DataSet* V = P->View();
      const bool there = V && V->active() && !V->isEmpty() && V->locate(LookupField, pf::rtl::Value(KeyValue));
      // If the current key is not in the view, the view is filtered to it: field ID and key 42
      // give "ID=42".
      if (!there) P->SetSQLFilterText(LookupField + "=" + std::to_string(KeyValue));
    }
    P->SetToPos(13, KeyValue);
    const auto editMode = P->GetEditMode();
    int r = 0;
    try {
      char32_t key = 13;
      r = P->ShowSearch(key, control, -1, f->isNull() ? -1 : f->asInteger(), -1);
    } catch (...) {
      // The view's settings outlive this call, so a failed search has to put them back before the
      // exception goes on.
      P->SetEditMode(editMode);
      if (multi) P->AfterChoose = FOldAfterChoose;
      throw;
    }
    P->SetEditMode(editMode);
    // Clearing comes before the chosen key is applied, so that later cell texts are read afresh.
    if (P->MustResetCache) ClearLookupCache();
    if (multi) P->AfterChoose = FOldAfterChoose;
    // Only result 1 takes over the key of the view's current record.
    if (r == 1) ApplyChosenKey(conn, P->View());
    return;
  }
  if (LookupStyle != lcsDialog || !LookupSource || LookupField.empty() || !LookupSource->dataSet()) return;
  if (LookupSource->state() == db::dsInactive || !f || !EditFieldDataSet(f, g ? g->inplaceEditor() : nullptr)) return;
  // The dialog works on a copy, so a refusal leaves KeyValue as it was.
  std::int64_t key = KeyValue;
  if (!g_ColumnListDialog || !g_ColumnListDialog(this, control, key)) return;
  if (key != KeyValue) KeyValue = key;
  f->setAsLargeInt(KeyValue);
  FFieldLink->updateRecord();
}

void TKalvDBColumn::ApplyChosenKey(pf::rtl::Component* Sender, db::DataSet* View) {
  // The saved handler runs after the key is stored and also when storing fails, in which case the
  // exception still reaches the caller.
  auto runSaved = [&] {
    if (FOldAfterChoose) FOldAfterChoose(Sender, View);
  };
  try {
    if (dynamic_cast<::TKalvDBDataConnection*>(LookupSource) && View) {
      const std::int64_t chosen = View->fieldByName(LookupField).asLargeInt();
      // The field is written even when the key has not changed.
      if (chosen != KeyValue) KeyValue = chosen;
      if (db::Field* f = field()) {
        f->setAsLargeInt(KeyValue);
        FFieldLink->updateRecord();
      }
    }
  } catch (...) {
    runSaved();
    throw;
  }
  runSaved();
}

void TKalvDBColumn::InitAutoComplete() {
  title().setAlignment(ui::taCenter);
  // In test mode SetActive keeps the button inactive even here.
  FButtonProps.SetActive(true);
  FButtonProps.FontStyle = 0;
  FButtonProps.Alignment = ui::taLeftJustify;
  FButtonProps.CtrlType = ctctButton;
  FButtonProps.Left = FButtonProps.Top = 0;
  FButtonProps.Width = 20;
  FButtonProps.Height = 10;
  FButtonProps.ShowHint = true;
  // The title control forwards its click through ControlClick to this handler.
  OnTitleButtonClick = [this](pf::rtl::Component* s) { AutoCompleteColls(s); };
}

void TKalvDBColumn::AutoCompleteColls(pf::rtl::Component*) {
  db::Field* f = field();
  auto* g = dynamic_cast<TKalvDBGrid*>(grid());
  if (!f || !g) return;
  // If the grid names a state data source with a data set, that data set must be in an edit state;
  // without one this test is passed.
  if (db::DataSource* sds = g->StateDataSource(); sds && sds->dataSet() && !EditState(sds->dataSet())) return;
  bool allowed = true;
  if (g->CanStartAutocomplete) g->CanStartAutocomplete(g, allowed);
  if (!allowed) return;
  db::DataSet* ds = f->dataSet();
  // A pending edit is posted first, so the value read next is the stored one.
  if (EditState(ds)) ds->post();
  const std::string value = f->asString();
  // The question shows the readable text, but the raw value is what gets written to the records.
  std::string shown = value;
  if (TKalvDBColumn* c = g->GetColumnByFieldName(fieldName())) {
    if (c->LookupSource && c->LookupSource->dataSet() && !c->LookupField.empty() && !c->LookupDisplay.empty())
      shown = c->GetLookupText(f->isNull() ? 0 : f->asLargeInt());
    else if (c->FTranslateValue)
      FieldValueToText(f, shown, &c->pickList());
  }
  std::string question = MLCtrl32 ? MLCtrl32->mlCompletezAutomatInregistrarileCuscontinui.Text()
                                  : std::string("Completez automat inregistrarile cu:#%s#Continui?");
  if (const auto p = question.find("%s"); p != std::string::npos) question.replace(p, 2, shown);
  if (ShowKalvMessage("<UNICAutocompleteUNIC>" + question, "", ::mtWarning, MsgBtn(::mbYes) | MsgBtn(::mbNo), ::mbYes) != 6)
    return;
  auto fill = [&] {
    bool ok = true;
    // The handler is asked for each record; a refusal skips that record and the run goes on.
    if (g->OnCheckAutoCompleteCol) g->OnCheckAutoCompleteCol(g, ok);
    if (!ok) return;
    ds->edit();
    // The value was read before the loop because f shows a different record after every move.
    f->setAsString(value);
    if (EditState(ds)) ds->post();
    g->AfterLineCompleted(g);
  };
  const TKalvMarkedKeys* marked = g->MultiSelectColl();
  // Without marked records the fill runs from the current record to the end, so starting at record
  // 3 of 10 leaves records 1 and 2 alone. Afterwards the cursor returns to its starting number.
  if (g->MultiSelectField() == -1 || g->MultiSelectCount() == 0 || !marked) {
    const int start = ds->recNo();
    while (!ds->eof()) {
      fill();
      ds->next();
    }
    ds->setRecNo(start);
    return;
  }
  // MultiSelectField is an index into the field list; -1 was ruled out above, and at() throws if
  // it is past the end.
  db::Field* keyField = ds->fieldList().at(size_t(g->MultiSelectField()));
  for (std::int64_t key : marked->Keys())
    if (ds->locate(keyField->fieldName(), pf::rtl::Value(key))) fill();
}

void TKalvDBColumn::SetSortedWay(std::uint8_t v) {
  if (v == FSortedWay) return;
  TKalvDBCustomGrid* g = Grid();
  // The search column is cleared first and set again only after a successful sort.
  if (g) g->SetSearchColumn(-1);
  FSortedWay = v;
  // Only 1 and 2 sort, with 2 passing true as the direction flag. Other values are stored without
  // touching the data set's order.
  if ((v == 1 || v == 2) && g && g->DataSet() && g->DataSet()->findField(fieldName())) {
    db::DataSet* ds = g->DataSet();
    // Sorting needs the index; if it cannot be provided, the new state is kept but the records
    // stay in their order.
    if (EnsureSortIndex(ds, fieldName(), true, v == 2)) {
      SortDataSetByField(ds, fieldName(), v == 2);
      if (g->SortedColumn()) g->SetSearchColumn(g->SortedColumn()->index());
    }
  }
  if (g) g->invalidate();
}

TMyDBGridColumns::TMyDBGridColumns(ui::CustomDBGrid& grid)
    : ui::DBGridColumns(grid, [](ui::DBGridColumns& c) { return std::make_unique<TKalvDBColumn>(c); }) {}

void TMyDBGridColumns::changed() {
  auto* g = dynamic_cast<TKalvDBCustomGrid*>(&grid());
  // While the grid loads or is being destroyed, the change is dropped for the base class as well.
  if (!g || g->hasState(pf::rtl::csLoading) || g->hasState(pf::rtl::csDestroying)) return;
  ui::DBGridColumns::changed();
  // Inside an update bracket the width is left alone, so a batch of changes does not recompute it
  // at each step.
  if (updateCount() == 0) g->UpdateGridWidth();
}

void TKalvDBViewColumns::assign(const pf::rtl::Persistent* Src) {
  const auto* S = dynamic_cast<const TKalvDBViewColumns*>(Src);
  if (!S) {
    // A source of another class is left to the base class.
    pf::rtl::Persistent::assign(Src);
    return;
  }
  beginUpdate();
  clear();
  // The cast is valid only while add() creates TKalvDBColumn objects. The old columns are gone by
  // now, so the copies keep the source's order.
  for (int i = 0; i < S->count(); ++i) static_cast<TKalvDBColumn*>(add())->Assign(*S->Item(i));
  endUpdate();
}

}  // namespace kvz
