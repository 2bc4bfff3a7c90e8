// Rich text editor over QTextEdit.

#include "qt_p.h"
#include "stdctrls_p.h"
#include "textedit_p.h"

#include <pf/ui/clipbrd.h>
#include <pf/ui/richedit.h>

#include <QPointer>
#include <QTextCharFormat>
#include <QTextEdit>

namespace pf::ui {

// Lets a QTextEdit do the editing while text_ keeps a plain copy of its text. Changes flow one
// way: setText, addParagraph and typing alter the document, its textChanged signal brings the text
// back into text_, and change() then tells the program. The line list is filled from text_ by
// lines() and written back by RichEditLines::changed(), with syncing_ keeping the two from setting
// each other off. The QPointer turns null once the widget is destroyed, which is why methods test
// it first.
struct RichEdit::Impl {
  QPointer<QTextEdit> te;
};

void RichEditLines::changed() {
  rtl::StringList::changed();
  if (syncing_) return;
  std::string s;
  for (int i = 0; i < count(); ++i) s += (i ? "\n" : "") + strings(i);
  // setText raises textChanged, and an onChange handler may call lines(). With the flag set,
  // lines() returns the list as it is instead of clearing it in the middle of this change.
  syncing_ = true;
  try {
    edit_.setText(s);
  } catch (...) {
    // Left set, the flag would stop later edits of the list from reaching the editor.
    syncing_ = false;
    throw;
  }
  syncing_ = false;
}

RichEdit::RichEdit(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()), lines_(*this) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* te = new QTextEdit;
  // Pasted text comes in without its formatting, so formats are set only by the program.
  te->setAcceptRichText(false);
  te->setTabChangesFocus(true);
  impl_->te = te;
  detail::setNativeWidget(this, te);
  QObject::connect(te, &QTextEdit::textChanged, te, [this] {
    std::string now = ss(impl_->te->toPlainText());
    Bridge::guarded([&] {
      // Applying a format raises textChanged too, with the text unchanged; then only change()
      // runs. The base's setText is called because the class's own would write into the editor
      // again.
      if (now != text_) WinControl::setText(now);
      change();
    });
  });
  setBounds(0, 0, 185, 89);
}

RichEdit::~RichEdit() {
  // Keeps signals sent while the widget is torn down from reaching the handler, which uses this
  // object.
  if (impl_->te) QObject::disconnect(impl_->te, nullptr, nullptr, nullptr);
}

void RichEdit::setText(const std::string& s) {
  if (impl_->te) {
    impl_->te->setPlainText(qs(s));
    // Text typed next starts in the default format, not in one left from earlier.
    impl_->te->setCurrentCharFormat(QTextCharFormat());
  } else {
    WinControl::setText(s);
  }
}

// Refills the list on every call outside a sync, so a loop should keep the reference instead of
// calling this for each line. Empty text gives no lines.
rtl::StringList& RichEdit::lines() {
  if (!lines_.syncing_) {
    lines_.syncing_ = true;
    lines_.clear();
    if (!text_.empty()) lines_.setText(text_);
    lines_.syncing_ = false;
  }
  return lines_;
}

void RichEdit::setReadOnly(bool v) {
  readOnly_ = v;
  if (impl_->te) impl_->te->setReadOnly(v);
}

void RichEdit::setWordWrap(bool v) {
  wordWrap_ = v;
  if (impl_->te) impl_->te->setLineWrapMode(v ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

void RichEdit::setScrollBars(ScrollStyle s) {
  scrollBars_ = s;
  if (!impl_->te) return;
  bool h = s == ssHorizontal || s == ssBoth, v = s == ssVertical || s == ssBoth;
  impl_->te->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  impl_->te->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void RichEdit::setBorderStyle(BorderStyle b) {
  borderStyle_ = b;
  if (impl_->te) impl_->te->setFrameShape(b == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

int RichEdit::selStart() const { return textedit::selStart(impl_->te.data()); }
void RichEdit::setSelStart(int v) { textedit::setSelStart(impl_->te.data(), v); }
int RichEdit::selLength() const { return textedit::selLength(impl_->te.data()); }
void RichEdit::setSelLength(int v) { textedit::setSelLength(impl_->te.data(), v); }
std::string RichEdit::selText() const { return textedit::selText(impl_->te.data()); }
void RichEdit::setSelText(const std::string& s) { textedit::setSelText(impl_->te.data(), s); }
Point RichEdit::caretPos() const { return textedit::caretPos(impl_->te.data()); }
void RichEdit::setCaretPos(Point p) { textedit::setCaretPos(impl_->te.data(), p); }

void RichEdit::selectAll() {
  if (impl_->te) impl_->te->selectAll();
}

void RichEdit::copyToClipboard() {
  if (selLength() > 0) clipboard().setAsText(selText());
}

namespace {

// Colours of clNone, an empty name and a size of 0 or less stay unset, so merging keeps what the
// text has. The four styles are set either way: merging fsBold alone into italic text makes it
// bold and upright.
QTextCharFormat formatOf(const TextAttributes& a) {
  QTextCharFormat f;
  if (a.color != rtl::clNone) f.setForeground(toQColor(a.color));
  if (a.backColor != rtl::clNone) f.setBackground(toQColor(a.backColor));
  if (!a.name.empty()) f.setFontFamilies({qs(a.name)});
  if (a.size > 0) f.setFontPointSize(a.size);
  f.setFontWeight(a.style & fsBold ? QFont::Bold : QFont::Normal);
  f.setFontItalic(a.style & fsItalic);
  f.setFontUnderline(a.style & fsUnderline);
  f.setFontStrikeOut(a.style & fsStrikeOut);
  return f;
}

TextAttributes attributesOf(const QTextCharFormat& f) {
  TextAttributes a;
  if (f.hasProperty(QTextFormat::ForegroundBrush)) a.color = fromQColor(f.foreground().color());
  if (f.hasProperty(QTextFormat::BackgroundBrush)) a.backColor = fromQColor(f.background().color());
  QStringList families = f.fontFamilies().toStringList();
  if (!families.isEmpty()) a.name = ss(families.front());
  // Rounds to whole points: 10.5 becomes 11.
  if (f.hasProperty(QTextFormat::FontPointSize)) a.size = static_cast<int>(f.fontPointSize() + 0.5);
  if (f.fontWeight() >= QFont::Bold) a.style |= fsBold;
  if (f.fontItalic()) a.style |= fsItalic;
  if (f.fontUnderline()) a.style |= fsUnderline;
  if (f.fontStrikeOut()) a.style |= fsStrikeOut;
  return a;
}

}  // namespace

TextAttributes RichEdit::selAttributes() const {
  if (!impl_->te) return {};
  return attributesOf(impl_->te->currentCharFormat());
}

void RichEdit::setSelAttributes(const TextAttributes& a) {
  if (!impl_->te) return;
  QTextCursor c = impl_->te->textCursor();
  QTextCharFormat f = formatOf(a);
  // Changes the selected text; the next line also covers what is typed afterwards.
  if (c.hasSelection()) c.mergeCharFormat(f);
  impl_->te->mergeCurrentCharFormat(f);
}

void RichEdit::addParagraph(const std::string& text, const TextAttributes& a) {
  if (!impl_->te) return;
  QTextCursor c(impl_->te->document());
  c.movePosition(QTextCursor::End);
  // An empty document already has one block; another would leave a blank first line.
  if (!impl_->te->document()->isEmpty()) c.insertBlock();
  c.insertText(qs(text), formatOf(a));
  impl_->te->setTextCursor(c);
}

TextAttributes RichEdit::attributesAt(int pos) const {
  if (!impl_->te) return {};
  QTextCursor c(impl_->te->document());
  // The format of a position is the one of the character before it.
  c.setPosition(std::min(charToU16(impl_->te->toPlainText(), pos) + 1, impl_->te->document()->characterCount() - 1));
  return attributesOf(c.charFormat());
}

int RichEdit::findText(const std::string& text, int start, int length, SearchTypes options) const {
  if (!impl_->te || text.empty()) return -1;
  QTextDocument* doc = impl_->te->document();
  QString plain = impl_->te->toPlainText();
  QTextDocument::FindFlags flags;
  if (options & stMatchCase) flags |= QTextDocument::FindCaseSensitively;
  if (options & stWholeWord) flags |= QTextDocument::FindWholeWords;
  QTextCursor found = doc->find(qs(text), charToU16(plain, std::max(start, 0)), flags);
  if (found.isNull()) return -1;
  int at = u16ToChar(plain, found.selectionStart());
  int end = u16ToChar(plain, found.selectionEnd());
  // Only the first hit is tested, as later ones end further on. With start 2 and length 5, a hit
  // ending past 7 gives -1; a negative length sets no limit.
  if (length >= 0 && end > start + length) return -1;
  return at;
}

void RichEdit::scrollToCaret() {
  if (impl_->te) impl_->te->ensureCursorVisible();
}

void RichEdit::change() {
  // The copy lets a handler replace onChange while it runs.
  auto h = onChange;
  h(this);
}

void RichEdit::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
      return;
    case WM_COPY: copyToClipboard(); return;
    default: break;
  }
  WinControl::wndProc(m);
}

}  // namespace pf::ui
