// Single- and multi-line editors over native Qt editors.

#include "stdctrls_p.h"
#include "textedit_p.h"

#include <pf/rtl/exceptions.h>
#include <pf/rtl/strings.h>
#include <pf/ui/clipbrd.h>
#include <pf/ui/masks.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/input_delivery.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace pf::ui {

// ---- Edit ----------------------------------------------------------------------------------------

namespace {
// The platform's edits keep their selection while another control has the focus: a key of an on-screen pad
// (a button that takes the focus) still types over the selected text instead of after it.
class SelectionKeepingLineEdit : public QLineEdit {
protected:
  void focusOutEvent(QFocusEvent* e) override {
    const int start = selectionStart();
    const int length = selectionLength();
    const bool caretAtStart = cursorPosition() == start;
    QLineEdit::focusOutEvent(e);
    if (start < 0 || length <= 0 || hasSelectedText()) return;
    if (caretAtStart) setSelection(start + length, -length);
    else setSelection(start, length);
  }
};
}  // namespace

struct Edit::Impl {
  QPointer<QLineEdit> le;
  MaskEngine mask;
  QString last;          // the text before the current edit
  bool updating = false;  // a change made by us, not by the user
};

Edit::Edit(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* le = new SelectionKeepingLineEdit;
  impl_->le = le;
  detail::setNativeWidget(this, le);
  QObject::connect(le, &QLineEdit::textChanged, le, [this](const QString& now) {
    Impl& d = *impl_;
    if (!d.updating) {
      // A user's edit: the inserted part is cut to the character limit.
      int cursor = -1;
      QString limited = limitInsertion(d.last, now, maxLength_, cursor);
      if (limited != now) {
        d.updating = true;
        d.le->setText(limited);
        if (cursor >= 0) d.le->setCursorPosition(cursor);
        d.updating = false;
        return;
      }
      modified_ = true;
    }
    d.last = now;
    Bridge::guarded([&] {
      std::string s = isMasked() ? d.mask.textOf(ss(now)) : ss(now);
      if (s != text_) WinControl::setText(s);
      change();
    });
  });
  setBounds(0, 0, 121, 21);
}

Edit::~Edit() {
  // The widget outlives this part of the object: it must not call back into it.
  if (impl_->le) QObject::disconnect(impl_->le, nullptr, nullptr, nullptr);
}

void Edit::setText(const std::string& s) {
  Impl& d = *impl_;
  QString q = applyCharCase(qs(isMasked() ? d.mask.editTextFor(s) : s), charCase_);
  if (d.le && d.le->text() != q) {
    d.updating = true;
    d.le->setText(q);  // textChanged keeps text() and raises the change event
    d.updating = false;
  } else {
    WinControl::setText(isMasked() ? d.mask.textOf(ss(q)) : ss(q));
  }
}

void Edit::setMaxLength(int chars) { maxLength_ = chars < 0 ? 0 : chars; }

void Edit::setPasswordChar(char32_t c) {
  passwordChar_ = c;
  if (impl_->le) impl_->le->setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
}

void Edit::setReadOnly(bool v) {
  const bool was = readOnly_;
  readOnly_ = v;
  if (impl_->le) impl_->le->setReadOnly(v);
  if (was != v) updateColors();
}

void Edit::setBorderStyle(BorderStyle b) {
  borderStyle_ = b;
  if (impl_->le) impl_->le->setFrame(b != bsNone);
}

void Edit::setRightTextMargin(int px) {
  if (impl_->le) impl_->le->setTextMargins(0, 0, std::max(0, px), 0);
}

void Edit::setCharCase(EditCharCase c) {
  charCase_ = c;
  if (c != ecNormal && impl_->le) setText(ss(applyCharCase(impl_->le->text(), c)));
}

int Edit::selStart() const {
  auto* le = impl_->le.data();
  if (!le) return 0;
  int u = le->hasSelectedText() ? le->selectionStart() : le->cursorPosition();
  return u16ToChar(le->text(), u);
}

void Edit::setSelStart(int v) {
  if (auto* le = impl_->le.data()) le->setCursorPosition(charToU16(le->text(), v));
}

int Edit::selLength() const {
  auto* le = impl_->le.data();
  if (!le || !le->hasSelectedText()) return 0;
  return charLength(le->selectedText());
}

void Edit::setSelLength(int v) {
  auto* le = impl_->le.data();
  if (!le) return;
  int start = selStart();
  int from = charToU16(le->text(), start);
  int to = charToU16(le->text(), start + v);
  le->setSelection(from, to - from);
}

std::string Edit::selText() const { return impl_->le ? ss(impl_->le->selectedText()) : std::string(); }

void Edit::setSelText(const std::string& s) {
  if (auto* le = impl_->le.data()) le->insert(qs(s));
}

void Edit::selectAll() {
  if (impl_->le) impl_->le->selectAll();
}

void Edit::copyToClipboard() {
  if (passwordChar_ == 0 && selLength() > 0) clipboard().setAsText(selText());
}

void Edit::cutToClipboard() {
  if (readOnly_ || passwordChar_ != 0) return;
  copyToClipboard();
  setSelText("");
}

void Edit::pasteFromClipboard() {
  if (!readOnly_) setSelText(clipboard().asText());
}

void Edit::setEditMask(const std::string& mask) {
  std::string value = text_;
  editMask_ = mask;
  impl_->mask = MaskEngine(mask);
  if (impl_->mask.empty()) editMask_.clear();
  Impl& d = *impl_;
  if (d.le) {
    d.updating = true;
    d.le->setText(isMasked() ? qs(d.mask.editTextFor(value)) : qs(value));
    d.updating = false;
  }
}

std::string Edit::editText() const { return impl_->le ? ss(impl_->le->text()) : text_; }

void Edit::setEditText(const std::string& s) {
  Impl& d = *impl_;
  if (!d.le) return;
  d.updating = true;
  d.le->setText(qs(isMasked() ? d.mask.editTextFor(d.mask.textOf(s)) : s));
  d.updating = false;
}

void Edit::validateEdit() {
  if (isMasked() && !impl_->mask.complete(editText()))
    throw rtl::Exception("Invalid input value.  Use escape key to abandon changes");
}

void Edit::change() {
  auto h = onChange;
  h(this);
}

void Edit::doEnter() {
  if (autoSelect_ && impl_->le && !(Bridge::currentShift & ssLeft)) impl_->le->selectAll();
  WinControl::doEnter();
}

void Edit::keyDown(int& key, ShiftState shift) {
  WinControl::keyDown(key, shift);
  if (key == 0 || !inputGoesOn() || !isMasked() || readOnly_ || !impl_->le) return;
  if (key == VK_BACK || key == VK_DELETE) {
    // Erasing keeps the literals and the length: the positions become blanks.
    std::string e = editText();
    int from = selStart(), len = selLength();
    int cursor = from;
    impl_->mask.erase(e, cursor, from, from + len, key == VK_BACK && len == 0);
    impl_->le->setText(qs(e));
    impl_->le->setCursorPosition(charToU16(impl_->le->text(), cursor));
    modified_ = true;
    key = 0;
  }
}

void Edit::keyPress(char32_t& ch) {
  WinControl::keyPress(ch);
  if (ch == 0 || !inputGoesOn() || ch < 0x20 || readOnly_) return;
  if (charCase_ != ecNormal) {
    QString c = applyCharCase(QString::fromUcs4(&ch, 1), charCase_);
    if (!c.isEmpty()) ch = c.toUcs4().front();
    // A letter whose other case is two letters ("ß" in capitals is "SS") goes in whole; the edit's limit cuts it.
    if (c.toUcs4().size() > 1 && !isMasked() && impl_->le) {
      impl_->le->insert(c);
      ch = 0;
      return;
    }
  }
  if (isMasked() && impl_->le) {
    std::string e = editText();
    int cursor = selStart();
    if (impl_->mask.typeChar(e, cursor, ch)) {
      impl_->le->setText(qs(e));
      impl_->le->setCursorPosition(charToU16(impl_->le->text(), cursor));
      modified_ = true;
    }
    ch = 0;
  }
}

void Edit::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
      return;
    case WM_COPY: copyToClipboard(); return;
    case WM_CUT: cutToClipboard(); return;
    case WM_PASTE:
      // A paste the native editor makes by itself (a middle click, a drop) is its own to make.
      if (m.lParam == Bridge::nativeEditorPaste) Bridge::passToNative = !readOnly_;
      else pasteFromClipboard();
      return;
    case WM_CLEAR: if (!readOnly_) setSelText(""); return;
    default: break;
  }
  WinControl::wndProc(m);
  switch (m.msg) {
    case CM_COLORCHANGED: case CM_FONTCHANGED: case CM_ENABLEDCHANGED:
      updateColors();
      break;
    default: break;
  }
}

void Edit::createWnd() {
  WinControl::createWnd();
  updateColors();
}

void Edit::updateColors() {
  // The handlers start from the font's colour and the edit's colour; what they leave is what the field shows. The
  // system's own window colours stay the palette's, so a field without colours of its own follows its form.
  CtlColors colors{font().color(), color_};
  perform(readOnly_ || !enabled() ? CN_CTLCOLORSTATIC : CN_CTLCOLOREDIT, reinterpret_cast<std::intptr_t>(&colors));
  const bool ownText = colors.textColor != rtl::clWindowText && colors.textColor != rtl::clNone;
  const bool ownBack = colors.backColor != rtl::clWindow && colors.backColor != rtl::clNone;
  setNativeFieldColors(this, ownText ? rtl::colorToRGB(colors.textColor) : rtl::clNone,
                       ownBack ? rtl::colorToRGB(colors.backColor) : rtl::clNone);
}

// ---- Memo ----------------------------------------------------------------------------------------

struct Memo::Impl {
  QPointer<QPlainTextEdit> te;
  QString last;
  bool updating = false;
};

void MemoLines::changed() {
  rtl::StringList::changed();
  if (syncing_) return;
  std::string s;
  for (int i = 0; i < count(); ++i) {
    if (i) s += '\n';
    s += strings(i);
  }
  syncing_ = true;
  try {
    memo_.setText(s);
  } catch (...) {
    syncing_ = false;
    throw;
  }
  syncing_ = false;
}

Memo::Memo(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()), lines_(*this) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* te = new QPlainTextEdit;
  te->setTabChangesFocus(true);
  impl_->te = te;
  detail::setNativeWidget(this, te);
  QObject::connect(te, &QPlainTextEdit::textChanged, te, [this] {
    Impl& d = *impl_;
    QString now = d.te->toPlainText();
    if (!d.updating && maxLength_ > 0 && charLength(now) > maxLength_) {
      int cursor = -1;
      QString limited = limitInsertion(d.last, now, maxLength_, cursor);
      d.updating = true;
      d.te->setPlainText(limited);
      QTextCursor c = d.te->textCursor();
      c.setPosition(cursor >= 0 ? cursor : static_cast<int>(limited.size()));
      d.te->setTextCursor(c);
      d.updating = false;
      now = limited;
    }
    d.last = now;
    Bridge::guarded([&] {
      std::string s = ss(now);
      if (s != text_) WinControl::setText(s);
      change();
    });
  });
  setBounds(0, 0, 185, 89);
}

Memo::~Memo() {
  if (impl_->te) QObject::disconnect(impl_->te, nullptr, nullptr, nullptr);
}

void Memo::setText(const std::string& s) {
  Impl& d = *impl_;
  if (d.te && d.te->toPlainText() != qs(s)) {
    d.updating = true;
    d.te->setPlainText(qs(s));
    d.updating = false;
  } else {
    WinControl::setText(s);
  }
}

rtl::StringList& Memo::lines() {
  if (!lines_.syncing_) {
    lines_.syncing_ = true;
    lines_.clear();
    if (!text_.empty()) {
      size_t start = 0;
      while (true) {
        size_t p = text_.find('\n', start);
        std::string line = text_.substr(start, p == std::string::npos ? std::string::npos : p - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.add(line);
        if (p == std::string::npos) break;
        start = p + 1;
      }
    }
    lines_.syncing_ = false;
  }
  return lines_;
}

void Memo::setWordWrap(bool v) {
  wordWrap_ = v;
  if (impl_->te) impl_->te->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void Memo::setScrollBars(ScrollStyle s) {
  scrollBars_ = s;
  if (!impl_->te) return;
  bool h = s == ssHorizontal || s == ssBoth, v = s == ssVertical || s == ssBoth;
  impl_->te->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  impl_->te->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void Memo::setReadOnly(bool v) {
  readOnly_ = v;
  if (impl_->te) impl_->te->setReadOnly(v);
}

void Memo::setBorderStyle(BorderStyle b) {
  borderStyle_ = b;
  if (impl_->te) impl_->te->setFrameShape(b == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

int Memo::selStart() const { return textedit::selStart(impl_->te.data()); }
void Memo::setSelStart(int v) { textedit::setSelStart(impl_->te.data(), v); }
int Memo::selLength() const { return textedit::selLength(impl_->te.data()); }
void Memo::setSelLength(int v) { textedit::setSelLength(impl_->te.data(), v); }
std::string Memo::selText() const { return textedit::selText(impl_->te.data()); }
void Memo::setSelText(const std::string& s) { textedit::setSelText(impl_->te.data(), s); }
Point Memo::caretPos() const { return textedit::caretPos(impl_->te.data()); }
void Memo::setCaretPos(Point p) { textedit::setCaretPos(impl_->te.data(), p); }

void Memo::selectAll() {
  if (impl_->te) impl_->te->selectAll();
}

void Memo::copyToClipboard() {
  if (selLength() > 0) clipboard().setAsText(selText());
}

void Memo::cutToClipboard() {
  if (readOnly_) return;
  copyToClipboard();
  setSelText("");
}

void Memo::pasteFromClipboard() {
  if (!readOnly_) setSelText(clipboard().asText());
}

void Memo::change() {
  auto h = onChange;
  h(this);
}

void Memo::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | (wantReturns_ ? DLGC_WANTALLKEYS : 0) |
                 (wantTabs_ ? DLGC_WANTTAB : 0);
      if (impl_->te) impl_->te->setTabChangesFocus(!wantTabs_);
      return;
    case WM_COPY: copyToClipboard(); return;
    case WM_CUT: cutToClipboard(); return;
    case WM_PASTE:
      if (m.lParam == Bridge::nativeEditorPaste) Bridge::passToNative = !readOnly_;
      else pasteFromClipboard();
      return;
    case CM_COLORCHANGED:
      // The field's face is the memo's colour; the window colour leaves it to the application's palette (the
      // theme's).
      if (QPlainTextEdit* te = impl_->te.data()) {
        QPalette p = te->palette();
        const QColor face = color_ == rtl::clWindow ? QApplication::palette().color(QPalette::Base) : toQColor(color_);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
          p.setColor(g, QPalette::Base, face);
        te->setPalette(p);
      }
      break;
    default: break;
  }
  WinControl::wndProc(m);
}

}  // namespace pf::ui
