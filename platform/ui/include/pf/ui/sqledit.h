#pragma once
// The SQL editor: a data-aware memo that colours Oracle SQL and PL/SQL (keywords, comments, literals, numbers),
// turns tabs into spaces, stores its lines without trailing blanks, and offers a completion list. The completion
// proposal is a component of its own: the editor it is attached to shows its list on the shortcut (Ctrl+Space) or a
// moment after a trigger character was typed; before that the proposal's OnExecute may refill the list.

#include <pf/ui/dbctrls.h>

#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

// ---- highlighting ------------------------------------------------------------------------------

enum class SqlToken { Plain, Keyword, Comment, String, Number };

struct SqlTokenSpan {
  int start = 0;   // byte offset in the line
  int length = 0;  // bytes
  SqlToken kind = SqlToken::Plain;
};

// Scans one line of Oracle SQL or PL/SQL. inComment carries a block comment that is still open from the previous
// line in and out. Quoted identifiers and whitespace give no span.
std::vector<SqlTokenSpan> scanSqlLine(const std::string& line, bool& inComment);
// A reserved word or keyword of Oracle SQL and PL/SQL (any letter case).
bool isSqlKeyword(const std::string& word);

enum SqlHighlight { shNone, shOracleSql };

class CompletionProposal;

// ---- SqlEditor ---------------------------------------------------------------------------------

class SqlEditor : public DBMemo {
public:
  explicit SqlEditor(rtl::Component* owner);
  ~SqlEditor() override;
  std::string className() const override { return "TDBSynEdit"; }

  SqlHighlight highlighter() const { return highlight_; }
  void setHighlighter(SqlHighlight h);
  // The colouring of a character (line and column from 0, column in bytes), as the highlighter gives it.
  SqlToken tokenAt(int line, int column) const;

  // A Tab inserts spaces up to the next multiple of tabWidth.
  bool tabsToSpaces() const { return tabsToSpaces_; }
  void setTabsToSpaces(bool v) { tabsToSpaces_ = v; }
  int tabWidth() const { return tabWidth_; }
  void setTabWidth(int v) { tabWidth_ = v > 0 ? v : 1; }
  // The lines go to the field without their trailing blanks.
  bool trimTrailingSpaces() const { return trimTrailing_; }
  void setTrimTrailingSpaces(bool v) { trimTrailing_ = v; }

  // The proposal attached to this editor (set through CompletionProposal::setEditor), or nullptr.
  CompletionProposal* proposal() const { return proposal_; }

  // The text between the caret and the start of the word it ends (letters, digits, "_", "$", "#").
  std::string wordBeforeCaret() const;

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;

protected:
  void change() override;
  void dataChange() override;
  void updateData() override;

private:
  friend class CompletionProposal;
  struct Impl;
  std::unique_ptr<Impl> sql_;
  SqlHighlight highlight_ = shNone;
  bool tabsToSpaces_ = true;
  int tabWidth_ = 8;
  bool trimTrailing_ = true;
  CompletionProposal* proposal_ = nullptr;
};

// ---- CompletionProposal ------------------------------------------------------------------------

enum CompletionKind : int { ctCode, ctHint, ctParams };

// Kind, sender, the word being completed, the list's screen position, and whether the list may show.
using CompletionExecuteEvent = rtl::Event<CompletionKind, rtl::Component*, std::string&, int&, int&, bool&>;

class CompletionProposal : public rtl::Component {
public:
  explicit CompletionProposal(rtl::Component* owner);
  ~CompletionProposal() override;
  std::string className() const override { return "TSynCompletionProposal"; }

  // The texts offered (and inserted); a second list the owner may keep texts in.
  rtl::StringList& itemList() { return items_; }
  rtl::StringList& insertList() { return insertItems_; }

  SqlEditor* editor() const { return editor_; }
  // Attaches to an editor (nullptr detaches); an editor holds at most one proposal.
  void setEditor(SqlEditor* e);

  const std::string& triggerChars() const { return triggerChars_; }
  void setTriggerChars(const std::string& s) { triggerChars_ = s; }
  const std::string& endOfTokenChars() const { return endOfTokenChars_; }
  void setEndOfTokenChars(const std::string& s) { endOfTokenChars_ = s; }
  // Milliseconds between a trigger character and the list; 0 shows it as soon as the character is in.
  int timerInterval() const { return timerInterval_; }
  void setTimerInterval(int ms) { timerInterval_ = ms < 0 ? 0 : ms; }
  bool useTimer() const { return useTimer_; }
  void setUseTimer(bool v) { useTimer_ = v; }
  // The key that shows the list (default Ctrl+Space).
  void setShortCut(int vk, ShiftState shift) {
    shortCutKey_ = vk;
    shortCutShift_ = shift;
  }
  bool isShortCut(int vk, ShiftState shift) const;
  bool completeWithTab = true;
  bool completeWithEnter = true;
  bool endCharCompletion = true;

  // Asks OnExecute and shows the list under the caret (what the shortcut does).
  void execute();
  bool active() const;
  // The items the list shows now: those of itemList that begin with the word being completed (any case).
  std::vector<std::string> shownItems() const;
  int itemIndex() const;
  void setItemIndex(int i);
  // Puts the chosen item in place of the word before the caret and closes the list.
  void complete();
  void cancel();

  CompletionExecuteEvent onExecute;

protected:
  void notification(rtl::Component* c, rtl::Operation op) override;

private:
  friend class SqlEditor;
  // A trigger character was typed: show the list once it is in the text.
  void triggered();
  void refilter();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  rtl::StringList items_, insertItems_;
  SqlEditor* editor_ = nullptr;
  std::string triggerChars_ = ".";
  std::string endOfTokenChars_ = "()[]. ";
  int timerInterval_ = 100;
  bool useTimer_ = true;
  int shortCutKey_ = VK_SPACE;
  ShiftState shortCutShift_ = ssCtrl;
};

}  // namespace pf::ui
