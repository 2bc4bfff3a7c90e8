// Editing in the grid: the cell editor, the data link that stores an edited cell through the grid's three update
// hooks, the grid's keys and type-ahead search, click-to-edit, the cells that may be selected and edited, copying a
// cell, multi-select keys, copied rows ("Clona.dat"), the sort cycle and read-only on an empty dataset. Part of the
// grid unit (grid/KalvDBGrids.h).

#include <algorithm>
#include <exception>
#include <filesystem>

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataModule.h"
#include "forms/KalvForms.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"
#include "data/KalvDBTables.h"
#include "grid/KalvDBActives.h"
#include "grid/KalvDBGrids.h"
#include "grid/KalvEditMiniFilter.h"
#include "pf/db/memtable.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvCalc.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"

namespace kvz {

namespace ui = pf::ui;
namespace db = pf::db;
namespace rtl = pf::rtl;

// The month and year that complete a date of which just the day was typed. The editor's keyPress
// and the grid's DoBeforeUpdateData both read them for columns with DefaultMonthYear, so both must
// be set before such a column is edited: the fill writes whatever numbers stand here.
int g_DefaultMonth = 0;
int g_DefaultYear = 0;
int g_ExprDecimals = 2;
// The pad that edits a cell's value in touch mode. The text argument goes in with the current
// value and comes back with the new one, and a result of 1 tells DoLikeTouchScreen to store it.
// While the function is empty, both callers return before they touch the dataset.
std::function<int(bool, int, ui::Control*, ui::Control*, db::DataSource*, const std::string&, std::string&, ui::Form*,
                  bool, const std::string&, rtl::NotifyEvent*)>
    g_GridTouchKeys;

namespace {

// Counts dsSetKey as editing besides edit and insert, and answers false for a null dataset. The
// callers use it to decide whether edit() is still needed before a value is written, and whether
// there is something to cancel or post.
bool Editing(const db::DataSet* ds) {
  return ds && (ds->state() == db::dsEdit || ds->state() == db::dsInsert || ds->state() == db::dsSetKey);
}
std::string MlCtrl(const TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

// The text of the failure the caller is handling (the data link calls the error step from its handler); empty
// outside a handler or for a failure without a text.
std::string FailureBeingHandled() {
  try {
    // The failure is thrown again inside this function's own try so that its type can be matched
    // and its text read. The caller's handler still holds the failure afterwards. With no failure
    // in progress the pointer is null, nothing is thrown and the empty result is returned.
    if (std::exception_ptr failure = std::current_exception()) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------------
// The data link

TKalvDBGridDataLink::TKalvDBGridDataLink(TKalvDBCustomGrid& grid) : ui::GridDataLink(grid) {}

TKalvDBCustomGrid& TKalvDBGridDataLink::Grid() const { return static_cast<TKalvDBCustomGrid&>(grid()); }

// The one place that raises the modified flag. The grid's canEditModify comes here once an edit is
// allowed, and updateData stores the cell only when the flag is set.
void TKalvDBGridDataLink::Modify() {
  modify();
  FModified_ = true;
}

void TKalvDBGridDataLink::activeChanged() {
  ui::GridDataLink::activeChanged();
  FModified_ = false;
  Grid().ApplyReadOnlyOnEmpty();
}

// The base link takes over the new data first, then the pending mark is dropped, because it
// belonged to the rows shown before. Read-only on empty is judged again here, since the dataset
// may have gained its first row or lost its last.
void TKalvDBGridDataLink::dataSetChanged() {
  ui::GridDataLink::dataSetChanged();
  FModified_ = false;
  Grid().ApplyReadOnlyOnEmpty();
  Grid().UpdateGridWidth();
}

void TKalvDBGridDataLink::editingChanged() { Grid().InvalidateIndicator(); }

void TKalvDBGridDataLink::recordChanged(db::Field* field) {
  ui::GridDataLink::recordChanged(field);
  FModified_ = false;
}

// Stores the open cell in the order before hook, base store, after hook. The flag FInUpdateData_
// turns away a nested call, which the hooks or the store itself could cause, and Guard lowers it
// again on a failure too.
void TKalvDBGridDataLink::updateData() {
  if (FInUpdateData_) return;
  FInUpdateData_ = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInUpdateData_};
  // The open editor's latest text is the cell's edit (it marks the link modified), also when the record is posted
  // or another control stores its field while the cell is still open.
  Grid().updateText();
  if (FModified_) {
    try {
      Grid().DoBeforeUpdateData();
      ui::GridDataLink::updateData();
      Grid().DoAfterUpdateData();
    } catch (const rtl::EAbort&) {
      // An EAbort is a silent stop, so it passes on without the error step and its message. The
      // line that clears FModified_ is skipped on this way out, so the edit still counts as
      // pending.
      throw;
    } catch (...) {
      // The error step must run inside this handler, because it reads the failure's text from the
      // exception being handled. It shows the message and puts the kept value back; the abort that
      // follows then stops the caller without a second message.
      Grid().DoErrorUpdateData();
      rtl::abort();
    }
  }
  FModified_ = false;
}

// ---------------------------------------------------------------------------------------------------------------------
// The cell editor

TKalvDBGridInplaceEdit::TKalvDBGridInplaceEdit(rtl::Component* owner) : ui::InplaceEditList(owner) {
  if (!parentFont()) font().setHeight(-11);
  // The face is drawn over what the edit box painted: frame, button, glyph and, where the box shows no text of its
  // own, the cell's text.
  addPaintHook([this](ui::Canvas& c, ui::PaintStage stage, const Rect&) {
    if (stage == ui::PaintStage::Client) PaintFace(c);
  });
}

TKalvDBCustomGrid* TKalvDBGridInplaceEdit::Grid() const { return dynamic_cast<TKalvDBCustomGrid*>(grid()); }

// Gives null without a grid or when the selected index lies outside the columns, so callers test
// the result before they use it.
TKalvDBColumn* TKalvDBGridInplaceEdit::CurrentColumn() const {
  TKalvDBCustomGrid* g = Grid();
  if (!g) return nullptr;
  int i = g->selectedIndex();
  return i >= 0 && i < g->Columns().count() ? g->Column(i) : nullptr;
}

// While the dataset has its controls disabled, its current record may not be the one the cell
// shows. The editor's mouse, key, click and drop-down handlers ask this first and ignore the
// input; without a dataset nothing is blocked.
bool TKalvDBGridInplaceEdit::DataSetBlocked() const {
  TKalvDBCustomGrid* g = Grid();
  db::DataSet* ds = g ? g->DataSet() : nullptr;
  return ds && ds->controlsDisabled();
}

// Brings the editor in line with the selected column: read-only state, font and button width.
// FInUpdateContents is up for the duration, and keyDown then hands keys straight to the base class
// instead of treating them as grid keys.
void TKalvDBGridInplaceEdit::updateContents() {
  TKalvDBCustomGrid* g = Grid();
  if (!g || g->Columns().count() == 0) return;
  FInUpdateContents = true;
  struct Guard {
    bool& f;
    ~Guard() { f = false; }
  } guard{FInUpdateContents};
  ui::InplaceEditList::updateContents();
  if (TKalvDBColumn* c = CurrentColumn()) {
    // Only adds to what the grid decided for the cell (a detail table outside an edited document stays read-only).
    if (c->readOnly() || c->ButtonStyle() == cbsLookupOnly || c->ButtonStyle() == cbsComboOnly) setReadOnly(true);
    font().assign(c->font());
    // A lookup-only cell is one button; other styles get a button as wide as a scroll bar.
    setButtonWidth(c->ButtonStyle() == cbsLookupOnly ? std::max(c->width(), width()) : systemMetric(ui::SM_CXVSCROLL));
  }
  HookButton();
}

// Attaches the painting and the right press to the button when that is a window of its own. It is
// called after both a contents and a bounds change, and does nothing until such a button exists.
// FHookedButton keeps the same button from getting a second paint hook, which would paint its face
// twice.
void TKalvDBGridInplaceEdit::HookButton() {
  ui::Control* b = button();
  auto* wb = dynamic_cast<ui::WinControl*>(b);
  if (!wb || wb == FHookedButton) return;
  FHookedButton = wb;
  wb->addPaintHook([this, wb](ui::Canvas& c, ui::PaintStage stage, const Rect&) {
    if (stage == ui::PaintStage::Client) PaintButton(c, wb->clientRect(), true);
  });
  // A right press on the button of a lookup cell reaches the editor's record opening.
  wb->onMouseDown = [this](rtl::Component*, ui::MouseButton b, ui::ShiftState, int, int) { OpenLookupRecord(b); };
}

void TKalvDBGridInplaceEdit::boundsChanged() {
  ui::InplaceEditList::boundsChanged();
  HookButton();
  if (!g_InteractiveUI) return;
  // The text area is inset by 2 pixels at the left, top and right, and gives up the button's width
  // when there is one. An editor 100 wide with a button of 17 ends its text at 98 - 17 = 81.
  FFormatRect = Rect(2, 2, width() - 2, height());
  if (editStyle() != ui::esSimple) FFormatRect.right -= buttonWidth();
  if (int caret = selStart(); caret >= 0) setSelStart(caret);
}

void TKalvDBGridInplaceEdit::doEditButtonClick() {
  if (DataSetBlocked()) return;
  // Through the grid's own button handling, which opens the column's lookup and raises the grid's event.
  ui::InplaceEditList::doEditButtonClick();
}

void TKalvDBGridInplaceEdit::click() {
  if (DataSetBlocked()) return;
  TraceCronoStart("*EditButtonClick");
  TKalvDBCustomGrid* g = Grid();
  TKalvDBColumn* c = CurrentColumn();
  // In touch mode the pad opens before the ordinary click, for a column that can be written and
  // has not opted out through NotTouchMode. Cells with an ellipsis button are left out, since
  // their click belongs to the lookup.
  if (g_TouchMode && g && c && !c->NotTouchMode && !c->readOnly() && enabled() &&
      (editStyle() == ui::esSimple || editStyle() == ui::esPickList))
    g->DoLikeTouchScreen();
  ui::InplaceEditList::click();
}

void TKalvDBGridInplaceEdit::dblClick() {
  TKalvDBCustomGrid* g = Grid();
  auto* form = g ? dynamic_cast<TKalvForm*>(g->EditForm) : nullptr;
  if (form && form->CalculatorShown()) {
    // What the cell shows goes to the calculator: a masked value is never handed over, and only a number field's
    // number is one (a date or a code would arrive as a number it is not).
    TKalvDBColumn* c = CurrentColumn();
    db::Field* sf = g->selectedField();
    std::string text = !sf || (c && c->Hidden()) ? std::string() : sf->displayText();
    // The clipboard is set even when the text is empty or is not a number. Only a number given to
    // the calculator ends the double click here; anything else goes on to the ordinary one.
    ui::clipboard().setAsText(text);
    if (double number = 0; !text.empty() && ShownNumber(sf, text, number)) {
      form->AddOperand(number);
      return;
    }
  }
  ui::InplaceEditList::dblClick();
}

void TKalvDBGridInplaceEdit::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  if (DataSetBlocked()) return;
  // The button's zone is the last buttonWidth() pixels of the client area: with a client width of
  // 100 and a button of 17 it starts at x = 83. This serves a button drawn on the editor's face;
  // one with its own window reports the press through HookButton.
  if (b == ui::mbRight && editStyle() == ui::esEllipsis && x >= clientWidth() - buttonWidth()) {
    OpenLookupRecord(b);
    if (!ui::inputGoesOn()) return;
  }
  ui::InplaceEditList::mouseDown(b, s, x, y);
}

// Opens the record behind a lookup-only cell on a right press. Most lookup columns go through the
// grid's RecordPickList; the column DENOBIECT instead opens the object module at the key held in
// CodObiect. A grid in ConfigState, or a dataset not owned by a data module, is left alone.
void TKalvDBGridInplaceEdit::OpenLookupRecord(ui::MouseButton b) {
  TKalvDBCustomGrid* g = Grid();
  if (!g || g->ConfigState || b != ui::mbRight || editStyle() != ui::esEllipsis) return;
  db::DataSet* ds = g->DataSet();
  if (!ds || !dynamic_cast<::TKalvDBModule*>(ds->owner())) return;
  TKalvDBColumn* c = CurrentColumn();
  if (!c || c->ButtonStyle() != cbsLookupOnly) return;
  if (rtl::upperCase(c->fieldName()) != "DENOBIECT") {
    g->RecordPickList(c);
    return;
  }
  db::Field* obj = ds->findField("CodObiect");
  if (!obj || !g_ObjectModule) return;
  // When the grid already belongs to the object module, showing another record would move the
  // module's own master table. That is refused unless the table is browsing, so an edit in
  // progress is not disturbed.
  if (ds->owner() == g_ObjectModule)
    if (::TKalvDBTable* master = g_ObjectModule->MasterTable(); master && master->state() != db::dsBrowse) return;
  g_ObjectModule->ShowRecord(obj->asLargeInt(), c->fieldName());
}

void TKalvDBGridInplaceEdit::mouseUp(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  // Covers a button that is only painted on the face: with no button window to receive the click,
  // the release over its zone starts the lookup. The test for button() keeps a real button from
  // being answered twice.
  if (!buttonDown() && b == ui::mbLeft && editStyle() == ui::esEllipsis && x >= clientWidth() - buttonWidth() &&
      !button()) {
    doEditButtonClick();
    if (!ui::inputGoesOn()) return;
  }
  ui::InplaceEditList::mouseUp(b, s, x, y);
}

void TKalvDBGridInplaceEdit::wndProc(ui::Message& m) {
  // Hovering a lookup-only cell changes nothing: the cell is one button.
  TKalvDBColumn* c = m.msg == ui::WM_MOUSEMOVE ? CurrentColumn() : nullptr;
  if (c && c->ButtonStyle() == cbsLookupOnly) return;
  // Keys gathered during an earlier visit are dropped on entry, so that the next recorded line
  // holds the keys of this visit alone.
  if (m.msg == ui::CM_ENTER) EKeysBuffer.clear();
  ui::InplaceEditList::wndProc(m);
}

// Gives the text the painted cell must show. Styles that accept typing use the editor's live text,
// so that an unfinished edit stays visible; the others read the field or its lookup. For a
// translated column the text then goes through FieldValueToText, which puts the pick list's line
// in place of the code.
std::string TKalvDBGridInplaceEdit::ShownText() {
  TKalvDBColumn* c = CurrentColumn();
  db::Field* f = c ? c->field() : nullptr;
  if (!f) return {};
  std::string t;
  switch (c->ButtonStyle()) {
    case cbsNone:
    case cbsComboEdit:
    case cbsLookupEdit: t = text(); break;
    default: t = c->IsLookupBtn() ? c->GetCellLookupText(f) : f->displayText(); break;
  }
  if (c->TranslateValue()) FieldValueToText(f, t, &c->pickList());
  return t;
}

// Paints by style: a column with a button style gets a frame and its text, a plain read-only cell
// likewise, and a plain writable cell keeps what the edit box painted. The button is drawn here
// unless it has its own window, and OnPaintInplaceEdit comes last so that a handler can draw over
// the result.
void TKalvDBGridInplaceEdit::PaintFace(ui::Canvas& canvas) {
  TKalvDBCustomGrid* g = Grid();
  TKalvDBColumn* c = CurrentColumn();
  const int W = clientWidth(), H = clientHeight();
  if (g && c) {
    const TColor C = ui::toRGB(c->color());
    // Text in the same colour as its background is meant to be unseen. It is replaced by a blank,
    // because the drawing code picks a contrasting ink in places and would make it readable again.
    const bool hidden = g->ForceSameColor || c->color() == c->font().color();
    const std::string shown = hidden ? std::string(" ") : ShownText();
    const TColor edge = MixColor(C, GetTextColorFor(C), 34);
    auto frame = [&] {
      canvas.brush().setStyle(ui::bsSolid);
      canvas.brush().setColor(C);
      canvas.fillRect(Rect(0, 0, W, H));
      canvas.brush().setColor(edge);
      canvas.frameRect(Rect(0, 0, W, H));
    };
    const TKalvDBColumnButtonStyle style = c->ButtonStyle();
    if (style != cbsNone) {
      frame();
      Rect tr(2, 2, W - 2, H - 2);
      canvas.font().assign(c->font());
      if (editStyle() != ui::esSimple && style != cbsLookupOnly) tr.right -= buttonWidth();
      TColor back = C;
      if (c->FieldForColor) {
        // The row's own colour replaces the column's behind the text. If the field's value cannot
        // be read as a number, the column's colour stays and painting goes on.
        try {
          back = LightenColor(TColor(c->FieldForColor->asInteger()), 20);
        } catch (const std::exception&) {
        }
      }
      canvas.brush().setColor(back);
      DrawTextViaBitmap(canvas, tr, 2, 1, " " + shown, c->alignment(), c->Hidden());
    } else if (readOnly()) {
      frame();
      canvas.font().assign(c->font());
      canvas.brush().setColor(C);
      DrawTextViaBitmap(canvas, Rect(2, 2, W - 2, H - 2), 2, 1, shown, c->alignment(), c->Hidden());
    }
    if (editStyle() != ui::esSimple && !button()) PaintButton(canvas, Rect(W - buttonWidth(), 0, W, H), false);
  }
  if (OnPaintInplaceEdit) OnPaintInplaceEdit(this, canvas, Rect(0, 0, W, H));
}

void TKalvDBGridInplaceEdit::PaintButton(ui::Canvas& canvas, const Rect& r, bool onButton) {
  TKalvDBColumn* c = CurrentColumn();
  if (!c || r.width() < 3 || r.height() < 3) return;
  const TColor C = ui::toRGB(c->color()), ink = GetTextColorFor(C);
  const bool down = buttonDown();
  const int bw = r.width(), bh = r.height();
  // The corner radius may not exceed half of either side: a button 17 wide and 20 high gets 8 at
  // most, whatever the token resolves to.
  const int rad = std::min({ResolveRadiusToken(RAD_BTN_SMALL), bh / 2, bw / 2});
  const TColor face = MixColor(C, ink, down ? 26 : 15);
  TMdSurface s(bw, bh, C);
  if (r.left > 0 || onButton) GrabSurface(s, canvas, r.left, r.top);
  if (onButton) {
    // The button is a window of its own over the cell: its background is the cell's colour.
    s.Fill(Rect(0, 0, bw, bh), 0, mdAllCorners, C, 0);
  }
  s.Fill(Rect(1, 1, bw - 1, bh - 1), rad, mdAllCorners, face, 0);
  s.Stroke(Rect(1, 1, bw - 1, bh - 1), rad, mdAllCorners, MixColor(C, ink, 45), 1);
  CommitSurface(s, canvas, r.left, r.top);
  const TColor glyph = GetTextColorFor(face);
  if (editStyle() == ui::esPickList) {
    DrawChevron(canvas, Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), glyph, face, 0, 1.5);
  } else if (c->ButtonStyle() == cbsLookupEdit) {
    const int o = down ? 1 : 0;
    // Centres three dots of 2 by 2 pixels, moved by one pixel while the button is down. With left
    // 83 and width 17, mx is 83 + 8 - 1 = 90 and the dots start at 86, 90 and 94.
    const int mx = r.left + bw / 2 - 1 + o, my = r.top + bh / 2 - 1 + o;
    canvas.brush().setStyle(ui::bsSolid);
    canvas.brush().setColor(glyph);
    for (int dx : {-4, 0, 4}) canvas.fillRect(Rect(mx + dx, my, mx + dx + 2, my + 2));
  } else if (c->ButtonStyle() == cbsLookupOnly && !c->FieldForColor) {
    // The whole cell is the button: the text stands on it.
    canvas.font().assign(c->font());
    canvas.font().setColor(glyph);
    canvas.brush().setStyle(ui::bsClear);
    TKalvDBCustomGrid* g = Grid();
    const bool hidden = (g && g->ForceSameColor) || c->color() == c->font().color();
    std::string shown = hidden ? std::string(" ") : ShownText();
    if (c->Hidden()) shown = std::string(shown.size(), '*');
    unsigned fmt = ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX;
    fmt |= c->alignment() == ui::taRightJustify ? ui::DT_RIGHT : c->alignment() == ui::taCenter ? ui::DT_CENTER : ui::DT_LEFT;
    Rect tr(r.left + 5, r.top, r.right - 5, r.bottom);
    canvas.drawText(shown, tr, fmt);
  }
}

// Refills the editor's list from the column's each time it opens, one line for one line and in the
// same order. A column line "2==Blue" is shown as "Blue", and a line without "==" is shown whole.
// The text alone is kept, so closeUp has to translate it back into the code.
void TKalvDBGridInplaceEdit::dropDown() {
  if (DataSetBlocked()) return;
  if (!listVisible())
    if (TKalvDBColumn* c = CurrentColumn()) {
      // A line "code==text" shows its text.
      pickList().clear();
      for (int i = 0; i < c->pickList().count(); ++i) {
        const std::string& line = c->pickList()[i];
        std::size_t p = line.find("==");
        pickList().add(p == std::string::npos ? line : rtl::trim(line.substr(p + 2)));
      }
      setDropDownRows(c->dropDownRows());
    }
  ui::InplaceEditList::dropDown();
}

void TKalvDBGridInplaceEdit::closeUp(bool accept) {
  AddWiz();
  if (!listVisible()) {
    ui::InplaceEditList::closeUp(accept);
    return;
  }
  const int chosen = listItemIndex();
  TKalvDBCustomGrid* g = Grid();
  if (chosen >= 0 && g && g_Recording) {
    // A choice from the list is recorded as the keys that repeat it: the third line, index 2,
    // becomes Home, two times Down, then Enter. This relies on the list keeping its order when the
    // recording is played.
    g->KeysBuffer += "[Home]";
    for (int i = 0; i < chosen; ++i) g->KeysBuffer += "[Down]";
    g->KeysBuffer += "[Enter]";
  }
  // The chosen text is copied before the list closes. The base class is then told that nothing was
  // accepted, so that it does not store the line itself: a coded column needs the translation
  // below.
  const std::string text = chosen >= 0 && chosen < pickList().count() ? pickList()[chosen] : std::string();
  ui::InplaceEditList::closeUp(false);
  TKalvDBColumn* c = CurrentColumn();
  // The call to canEditModify stands last because it is more than a question: when it succeeds it
  // also marks the data link as modified. It must not run for a cancelled list or a cell without a
  // field.
  if (accept && chosen >= 0 && c && c->field() && g && g->canEditModify()) {
    if (c->TranslateValue())
      TextToFieldValue(c->field(), text, pf::rtl::Value(), &c->pickList());
    else
      c->field()->setText(text);
    g->invalidate();
  }
}

void TKalvDBGridInplaceEdit::keyDown(int& key, ui::ShiftState shift) {
  TKalvDBCustomGrid* g = Grid();
  if (g && g_Recording && key == ui::VK_RETURN) g->KeysBuffer += "[Enter]";
  if (FInUpdateContents || !g) {
    ui::InplaceEditList::keyDown(key, shift);
    return;
  }
  if (DataSetBlocked()) return;
  // F3 (the next column set), F4 and F5 (find, find next) are the grid's keys.
  if (key == ui::VK_F3 || key == ui::VK_F4 || key == ui::VK_F5) {
    g->keyDown(key, shift);
    key = 0;
    return;
  }
  TKalvDBColumn* c = CurrentColumn();
  const bool ctrl = shift & ui::ssCtrl;
  // These cells take no typed text, so while the list is closed their keys get other meanings:
  // movement and Delete go to the grid, Enter opens the list or the lookup, and Ctrl with C or
  // Insert copies the cell. The key is set to 0 once handled, so that it does not act a second
  // time.
  if (c && !listVisible() && (c->ButtonStyle() == cbsComboOnly || c->ButtonStyle() == cbsLookupOnly)) {
    switch (key) {
      case ui::VK_TAB:
      case ui::VK_END:
      case ui::VK_LEFT:
      case ui::VK_RIGHT:
      case ui::VK_DELETE:
        g->keyDown(key, shift);
        key = 0;
        return;
      case ui::VK_RETURN:
        key = 0;
        if (c->ButtonStyle() == cbsComboOnly && editStyle() == ui::esPickList)
          dropDown();
        else
          doEditButtonClick();
        return;
      case ui::VK_INSERT:
      case 'C':
        if (ctrl) g->CopyCellToClipboard(g->selectedIndex());
        key = 0;
        return;
      default:
        ui::InplaceEditList::keyDown(key, 0);
        return;
    }
  }
  if (editStyle() == ui::esEllipsis && key == ui::VK_RETURN && shift == ui::ssCtrl) {
    doEditButtonClick();
    key = 0;
    return;
  }
  ui::InplaceEditList::keyDown(key, shift);
}

// Handles a typed character in a fixed order: decimal point, evaluation, locked month and year,
// operators, the base class, then the month and year fill. Each early return leaves the later
// steps out, so moving a step changes which characters reach the field.
void TKalvDBGridInplaceEdit::keyPress(char32_t& ch) {
  if (DataSetBlocked()) return;
  TKalvDBColumn* c = CurrentColumn();
  db::Field* f = c ? c->field() : nullptr;
  if (!f) {
    ui::InplaceEditList::keyPress(ch);
    return;
  }
  // A coded cell takes a line's text, not a number: no separator turned, nothing evaluated.
  TKalvDBCustomGrid* g = Grid();
  const bool number = IsDecimalField(f) && !(g && g->CodedCellSelected());
  const char dec = rtl::formatSettings().decimalSeparator;
  // The point is accepted as the decimal key under any regional setting: where the separator is a
  // comma, typing 12.5 gives 12,5.
  if (ch == U'.' && number) ch = static_cast<unsigned char>(dec);
  // Both keys replace an expression by its value, so 12*3 becomes 36. The equals sign is used up
  // here, while Enter goes on and does its usual work on the new text.
  if ((ch == ui::VK_RETURN || ch == U'=') && number) {
    std::string value;
    if (TypedNumberText(text(), value)) {
      setText(value);
      setSelStart(static_cast<int>(value.size()));
    }
    if (ch == U'=') {
      ch = 0;
      return;
    }
  }
  // In a date such as 05.03.2024 the caret positions 2 to 10 run from the first separator to the
  // end of the year. Characters typed there are swallowed, so only the day, or a time after the
  // date, can change; Backspace, Enter and Escape still pass.
  if (IsDateField(f) && c->MonthYearReadOnly && selStart() >= 2 && selStart() <= 10 && ch != 8 && ch != 13 &&
      ch != 27) {
    ch = 0;
    return;
  }
  const std::string before = text();
  const bool heldExpression = before.find_first_of("*/") != std::string::npos;
  if ((ch == U'*' || ch == U'/') && number) {
    // The edit takes the operator though the field itself would refuse it.
    const int pos = selStart();
    setText(before.substr(0, static_cast<std::size_t>(pos)) + static_cast<char>(ch) +
            before.substr(static_cast<std::size_t>(pos)));
    setSelStart(pos + 1);
    ch = 0;
    return;
  }
  ui::InplaceEditList::keyPress(ch);
  if (!ui::inputGoesOn()) return;
  // When the text held an operator and the base class both consumed the key and changed the text,
  // the earlier text is put back with the caret at its end. Otherwise a refused key could cost the
  // user the expression.
  if (heldExpression && number && text() != before && ch == 0) {
    setText(before);
    setSelStart(static_cast<int>(before.size()));
  }
  // Month/year fill of a date whose day was typed.
  if (IsDateField(f) && c->DefaultMonthYear) {
    std::string t = text();
    // The mask shows a day without month and year as "15.  .    ", whose characters 3 to 9 are
    // blanks around the separator. With month 3 and year 2024 it becomes 15.03.2024. A time part
    // that is still blank becomes 00:00, and the caret returns to where it was.
    if (t.size() >= 10 && t.substr(3, 7) == "  .    ") {
      const int pos = selStart();
      std::string time;
      if (t.size() > 10) {
        time = t.substr(10, 6);
        if (rtl::trim(time) == ":") time = " 00:00";
      }
      const std::string month = (g_DefaultMonth < 10 ? "0" : "") + std::to_string(g_DefaultMonth);
      setText(t.substr(0, 2) + "." + month + "." + std::to_string(g_DefaultYear) + time);
      setSelStart(pos);
    }
  }
}

// Writes the gathered keys as one line of the recorded script, with the control's name and its
// hint less the characters & and #. The buffer is emptied once written, or when nothing is being
// recorded; while recording without a form name or a list of lines it is kept.
void TKalvDBGridInplaceEdit::AddWiz() {
  if (EKeysBuffer.empty()) return;
  if (!g_Recording) {
    EKeysBuffer.clear();
    return;
  }
  if (!RecorderFormName(this).empty() && g_RecorderLines) {
    std::string hintText;
    for (char ch : hint())
      if (ch != '&' && ch != '#') hintText += ch;
    g_RecorderLines->add(RecorderExecuteForm(this) + name() + "', '" + EKeysBuffer + "', '" + hintText + "');");
    EKeysBuffer.clear();
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Storing an edited cell

namespace {
// A column whose cells show the lines of its pick list for the codes its field holds, or for a Boolean's two values.
bool CodedColumn(TKalvDBColumn* c, db::Field* f) {
  // A null column or field answers false, so callers may pass either unchecked. An empty pick list
  // also answers false, because there is no line to translate and the value is then handled as
  // plain text.
  return c && f && c->TranslateValue() && c->pickList().count() > 0 &&
         (ListCodedKind(f->dataType()) || f->dataType() == db::ftBoolean);
}
}  // namespace

// Prepares FEditText_ for storing. Dates are completed and expressions evaluated first, so
// OnBeforeUpdateData sees the finished text; the check against the field comes after the event, so
// that it covers the text the handler leaves. A title row or a missing field skips everything.
void TKalvDBCustomGrid::DoBeforeUpdateData() {
  db::Field* f = selectedField();
  if (row() < titleOffset() || !f) return;
  AddWiz();
  TKalvDBColumn* c = Column(selectedIndex());
  // A coded cell holds a line's text, not a number: it is translated when stored.
  const bool coded = CodedColumn(c, f);
  if (IsDateField(f) && c && c->DefaultMonthYear)
    CompleteDateText(FEditText_, static_cast<std::uint16_t>(g_DefaultYear), static_cast<std::uint16_t>(g_DefaultMonth));
  if (IsDecimalField(f) && !coded) {
    std::string value;
    if (TypedNumberText(FEditText_, value)) FEditText_ = value;
  }
  if (OnBeforeUpdateData) OnBeforeUpdateData(this, FEditText_);
  if (!coded) CheckFieldText(f, FEditText_);
  setEditText(col(), row(), FEditText_);
}

// The way back from shown text to stored value: a coded cell's line is turned into its code, other
// text goes the base way. The column is taken from the selected index, so the field passed in must
// be that column's.
void TKalvDBCustomGrid::storeEditText(db::Field& field, const std::string& text) {
  TKalvDBColumn* c = Column(selectedIndex());
  if (CodedColumn(c, &field)) TextToFieldValue(&field, text, pf::rtl::Value(), &c->pickList());
  else ui::CustomDBGrid::storeEditText(field, text);
}

// The line shown for a code can be much longer than the code itself, so the limit that comes from
// the field would cut it while typing.
int TKalvDBCustomGrid::getEditLimit() { return CodedCellSelected() ? 0 : ui::CustomDBGrid::getEditLimit(); }

bool TKalvDBCustomGrid::CodedCellSelected() {
  return selectedIndex() >= 0 && selectedIndex() < Columns().count() && CodedColumn(Column(selectedIndex()), selectedField());
}

void TKalvDBCustomGrid::DoAfterUpdateData() {
  if (OnAfterUpdateData) OnAfterUpdateData(this, FEditText_);
}

void TKalvDBCustomGrid::DoErrorUpdateData() {
  const std::string Failure = FailureBeingHandled();
  if (OnErrorUpdateData) OnErrorUpdateData(this, FEditText_);
  db::Field* f = selectedField();
  if (!f) return;
  // A refused value says why in the failure's own words (a number that does not read, too many digits), as the
  // data-aware edit does; only a date has its fixed text.
  if (IsDateField(f))
    ShowKalvMessage(MlCtrl(&TMLCtrl32::mlDataEsteEronata, "Data este eronata !!"), "", ::mtError, ::mbOKOnly, ::mbOK);
  else
    ShowKalvMessage(Failure.empty() ? MlCtrl(&TMLCtrl32::mlValoareaDepasestePreciziaColoanei,
                                             "Valoarea depaseste precizia coloanei")
                                    : Failure,
                    "", ::mtError, ::mbOKOnly, ::mbOK);
  // The text the cell shows for the value the field kept: a coded cell its line's text, not the code.
  FEditText_ = f->editText();
  if (TKalvDBColumn* c = Column(selectedIndex()); c && c->TranslateValue())
    FieldValueToText(f, FEditText_, &c->pickList());
  // Both the grid's copy and the editor are set back. The next updateData reads the editor again
  // through updateText, so a refused text left there would be tried a second time.
  setEditText(col(), row(), FEditText_);
  // The editor shows the value the field kept, not the refused text.
  if (ui::InplaceEdit* e = inplaceEditor()) {
    e->setText(FEditText_);
    e->selectAll();
  }
}

// Rows of a detail table can be edited only while their master is in net insert or net edit. If
// the base class agrees as well, the link is marked modified at once, which is what later makes
// updateData store the cell.
bool TKalvDBCustomGrid::canEditModify() {
  if (auto* detail = dynamic_cast<TKalvDBDetailTable*>(DataSet()))
    if (detail->MasterTable() && detail->MasterTable()->NetState() != dsNetInsert &&
        detail->MasterTable()->NetState() != dsNetEdit)
      return false;
  bool r = CustomDBGrid::canEditModify();
  if (r)
    if (auto* link = dynamic_cast<TKalvDBGridDataLink*>(&dataLink())) link->Modify();
  return r;
}

// ---------------------------------------------------------------------------------------------------------------------
// Cells, click and copy

bool TKalvDBCustomGrid::selectCell(int c, int r) {
  int idx = c - indicatorOffset();
  bool can = true;
  if (idx >= 0 && idx < Columns().count()) {
    can = Column(idx)->CanSelect;
    if (OnSelectCell) OnSelectCell(this, idx, r, can);
  }
  if (can && FSearchMode && idx != FSearchColumn) {
    SetSearchMode(false);
    FSearchText.clear();
    if (FSearchColumn >= 0) invalidateCell(dataToRawCol(FSearchColumn), 0);
  }
  return can && CustomDBGrid::selectCell(c, r);
}

void TKalvDBCustomGrid::click() {
  // Opening the editor or running a handler can lead back into click; the nested call returns at
  // once. keyDown also calls click after Up and Down, so the handler runs for keyboard moves too.
  if (FAlreadyInClick) return;
  FAlreadyInClick = true;
  // The click handler may free the grid with its form: then nothing of it is touched again.
  struct Guard {
    TKalvDBCustomGrid* g;
    ui::ControlWatch self{g};
    explicit Guard(TKalvDBCustomGrid* grid) : g(grid) {}
    ~Guard() {
      if (self.alive()) g->FAlreadyInClick = false;
    }
  } guard(this);
  CustomDBGrid::click();
  // Everything after this line uses the grid's members, so the check has to stay directly behind
  // the base click, where the handler runs. Guard makes the same test before it lowers the flag.
  if (!guard.self.alive()) return;
  auto stripThousands = [this] {
    ui::InplaceEdit* e = inplaceEditor();
    TKalvDBColumn* c = selectedIndex() >= 0 && selectedIndex() < Columns().count() ? Column(selectedIndex()) : nullptr;
    if (!e || !c || !c->field()) return;
    // The editor shows the number as the reader takes it back: no thousand separators, its decimal point kept.
    if (std::string plain; c->field()->dataType() == db::ftFMTBcd && !CodedColumn(c, c->field()) &&
                           ReadNumberText(e->text(), plain))
      e->setText(plain);
    e->selectAll();
  };
  if (editorMode()) {
    stripThousands();
    return;
  }
  bool canEdit = true;
  if (selectedIndex() > 0 && selectedIndex() < Columns().count()) {
    TKalvDBColumn* c = Column(col() - 1);
    canEdit = c && !c->readOnly() && !c->Hidden() && !c->IsCellLocked(col(), row());
  }
  if (canEdit && (dbOptions() & ui::dgEditing) && (dbOptions() & ui::dgAlwaysShowEditor)) {
    setEditorMode(true);
    stripThousands();
  }
}

void TKalvDBCustomGrid::CopyCellToClipboard(int Index) {
  // Copying is a convenience: a failure while reading the value or setting the clipboard is
  // dropped and does not disturb the grid. A bad index, a closed or empty dataset or a column
  // without a field leaves the clipboard as it was.
  try {
    db::DataSet* ds = DataSet();
    if (Index < 0 || Index >= Columns().count() || !ds || !ds->active() || ds->isEmpty()) return;
    TKalvDBColumn* c = Column(Index);
    db::Field* f = c->field();
    if (!f) return;
    std::string text;
    if (c->TranslateValue())
      FieldValueToText(f, text, &c->pickList());
    else
      text = f->displayText();
    // A masked column gives what the cell shows.
    if (c->Hidden()) text = std::string(text.size(), '*');
    ui::clipboard().setAsText(text);
  } catch (...) {
  }
}

void TKalvDBCustomGrid::SetCurCol(int v) {
  if (v == col()) return;
  try {
    setCol(v);
  } catch (...) {
  }
}

void TKalvDBCustomGrid::EditButtonClick(int ColumnIndex, ui::Control*) {
  if (ColumnIndex < 0 || ColumnIndex >= Columns().count()) return;
  if (canFocus()) setFocus();
  setSelectedIndex(ColumnIndex);
  Column(ColumnIndex)->Edit();
}

namespace {
// While a pad edits a grid's cell the grid turns green; its colour comes back however the pad ends.
struct TouchColour {
  TKalvDBCustomGrid* g;
  TColor kept;
  explicit TouchColour(TKalvDBCustomGrid* grid) : g(grid), kept(grid->color()) { g->setColor(0x80C27C); }
  ~TouchColour() {
    g->setColor(kept);
    g->invalidate();
  }
};
}  // namespace

// Lets the pad edit the selected cell. The dataset is put into edit before the pad opens, and the
// pad starts from the open editor's text, which may hold an edit not yet stored, or else from the
// field. Only a result of 1 stores the text; a coded cell is translated back first.
void TKalvDBCustomGrid::DoLikeTouchScreen() {
  db::DataSet* ds = DataSet();
  TKalvDBColumn* c = selectedIndex() >= 0 && selectedIndex() < Columns().count() ? Column(selectedIndex()) : nullptr;
  if (!ds || !c || !c->field() || !g_GridTouchKeys) return;
  if (!Editing(ds)) ds->edit();
  TouchColour colour(this);
  std::string text = inplaceEditor() ? inplaceEditor()->text() : c->field()->editText();
  if (g_GridTouchKeys(c->Hidden(), -1, inplaceEditor(), nullptr, dataSource(), c->fieldName(), text, nullptr, false,
                      "", nullptr) == 1) {
    if (CodedColumn(c, c->field())) TextToFieldValue(c->field(), text, pf::rtl::Value(), &c->pickList());
    else c->field()->setText(text);
  }
}

// Edits one field through the pad and shows another: the pad starts with the text of DataField but
// works on OriginalDataField, whose text is then copied into DataField. When both names are the
// same, ignoring case, there is nothing to copy.
void TKalvDBCustomGrid::GetTouchScreen_DateTime(const std::string& DataField, const std::string& OriginalDataField,
                                                bool CereOra) {
  db::DataSet* ds = DataSet();
  if (readOnly() || !enabled() || !ds || !g_GridTouchKeys) return;
  if (!Editing(ds)) ds->edit();
  {
    TouchColour colour(this);
    db::Field* shown = ds->findField(DataField);
    std::string text = shown ? shown->text() : std::string();
    g_GridTouchKeys(false, -1, inplaceEditor(), nullptr, dataSource(), OriginalDataField, text, nullptr, CereOra, "",
                    nullptr);
  }
  if (rtl::sameText(DataField, OriginalDataField)) return;
  db::Field* target = ds->findField(DataField);
  db::Field* source = ds->findField(OriginalDataField);
  if (!target || !source) return;
  if (!Editing(ds)) ds->edit();
  target->setText(source->text());
}

// ---------------------------------------------------------------------------------------------------------------------
// Search mode and type-ahead

void TKalvDBCustomGrid::SetSearchMode(bool v) {
  if (v == FSearchMode) return;
  FSearchMode = v;
  // Cell editing is switched off during a search so that typed letters extend the search text
  // instead of opening the editor. FgoEditingExcluded records that the search removed the option,
  // so a grid that had editing off does not gain it when the search ends.
  if (v && (options() & ui::goEditing)) {
    setOptions(options() & ~ui::goEditing);
    FgoEditingExcluded = true;
  } else if (!v && FgoEditingExcluded) {
    FgoEditingExcluded = false;
    setOptions(options() | ui::goEditing);
  }
  invalidate();
}

void TKalvDBCustomGrid::ResetSearch() {
  FSearchText.clear();
  SetSearchMode(false);
  FFindedColumn = -1;
  // FSearchColumn outlives the reset, so its title and its cell in the current row can still be
  // found and repainted without the search text. With no search column yet, raw column 0 is used.
  const int c = FSearchColumn < 0 ? 0 : dataToRawCol(FSearchColumn);
  invalidateCell(c, 0);
  invalidateCell(c, row());
}

// Returns the match position counted from 1, or 0 for none, without regard to case: "ana" in
// "Popescu Ana" gives 9. A result of 1 means that the value begins with the search text, which is
// the case keyDown needs before it adds the next word.
int TKalvDBCustomGrid::SearchMatchPos(const std::string& Value) {
  // A value type-ahead lands on begins with the search text by the type-ahead's own rule.
  const db::Field* f = FSearchColumn >= 0 && FSearchColumn < Columns().count() ? Column(FSearchColumn)->field() : nullptr;
  if (f && TypedBeginning(*f, Value, FSearchText)) return 1;
  std::size_t p = rtl::ansiUpperCase(Value).find(rtl::ansiUpperCase(FSearchText));
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

void SearchTextKey(std::string& Text, char32_t Key, const db::Field& Field, bool ChangeCase) {
  if (Key == 8) {
    // the last character, however many bytes it takes
    while (!Text.empty() && (static_cast<unsigned char>(Text.back()) & 0xC0) == 0x80) Text.pop_back();
    if (!Text.empty()) Text.pop_back();
  } else if (Key >= 32 && Key != 127 && Key <= 0x10FFFF && Field.isValidChar(Key)) {
    // Every letter a word of the rows may begin with is typed, Romanian ones (ă, î, ș) included.
    // The first letter in capitals, whatever its alphabet, when its capital is one letter ("ß" stays).
    if (Text.empty() && ChangeCase) {
      const std::u32string Upper = rtl::utf8::toUtf32(rtl::upperCaseFull(rtl::utf8::fromCodePoint(Key)));
      if (Upper.size() == 1) Key = Upper[0];
    }
    rtl::utf8::append(Text, Key);
  }
}

// A space at the end is dropped before the word, so repeated calls keep shortening: "Ion Popescu"
// gives "Ion ", and "Ion " gives an empty text. A result that is not empty ends with a space,
// which keyDown relies on.
std::string SearchTextLessLastWord(const std::string& Text) {
  std::string t = Text;
  if (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.back() != ' ') t.pop_back();
  return t;
}

// Continues from the position where the text ends, so the value must already begin with it; the
// caller checks this. Text "Ion " and value "Ion Popescu Dan" give "Ion Popescu ", while "Ion"
// gains just the space. At the end of the value the text stays as it is.
std::string SearchTextWithNextWord(const std::string& Text, const std::string& Value) {
  std::string t = Text;
  std::size_t i = t.size();
  while (i < Value.size() && Value[i] != ' ') t += Value[i++];
  if (i < Value.size()) t += ' ';
  return t;
}

void TKalvDBCustomGrid::TypeAheadStep(char32_t Key) {
  if (!FSearchMode || FSearchColumn < 0 || FSearchColumn >= Columns().count()) return;
  db::Field* f = Column(FSearchColumn)->field();
  if (!f) return;
  const std::string before = FSearchText;
  SearchTextKey(FSearchText, Key, *f, FChangeCase);
  // A character the field refuses leaves the text as it was, and then neither the dataset moves
  // nor the title is repainted.
  if (FSearchText != before) {
    FindNearestValue(DataSet(), FSearchText);
    invalidateCell(dataToRawCol(FSearchColumn), 0);
  }
}

void TKalvDBCustomGrid::keyPress(char32_t& ch) {
  db::DataSet* ds = DataSet();
  if (dataLink().active() && ds && selectedIndex() >= 0 && selectedIndex() < Columns().count()) {
    RecorderKeyChar(ch, 0, KeysBuffer);
    // Every printable character, a Romanian letter as much as a Latin one: the search grid's own type-ahead takes
    // the same ones, and the two search texts stay one.
    if ((ch == 8 || (ch >= 32 && ch != 127)) && col() > 0 && !editorMode()) {
      TKalvDBColumn* c = Column(col() - 1);
      if (c->Sortable && FSortedColumn != c) SetSortedColumn(c);
      if (!IsDateField(c->field()) && FSortedColumn == c) {
        if (!FSearchMode) FSearchColumn = selectedIndex();
        SetSearchMode(true);
      }
      TypeAheadStep(ch);
    }
  } else {
    FSearchText.clear();
  }
  CustomDBGrid::keyPress(ch);
}

// ---------------------------------------------------------------------------------------------------------------------
// Keys

void TKalvDBCustomGrid::keyDown(int& key, ui::ShiftState shift) {
  db::DataSet* ds = DataSet();
  if (!ds || !ds->active() || ds->controlsDisabled()) return;
  RecorderKeyName(key, shift, KeysBuffer);
  const bool ctrl = shift & ui::ssCtrl, sh = shift & ui::ssShift;
  const bool noMods = (shift & (ui::ssCtrl | ui::ssShift | ui::ssAlt)) == 0;
  // Up on the first record, or on an empty dataset, leaves the rows and moves the focus to the
  // filter grid above. Without a filter grid that can take the focus, the key goes on as usual.
  if (key == ui::VK_UP && noMods && ds->recNo() <= 1) {
    if (FSearchMode) ResetSearch();
    if (FFilterGrid && FFilterGrid->canFocus()) {
      FFilterGrid->setFocus();
      key = 0;
      return;
    }
  }
  if (FSearchMode) {
    const bool moveKey = key == ui::VK_RETURN || key == ui::VK_PRIOR || key == ui::VK_NEXT || key == ui::VK_END ||
                         key == ui::VK_HOME || key == ui::VK_UP || key == ui::VK_DOWN || key == ui::VK_LEFT ||
                         key == ui::VK_RIGHT;
    TKalvDBColumn* sc = FSearchColumn >= 0 && FSearchColumn < Columns().count() ? Column(FSearchColumn) : nullptr;
    const std::string value = sc && sc->field() ? sc->field()->displayText() : std::string();
    if (FSearchText.empty()) {
      // Ctrl+Right on an empty search text starts it with the first letter of the current row's
      // value. The letter goes through keyPress, so it follows the same rules as a typed one.
      if (key == ui::VK_RIGHT && ctrl) {
        if (!value.empty()) {
          std::size_t at = 0;
          char32_t c = rtl::utf8::next(value, at);  // the whole first letter, however many bytes it takes
          keyPress(c);
        }
        return;
      }
      if (!moveKey) CustomDBGrid::keyDown(key, shift);
      if (!ui::inputGoesOn()) return;
    }
    if ((key == ui::VK_LEFT || key == ui::VK_RIGHT) && !ctrl) {
      ResetSearch();
      CustomDBGrid::keyDown(key, shift);
    } else if (key == ui::VK_LEFT && ctrl) {
      const std::string t = SearchTextLessLastWord(FSearchText);
      // If the current row still begins with the shortened text, the text is just replaced and the
      // row stays. Otherwise the last character is taken off and typed again to start a new
      // search: "Ion " becomes "Ion", then keyPress adds the space and looks for the nearest row.
      if (t.empty() || (sc && sc->field() && TypedBeginning(*sc->field(), value, t))) {
        FSearchText = t;
      } else if (!t.empty()) {
        char32_t last = static_cast<unsigned char>(t.back());
        FSearchText = t.substr(0, t.size() - 1);
        keyPress(last);
      } else {
        FSearchText.clear();
      }
      if (sc) invalidateCell(dataToRawCol(FSearchColumn), 0), invalidateCell(dataToRawCol(FSearchColumn), row());
    } else if (key == ui::VK_RIGHT && ctrl) {
      if (SearchMatchPos(value) == 1) FSearchText = SearchTextWithNextWord(FSearchText, value);
      if (sc) invalidateCell(dataToRawCol(FSearchColumn), 0), invalidateCell(dataToRawCol(FSearchColumn), row());
    } else if (moveKey) {
      ResetSearch();
      if (key == ui::VK_RETURN) AddWiz();
      CustomDBGrid::keyDown(key, shift);
    }
    // In search mode the method ends here, so copying, the function keys and the row marking below
    // do not act until the search is over.
    return;
  }
  // Moving down from the last record would append a new one. Without FAutoAppendOnMove the key is
  // swallowed to prevent that.
  if (key == ui::VK_DOWN && !ctrl && !FAutoAppendOnMove && ds->recNo() == ds->recordCount()) {
    key = 0;
    return;
  }
  if (key == ui::VK_INSERT || key == 'C') {
    if (ctrl) {
      // The raw column counts the indicator, so col() - 1 is the index in the column list. A tag
      // of -10000 asks for col() itself; the tag is cleared afterwards, so it holds for one copy.
      CopyCellToClipboard(tag() == -10000 ? col() : col() - 1);
      setTag(0);
      key = 0;
    } else if (sh || (key == ui::VK_INSERT && !(FAllowedOps & aoInsert))) {
      key = 0;
    }
  }
  if (key == ui::VK_DELETE && ctrl && !(FAllowedOps & aoDelete)) key = 0;
  if (key == ui::VK_F3 && SeparatorMode != smsNone) {
    AddWiz();
    ShowHideSecundaryColls(this);
    key = 0;
  }
  if (key == ui::VK_F4) {
    FindText();
    key = 0;
  } else if (key == ui::VK_F5) {
    FindNext();
    key = 0;
  }
  if (MultiSelectField() != -1 && key) {
    db::DataSource* src = dataSource();
    if (key == ui::VK_RETURN && (shift == ui::ssShift || shift == ui::ssCtrl)) {
      InvertRowSelected(src);
      invalidate();
      // a marking Enter only marks: its character would choose the record
      key = 0;
    } else if ((key == ui::VK_END || key == ui::VK_HOME) && shift == ui::ssShift) {
      const bool forward = key == ui::VK_END;
      // The grid is detached during the walk so that it does not follow each step. That is why src
      // was taken beforehand: dataSource() no longer gives it here. Each row is inverted before
      // the move, so the last one reached is included, and the source is attached again on a
      // failure too.
      setDataSource(nullptr);
      try {
        while (true) {
          InvertRowSelected(src);
          if (forward) {
            ds->next();
            if (ds->eof()) break;
          } else {
            ds->prior();
            if (ds->bof()) break;
          }
        }
      } catch (...) {
        setDataSource(src);
        throw;
      }
      setDataSource(src);
      key = 0;
    } else if (key == ui::VK_UP && shift == ui::ssShift) {
      // Shift+Up unmarks and Shift+Down marks the row being left, because the key is kept and the
      // base class moves only afterwards. Ctrl with an arrow drops the whole selection.
      DelRowSelected(src);
      invalidate();
    } else if (key == ui::VK_DOWN && shift == ui::ssShift) {
      AddRowSelected(src);
      invalidate();
    } else if (shift == ui::ssCtrl &&
               (key == ui::VK_LEFT || key == ui::VK_RIGHT || key == ui::VK_UP || key == ui::VK_DOWN)) {
      ClearSelection();
      invalidate();
    }
  }
  CustomDBGrid::keyDown(key, shift);
  if (!ui::inputGoesOn()) return;
  if (key == ui::VK_UP || key == ui::VK_DOWN) click();
}

// ---------------------------------------------------------------------------------------------------------------------
// Sorting and titles

void TKalvDBCustomGrid::SetSortedColumn(TKalvDBColumn* Value) {
  if (!Value || !Value->Sortable) return;
  struct Notify {
    TKalvDBCustomGrid* g;
    ~Notify() {
      if (g->OnSortedOrderChanged) g->OnSortedOrderChanged(g);
    }
  } notify{this};
  // The column's sort direction sorts the dataset through its client index and moves the search column.
  auto applyWay = [this](TKalvDBColumn* c, int way) {
    c->SetSortedWay(static_cast<std::uint8_t>(way));
    invalidateCell(c->index() + 1, 0);
  };
  if (Value != FSortedColumn) {
    if (FSortedColumn) {
      // The previous column gives up its direction before the new one is set, so that two columns
      // are not marked as sorted together. Its title is repainted, as its sort mark is gone.
      invalidateCell(FSortedColumn->index() + 1, 0);
      FSortedColumn->SetSortedWay(0);
    }
    FSortedColumn = Value;
    applyWay(Value, SkipSortedWay ? 0 : 1);
  } else if (!SkipSortedWay) {
    applyWay(Value, (Value->SortedWay() + 1) % 3);
  }
}

void TKalvDBCustomGrid::titleClick(ui::Column* column) {
  auto* c = dynamic_cast<TKalvDBColumn*>(column);
  // A title counts as clicked for sorting when the mouse also went down on it. Otherwise, as after
  // a drag that ended on another title, just the base class is told.
  if (!c || column != FLastMouseDownColumn) {
    CustomDBGrid::titleClick(column);
    return;
  }
  HideGridMessage(0, 0);
  if (FLastMouseDownColumnIsObs && !c->Observatii().empty())
    ShowColumnRemark(true, FLastMouseDownX, FLastMouseDownCell.x, FLastMouseDownCell.y);
  else if (c->Sortable)
    SetSortedColumn(c);
  FLastMouseDownColumnIsObs = false;
  CustomDBGrid::titleClick(column);
  if (FGridWorkingMods & gwmFocusOnTitleClick) {
    setSelectedIndex(c->index());
    colEnter();
  }
}

void TKalvDBCustomGrid::ApplyReadOnlyOnEmpty() {
  db::DataSet* ds = DataSet();
  if (!(FGridWorkingMods & gwmROOnEmptyDS) || !ds || !ds->active()) return;
  if (ds->isEmpty()) {
    // The data link calls this on each data change, so an empty dataset can be met many times in a
    // row. The original state is saved once; a second save would keep the forced read-only as the
    // original, and the grid would stay locked after rows arrive.
    if (!FOriginalROSet) {
      FOriginalROSet = true;
      FOriginalRO = readOnly();
    }
    setReadOnly(true);
    FBlockShowEditor = true;
    hideEditor();
  } else if (FOriginalROSet) {
    FBlockShowEditor = false;
    FOriginalROSet = false;
    setReadOnly(FOriginalRO);
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Copied rows

namespace {
std::string ClonaFile() { return g_SettingsFolder + "Clona.dat"; }
}  // namespace

// Copies the marked rows into a memory table and saves it as the one copy file, replacing the
// earlier one. Nothing happens without a multi-select field, a marked row or an open dataset. The
// mark is tested on the current record, so the walk moves the dataset itself and leaves it at its
// end.
void TKalvDBCustomGrid::SaveSelectedToDataset() {
  db::DataSet* ds = DataSet();
  if (MultiSelectField() == -1 || MultiSelectCount() == 0 || !ds || !ds->active()) return;
  db::MemTable t;
  if (ds->fieldDefs().count() > 0) {
    for (int i = 0; i < ds->fieldDefs().count(); ++i) t.fieldDefs().add(ds->fieldDefs()[i]);
  } else {
    for (int i = 0; i < ds->fieldCount(); ++i) t.fieldDefs().add(ds->fields(i)->fieldName(), ds->fields(i)->dataType());
  }
  t.setLogChanges(false);
  t.createDataSet();
  for (ds->first(); !ds->eof(); ds->next()) {
    if (!SelectieValida()) continue;
    t.append();
    // Values are copied by position, not by name, so the table must be built in the dataset's
    // field order. The shorter of the two field counts sets the limit.
    for (int i = 0; i < ds->fieldCount() && i < t.fieldCount(); ++i) t.fields(i)->setValue(ds->fields(i)->value());
    t.post();
  }
  std::filesystem::remove(ClonaFile());
  t.saveToFile(ClonaFile());
}

void TKalvDBCustomGrid::LoadSelectedFromDataset() {
  db::DataSet* ds = DataSet();
  if (!ds || !std::filesystem::exists(ClonaFile())) return;
  // An edit in progress is given up, not posted, before rows are added.
  if (Editing(ds)) ds->cancel();
  db::MemTable t;
  t.loadFromFile(ClonaFile());
  // Fields are matched by name, so rows can go into a dataset of another layout. At least one
  // common name is required; without it each copied row would append a record with no copied
  // value.
  bool shared = false;
  for (int i = 0; i < t.fieldCount() && !shared; ++i) shared = ds->findField(t.fields(i)->fieldName()) != nullptr;
  if (!shared) return;
  for (t.first(); !t.eof(); t.next()) {
    ds->append();
    for (int i = 0; i < t.fieldCount(); ++i)
      if (db::Field* f = ds->findField(t.fields(i)->fieldName())) {
        // Setting one field can run handlers that end the edit, so the state is tested before each
        // value and again before the post.
        if (!Editing(ds)) ds->edit();
        f->setValue(t.fields(i)->value());
      }
    if (Editing(ds)) ds->post();
  }
}

}  // namespace kvz
