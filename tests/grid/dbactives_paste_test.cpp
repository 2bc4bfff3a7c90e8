// What a user pastes, cuts and types into data-aware edits, memos and grid cells over a browsed record reaches the
// record, and no editor takes more characters than its field holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Ctrl+V, Shift+Insert and Ctrl+X in an edit and a memo over a browsed record: the edit shows the change, and
// leaving it by a click stores it.
TEST_F(Entry, PastedAndCutTextOfABrowsedRecordIsKept) {
  struct Case {
    const char* name;
    bool memo;
    int vk;
    ui::ShiftState shift;
    std::string stored;
  } cases[] = {
      {"edit_ctrl_v", false, 'V', ui::ssCtrl, "alpha pasted"},
      {"edit_shift_insert", false, ui::VK_INSERT, ui::ssShift, "alpha pasted"},
      {"edit_ctrl_x", false, 'X', ui::ssCtrl, "alp"},
      {"memo_ctrl_v", true, 'V', ui::ssCtrl, "first pasted"},
      {"memo_ctrl_x", true, 'X', ui::ssCtrl, "fir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (table.state() != db::dsBrowse) table.cancel();
    ASSERT_EQ(table.state(), db::dsBrowse);
    ui::clipboard().setAsText(" pasted");
    ui::WinControl& target = c.memo ? static_cast<ui::WinControl&>(*note) : *name;
    ui::test::click(target, {4, 8});
    ui::test::pump(2);
    ASSERT_EQ(&Focused(), &target);
    Keys({{ui::VK_END, 0}});
    if (c.vk == 'X') Keys({{ui::VK_LEFT, ui::ssShift}, {ui::VK_LEFT, ui::ssShift}});
    Keys({{c.vk, c.shift}});
    EXPECT_EQ(c.memo ? note->text() : name->text(), c.stored);
    ui::test::click(*other, {4, 8});
    ui::test::pump(2);
    EXPECT_EQ(table.fieldByName(c.memo ? "NOTE" : "NAME").asString(), c.stored);
    if (c.vk == 'X') EXPECT_EQ(ui::clipboard().asText(), c.memo ? "st" : "ha");
  }
}

// Characters typed or pasted into an edit stop at what its field holds, whatever field it was bound to before: the
// limit follows the field; a tighter limit of the edit's own stays.
TEST_F(Entry, AnEditTakesNoMoreThanItsFieldHolds) {
  struct Case {
    const char* name;
    std::vector<const char*> bound;  // the fields the edit is bound to, in turn; the last one is typed into
    int own;                         // the edit's own limit, 0 for none
    int entered;
    int kept;
  } cases[] = {
      {"40 once", {"NAME"}, 0, 45, 40},
      {"20 then 40", {"CITY", "NAME"}, 0, 35, 35},
      {"40 then 20", {"NAME", "CITY"}, 0, 25, 20},
      {"20, 40, 20, 40", {"CITY", "NAME", "CITY", "NAME"}, 0, 45, 40},
      {"own 10 over 20 then 40", {"CITY", "NAME"}, 10, 35, 10},
  };
  for (const Case& c : cases) {
    for (const bool paste : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (paste ? " pasted" : " typed"));
      table.cancel();
      name->setDataField("");
      name->setMaxLength(c.own);
      for (const char* field : c.bound) {
        name->setDataField(field);
        ui::test::pump(1);
      }
      const std::string field = c.bound.back();
      ui::test::click(*name, {4, 8});
      ui::test::pump(2);
      Keys({{ui::VK_END, 0}, {ui::VK_HOME, ui::ssShift}});
      const std::string entered(c.entered, '7');
      if (paste) {
        ui::clipboard().setAsText(entered);
        Keys({{'V', ui::ssCtrl}});
      } else {
        for (char ch : entered) ui::test::typeText(Focused(), std::string(1, ch));
      }
      EXPECT_EQ(name->text(), std::string(c.kept, '7'));
      ui::test::click(*(field == "CITY" ? static_cast<ui::WinControl*>(note) : other), {4, 8});
      ui::test::pump(2);
      EXPECT_EQ(table.fieldByName(field).asString(), std::string(c.kept, '7'));
    }
  }
  name->setDataField("NAME");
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
