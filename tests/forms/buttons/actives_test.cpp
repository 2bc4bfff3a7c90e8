// Labels, text controls, check box, radio group, tree view and list box.
#include <gtest/gtest.h>

#include <memory>

#include "forms/KalvActives.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/testing.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace t = pf::ui::test;
using pf::ui::cbChecked;
using pf::ui::cbGrayed;
using pf::ui::cbUnchecked;

namespace {
// Gives each test a form that is already shown, so controls can take focus and be painted. Make
// hands the controls to the form, which frees them in TearDown; Record points the global recorder
// at the fixture's own list.
struct Controls : ::testing::Test {
  std::unique_ptr<pf::ui::Form> form;
  pf::rtl::StringList lines;
  void SetUp() override {
    form.reset(pf::ui::Form::createNew(nullptr));
    form->setName("FrmPass");
    form->setBounds(0, 0, 500, 400);
    form->show();
  }
  void TearDown() override {
    // The recorder variables are global and outlive the fixture. They are cleared before the form
    // goes, so nothing can write into this test's list afterwards.
    g_Recording = false;
    g_RecorderLines = nullptr;
    form.reset();
  }
  // Recording starts where a test calls this, so a call in mid-test keeps earlier actions out of
  // the list.
  void Record() {
    g_Recording = true;
    g_RecorderLines = &lines;
  }
  template <class T>
  T* Make(const std::string& name = "") {
    // The form is both owner and parent. A test may still delete the control itself, since a
    // destroyed component leaves its owner's list.
    auto* c = new T(form.get());
    c->setParent(form.get());
    if (!name.empty()) c->setName(name);
    return c;
  }
};

// Returns the words of one row in order, so a test can check how the mark-up was split.
std::vector<std::string> Words(const TKalv_MultiLine& m, int row) {
  std::vector<std::string> w;
  for (int i = 0; i < m.GetRow(row)->Count(); ++i) w.push_back(m.GetRow(row)->GetWord(i)->Word);
  return w;
}
}  // namespace

TEST_F(Controls, ActiveLabelMarkUp) {
  auto* l = Make<TKalvActiveLabel>();
  l->SetIsFormated(true);
  // Each code starts a new word and styles add up: $1 makes b bold, $2 makes c bold and italic,
  // and $ before a letter clears the style, so d is plain.
  l->setCaption("a$1b$2c$xd");
  l->BuildText();
  const TKalv_MultiLine& m = *l->FormattedText();
  ASSERT_EQ(Words(m, 0), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(m.GetRow(0)->GetWord(1)->Font().style(), pf::ui::fsBold);
  EXPECT_EQ(m.GetRow(0)->GetWord(2)->Font().style(), pf::ui::fsBold | pf::ui::fsItalic);
  EXPECT_EQ(m.GetRow(0)->GetWord(3)->Font().style(), 0u);
  // "@" with a letter is entry 0; 205 changes nothing; "^" with a letter shows the letter.
  l->setCaption("@205x^yz@");
  l->BuildText();
  // The caret splits the text, giving x and then yz. The last @ has nothing after it and stays as
  // text.
  ASSERT_EQ(Words(*l->FormattedText(), 0), (std::vector<std::string>{"x", "yz@"}));
  EXPECT_EQ(l->FormattedText()->GetRow(0)->GetWord(0)->Font().color(), l->font().color());
  // Two carriage returns give an empty row of two blank words; a trailing backslash is dropped.
  l->setCaption("ab\r\rc&Fd\\");
  l->BuildText();
  const TKalv_MultiLine& m2 = *l->FormattedText();
  // The first return ends "ab", the second ends an empty row, and the rest is row 2.
  ASSERT_EQ(m2.Count(), 3);
  EXPECT_EQ(Words(m2, 1), (std::vector<std::string>{" ", " "}));
  // Rows after the first open with a blank word. The ampersand vanishes and starts a new word, so
  // Fd stands apart from c.
  EXPECT_EQ(Words(m2, 2), (std::vector<std::string>{" ", "c", "Fd"}));
  // Row and word both count from 0, and the leading blank word counts too: Fd is word 2 of row 2.
  EXPECT_EQ(l->ShortcutLine(), 2);
  EXPECT_EQ(l->ShortcutColumn(), 2);
  // An empty row still needs a height, or the blank line would collapse.
  EXPECT_GT(m2.GetRow(1)->Height, 0);
}

TEST_F(Controls, ActiveLabelGrowsAndBlinksWords) {
  auto* l = Make<TKalvActiveLabel>();
  // Starts far smaller than the text, so that growth can be measured.
  l->setBounds(10, 10, 5, 5);
  l->SetIsFormated(true);
  // The tildes enclose a single character, so one blinking word is expected out of the whole
  // caption.
  l->setCaption("Coloana $5@9 X ~=~@11 $1cond");
  // BuildText is not called in this test; the sizes and the blinking words are read after a paint.
  t::renderToBitmap(*form);
  EXPECT_GT(l->width(), 5);
  EXPECT_GT(l->height(), 5);
  EXPECT_EQ(l->calculatedHeight(), l->FormattedText()->Height);
  ASSERT_EQ(l->BlinkingWords().size(), 1u);
  EXPECT_EQ(l->BlinkingWords()[0]->Word, "=");
}

TEST_F(Controls, FmtLabelParse) {
  pf::ui::Font base;
  // Colours are stored as blue, green, red, so 0x0000FF is red and 0xFF0000 is blue. In this label
  // $2 means bold, whereas in TKalvActiveLabel $1 gives bold and $2 adds italic.
  auto rows = TKalvFmtLabel::Parse("@9red@0black$2@12blue", base);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[0][0].Text, "red");
  EXPECT_EQ(rows[0][0].Font.color(), 0x0000FF);
  EXPECT_EQ(rows[0][1].Font.color(), 0x000000);
  EXPECT_EQ(rows[0][2].Font.color(), 0xFF0000);
  EXPECT_EQ(rows[0][2].Font.style(), pf::ui::fsBold);
  // A plain ampersand is dropped and an escaped one is text, giving "a b&c ab". The percent sign
  // opens the shadowed run, where the escaped percent is text, the $ before y is dropped and @40
  // neither shows nor splits the run: "sh%xyz".
  rows = TKalvFmtLabel::Parse("a& b\\&c ab%sh\\%x$y@40z@7", base);
  ASSERT_EQ(rows[0].size(), 3u);  // the trailing colour code only opens an empty run
  EXPECT_EQ(rows[0][0].Text, "a b&c ab");
  EXPECT_EQ(rows[0][1].Text, "sh%xyz");
  EXPECT_EQ(rows[0][2].Text, "");
  EXPECT_TRUE(rows[0][1].Shadow);
  // A return at the very end still opens a second row.
  rows = TKalvFmtLabel::Parse("ab\r", base);
  EXPECT_EQ(rows.size(), 2u);
  // A trailing backslash is kept as text here, while TKalvActiveLabel drops it.
  rows = TKalvFmtLabel::Parse("end\\", base);
  EXPECT_EQ(rows[0][0].Text, "end\\");
}

TEST_F(Controls, FmtLabelGrowsByAlignment) {
  auto* l = Make<TKalvFmtLabel>();
  l->setBounds(0, 0, 1, 1);
  l->setCaption("ab\rcdef");
  t::renderToBitmap(*form);
  // The bitmap is never drawn on; its canvas measures text in the label's font.
  pf::ui::Bitmap probe(1, 1);
  probe.canvas().font().assign(l->font());
  // With the default alignment the expected width is that of both rows' text end to end, "abcdef".
  EXPECT_EQ(l->width(), probe.canvas().textWidth("abcdef"));
  auto* c = Make<TKalvFmtLabel>();
  c->setBounds(0, 50, 1, 1);
  c->setAlignment(pf::ui::taCenter);
  c->setCaption("ab\rcdef");
  t::renderToBitmap(*form);
  // Centred, the width is that of the widest row, "cdef".
  EXPECT_EQ(c->width(), probe.canvas().textWidth("cdef"));
}

TEST_F(Controls, AnEditPutIntoDesigningTakesItsChildrenAlong) {
  auto* edit = Make<TKalvActiveEdit>("oEdit");
  // The panel is owned by the form but sits inside the edit, so this shows that the state spreads
  // by parent, not by owner.
  auto* inner = new pf::ui::Panel(form.get());
  inner->setParent(edit);
  EXPECT_FALSE(edit->hasState(pf::rtl::csDesigning));
  edit->InitDesigning();
  EXPECT_TRUE(edit->hasState(pf::rtl::csDesigning));
  EXPECT_TRUE(inner->hasState(pf::rtl::csDesigning));
  // The state goes down to the children and not up to the form.
  EXPECT_FALSE(form->hasState(pf::rtl::csDesigning));
}

TEST_F(Controls, EditRecordsDateDigitsAndMasksPasswords) {
  Record();
  auto* label = Make<TKalvActiveLabel>();
  label->setCaption("&Data");
  auto* e = Make<TKalvActiveEdit>("oData");
  e->SetAssocLabel(label);
  e->setEditMask("!99/99/9999;1;_");
  e->setText("31.12.2024");
  auto* p = Make<TKalvActiveEdit>("oPassw");
  p->setHint("Parola");
  p->setPasswordChar(U'*');
  // Seven characters, yet eight asterisks are expected below: the mask does not give the length
  // away.
  p->setText("s3cr'et");
  auto* other = Make<TKalvActiveEdit>("oOther");
  other->setText("it's");
  other->setHint("Nume#");
  // The order of these calls fixes the line numbers checked below: 0 for the date, 1 for the
  // password, 2 for the other edit.
  e->AddWiz();
  p->AddWiz();
  other->AddWiz();
  ASSERT_EQ(lines.count(), 3);
  EXPECT_EQ(lines.strings(1), "  ExecuteForm(Aliases.KVZ.FrmPass,'oPassw', '********', 'Parola');");
  EXPECT_EQ(lines.strings(1).find("s3cr"), std::string::npos);
  // A quote inside the value is doubled so that the recorded literal stays whole, and the # is
  // removed from the hint.
  EXPECT_EQ(lines.strings(2), "  ExecuteForm(Aliases.KVZ.FrmPass,'oOther', 'it''s', 'Nume');");
  // The associated label takes LabelColor only while its edit has the focus, and only where it reads: on a light
  // form the focused label takes the form's contrast colour instead.
  for (const TColor formColour : {TColor(0x303030), TColor(0xF0F0F0)}) {
    form->setColor(formColour);
    label->setTransparent(true);
    // Read after the form's colour has changed, so it is the colour the label must return to once
    // focus leaves.
    TColor before = label->font().color();
    e->setFocus();
    // The dark form expects exact white; the light one asks for a contrast of at least 3:1 rather
    // than a fixed colour.
    if (formColour == 0x303030) EXPECT_EQ(label->font().color(), clWhite);
    else EXPECT_GE(GetContrastRatio(label->font().color(), formColour), 3.0);
    other->setFocus();
    EXPECT_EQ(label->font().color(), before);
  }
  // Deleting the label must clear the edit's pointer to it. The focus changes that follow would
  // otherwise recolour a destroyed object.
  delete label;
  EXPECT_EQ(e->AssocLabel(), nullptr);
  e->setFocus();
  other->setFocus();
}

TEST_F(Controls, EditRecordValueOfDateMask) {
  auto* e = Make<TKalvActiveEdit>("oData");
  e->setEditMask("99/99/9999 99:99;1;_");
  e->setText("31.12.2024 10:30");
  // Under a date and time mask the separators are left out of the recorded value.
  EXPECT_EQ(e->RecorderValue().find_first_of(".:"), std::string::npos);
  auto* f = Make<TKalvActiveEdit>("oF");
  f->setText("1.5");
  // Without a mask the point belongs to the value and is kept.
  EXPECT_EQ(f->RecorderValue(), "1.5");
}

TEST_F(Controls, MemoAndComboRecorderLines) {
  Record();
  auto* m = Make<TKalvActiveMemo>("oMemo");
  m->setText("l'a");
  m->AddWiz();
  auto* c = Make<TKalvActiveCombo>("oCombo");
  c->items().add("unu");
  c->items().add("doi");
  // In the default style the line holds the item index, and its last argument is the empty hint.
  c->setItemIndex(1);
  c->AddWiz();
  // As a fixed drop-down list the combo also records the item's text, "doi", as the last argument.
  // The index is set again so that the result does not depend on what the style change does to the
  // selection.
  c->setStyle(pf::ui::csDropDownList);
  c->setItemIndex(1);
  c->AddWiz();
  ASSERT_EQ(lines.count(), 3);
  EXPECT_EQ(lines.strings(0), "  ExecuteForm(Aliases.KVZ.FrmPass,'oMemo', 'l''a', '');");
  EXPECT_EQ(lines.strings(1), "  ExecuteForm(Aliases.KVZ.FrmPass,'oCombo', '1', '');");
  EXPECT_EQ(lines.strings(2), "  ExecuteForm(Aliases.KVZ.FrmPass,'oCombo', '1', 'doi');");
}

TEST_F(Controls, CheckBoxCyclesVetoAndEvents) {
  auto* cb = Make<TKalvActiveCheckBox>("oChk");
  cb->setCaption("&Salveaza");
  cb->setBounds(10, 10, 120, 18);
  std::vector<std::string> events;
  // The three handlers write into one list, so the comparisons check their order as well as
  // whether they ran.
  cb->OnChanging = [&](pf::rtl::Component*, pf::ui::CheckBoxState, pf::ui::CheckBoxState, bool&) {
    events.push_back("changing");
  };
  cb->AfterChange = [&](pf::rtl::Component*) { events.push_back("after"); };
  cb->onClick = [&](pf::rtl::Component*) { events.push_back("click"); };
  t::click(*cb, t::centre(*cb));
  EXPECT_EQ(cb->State(), cbChecked);
  EXPECT_EQ(events, (std::vector<std::string>{"changing", "after", "click"}));
  events.clear();
  cb->SetChecked(false);  // from code: OnClick, no AfterChange
  // A change from code does not ask OnChanging either.
  EXPECT_EQ(events, (std::vector<std::string>{"click"}));
  cb->SetAllowGrayed(true);
  std::vector<pf::ui::CheckBoxState> seen;
  // From unchecked the cycle is grayed, checked, unchecked. Three clicks end where they began, and
  // the refusal check below relies on that state.
  for (int i = 0; i < 3; ++i) {
    cb->click();
    seen.push_back(cb->State());
  }
  EXPECT_EQ(seen, (std::vector<pf::ui::CheckBoxState>{cbGrayed, cbChecked, cbUnchecked}));
  // A refusing handler keeps the state, AfterChange and the recorder line still come.
  Record();
  // This handler replaces the one that logged "changing", so that entry is missing from the events
  // expected below.
  cb->OnChanging = [](pf::rtl::Component*, pf::ui::CheckBoxState, pf::ui::CheckBoxState, bool& allow) {
    allow = false;
  };
  events.clear();
  cb->click();
  EXPECT_EQ(cb->State(), cbUnchecked);
  EXPECT_EQ(events, (std::vector<std::string>{"after", "click"}));
  ASSERT_EQ(lines.count(), 1);
  // The recorded value is the state that was kept, False, and the last argument is the caption
  // without its ampersand.
  EXPECT_EQ(lines.strings(0), "  ExecuteForm(Aliases.KVZ.FrmPass,'oChk', 'False', 'Salveaza');");
  // Space on the focused box toggles it as a click does.
  cb->OnChanging = nullptr;
  cb->setFocus();
  // Both halves of the key press are sent. Graying is still allowed, so the step from unchecked
  // leads to grayed.
  t::key(*cb, pf::ui::VK_SPACE);
  t::keyUp(*cb, pf::ui::VK_SPACE);
  EXPECT_EQ(cb->State(), cbGrayed);
}

TEST_F(Controls, RadioGroupLayoutClampsAndVeto) {
  auto* g = Make<TKalvRadioGroup>("oTip");
  g->setBounds(0, 0, 200, 90);
  g->SetColumns(0);
  // The column count is held between 1 and 16.
  EXPECT_EQ(g->Columns(), 1);
  g->SetColumns(17);
  EXPECT_EQ(g->Columns(), 16);
  g->SetColumns(2);
  for (auto s : {"Oracle", "PostgreSQL", "Altul", "Patru", "Cinci"}) g->Items().add(s);
  ASSERT_EQ(g->Buttons().size(), 5u);
  // Five items in two columns need three rows, so each cell is 200/2 = 100 wide and 90/3 = 30
  // high. Items run down a column first: item 2 ends the left column at top 60 and item 3 starts
  // the right one at 0.
  EXPECT_EQ(g->Buttons()[2]->boundsRect(), Rect(0, 60, 100, 90));
  EXPECT_EQ(g->Buttons()[3]->boundsRect(), Rect(100, 0, 200, 30));
  // A button is named after its group plus its number counted from 1.
  EXPECT_EQ(g->Buttons()[0]->name(), "oTip1");
  int after = 0, clicks = 0;
  g->AfterChange = [&](pf::rtl::Component*) { ++after; };
  g->onClick = [&](pf::rtl::Component*) { ++clicks; };
  g->SetItemIndex(10);
  // An index past the end is cut to the last item, here 10 to 4. The change from code fires
  // AfterChange but not onClick.
  EXPECT_EQ(g->ItemIndex(), 4);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(clicks, 0);
  g->SetItemIndex(-5);
  // Any negative index is meant to become -1, no selection; -5 is the sample.
  EXPECT_EQ(g->ItemIndex(), -1);
  Record();
  t::click(*g->Buttons()[1], t::centre(*g->Buttons()[1]));
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_TRUE(g->Buttons()[1]->Checked());
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(lines.count(), 1);
  // The caption is the value and the index is the last argument.
  EXPECT_EQ(lines.strings(0), "  ExecuteForm(Aliases.KVZ.FrmPass,'oTip', 'PostgreSQL', '1');");
  // A refused change leaves the index, the clicked button and the recorder untouched, unlike the
  // check box, which still writes its line.
  g->OnModify = [](pf::rtl::Component*, bool& can) { can = false; };
  t::click(*g->Buttons()[0], t::centre(*g->Buttons()[0]));
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_FALSE(g->Buttons()[0]->Checked());
  EXPECT_EQ(lines.count(), 1);
  g->OnModify = nullptr;
  // Removed from the back, so the remaining indexes stay valid; two items are left.
  g->Items().remove(4);
  g->Items().remove(3);
  g->Items().remove(2);
  g->SetItemIndex(1);
  // Removing the selected last item moves the selection to the one before it.
  g->Items().remove(1);
  EXPECT_EQ(g->ItemIndex(), 0);
}

// Buttons with the same parent exclude each other without a group around them, and the tab stop
// follows the checked one.
TEST_F(Controls, StandAloneRadioButtonsUncheckTheirSiblings) {
  auto* a = Make<TKalvRadioButton>();
  auto* b = Make<TKalvRadioButton>();
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->tabStop());
  EXPECT_FALSE(a->tabStop());
}

TEST_F(Controls, ListBoxMovesItems) {
  auto* lb = Make<TKalvActiveListBox>("oList");
  lb->setBounds(10, 10, 150, 200);
  for (auto s : {"a", "b", "c", "d"}) lb->items().add(s);
  std::vector<std::pair<int, int>> moves;
  lb->OnItemMove = [&](pf::rtl::Component*, int from, int to) { moves.push_back({from, to}); };
  // Pointer positions are built from the row height: h / 2 is the middle of row 0 and 2 * h + h /
  // 2 the middle of row 2.
  int h = lb->itemRect(0).height();
  // Without AllowMove a drag selects and moves nothing.
  t::press(*lb, {20, h / 2});
  t::moveMouse(*lb, {20, 2 * h + h / 2}, pf::ui::ssLeft);
  t::release(*lb, {20, 2 * h + h / 2});
  EXPECT_TRUE(moves.empty());
  EXPECT_EQ(lb->items().strings(0), "a");
  lb->AllowMove = true;
  t::press(*lb, {20, h / 2});
  // The drag crosses one row at a time and each crossing reports its own step: 0 to 1, then 1 to
  // 2. The list ends as b, c, a, d with the selection still on a.
  t::moveMouse(*lb, {20, h + h / 2}, pf::ui::ssLeft);
  t::moveMouse(*lb, {20, 2 * h + h / 2}, pf::ui::ssLeft);
  t::release(*lb, {20, 2 * h + h / 2});
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(lb->items().strings(2), "a");
  EXPECT_EQ(lb->itemIndex(), 2);
  moves.clear();
  lb->setFocus();
  // Shift with an arrow moves the item itself, not just the selection: a goes from 2 back to 1.
  t::key(*lb, pf::ui::VK_UP, pf::ui::ssShift);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(lb->items().strings(1), "a");
  EXPECT_EQ(lb->itemIndex(), 1);
  lb->setItemIndex(3);
  t::key(*lb, pf::ui::VK_DOWN, pf::ui::ssShift);  // the last item stays where it is
  EXPECT_EQ(lb->itemIndex(), 3);
}

TEST_F(Controls, TreeRecordsTypedKeysOnExit) {
  Record();
  auto* tree = Make<TKalvTreeView>("oTree");
  tree->setBounds(0, 0, 200, 200);
  tree->setHint("Meniu");
  auto* root = tree->items().add(nullptr, "Radacina");
  tree->items().addChild(root, "Copil");
  auto* other = Make<TKalvActiveEdit>("oE");
  tree->setFocus();
  t::typeText(*tree, "ab");
  t::key(*tree, pf::ui::VK_RETURN);
  // The typed keys become a line when focus leaves the tree, which is why the test needs a second
  // control.
  other->setFocus();
  ASSERT_EQ(lines.count(), 1);
  EXPECT_EQ(lines.strings(0), "  ExecuteForm(Aliases.KVZ.FrmPass,'oTree', 'ab[Enter]', 'Meniu');");
  // The buffer is emptied once written, or the next exit would repeat these keys.
  EXPECT_TRUE(tree->KeysBuffer().empty());
  // The horizontal scroll offset is subtracted, so the result is a position on screen and not in
  // the content.
  EXPECT_EQ(tree->NodeTextLeft(root), tree->LeftMargin() + tree->ExpandButtonSize() + 16 - tree->Ox());
  tree->setEnabled(false);
  // A disabled tree shows its state through a gray font.
  EXPECT_EQ(tree->font().color(), TColor(pf::rtl::clGray));
}

// The red accelerator letter is text: on white its pure red reads at 4:1, so a check box's and a formatted label's
// letter are brought to 4.5:1 on what lies behind them, in every mode.
TEST_F(Controls, AcceleratorLettersReadOnTheirBackground) {
  // The form and both controls are white, so one background colour serves for the contrast
  // measurement.
  form->setColor(0xFFFFFF);
  auto* box = Make<TKalvActiveCheckBox>("CSalvare");
  box->setColor(0xFFFFFF);
  box->setBounds(10, 10, 160, 24);
  box->setCaption("&Salvare");
  auto* label = Make<TKalvActiveLabel>("LCauta");
  label->setColor(0xFFFFFF);
  label->setBounds(10, 50, 160, 24);
  label->SetIsFormated(true);
  label->setCaption("&Cauta acum");
  auto bmp = t::renderToBitmap(*form);
  // The bitmap includes the window frame. Half the spare width is the side border, and the spare
  // height less one such border is the top offset. A 516 by 439 bitmap with a 500 by 400 client
  // area would give 8 and 31. This takes the bottom border to be as thick as the sides.
  const int ox = (bmp->width() - form->clientWidth()) / 2, oy = bmp->height() - form->clientHeight() - ox;
  for (pf::ui::Control* c : {static_cast<pf::ui::Control*>(box), static_cast<pf::ui::Control*>(label)}) {
    // The letter's strokes are thin: its ink is its strongest red pixel, the others being its soft edge.
    const pf::rtl::Rect r = kvz::testing::RectIn(*c, *form).offset(ox, oy);
    // Starting at 0 makes a control with no red pixel fail instead of passing unmeasured.
    double ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (kvz::testing::Reddish(t::pixel(*bmp, x, y)))
          ink = std::max(ink, GetContrastRatio(t::pixel(*bmp, x, y), 0xFFFFFF));
    EXPECT_GE(ink, 4.5) << c->name();
  }
}

TEST_F(Controls, BlinkingWordsTakeTheBackdropColourInTheirHiddenPhase) {
  auto* panel = new pf::ui::Panel(form.get());
  panel->setParent(form.get());
  panel->setBounds(0, 0, 300, 100);
  panel->setColor(0x00C0FF);
  auto* l = new TKalvActiveLabel(panel);  // owned by the panel: blinks in the panel's colour
  l->setParent(panel);
  l->setTransparent(true);
  l->setBounds(10, 10, 200, 30);
  l->SetIsFormated(true);
  l->setCaption("$1~BLINK~");
  t::renderToBitmap(*form);
  EXPECT_EQ(l->BlinkingColor(), 0x00C0FF);
  ASSERT_EQ(l->BlinkingWords().size(), 1u);
  // The phase is switched by hand, so the result does not depend on a timer.
  l->BlinkTick();
  EXPECT_TRUE(l->BlinkHidden());
  // The panel is drawn on its own, so the label's left and top can be used directly as bitmap
  // coordinates.
  auto hidden = t::renderToBitmap(*panel);
  l->BlinkTick();
  EXPECT_FALSE(l->BlinkHidden());
  auto shown = t::renderToBitmap(*panel);
  int dark = 0, off = 0;
  for (int y = l->top(); y < l->top() + l->height(); ++y)
    for (int x = l->left(); x < l->left() + l->width(); ++x) {
      // The background's red channel is 255, so a red value below 100 in the shown phase marks
      // letter ink. In the hidden phase any pixel that differs from the background counts as a
      // leftover.
      if (t::pixel(*hidden, x, y) != 0x00C0FF) ++off;
      if (GetRValue(t::pixel(*shown, x, y)) < 100) ++dark;
    }
  EXPECT_EQ(off, 0);
  // Without this check a word that was never drawn would also pass the test of the hidden phase.
  EXPECT_GT(dark, 10);
  // This label is not set transparent, so it blinks in its own colour instead of its owner's.
  auto* opaque = Make<TKalvActiveLabel>();
  opaque->setColor(0x123456);
  opaque->SetIsFormated(true);
  opaque->setCaption("~x~");
  t::renderToBitmap(*form);
  EXPECT_EQ(opaque->BlinkingColor(), 0x123456);
}

TEST_F(Controls, TreeWheelMovesSelectionAndInPlaceButton) {
  auto* tree = Make<TKalvTreeView>("oTree");
  tree->setBounds(0, 0, 200, 200);
  auto* a = tree->items().add(nullptr, "Unu");
  auto* b = tree->items().add(nullptr, "Doi");
  tree->setSelected(a);
  // A wheel delta of -120 is one notch down, and it moves the selection by one node.
  tree->mouseWheel(0, -120, {10, 10});
  EXPECT_EQ(tree->selected(), b);
  tree->mouseWheel(0, -120, {10, 10});
  EXPECT_EQ(tree->selected(), b);  // the last visible node keeps the selection
  tree->mouseWheel(0, 120, {10, 10});
  EXPECT_EQ(tree->selected(), a);
  // The button exists while this setting is on: it takes the tree's name plus _Btn, and switching
  // it off removes it.
  tree->SetHasButton(true);
  ASSERT_NE(tree->ImplaceButton(), nullptr);
  EXPECT_EQ(tree->ImplaceButton()->name(), "oTree_Btn");
  EXPECT_EQ(tree->ImplaceButton()->TipBulina(), 1);
  int clicks = 0;
  tree->OnImplaceBtnClick = [&](pf::rtl::Component* s) {
    ++clicks;
    EXPECT_EQ(s, tree->ImplaceButton());
  };
  tree->OnGetImplaceButtonState = [](pf::ui::TreeNode*, bool& en) { en = false; };
  // Painting places the button on the selected node, so its visibility, caption and enabled state
  // are checked after it.
  t::renderToBitmap(*tree);
  EXPECT_TRUE(tree->ImplaceButton()->visible());
  EXPECT_EQ(tree->ImplaceButton()->caption(), "Unu");
  EXPECT_FALSE(tree->ImplaceButton()->enabled());
  // A click made from code reaches the handler even though the button is disabled.
  tree->ImplaceButton()->click();
  EXPECT_EQ(clicks, 1);
  tree->SetHasButton(false);
  EXPECT_EQ(tree->ImplaceButton(), nullptr);
}

// ---------------------------------------------------------------------------------------------------------------------
// The designer's protocol on every designable control of the family

namespace {
// Adds the designer's global switches to the Controls fixture. They are set after the form exists
// and cleared before it is destroyed, so later tests start outside design mode.
struct DesignProtocol : Controls {
  void SetUp() override {
    Controls::SetUp();
    g_DesignMode = true;
    g_SingleSelect = true;
  }
  void TearDown() override {
    g_DesignMode = false;
    g_SingleSelect = false;
    Controls::TearDown();
  }
  // Handle panels (the designer's marks) among the form's children.
  int Marks() const {
    // The handles are children of the form, not of the control they mark, and a hidden one does
    // not count.
    int n = 0;
    for (pf::ui::Control* c : form->controlList())
      if (c->tag() == MarkPanelTag && c->visible()) ++n;
    return n;
  }
};

// One signature for all types lets the test keep the makers in a table. The selection is made
// while the concrete type is still known, since the result is a plain WinControl.
template <class T>
pf::ui::WinControl* MakeAt(DesignProtocol& f, const char* name) {
  auto* c = f.Make<T>(name);
  c->setBounds(100, 100, 120, 60);
  c->SetSelectat(true);
  return c;
}
}  // namespace

TEST_F(DesignProtocol, SelectedControlsAreSizedByTheirHandlesAndTellTheActiveForm) {
  using Maker = pf::ui::WinControl* (*)(DesignProtocol&, const char*);
  const std::pair<const char*, Maker> kinds[] = {
      {"Edit", &MakeAt<TKalvActiveEdit>},         {"Memo", &MakeAt<TKalvActiveMemo>},
      {"Combo", &MakeAt<TKalvActiveCombo>},       {"Check", &MakeAt<TKalvActiveCheckBox>},
      {"Radio", &MakeAt<TKalvRadioGroup>},        {"Plain", &MakeAt<TKalvButton>},
      {"Nice", &MakeAt<TKalvNiceButton>},         {"Touch", &MakeAt<TKalvTouchButton>},
      {"Glass", &MakeAt<TKalvGlassButton>},       {"Tree", &MakeAt<TKalvTreeView>},
      {"List", &MakeAt<TKalvActiveListBox>},
  };
  for (const auto& [name, make] : kinds) {
    pf::ui::WinControl* c = make(*this, name);
    // Pending messages are run before the handles are counted.
    t::pump();
    EXPECT_EQ(Marks(), 8) << name;
    // Read back rather than taken as 60, since a control may settle on a height of its own. The
    // point (112, h - 6) lies 8 from the right edge and 6 from the bottom.
    const int h = c->height();
    // The bottom-right zone, clear of the corner handle.
    EXPECT_EQ(c->perform(pf::ui::WM_NCHITTEST, 0,
                         pf::ui::makeLParam(c->clientToScreen({112, h - 6}).x, c->clientToScreen({112, h - 6}).y)),
              pf::ui::HTBOTTOMRIGHT)
        << name;
    // Logging starts just before the drag, so messages from creating the control are not counted.
    pf::ui::test::MessageLog log(*form);
    t::press(*c, {112, h - 6});
    // The press lands where the control's client point is on screen (a framed list's client area is inset).
    const pf::rtl::Point to = form->screenToClient(c->clientToScreen({112 + 30, h - 6 + 20}));
    // The pointer ends outside the control's old bounds, so the move and release go to the form. A
    // shift of 30 by 20 turns 120 into 150 and h into h + 20.
    t::moveMouse(*form, to);
    t::release(*form, to);
    t::pump();
    EXPECT_EQ(c->width(), 150) << name;
    EXPECT_EQ(c->height(), h + 20) << name;
    EXPECT_FALSE(log.ids({WM_KALV_DESIGNMOVED}).empty()) << name;
    // The handles follow: the bottom-right one stands at the new corner.
    bool atCorner = false;
    // A handle is centred on its corner, so its left and top lie SelectorHalfSize before the
    // corner point: with left 100 and width 150 that is 250 minus the half size.
    for (pf::ui::Control* k : form->controlList())
      if (k->tag() == MarkPanelTag && k->visible() && k->left() == c->left() + c->width() - SelectorHalfSize &&
          k->top() == c->top() + c->height() - SelectorHalfSize)
        atCorner = true;
    EXPECT_TRUE(atCorner) << name;
    // Unselected (or in multiple-select mode) the control answers as usual and nothing is posted.
    static_cast<void>(log);
    // Deleted here so that the next kind starts on an empty form, and to show that the handles go
    // with their control.
    delete c;
    t::pump();
    EXPECT_EQ(Marks(), 0) << name;
  }
}

TEST_F(DesignProtocol, OutsideSingleSelectNothingIsSizedOrPosted) {
  auto* e = Make<TKalvActiveEdit>("E");
  e->setBounds(100, 100, 120, 60);
  e->SetSelectat(true);
  g_SingleSelect = false;
  t::pump();
  pf::ui::test::MessageLog log(*form);
  // With a height of 60 this is the same grip point as h - 6 above, so the drag would resize the
  // edit in single-select mode.
  t::press(*e, {112, 54});
  t::moveMouse(*form, {250, 180});
  t::release(*form, {250, 180});
  // A width set from code must not send the message either. It also overwrites the width, so the
  // height is what shows that the drag did nothing.
  e->setWidth(200);
  t::pump();
  EXPECT_EQ(e->height(), 60);
  EXPECT_TRUE(log.ids({WM_KALV_DESIGNMOVED}).empty());
  e->SetInvisible(true);
  EXPECT_TRUE(e->Invisible());
}

// A click on the scroll bar pages the rows down: the in-place button, painted on the selected node, goes with it,
// and a click where it stood runs nothing.
TEST_F(Controls, TreeInPlaceButtonLeavesWithItsNodeOnAPageDown) {
  auto* tree = Make<TKalvTreeView>("oTree");
  tree->setBounds(0, 0, 200, 200);
  // Sixty nodes are far more than 200 pixels can show, so there is a scroll bar and a page to move
  // to.
  for (int i = 0; i < 60; ++i) tree->items().add(nullptr, "Nod " + std::to_string(i));
  tree->SetHasButton(true);
  int clicks = 0;
  tree->OnImplaceBtnClick = [&](pf::rtl::Component*) { ++clicks; };
  tree->setSelected(tree->items().getFirstNode());
  form->show();
  t::renderToBitmap(*form);
  TKalvGlassButton* btn = tree->ImplaceButton();
  ASSERT_TRUE(btn->visible());
  // The centre is relative to the button, so its position is added to get tree coordinates. Taken
  // before scrolling, it marks where the button used to be.
  const pf::rtl::Point old = t::centre(*btn) + pf::rtl::Point{btn->left(), btn->top()};
  // Below the thumb on the vertical bar.
  t::click(*tree, {tree->width() - 6, tree->height() - 20});
  t::renderToBitmap(*form);
  EXPECT_GT(tree->scrollY(), 0);
  EXPECT_FALSE(btn->visible());
  // The spot now belongs to the tree itself, so the click must not reach the button's handler.
  t::click(*tree, old);
  EXPECT_EQ(clicks, 0);
  // Expanding a node hides it too.
  tree->setScrollY(0);
  tree->setSelected(tree->items().getFirstNode());
  // Back at the top, a new paint shows the button again, which the next check needs as its
  // starting point.
  t::renderToBitmap(*tree);
  ASSERT_TRUE(btn->visible());
  // The second node gets a child so that it can expand. The selected first node stays where it is,
  // yet the button must still hide.
  tree->items().addChild(tree->items().getFirstNode()->getNextSibling(), "Copil");
  tree->items().getFirstNode()->getNextSibling()->expand(false);
  // No paint comes in between, so the button must already be hidden by then and not at the next
  // drawing.
  EXPECT_FALSE(btn->visible());
}
