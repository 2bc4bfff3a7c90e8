// Editing in the grid: expressions, pick lists of code==text lines, refused stores, detail tables, keys and
// type-ahead, multi-select, copied rows, the sort cycle and read-only on an empty dataset.
#include <gtest/gtest.h>

#include <filesystem>

#include "grid_fixture.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"
#include "test_output.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

struct EditFixture : gridfx::Fixture {
  explicit EditFixture(int rows = 20) : gridfx::Fixture(rows, pf::db::ftInteger, true) {
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing);
    grid->setFocus();
    ui::test::pump(5);
  }
  ui::InplaceEdit* Edit(int column) {
    grid->setSelectedIndex(column);
    grid->setEditorMode(true);
    ui::test::pump(2);
    return grid->inplaceEditor();
  }
  // Types a text into the cell editor and presses the key.
  void Type(int column, const std::string& text, int vk) {
    ui::InplaceEdit* e = Edit(column);
    ASSERT_NE(e, nullptr);
    e->setFocus();
    e->selectAll();
    ui::test::typeText(*e, text);
    if (vk) ui::test::key(*e, vk);
    ui::test::pump(2);
  }
  std::string Amount() { return table.fieldByName("AMOUNT").asString(); }
};

TEST(GridEditing, ExpressionsInANumericCell) {
  EditFixture f;
  f.Type(2, "12*3", 0);
  ui::test::key(*f.grid->inplaceEditor(), ui::VK_RETURN);
  EXPECT_EQ(f.Amount(), "36");
  f.table.next();
  f.Type(2, "10/3=", 0);
  EXPECT_EQ(f.grid->inplaceEditor()->text(), "3,33");
  ui::test::key(*f.grid->inplaceEditor(), ui::VK_RETURN);
  EXPECT_EQ(f.Amount(), "3,33");
  f.table.next();
  f.Type(2, "2*3,5", ui::VK_DOWN);
  f.table.prior();
  EXPECT_EQ(f.Amount(), "7");
}

TEST(GridEditing, PickListOfCodesAndTexts) {
  EditFixture f;
  TKalvDBColumn* c = f.grid->Column(0);  // KEY, an integer
  c->pickList().add("1==Da");
  c->pickList().add("0==Nu");
  c->SetButtonStyle(cbsComboEdit);
  c->SetTranslateValue(true);
  g_Recording = true;
  auto* e = dynamic_cast<TKalvDBGridInplaceEdit*>(f.Edit(0));
  ASSERT_NE(e, nullptr);
  e->setFocus();
  f.grid->KeysBuffer.clear();
  e->dropDown();
  ASSERT_TRUE(e->listVisible());
  EXPECT_EQ(e->pickList()[0], "Da");
  EXPECT_EQ(e->pickList()[1], "Nu");
  auto bmp = ui::test::renderToBitmap(*f.form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/editor_pick_list.png");
  f.grid->KeysBuffer.clear();
  int k = ui::VK_DOWN;
  e->keyDown(k, 0);
  e->closeUp(true);
  g_Recording = false;
  EXPECT_EQ(f.table.fieldByName("KEY").asInteger(), 0);  // Nu stores its code
  EXPECT_EQ(f.grid->KeysBuffer, "[Home][Down][Enter]");
}

TEST(GridEditing, RefusedStoreShowsOneMessageAndAborts) {
  EditFixture f;
  int errors = 0;
  f.grid->OnErrorUpdateData = [&](pf::rtl::Component*, std::string&) { ++errors; };
  const std::string before = f.Amount();
  bool aborted = false;
  try {
    f.Type(2, "99999999999999", 0);
    f.grid->updateText();  // what Enter does
  } catch (const pf::rtl::EAbort&) {
    aborted = true;
  } catch (...) {
  }
  EXPECT_TRUE(aborted);
  EXPECT_EQ(errors, 1);
  f.table.cancel();
  EXPECT_EQ(f.Amount(), before);
}

TEST(GridKeys, UpOnTheFirstRowGoesToTheFilterRow) {
  EditFixture f;
  auto* row = new TKalvStringGrid(f.form.get());
  row->setParent(f.form.get());
  row->setBounds(0, 300, 600, 26);
  f.grid->SetFilterGrid(row);
  f.grid->setFocus();
  f.table.first();
  int k = ui::VK_UP;
  f.grid->keyDown(k, 0);
  EXPECT_EQ(k, 0);
  ui::test::pump(2);
  EXPECT_TRUE(row->focused());
}

TEST(GridKeys, InsertAndDeleteFollowTheAllowedOperations) {
  EditFixture f;
  const int n = f.table.recordCount();
  f.grid->SetAllowedOps(aoDelete);
  int k = ui::VK_INSERT;
  f.grid->keyDown(k, 0);
  EXPECT_EQ(k, 0);
  EXPECT_EQ(f.table.recordCount(), n);
  f.grid->SetAllowedOps(aoInsert);
  k = ui::VK_DELETE;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.table.recordCount(), n);
  k = ui::VK_INSERT;
  f.grid->keyDown(k, ui::ssShift);
  EXPECT_EQ(k, 0);
}

TEST(GridKeys, CopyShowsWhatTheCellShows) {
  EditFixture f;
  f.grid->setSelectedIndex(1);
  int k = 'C';
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(ui::clipboard().asText(), "Name 1");
  f.grid->Column(1)->SetHidden(true);
  f.grid->CopyCellToClipboard(1);
  EXPECT_EQ(ui::clipboard().asText(), "******");
}

TEST(GridKeys, TypeAheadWords) {
  EditFixture f;
  f.grid->setDBOptions(f.grid->dbOptions() & ~ui::dgEditing);
  f.grid->Column(1)->Sortable = true;
  f.grid->setSelectedIndex(1);
  for (char32_t ch : std::u32string(U"name 1")) f.grid->keyPress(ch);
  EXPECT_TRUE(f.grid->SearchMode());
  EXPECT_EQ(f.grid->SearchText(), "Name 1");
  EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Name 1");
  int k = ui::VK_LEFT;
  f.grid->keyDown(k, ui::ssCtrl);  // the last word goes
  EXPECT_EQ(f.grid->SearchText(), "Name ");
  k = ui::VK_RIGHT;
  f.grid->keyDown(k, ui::ssCtrl);  // and comes back
  EXPECT_EQ(f.grid->SearchText(), "Name 1");
  k = ui::VK_DOWN;
  f.grid->keyDown(k, 0);
  EXPECT_FALSE(f.grid->SearchMode());
  EXPECT_EQ(f.grid->SearchText(), "");
}

TEST(GridSelection, KeysMarkRows) {
  EditFixture f(10);
  f.grid->SetMultiSelectField(0);
  int k = ui::VK_DOWN;
  f.grid->keyDown(k, ui::ssShift);  // marks row 1 and moves
  k = ui::VK_UP;
  f.grid->keyDown(k, ui::ssShift);  // unmarks row 2 (not marked) and moves up
  EXPECT_EQ(f.grid->MultiSelectCount(), 1);
  EXPECT_TRUE(f.grid->FindRowSelected());
  EXPECT_TRUE(f.grid->SelectieValida());
  f.table.setRecNo(8);
  k = ui::VK_END;
  f.grid->keyDown(k, ui::ssShift);  // 8, 9, 10
  EXPECT_EQ(f.grid->MultiSelectCount(), 4);
  f.table.setRecNo(3);
  EXPECT_FALSE(f.grid->SelectieValida());
  k = ui::VK_RETURN;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.grid->MultiSelectCount(), 5);
  k = ui::VK_LEFT;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.grid->MultiSelectCount(), 0);
  EXPECT_TRUE(f.grid->SelectieValida());
}

TEST(GridSelection, ClonaRoundTrip) {
  TempProgramFolder folder;
  const std::string old = g_SettingsFolder;
  g_SettingsFolder = folder.path();
  EditFixture f(10);
  f.grid->SetMultiSelectField(0);
  f.grid->SaveSelectedToDataset();  // nothing marked: no file
  EXPECT_FALSE(std::filesystem::exists(folder.file("Clona.dat")));
  f.table.setRecNo(2);
  f.grid->AddRowSelected(nullptr);
  f.table.setRecNo(5);
  f.grid->AddRowSelected(nullptr);
  f.grid->SaveSelectedToDataset();
  ASSERT_TRUE(std::filesystem::exists(folder.file("Clona.dat")));
  f.grid->LoadSelectedFromDataset();
  EXPECT_EQ(f.table.recordCount(), 12);
  f.table.last();
  EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Name 5");
  EXPECT_EQ(f.table.fieldByName("AMOUNT").asString(), "15,25");
  g_SettingsFolder = old;
}

TEST(GridSorting, TitleCycle) {
  EditFixture f(10);
  TKalvDBColumn* c = f.grid->Column(1);
  c->Sortable = true;
  int changes = 0;
  f.grid->OnSortedOrderChanged = [&](pf::rtl::Component*) { ++changes; };
  f.grid->SetSortedColumn(c);
  EXPECT_EQ(c->SortedWay(), 1);
  f.table.first();
  EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Name 1");
  f.grid->SetSortedColumn(c);
  EXPECT_EQ(c->SortedWay(), 2);
  f.table.first();
  EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Name 9");
  f.grid->SetSortedColumn(c);
  EXPECT_EQ(c->SortedWay(), 0);
  f.grid->SetSortedColumn(c);
  EXPECT_EQ(c->SortedWay(), 1);
  EXPECT_EQ(changes, 4);
  f.grid->SetSortedColumn(f.grid->Column(2));  // not sortable: nothing
  EXPECT_EQ(changes, 4);
  f.grid->SkipSortedWay = true;
  TKalvDBColumn* d = f.grid->Column(3);
  d->Sortable = true;
  f.grid->SetSortedColumn(d);
  EXPECT_EQ(f.grid->SortedColumn(), d);
  EXPECT_EQ(d->SortedWay(), 0);
  EXPECT_EQ(c->SortedWay(), 0);
}

TEST(GridSorting, ReadOnlyOnEmpty) {
  EditFixture f(0);
  f.grid->SetGridWorkingMods(gwmROOnEmptyDS);
  f.grid->ApplyReadOnlyOnEmpty();
  EXPECT_TRUE(f.grid->readOnly());
  f.table.appendRecord({1, std::string("A"), pf::rtl::Decimal::fromString("1"), std::string("B")});
  f.grid->ApplyReadOnlyOnEmpty();
  EXPECT_FALSE(f.grid->readOnly());
}

}  // namespace
