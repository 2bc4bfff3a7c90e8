// SQL editor over the plain text widget with a syntax highlighter, and its completion list on QCompleter.

#include "qt_p.h"
#include "stdctrls_p.h"

#include <pf/db/field.h>
#include <pf/rtl/strings.h>
#include <pf/ui/sqledit.h>
#include <pf/ui/input_delivery.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStringListModel>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <set>

namespace pf::ui {

// ---- scanning --------------------------------------------------------------------------------

namespace {

// A function-local static, built on the first call and shared by later ones. Entries must be upper
// case, because isSqlKeyword() folds the word to upper case before the lookup.
const std::set<std::string>& keywordSet() {
  static const std::set<std::string> words = {
      // SQL
      "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CASE", "CHAR", "CHECK",
      "CLUSTER", "COLUMN", "COMMENT", "COMMIT", "COMPRESS", "CONNECT", "CONSTRAINT", "CREATE", "CROSS", "CURRENT",
      "DATE", "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE", "END", "ESCAPE", "EXCLUSIVE",
      "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "FULL", "GRANT", "GROUP", "HAVING", "IDENTIFIED", "IMMEDIATE", "IN",
      "INCREMENT", "INDEX", "INITIAL", "INNER", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS", "JOIN", "KEY",
      "LEFT", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MERGE", "MINUS", "MODE", "MODIFY", "NATURAL",
      "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NULLS", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE",
      "OPTION", "OR", "ORDER", "OUTER", "OVER", "PARTITION", "PCTFREE", "PRIOR", "PRIVILEGES", "PUBLIC", "RAW",
      "RENAME", "RESOURCE", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWID", "ROWNUM", "ROWS", "SAVEPOINT", "SELECT",
      "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO",
      "TRIGGER", "TRUNCATE", "UID", "UNION", "UNIQUE", "UPDATE", "USER", "USING", "VALIDATE", "VALUES", "VARCHAR",
      "VARCHAR2", "NVARCHAR2", "CLOB", "NCLOB", "BLOB", "TIMESTAMP", "INTERVAL", "VIEW", "WHEN", "WHENEVER",
      "WHERE", "WITH", "FETCH", "FIRST", "NEXT", "ONLY", "OFFSET", "SEQUENCE", "MATERIALIZED", "TEMPORARY",
      "GLOBAL", "PRESERVE", "PRIMARY", "FOREIGN", "REFERENCES", "CASCADE",
      // PL/SQL
      "BEGIN", "BODY", "BULK", "CLOSE", "COLLECT", "CONSTANT", "CURSOR", "DECLARE", "ELSIF", "EXCEPTION", "EXECUTE",
      "EXIT", "FORALL", "FUNCTION", "GOTO", "IF", "LOOP", "NOCOPY", "OPEN", "OTHERS", "OUT", "PACKAGE", "PERFORM",
      "PRAGMA", "PROCEDURE", "RAISE", "RECORD", "REPLACE", "RETURN", "RETURNING", "REVERSE", "ROWTYPE", "SUBTYPE",
      "TYPE", "WHILE", "BOOLEAN", "PLS_INTEGER", "BINARY_INTEGER", "TRUE", "FALSE", "AUTONOMOUS_TRANSACTION",
      "EXCEPTION_INIT", "SQLCODE", "SQLERRM", "NOTFOUND", "FOUND", "ISOPEN", "ROWCOUNT"};
  return words;
}

// Bytes from 0x80 up count as letters, so a UTF-8 name stays one word although its bytes are seen
// one at a time. The parameter is unsigned because isalnum() is undefined for negative values.
bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

}  // namespace

bool isSqlKeyword(const std::string& word) {
  std::string up = word;
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return keywordSet().count(up) > 0;
}

// Splits one line into spans whose start and length are in bytes. inComment carries an open block
// comment from line to line, so lines must be passed in order with the same flag. Blanks,
// operators and double-quoted names get no span.
std::vector<SqlTokenSpan> scanSqlLine(const std::string& line, bool& inComment) {
  std::vector<SqlTokenSpan> out;
  const int n = static_cast<int>(line.size());
  int i = 0;
  auto add = [&](int start, int end, SqlToken kind) { out.push_back({start, end - start, kind}); };
  while (i < n) {
    if (inComment) {
      size_t close = line.find("*/", static_cast<size_t>(i));
      int end = close == std::string::npos ? n : static_cast<int>(close) + 2;
      add(i, end, SqlToken::Comment);
      if (close != std::string::npos) inComment = false;
      i = end;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '-' && i + 1 < n && line[i + 1] == '-') {
      add(i, n, SqlToken::Comment);
      break;
    }
    if (c == '/' && i + 1 < n && line[i + 1] == '*') {
      inComment = true;
      size_t close = line.find("*/", static_cast<size_t>(i) + 2);
      int end = close == std::string::npos ? n : static_cast<int>(close) + 2;
      add(i, end, SqlToken::Comment);
      if (close != std::string::npos) inComment = false;
      i = end;
      continue;
    }
    if (c == '\'') {
      // '' inside a literal is a quote; a literal left open runs to the end of the line.
      int j = i + 1;
      // In 'it''s' the doubled quote is jumped over in one step, which gives a single span of 7
      // bytes.
      while (j < n) {
        if (line[j] == '\'') {
          if (j + 1 < n && line[j + 1] == '\'') {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      add(i, j, SqlToken::String);
      i = j;
      continue;
    }
    // A double-quoted name is skipped before the keyword test can see it, so a column quoted as
    // "DATE" is not coloured. Without a closing quote the rest of the line is skipped.
    if (c == '"') {
      size_t close = line.find('"', static_cast<size_t>(i) + 1);
      i = close == std::string::npos ? n : static_cast<int>(close) + 1;
      continue;
    }
    // A leading dot belongs to the number when a digit follows and no word character stands before
    // it: ".5" is one number, while in "t.5" the dot is skipped and the number is 5. The digit in
    // a name like T1 is taken by the word branch.
    if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(line[i + 1])) &&
                            (i == 0 || !wordChar(static_cast<unsigned char>(line[i - 1]))))) {
      int j = i;
      while (j < n && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.')) ++j;
      // The exponent counts if a digit follows, with or without a sign: "1.5e-3" is one number,
      // while "2em" gives the number 2 and then a word.
      if (j < n && (line[j] == 'e' || line[j] == 'E')) {
        int k = j + 1;
        if (k < n && (line[k] == '+' || line[k] == '-')) ++k;
        if (k < n && std::isdigit(static_cast<unsigned char>(line[k]))) {
          j = k;
          while (j < n && std::isdigit(static_cast<unsigned char>(line[j]))) ++j;
        }
      }
      add(i, j, SqlToken::Number);
      i = j;
      continue;
    }
    if (wordChar(c)) {
      int j = i;
      while (j < n && wordChar(static_cast<unsigned char>(line[j]))) ++j;
      // A name after a dot is a column or member, never a keyword.
      bool member = i > 0 && line[i - 1] == '.';
      add(i, j, !member && isSqlKeyword(line.substr(i, j - i)) ? SqlToken::Keyword : SqlToken::Plain);
      i = j;
      continue;
    }
    ++i;
  }
  return out;
}

namespace {

// Block state 1 means that the block ends inside a block comment, 0 that it does not.
// QSyntaxHighlighter goes on to the next block when this state changes, so opening a comment
// recolours the lines below it.
class SqlHighlighter : public QSyntaxHighlighter {
public:
  explicit SqlHighlighter(QTextDocument* doc) : QSyntaxHighlighter(doc) {
    keyword_.setForeground(QColor(0, 0, 128));
    keyword_.setFontWeight(QFont::Bold);
    comment_.setForeground(QColor(0, 128, 0));
    comment_.setFontItalic(true);
    string_.setForeground(QColor(0, 0, 255));
    number_.setForeground(QColor(128, 0, 128));
  }

protected:
  void highlightBlock(const QString& text) override {
    // The first block has no predecessor and reads -1 here, which counts as not in a comment.
    bool inComment = previousBlockState() == 1;
    // Offsets of the scan are bytes of UTF-8: map them to the block's UTF-16 positions.
    QByteArray utf8 = text.toUtf8();
    std::string line(utf8.constData(), static_cast<size_t>(utf8.size()));
    for (const SqlTokenSpan& t : scanSqlLine(line, inComment)) {
      const QTextCharFormat* f = t.kind == SqlToken::Keyword   ? &keyword_
                                 : t.kind == SqlToken::Comment ? &comment_
                                 : t.kind == SqlToken::String  ? &string_
                                 : t.kind == SqlToken::Number  ? &number_
                                                               : nullptr;
      if (!f) continue;
      // Decoding the bytes before the span gives its UTF-16 start. In "é 'x'" the literal starts
      // at byte 3 but at position 2, since é takes two bytes.
      int from = QString::fromUtf8(line.data(), t.start).size();
      int len = QString::fromUtf8(line.data() + t.start, t.length).size();
      setFormat(from, len, *f);
    }
    setCurrentBlockState(inComment ? 1 : 0);
  }

private:
  QTextCharFormat keyword_, comment_, string_, number_;
};

QPlainTextEdit* plainEditOf(const WinControl* c) { return qobject_cast<QPlainTextEdit*>(detail::widgetOf(c)); }

// Keeps each line's own ending: a CR is taken off so that the blanks before it can be removed,
// then put back. "a  \r\nb\t" becomes "a\r\nb", and no final line feed is added.
std::string withoutTrailingBlanks(const std::string& s) {
  std::string out;
  size_t start = 0;
  while (true) {
    size_t nl = s.find('\n', start);
    std::string line = s.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    out += line;
    if (cr) out += '\r';
    if (nl == std::string::npos) break;
    out += '\n';
    start = nl + 1;
  }
  return out;
}

}  // namespace

// ---- SqlEditor -------------------------------------------------------------------------------

struct SqlEditor::Impl {
  // The highlighter is a child of the text document and goes with it; the QPointer then reads as
  // null instead of dangling.
  QPointer<SqlHighlighter> highlighter;
};

SqlEditor::SqlEditor(rtl::Component* owner) : DBMemo(owner), sql_(std::make_unique<Impl>()) {
  setWantTabs(true);
  setWordWrap(false);
  setScrollBars(ssBoth);
  font().setName("DejaVu Sans Mono");
  if (QPlainTextEdit* te = plainEditOf(this)) {
    te->setTabChangesFocus(false);
    te->setFont(toQFont(font()));  // SQL reads best in a fixed-pitch font
  }
}

SqlEditor::~SqlEditor() {
  // Detaching clears the proposal's pointer to this editor and deletes its completer while the
  // editor's own members still exist.
  if (proposal_) proposal_->setEditor(nullptr);
}

// The choice is stored even without a text widget, because tokenAt() goes by highlight_ alone.
// Switching on twice keeps the highlighter already there, so the document does not get a second
// one.
void SqlEditor::setHighlighter(SqlHighlight h) {
  highlight_ = h;
  QPlainTextEdit* te = plainEditOf(this);
  if (!te) return;
  if (h == shNone) {
    delete sql_->highlighter.data();
    sql_->highlighter = nullptr;
  } else if (!sql_->highlighter) {
    sql_->highlighter = new SqlHighlighter(te->document());
  }
}

// Rescans from the first line on each call, since the lines above decide whether the wanted one
// starts inside a block comment. line counts from 0 and column is compared with the scanner's byte
// offsets. A position outside the spans or past the last line gives Plain.
SqlToken SqlEditor::tokenAt(int line, int column) const {
  if (highlight_ == shNone) return SqlToken::Plain;
  bool inComment = false;
  std::vector<std::string> rows;
  const std::string& t = text_;
  size_t start = 0;
  for (int i = 0;; ++i) {
    size_t nl = t.find('\n', start);
    std::string row = t.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::vector<SqlTokenSpan> spans = scanSqlLine(row, inComment);
    if (i == line) {
      for (const SqlTokenSpan& s : spans)
        if (column >= s.start && column < s.start + s.length) return s.kind;
      return SqlToken::Plain;
    }
    if (nl == std::string::npos) return SqlToken::Plain;
    start = nl + 1;
  }
}

// Cuts the text at the caret, then walks back over word bytes. With the caret after "e.na" the
// result is "na", because the dot is not a word character; after a blank it is empty. The proposal
// filters by this word and later replaces it.
std::string SqlEditor::wordBeforeCaret() const {
  std::string before = rtl::utf8::left(text_, static_cast<size_t>(std::max(selStart(), 0)));
  size_t i = before.size();
  while (i > 0 && wordChar(static_cast<unsigned char>(before[i - 1]))) --i;
  return before.substr(i);
}

// A key handled here is set to 0 and does not reach DBMemo::keyDown(). With the list open, Enter
// or Tab still goes to the memo when its completeWith option is off.
void SqlEditor::keyDown(int& key, ShiftState shift) {
  if (proposal_ && proposal_->isShortCut(key, shift)) {
    key = 0;
    proposal_->execute();
    return;
  }
  // Keys that reach the editor while the list is open (the list normally takes them itself) work the list.
  if (proposal_ && proposal_->active()) {
    CompletionProposal& p = *proposal_;
    bool done = true;
    switch (key) {
      case VK_RETURN: if (p.completeWithEnter) p.complete(); else done = false; break;
      case VK_TAB: if (p.completeWithTab) p.complete(); else done = false; break;
      case VK_ESCAPE: p.cancel(); break;
      case VK_UP: p.setItemIndex(std::max(0, p.itemIndex() - 1)); break;
      case VK_DOWN:
        p.setItemIndex(std::min(static_cast<int>(p.shownItems().size()) - 1, p.itemIndex() + 1));
        break;
      default: done = false; break;
    }
    if (done) {
      key = 0;
      return;
    }
  }
  DBMemo::keyDown(key, shift);
}

void SqlEditor::change() {
  DBMemo::change();
  if (proposal_ && proposal_->active()) proposal_->refilter();
}

void SqlEditor::keyPress(char32_t& ch) {
  if (ch == '\t' && tabsToSpaces_ && !readOnly()) {
    // The data link must allow editing before text goes in; if it refuses, the tab is swallowed.
    if (!dataLink().edit()) {
      ch = 0;
      return;
    }
    int column = caretPos().x;
    // Pads to the next tab stop: with a width of 4 and the caret in column 5, 4 - 5 % 4 gives 3
    // blanks. The width must not be zero.
    setSelText(std::string(static_cast<size_t>(tabWidth_ - column % tabWidth_), ' '));
    ch = 0;
    return;
  }
  // Completion runs before the base class gets the character, so the character lands behind the
  // chosen word. The 0x80 limit keeps the cast to char from turning a wider code point into an
  // unrelated ASCII one.
  if (ch != 0 && ch < 0x80 && proposal_ && proposal_->active() && proposal_->endCharCompletion &&
      proposal_->endOfTokenChars().find(static_cast<char>(ch)) != std::string::npos)
    proposal_->complete();
  DBMemo::keyPress(ch);
  if (!inputGoesOn()) return;
  if (ch != 0 && ch < 0x80 && proposal_ && proposal_->triggerChars().find(static_cast<char>(ch)) != std::string::npos)
    proposal_->triggered();
}

void SqlEditor::dataChange() {
  // The field may hold CR LF line ends; the editor keeps LF.
  DBMemo::dataChange();
  // A CR is dropped just where an LF follows, so "a\r\nb\rc" becomes "a\nb\rc".
  if (text_.find('\r') != std::string::npos) {
    loading_ = true;
    std::string t;
    for (size_t i = 0; i < text_.size(); ++i)
      if (!(text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n')) t += text_[i];
    setText(t);
    loading_ = false;
  }
}

void SqlEditor::updateData() {
  // Trailing blanks are cut from the value that goes to the field, while the text in the editor
  // keeps them.
  if (db::Field* f = field()) f->setAsString(trimTrailing_ ? withoutTrailingBlanks(text()) : text());
}

// ---- CompletionProposal ----------------------------------------------------------------------

struct CompletionProposal::Impl {
  QPointer<QCompleter> completer;
  QPointer<QStringListModel> model;
  QPointer<QObject> filter;
  // Set by triggered() and cleared by execute(), so a burst of trigger characters starts a single
  // timer.
  bool pending = false;
};

namespace {

// Keys of the open list: moving stays with the list, Enter/Tab choose, Esc closes, an end-of-token character
// chooses and is then typed; every other key goes to the editor as typed input.
class PopupKeys : public QObject {
public:
  PopupKeys(CompletionProposal* p, QObject* parent) : QObject(parent), p_(p) {}
  std::function<void(QKeyEvent*)> forward;

protected:
  // Returning true stops the key, false leaves it to the list. setEditor() installs this filter
  // after QCompleter has put its own on the popup, and Qt runs the latest filter first, so keys
  // arrive here before QCompleter sees them.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    switch (ke->key()) {
      case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        return false;
      case Qt::Key_Return: case Qt::Key_Enter:
        if (!p_->completeWithEnter) break;
        p_->complete();
        return true;
      case Qt::Key_Tab:
        if (!p_->completeWithTab) break;
        p_->complete();
        return true;
      case Qt::Key_Escape:
        p_->cancel();
        return true;
      default:
        break;
    }
    QString t = ke->text();
    // complete() hides the list and puts the word in, and the character is forwarded after that.
    // With the list closed, SqlEditor::keyPress() does not complete a second time.
    if (p_->endCharCompletion && t.size() == 1 && t[0].unicode() < 0x80 &&
        p_->endOfTokenChars().find(static_cast<char>(t[0].unicode())) != std::string::npos)
      p_->complete();
    if (forward) forward(ke);
    return true;
  }

private:
  CompletionProposal* p_;
};

}  // namespace

CompletionProposal::CompletionProposal(rtl::Component* owner)
    : rtl::Component(owner), impl_(std::make_unique<Impl>()) {}

CompletionProposal::~CompletionProposal() {
  setEditor(nullptr);
  delete impl_->completer.data();
}

// A key of 0 means that no shortcut is set. The mask leaves Shift, Ctrl and Alt in the comparison,
// so other bits in shift do not spoil the match.
bool CompletionProposal::isShortCut(int vk, ShiftState shift) const {
  return shortCutKey_ != 0 && vk == shortCutKey_ && (shift & (ssShift | ssCtrl | ssAlt)) == shortCutShift_;
}

// Moves the proposal to another editor, or detaches it when e is null. Editor and proposal point
// at each other, so both pointers change together. The completer is bound to the old widget and is
// built anew for the next one.
void CompletionProposal::setEditor(SqlEditor* e) {
  if (e == editor_) return;
  cancel();
  if (editor_) {
    editor_->proposal_ = nullptr;
    editor_->removeFreeNotification(this);
  }
  delete impl_->completer.data();
  impl_->completer = nullptr;
  editor_ = e;
  if (!e) return;
  // An editor holds one proposal. The former one must let go before the next line, because its
  // setEditor(nullptr) resets e->proposal_ to null.
  if (e->proposal_) e->proposal_->setEditor(nullptr);
  e->proposal_ = this;
  e->freeNotification(this);
  QPlainTextEdit* te = plainEditOf(e);
  if (!te) return;
  auto* model = new QStringListModel;
  auto* completer = new QCompleter(model, te);
  // The completer owns the model and, further down, the key filter, so deleting it frees all
  // three.
  model->setParent(completer);
  completer->setWidget(te);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  // The items may come in any order, so QCompleter must not assume a sorted model.
  completer->setModelSorting(QCompleter::UnsortedModel);
  completer->setFilterMode(Qt::MatchStartsWith);
  completer->setMaxVisibleItems(10);
  QObject::connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), completer,
                   [this](const QModelIndex&) { Bridge::guarded([&] { complete(); }); });
  auto* keys = new PopupKeys(this, completer);
  keys->forward = [this, te](QKeyEvent* ke) {
    // sendEvent() delivers before it returns, so a local copy of the event is enough. The list is
    // filtered again because the key may have changed the word before the caret.
    QKeyEvent copy(ke->type(), ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
    QApplication::sendEvent(te, &copy);
    if (active()) refilter();
  };
  completer->popup()->installEventFilter(keys);
  impl_->completer = completer;
  impl_->model = model;
  impl_->filter = keys;
}

void CompletionProposal::notification(rtl::Component* c, rtl::Operation op) {
  rtl::Component::notification(c, op);
  // The editor is going away, so unlike setEditor() this branch makes no calls on it and just
  // drops the pointer and the completer.
  if (op == rtl::opRemove && c == editor_) {
    cancel();
    delete impl_->completer.data();
    impl_->completer = nullptr;
    editor_ = nullptr;
  }
}

void CompletionProposal::triggered() {
  if (!editor_ || impl_->pending) return;
  impl_->pending = true;
  QPlainTextEdit* te = plainEditOf(editor_);
  // Even with a delay of 0 the list opens from the event loop, once the key press has been dealt
  // with. With te as context, Qt drops the call if the widget is destroyed first.
  QTimer::singleShot(useTimer_ ? timerInterval_ : 0, te, [this] {
    impl_->pending = false;
    Bridge::guarded([&] { execute(); });
  });
}

void CompletionProposal::execute() {
  impl_->pending = false;
  if (!editor_ || !impl_->completer) return;
  QPlainTextEdit* te = plainEditOf(editor_);
  if (!te) return;
  QRect caret = te->cursorRect();
  QPoint at = te->viewport()->mapToGlobal(caret.bottomLeft());
  std::string current = editor_->wordBeforeCaret();
  int x = at.x(), y = at.y();
  bool canExecute = true;
  // The items are read after this call, so the handler can still fill them, or refuse through
  // canExecute. editor_ is tested again because the handler may have detached it.
  onExecute(ctCode, this, current, x, y, canExecute);
  if (!canExecute || !editor_) return;
  QStringList list;
  for (int i = 0; i < items_.count(); ++i) list << qs(items_.strings(i));
  impl_->model->setStringList(list);
  impl_->completer->setCompletionPrefix(qs(current));
  if (impl_->completer->completionCount() == 0) {
    cancel();
    return;
  }
  QPoint local = te->viewport()->mapFromGlobal(QPoint(x, y));
  // QCompleter opens the popup under this rectangle and takes its width. Going up by the caret
  // height puts the lower edge at about the requested point.
  QRect r(local.x(), local.y() - caret.height(), 240, caret.height());
  impl_->completer->complete(r);
  impl_->completer->popup()->setCurrentIndex(impl_->completer->completionModel()->index(0, 0));
}

void CompletionProposal::refilter() {
  if (!editor_ || !impl_->completer) return;
  impl_->completer->setCompletionPrefix(qs(editor_->wordBeforeCaret()));
  if (impl_->completer->completionCount() == 0) {
    cancel();
    return;
  }
  // A new prefix changes the rows, so the first one is made current again and Enter or Tab has
  // something to choose.
  impl_->completer->popup()->setCurrentIndex(impl_->completer->completionModel()->index(0, 0));
}

bool CompletionProposal::active() const {
  return impl_->completer && impl_->completer->popup() && impl_->completer->popup()->isVisible();
}

std::vector<std::string> CompletionProposal::shownItems() const {
  std::vector<std::string> out;
  if (!active()) return out;
  QAbstractItemModel* m = impl_->completer->completionModel();
  for (int i = 0; i < m->rowCount(); ++i) out.push_back(ss(m->index(i, 0).data().toString()));
  return out;
}

// -1 stands both for a closed list and for an open one without a current row.
int CompletionProposal::itemIndex() const {
  if (!active()) return -1;
  return impl_->completer->popup()->currentIndex().row();
}

void CompletionProposal::setItemIndex(int i) {
  if (!active()) return;
  impl_->completer->popup()->setCurrentIndex(impl_->completer->completionModel()->index(i, 0));
}

void CompletionProposal::complete() {
  if (!active() || !editor_) return;
  // The choice must be read before cancel(): once the list is hidden, itemIndex() gives -1.
  int row = itemIndex();
  std::string chosen = row >= 0 ? ss(impl_->completer->completionModel()->index(row, 0).data().toString()) : "";
  cancel();
  if (chosen.empty() || editor_->readOnly() || !editor_->dataLink().edit()) return;
  // The word is UTF-8 bytes while the selection counts characters, hence the conversion. In
  // "select emp" with the caret at 10 the word has 3 characters, so the selection starts at 7 and
  // the chosen item replaces "emp".
  int word = static_cast<int>(rtl::utf8::length(editor_->wordBeforeCaret()));
  int caret = editor_->selStart();
  editor_->setSelStart(caret - word);
  editor_->setSelLength(word);
  editor_->setSelText(chosen);
}

void CompletionProposal::cancel() {
  if (impl_->completer && impl_->completer->popup()) impl_->completer->popup()->hide();
}

}  // namespace pf::ui
