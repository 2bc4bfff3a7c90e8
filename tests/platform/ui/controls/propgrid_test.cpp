// The property grid: rows of every style, in-place changes call the row's handler, values set from code do not,
// the button area reports the click to the owner only.
#include <pf/ui/propgrid.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

#include "test_output.h"

using namespace pf::ui;

namespace {
// Fills a shown, borderless form with one grid, so grid and form coordinates agree. The list of
// changes gathers what the row handlers report.
struct PropGridForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  PropertyGrid* grid = nullptr;
  std::vector<std::string> changes;
  void SetUp() override {
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 320, 260);
    grid = new PropertyGrid(form.get());
    grid->setParent(form.get());
    grid->setAlign(alClient);
    form->show();
  }
  // Makes a change handler that notes the row as caption=text, such as "Visible=True". Tests
  // compare these notes to see both that a handler ran and how often.
  std::function<void(InspectorItem&)> log() {
    return [this](InspectorItem& it) { changes.push_back(it.caption() + "=" + it.text()); };
  }
  // Gives a point in the value column, dx from its left edge and halfway down the row. Rows are
  // counted as the grid does, so with the header visible the first item is row 1.
  Point valuePoint(int row, int dx) {
    Rect r = grid->cellRect(1, row);
    return {r.left + dx, (r.top + r.bottom) / 2};
  }
  void TearDown() override {
    form.reset();
    test::pump();
  }
};
}  // namespace

TEST_F(PropGridForm, RowsCountTheHeaderAndCellsLieBelowIt) {
  grid->add("Name", iiButton, "xEdit1");
  grid->add("Left", iiButton, "10");
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(grid->row(), 1);
  Rect header = grid->cellRect(1, 0), first = grid->cellRect(1, 1), second = grid->cellRect(1, 2);
  EXPECT_EQ(first.left, grid->defaultColWidth());
  EXPECT_EQ(first.top, header.bottom);
  EXPECT_EQ(second.top, first.bottom);
  EXPECT_EQ(grid->rowAt((second.top + second.bottom) / 2), 2);
  // Without the header the same items move up by one: the count falls from 3 to 2, the current row
  // from 1 to 0, and the first item starts at the top.
  grid->setHeaderVisible(false);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->row(), 0);
  EXPECT_EQ(grid->cellRect(1, 0).top, 0);
}

TEST_F(PropGridForm, BooleanToggleOnItsBoxCallsChangeAndCodeDoesNot) {
  auto& vis = grid->add("Visible", iiBoolean, true, log());
  // Sets the value to false without a note in the list, so the one note at the end must come from
  // the mouse.
  vis.setValue(false);
  EXPECT_TRUE(changes.empty());
  test::press(*grid, valuePoint(1, 60));  // right of the box: only the row becomes current
  test::release(*grid, valuePoint(1, 60));
  EXPECT_FALSE(vis.value().asBool());
  // Six pixels into the value column lies on the box, so this press turns false into true and
  // calls the handler.
  test::press(*grid, valuePoint(1, 6));
  test::release(*grid, valuePoint(1, 6));
  EXPECT_TRUE(vis.value().asBool());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], "Visible=True");
}

TEST_F(PropGridForm, ButtonRowsReportTheMouseButNeverChange) {
  grid->add("Name", iiButton, "xEdit1", log());
  grid->add("Caption", iiButton, "Total", log());
  std::vector<Point> ups;
  grid->onMouseUp = [&](pf::rtl::Component*, MouseButton, ShiftState, int x, int y) { ups.push_back({x, y}); };
  test::click(*grid, valuePoint(2, 7));
  EXPECT_EQ(grid->row(), 2);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].x, grid->cellRect(1, 2).left + 7);
  // Items are numbered without the header, so grid row 2 is item 1.
  EXPECT_EQ(grid->item(1).text(), "Total");
  EXPECT_TRUE(changes.empty());
}

TEST_F(PropGridForm, IntegerIsEditedInPlace) {
  auto& bad = grid->add("TipBulina", iiInteger, 3, log());
  test::click(*grid, valuePoint(1, 40));
  ASSERT_NE(grid->inplaceEditor(), nullptr);
  auto* ed = dynamic_cast<Edit*>(grid->inplaceEditor());
  ASSERT_NE(ed, nullptr);
  // Emptied first, so that the typed digits don't join the old value 3.
  ed->setText("");
  test::typeText(*ed, "12x");  // letters are refused
  // Return closes the editor and stores the value, with one call of the handler.
  test::key(*ed, VK_RETURN);
  EXPECT_EQ(grid->inplaceEditor(), nullptr);
  EXPECT_EQ(bad.value().asInteger(), 12);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], "TipBulina=12");
  // Escape drops what was typed.
  test::click(*grid, valuePoint(1, 40));
  // The same pointer is used for the second edit, so the grid has to keep its editor object
  // between edits.
  ed->setText("99");
  test::key(*ed, VK_ESCAPE);
  EXPECT_EQ(bad.value().asInteger(), 12);
  EXPECT_EQ(changes.size(), 1u);
}

TEST_F(PropGridForm, SelectionAsksTheRowForItsListAndChoice) {
  auto& kind = grid->add("Kind", iiSelection, "mkAdd", log());
  // These are the stored values; the list shows other words for them, matched by position. "mkAdd"
  // is at 1, so the combo opens on "Add".
  std::vector<std::string> names{"mkFirst", "mkAdd", "mkSagDown"};
  kind.onGetItems = [](InspectorItem&, std::vector<std::string>& items) { items = {"First", "Add", "Sag Down"}; };
  kind.onGetItemIndex = [&](InspectorItem& it) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == it.text()) return static_cast<int>(i);
    // A value outside the list means no choice.
    return -1;
  };
  int chosen = -1;
  kind.onSetItemIndex = [&](InspectorItem& it, int i) {
    chosen = i;
    it.setValue(names[static_cast<size_t>(i)]);
  };
  test::click(*grid, valuePoint(1, 40));
  auto* cb = dynamic_cast<ComboBox*>(grid->inplaceEditor());
  ASSERT_NE(cb, nullptr);
  EXPECT_EQ(cb->items().count(), 3);
  EXPECT_EQ(cb->itemIndex(), 1);
  // Choosing in the combo changes nothing in the row yet; endEdit(true) passes index 2 to
  // onSetItemIndex, which stores "mkSagDown".
  cb->setItemIndex(2);
  grid->endEdit(true);
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(kind.text(), "mkSagDown");
  // The row's own setValue inside onSetItemIndex must not add a second note.
  ASSERT_EQ(changes.size(), 1u);
}

TEST_F(PropGridForm, ClearRemovesEveryRow) {
  grid->add("Left", iiButton, "1");
  grid->add("Visible", iiBoolean, true);
  grid->clear();
  EXPECT_EQ(grid->itemCount(), 0);
  // With no items left there is no current row, even though the header is still there.
  EXPECT_EQ(grid->row(), -1);
}

TEST_F(PropGridForm, RendersEveryStyle) {
  form->setColor(pf::rtl::clWhite);
  grid->add("Name", iiButton, "xEdit1");
  grid->add("Visible", iiBoolean, true);
  grid->add("Centered", iiBoolean, false);
  grid->add("Kind", iiSelection, "mkAdd");
  grid->add("TipBulina", iiInteger, 7);
  test::pump();
  auto bmp = test::renderToBitmap(*form);
  // The pixels aren't compared: the test passes when every style can be drawn and the picture
  // saved for a person to look at.
  ASSERT_TRUE(test::savePng(*bmp, kvz::testing::testOutputDir("ui") + "/propgrid.png"));
}
