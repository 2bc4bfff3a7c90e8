// No editor takes more characters than its field holds, typed or pasted. (What is pasted and cut into a browsed
// record, by keys and by the window system's middle click, is tested on the server: paste_x11_pg_test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/KalvForms.h"
#include "grid/KalvDBActives.h"
#include "grid_fixture.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"

using namespace kvz;
namespace db = pf::db;
namespace ui = pf::ui;

namespace {

struct Entry : ::testing::Test {
  std::unique_ptr<TKalvForm> form;
  db::MemTable table;
  db::DataSource* src = nullptr;
  TKalvDBActiveEdit* name = nullptr;
  TKalvDBActiveMemo* note = nullptr;
  TKalvDBActiveEdit* other = nullptr;

  void SetUp() override {
    form.reset(new TKalvForm(nullptr));
    form->setName("FrmEntry");
    form->setBounds(0, 0, 420, 300);
    table.fieldDefs().add("NAME", db::ftString, 40);
    table.fieldDefs().add("NOTE", db::ftMemo);
    table.fieldDefs().add("CITY", db::ftString, 20);
    table.createDataSet();
    table.appendRecord({"alpha", "first", "Cluj"});
    table.first();
    src = new db::DataSource(form.get());
    src->setDataSet(&table);
    name = Make<TKalvDBActiveEdit>("NAME", 10, 21);
    note = Make<TKalvDBActiveMemo>("NOTE", 40, 60);
    other = Make<TKalvDBActiveEdit>("CITY", 110, 21);
    form->show();
    ui::test::pump();
  }
  void TearDown() override {
    form.reset();
    ui::test::pump();
  }
  template <class C>
  C* Make(const std::string& field, int top, int height) {
    auto* c = new C(form.get());
    c->setParent(form.get());
    c->setBounds(10, top, 300, height);
    c->setDataSource(src);
    c->setDataField(field);
    return c;
  }
  ui::WinControl& Focused() { return *form->activeControl(); }
  void Keys(std::initializer_list<std::pair<int, ui::ShiftState>> keys) {
    for (auto [vk, shift] : keys) {
      ui::test::key(Focused(), vk, shift);
      ui::test::pump(1);
    }
  }
};

// 45 characters typed or pasted into an edit and a grid cell of a 40-character field: the editor shows 40 and 40
// are stored.
TEST_F(Entry, AnEditTakesNoMoreThanItsFieldHolds) {
  const std::string typed(45, '7');
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "pasted" : "typed");
    table.cancel();
    ui::test::click(*name, {4, 8});
    ui::test::pump(2);
    Keys({{ui::VK_END, 0}, {ui::VK_HOME, ui::ssShift}});
    if (paste) {
      ui::clipboard().setAsText(typed);
      Keys({{'V', ui::ssCtrl}});
    } else {
      for (char ch : typed) ui::test::typeText(Focused(), std::string(1, ch));
    }
    EXPECT_EQ(name->text(), std::string(40, '7'));
    ui::test::click(*other, {4, 8});
    ui::test::pump(2);
    EXPECT_EQ(table.fieldByName("NAME").asString(), std::string(40, '7'));
  }
}

TEST(GridEntry, ACellTakesNoMoreThanItsFieldHolds) {
  for (const bool paste : {false, true}) {
    SCOPED_TRACE(paste ? "pasted" : "typed");
    gridfx::Fixture f(5, db::ftInteger, true);
    f.grid->setDBOptions(f.grid->dbOptions() | ui::dgEditing);
    ui::test::click(*f.grid, f.cellPoint(1, 0));  // NAME, a field of 30 characters
    f.grid->setEditorMode(true);
    ui::test::pump(2);
    ui::InplaceEdit* e = f.grid->inplaceEditor();
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    const std::string text(35, '7');
    if (paste) {
      ui::clipboard().setAsText(text);
      ui::test::key(*f.form->activeControl(), 'V', ui::ssCtrl);
    } else {
      for (char ch : text) ui::test::typeText(*f.form->activeControl(), std::string(1, ch));
    }
    ui::test::pump(1);
    EXPECT_EQ(e->text(), std::string(30, '7'));
    ui::test::key(*f.form->activeControl(), ui::VK_RETURN);
    ui::test::pump(2);
    EXPECT_EQ(f.table.fieldByName("NAME").asString(), std::string(30, '7'));
  }
}

}  // namespace
