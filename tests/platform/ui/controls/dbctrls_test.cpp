// Data-aware editor, memo and combo box over a memory table; keys sent to controls as typed input.
#include <pf/db/datasource.h>
#include <pf/db/field.h>
#include <pf/db/memtable.h>
#include <pf/ui/dbctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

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
