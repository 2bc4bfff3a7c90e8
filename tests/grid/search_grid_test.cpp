// The type-ahead search grid: typing moves to the nearest record by the first scrollable column, the title shows
// the search text, and moving, clicking or scrolling ends or carries the search.
#include <gtest/gtest.h>

#include "grid/KalvDBSearchGrid.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"
#include "test_output.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

// The grid is owned by the form and reads through the table and source declared beside it, so each
// test works on a live, shown grid of seven unsorted names.
struct SearchFixture {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  pf::db::MemTable table;
  pf::db::DataSource source;
  TKalvDBSearchGrid* grid = nullptr;
  SearchFixture() {
    form->setBounds(0, 0, 420, 260);
    table.fieldDefs().add("NUME", pf::db::ftString, 30);
    table.fieldDefs().add("COD", pf::db::ftInteger);
    table.fieldDefs().add("DATA", pf::db::ftDateTime);
    table.createDataSet();
    const char* names[] = {"Zorica", "Ana Maria", "Andrei", "Bogdan", "abel", "Carmen", "Anca"};
    int i = 0;
    // Braced values are evaluated left to right, so the date sees the number already raised:
    // Zorica gets COD 1 and 1 January, Anca COD 7 and 7 January.
    for (const char* n : names) table.appendRecord({std::string(n), ++i, pf::rtl::encodeDate(2024, 1, i)});
    source.setDataSet(&table);
    grid = new TKalvDBSearchGrid(form.get());
    grid->setName("SG");
    grid->setParent(form.get());
    grid->setBounds(0, 0, 400, 240);
    grid->setDataSource(&source);
    form->show();
    ui::test::pump(10);
  }
  ~SearchFixture() {
    // Members are destroyed in reverse order, source and table before the form, so the form goes
    // first here; otherwise the grid would outlive the data it is bound to.
    form.reset();
    ui::test::pump();
  }
  void Type(const std::u32string& s) {
    for (char32_t ch : s) grid->keyPress(ch);
  }
  std::string Name() { return table.fieldByName("NUME").asString(); }
};

TEST(SearchGrid, TypingFindsTheNearestName) {
  SearchFixture f;
  EXPECT_TRUE(f.grid->readOnly());
  EXPECT_EQ(f.grid->SearchColumn(), 1);
  f.Type(U"an");
  EXPECT_EQ(f.grid->SearchText(), "An");
  EXPECT_TRUE(f.grid->ExactMatch());
  EXPECT_TRUE(f.grid->OkToChoose());
  // Ana Maria, Andrei and Anca all begin with these letters, so only the prefix is checked.
  EXPECT_EQ(f.Name().substr(0, 2), "An");
  f.Type(U"x");
  // A letter that matches no name is still added to the text; what changes is that the record may
  // no longer be chosen.
  EXPECT_EQ(f.grid->SearchText(), "Anx");
  EXPECT_FALSE(f.grid->ExactMatch());
  EXPECT_FALSE(f.grid->OkToChoose());
  auto bmp = ui::test::renderToBitmap(*f.form);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/search_grid_title.png");
  char32_t bs = 8;
  f.grid->keyPress(bs);
  // Backspace shortens "Anx" to "An", which matches again.
  EXPECT_TRUE(f.grid->ExactMatch());
  char32_t enter = ui::VK_RETURN;
  f.grid->keyPress(enter);
  EXPECT_TRUE(f.grid->OkToChoose());
}

TEST(SearchGrid, MovesEndOrCarryTheSearch) {
  SearchFixture f;
  f.Type(U"b");
  EXPECT_EQ(f.Name(), "Bogdan");
  int k = ui::VK_DOWN;
  f.grid->keyDown(k, 0);
  EXPECT_EQ(f.grid->SearchText(), "");
  // From here on a move carries the search: the text becomes the name of the record reached
  // instead of being cleared.
  f.grid->SetSearchAlways(true);
  f.Type(U"an");
  k = ui::VK_DOWN;
  f.grid->keyDown(k, 0);
  EXPECT_EQ(f.grid->SearchText(), f.Name());
  // Without this the next letters would be added to the name carried over by the move.
  f.grid->SetSearchText("");
  f.Type(U"ana");
  k = ui::VK_RIGHT;
  f.grid->keyDown(k, ui::ssCtrl);
  // Ctrl+Right extends the text by the rest of the word in the record found, here just the space
  // after "Ana" in "Ana Maria".
  EXPECT_EQ(f.grid->SearchText(), "Ana ");
  k = ui::VK_LEFT;
  f.grid->keyDown(k, ui::ssCtrl);  // "Ana " loses its one word
  EXPECT_EQ(f.grid->SearchText(), "");
  f.Type(U"ana m");
  k = ui::VK_LEFT;
  f.grid->keyDown(k, ui::ssCtrl);
  EXPECT_EQ(f.grid->SearchText(), "Ana ");
  bool wheel = f.grid->mouseWheel(0, -120, {10, 10});
  (void)wheel;
  // The wheel clears the text even with SetSearchAlways still on.
  EXPECT_EQ(f.grid->SearchText(), "");
}

TEST(SearchGrid, ADateTimeColumnTakesNoSearchText) {
  SearchFixture f;
  f.grid->MoveColumnTo(3, 1);  // DATA to the first scrollable position
  f.Type(U"1");
  EXPECT_EQ(f.grid->SearchText(), "");
}

}  // namespace

namespace {

// Type-ahead ignores case, and so does the order it searches in: a name in lower case sorts among the others.
TEST(SearchGrid, TypingFindsANameWrittenInLowerCase) {
  // By character code "abel" sorts after "Zorica", as 'a' is 97 and 'Z' is 90; the lists try it
  // last, beside its capitalised twin, and in the middle.
  const std::vector<std::vector<std::string>> lists = {{"Zorica", "abel"}, {"Zorica", "abel", "Abel"},
                                                       {"Bogdan", "abel", "Zorica", "Ana"}};
  for (const auto& names : lists) {
    std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
    form->setBounds(0, 0, 420, 200);
    pf::db::MemTable table;
    table.fieldDefs().add("NUME", pf::db::ftString, 30);
    table.createDataSet();
    for (const std::string& n : names) table.appendRecord({n});
    pf::db::DataSource source;
    source.setDataSet(&table);
    auto* grid = new TKalvDBSearchGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, 400, 180);
    grid->setDataSource(&source);
    form->show();
    ui::test::pump(5);
    ui::test::typeText(*grid, "ab");
    const std::string name = table.fieldByName("NUME").asString();
    EXPECT_TRUE(name == "abel" || name == "Abel") << names.size() << " names: on " << name;
    EXPECT_TRUE(grid->ExactMatch()) << "the title turns red";
    auto bmp = ui::test::renderToBitmap(*grid);
    const pf::rtl::Rect title = grid->GetCellRect(grid->SearchColumn(), 0);
    // Row 0 is the title, sampled just inside its corner; only pure red fails, other shades pass.
    EXPECT_NE(ui::test::pixel(*bmp, title.left + 3, title.top + 3), TColor(0x0000FF));
    // The source and table leave scope before the form would, so the grid is unbound and destroyed
    // first.
    grid->setDataSource(nullptr);
    form.reset();
    ui::test::pump();
  }
}

}  // namespace
