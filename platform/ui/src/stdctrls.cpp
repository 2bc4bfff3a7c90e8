// Labels, push buttons, check boxes and radio buttons.

#include "stdctrls_p.h"

#include <pf/rtl/strings.h>
#include <pf/ui/application.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/input_delivery.h>

#include <QApplication>
#include <QStyle>

#include <algorithm>
#include <functional>

namespace pf::ui {

// ---- helpers -------------------------------------------------------------------------------------

CanvasPainter::CanvasPainter(Canvas& c) : QPainter(&canvasImage(c)) {
  // The painter is shifted to the canvas origin, and it reads a clip region in shifted coordinates
  // too. The stored clip is therefore moved back: with the origin at (10, 5), a clip starting at
  // (10, 5) is set as one starting at (0, 0).
  auto& i = c.impl();
  translate(i.origin.x, i.origin.y);
  if (i.clip) setClipRegion(i.clip->translated(-i.origin.x, -i.origin.y));
}

// Fills the parts of a style option that the controls here share; callers add sunken, checked or
// default flags afterwards. The palette comes from the nearest widget, starting with the control
// itself, and from the application if none is found. The control's own colours then go on top.
void initStyleOption(QStyleOption& opt, const Control& c, const Rect& r, bool focused) {
  opt.rect = toQRect(r);
  // The palette around the control: a window may keep the desktop's colours while the program's are dark.
  opt.palette = QApplication::palette();
  for (const Control* k = &c; k; k = k->parent())
    if (auto* w = dynamic_cast<const WinControl*>(k); w && w->data().widget) {
      opt.palette = w->data().widget->palette();
      break;
    }
  opt.palette.setColor(QPalette::Window, toQColor(c.color()));
  opt.palette.setColor(QPalette::Button, toQColor(rtl::clBtnFace));
  opt.palette.setColor(QPalette::WindowText, toQColor(c.font().color()));
  opt.palette.setColor(QPalette::ButtonText, toQColor(c.font().color()));
  opt.fontMetrics = QFontMetrics(toQFont(c.font()));
  opt.state = QStyle::State_None;
  if (c.enabled()) opt.state |= QStyle::State_Enabled;
  if (focused) opt.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
  opt.direction = Qt::LeftToRight;
}

// Turns a UTF-16 position into a character count by leaving out low surrogates. With a surrogate
// pair between "a" and "b", position 3 gives 2. A position past the end gives the length of the
// whole text.
int u16ToChar(const QString& s, int u16) {
  int n = 0;
  for (int i = 0; i < u16 && i < s.size(); ++i)
    if (!s[i].isLowSurrogate()) ++n;
  return n;
}

// Returns true when the message is dealt with and false when the caller must go on with it. New
// positions are not limited here: a line up at top 0 passes -1, so setTop has to keep the value in
// range.
bool handleListFrameMessage(WinControl& c, bool singleBorder, Message& m, int top, const std::function<int()>& page,
                            const std::function<int()>& last, const std::function<void(int)>& setTop) {
  switch (m.msg) {
    case WM_NCCALCSIZE:
      // Takes one pixel off each side of the client area, which is the room the frame drawn under
      // WM_NCPAINT needs.
      if (singleBorder && m.lParam) reinterpret_cast<NCCalcSizeParams*>(m.lParam)->rgrc[0].inflateBy(-1, -1);
      return true;
    case WM_NCPAINT:
      if (singleBorder && m.lParam) {
        Canvas& canvas = *reinterpret_cast<Canvas*>(m.lParam);
        canvas.brush().setStyle(bsSolid);
        canvas.brush().setColor(rtl::clBtnShadow);
        canvas.frameRect(Rect(0, 0, c.width(), c.height()));
      }
      return true;
    case WM_VSCROLL: {
      ScrollInfo si;
      c.getScrollInfo(SB_VERT, si);
      // The low 16 bits hold the scroll code; for SB_THUMBPOSITION the next 16 bits hold the
      // position.
      switch (static_cast<int>(m.wParam & 0xFFFF)) {
        case SB_LINEUP: setTop(top - 1); break;
        case SB_LINEDOWN: setTop(top + 1); break;
        case SB_PAGEUP: setTop(top - page()); break;
        case SB_PAGEDOWN: setTop(top + page()); break;
        case SB_THUMBTRACK: setTop(si.trackPos); break;
        case SB_THUMBPOSITION: setTop(static_cast<int>((m.wParam >> 16) & 0xFFFF)); break;
        case SB_TOP: setTop(0); break;
        case SB_BOTTOM: setTop(last()); break;
        default: break;
      }
      m.result = 0;
      return true;
    }
    default:
      return false;
  }
}

// The counterpart of u16ToChar(): a surrogate pair is stepped over as one character. With a pair
// between "a" and "b", character 2 is at position 3. A count beyond the text stops at its end.
int charToU16(const QString& s, int ch) {
  int i = 0;
  while (i < s.size() && ch > 0) {
    i += (s[i].isHighSurrogate() && i + 1 < s.size()) ? 2 : 1;
    --ch;
  }
  return i;
}

int charLength(const QString& s) { return u16ToChar(s, static_cast<int>(s.size())); }

// Shortens what was just inserted so that the text fits, and keeps what stood around it. From
// "abcd" to "abXYZcd" with a limit of 6, head and tail are 2 each, there is room for 2, and the
// result is "abXYcd" with cursor 4. A cursor of -1 means that nothing was cut; a limit of 0 or
// less means no limit.
QString limitInsertion(const QString& before, const QString& after, int maxChars, int& cursor) {
  cursor = -1;
  if (maxChars <= 0 || charLength(after) <= maxChars) return after;
  // The common head and tail of the two texts frame what was inserted.
  int head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  // Two different pairs can share their first half; stepping back keeps the head from ending in
  // the middle of a pair.
  if (head > 0 && after[head - 1].isHighSurrogate()) --head;
  // The tail may not reach into the head, or repeated letters would be counted twice: from "aa" to
  // "aaa" the head is 2 and the tail has to stay 0.
  int tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  QString inserted = after.mid(head, after.size() - head - tail);
  QString kept = after.left(head) + after.right(tail);
  int room = std::max(0, maxChars - charLength(kept));
  if (charLength(kept) > maxChars) {
    // The text was already too long (set from code): refuse the edit.
    cursor = head;
    return before;
  }
  inserted = inserted.left(charToU16(inserted, room));
  cursor = static_cast<int>(head + inserted.size());
  return after.left(head) + inserted + after.right(tail);
}

QString applyCharCase(const QString& s, int charCase) {
  if (charCase == ecUpperCase) return s.toUpper();
  if (charCase == ecLowerCase) return s.toLower();
  return s;
}

// The parent is tested for null before it is asked whether it is showing. A false result leaves
// m.result alone, so the message can be offered elsewhere.
bool clickByAccelerator(Control& button, Message& m) {
  if (m.msg != CM_DIALOGCHAR || !button.enabled() || !button.visible() || !button.parent() ||
      !button.parent()->showing() || !isAccel(static_cast<char32_t>(m.wParam), button.caption()))
    return false;
  button.click();
  m.result = 1;
  return true;
}

// The first single ampersand decides and later ones are not looked at. "Save && &Close" answers to
// C, because the doubled one is skipped as a literal character. Both sides are upper-cased as
// Unicode, so case does not matter outside ASCII either.
bool isAccel(char32_t ch, const std::string& caption) {
  auto text = rtl::utf8::toUtf32(caption);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != U'&') continue;
    if (text[i + 1] == U'&') {
      ++i;
      continue;
    }
    QString a = QString::fromUcs4(&text[i + 1], 1).toUpper();
    QString b = QString::fromUcs4(&ch, 1).toUpper();
    return a == b;
  }
  return false;
}

// "Save && E&xit" becomes "Save & Exit", and a single ampersand at the end is dropped. Going byte
// by byte does not harm UTF-8, where an ampersand byte cannot be part of a longer character.
std::string stripAccel(const std::string& caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += caption[i];
  }
  return out;
}

namespace {
void fillBackground(Canvas& c, Color color, const Rect& r) {
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color);
  c.fillRect(r);
}
}  // namespace

// ---- Label ---------------------------------------------------------------------------------------

Label::Label(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ |= csOpaque | csReplicatable;
  parentColor_ = true;
  autoSize_ = true;
  setBounds(0, 0, 65, 17);
}

void Label::setAlignment(Alignment a) {
  if (alignment_ == a) return;
  alignment_ = a;
  invalidate();
}
void Label::setLayout(TextLayout l) {
  if (layout_ == l) return;
  layout_ = l;
  invalidate();
}
// Wrapping changes the measured size, so the bounds are computed again; alignment and layout just
// move the text and need a repaint.
void Label::setWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  adjustBounds();
  invalidate();
}
void Label::setTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  // csOpaque is kept opposite to transparent_, in step with paint(), which fills the background
  // when the label is not transparent.
  if (v) controlStyle_ &= ~csOpaque;
  else controlStyle_ |= csOpaque;
  invalidate();
}
void Label::setShowAccelChar(bool v) {
  if (showAccelChar_ == v) return;
  showAccelChar_ = v;
  adjustBounds();
  invalidate();
}
void Label::setAutoSize(bool v) {
  GraphicControl::setAutoSize(v);
  adjustBounds();
}
// The base class goes first, because adjustBounds() measures text_.
void Label::setText(const std::string& s) {
  GraphicControl::setText(s);
  adjustBounds();
}

// Used for measuring in adjustBounds() as well as for drawing in paint(). The two must agree, or
// an auto-sized label would not fit its text.
unsigned Label::drawTextFlags() const {
  unsigned f = DT_EXPANDTABS;
  if (wordWrap_) f |= DT_WORDBREAK;
  if (!showAccelChar_) f |= DT_NOPREFIX;
  if (alignment_ == taCenter) f |= DT_CENTER;
  else if (alignment_ == taRightJustify) f |= DT_RIGHT;
  return f;
}

void Label::adjustBounds() {
  if (!autoSize_ || hasState(rtl::csLoading)) return;
  // Measuring needs a canvas but no window, so a bitmap of one pixel serves.
  Bitmap probe(1, 1);
  Canvas& c = probe.canvas();
  c.font().assign(font());
  std::string s = text_;
  // A text with nothing to draw would measure without height; the added blank keeps the label one
  // line high.
  if (s.empty() || (showAccelChar_ && s == "&")) s += " ";
  Rect r(0, 0, wordWrap_ ? width_ : 0, 0);
  c.drawText(s, r, drawTextFlags() | DT_CALCRECT);
  int x = left_;
  // Right-aligned and centred labels grow or shrink around their anchor. With left 100 and width
  // 65, a new width of 40 puts a right-aligned label at 125 and a centred one at 112. A wrapped
  // label keeps its width, so its left edge stays.
  if (!wordWrap_) {
    if (alignment_ == taRightJustify) x = left_ + width_ - r.width();
    else if (alignment_ == taCenter) x = left_ + (width_ - r.width()) / 2;
  }
  setBounds(x, top_, wordWrap_ ? width_ : r.width(), r.height());
}

void Label::paint() {
  Canvas& c = canvas();
  Rect r = clientRect();
  if (!transparent_) fillBackground(c, color(), r);
  c.brush().setStyle(bsClear);
  c.font().assign(font());
  unsigned flags = drawTextFlags();
  std::string s = text_;
  // Moves the text down by the free height: with 50 pixels of room and text 17 high, bottom layout
  // gives 33 and centre gives 16.
  if (layout_ != tlTop) {
    Rect calc(0, 0, r.width(), 0);
    c.drawText(s.empty() ? " " : s, calc, flags | DT_CALCRECT);
    int dy = layout_ == tlBottom ? r.height() - calc.height() : (r.height() - calc.height()) / 2;
    r.top += dy;
  }
  // Disabled text looks engraved: a highlight copy one pixel right and down comes first, and the
  // shadow-coloured text is drawn over it. The other order would let the highlight cover the text.
  if (!enabled_) {
    Rect shifted(r.left + 1, r.top + 1, r.right + 1, r.bottom + 1);
    c.font().setColor(rtl::clBtnHighlight);
    c.drawText(s, shifted, flags);
    c.font().setColor(rtl::clBtnShadow);
  }
  c.drawText(s, r, flags);
}

void Label::wndProc(Message& m) {
  switch (m.msg) {
    case CM_DIALOGCHAR:
      // A label does not take the focus itself; its accelerator hands it to focusControl_. If that
      // control cannot take it, the message goes on to the base class.
      if (focusControl_ && showAccelChar_ && enabled_ && isAccel(static_cast<char32_t>(m.wParam), text_) &&
          focusControl_->canFocus()) {
        focusControl_->setFocus();
        m.result = 1;
        return;
      }
      break;
    case CM_FONTCHANGED:
    case CM_PARENTFONTCHANGED:
      GraphicControl::wndProc(m);
      adjustBounds();
      return;
    default:
      break;
  }
  GraphicControl::wndProc(m);
}

// ---- ButtonControl -------------------------------------------------------------------------------

ButtonControl::ButtonControl(rtl::Component* owner) : CustomControl(owner) {
  tabStop_ = true;
  controlStyle_ = (controlStyle_ & ~csDoubleClicks) | csSetCaption | csClickEvents;
}

// pressed_ is what the button shows. It is set here, follows the pointer in mouseMove() while the
// button is held, and is cleared in mouseUp(). Moving the focus can run other code, so
// inputGoesOn() is asked before the button's state is touched.
void ButtonControl::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft) {
    if (canFocus() && !focused()) setFocus();
    if (!inputGoesOn()) return;
    pressed_ = true;
    invalidate();
  }
  CustomControl::mouseDown(b, s, x, y);
}

void ButtonControl::mouseMove(ShiftState s, int x, int y) {
  if (controlState_ & csClicked) {
    bool inside = clientRect().contains({x, y});
    if (inside != pressed_) {
      pressed_ = inside;
      invalidate();
    }
  }
  CustomControl::mouseMove(s, x, y);
}

void ButtonControl::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft && pressed_) {
    pressed_ = false;
    invalidate();
  }
  CustomControl::mouseUp(b, s, x, y);
}

// The base class sees the key first and may change it through the reference; if it is no longer
// VK_SPACE, the button does not go down.
void ButtonControl::keyDown(int& key, ShiftState shift) {
  CustomControl::keyDown(key, shift);
  if (!inputGoesOn()) return;
  if (key == VK_SPACE && !(shift & (ssCtrl | ssAlt))) {
    spaceDown_ = true;
    pressed_ = true;
    invalidate();
  }
}

void ButtonControl::keyUp(int& key, ShiftState shift) {
  CustomControl::keyUp(key, shift);
  if (!inputGoesOn()) return;
  // The click comes on release, and just when the press began on this button. The flags are
  // cleared first, so code run by click() finds the button already up.
  if (key == VK_SPACE && spaceDown_) {
    spaceDown_ = false;
    pressed_ = false;
    invalidate();
    click();
  }
}

void ButtonControl::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_BUTTON;
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      // Losing the focus gives up a half-done space press, so a later key release does not click.
      if (m.msg == WM_KILLFOCUS && spaceDown_) {
        spaceDown_ = false;
        pressed_ = false;
      }
      invalidate();
      break;
    case BM_CLICK:
      click();
      return;
    default:
      break;
  }
  CustomControl::wndProc(m);
}

// ---- Button --------------------------------------------------------------------------------------

Button::Button(rtl::Component* owner) : ButtonControl(owner) {
  setBounds(0, 0, 75, 25);
}

void Button::setDefault(bool v) {
  if (default_ == v) return;
  default_ = v;
  updateButtonStyles(parentForm());
  invalidate();
}

// Tells whether Enter would press this button. The focused button wins. The default button counts
// as active unless another Button on the same form has the focus: with the focus in an edit field
// it is active, with the focus on a neighbouring Cancel it is not.
bool Button::active() const {
  if (focused()) return true;
  if (!default_) return false;
  WinControl* fc = screen().activeControl();
  return !(fc && fc->parentForm() == parentForm() && dynamic_cast<Button*>(fc));
}

void Button::setButtonStyle(bool) { invalidate(); }

// The focus affects other buttons' active() too, so the whole form is walked, except forms nested
// in it. The buttons are gathered before setButtonStyle() is called, and styleActive_ limits the
// calls to buttons whose state has changed.
void Button::updateButtonStyles(Form* form) {
  if (!form) return;
  std::vector<Button*> buttons;
  std::function<void(WinControl*)> collect = [&](WinControl* w) {
    for (Control* c : w->controlList()) {
      if (auto* b = dynamic_cast<Button*>(c)) buttons.push_back(b);
      if (auto* k = dynamic_cast<WinControl*>(c); k && !dynamic_cast<Form*>(k)) collect(k);
    }
  };
  collect(form);
  for (Button* b : buttons) {
    bool now = b->active();
    if (now != b->styleActive_) {
      b->styleActive_ = now;
      b->setButtonStyle(now);
    }
  }
}

void Button::click() {
  // The result is set before the base click, so code that runs during the click can still replace
  // it.
  if (Form* f = parentForm()) f->setModalResult(modalResult_);
  ButtonControl::click();
}

void Button::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_BUTTON | (active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY: {
      int key = static_cast<int>(m.wParam);
      if (((key == VK_RETURN && active()) || (key == VK_ESCAPE && cancel_)) && enabled_ && visible_) {
        click();
        m.result = 1;
        return;
      }
      break;
    }
    case CM_DIALOGCHAR:
      if (enabled_ && isAccel(static_cast<char32_t>(m.wParam), text_) && canFocus()) {
        click();
        m.result = 1;
        return;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The base class handles the focus message first; then the styles are worked out, because
      // active() depends on who has the focus.
      ButtonControl::wndProc(m);
      updateButtonStyles(parentForm());
      return;
    default:
      break;
  }
  ButtonControl::wndProc(m);
}

ButtonDrawState Button::drawState() const {
  ButtonDrawState s;
  s.selected = pressed_;
  s.focus = focused();
  s.isDefault = active();
  s.disabled = !enabled_;
  return s;
}

void Button::paint() {
  Canvas& c = canvas();
  if (ownerDraw_) drawItem(c, clientRect(), drawState());
  else drawDefault(c, clientRect(), drawState());
}

// By default an owner-drawn button looks like any other, since this falls back to drawDefault().
void Button::drawItem(Canvas& canvas, const Rect& r, const ButtonDrawState& state) { drawDefault(canvas, r, state); }

void Button::drawDefault(Canvas& canvas, const Rect& r, const ButtonDrawState& state) {
  fillBackground(canvas, color(), r);
  CanvasPainter p(canvas);
  p.setFont(toQFont(font()));
  QStyleOptionButton opt;
  initStyleOption(opt, *this, r, state.focus);
  // The passed state may say disabled while the control itself is enabled, so the flag set by
  // initStyleOption() is taken away here.
  if (state.disabled) opt.state &= ~QStyle::State_Enabled;
  opt.state |= state.selected ? QStyle::State_Sunken : QStyle::State_Raised;
  if (state.isDefault) opt.features |= QStyleOptionButton::DefaultButton;
  opt.text = qs(text_);
  QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, &p, nullptr);
}

// ---- CheckBox and RadioButton --------------------------------------------------------------------

namespace {
// Box (or circle) and caption of a check box or radio button, with the focus shown around the caption.
void paintCheckLike(ButtonControl& b, Canvas& c, Alignment alignment, QStyle::PrimitiveElement element,
                    QStyle::State checkState) {
  Rect r = b.clientRect();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(b.color());
  c.fillRect(r);
  QStyle* style = QApplication::style();
  int box = style->pixelMetric(element == QStyle::PE_IndicatorRadioButton ? QStyle::PM_ExclusiveIndicatorWidth
                                                                          : QStyle::PM_IndicatorWidth);
  // Centres the box: in a control 17 high, a box of 13 starts at 2. With taLeftJustify the caption
  // is on the left and the box at the right edge; either way 4 pixels lie between them.
  int boxTop = (r.height() - box) / 2;
  Rect boxRect = alignment == taLeftJustify ? Rect(r.right - box - 1, boxTop, r.right - 1, boxTop + box)
                                            : Rect(1, boxTop, 1 + box, boxTop + box);
  Rect textRect = alignment == taLeftJustify ? Rect(0, 0, boxRect.left - 4, r.height())
                                             : Rect(boxRect.right + 4, 0, r.right, r.height());
  {
    // The enclosing block closes this painter before the Canvas calls below draw on the same
    // image, since Qt allows one active painter per image.
    CanvasPainter p(c);
    QStyleOptionButton opt;
    initStyleOption(opt, b, boxRect, false);
    opt.state |= checkState;
    if (b.pressed()) opt.state |= QStyle::State_Sunken;
    style->drawPrimitive(element, &opt, &p, nullptr);
  }
  c.font().assign(b.font());
  if (!b.enabled()) c.font().setColor(rtl::clGrayText);
  c.brush().setStyle(bsClear);
  unsigned flags = DT_SINGLELINE | DT_VCENTER | (alignment == taLeftJustify ? DT_RIGHT : DT_LEFT);
  if (b.wordWrap()) flags = DT_WORDBREAK;
  Rect tr = textRect;
  c.drawText(b.caption(), tr, flags);
  if (b.focused() && !b.caption().empty()) {
    // The caption is measured so that the focus frame goes round the text, one pixel outside it,
    // and not round the whole text area.
    Rect calc(0, 0, textRect.width(), 0);
    c.drawText(b.caption(), calc, flags | DT_CALCRECT);
    int top = (r.height() - calc.height()) / 2;
    int left = alignment == taLeftJustify ? textRect.right - calc.width() : textRect.left;
    c.drawFocusRect(Rect(left - 1, top - 1, left + calc.width() + 1, top + calc.height() + 1));
  }
}
}  // namespace

CheckBox::CheckBox(rtl::Component* owner) : ButtonControl(owner) { setBounds(0, 0, 97, 17); }

// Every change of state counts as a click, also one made from code, unless clicksDisabled_ is set.
// It calls ButtonControl::click() and not its own click(), which would toggle the box again.
void CheckBox::setState(CheckBoxState s) {
  if (state_ == s) return;
  state_ = s;
  invalidate();
  if (!clicksDisabled_) ButtonControl::click();
}

// With allowGrayed_ the cycle is unchecked, grayed, checked, unchecked; without it the grayed step
// is left out, though a box that is already grayed still goes to checked.
void CheckBox::toggle() {
  switch (state_) {
    case cbUnchecked: setState(allowGrayed_ ? cbGrayed : cbChecked); break;
    case cbChecked: setState(cbUnchecked); break;
    case cbGrayed: setState(cbChecked); break;
  }
}

void CheckBox::click() { toggle(); }

void CheckBox::wndProc(Message& m) {
  if (m.msg == CM_DIALOGCHAR && enabled_ && isAccel(static_cast<char32_t>(m.wParam), text_) && canFocus()) {
    setFocus();
    // Taking the focus can fail or be undone by code that reacts to it; the box toggles just if it
    // really has the focus. The key counts as used in both cases.
    if (focused()) toggle();
    m.result = 1;
    return;
  }
  ButtonControl::wndProc(m);
}

void CheckBox::paint() {
  QStyle::State s = state_ == cbChecked ? QStyle::State_On : state_ == cbGrayed ? QStyle::State_NoChange
                                                                                 : QStyle::State_Off;
  paintCheckLike(*this, canvas(), alignment_, QStyle::PE_IndicatorCheckBox, s);
}

RadioButton::RadioButton(rtl::Component* owner) : ButtonControl(owner) {
  tabStop_ = false;
  setBounds(0, 0, 113, 17);
}

void RadioButton::setChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  // The tab stop moves with the check mark, so Tab enters a group at its checked button.
  tabStop_ = v;
  invalidate();
  if (v) {
    // The siblings are cleared before the click is reported, so code run by it finds one checked
    // button. The recursion ends at once, because setChecked(false) does not enter this branch.
    // The loop runs over a copy of the control list.
    if (parent_)
      for (Control* c : std::vector<Control*>(parent_->controlList()))
        if (auto* r = dynamic_cast<RadioButton*>(c); r && r != this) r->setChecked(false);
    if (!clicksDisabled_) ButtonControl::click();
  }
}

void RadioButton::click() { setChecked(true); }

// Decides whether Tab may stop at this radio button. member gives a negative number for controls
// outside the group, 0 for an unchecked member and a positive number for a checked one. With
// nothing checked, the focusable member with the lowest tab order is the stop: of orders 3, 1 and
// 2, the second. On a tie the earlier control stays.
bool radioTabStop(const WinControl& radio, bool checked, const std::function<int(const Control&)>& member) {
  if (checked) return true;
  const WinControl* parent = radio.parent();
  if (!parent) return false;
  const WinControl* first = nullptr;
  int firstOrder = 0;
  for (const Control* c : parent->controlList()) {
    const int m = member(*c);
    if (m < 0) continue;
    if (m > 0) return false;
    const auto* w = dynamic_cast<const WinControl*>(c);
    if (!w || !w->canFocus()) continue;
    const int order = w->tabOrder();
    if (!first || order < firstOrder) first = w, firstOrder = order;
  }
  return first == &radio;
}

bool RadioButton::isTabStop() const {
  return tabStop_ || radioTabStop(*this, checked_, [](const Control& c) {
           auto* r = dynamic_cast<const RadioButton*>(&c);
           return r ? int(r->checked()) : -1;
         });
}

void RadioButton::wndProc(Message& m) {
  switch (m.msg) {
    case CM_DIALOGCHAR:
      if (enabled_ && isAccel(static_cast<char32_t>(m.wParam), text_) && canFocus()) {
        setFocus();
        setChecked(true);
        m.result = 1;
        return;
      }
      break;
    case CM_DIALOGKEY: {
      int key = static_cast<int>(m.wParam);
      // The four arrow keys have adjoining codes, from VK_LEFT to VK_DOWN, so one range test
      // covers them.
      if (key >= VK_LEFT && key <= VK_DOWN && focused() && parent_) {
        // Arrows move to the neighbouring radio button of the same parent and check it.
        std::vector<RadioButton*> group;
        for (Control* c : parent_->controlList())
          if (auto* r = dynamic_cast<RadioButton*>(c); r && r->canFocus()) group.push_back(r);
        auto it = std::find(group.begin(), group.end(), this);
        if (group.size() > 1 && it != group.end()) {
          size_t i = static_cast<size_t>(it - group.begin());
          bool forward = key == VK_RIGHT || key == VK_DOWN;
          // Wraps round at both ends. Adding the size before subtracting 1 keeps the unsigned
          // index from going below zero: of 3 buttons, going back from 0 gives (0 + 3 - 1) % 3 =
          // 2.
          size_t next = forward ? (i + 1) % group.size() : (i + group.size() - 1) % group.size();
          RadioButton* target = group[next];
          target->setFocus();
          target->setChecked(true);
        }
        // The arrow counts as used even when there is no other button to move to.
        m.result = 1;
        return;
      }
      break;
    }
    default:
      break;
  }
  ButtonControl::wndProc(m);
}

void RadioButton::paint() {
  paintCheckLike(*this, canvas(), alignment_, QStyle::PE_IndicatorRadioButton,
                 checked_ ? QStyle::State_On : QStyle::State_Off);
}

}  // namespace pf::ui
