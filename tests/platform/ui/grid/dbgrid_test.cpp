// The data grid over a 200-row memory table: raw and data coordinates, painting through the record window,
// the current row inside the window, column moves and the editor gate.
#include "grid_support.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

using namespace pf::ui;
using gridtest::GridForm;

namespace {

// Notes every cell it is asked to paint with the key of the record the dataset reads at that moment.
class ProbeGrid : public DBGrid {
public:
  explicit ProbeGrid(pf::rtl::Component* owner) : DBGrid(owner) {}
  struct Visit {
    int c, r, key;
  };
  std::vector<Visit> visits;
  bool allowEditor = true;

protected:
  void drawCell(int c, int r, const Rect& rect, GridDrawState st) override {
    DBGrid::drawCell(c, r, rect, st);
    int key = -1;
    if (r >= titleOffset() && dataLink().active() && r - titleOffset() < dataLink().recordCount())
      key = dataLink().dataSet()->fieldByName("KEY").asInteger();
    visits.push_back({c, r, key});
  }
  bool canEditShow() override { return allowEditor && DBGrid::canEditShow(); }
};

}  // namespace

TEST(DBGridCoordinates, RawAndDataFollowIndicatorAndTitles) {
  struct Case {
    DBGridOptions drop;
    int ind, title;
  };
  for (Case k : {Case{0, 1, 1}, Case{dgIndicator, 0, 1}, Case{dgTitles, 1, 0}, Case{dgIndicator | dgTitles, 0, 0}}) {
    GridForm f;
    auto* g = f.makeGrid<ProbeGrid>();
    g->setDBOptions(g->dbOptions() & ~k.drop);
    SCOPED_TRACE(testing::Message() << "indicator " << k.ind << " titles " << k.title);
    EXPECT_EQ(g->indicatorOffset(), k.ind);
    EXPECT_EQ(g->titleOffset(), k.title);
    EXPECT_EQ(g->fixedCols(), k.ind);
    EXPECT_EQ(g->fixedRows(), k.title);
    EXPECT_EQ(g->colCount(), k.ind + 3);
    EXPECT_EQ(g->dataToRawCol(2), 2 + k.ind);
    EXPECT_EQ(g->rawToDataCol(2 + k.ind), 2);
    // The first data cell is the first cell right of the indicator and below the titles.
    Rect first = g->cellRect(k.ind, k.title);
    EXPECT_EQ(first.left, k.ind ? kIndicatorWidth + 1 : 0);
    GridCoord at = g->mouseCoord(first.left + 2, first.top + 2);
    EXPECT_EQ(at, (GridCoord{k.ind, k.title}));
    EXPECT_EQ(g->row(), k.title);  // the first record is current
    EXPECT_EQ(g->selectedField()->fieldName(), "KEY");
  }
}

TEST(DBGridPaint, VisitsExactlyTheVisibleCellsWithTheirRecords) {
  GridForm f;
  auto* g = f.makeGrid<ProbeGrid>();
  f.table.setRecNo(120);
  int scrolls = 0;
  f.table.afterScroll = [&](pf::db::DataSet*) { ++scrolls; };
  const int cursor = f.table.recNo();
  const int first = g->dataLink().firstRecord();
  g->visits.clear();
  auto bmp = test::renderToBitmap(*g);
  GridDrawInfo di;
  g->calcDrawInfo(di);
  std::set<std::pair<int, int>> expected, seen;
  for (int r = 0; r < g->rowCount(); ++r) {
    if (g->cellRect(0, r).isEmpty() && g->cellRect(g->leftCol(), r).isEmpty()) continue;
    for (int c = 0; c < g->colCount(); ++c)
      if (!g->cellRect(c, r).isEmpty()) expected.insert({c, r});
  }
  for (auto& v : g->visits) {
    EXPECT_TRUE(seen.insert({v.c, v.r}).second) << "cell painted twice: " << v.c << "," << v.r;
    if (v.r >= g->titleOffset() && v.c >= g->indicatorOffset()) { EXPECT_EQ(v.key, first + (v.r - g->titleOffset()) + 1) << "row " << v.r; }
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(g->rowCount() - g->titleOffset(), g->dataLink().bufferCount());
  EXPECT_EQ(f.table.recNo(), cursor);
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(f.table.fieldByName("KEY").asInteger(), 120);
}

TEST(DBGridPaint, OneInvalidatedCellPaintsOneCell) {
  GridForm f;
  auto* g = f.makeGrid<ProbeGrid>();
  f.form->show();
  test::pump(20);
  g->visits.clear();
  g->invalidateCell(2, 3);
  test::pump(20);
  ASSERT_EQ(g->visits.size(), 1u);
  EXPECT_EQ(g->visits[0].c, 2);
  EXPECT_EQ(g->visits[0].r, 3);
  EXPECT_EQ(g->visits[0].key, 3);
}

TEST(DBGridWindow, CurrentRowStaysInsideTheWindow) {
  GridForm f;
  auto* g = f.makeGrid<ProbeGrid>();
  const int rows = g->dataLink().bufferCount();
  ASSERT_GT(rows, 5);
  for (int key : {1, 50, 200, 199, 3}) {
    f.table.setRecNo(key);
    const int slot = g->dataLink().activeRecord();
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, rows);
    EXPECT_EQ(g->row(), g->titleOffset() + slot);
    EXPECT_EQ(g->dataLink().firstRecord() + slot + 1, key);
  }
  // Down on the last row of the window scrolls it by one; page keys move by the rows shown.
  f.form->show();
  g->setFocus();
  f.table.first();
  for (int i = 1; i < rows; ++i) test::key(*g, VK_DOWN);
  EXPECT_EQ(g->dataLink().firstRecord(), 0);
  test::key(*g, VK_DOWN);
  EXPECT_EQ(g->dataLink().firstRecord(), 1);
  EXPECT_EQ(g->row(), g->titleOffset() + rows - 1);
  const int before = f.table.recNo();
  test::key(*g, VK_NEXT);
  EXPECT_EQ(f.table.recNo(), before + g->visibleRowCount());
  test::key(*g, VK_END, ssCtrl);
  EXPECT_EQ(f.table.recNo(), 200);
  test::key(*g, VK_HOME, ssCtrl);
  EXPECT_EQ(f.table.recNo(), 1);
}

TEST(DBGridWindow, VerticalBarShowsRecordPositionAndCount) {
  GridForm f;
  auto* g = f.makeGrid<ProbeGrid>();
  g->handle();
  ScrollInfo si;
  ASSERT_TRUE(g->getScrollInfo(SB_VERT, si));
  EXPECT_EQ(si.max, 199);
  EXPECT_EQ(si.page, static_cast<unsigned>(g->dataLink().bufferCount()));
  EXPECT_TRUE(g->scrollBarVisible(SB_VERT));
  f.table.last();
  g->getScrollInfo(SB_VERT, si);
  EXPECT_EQ(si.pos, 200 - g->dataLink().bufferCount());
  g->perform(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(f.table.recNo(), 1);
  g->perform(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(f.table.recNo(), 1 + g->visibleRowCount());
  g->perform(WM_VSCROLL, SB_THUMBPOSITION | (99 << 16));
  EXPECT_EQ(f.table.recNo(), 100);
}

TEST(DBGridColumns, MoveColumnCarriesFieldsAndWidths) {
  GridForm f;
  auto* g = f.makeGrid<ProbeGrid>();
  g->columns()[1]->setWidth(90);
  int movedFrom = -1, movedTo = -1;
  g->onColumnMoved = [&](pf::rtl::Component*, int a, int b) { movedFrom = a, movedTo = b; };
  g->moveColumn(g->dataToRawCol(1), g->dataToRawCol(2));
  EXPECT_EQ(g->columns()[2]->fieldName(), "NAME");
  EXPECT_EQ(g->columns()[1]->fieldName(), "CITY");
  EXPECT_EQ(g->colWidths(g->dataToRawCol(2)), 90);
  EXPECT_EQ(movedFrom, 1);
  EXPECT_EQ(movedTo, 2);
  EXPECT_EQ(g->columns().state(), csDefault);
}

TEST(DBGridEditor, ShowsOnlyWhenAllowed) {
  for (bool allow : {true, false}) {
    GridForm f;
    auto* g = f.makeGrid<ProbeGrid>();
    f.form->show();
    g->setFocus();
    g->allowEditor = allow;
    g->setSelectedIndex(1);
    test::key(*g, VK_F2);
    EXPECT_EQ(g->inplaceEditor() && g->inplaceEditor()->visible(), allow);
    EXPECT_EQ(g->editorMode(), allow);
    if (allow) {
      EXPECT_EQ(g->inplaceEditor()->text(), "Name 1");
      g->inplaceEditor()->setText("Changed");
      test::key(*g->inplaceEditor(), VK_RETURN);
      EXPECT_EQ(f.table.fieldByName("NAME").asString(), "Changed");
    }
  }
}

// Every key the user types into a grid reaches its OnKeyDown once, whichever classes of the grid's chain pass it on
// and whether the grid, its in-place editor or nobody acts on it: F2 (opens the editor, or does nothing where the
// grid edits nothing), a letter (typed into the editor, or left alone), Down (moves the row).
TEST(GridKeys, EveryKeyReachesTheGridsHandlersOnce) {
  struct Case {
    const char* name;
    bool data;
    bool editing;
  };
  for (const Case c : {Case{"data grid", true, true}, Case{"read-only data grid", true, false},
                       Case{"string grid", false, true}, Case{"read-only string grid", false, false}}) {
    SCOPED_TRACE(c.name);
    GridForm f;
    CustomGrid* g = nullptr;
    if (c.data) {
      auto* dg = f.makeGrid<DBGrid>();
      dg->setDBOptions(c.editing ? dg->dbOptions() | dgEditing : dg->dbOptions() & ~dgEditing);
      g = dg;
    } else {
      auto* sg = new StringGrid(f.form.get());
      sg->setParent(f.form.get());
      sg->setBounds(0, 0, 480, 300);
      sg->setColCount(3);
      sg->setRowCount(20);
      sg->setOptions(c.editing ? sg->options() | goEditing : sg->options() & ~goEditing);
      g = sg;
    }
    std::vector<int> downs;
    std::vector<char32_t> chars;
    g->onKeyDown = [&](pf::rtl::Component*, int& key, ShiftState) { downs.push_back(key); };
    g->onKeyPress = [&](pf::rtl::Component*, char32_t& ch) { chars.push_back(ch); };
    f.form->show();
    test::pump();
    g->setFocus();
    ASSERT_EQ(f.form->activeControl(), g);
    // The name column: the letter is a name's.
    if (c.data) static_cast<DBGrid*>(g)->setSelectedIndex(1);
    const int rowBefore = g->row();
    for (int vk : {int(VK_F2), int('A'), int(VK_DOWN)}) {
      WinControl& focus = *f.form->activeControl();
      test::key(focus, vk);
      test::keyUp(*f.form->activeControl(), vk);
      test::pump();
      // F2 opens the editor where the grid edits.
      if (vk == VK_F2) {
        EXPECT_EQ(g->editorMode(), c.editing);
      }
    }
    EXPECT_EQ(downs, (std::vector<int>{VK_F2, 'A', VK_DOWN}));
    EXPECT_EQ(chars, (std::vector<char32_t>{U'a'}));
    EXPECT_EQ(g->row(), rowBefore + 1);
  }
}
