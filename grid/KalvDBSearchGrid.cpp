/*
 * Keeps a search text that grows and shrinks with the keys pressed and moves the data set to the
 * nearest record by one column. keyPress edits the text, looks the record up and records whether
 * the record found begins with it; keyDown turns the arrow keys into edits of the same text,
 * partly by calling keyPress. The painting methods read that text and the match flag, so a change
 * to either is followed by invalidating cells. The data set is sorted by the search column when
 * the link changes or a column moves into or out of that place.
 */
#include "grid/KalvDBSearchGrid.h"

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBTables.h"
#include "pf/rtl/strings.h"
#include "pf/ui/messages.h"
#include "pf/ui/input_delivery.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;
namespace rtl = pf::rtl;

TKalvDBSearchGrid::TKalvDBSearchGrid(rtl::Component* AOwner) : TKalvDBGrid(AOwner) {
  setDBOptions(dbOptions() | ui::dgRowSelect | ui::dgAlwaysShowSelection);
  setReadOnly(true);
  setDefaultDrawing(true);
  // A grid column number, with the indicator counted: 2 fixed columns and an indicator offset of 1
  // give 3, and SearchCol subtracts the offset again to reach Column(2). It must be recomputed
  // whenever the number of fixed columns changes, as SetNewFixedCols does.
  FSearchColumn = static_cast<std::uint16_t>(NewFixedCols() + indicatorOffset());
}

void TKalvDBSearchGrid::SetSearchText(const std::string& Value) {
  FSearch = Value;
  // An empty text matches nothing exactly. Code that assigns FSearch directly bypasses this and
  // has to keep FExactMatch right by itself.
  if (Value.empty()) FExactMatch = false;
}

void TKalvDBSearchGrid::SetNewFixedCols(int v) {
  TKalvDBGrid::SetNewFixedCols(v);
  FSearchColumn = static_cast<std::uint16_t>(NewFixedCols() + indicatorOffset());
}

TKalvDBColumn* TKalvDBSearchGrid::SearchCol() {
  int i = FSearchColumn - indicatorOffset();
  return i >= 0 && i < Columns().count() ? Column(i) : nullptr;
}

db::Field* TKalvDBSearchGrid::SearchField() {
  TKalvDBColumn* c = SearchCol();
  return c ? c->field() : nullptr;
}

// The type-ahead rule is asked first, so the answer agrees with the record keyPress landed on; the
// plain search follows. "lan" in "Milano" is found at offset 2 and gives 3, and an absent text
// gives 0. An empty search text gives 1, so callers test for it beforehand.
int TKalvDBSearchGrid::SearchTextPos(const std::string& Value) {
  // A value type-ahead lands on begins with the search text by the type-ahead's own rule.
  const db::Field* f = SearchField();
  if (f && FCaseInsensitive && TypedBeginning(*f, Value, FSearch)) return 1;
  std::string v = Value, s = FSearch;
  if (FCaseInsensitive) v = rtl::ansiUpperCase(v), s = rtl::ansiUpperCase(s);
  std::size_t p = v.find(s);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

void TKalvDBSearchGrid::RepaintSearchCells() {
  invalidateCell(FSearchColumn, 0);
  invalidateCell(1, row());
}

void TKalvDBSearchGrid::RefreshRecords() {
  if (HasRefreshButton()) DoRefreshButtonClick();
}

void TKalvDBSearchGrid::DoRefreshButtonClick() {
  if (db::DataSet* ds = DataSet()) {
    if (BeforeRefreshView) BeforeRefreshView(ds);
    ReopenKeepRecNo(*ds);
    if (FilterGrid()) DoFiltrate();
  }
  TKalvDBGrid::DoRefreshButtonClick();
}

void TKalvDBSearchGrid::linkActive(bool active) {
  TKalvDBGrid::linkActive(active);
  InternalLinkActive(active);
}

void TKalvDBSearchGrid::InternalLinkActive(bool Value) {
  if (FAlreadyInInternalLinkActive) return;
  // Sorting below may activate the link again; the flag makes such a nested call return at once,
  // and the guard clears it on every way out, exceptions included.
  FAlreadyInInternalLinkActive = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FAlreadyInInternalLinkActive};
  if (!Value) SetSearchText("");
  // A field from SearchField implies a column from SearchCol, which the sort dereferences.
  if (!hasState(rtl::csLoading) && DataSet() && SearchField())
    SortDataSetByField(DataSet(), SearchCol()->fieldName(), false);
}

void TKalvDBSearchGrid::columnMoved(int from, int to) {
  TKalvDBGrid::columnMoved(from, to);
  SearchColumnMoved(from, to);
}

void TKalvDBSearchGrid::SearchColumnMoved(int FromIndex, int ToIndex) {
  if ((FromIndex == FSearchColumn || ToIndex == FSearchColumn) && DataSet() && SearchField())
    SortDataSetByField(DataSet(), SearchCol()->fieldName(), false);
}

bool TKalvDBSearchGrid::checkColumnDrag(int& origin, int& destination, rtl::Point mousePt) {
  // The base runs first because it may change origin and destination; for the search column its
  // answer is then replaced by CanDragSearchColumn.
  bool r = TKalvDBGrid::checkColumnDrag(origin, destination, mousePt);
  if (origin == FSearchColumn || destination == FSearchColumn) return CanDragSearchColumn();
  return r;
}

void TKalvDBSearchGrid::keyPress(char32_t& ch) {
  // Enter on a search text does not raise the flag, so a refusal left by an earlier failed search
  // still stands when Enter arrives.
  if (!(ch == ui::VK_RETURN && !FSearch.empty())) FOkToChoose = true;
  db::DataSet* ds = DataSet();
  db::Field* f = SearchField();
  if (dataLink().active() && ds) {
    const std::string before = FSearch;
    if (f && f->dataType() != db::ftDateTime && f->dataType() != db::ftTimeStamp)
      SearchTextKey(FSearch, ch, *f, FChangeCase_);
    // The text can differ only if SearchTextKey ran, which required a field, so f is not null in
    // this block.
    if (FSearch != before) {
      FindNearestValue(ds, FSearch);
      FExactMatch = TypedBeginning(*f, f->displayText(), FSearch);
      if (!FExactMatch) FOkToChoose = false;
      invalidateCell(FSearchColumn, 0);
    }
    if (FSearch.empty()) FExactMatch = false;
  } else {
    SetSearchText("");
  }
  TKalvDBGrid::keyPress(ch);
}

void TKalvDBSearchGrid::keyDown(int& key, ui::ShiftState shift) {
  const bool ctrl = shift & ui::ssCtrl;
  db::Field* f = SearchField();
  const std::string value = f ? f->displayText() : std::string();
  if (!FSearch.empty()) {
    if (key == ui::VK_LEFT && ctrl) {
      const std::string t = SearchTextLessLastWord(FSearch);
      // While the shortened text still begins the current value, the record can stay where it is
      // and only the text changes.
      if (t.empty() || (f && TypedBeginning(*f, value, t))) {
        SetSearchText(t);
      } else if (!t.empty()) {
        char32_t last = static_cast<unsigned char>(t.back());
        FSearch = t.substr(0, t.size() - 1);
        keyPress(last);
      } else {
        SetSearchText("");
      }
      RepaintSearchCells();
      key = 0;
      return;
    }
    if (key == ui::VK_LEFT) {
      // Left works as Backspace, sent through keyPress so that the shorter text is searched for
      // again.
      char32_t bs = 8;
      keyPress(bs);
      RepaintSearchCells();
      key = 0;
      return;
    }
    if (key == ui::VK_RIGHT && ctrl) {
      // Words are taken from the current value only when it begins with the search text; otherwise
      // the text stays unchanged.
      if (SearchTextPos(value) == 1) FSearch = SearchTextWithNextWord(FSearch, value);
      RepaintSearchCells();
      key = 0;
      return;
    }
    if (key == ui::VK_RIGHT) {
      if (FSearch.size() < value.size() && FExactMatch) {
        // the value's next letter whole
        std::size_t at = FSearch.size();
        // Sizes are in bytes: with "M" typed over "München", at goes from 1 to 3 and both bytes of
        // "ü" are added.
        rtl::utf8::next(value, at);
        FSearch += value.substr(FSearch.size(), at - FSearch.size());
      }
      RepaintSearchCells();
      key = 0;
      return;
    }
    // The base takes the key by reference and may change it, so the test below uses this copy.
    const int k = key;
    TKalvDBGrid::keyDown(key, shift);
    if (!ui::inputGoesOn()) return;
    if (k == ui::VK_PRIOR || k == ui::VK_NEXT || k == ui::VK_END || k == ui::VK_HOME || k == ui::VK_UP ||
        k == ui::VK_DOWN) {
      if (FSearchAlways && SearchField()) {
        // The field is read again because value was taken before the base handled the movement
        // key.
        FSearch = SearchField()->displayText();
        FExactMatch = true;
      } else {
        SetSearchText("");
      }
      RepaintSearchCells();
    }
    return;
  }
  if (key == ui::VK_RIGHT && ctrl) {
    if (!value.empty()) {
      std::size_t at = 0;
      char32_t c = rtl::utf8::next(value, at);  // the whole first letter, however many bytes it takes
      keyPress(c);
    }
    key = 0;
    return;
  }
  // With no search text the plain arrows are swallowed here and do not reach the base grid.
  if (key == ui::VK_LEFT || key == ui::VK_RIGHT) {
    key = 0;
    return;
  }
  TKalvDBGrid::keyDown(key, shift);
}

void TKalvDBSearchGrid::InvalidateIndicator() {
  // Editing ends the search.
  SetSearchText("");
  invalidateCell(FSearchColumn, 0);
}

void TKalvDBSearchGrid::ClearSearchOnInput() {
  if (FSearch.empty()) return;
  SetSearchText("");
  RepaintSearchCells();
}

void TKalvDBSearchGrid::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  TKalvDBGrid::mouseDown(b, s, x, y);
  if (b == ui::mbLeft && ui::inputGoesOn()) ClearSearchOnInput();
}

bool TKalvDBSearchGrid::mouseWheel(ui::ShiftState s, int delta, rtl::Point mousePos) {
  bool r = TKalvDBGrid::mouseWheel(s, delta, mousePos);
  if (ui::inputGoesOn()) ClearSearchOnInput();
  return r;
}

void TKalvDBSearchGrid::drawCell(int c, int r, const Rect& rect, ui::GridDrawState state) {
  // Without a title row, row 0 holds data, hence the test of titleOffset.
  if (r == 0 && c == FSearchColumn && !FSearch.empty() && titleOffset() > 0) {
    TKalvDBColumn* col = SearchCol();
    ui::Canvas& cv = canvas();
    cv.font().assign(titleFont());
    const bool lines = (dbOptions() & ui::dgColLines) && (dbOptions() & ui::dgRowLines);
    Rect rr = rect;
    if (lines) rr = {rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    // The text starts 2 pixels inside the cell either way: 1 for the inset plus 1 with grid lines,
    // or 2 without them.
    const int offset = lines ? 1 : 2;
    if (FExactMatch) {
      cv.brush().setColor(0x827C68);
      cv.font().setColor(rtl::clHighlightText);
    } else {
      cv.brush().setColor(rtl::clRed);
      cv.font().setColor(rtl::clWhite);
    }
    DrawTextViaBitmap(cv, rr, offset, offset, FSearch, col ? col->alignment() : ui::taLeftJustify, false);
    return;
  }
  TKalvDBGrid::drawCell(c, r, rect, state);
}

void TKalvDBSearchGrid::DrawSearchCell(const Rect& rect, int, ui::Column* column) {
  auto* c = dynamic_cast<TKalvDBColumn*>(column);
  db::Field* f = c ? c->field() : nullptr;
  if (!f) return;
  ui::Canvas& cv = canvas();
  cv.fillRect(rect);
  std::string text;
  if (c->TranslateValue())
    FieldValueToText(f, text, &c->pickList());
  else
    text = f->displayText();
  cv.textRect(rect, rect.left + 2, rect.top + 2, text);
  if (!FSearch.empty() && SearchTextPos(text) == 1) {
    // Cut from the value rather than from the search text, so the highlight keeps the value's own
    // case: "mu" over "Munich" paints "Mu".
    const std::string prefix = text.substr(0, FSearch.size());
    const int w = cv.textWidth(prefix);
    int x = rect.left + 2;
    if (c->alignment() == ui::taRightJustify) x = rect.right - 2 - cv.textWidth(text);
    if (c->alignment() == ui::taCenter) x = rect.left + (rect.width() - cv.textWidth(text)) / 2;
    cv.brush().setColor(rtl::clRed);
    cv.font().setColor(rtl::clWhite);
    cv.textRect({x, rect.top, x + w, rect.bottom}, x, rect.top + 2, prefix);
  }
}

}  // namespace kvz
