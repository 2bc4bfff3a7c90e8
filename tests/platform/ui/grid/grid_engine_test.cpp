// The grid engine without data: geometry, scrolling, the current cell, column sizing and moving.
#include <pf/ui/grids.h>
#include <pf/ui/testing.h>

#include "test_output.h"

#include <gtest/gtest.h>

using namespace pf::ui;

namespace {
// Each test gets a fresh grid of 10 columns and 1000 rows. A one-pixel line follows each cell, so
// while nothing is resized or scrolled, column c starts at c * 51 and row r at r * 21.
struct EngineForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  StringGrid* grid = nullptr;
  void SetUp() override {
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 400, 300);
    grid = new StringGrid(form.get());
    grid->setParent(form.get());
    grid->setBorderStyle(bsNone);
    grid->setBounds(0, 0, 300, 200);
    grid->setColCount(10);
    grid->setRowCount(1000);
    grid->setDefaultRowHeight(20);
    grid->setDefaultColWidth(50);
    for (int c = 0; c < 10; ++c) grid->setCells(c, 0, "C" + std::to_string(c));
  }
  void TearDown() override {
    // The form owns the grid and takes it along; the pump then runs what is still queued before
    // the next test starts.
    form.reset();
    test::pump();
  }
};
}  // namespace

TEST_F(EngineForm, CellRectAndMouseCoordAgree) {
  grid->handle();
  const int cw = grid->clientWidth();
  // A thousand rows cannot fit in 200 pixels, so the vertical bar takes its width out of the
  // client area.
  EXPECT_EQ(cw, 300 - grid->systemMetric(SM_CXVSCROLL));
  EXPECT_EQ(grid->cellRect(0, 0), Rect(0, 0, 50, 20));
  // Left is 2 * 51 = 102 and top is 3 * 21 = 63; right and bottom leave out the grid line.
  EXPECT_EQ(grid->cellRect(2, 3), Rect(102, 63, 152, 83));
  EXPECT_EQ(grid->mouseCoord(105, 70), (GridCoord{2, 3}));
  // One coordinate outside is enough to give -1 for both, although y = 5 lies in row 0.
  EXPECT_EQ(grid->mouseCoord(-1, 5), (GridCoord{-1, -1}));
  // Row 0 is fixed and stays in place, so row 100 comes right below it at 20 + 1 = 21, while row 3
  // is scrolled away and has an empty rectangle.
  grid->setTopRow(100);
  EXPECT_TRUE(grid->cellRect(2, 3).isEmpty());
  EXPECT_EQ(grid->cellRect(2, 100).top, 21);
  EXPECT_EQ(grid->mouseCoord(105, 25), (GridCoord{2, 100}));
}

TEST_F(EngineForm, SparseRowHeightsAndHiddenColumns) {
  grid->handle();
  grid->setRowHeights(2, 40);
  EXPECT_EQ(grid->rowHeights(2), 40);
  EXPECT_EQ(grid->rowHeights(999), 20);
  // Rows 0 and 1 take 21 pixels each and row 2 takes 40 + 1, so row 3 starts at 83.
  EXPECT_EQ(grid->cellRect(1, 3).top, 21 + 21 + 41);
  // A width of -1 cancels the grid line too: -1 + 1 adds nothing, so column 2 starts at 51, where
  // column 1 would have.
  grid->setColWidths(1, -1);
  EXPECT_TRUE(grid->cellRect(1, 1).isEmpty());
  EXPECT_EQ(grid->cellRect(2, 1).left, 51);
}

TEST_F(EngineForm, CurrentCellScrollsIntoView) {
  grid->handle();
  grid->focusCell(3, 500);
  EXPECT_EQ(grid->row(), 500);
  EXPECT_FALSE(grid->cellRect(3, 500).isEmpty());
  EXPECT_LE(grid->cellRect(3, 500).bottom, grid->clientHeight());
  grid->focusCell(9, 500);
  EXPECT_FALSE(grid->cellRect(9, 500).isEmpty());
  EXPECT_GT(grid->leftCol(), 1);
  int topLeftChanges = 0;
  // Installed after the focus moves, so the scrolling they cause is not counted.
  grid->onTopLeftChanged = [&](pf::rtl::Component*) { ++topLeftChanges; };
  grid->perform(WM_VSCROLL, SB_LINEDOWN);
  grid->perform(WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(topLeftChanges, 2);
  grid->perform(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(grid->topRow(), 1);
}

TEST_F(EngineForm, ColumnSizingAndMovingByMouse) {
  grid->setOptions(grid->options() | goColSizing | goColMoving);
  form->show();
  test::pump(10);
  // Drag the right edge of column 2 in the title row by 20 pixels.
  Rect r = grid->cellRect(2, 0);
  // x = 152 is the line between columns 2 and 3, which sizes the column to its left.
  test::press(*grid, {r.right, 5});
  test::moveMouse(*grid, {r.right + 20, 5}, ssLeft);
  test::release(*grid, {r.right + 20, 5});
  EXPECT_EQ(grid->colWidths(2), 70);
  // Drag title 1 onto column 3.
  int from = -1, to = -1;
  grid->onColumnMoved = [&](pf::rtl::Component*, int a, int b) { from = a, to = b; };
  // Measured after the resize, because column 3 now starts at 3 * 51 + 20 = 173.
  Rect t1 = grid->cellRect(1, 0), t3 = grid->cellRect(3, 0);
  test::press(*grid, {t1.left + 10, 5});
  test::moveMouse(*grid, {t1.left + 30, 5}, ssLeft);
  test::moveMouse(*grid, {t3.left + 10, 5}, ssLeft);
  test::release(*grid, {t3.left + 10, 5});
  EXPECT_EQ(from, 1);
  EXPECT_EQ(to, 3);
  // Column 1 is taken out and put back at index 3, so C2 and C3 each shift one place to the left.
  EXPECT_EQ(grid->cells(3, 0), "C1");
  EXPECT_EQ(grid->cells(1, 0), "C2");
}

TEST_F(EngineForm, EditorStoresTextAndEscapeRestores) {
  grid->setOptions(grid->options() | goEditing);
  form->show();
  grid->setFocus();
  grid->focusCell(2, 2);
  test::key(*grid, VK_F2);
  ASSERT_NE(grid->inplaceEditor(), nullptr);
  ASSERT_TRUE(grid->inplaceEditor()->visible());
  EXPECT_EQ(grid->inplaceEditor()->boundsRect(), grid->cellRect(2, 2));
  grid->inplaceEditor()->setText("typed");
  // Down stores the text, moves to row 3 and keeps the editor open there, which the next setText
  // relies on.
  test::key(*grid->inplaceEditor(), VK_DOWN);
  EXPECT_EQ(grid->cells(2, 2), "typed");
  EXPECT_EQ(grid->row(), 3);
  grid->inplaceEditor()->setText("dropped");
  test::key(*grid->inplaceEditor(), VK_ESCAPE);
  EXPECT_EQ(grid->cells(2, 3), "");
  EXPECT_FALSE(grid->inplaceEditor()->visible());
}

namespace {
// A string grid whose column 1 edits through a pick list and column 2 through an ellipsis button.
class ButtonGrid : public StringGrid {
public:
  using StringGrid::StringGrid;
  int ellipsisClicks = 0;

protected:
  // The style depends on the column alone, so one grid covers a pick list, an ellipsis button and
  // a plain editor.
  EditStyle getEditStyle(int c, int) override { return c == 1 ? esPickList : c == 2 ? esEllipsis : esSimple; }
  InplaceEdit* createEditor() override {
    auto* e = new InplaceEditList(this);
    e->pickList().add("North");
    e->pickList().add("South");
    return e;
  }
  void editButtonClick() override { ++ellipsisClicks; }
};
}  // namespace

TEST_F(EngineForm, EditorButtonIsDrawnAndAnswersTheMouse) {
  auto* g = new ButtonGrid(form.get());
  g->setParent(form.get());
  g->setBounds(0, 0, 360, 200);
  g->setColCount(4);
  g->setRowCount(10);
  g->setDefaultColWidth(80);
  g->setDefaultRowHeight(22);
  g->setOptions(g->options() | goEditing);
  // The fixture's grid starts at the same corner and would overlap this one.
  grid->hide();
  form->show();
  g->setFocus();
  struct Case {
    int col;
    bool button;
  };
  for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.col);
    g->focusCell(c.col, 2);
    // Moving the focus may already have opened the editor, so F2 is sent only when none is
    // visible.
    if (!g->inplaceEditor() || !g->inplaceEditor()->visible()) test::key(*g, VK_F2);
    test::pump(5);
    auto* ed = dynamic_cast<InplaceEditList*>(g->inplaceEditor());
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ed->visible());
    Control* b = ed->button();
    if (!c.button) {
      EXPECT_EQ(b, nullptr);
      continue;
    }
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->visible());
    EXPECT_EQ(b->left() + b->width(), ed->clientWidth());
    EXPECT_EQ(b->width(), ed->buttonWidth());
    EXPECT_EQ(b->height(), ed->clientHeight());
    // The face is painted: its centre carries the glyph in the button text colour.
    auto bmp = test::renderToBitmap(*g);
    bool ink = false;
    const Rect cell = g->cellRect(c.col, 2);
    // The scan stays 2 pixels inside the button, so its border cannot pass for the glyph, and
    // stops at the first pixel with all three channels below 0x60.
    for (int y = cell.top + 2; y < cell.bottom - 2 && !ink; ++y)
      for (int x = cell.right - ed->buttonWidth() + 2; x < cell.right - 2 && !ink; ++x)
      {
        const Color p = test::pixel(*bmp, x, y);
        ink = (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
      }
    EXPECT_TRUE(ink);
    test::savePng(*bmp, kvz::testing::testOutputDir("ui-grid") + "inplace_button_col" + std::to_string(c.col) + ".png");
    test::click(*b, {b->width() / 2, b->height() / 2});
    if (c.col == 1) {
      EXPECT_TRUE(ed->listVisible());
      test::click(*b, {b->width() / 2, b->height() / 2});
      EXPECT_FALSE(ed->listVisible());
    } else {
      // Exactly 1 also shows that the two clicks on the pick list button in column 1 were not
      // reported as ellipsis clicks.
      EXPECT_EQ(g->ellipsisClicks, 1);
    }
  }
}
