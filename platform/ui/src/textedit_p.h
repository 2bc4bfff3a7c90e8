#pragma once
// Selection and caret of the two native text editors (plain and rich): both keep a document and a text cursor, so
// the memo and the rich editor answer these alike, in code points over the plain text.

#include "stdctrls_p.h"

#include <pf/ui/uitypes.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <string>

namespace pf::ui::textedit {

template <class Editor>
int selStart(const Editor* te) {
  if (!te) return 0;
  return u16ToChar(te->toPlainText(), te->textCursor().selectionStart());
}

template <class Editor>
void setSelStart(Editor* te, int v) {
  if (!te) return;
  QString t = te->toPlainText();
  QTextCursor c = te->textCursor();
  c.setPosition(std::clamp(charToU16(t, v), 0, static_cast<int>(t.size())));
  te->setTextCursor(c);
}

template <class Editor>
int selLength(const Editor* te) {
  return te ? charLength(te->textCursor().selectedText()) : 0;
}

template <class Editor>
void setSelLength(Editor* te, int v) {
  if (!te) return;
  QString t = te->toPlainText();
  int start = selStart(te);
  QTextCursor c = te->textCursor();
  c.setPosition(charToU16(t, start));
  c.setPosition(std::clamp(charToU16(t, start + v), 0, static_cast<int>(t.size())), QTextCursor::KeepAnchor);
  te->setTextCursor(c);
}

template <class Editor>
std::string selText(const Editor* te) {
  if (!te) return {};
  QString s = te->textCursor().selectedText();
  s.replace(QChar(0x2029), QChar('\n'));
  return ss(s);
}

template <class Editor>
void setSelText(Editor* te, const std::string& s) {
  if (te) te->textCursor().insertText(qs(s));
}

template <class Editor>
Point caretPos(const Editor* te) {
  if (!te) return {};
  QTextCursor c = te->textCursor();
  return {c.positionInBlock(), c.blockNumber()};
}

template <class Editor>
void setCaretPos(Editor* te, Point p) {
  if (!te) return;
  QTextBlock b = te->document()->findBlockByNumber(p.y);
  if (!b.isValid()) return;
  QTextCursor c(b);
  c.setPosition(b.position() + std::min(p.x, b.length() - 1));
  te->setTextCursor(c);
}

}  // namespace pf::ui::textedit
