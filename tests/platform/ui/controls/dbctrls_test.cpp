// Data-aware editor, memo and combo box over a memory table; keys sent to controls as typed input.
#include <pf/db/datasource.h>
#include <pf/db/field.h>
#include <pf/db/memtable.h>
#include <pf/ui/clipbrd.h>
#include <pf/ui/dbctrls.h>
#include <pf/ui/dialogs.h>
#include <pf/ui/calendars.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include "test_output.h"

#include <string>
#include <vector>

using namespace pf::ui;
namespace db = pf::db;

namespace {
struct DataForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  db::MemTable table;
  db::DataSource source;
  void SetUp() override {
    table.fieldDefs().add("NAME", db::ftString, 20);
    table.fieldDefs().add("QTY", db::ftInteger);
    table.fieldDefs().add("NOTE", db::ftMemo);
    table.fieldDefs().add("TITLE", db::ftString, 40);
    table.createDataSet();
    table.appendRecord({"alpha", 5, "first line"});
    table.appendRecord({"beta", 7, "second"});
    table.first();
    source.setDataSet(&table);
    form->setBounds(0, 0, 300, 200);
    form->show();
    test::pump();
  }
  void TearDown() override {
    form.reset();
    test::pump();
  }
  template <class C>
  C* make(const std::string& fieldName) {
    auto* c = new C(form.get());
    c->setParent(form.get());
    c->setDataSource(&source);
    c->setDataField(fieldName);
    return c;
  }
};
}  // namespace

TEST_F(DataForm, EditShowsTheFieldAndFollowsTheRecord) {
  auto* e = make<DBEdit>("NAME");
  EXPECT_EQ(e->text(), "alpha");
  table.next();
  EXPECT_EQ(e->text(), "beta");
}

TEST_F(DataForm, TypingEditsThroughTheLinkAndLeavingStores) {
  auto* e = make<DBEdit>("NAME");
  auto* other = make<DBEdit>("QTY");
  e->setFocus();
  e->selectAll();
  test::typeText(*e, "gamma");
  EXPECT_EQ(table.state(), db::dsEdit);
  other->setFocus();
  EXPECT_EQ(table.fieldByName("NAME").asString(), "gamma");
  table.post();
  EXPECT_EQ(table.fieldByName("NAME").asString(), "gamma");
}

TEST_F(DataForm, EscPutsTheFieldValueBack) {
  auto* e = make<DBEdit>("NAME");
  e->setFocus();
  e->selectAll();
  test::typeText(*e, "zz");
  test::key(*e, VK_ESCAPE);
  EXPECT_EQ(e->text(), "alpha");
}

TEST_F(DataForm, ReadOnlyFieldRefusesTyping) {
  table.fieldByName("NAME").setReadOnly(true);
  auto* e = make<DBEdit>("NAME");
  e->setFocus();
  test::typeText(*e, "x");
  EXPECT_EQ(e->text(), "alpha");
  EXPECT_EQ(table.state(), db::dsBrowse);
}

TEST_F(DataForm, IntegerFieldRefusesLetters) {
  auto* e = make<DBEdit>("QTY");
  e->setFocus();
  e->selectAll();
  test::typeText(*e, "4x2");
  EXPECT_EQ(e->text(), "42");
}

TEST_F(DataForm, RefusedValueRaisesOnStoreAndKeepsTheField) {
  auto* e = make<DBEdit>("QTY");
  e->setFocus();
  e->dataLink().edit();
  e->setText("12345678901234567890");
  EXPECT_ANY_THROW(e->dataLink().updateRecord());
  EXPECT_EQ(table.fieldByName("QTY").asInteger(), 5);
}

TEST_F(DataForm, DataLinkQueryAnswersTheLink) {
  auto* e = make<DBEdit>("NAME");
  auto* m = make<DBMemo>("NOTE");
  auto* c = make<DBComboBox>("NAME");
  EXPECT_EQ(controlDataLink(*e), &e->dataLink());
  EXPECT_EQ(controlDataLink(*m), &m->dataLink());
  EXPECT_EQ(controlDataLink(*c), &c->dataLink());
  EXPECT_EQ(controlDataLink(*form), nullptr);
}

TEST_F(DataForm, MemoStoresItsText) {
  auto* m = make<DBMemo>("NOTE");
  EXPECT_EQ(m->text(), "first line");
  m->setFocus();
  test::typeText(*m, "!");
  m->dataLink().updateRecord();
  EXPECT_NE(table.fieldByName("NOTE").asString().find('!'), std::string::npos);
}

TEST_F(DataForm, ComboShowsAndStoresTheChosenItem) {
  auto* c = make<DBComboBox>("NAME");
  c->setStyle(csDropDownList);
  c->items().add("alpha");
  c->items().add("beta");
  c->items().add("gamma");
  c->dataLink().reset();
  EXPECT_EQ(c->itemIndex(), 0);
  table.next();
  EXPECT_EQ(c->comboText(), "beta");
  c->dataLink().edit();
  c->setItemIndex(2);
  c->dataLink().modify();
  c->dataLink().updateRecord();
  EXPECT_EQ(table.fieldByName("NAME").asString(), "gamma");
}

// An edit and an editable combo rebound from a 20-character field to a 40-character one take 35 characters, typed or
// pasted, and no more than 40 of 45: the limit follows the field, holds for a paste as for keys, and a tighter one
// of the control's own stays.
TEST_F(DataForm, TheTextLimitFollowsTheBoundField) {
  auto* e = make<DBEdit>("NAME");
  auto* c = make<DBComboBox>("NAME");
  auto* other = make<DBEdit>("QTY");
  c->setStyle(csDropDown);
  struct Case {
    int own;
    bool paste;
    int entered;
    std::size_t kept;
  } cases[] = {{0, false, 35, 35}, {10, false, 35, 10}, {0, true, 35, 35}, {0, true, 45, 40}, {10, true, 35, 10}};
  for (const Case& k : cases) {
    for (WinControl* control : {static_cast<WinControl*>(e), static_cast<WinControl*>(c)}) {
      SCOPED_TRACE(std::string(control == e ? "edit" : "combo") + " own " + std::to_string(k.own) +
                   (k.paste ? " pasted " : " typed ") + std::to_string(k.entered));
      if (table.state() != db::dsBrowse) table.cancel();
      if (control == e) {
        e->setDataField("");
        e->setMaxLength(k.own);
        e->setDataField("NAME");
        e->setDataField("TITLE");
      } else {
        c->setDataField("");
        c->setMaxLength(k.own);
        c->setDataField("NAME");
        c->setDataField("TITLE");
      }
      test::pump();
      control->setFocus();
      test::pump();
      if (k.paste) {
        clipboard().setAsText(std::string(std::size_t(k.entered), 'x'));
        test::key(*control, 'V', ssCtrl);
      } else {
        for (int i = 0; i < k.entered; ++i) test::typeText(*control, "x");
      }
      test::pump();
      EXPECT_EQ(control == e ? e->text() : c->text(), std::string(k.kept, 'x'));
      other->setFocus();
      test::pump();
      EXPECT_EQ(table.fieldByName("TITLE").asString(), std::string(k.kept, 'x'));
      table.cancel();
    }
  }
}

namespace {
struct RewritingCombo : DBComboBox {
  using DBComboBox::DBComboBox;
  std::vector<std::string> seen;
  void insertingItem(std::string& text) override {
    seen.push_back(text);
    text = "<" + text + ">";
  }
};
}  // namespace

TEST_F(DataForm, ComboItemAdditionsCanBeIntercepted) {
  auto* c = make<RewritingCombo>("NAME");
  c->items().add("1==Da");
  c->items().insert(0, "2==Nu");
  EXPECT_EQ(c->seen, (std::vector<std::string>{"1==Da", "2==Nu"}));
  EXPECT_EQ(c->items()[0], "<2==Nu>");
  EXPECT_EQ(c->items()[1], "<1==Da>");
}

TEST_F(DataForm, CharactersSentToANativeEditorArriveAsTyped) {
  auto* target = new Edit(form.get());
  target->setParent(form.get());
  auto* other = new Edit(form.get());
  other->setParent(form.get());
  other->setFocus();
  std::string pressed;
  target->onKeyPress = [&](pf::rtl::Component*, char32_t& ch) { pressed.push_back(static_cast<char>(ch)); };
  for (char ch : std::string("ab1")) sendKeyMessage(*target, WM_CHAR, ch);
  EXPECT_EQ(target->text(), "ab1");
  EXPECT_EQ(pressed, "ab1");
  EXPECT_EQ(other->text(), "");
  sendKeyMessage(*target, WM_KEYDOWN, VK_HOME);
  sendKeyMessage(*target, WM_CHAR, 'X');
  EXPECT_EQ(target->text(), "Xab1");
}

// ---- check list box, calendars, drag and drop ---------------------------------------------------------------------

#include <pf/ui/calendars.h>
#include <pf/ui/checklst.h>

TEST_F(DataForm, CheckListTicksFollowTheirItems) {
  auto* l = new CheckListBox(form.get());
  l->setParent(form.get());
  l->setBounds(0, 0, 150, 100);
  int object = 7;
  l->items().add("a");
  l->items().addObject("b", &object);
  l->items().add("c");
  l->setChecked(1, true);
  l->items().insert(0, "z");
  EXPECT_TRUE(l->checked(2));
  EXPECT_EQ(l->items().objects(2), &object);
  l->items().remove(1);
  EXPECT_TRUE(l->checked(1));
  EXPECT_FALSE(l->checked(0));
  int clicks = 0;
  l->onClickCheck = [&](pf::rtl::Component*) { ++clicks; };
  const Rect r = l->itemRect(2);
  test::click(*l, {r.left + 6, r.top + r.height() / 2});
  EXPECT_TRUE(l->checked(2));
  EXPECT_EQ(clicks, 1);
  test::click(*l, {r.left + 60, r.top + r.height() / 2});
  EXPECT_TRUE(l->checked(2));
  EXPECT_EQ(l->itemIndex(), 2);
}

TEST_F(DataForm, DragFromOneListToAnother) {
  auto* a = new ListBox(form.get());
  a->setParent(form.get());
  a->setBounds(0, 0, 100, 100);
  a->items().add("one");
  a->setDragMode(dmAutomatic);
  auto* b = new ListBox(form.get());
  b->setParent(form.get());
  b->setBounds(150, 0, 100, 100);
  std::vector<std::string> seen;
  b->onDragOver = [&](pf::rtl::Component*, pf::rtl::Component* src, int, int, DragState st, bool& accept) {
    seen.push_back(std::string(src == a ? "a" : "?") + (st == dsDragEnter ? "enter" : "move"));
    accept = true;
  };
  b->onDragDrop = [&](pf::rtl::Component*, pf::rtl::Component* src, int x, int y) {
    seen.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (src == a ? " from a" : ""));
  };
  a->onEndDrag = [&](pf::rtl::Component*, pf::rtl::Component* target, int, int) {
    seen.push_back(target == b ? "end on b" : "end nowhere");
  };
  test::press(*a, {10, 5});
  test::moveMouse(*a, {12, 6});  // below the threshold: still a click
  EXPECT_FALSE(a->dragging());
  test::moveMouse(*b, {20, 10});
  EXPECT_TRUE(a->dragging());
  test::moveMouse(*b, {22, 12});
  test::release(*b, {22, 12});
  EXPECT_EQ(seen, (std::vector<std::string>{"aenter", "amove", "drop 22,12 from a", "end on b"}));
  EXPECT_FALSE(a->dragging());
  // A press and release without moving stays a click.
  seen.clear();
  test::click(*a, {10, 5});
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(a->itemIndex(), 0);
}

TEST_F(DataForm, CalendarAndPickerKeepTheirLimits) {
  auto* cal = new MonthCalendar(form.get());
  cal->setParent(form.get());
  auto* dp = new DateTimePicker(form.get());
  dp->setParent(form.get());
  const auto d15 = pf::rtl::encodeDate(2024, 3, 15);
  cal->setMinDate(pf::rtl::encodeDate(2024, 3, 1));
  cal->setMaxDate(pf::rtl::encodeDate(2024, 3, 31));
  cal->setDate(d15);
  EXPECT_EQ(cal->date(), d15);
  cal->setDate(pf::rtl::encodeDate(2024, 5, 2));
  EXPECT_EQ(cal->date(), pf::rtl::encodeDate(2024, 3, 31));
  dp->setDateTime(pf::rtl::encodeDateTime(2024, 3, 15, 14, 30, 0, 0));
  EXPECT_EQ(dp->date(), d15);
  EXPECT_NEAR(dp->time().value, (14 * 60 + 30) / 1440.0, 1e-9);
  dp->setKind(dtkTime);
  EXPECT_EQ(dp->format(), "HH:mm");
}

// Digits typed into the picker replace its selected field and Left and Right move between the fields, in the
// calendar mode and in the arrows mode, with and without a minimum: the fields stay as typed on the way (a day the
// month shown lacks, a date before the minimum), and the whole date is checked when the picker is left (Tab, a
// click elsewhere), on Enter or when its calendar opens. The date typed is the date it holds; a date that does not
// exist or lies before the minimum is refused with a message and the picker keeps its date. The picker's value, and
// its onChange, follow only the dates the fields typed make: a field held as typed (29 over a February) moves the
// value to no neighbouring day, and a refused date puts the one the picker held back.
TEST_F(DataForm, DigitsTypedIntoThePickerReplaceItsSelectedField) {
  enum class Leave { Tab, Click, Enter, Calendar };
  using pf::rtl::encodeDate;
  using Dates = std::vector<pf::rtl::DateTime>;
  struct Case {
    const char* name;
    pf::rtl::DateTime start, minimum;  // minimum 0: none
    std::vector<const char*> keys;       // digits typed; ">" is Right, "<" Left, "^" Home
    pf::rtl::DateTime held;              // after leaving
    bool refused;
    Dates changes;  // the picker's date at each onChange, in order
  };
  const pf::rtl::DateTime none;
  const Case cases[] = {
      {"31.12.2026 over February", encodeDate(2026, 2, 10), none, {"^", "3", "1", ">", "1", "2", ">", "2", "0", "2", "6"},
       encodeDate(2026, 12, 31), false, {encodeDate(2026, 2, 3), encodeDate(2026, 1, 31), encodeDate(2026, 12, 31)}},
      {"29.02.2028 from 2026", encodeDate(2026, 1, 1), none, {"^", "2", "9", ">", "0", "2", ">", "2", "0", "2", "8"},
       encodeDate(2028, 2, 29), false, {encodeDate(2026, 1, 2), encodeDate(2026, 1, 29), encodeDate(2028, 2, 29)}},
      {"15.12.2030 then the month", encodeDate(2026, 1, 1), none,
       {"^", "1", "5", ">", "1", "2", ">", "2", "0", "3", "0", "<", "3"}, encodeDate(2030, 3, 15), false,
       {encodeDate(2026, 1, 15), encodeDate(2026, 12, 15), encodeDate(2030, 12, 15), encodeDate(2030, 3, 15)}},
      {"05.01.2027 over a minimum", encodeDate(2026, 12, 15), encodeDate(2026, 12, 15),
       {"^", "0", "5", ">", "0", "1", ">", "2", "0", "2", "7"}, encodeDate(2027, 1, 5), false, {encodeDate(2027, 1, 5)}},
      {"31.02.2026 refused", encodeDate(2026, 2, 10), none, {"^", "3", "1"}, encodeDate(2026, 2, 10), true,
       {encodeDate(2026, 2, 3), encodeDate(2026, 2, 10)}},
      {"31.04.2026 refused", encodeDate(2026, 1, 10), none, {"^", "3", "1", ">", "0", "4"}, encodeDate(2026, 1, 10), true,
       {encodeDate(2026, 1, 3), encodeDate(2026, 1, 31), encodeDate(2026, 1, 10)}},
      {"before the minimum refused", encodeDate(2026, 12, 15), encodeDate(2026, 12, 15), {"^", "0", "5"},
       encodeDate(2026, 12, 15), true, {}},
      {"29.02.2026 held, then refused", encodeDate(2026, 1, 1), none, {"^", "2", "9", ">", "0", "2", ">"},
       encodeDate(2026, 1, 1), true, {encodeDate(2026, 1, 2), encodeDate(2026, 1, 29), encodeDate(2026, 1, 1)}},
  };
  auto* other = new Edit(form.get());
  other->setParent(form.get());
  other->setBounds(10, 60, 140, 22);
  for (DateMode mode : {dmComboBox, dmUpDown}) {
    for (Leave how : {Leave::Tab, Leave::Click, Leave::Enter, Leave::Calendar}) {
      if (how == Leave::Calendar && mode != dmComboBox) continue;
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (mode == dmComboBox ? " calendar mode" : " arrows mode") +
                     (how == Leave::Tab     ? " Tab"
                      : how == Leave::Click ? " click"
                      : how == Leave::Enter ? " Enter"
                                            : " calendar opened"));
        ScriptedDialogs dialogs;
        auto* dp = new DateTimePicker(form.get());
        dp->setParent(form.get());
        dp->setBounds(10, 10, 140, 22);
        dp->setTabStop(true);
        dp->setDateMode(mode);
        if (c.minimum.value != 0) dp->setMinDate(c.minimum);
        dp->setDate(c.start);
        Dates changes;
        dp->onChange = [&](pf::rtl::Component*) { changes.push_back(dp->date()); };
        test::pump();
        test::click(*dp, {6, 11});
        test::pump();
        auto* focus = dynamic_cast<WinControl*>(form->activeControl());
        ASSERT_EQ(focus, dp);
        for (const std::string k : c.keys) {
          if (k == "^") test::key(*focus, VK_HOME);
          else if (k == ">") test::key(*focus, VK_RIGHT);
          else if (k == "<") test::key(*focus, VK_LEFT);
          else test::typeText(*focus, k);
          test::pump(1);
        }
        // The fields stay as typed until the picker is left.
        if (c.refused && how == Leave::Tab && std::string(c.name) == "31.02.2026 refused")
          test::savePng(*test::renderToBitmap(*dp), kvz::testing::testOutputDir("ui") +
                                                        (mode == dmComboBox ? "/picker_held_calendar.png" : "/picker_held_arrows.png"));
        if (how == Leave::Tab) test::key(*focus, VK_TAB);
        else if (how == Leave::Click) test::click(*other, {4, 8});
        else if (how == Leave::Enter) test::key(*focus, VK_RETURN);
        else dp->setDroppedDown(true);
        test::pump(3);
        if (how == Leave::Calendar) dp->setDroppedDown(false);
        test::pump(2);
        EXPECT_EQ(dp->date(), c.held);
        EXPECT_EQ(changes, c.changes);
        const std::vector<MessageRequest> shown = dialogs.messages();
        if (c.refused) {
          ASSERT_EQ(shown.size(), 1u);
          EXPECT_NE(shown[0].text.find(c.minimum.value != 0 ? "out of range" : "not a valid date"), std::string::npos)
              << shown[0].text;
        } else {
          EXPECT_TRUE(shown.empty()) << shown.front().text;
        }
        delete dp;
        test::pump();
      }
    }
  }
  delete other;
}
