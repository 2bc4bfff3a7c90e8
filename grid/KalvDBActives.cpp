// Data-aware edit, memo, combo, radio group and check box.

#include "grid/KalvDBActives.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBTablesUI.h"
#include "grid/KalvAlphaKeys.h"
#include "pf/os/folder_handle.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvCalc.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvUtilsUI.h"
#include "services/Texte.h"
#include "forms/KalvForms.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

using namespace pf::ui;
namespace db = pf::db;
using pf::rtl::Component;

namespace {

// The colour a control takes while a touch pad is open for it. Each user saves the old colour
// first and puts it back both on the normal way out and when the pad throws, so the tint never
// outlives the pad.
constexpr TColor kPadTint = 0x80C27C;

// A null dataset counts as not editing, so callers may pass a link that has no dataset yet.
// Setting a search key counts as editing too, since values are entered then as well.
bool EditingState(db::DataSet* ds) {
  if (!ds) return false;
  const db::DataSetState s = ds->state();
  return s == db::dsEdit || s == db::dsInsert || s == db::dsSetKey;
}

bool EditingState(db::DataLink& link) { return EditingState(link.dataSet()); }

// Returns a copy without the characters listed in chars: "05.03.2024" stripped of ".:" gives
// "05032024". The order of the kept characters does not change.
std::string Strip(const std::string& s, const char* chars) {
  std::string o;
  for (char c : s)
    if (!std::strchr(chars, c)) o += c;
  return o;
}

// A control writes its recorder line only while recording, loaded, on a shown and activated form with a name.
bool MayRecordControl(const Control* c) {
  // The form test applies only when the owner is a TKalvForm. A control with any other owner skips
  // it and is judged by the name test alone.
  if (c->hasState(pf::rtl::csLoading) || !g_Recording) return false;
  if (auto* f = dynamic_cast<const TKalvForm*>(c->owner()); f && (!f->visible() || !f->Activated)) return false;
  return !RecorderFormName(c).empty();
}

void LargeFontAfterLoading(Control* c) {
  // Only a font still at size 8 grows, so a size chosen on purpose in the description stays. The
  // callers run this after the base loaded(), when the described font is in place.
  if (g_BigFonts && c->font().size() == 8) c->font().setSize(g_BigFontSize);
}

void ShowError(const std::string& text) {
  ShowKalvMessage(text, "", ::mtError, ::MsgBtn(::mbOK), ::mbOK);
}

// Splits at ";" and trims each part: "Y; Yes" gives "Y" and "Yes". The result holds at least one
// name, since an empty list yields one empty name; that is why callers may take front() without a
// test.
std::vector<std::string> ValueNames(const std::string& list) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const auto p = list.find(';', start);
    names.push_back(pf::rtl::trim(list.substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
  return names;
}

// A value-list name that counts as a number ("True" 1, "False" 0); false when it is none.
bool NameAsNumber(const std::string& name, std::int64_t& n) {
  if (pf::rtl::sameText(name, "True")) return n = 1, true;
  if (pf::rtl::sameText(name, "False")) return n = 0, true;
  // Tested before strtoll, because an empty text would leave end on the terminator and pass as the
  // number 0.
  if (name.empty()) return false;
  char* end = nullptr;
  // The whole name must be digits: "12" leaves end on the terminator and is accepted, "12a" stops
  // at the "a" and is refused. n is overwritten even then, so a caller with default values has to
  // set them again after a false.
  n = std::strtoll(name.c_str(), &end, 10);
  return end && *end == 0;
}

}  // namespace

bool IsDateField(const db::Field* f) {
  if (!f) return false;
  const db::FieldType t = f->dataType();
  return t == db::ftDate || t == db::ftDateTime || t == db::ftTimeStamp;
}

bool IsDecimalField(const db::Field* f) {
  if (!f) return false;
  const db::FieldType t = f->dataType();
  return t == db::ftFloat || t == db::ftCurrency || t == db::ftBCD || t == db::ftFMTBcd;
}

bool TypedNumberText(const std::string& Text, std::string& Stored) {
  // A plain number is tried first. Only a text that is none and holds one of the four operators
  // goes to the evaluator, so ordinary words are refused without being evaluated.
  if (ReadNumberText(Text, Stored)) return true;
  if (Text.find_first_of("+-*/") == std::string::npos) return false;
  bool err = false, mulDiv = false;
  double v = EvalExpression(Text, err, mulDiv);
  if (err) return false;
  // The result is rounded to g_ExprDecimals only when the evaluator sets mulDiv; otherwise it
  // keeps the decimals it came with. Stored may be used only after a true return.
  if (mulDiv) v = RoundToDecimals(v, g_ExprDecimals);
  Stored = CalcNumberToText(v);
  return true;
}

namespace {
// A decimal field's number or expression as the number reader reads it; any other text stays as typed.
void ReadDecimalText(const db::Field* f, std::string& Text) {
  std::string stored;
  if (IsDecimalField(f) && TypedNumberText(Text, stored)) Text = stored;
}
}  // namespace

void ReadEnteredText(db::Field& Field, std::string& Text) {
  // The number or expression is worked out before the field check, so the check sees the finished
  // number and not the typed expression. Text is changed in place.
  ReadDecimalText(&Field, Text);
  ::CheckFieldText(&Field, Text);
}

bool ShownNumber(const db::Field* f, const std::string& Text, double& Value) {
  std::string plain;
  // The three steps run in this order and stop at the first that fails, so Value may be used only
  // when the result is true.
  return IsDecimalField(f) && ReadNumberText(Text, plain) && pf::rtl::tryStrToFloat(plain, Value);
}

std::string EmptyMaskText(const db::Field* f) {
  // The third character of the mask is taken as the date separator: "99.99.9999" gives two blanks,
  // ".", two blanks, "." and four blanks, ten characters in all. A missing field or a mask under
  // three characters gives an empty string, which UpdateStep reads as having no blank form to
  // compare with.
  if (!f || f->editMask().size() < 3) return {};
  const char sep = f->editMask()[2];
  return std::string("  ") + sep + "  " + sep + "    ";
}

// ---------------------------------------------------------------------------------------------------------------------
// Designer state

void TKalvDBDesignable::DesignSetBold(Control* self, bool v) {
  fIsBold = v;
  // The style set is replaced and not extended, so any other style the font had goes along with
  // the bold.
  self->font().setStyle(v ? FontStyles(fsBold) : FontStyles(0));
  self->invalidate();
}

void TKalvDBDesignable::DesignSetSelectat(Control* self, bool v) {
  // The helper changes FSelectat and the selector panels itself and reports whether a repaint is
  // needed.
  if (SetDesignSelected(self, FSelectat, v, FSelPanels, PInvisible)) self->invalidate();
}

void TKalvDBDesignable::DesignSetInvisible(Control* self, bool v) {
  if (SetDesignInvisible(self, FInvisible, v, PInvisible)) self->invalidate();
}

bool TKalvDBDesignable::DesignMessage(WinControl* self, Message& m, const std::string& dataField) {
  // A true result means the message is finished and the caller's wndProc returns at once; false
  // lets the normal handling go on. Outside design mode nothing is touched.
  if (!g_DesignMode) return false;
  switch (m.msg) {
    case WM_NCHITTEST:
      // The border acts as a resize grip only while this is the single selected control; with
      // several selected the hit test stays the ordinary one.
      if (g_SingleSelect && FSelectat) {
        ResizeHitTest(*self, m);
        return true;
      }
      return false;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      if (g_SingleSelect && FSelectat) {
        // Switching the selection off and on again rebuilds the selector panels for the new
        // bounds. The active form hears of it by a posted message, so it reacts after this one has
        // been handled, and the false below lets the control still process its own size change.
        DesignSetSelectat(self, false);
        DesignSetSelectat(self, true);
        if (Application::exists())
          if (Form* f = Screen::instance().activeForm()) postMessage(f, WM_KALV_DESIGNMOVED);
      }
      return false;
    case WM_NCPAINT:
      // In the designer the control shows the name of its field in place of data; the painting
      // itself goes on as usual.
      self->setText(dataField);
      return false;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Edit

TKalvDBActiveEdit::TKalvDBActiveEdit(Component* owner) : DBEdit(owner) {
  ClearSelectors(FSelPanels);
  ClearInvisibleMark(PInvisible);
  Prefix = "KVZ_DBEdit";
  // Applies only to a font of the control's own; with parentFont on, the parent's font stays. A
  // negative height is the character height in pixels, not the cell height.
  if (!parentFont()) font().setHeight(-11);
  LabelColor = clWhite;
  setBorderStyle(bsNone);
  setHeight(17);
  auto& link = dataLink();
  // The base's own handler is kept because it is what stores the text in the field; UpdateStep
  // wraps it with the preparation before and the error handling after.
  FOldOnUpdateData = link.onUpdateData;
  link.onUpdateData = [this](Component*) { UpdateStep(); };
  AttachModernCorners(this, -1, false, mcAll, true);
}

// The handler captures this, so it is taken off before the base part is destroyed; a late update
// would otherwise call into a control that is half gone.
TKalvDBActiveEdit::~TKalvDBActiveEdit() { dataLink().onUpdateData = nullptr; }

void TKalvDBActiveEdit::loaded() {
  DBEdit::loaded();
  LargeFontAfterLoading(this);
}

void TKalvDBActiveEdit::notification(Component* c, pf::rtl::Operation op) {
  DBEdit::notification(c, op);
  // A label that is freed on its own must be forgotten here, or FLabel would point to a dead
  // object at the next focus change or recorder line.
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

void TKalvDBActiveEdit::createWnd() {
  DBEdit::createWnd();
  SendEnableForDarkTheme(handle());
}

void TKalvDBActiveEdit::setEnabled(bool v) {
  DBEdit::setEnabled(v);
  // A control without a window has nothing to theme yet; createWnd() does the same call once the
  // window is there.
  if (handleAllocated()) SendEnableForDarkTheme(handle());
}

std::string TKalvDBActiveEdit::RecorderValue() const {
  // A password never reaches the script or the trace in clear.
  if (passwordChar() != 0) return RecorderPasswordMask;
  // Both "/" and "." masks are treated alike by turning "/" into "." in the copy. The date part
  // may start at position 0 or 1, which leaves room for one leading mask character. A text of
  // "05.03.2024 10:20" is then recorded as "05032024 1020".
  std::string mask = editMask();
  std::replace(mask.begin(), mask.end(), '/', '.');
  if (mask.find("99.99.9999") != std::string::npos && mask.find("99.99.9999") <= 1) return Strip(text(), ".:");
  return text();
}

void TKalvDBActiveEdit::AddWiz(bool Enter) {
  if (!MayRecordControl(this)) return;
  // The caption of the linked label names the control in the script; the hint stands in when there
  // is no label.
  const std::string hintPart = RecorderLabel(FLabel ? FLabel->caption() : hint());
  RecorderAddLine(this, RecorderValue(), hintPart);
  if (Enter) RecorderAddLine(this, "[Enter]", hintPart);
}

// Runs when the data link asks for the control's value. The order matters: BeforeUpdate() brings
// the text into its final form, the base handler stores it, and OnAfterUpdateData gets a copy, so
// whatever a handler does to that copy changes neither the control nor the field.
void TKalvDBActiveEdit::UpdateStep() {
  db::Field* f = field();
  try {
    AddTraceLine("--" + (f ? f->fieldName() : std::string()) + ":", passwordChar() ? RecorderPasswordMask : text());
    BeforeUpdate();
    FOldOnUpdateData(this);
    std::string copy = text();
    if (OnAfterUpdateData) OnAfterUpdateData(this, copy);
  } catch (const pf::rtl::EAbort&) {
    // A silent abort has already been dealt with by whoever raised it, so it passes on without a
    // message. This catch has to stand before the general one.
    throw;
  } catch (const std::exception& e) {
    // A date whose mask was left blank counts as no entry, not as an error: no message is shown
    // and the store is not aborted.
    if (IsDateField(f) && !EmptyMaskText(f).empty() && editText() == EmptyMaskText(f)) return;
    ErrorStep(e.what());
    // The refused value stops the store (and a post) without a second message.
    if (!g_DesignMode) pf::rtl::abort();
  }
}

void TKalvDBActiveEdit::BeforeUpdate() {
  db::Field* f = field();
  if (!f) return;
  std::string S = text();
  if (IsDateField(f)) {
    // The completion fills in the working year and month first; the next line then empties the
    // text when the two day places are blank. So "  .03.2024" is handled as an empty date and not
    // as a completed one.
    if (DefaultMonthYear) CompleteDateText(S, std::uint16_t(g_WorkYear), std::uint16_t(g_WorkMonth));
    if (editText().rfind("  ", 0) == 0) S.clear();
  }
  ReadDecimalText(f, S);
  // The handler runs after dates and numbers have been brought into form and before the field's
  // own check, so the check has the last word.
  if (OnBeforeUpdateData) OnBeforeUpdateData(this, S);
  ::CheckFieldText(f, S);
  // The control is written only when the text really changed.
  if (text() != S) setText(S);
}

void TKalvDBActiveEdit::ErrorStep(const std::string& failure) {
  if (g_DesignMode) return;
  db::Field* f = field();
  // A date field gets one general message instead of the failure's own wording; the fixed text
  // serves when the language module is not there.
  if (IsDateField(f)) ShowError(MLCtrl32 ? MLCtrl32->mlDataEsteEronata.Text() : std::string("Data este eronata !!"));
  else ShowError(failure);
  // The handler receives the refused text, so the copy is taken before the next step puts the
  // field's stored value back into the control. A null field shows as empty.
  std::string copy = text();
  if (OnErrorUpdateData) OnErrorUpdateData(this, copy);
  if (f) setText(f->isNull() ? std::string() : f->text());
}

void TKalvDBActiveEdit::EvaluateText() {
  std::string stored;
  // A text that is neither a number nor an expression stays as typed, so a half-written entry is
  // not lost when Enter is pressed.
  if (!TypedNumberText(text(), stored)) return;
  setText(stored);
  setSelStart(int(text().size()));
}

bool TKalvDBActiveEdit::editCanModify() {
  if (g_DesignMode) return false;
  return EditThroughDataLink(&dataLink(), this);
}

void TKalvDBActiveEdit::keyDown(int& key, ShiftState shift) {
  db::Field* f = field();
  if (IsDateField(f) && (key == VK_DELETE || key == VK_BACK)) {
    // The day takes positions 0 and 1, so with the month and year locked, deleting is refused from
    // caret position 2 on.
    if (MonthYearReadOnly && selStart() >= 2) {
      key = 0;
      return;
    }
    // With nothing locked, both Delete and Backspace empty the whole date. With the month and year
    // locked, only Delete does, and Backspace goes on to the base to erase in the day.
    if (!MonthYearReadOnly || key == VK_DELETE) {
      // The mask is off only while the field is cleared. It is put back after the inner catch, so
      // a refused clear cannot leave the field without it.
      const std::string mask = f->editMask();
      f->setEditMask("");
      try {
        f->clear();
      } catch (...) {
        // A browsing dataset refuses; the key then starts the edit below.
      }
      f->setEditMask(mask);
    }
  }
  DBEdit::keyDown(key, shift);
  // Asked after the base call, which may run a handler of the form; when the answer is no, no
  // member is touched any more. The other input methods keep the same rule.
  if (!inputGoesOn()) return;
  // Delete and Shift+Insert send no character, so keyPress() never sees them; the edit has to be
  // started here.
  if (key == VK_DELETE || (key == VK_INSERT && (shift & ssShift))) editCanModify();
}

void TKalvDBActiveEdit::keyPress(char32_t& ch) {
  // Esc goes through before the edit test, so cancelling never puts a browsing dataset into edit
  // mode.
  if (ch == 27) {
    DBEdit::keyPress(ch);
    return;
  }
  if (g_DesignMode || !editCanModify()) {
    ch = 0;
    return;
  }
  db::Field* f = field();
  const bool date = IsDateField(f), decimal = IsDecimalField(f);
  // Caret positions 2 to 10 cover the locked month and year with their separators. The day before
  // them and a time after them, from position 11, can still be typed.
  if (date && MonthYearReadOnly && selStart() >= 2 && selStart() <= 10) {
    ch = 0;
    return;
  }
  if (decimal) {
    if (ch == '.') ch = char32_t(pf::rtl::formatSettings().decimalSeparator);
    // Enter and "=" work out the expression in place and are swallowed: "12*3" becomes 36 with the
    // caret behind it.
    if (ch == 13 || ch == '=') {
      EvaluateText();
      ch = 0;
      return;
    }
  }
  if (date && DefaultMonthYear) {
    const std::string e = editText();
    // Holds only while month and year are both still blank. With working month 3 and year 2024,
    // the first digit typed into an empty date finds "  .  .    ", which becomes "  .03.2024"; the
    // caret goes back to its place and the digit then lands in the day.
    if (e.size() >= 10 && e.substr(3, 7) == "  .    ") {
      const int caret = selStart();
      std::string timePart;
      if (e.size() > 10) {
        timePart = e.substr(10, 6);
        // A mask with a time adds six characters from position 10, " hh:mm". When no digit stands
        // there it becomes midnight; a time already typed is kept.
        if (pf::rtl::trim(timePart) == ":") timePart = " 00:00";
      }
      char mm[8];
      std::snprintf(mm, sizeof mm, "%02d", int(g_WorkMonth));
      const char sep = pf::rtl::formatSettings().dateSeparator;
      char yyyy[16];
      std::snprintf(yyyy, sizeof yyyy, "%04d", int(g_WorkYear));
      setEditText(e.substr(0, 2) + sep + mm + sep + yyyy + timePart);
      setSelStart(caret);
    }
  }
  // The first letter turns into a capital when it replaces the whole text. An empty control counts
  // too, as both lengths are then 0. Only the plain letters a to z are changed; 32 is the distance
  // between the two cases.
  if (!SkipCapitalFirst && ch >= 'a' && ch <= 'z' && selLength() == int(editText().size())) ch -= 32;
  // "*" and "/" start an expression: they skip the field's own character test.
  if (decimal && (ch == '*' || ch == '/')) Edit::keyPress(ch);
  else DBEdit::keyPress(ch);
}

void TKalvDBActiveEdit::wndProc(Message& m) {
  // The designer gets each message first; one it has finished must not reach the handling below.
  if (DesignMessage(this, m, dataField())) return;
  switch (m.msg) {
    case CM_ENTER:
      DBEdit::wndProc(m);
      if (inputGoesOn()) LabelFocusIn(false);
      return;
    case CM_EXIT: {
      if (g_DesignMode || !field()) return;
      db::Field* f = field();
      // An emptied field of this type is made null before the base handles the exit. A refused
      // clear is ignored here, and the exit goes on in the usual way.
      if (f->dataType() == db::ftFMTBcd && text().empty() && EditingState(dataLink())) {
        try {
          f->clear();
        } catch (...) {
        }
      }
      DBEdit::wndProc(m);
      if (!inputGoesOn()) return;
      // Recorded after the base's exit handling, so the script gets the text as the store left it
      // and not as it was typed.
      if (EditingState(dataLink())) AddWiz(false);
      LabelFocusOut();
      return;
    }
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORSTATIC:
      // In the dark theme the ink is lifted until it reads on the field's colour (the touch pad's tint included).
      DBEdit::wndProc(m);
      // The parameter carries a pointer to the colours about to be used. The ink is adjusted after
      // the base call, since the base would otherwise overwrite it.
      if (m.wParam)
        SetContrastTextColor(reinterpret_cast<pf::ui::CtlColors*>(m.wParam)->textColor, font().color(), color());
      return;
    default:
      break;
  }
  DBEdit::wndProc(m);
}

void TKalvDBActiveEdit::click() {
  if (g_DesignMode) return;
  DoTouchScreen();
  DBEdit::click();
}

void TKalvDBActiveEdit::dblClick() {
  DBEdit::dblClick();
  // In touch mode the click has already offered the pad, so a double click adds nothing. Outside
  // it, a date field opens its pad by switching touch mode on for this one call.
  if (!inputGoesOn() || g_TouchMode || !IsDateField(field())) return;
  g_TouchMode = true;
  try {
    DoTouchScreen();
  } catch (...) {
    // The switch is global: left on after an exception, it would make every other control open
    // pads.
    g_TouchMode = false;
    throw;
  }
  g_TouchMode = false;
}

void TKalvDBActiveEdit::DoTouchScreen() {
  // The pad opens only over a dataset that is already being edited; a click does not start an edit
  // by itself.
  if (!g_TouchMode || readOnly() || !enabled() || isAlphaEditor || !dataSource() || !EditingState(dataLink())) return;
  const TColor old = color();
  setColor(kPadTint);
  std::string txt = text();
  try {
    // The pad works on txt, and the field is written only when it ends with mrOk. The length test
    // is true for a text longer than a bare date: "05.03.2024" has 10 characters and gives false,
    // "05.03.2024 10:20" has 16 and gives true.
    if (AlphaKeysExecuteDB(passwordChar() != 0, -1, this, nullptr, dataSource(), dataField(), txt, nullptr,
                           text().size() > 10, "", nullptr) == mrOk) {
      try {
        if (db::Field* f = field()) f->setAsString(txt);
      } catch (...) {
        // The field's own check refused the pad's text: the field keeps its value.
      }
    }
  } catch (...) {
    setColor(old);
    throw;
  }
  setColor(old);
}

// ---------------------------------------------------------------------------------------------------------------------
// Memo

TKalvDBActiveMemo::TKalvDBActiveMemo(Component* owner) : DBMemo(owner) {
  ClearSelectors(FSelPanels);
  ClearInvisibleMark(PInvisible);
  Prefix = "KVZ_DBMemo";
  if (!parentFont()) font().setHeight(-11);
  LabelColor = clWhite;
  setBorderStyle(bsNone);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvDBActiveMemo::loaded() {
  DBMemo::loaded();
  LargeFontAfterLoading(this);
}

void TKalvDBActiveMemo::notification(Component* c, pf::rtl::Operation op) {
  DBMemo::notification(c, op);
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

void TKalvDBActiveMemo::createWnd() {
  DBMemo::createWnd();
  SendEnableForDarkTheme(handle());
}

void TKalvDBActiveMemo::setEnabled(bool v) {
  DBMemo::setEnabled(v);
  if (handleAllocated()) SendEnableForDarkTheme(handle());
}

void TKalvDBActiveMemo::AddWiz() {
  if (!MayRecordControl(this)) return;
  RecorderAddLine(this, text(), RecorderLabel(FLabel ? FLabel->caption() : hint()));
}

void TKalvDBActiveMemo::wndProc(Message& m) {
  if (DesignMessage(this, m, dataField())) return;
  switch (m.msg) {
    case CM_ENTER:
      DBMemo::wndProc(m);
      if (inputGoesOn()) LabelFocusIn(false);
      return;
    case CM_EXIT:
      if (g_DesignMode) return;
      DBMemo::wndProc(m);
      if (!inputGoesOn()) return;
      // One line is recorded only if the dataset is still being edited after the exit; merely
      // passing through a browsing memo leaves no trace in the script.
      if (EditingState(dataLink())) AddWiz();
      LabelFocusOut();
      return;
    default:
      break;
  }
  DBMemo::wndProc(m);
}

void TKalvDBActiveMemo::click() {
  if (g_TouchMode && !readOnly() && enabled() && dataSource() && EditingState(dataLink())) {
    const TColor old = color();
    setColor(kPadTint);
    std::string txt = text();
    try {
      // The result and txt are not used afterwards: the pad is given the data source and field
      // name and works with the field itself.
      AlphaKeysExecuteDB(false, -1, this, nullptr, dataSource(), dataField(), txt, nullptr, false, "", nullptr);
    } catch (...) {
      setColor(old);
      throw;
    }
    setColor(old);
  }
  DBMemo::click();
}

std::string TKalvDBActiveMemo::NoticeFileName(pf::rtl::DateTime now) {
  std::string stamp;
  for (char c : pf::rtl::dateTimeToStr(now)) {
    // Date separators are dropped, and blanks and colons become "_": "05.03.2024 10:20:30" gives
    // "Notice05032024_10_20_30.txt". A colon is not allowed in a Windows file name.
    if (c == '/' || c == '.') continue;
    stamp += (c == ':' || c == ' ') ? '_' : c;
  }
  // The folder is joined as it stands, so g_NoticeFolder has to end with its own path separator.
  return g_NoticeFolder + "Notice" + stamp + ".txt";
}

void TKalvDBActiveMemo::dblClick() {
  DBMemo::dblClick();
  // An empty notice folder turns the feature off, and the question is never asked.
  if (!inputGoesOn() || g_NoticeFolder.empty()) return;
  try {
    const std::string q = MLCtrl32 ? MLCtrl32->mlSendToRerudivaNotice.Text() : std::string("Send to RERUdiva Notice?");
    if (ShowKalvMessage(q, "", ::mtInformation, ::MsgBtn(::mbYes) | ::MsgBtn(::mbNo), ::mbYes) != mrYes) return;
    std::string text;
    // Each line ends with CR LF, the last one included.
    for (int i = 0; i < lines().count(); ++i) text += lines()[i] + "\r\n";
    // Named to the second: a notice sent in the same second, by this program or another, keeps its file, and this
    // one takes the next free name.
    pf::os::createNewFile(NoticeFileName(pf::rtl::now()), text, 0644);
  } catch (...) {
    // The notice is a convenience: nothing of it may disturb the form.
  }
}

// ---------------------------------------------------------------------------------------------------------------------
// Combo

TKalvDBActiveCombo::TKalvDBActiveCombo(Component* owner) : DBComboBox(owner) {
  ClearSelectors(FSelPanels);
  ClearInvisibleMark(PInvisible);
  Prefix = "KVZ_DBCombo";
  if (!parentFont()) font().setHeight(-11);
  LabelColor = clWhite;
  auto& link = dataLink();
  // Both base handlers are kept: UpdateStep() and DoDataChange() fall back on them whenever the
  // list is not translated.
  FOldOnUpdateData = link.onUpdateData;
  FOldOnDataChange = link.onDataChange;
  link.onUpdateData = [this](Component*) { UpdateStep(); };
  link.onDataChange = [this](Component* s) { DoDataChange(s); };
  // A dataset that opens shows its value as a change of data does: a coded list's text, not the code.
  link.onActiveChange = link.onDataChange;
  // In touch mode the combo only lets one choose from the list, as there is no keyboard to type
  // with.
  if (g_TouchMode) setStyle(csDropDownList);
  AttachModernCorners(this, -1, false, mcAll, true);
}

void TKalvDBActiveCombo::loaded() {
  DBComboBox::loaded();
  LargeFontAfterLoading(this);
}

void TKalvDBActiveCombo::notification(Component* c, pf::rtl::Operation op) {
  DBComboBox::notification(c, op);
  if (op == pf::rtl::opRemove) LabelFreed(c);
}

void TKalvDBActiveCombo::createWnd() {
  DBComboBox::createWnd();
  SendEnableForDarkTheme(handle());
}

void TKalvDBActiveCombo::setEnabled(bool v) {
  DBComboBox::setEnabled(v);
  if (handleAllocated()) SendEnableForDarkTheme(handle());
}

pf::rtl::StringList& TKalvDBActiveCombo::OrigItems() {
  // The list of untranslated lines is made on first use. Code that only wants to look tests
  // FOrigItems for null instead of calling this.
  if (!FOrigItems) FOrigItems = std::make_unique<pf::rtl::StringList>();
  return *FOrigItems;
}

void TKalvDBActiveCombo::TranslateTexts(IKalvReader& Reader) {
  // A list with this mark is left as it is and is never sent through the translation.
  if (items().text().find("[SHOWRECORD]") != std::string::npos) return;
  // A combo that keeps no untranslated items (its values are not translated) would otherwise lose its list.
  const std::string original = FOrigItems && FOrigItems->count() > 0 ? FOrigItems->text() : items().text();
  const std::string text = Reader.ReadValue(name() + ".PickList", 3, original);
  // The text was copied above, so the old originals can go now. They must go before the new lines
  // come in, because insertingItem() adds each raw line to them again while values are translated.
  OrigItems().clear();
  items().setText(text);
  DoDataChange(nullptr);
}

void TKalvDBActiveCombo::insertingItem(std::string& text) {
  // While values are translated, each raw line is kept in OrigItems and only its display text
  // enters the visible list. FReplacing holds this off while SetTranslateValue() rewrites lines,
  // which would otherwise be recorded as new originals.
  if (!FTranslateValue || g_DesignMode || FReplacing) return;
  OrigItems().add(text);
  text = ::ListLineText(text);
}

void TKalvDBActiveCombo::SetTranslateValue(bool v) {
  if (v == FTranslateValue) return;
  FTranslateValue = v;
  if (g_DesignMode) return;
  FReplacing = true;
  auto& list = items();
  if (v) {
    // The raw lines are saved only when there are no originals yet; a second copy would save lines
    // that are already translated.
    if (list.count() > 0 && OrigItems().count() == 0) {
      OrigItems().assign(&list);
      for (int i = 0; i < list.count(); ++i)
        if (!list[i].empty()) list.setStrings(i, ::ListLineText(list[i]));
    }
  } else if (FOrigItems && FOrigItems->count() > 0) {
    for (int i = 0; i < list.count(); ++i) {
      // Each shown line is traced back to its raw line. One that matches none stays as it is.
      const int k = ::FindListLineIndex(list[i], *FOrigItems);
      if (k >= 0) list.setStrings(i, (*FOrigItems)[k]);
    }
  }
  FReplacing = false;
  DoDataChange(this);
}

void TKalvDBActiveCombo::DoDataChange(Component* Sender) {
  db::Field* f = field();
  if (FTranslateValue && f) {
    // While the list is open the user is choosing, so the text is left alone; a simple combo has
    // its list open all the time and is refreshed anyway.
    if (droppedDown() && style() != csSimple) return;
    updateTextLimit();
    std::string shown;
    ::FieldValueToText(f, shown, &OrigItems());
    // Marks the new text as the program's own. change() and select() see the flag and do not start
    // an edit, so merely showing a record does not modify it.
    loading_ = true;
    setComboText(shown);
    loading_ = false;
    return;
  }
  if (FOldOnDataChange) FOldOnDataChange(Sender);
}

void TKalvDBActiveCombo::UpdateStep() {
  db::Field* f = field();
  if (!f) return;
  AddTraceLine("--combo-" + f->fieldName() + ":", FTranslateValue ? comboText() : f->asString());
  try {
    // A coded list stores the value its text shows (the code of its line, a Boolean's line), or refuses a text
    // nothing shows; the text alone decides, never the position of a line.
    // A list-only combo shows no line for a value no line shows (a date, a code of no line): nothing was chosen
    // there, and the value stays.
    if (FTranslateValue && style() == csDropDownList && itemIndex() < 0) return;
    if (FTranslateValue) ::TextToFieldValue(f, comboText(), pf::rtl::Value(), &OrigItems());
    else FOldOnUpdateData(this);
  } catch (const pf::rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    // The designer gets the plain exception, with no message and no value put back.
    if (g_DesignMode) throw;
    // As the edit: the field's message once, its value shown again, and the store (and a post) stopped silently. A
    // choice refused while its list is still closing shows the value once the list has closed.
    ShowError(e.what());
    FShowFieldAtCloseUp = droppedDown() && style() != csSimple;
    DoDataChange(this);
    pf::rtl::abort();
  }
}

void TKalvDBActiveCombo::AddWiz() {
  if (!MayRecordControl(this)) return;
  // The script replays a choice by its line number; the text goes along as a label, except for a
  // combo that can be typed into.
  RecorderAddLine(this, std::to_string(itemIndex()), style() == csDropDown ? std::string() : RecorderLabel(text()));
}

bool TKalvDBActiveCombo::editCanModify() {
  if (g_DesignMode) return false;
  return EditThroughDataLink(&dataLink(), this);
}

void TKalvDBActiveCombo::change() {
  if (loading_) {
    DBComboBox::change();
    return;
  }
  if (!editCanModify()) return;
  // A typed or pasted text waits, as an edit's does, until the user leaves, presses Enter or posts: the field read
  // every half-typed number ("12,") and shown back would lose what follows.
  DBComboBox::change();
}

void TKalvDBActiveCombo::select() {
  // When the dataset cannot be edited, the choice is undone by showing the field's value again.
  if (!loading_ && !editCanModify()) {
    DoDataChange(this);
    return;
  }
  // The choice reaches the field at once.
  DBComboBox::select();
  if (!loading_ && EditingState(dataLink())) AddWiz();
}

void TKalvDBActiveCombo::click() {
  if (EditThroughDataLink(&dataLink(), this)) DBComboBox::click();
}

void TKalvDBActiveCombo::keyDown(int& key, ShiftState shift) {
  // Up and Down move to another line and so change the value; they are swallowed when no edit can
  // be started. The other keys go on to the base.
  if ((key == VK_BACK || (key >= 32 && key <= 255)) && (key == VK_UP || key == VK_DOWN) &&
      !EditThroughDataLink(&dataLink(), this)) {
    key = 0;
    return;
  }
  // Read before the base call, which may close the list. Together with the Esc test it remembers
  // that Esc was pressed on an open list.
  const bool wasDropped = droppedDown();
  const bool escape = key == VK_ESCAPE;
  DBComboBox::keyDown(key, shift);
  if (!inputGoesOn()) return;
  FWasDroppedDown = escape && wasDropped;
}

void TKalvDBActiveCombo::keyPress(char32_t& ch) {
  // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable characters change the text, so they
  // start the edit. A translated list-only combo then swallows the character, since its value
  // comes only from a line.
  if (ch == 8 || ch == 22 || ch == 24 || ch >= 32) {
    EditThroughDataLink(&dataLink(), this);
    if (style() == csDropDownList && FTranslateValue) {
      ch = 0;
      return;
    }
  }
  // A number typed into a decimal field is typed as into the edit: "." is the decimal separator, and "*" and "/"
  // start an expression, past the field's own character test.
  if (IsDecimalField(field()) && !FTranslateValue && style() != csDropDownList) {
    if (ch == '.') ch = char32_t(pf::rtl::formatSettings().decimalSeparator);
    if ((ch == '*' || ch == '/') && editCanModify()) {
      ComboBox::keyPress(ch);
      return;
    }
  }
  DBComboBox::keyPress(ch);
}

void TKalvDBActiveCombo::dropDown() {
  // The list is closed again at once when it may not open: in the designer, under SkipDrop, or
  // when the dataset refuses the edit.
  if (g_DesignMode || SkipDrop || !EditThroughDataLink(&dataLink(), this)) {
    setDroppedDown(false);
    return;
  }
  DBComboBox::dropDown();
}

void TKalvDBActiveCombo::closeUp() {
  DBComboBox::closeUp();
  // Without a running edit the chosen line does not belong to the record, so the field's value is
  // shown again. The same happens once for a choice refused in UpdateStep(); the exchange clears
  // that flag as it reads it.
  if (!dataLink().editing() || std::exchange(FShowFieldAtCloseUp, false)) DoDataChange(this);
  OnCloseUp(this);
}

void TKalvDBActiveCombo::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (TranslationMode() && b == mbRight) {
    TranslateControl(this);
    return;
  }
  // The pad takes the place of the normal mouse handling: after it closes, the press is not passed
  // to the base.
  if (g_TouchMode && enabled()) {
    const TColor old = color();
    setColor(kPadTint);
    std::string txt = text();
    try {
      AlphaKeysExecute("", false, false, this, nullptr, txt, nullptr, "", false);
    } catch (...) {
      setColor(old);
      throw;
    }
    setColor(old);
    return;
  }
  DBComboBox::mouseDown(b, s, x, y);
}

void TKalvDBActiveCombo::wndProc(Message& m) {
  if (DesignMessage(this, m, dataField())) return;
  if (g_DesignMode && SkipDrop && DesignComboMouse(this, m)) return;
  switch (m.msg) {
    case CM_ENTER:
      DBComboBox::wndProc(m);
      if (inputGoesOn()) LabelFocusIn(false);
      return;
    case CM_EXIT: {
      // Read before the base handles the exit, because storing the text resets the mark. It is
      // true for typed text; a choice from the list was already recorded in select().
      const bool typed = dataLink().modified();
      DBComboBox::wndProc(m);
      if (!inputGoesOn()) return;
      if (typed && EditingState(dataLink())) AddWiz();
      if (!g_DesignMode) LabelFocusOut();
      return;
    }
    default:
      break;
  }
  DBComboBox::wndProc(m);
}

// ---------------------------------------------------------------------------------------------------------------------
// Radio group

TKalvDBActiveRadioGroup::TKalvDBActiveRadioGroup(Component* owner)
    : TKalvCustomRadioGroup(owner), FDataLink(std::make_unique<db::FieldDataLink>()) {
  if (!parentFont()) font().setHeight(-11);
  // The link belongs to the group, and its events carry all data traffic: a change of record or of
  // the active state comes in through DataChange(), and a store goes out through UpdateData().
  FDataLink->setControl(this);
  FDataLink->onDataChange = [this](Component*) { DataChange(); };
  FDataLink->onActiveChange = [this](Component*) { DataChange(); };
  FDataLink->onUpdateData = [this](Component*) { UpdateData(); };
}

TKalvDBActiveRadioGroup::~TKalvDBActiveRadioGroup() {
  // The handlers go before the data source, because detaching the source can itself report a
  // change, which would reach a group that is being destroyed.
  FDataLink->onDataChange = nullptr;
  FDataLink->onActiveChange = nullptr;
  FDataLink->onUpdateData = nullptr;
  FDataLink->setDataSource(nullptr);
}

void TKalvDBActiveRadioGroup::loaded() {
  TKalvCustomRadioGroup::loaded();
  LargeFontAfterLoading(this);
}

std::string TKalvDBActiveRadioGroup::ButtonValue(int i) {
  // A button stands for its entry in Values, or for its caption when that entry is missing or
  // empty. With captions "Yes" and "No" and Values holding only "1", the buttons mean "1" and
  // "No".
  if (i >= 0 && i < FValues.count() && !FValues[i].empty()) return FValues[i];
  if (i >= 0 && i < Items().count()) return Items()[i];
  return {};
}

void TKalvDBActiveRadioGroup::SetValue(const std::string& v) {
  if (v == FValue) return;
  // Moving the selected button can raise a click. The flag makes click() ignore it, so showing a
  // record does not write back into the field.
  FInSetValue = true;
  try {
    int index = -1;
    for (int i = 0; i < Items().count(); ++i)
      if (ButtonValue(i) == v) {
        index = i;
        break;
      }
    // The first button with the value wins; a value no button has leaves index -1 and no button
    // selected.
    SetItemIndex(index);
  } catch (...) {
    FInSetValue = false;
    throw;
  }
  FInSetValue = false;
  FValue = v;
  OnChange(this);
}

void TKalvDBActiveRadioGroup::DataChange() {
  db::Field* f = Field();
  SetValue(f ? f->text() : std::string());
}

void TKalvDBActiveRadioGroup::UpdateData() {
  if (db::Field* f = Field()) f->setText(FValue);
}

void TKalvDBActiveRadioGroup::SetValues(const pf::rtl::StringList& v) {
  FValues.assign(&v);
  // The buttons now stand for other values: the field's value is matched again.
  FValue.clear();
  DataChange();
}

void TKalvDBActiveRadioGroup::SetItems(const pf::rtl::StringList& v) {
  TKalvCustomRadioGroup::SetItems(v);
  // Captions stand in for missing values, so new captions can change which button matches.
  // Emptying FValue first keeps SetValue() from returning early on an unchanged value.
  FValue.clear();
  DataChange();
}

bool TKalvDBActiveRadioGroup::CanModify() {
  if (g_DesignMode) return false;
  return EditThroughDataLink(FDataLink.get(), this);
}

void TKalvDBActiveRadioGroup::click() {
  if (FInSetValue) return;
  // Watches whether the group still exists after the click handlers have run.
  ControlWatch self(this);
  TKalvCustomRadioGroup::click();
  // A handler that freed the group with its form leaves no value to store.
  if (!self.alive()) return;
  if (ItemIndex() != -1) {
    FInSetValue = true;
    // Set before the store, because UpdateData() writes FValue into the field and does not look at
    // the buttons.
    FValue = ButtonValue(ItemIndex());
    FInSetValue = false;
    OnChange(this);
  }
  if (CanModify()) {
    // The link stores only what is marked as modified, so modify() has to come before
    // updateRecord().
    FDataLink->modify();
    FDataLink->updateRecord();
  }
}

void TKalvDBActiveRadioGroup::keyPress(char32_t& ch) {
  TKalvCustomRadioGroup::keyPress(ch);
  if (!inputGoesOn()) return;
  if (ch == 8 || ch == ' ') {
    if (CanModify()) {
      FDataLink->modify();
      FDataLink->updateRecord();
    }
  } else if (ch == 27) {
    FDataLink->reset();
  }
}

void TKalvDBActiveRadioGroup::wndProc(Message& m) {
  if (m.msg == CM_GETDATALINK) {
    // Converted to the base link type first, so a receiver can turn the number back into a
    // DataLink pointer correctly.
    m.result = reinterpret_cast<std::intptr_t>(static_cast<db::DataLink*>(FDataLink.get()));
    return;
  }
  if (m.msg == CM_EXIT) {
    try {
      FDataLink->updateRecord();
    } catch (...) {
      // When the field refuses the value, the focus goes back to the selected button, or to the
      // first when none is selected. The exception goes on, and the base never handles this exit.
      const auto& b = Buttons();
      const int i = ItemIndex() >= 0 ? ItemIndex() : 0;
      if (i < int(b.size()) && b[size_t(i)]->canFocus()) b[size_t(i)]->setFocus();
      throw;
    }
  }
  TKalvCustomRadioGroup::wndProc(m);
}

TKalvGroupButton* TKalvDBActiveRadioGroup::RadioByValue(int Value) {
  const std::string v = std::to_string(Value);
  // Only the explicit values are searched, not the captions, and as text: 7 finds "7" but not
  // "07". No match gives null.
  for (int i = 0; i < FValues.count() && i < int(Buttons().size()); ++i)
    if (FValues[i] == v) return Buttons()[size_t(i)];
  return nullptr;
}

TKalvGroupButton* TKalvDBActiveRadioGroup::RadioByIndex(int Value) {
  // An index outside the buttons gives null, so callers have to test the result.
  if (Value < 0 || Value >= int(Buttons().size())) return nullptr;
  return Buttons()[size_t(Value)];
}

// ---------------------------------------------------------------------------------------------------------------------
// Check box

TKalvDBActiveCheckBox::TKalvDBActiveCheckBox(Component* owner)
    : TKalvCustomCheckBox(owner), FDataLink(std::make_unique<db::FieldDataLink>()) {
  // Lets the box be painted as a copy for several records; paint() handles that case.
  setControlStyle(controlStyle() | csReplicatable);
  FDataLink->setControl(this);
  FDataLink->onDataChange = [this](Component*) { DataChange(); };
  FDataLink->onActiveChange = [this](Component*) { DataChange(); };
  FDataLink->onUpdateData = [this](Component*) { UpdateData(); };
}

TKalvDBActiveCheckBox::~TKalvDBActiveCheckBox() {
  // Same order as in the radio group: handlers off first, then the source, so no late event
  // reaches the box.
  FDataLink->onDataChange = nullptr;
  FDataLink->onActiveChange = nullptr;
  FDataLink->onUpdateData = nullptr;
  FDataLink->setDataSource(nullptr);
}

// Turns the field into one of three states. No field shows as unchecked, a null field as grayed,
// which UpdateData() turns back into null.
CheckBoxState TKalvDBActiveCheckBox::FieldState() {
  db::Field* f = Field();
  if (!f) return cbUnchecked;
  if (f->isNull()) return cbGrayed;
  const db::FieldType t = f->dataType();
  if (t == db::ftBoolean) return f->asBoolean() ? cbChecked : cbUnchecked;
  if (t == db::ftBCD || t == db::ftFMTBcd) {
    std::int64_t n = 0;
    // With a numeric first name only that number is checked: "True" counts as 1, so 1 is checked
    // and 2 is not. With a name that is no number, any value other than 0 is checked.
    if (NameAsNumber(ValueNames(FValueCheck).front(), n)) return f->asLargeInt() == n ? cbChecked : cbUnchecked;
    return f->asLargeInt() != 0 ? cbChecked : cbUnchecked;
  }
  const std::string text = f->text();
  // All names of the list count when reading, in any letter case: with "Y;Yes" both "y" and "YES"
  // are checked. The checked names are tried first, and a text in neither list shows as grayed.
  for (const auto& name : ValueNames(FValueCheck))
    if (pf::rtl::sameText(name, text)) return cbChecked;
  for (const auto& name : ValueNames(FValueUncheck))
    if (pf::rtl::sameText(name, text)) return cbUnchecked;
  return cbGrayed;
}

void TKalvDBActiveCheckBox::DataChange() { SetState(FieldState()); }

void TKalvDBActiveCheckBox::UpdateData() {
  db::Field* f = Field();
  if (!f) return;
  if (State() == cbGrayed) {
    f->clear();
    return;
  }
  const db::FieldType t = f->dataType();
  if (t == db::ftBoolean) {
    f->setAsBoolean(Checked());
    return;
  }
  if (t == db::ftBCD || t == db::ftFMTBcd) {
    std::int64_t on = 1, off = 0;
    // Both names must be numbers, or the pair falls back to 1 and 0. The values are set again
    // inside because a failed reading has already overwritten them: "Yes" leaves 0 in on.
    if (!(NameAsNumber(ValueNames(FValueCheck).front(), on) && NameAsNumber(ValueNames(FValueUncheck).front(), off))) {
      on = 1;
      off = 0;
    }
    f->setAsLargeInt(Checked() ? on : off);
    return;
  }
  // Only the first name of a list is ever written: "Y;Yes" stores "Y", while reading accepts both.
  f->setText(ValueNames(Checked() ? FValueCheck : FValueUncheck).front());
}

void TKalvDBActiveCheckBox::SetValueChecked(const std::string& v) {
  FValueCheck = v;
  // The field has not changed, but the same value may now mean another state, so it is read again.
  DataChange();
}

void TKalvDBActiveCheckBox::SetValueUnchecked(const std::string& v) {
  FValueUncheck = v;
  DataChange();
}

void TKalvDBActiveCheckBox::Toggle() {
  // The edit is started before the box changes, so a read-only field never shows a tick it does
  // not hold.
  if (g_DesignMode || !EditThroughDataLink(FDataLink.get(), this)) return;
  TKalvCustomCheckBox::Toggle();
  FDataLink->modify();
  try {
    FDataLink->updateRecord();
  } catch (const std::exception& e) {
    // The field refused the value: the box shows the field again and says why.
    FDataLink->reset();
    ShowError(e.what());
  }
}

void TKalvDBActiveCheckBox::keyPress(char32_t& ch) {
  TKalvCustomCheckBox::keyPress(ch);
  if (!inputGoesOn()) return;
  if (ch == 8 || ch == ' ') EditThroughDataLink(FDataLink.get(), this);
  else if (ch == 27) FDataLink->reset();
}

void TKalvDBActiveCheckBox::paint() {
  if (!(controlState() & csPaintCopy)) {
    TKalvCustomCheckBox::paint();
    return;
  }
  // A copy painted for another record (a grid cell) shows that record's field state.
  const CheckBoxState keep = State();
  SetStateQuiet(FieldState());
  TKalvCustomCheckBox::paint();
  SetStateQuiet(keep);
}

void TKalvDBActiveCheckBox::wndProc(Message& m) {
  if (m.msg == CM_GETDATALINK) {
    m.result = reinterpret_cast<std::intptr_t>(static_cast<db::DataLink*>(FDataLink.get()));
    return;
  }
  if (m.msg == CM_EXIT && !g_DesignMode) {
    try {
      FDataLink->updateRecord();
    } catch (...) {
      // A refused value keeps the user in the box: the focus returns, the exception goes on, and
      // the base does not see the exit.
      if (canFocus()) setFocus();
      throw;
    }
  }
  TKalvCustomCheckBox::wndProc(m);
}

// ---------------------------------------------------------------------------------------------------------------------
// Registration

void RegisterDBActivesUnit() {
  // Makes repeated calls harmless: the classes are registered once, whether the start of the
  // program or another caller comes first.
  static bool done = false;
  if (done) return;
  done = true;
  using pf::rtl::PropKind;
  // The standard classes come first, since the ones below name them as their parents.
  pf::ui::registerStandardClasses();
  // Either base class may have been registered already, so each is added only when its name is
  // still unknown.
  if (!pf::rtl::getClass("TKalvCustomCheckBox")) PF_CLASS(TKalvCustomCheckBox, ButtonControl);
  if (!pf::rtl::getClass("TKalvCustomRadioGroup")) PF_CLASS(TKalvCustomRadioGroup, CustomControl);
  PF_CLASS(TKalvDBActiveEdit, DBEdit)
      .prop("DefaultMonthYear", PropKind::Bool, [](const TKalvDBActiveEdit& e) { return e.DefaultMonthYear; },
            [](TKalvDBActiveEdit& e, bool v) { e.DefaultMonthYear = v; })
      .prop("MonthYearReadOnly", PropKind::Bool, [](const TKalvDBActiveEdit& e) { return e.MonthYearReadOnly; },
            [](TKalvDBActiveEdit& e, bool v) { e.MonthYearReadOnly = v; })
      .prop("AssocLabel", PropKind::Object, [](const TKalvDBActiveEdit& e) { return e.AssocLabel(); },
            [](TKalvDBActiveEdit& e, TKalvActiveLabel* l) { e.SetAssocLabel(l); })
      .prop("LabelColor", PropKind::Color, [](const TKalvDBActiveEdit& e) { return e.LabelColor; },
            [](TKalvDBActiveEdit& e, TColor c) { e.LabelColor = c; });
  PF_CLASS(TKalvDBActiveMemo, DBMemo)
      .prop("AssocLabel", PropKind::Object, [](const TKalvDBActiveMemo& e) { return e.AssocLabel(); },
            [](TKalvDBActiveMemo& e, TKalvActiveLabel* l) { e.SetAssocLabel(l); })
      .prop("LabelColor", PropKind::Color, [](const TKalvDBActiveMemo& e) { return e.LabelColor; },
            [](TKalvDBActiveMemo& e, TColor c) { e.LabelColor = c; });
  // TranslateValue goes through its setter, so reading it from a form description also swaps the
  // lines already in the list; the plain colour property is written straight into the member.
  PF_CLASS(TKalvDBActiveCombo, DBComboBox)
      .prop("TranslateValue", PropKind::Bool, &TKalvDBActiveCombo::TranslateValue, &TKalvDBActiveCombo::SetTranslateValue)
      .prop("AssocLabel", PropKind::Object, [](const TKalvDBActiveCombo& e) { return e.AssocLabel(); },
            [](TKalvDBActiveCombo& e, TKalvActiveLabel* l) { e.SetAssocLabel(l); })
      .prop("LabelColor", PropKind::Color, [](const TKalvDBActiveCombo& e) { return e.LabelColor; },
            [](TKalvDBActiveCombo& e, TColor c) { e.LabelColor = c; })
      .event("OnCloseUp", &TKalvDBActiveCombo::OnCloseUp);
  PF_CLASS(TKalvDBActiveRadioGroup, TKalvCustomRadioGroup)
      .prop("DataSource", PropKind::Object, &TKalvDBActiveRadioGroup::DataSource, &TKalvDBActiveRadioGroup::SetDataSource)
      .prop("DataField", PropKind::String, &TKalvDBActiveRadioGroup::DataField, &TKalvDBActiveRadioGroup::SetDataField)
      .prop("ReadOnly", PropKind::Bool, &TKalvDBActiveRadioGroup::ReadOnly, &TKalvDBActiveRadioGroup::SetReadOnly)
      .strings("Values.Strings", [](TKalvDBActiveRadioGroup& r) -> pf::rtl::StringList& { return r.Values(); })
      .event("OnChange", &TKalvDBActiveRadioGroup::OnChange);
  // The two value lists go through their setters, so the box works out its state again as each one
  // is read.
  PF_CLASS(TKalvDBActiveCheckBox, TKalvCustomCheckBox)
      .prop("DataSource", PropKind::Object, &TKalvDBActiveCheckBox::DataSource, &TKalvDBActiveCheckBox::SetDataSource)
      .prop("DataField", PropKind::String, &TKalvDBActiveCheckBox::DataField, &TKalvDBActiveCheckBox::SetDataField)
      .prop("ReadOnly", PropKind::Bool, &TKalvDBActiveCheckBox::ReadOnly, &TKalvDBActiveCheckBox::SetReadOnly)
      .prop("ValueChecked", PropKind::String, &TKalvDBActiveCheckBox::ValueChecked,
            &TKalvDBActiveCheckBox::SetValueChecked)
      .prop("ValueUnchecked", PropKind::String, &TKalvDBActiveCheckBox::ValueUnchecked,
            &TKalvDBActiveCheckBox::SetValueUnchecked);
}

namespace {
// Registers the classes while the program's static objects are being set up, so no explicit call
// is needed before the first form is read. The comma only gives the constant a value.
const bool g_DBActivesRegistered = (RegisterDBActivesUnit(), true);
}

}  // namespace kvz
