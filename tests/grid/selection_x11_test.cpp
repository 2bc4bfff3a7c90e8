// A data grid walked with the X server's own keys, on a private display with a window manager: the grid's owner hears
// of every record that comes under the cursor, once, also where the grid scrolls it in under an unmoved screen row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_fixture.h"
#include "real_input.h"

using namespace kvz::testing;
namespace ui = pf::ui;

TEST(DBGridOnX, EachRecordUnderTheCursorIsSelectedOnce) {
  gridfx::Fixture g(30);
  g.form->setBounds(80, 80, 700, 420);
  g.grid->setBounds(0, 0, 600, 200);  // fewer rows than records: the walk scrolls
  std::vector<int> selected;          // the record under the cursor at each selection the owner hears of
  g.grid->OnSelectCell = [&](pf::rtl::Component*, int, int, bool&) { selected.push_back(g.key()); };
  g.form->show();
  ASSERT_TRUE(WaitUntil("the grid's form shown and active", [&] { return Viewable(*g.form) && ManagerActivated(*g.form); }));
  const int shownRows = g.grid->dataLink().bufferCount();
  ASSERT_LT(shownRows, 30);
  // A click on the first data row puts the keys on the grid.
  const ui::Rect first = g.grid->cellRect(g.grid->indicatorOffset(), g.grid->titleOffset());
  RealClickOn(*g.grid, first.center());
  ASSERT_TRUE(WaitUntil("the grid focused", [&] { return g.grid->focused(); }));
  ASSERT_EQ(g.key(), 1);
  selected.clear();
  // Down past the last row shown to the last record, then up to the first again.
  std::vector<int> expected;
  for (int to = 2; to <= 30; ++to) expected.push_back(to);
  for (int to = 29; to >= 1; --to) expected.push_back(to);
  for (int to : expected) {
    const bool down = to > g.key();
    RealKey(down ? "Down" : "Up");
    ASSERT_TRUE(WaitUntil("the cursor on record " + std::to_string(to), [&] { return g.key() == to; }));
    // The key's selection came with its move: the count is already the one this record makes.
    ASSERT_FALSE(selected.empty()) << "no selection for record " << to;
    EXPECT_EQ(selected.back(), to);
    if (to == 30) { EXPECT_EQ(g.grid->dataLink().firstRecord(), 30 - shownRows) << "the grid scrolled down"; }
  }
  EXPECT_EQ(g.grid->dataLink().firstRecord(), 0) << "the grid scrolled up";
  EXPECT_EQ(selected, expected) << "one selection per record, each of the record under the cursor";
}
