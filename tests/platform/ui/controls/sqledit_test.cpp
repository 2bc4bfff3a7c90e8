// Rich editor and SQL editor: text, attributes and search of the rich editor; the SQL scanner's token kinds; the SQL
// editor bound to a memo field; the completion list on the shortcut and after a trigger character.
#include <pf/db/datasource.h>
#include <pf/db/field.h>
#include <pf/db/memtable.h>
#include <pf/ui/richedit.h>
#include <pf/ui/sqledit.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include "test_output.h"

using namespace pf::ui;
namespace db = pf::db;

namespace {

// Drives the rich editor, the SQL line scanner and the data-bound SQL editor through their public
// calls and through typed keys. The base fixture shows a form for each test and destroys it
// afterwards; a derived one adds a one-record memory table, a data source and a focused editor
// bound to the memo field. In the completion tests a proposal is attached to that editor, text is
// loaded through the table, the caret is placed, and keys or direct calls then open, narrow,
// accept or close the list. Scanner tests need no form and carry block-comment state in a flag
// that the caller holds.
struct EditorForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  void SetUp() override {
    form->setBounds(0, 0, 420, 260);
    form->show();
    test::pump();
  }
  void TearDown() override {
    // Destroying the form before the pump lets messages left by its teardown run now and not in
    // the next test.
    form.reset();
    test::pump();
  }
  void savePng(Control& c, const std::string& name) {
    auto bmp = test::renderToBitmap(c);
    // A failed ASSERT in a helper leaves only the helper: the test is marked as failed but carries
    // on after the call.
    ASSERT_TRUE(test::savePng(*bmp, kvz::testing::testOutputDir("platform") + "/" + name + ".png"));
  }
};

}  // namespace

// ---- RichEdit ----------------------------------------------------------------------------------

TEST_F(EditorForm, RichEditKeepsTextLinesAndSelection) {
  auto* r = new RichEdit(form.get());
  r->setParent(form.get());
  r->setText("first line\nsecond line");
  ASSERT_EQ(r->lines().count(), 2);
  EXPECT_EQ(r->lines().strings(1), "second line");
  r->lines().add("third");
  EXPECT_EQ(r->text(), "first line\nsecond line\nthird");
  // Positions count from 0, so offset 6 with length 4 covers "line" in "first line". Replacing it
  // changes the first line only.
  r->setSelStart(6);
  r->setSelLength(4);
  EXPECT_EQ(r->selText(), "line");
  r->setSelText("row");
  EXPECT_EQ(r->lines().strings(0), "first row");
}

TEST_F(EditorForm, RichEditFindsTextByCaseAndWholeWord) {
  auto* r = new RichEdit(form.get());
  r->setParent(form.get());
  r->setText("Alpha alphabet ALPHA");
  // In the searched text "Alpha" starts at 0, "alphabet" at 6 and "ALPHA" at 15. Starting at 1
  // skips the first word, so a plain search finds 6, while a whole-word search passes over
  // "alphabet" and finds 15. A miss gives -1.
  struct Case {
    std::string what;
    int start;
    SearchTypes options;
    int expected;
  };
  for (const Case& c : {Case{"alpha", 0, 0u, 0}, Case{"alpha", 1, 0u, 6}, Case{"alpha", 1, stMatchCase, 6},
                        Case{"ALPHA", 1, stMatchCase, 15}, Case{"alpha", 1, stWholeWord, 15},
                        Case{"beta", 0, 0u, -1}})
    EXPECT_EQ(r->findText(c.what, c.start, -1, c.options), c.expected) << c.what << " from " << c.start;
  // The range of 10 ends before the only exact match at 15, so nothing is found. The -1 in the
  // loop above sets no such limit.
  EXPECT_EQ(r->findText("ALPHA", 0, 10, stMatchCase), -1);
}

TEST_F(EditorForm, RichEditParagraphsAndSelectionCarryAttributes) {
  auto* r = new RichEdit(form.get());
  r->setParent(form.get());
  r->setBounds(8, 8, 400, 120);
  r->addParagraph("Title in red", {pf::rtl::clRed, pf::rtl::clNone, "", 12, fsBold});
  r->addParagraph("plain body text");
  TextAttributes title = r->attributesAt(0);
  EXPECT_EQ(title.color, pf::rtl::clRed);
  EXPECT_TRUE(title.style & fsBold);
  EXPECT_EQ(title.size, 12);
  // The title has 12 characters and the line break counts as one, so the body starts at 13 and
  // position 14 is its second character. The selection of 5 from 13 below covers "plain".
  TextAttributes body = r->attributesAt(14);
  EXPECT_FALSE(body.style & fsBold);
  r->setSelStart(13);
  r->setSelLength(5);
  r->setSelAttributes({pf::rtl::clBlue, pf::rtl::clNone, "", 0, fsItalic});
  EXPECT_EQ(r->attributesAt(14).color, pf::rtl::clBlue);
  EXPECT_TRUE(r->attributesAt(14).style & fsItalic);
  test::pump();
  savePng(*r, "richedit");
}

// ---- SQL scanner -------------------------------------------------------------------------------

TEST(SqlScanner, GivesKeywordsCommentsLiteralsAndNumbers) {
  // The piece is looked up at its first occurrence in the line, and a span must start exactly
  // there with the same length and kind. The quoted case shows that a doubled quote doesn't end
  // the literal and that dashes inside it start no comment; "date" after a dot is no keyword.
  struct Case {
    std::string line, piece;
    SqlToken kind;
  };
  for (const Case& c : {Case{"select a from t", "select", SqlToken::Keyword},
                        Case{"SeLeCt a from t", "from", SqlToken::Keyword},
                        Case{"select t.date from t", "date", SqlToken::Plain},
                        Case{"x := 'it''s -- no comment' ; y", "'it''s -- no comment'", SqlToken::String},
                        Case{"a + 12.5e3 -- the rest", "-- the rest", SqlToken::Comment},
                        Case{"a + 12.5e3 -- the rest", "12.5e3", SqlToken::Number},
                        Case{"begin /* note */ end loop", "/* note */", SqlToken::Comment},
                        Case{"for r in (select 1 from dual) loop", "loop", SqlToken::Keyword},
                        Case{"col_1 x1", "col_1", SqlToken::Plain}}) {
    // Starts afresh for each case, since the scanner both reads and updates it.
    bool inComment = false;
    auto spans = scanSqlLine(c.line, inComment);
    size_t at = c.line.find(c.piece);
    ASSERT_NE(at, std::string::npos);
    // Without this flag a piece that got no span at all would pass, because the checks inside the
    // loop would not run.
    bool found = false;
    for (const auto& s : spans)
      if (s.start == static_cast<int>(at)) {
        EXPECT_EQ(s.length, static_cast<int>(c.piece.size())) << c.line;
        EXPECT_EQ(s.kind, c.kind) << c.line << " / " << c.piece;
        found = true;
      }
    EXPECT_TRUE(found) << c.line << " / " << c.piece;
  }
}

TEST(SqlScanner, BlockCommentRunsOverLines) {
  bool inComment = false;
  auto first = scanSqlLine("select /* open", inComment);
  EXPECT_TRUE(inComment);
  auto second = scanSqlLine("still */ from", inComment);
  EXPECT_FALSE(inComment);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].kind, SqlToken::Comment);
  EXPECT_EQ(second[0].length, 8);
  EXPECT_EQ(second[1].kind, SqlToken::Keyword);
}

// ---- SqlEditor ---------------------------------------------------------------------------------

namespace {
// TearDown destroys the form, and the editor with it, before these members go. The source is
// declared after the table and so is destroyed before it.
struct SqlForm : EditorForm {
  db::MemTable table;
  db::DataSource source;
  SqlEditor* ed = nullptr;
  void SetUp() override {
    // The form must exist and be shown before the editor is created on it and given the focus.
    EditorForm::SetUp();
    table.fieldDefs().add("SQL", db::ftMemo);
    table.fieldDefs().add("NAME", db::ftString, 20);
    table.createDataSet();
    // The stored text has a CR LF break, while the editor is expected to show a bare line feed.
    table.appendRecord({"select a\r\nfrom t", "x"});
    table.first();
    source.setDataSet(&table);
    ed = new SqlEditor(form.get());
    ed->setParent(form.get());
    ed->setBounds(8, 8, 400, 160);
    ed->setDataSource(&source);
    ed->setDataField("SQL");
    ed->setHighlighter(shOracleSql);
    ed->setFocus();
  }
  // The field's value, shown by the editor.
  void Load(const std::string& sql) {
    // Writes through the dataset and not the editor, so the new text reaches the editor by its
    // data link. Tests place the caret after this call, since the text it counts in is replaced
    // here.
    table.edit();
    table.fieldByName("SQL").setAsString(sql);
    table.post();
  }
};
}  // namespace

TEST_F(SqlForm, ShowsTheFieldWithLineFeedsAndColoursIt) {
  EXPECT_EQ(ed->text(), "select a\nfrom t");
  // The arguments are line and then column, both from 0: (1, 0) is the start of "from", and (0, 7)
  // is the "a" after "select ".
  EXPECT_EQ(ed->tokenAt(1, 0), SqlToken::Keyword);
  EXPECT_EQ(ed->tokenAt(0, 7), SqlToken::Plain);
}

TEST_F(SqlForm, TabBecomesSpacesAndStoredLinesLoseTrailingBlanks) {
  Load("");
  // The tab is typed at column 2 and becomes six spaces, which brings "c" to column 8.
  test::typeText(*ed, "ab\tc   ");
  EXPECT_EQ(ed->text(), "ab      c   ");
  EXPECT_EQ(table.state(), db::dsEdit);
  // Typing has only put the table into edit state; this call moves the text into the field. The
  // three blanks at the end, still in the editor's text before it, are dropped from the stored
  // value.
  ed->dataLink().updateRecord();
  EXPECT_EQ(table.fieldByName("SQL").asString(), "ab      c");
}

TEST_F(SqlForm, ShortcutAsksOnExecuteAndShowsTheMatchingItems) {
  auto* p = new CompletionProposal(form.get());
  p->setEditor(ed);
  p->itemList().setText("Select\nSelf\nFrom\nWhere");
  std::string seen;
  int calls = 0;
  p->onExecute = [&](CompletionKind, pf::rtl::Component* sender, std::string& current, int&, int&, bool&) {
    ++calls;
    seen = current;
    EXPECT_EQ(sender, p);
  };
  Load("x se");
  // With the caret at the end, the word before it is "se", which is what the handler receives.
  // Matching ignores case, so it selects "Select" and "Self".
  ed->setSelStart(4);
  test::key(*ed, VK_SPACE, ssCtrl);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, "se");
  ASSERT_TRUE(p->active());
  EXPECT_EQ(p->shownItems(), (std::vector<std::string>{"Select", "Self"}));
  EXPECT_EQ(ed->text(), "x se");
  p->setItemIndex(1);
  // Replaces the typed "se" and doesn't add to it: "x " plus "Self" puts the caret at 6.
  p->complete();
  EXPECT_FALSE(p->active());
  EXPECT_EQ(ed->text(), "x Self");
  EXPECT_EQ(ed->selStart(), 6);
}

TEST_F(SqlForm, TriggerCharacterRefillsTheListOnceTheCharacterIsIn) {
  auto* p = new CompletionProposal(form.get());
  p->setEditor(ed);
  // No delay, so the list can open during the pump that follows the typed dot.
  p->setTimerInterval(0);
  std::string textAtExecute;
  p->onExecute = [&](CompletionKind, pf::rtl::Component*, std::string& current, int&, int&, bool&) {
    // Records the editor's text at the moment of the call, to show that the dot was already in.
    // The word after the dot is still empty, so the refilled list is shown whole.
    textAtExecute = ed->text();
    EXPECT_EQ(current, "");
    p->itemList().clear();
    p->itemList().add("COD");
    p->itemList().add("DEN");
  };
  Load("select a");
  ed->setSelStart(8);
  test::typeText(*ed, ".");
  test::pump();
  EXPECT_EQ(textAtExecute, "select a.");
  ASSERT_TRUE(p->active());
  EXPECT_EQ(p->shownItems(), (std::vector<std::string>{"COD", "DEN"}));
  test::pump();
  savePng(*ed, "sqleditor");
  // No item was chosen, so the first one, "COD", is inserted behind the dot.
  p->complete();
  EXPECT_EQ(ed->text(), "select a.COD");
}

TEST_F(SqlForm, NoListWhenOnExecuteRefusesOrNothingMatchesOrDetached) {
  auto* p = new CompletionProposal(form.get());
  p->setEditor(ed);
  p->itemList().setText("Select\nFrom");
  bool allow = false;
  // The flag is captured by reference, so the second execute sees the changed value without a new
  // handler.
  p->onExecute = [&](CompletionKind, pf::rtl::Component*, std::string&, int&, int&, bool& can) { can = allow; };
  Load("x");
  ed->setSelStart(1);
  p->execute();
  EXPECT_FALSE(p->active());
  allow = true;
  p->execute();
  EXPECT_FALSE(p->active());  // nothing begins with "x"
  p->setEditor(nullptr);
  EXPECT_EQ(ed->proposal(), nullptr);
  int key = VK_SPACE;
  ed->keyDown(key, ssCtrl);
  EXPECT_EQ(key, VK_SPACE);  // no proposal: the shortcut is an ordinary key
}

TEST_F(SqlForm, KeysReachingTheEditorWorkTheOpenList) {
  auto* p = new CompletionProposal(form.get());
  p->setEditor(ed);
  p->itemList().setText("Select\nSelf\nSequence\nFrom");
  Load("x ");
  // The caret stands behind a blank, so there is no word to match and all four items are shown.
  ed->setSelStart(2);
  test::key(*ed, VK_SPACE, ssCtrl);
  ASSERT_EQ(p->shownItems().size(), 4u);
  test::typeText(*ed, "se");  // typing narrows the list
  EXPECT_EQ(p->shownItems(), (std::vector<std::string>{"Select", "Self", "Sequence"}));
  // Two steps down lead from item 0 to 2 and one up goes back to 1, so Return inserts "Self".
  test::key(*ed, VK_DOWN);
  test::key(*ed, VK_DOWN);
  EXPECT_EQ(p->itemIndex(), 2);
  test::key(*ed, VK_UP);
  test::key(*ed, VK_RETURN);
  EXPECT_FALSE(p->active());
  EXPECT_EQ(ed->text(), "x Self");
  // Esc closes the list and leaves the text
  Load("y s");
  ed->setSelStart(3);
  test::key(*ed, VK_SPACE, ssCtrl);
  ASSERT_TRUE(p->active());
  test::key(*ed, VK_ESCAPE);
  EXPECT_FALSE(p->active());
  EXPECT_EQ(ed->text(), "y s");
  // an end-of-token character takes the chosen item and is typed behind it
  test::key(*ed, VK_SPACE, ssCtrl);
  ASSERT_TRUE(p->active());
  // Esc left the caret behind the "s", so the list reopened for that word with "Select" as its
  // first match, and the bracket accepts it.
  EXPECT_EQ(ed->selStart(), 3);
  test::typeText(*ed, "(");
  EXPECT_EQ(ed->text(), "y Select(");
}

TEST_F(EditorForm, TypedPunctuationIsNotTakenForACursorKey) {
  auto* m = new Memo(form.get());
  m->setParent(form.get());
  m->setFocus();
  std::vector<int> keys;
  m->onKeyDown = [&](pf::rtl::Component*, int& key, ShiftState) { keys.push_back(key); };
  // These characters have the same codes as virtual keys: "(" is 0x28 like VK_DOWN, "&" 0x26 like
  // VK_UP, "'" 0x27 like VK_RIGHT, "[" 0x5B like VK_LWIN and "{" 0x7B like VK_F12. A character
  // code passed on as a key code would show up in the recorded list.
  test::typeText(*m, "(&'[{");
  EXPECT_EQ(m->text(), "(&'[{");
  for (int k : keys)
    for (int cursorKey : {VK_DOWN, VK_UP, VK_RIGHT, VK_LWIN, VK_F12}) EXPECT_NE(k, cursorKey);
}
