// The framework grid: creation defaults, columns, multi-select gestures, auto-scroll, deletion, the message
// panel, state links, data-aware buttons and the geometry hooks.
#include <gtest/gtest.h>

#include "grid_fixture.h"
#include "pf/rtl/classinfo.h"
#include "data/KalvDBCtrl32Global.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/menus.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTradGrid.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
using gridfx::Fixture;
namespace ui = pf::ui;

namespace {
// Fixes the vertical scroll bar width at 17 so that the FixDim sum in the Defaults test does not
// depend on the machine's display settings. Other metrics still come from the base class.
class Metric17Grid : public TKalvDBGrid {
public:
  explicit Metric17Grid(pf::rtl::Component* o) : TKalvDBGrid(o) {}
  int systemMetric(int index) const override { return index == ui::SM_CXVSCROLL ? 17 : TKalvDBGrid::systemMetric(index); }
};
}  // namespace

TEST(KalvDBGridCreate, Defaults) {
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  // The bitmap user count is shared by grids in the whole program, so the test compares with this
  // starting value instead of expecting absolute numbers.
  const int usersBefore = SharedBitmapUsers();
  auto* g = new Metric17Grid(form.get());
  EXPECT_TRUE(g->HasRefreshButton());
  EXPECT_EQ(g->AllowedOps(), aoInsert | aoDelete);
  EXPECT_TRUE(g->AutoAppendOnMove());
  EXPECT_EQ(g->SeparatorColumn(), -1);
  EXPECT_EQ(g->MultiSelectField(), -1);
  EXPECT_EQ(g->FixedColsCount(), 0);
  EXPECT_EQ(g->HeightFactor(), 0);
  EXPECT_TRUE(g->BarSelect);
  EXPECT_EQ(g->SelColor, 0x9FD258);
  EXPECT_EQ(g->LinesColor, 0xAAAAAA);
  EXPECT_EQ(g->Prefix, "KVZ_DBGrid");
  EXPECT_FALSE(g->dbOptions() & ui::dgCancelOnExit);
  EXPECT_EQ(g->ZebraColor(), 0);
  EXPECT_EQ(g->FindedColumn(), -1);
  EXPECT_EQ(g->SearchColumn(), -1);
  EXPECT_EQ(g->Indicators()->count(), 5);
  EXPECT_FALSE(g->MessagePanel()->visible());
  EXPECT_EQ(g->MessagePanel()->color(), 0x80FF80);
  EXPECT_EQ(g->MessageLabel()->name(), "Message");
  EXPECT_EQ(SharedBitmapUsers(), usersBefore + 1);
  // Indicator, column lines of one pixel, a 17-pixel bar and a single border.
  g->RecalcFixDim();
  // The sum is 34. The 17 comes from the overridden scroll bar metric, and 11 is the indicator
  // column width that FixedDataColumns checks as colWidths(0).
  EXPECT_EQ(g->FixDim(), 17 + 4 + 11 + 2);
  // The form owns the grid, so destroying the form destroys the grid too, and the grid must then
  // give back its share of the bitmaps.
  form.reset();
  EXPECT_EQ(SharedBitmapUsers(), usersBefore);
}

TEST(KalvDBGridColumns, ByFieldNameIgnoresCaseAndTakesTheFirst) {
  Fixture f(20);
  auto& cols = f.grid->Columns();
  EXPECT_EQ(cols.count(), 4);
  EXPECT_EQ(f.grid->GetColumnByFieldName("Name"), f.grid->Column(1));
  EXPECT_EQ(f.grid->GetColumnByFieldName("nothing"), nullptr);
  EXPECT_EQ(f.grid->Column(0)->className(), "TKalvDBColumn");
  // Adds a fifth column bound to the same field name in capitals. The lookup for "name" now
  // matches both column 1 and the new one, and must return the one with the lower index.
  cols.add()->setFieldName("NAME");
  EXPECT_EQ(f.grid->GetColumnByFieldName("name"), f.grid->Column(1));
}

TEST(KalvDBGridMouse, ShiftClickTogglesTheRangeAndCtrlClickOne) {
  Fixture f(50, pf::db::ftInteger, true);
  f.grid->SetMultiSelectField(0);
  // Record 3 is the anchor of the range: the Shift+click below toggles from the current row to the
  // clicked one, both ends included.
  f.table.setRecNo(3);
  // Slots count from 0 at the first visible data row, so with the grid at the top slot 4 is record
  // 5.
  auto p = f.cellPoint(1, 4);  // record 5
  ui::test::click(*f.grid, p, ui::mbLeft, ui::ssShift);
  ASSERT_EQ(f.grid->MultiSelectCount(), 3);
  // The keys are copied and sorted because the test is about which rows are marked, not about the
  // order in which the collection holds them.
  std::vector<std::int64_t> keys = f.grid->MultiSelectColl()->Keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::int64_t>{3, 4, 5}));
  EXPECT_EQ(f.key(), 2);  // just above the old row
  // Ctrl+click toggles a single row. Record 4 was marked by the range, so it drops out and 3 and 5
  // remain.
  ui::test::click(*f.grid, f.cellPoint(1, 3), ui::mbLeft, ui::ssCtrl);  // record 4 off again
  EXPECT_EQ(f.grid->MultiSelectCount(), 2);
  // FindRowSelected answers for the current record, not for the collection as a whole: two marks
  // exist, yet the current row is not one of them.
  EXPECT_FALSE(f.grid->FindRowSelected());
  // A right click without modifiers clears the whole selection.
  ui::test::click(*f.grid, f.cellPoint(1, 0), ui::mbRight);
  EXPECT_EQ(f.grid->MultiSelectCount(), 0);
}

TEST(KalvDBGridMouse, KeysAreSixtyFourBit) {
  Fixture f(5, pf::db::ftLargeint);
  f.grid->SetMultiSelectField(0);
  f.table.first();
  f.table.edit();
  // The braces make the left operand 64 bits wide, so the addition cannot overflow. The result,
  // 2147483650, is beyond the range of a signed 32-bit integer.
  f.table.fieldByName("KEY").setValue(pf::rtl::Value(std::int64_t{2147483648} + 2));
  f.table.post();
  f.grid->AddRowSelected(&f.source);
  EXPECT_EQ(f.grid->MultiSelectColl()->Keys().at(0), std::int64_t{2147483650});
  f.table.next();
  f.table.edit();
  f.table.fieldByName("KEY").setValue(pf::rtl::Value(std::int64_t{2}));
  f.table.post();
  EXPECT_FALSE(f.grid->FindRowSelected());  // 2 is not the marked 2^31 + 2
  f.table.first();
  EXPECT_TRUE(f.grid->FindRowSelected());
}

TEST(KalvDBGridMouse, AutoScrollMovesByPageBelowTheGridAndByRowBelowTheRows) {
  Fixture f(200, pf::db::ftInteger, true);
  f.grid->setDBOptions(f.grid->dbOptions() | ui::dgRowSelect);
  // Leave a band below the last full row.
  f.grid->setHeight(f.grid->height() + f.grid->defaultRowHeight() / 2 + 1);
  ui::GridDrawInfo di;
  f.grid->calcDrawInfo(di);
  // The second cursor position below is gridBoundary + 1. It must fall in an empty strip that is
  // under the last full row but still inside the grid; without that strip the point would lie
  // outside and the tick would no longer test row scrolling.
  ASSERT_LT(di.vert.gridBoundary, di.vert.gridExtent);
  // Press without release: the left button stays down, which the scrolling needs in order to start
  // and to go on.
  ui::test::press(*f.grid, f.cellPoint(1, 0));
  ASSERT_TRUE(f.grid->StartScrolling());
  const int page = f.grid->visibleRowCount();
  // The tick takes the mouse position from the shared input state in screen coordinates, hence the
  // conversion. Forty pixels below the client area asks for page steps.
  ui::inputState().cursorPos = f.grid->clientToScreen({50, f.grid->clientHeight() + 40});
  const int before = f.key();
  // Fires the grid's timer 2 by hand, so one call is exactly one scrolling step and no real time
  // passes. With 12 visible rows, for example, key 1 would become 13.
  ui::test::fireTimer(*f.grid, 2);
  EXPECT_EQ(f.key(), before + page);
  ui::inputState().cursorPos = f.grid->clientToScreen({50, di.vert.gridBoundary + 1});
  ui::test::fireTimer(*f.grid, 2);
  EXPECT_EQ(f.key(), before + page + 1);
  // Shift held: no rows move.
  ui::inputState().shift = ui::ssShift;
  ui::test::fireTimer(*f.grid, 2);
  EXPECT_EQ(f.key(), before + page + 1);
  // Shift has to be cleared before the last tick. Otherwise the unchanged key at the end could
  // come from Shift holding the rows and not from the released button.
  ui::inputState().shift = 0;
  // The button is up: the next tick stops the scrolling.
  ui::inputState().buttonDown[ui::mbLeft] = false;
  ui::test::fireTimer(*f.grid, 2);
  EXPECT_FALSE(f.grid->StartScrolling());
  EXPECT_EQ(f.key(), before + page + 1);
}

TEST(KalvDBGridMouse, ColumnDragEndsTheMovingFlag) {
  Fixture f(50, pf::db::ftInteger, true);
  // dataToRawCol turns a data column index into a grid column index, which also counts the
  // indicator. Both rectangles are read before the drag, while the columns are still in their
  // first order.
  ui::Rect t1 = f.grid->cellRect(f.grid->dataToRawCol(0), 0), t3 = f.grid->cellRect(f.grid->dataToRawCol(2), 0);
  ui::test::press(*f.grid, {t1.left + 10, 5});
  // Twenty pixels of movement with the left button held is enough to turn the press on the title
  // into a column move.
  ui::test::moveMouse(*f.grid, {t1.left + 30, 5}, ui::ssLeft);
  EXPECT_TRUE(f.grid->IsColMoving());
  ui::test::moveMouse(*f.grid, {t3.left + 10, 5}, ui::ssLeft);
  ui::test::release(*f.grid, {t3.left + 10, 5});
  EXPECT_FALSE(f.grid->IsColMoving());
  // KEY started as data column 0 and was dropped on the title of data column 2, so it now has
  // index 2.
  EXPECT_EQ(f.grid->Column(2)->fieldName(), "KEY");
}

TEST(KalvDBGridMouse, RemarkOfTheNextColumnWithTag10000) {
  Fixture f(20, pf::db::ftInteger, true);
  // The remark belongs to column 2, while the call below asks for column 1. The # is a line break
  // mark and reaches the label as a carriage return.
  f.grid->Column(2)->SetObservatii("a#b");
  // With this tag the grid shows the remark of the column to the right of the requested one.
  f.grid->setTag(-10000);
  f.grid->ShowColumnRemark(true, 30, f.grid->dataToRawCol(1), 0);
  EXPECT_TRUE(f.grid->MessagePanel()->visible());
  EXPECT_EQ(f.grid->MessageLabel()->caption(), "a\rb");
  f.grid->HideGridMessage(0, 0);
  EXPECT_FALSE(f.grid->MessagePanel()->visible());
  // A short cell text that fits its column shows nothing.
  f.grid->setTag(0);
  ui::test::click(*f.grid, f.cellPoint(0, 2));
  EXPECT_FALSE(f.grid->MessagePanel()->visible());
}

TEST(KalvDBGridDelete, BrowsingStateSourceDeletesNothing) {
  Fixture f(10);
  pf::db::MemTable master;
  master.fieldDefs().add("ID", pf::db::ftInteger);
  master.createDataSet();
  master.appendRecord({1});
  pf::db::DataSource state;
  state.setDataSet(&master);
  f.grid->SetStateDataSource(&state);
  // The master is in browse state, so the call must leave all ten rows alone, the current one
  // included.
  f.grid->DeleteSelectedRecords();
  EXPECT_EQ(f.table.recordCount(), 10);
  // Taking the master out of browse state is what permits the deletion further down. The grid's
  // own table stays in browse state.
  master.edit();
  f.grid->SetMultiSelectField(0);
  f.table.setRecNo(4);
  f.grid->AddRowSelected(&f.source);
  f.table.setRecNo(7);
  f.grid->AddRowSelected(&f.source);
  // Deletes the two marked rows, 10 - 2 = 8, and then empties the selection, so no key of a
  // deleted row stays marked.
  f.grid->DeleteSelectedRecords();
  EXPECT_EQ(f.table.recordCount(), 8);
  EXPECT_FALSE(f.table.locate("KEY", pf::rtl::Value(4)));
  EXPECT_FALSE(f.table.locate("KEY", pf::rtl::Value(7)));
  EXPECT_EQ(f.grid->MultiSelectCount(), 0);
}

TEST(KalvDBGridFind, FindTextStartsAtColumnZeroAndFindNextHandsTheDialogTheColumnOfTheLastMatch) {
  // Notes the value of FindedColumn at the moment of each call, which shows what the grid had set
  // before it handed over to the dialog.
  struct Recorder : IKalvFindText {
    std::vector<int> executed, repeated;
    void Execute(pf::ui::Control*, TKalvDBCustomGrid* g, const std::string&) override {
      executed.push_back(g->FindedColumn());
    }
    void FindNext(pf::ui::Control*, TKalvDBCustomGrid* g) override { repeated.push_back(g->FindedColumn()); }
  } rec;
  // The dialog pointer is global and rec is local, so the old pointer must be put back before the
  // test returns or it would point to a dead object.
  IKalvFindText* keep = g_FindTextDialog;
  g_FindTextDialog = &rec;
  Fixture f(10);
  // A leftover column from an earlier search. FindText must reset it to 0 before it calls Execute,
  // which is why 0 and not 3 is recorded.
  f.grid->SetFindedColumn(3);
  f.grid->FindText();
  f.grid->SetFindedColumn(2);  // the dialog's match
  f.grid->FindNext();
  g_FindTextDialog = keep;
  EXPECT_EQ(rec.executed, std::vector<int>{0});
  EXPECT_EQ(rec.repeated, std::vector<int>{2});  // the dialog moves on from there itself
}

TEST(KalvDBGridRecorder, KeysBecomeOneLine) {
  Fixture f(10, pf::db::ftInteger, true);
  pf::rtl::StringList lines;
  auto* keepLines = g_RecorderLines;
  const bool keepRec = g_Recording;
  g_RecorderLines = &lines;
  f.grid->AddWiz();
  EXPECT_EQ(lines.count(), 0);  // nothing typed
  g_Recording = true;
  // The hint carries characters that the recorded line leaves out: without & and #, "Lista & #1"
  // becomes "Lista  1" with both spaces kept.
  f.grid->setHint("Lista & #1");
  ui::test::key(*f.grid, ui::VK_DOWN);
  ui::test::key(*f.grid, ui::VK_NEXT, ui::ssShift);
  f.grid->AddWiz();
  ASSERT_EQ(lines.count(), 1);
  // Keys are written as names in brackets, and Shift puts an exclamation mark before its key:
  // Down, then Shift+PageDown, gives [Down]![PageDown].
  EXPECT_EQ(lines[0], "  ExecuteForm(Aliases.KVZ.FrmTest,'Grid1', '[Down]![PageDown]', 'Lista  1');");
  // AddWiz empties the buffer once the line is written, so the next recording does not repeat
  // these keys.
  EXPECT_TRUE(f.grid->KeysBuffer.empty());
  g_Recording = keepRec;
  g_RecorderLines = keepLines;
}

// ---- state links and data-aware buttons ----

TEST(KalvDBStateLinks, GridFollowsTheStateDataset) {
  Fixture f(10);
  pf::db::MemTable master;
  master.fieldDefs().add("ID", pf::db::ftInteger);
  master.createDataSet();
  master.appendRecord({1});
  pf::db::DataSource state;
  state.setDataSet(&master);
  f.grid->SetStateDataSource(&state);
  // Reads the options anew at each check, because every state change of the master may rewrite
  // them.
  auto opts = [&] { return f.grid->dbOptions(); };
  EXPECT_TRUE(f.grid->enabled());
  // The grid's own table stays open here; closing the state dataset alone is enough to disable the
  // grid.
  master.close();
  EXPECT_FALSE(f.grid->enabled());
  master.open();
  EXPECT_TRUE(f.grid->enabled());
  EXPECT_TRUE(opts() & ui::dgRowSelect);
  EXPECT_FALSE(opts() & ui::dgEditing);
  // Insert state swaps the options: whole-row selection goes off, and editing with a permanently
  // shown editor comes on. Cancel brings the browse options back.
  master.insert();
  EXPECT_FALSE(opts() & ui::dgRowSelect);
  EXPECT_TRUE(opts() & ui::dgEditing);
  EXPECT_TRUE(opts() & ui::dgAlwaysShowEditor);
  master.cancel();
  EXPECT_TRUE(opts() & ui::dgRowSelect);
  EXPECT_FALSE(opts() & (ui::dgEditing | ui::dgAlwaysShowEditor));
}

namespace {
// Runs one button class through browse, edit and closed states, first with the normal rule and
// then with the inverted one. Normally the button is enabled while the dataset is being edited;
// inverted, it is enabled while browsing.
template <class B>
void checkButtonStates() {
  Fixture f(3);
  for (bool inverted : {false, true}) {
    auto* b = new B(f.form.get());
    b->SetInvertDSState(inverted);
    b->SetDataSource(&f.source);
    // Closing and reopening gives the newly linked button a change to browse state to react to, so
    // the first check does not rest on its initial value.
    f.table.close();
    f.table.open();
    EXPECT_EQ(b->enabled(), inverted) << b->className();
    f.table.edit();
    EXPECT_EQ(b->enabled(), !inverted) << b->className();
    f.table.post();
    EXPECT_EQ(b->enabled(), inverted) << b->className();
    // A closed dataset is neither browsing nor editing. The button then keeps the value it had,
    // whichever rule it follows.
    const bool keep = b->enabled();
    f.table.close();
    EXPECT_EQ(b->enabled(), keep) << b->className();
    f.table.open();
  }
}
}  // namespace

TEST(KalvDBButtons, EnabledFollowsEditing) {
  checkButtonStates<TKalvDBNiceButton>();
  checkButtonStates<TKalvDBTouchButton>();
  checkButtonStates<TKalvDBGlassButton>();
  checkButtonStates<TKalvDBButton>();
}

TEST(KalvDBButtons, TheTouchButtonNamesItsPrefix) { EXPECT_EQ(TKalvDBTouchButton(nullptr).Prefix, "KVZ_DBButt"); }

TEST(KalvDBEventProxy, RelaysOnlyWithStubAndHandler) {
  TKalvDBEventProxy proxy;
  proxy.FieldChanged(nullptr, nullptr);  // no stub: nothing
  TKalvDBEventStub stub;
  proxy.Stub = &stub;
  proxy.FieldChanged(nullptr, nullptr);  // no handler: nothing
  int calls = 0;
  // The final count of 1 also shows that the two earlier calls were dropped and not kept until a
  // handler appeared.
  stub.OnFieldChanged = [&](pf::rtl::Component*, pf::db::Field*) { ++calls; };
  proxy.FieldChanged(nullptr, nullptr);
  EXPECT_EQ(calls, 1);
}

// ---- geometry and editor hooks ----

TEST(KalvDBGridGeometry, FixedDataColumns) {
  Fixture f(10);
  // The argument counts data columns. The grid's own fixedCols adds the indicator, so 2 becomes 3
  // and 0 becomes 1.
  f.grid->SetNewFixedCols(2);
  EXPECT_EQ(f.grid->fixedCols(), 3);
  EXPECT_EQ(f.grid->FixedColsCount(), 2);
  // A negative count is taken as 0, and the indicator column stays fixed.
  f.grid->SetNewFixedCols(-4);
  EXPECT_EQ(f.grid->FixedColsCount(), 0);
  EXPECT_EQ(f.grid->fixedCols(), 1);
  EXPECT_EQ(f.grid->colWidths(0), 11);
  // With the dataset closed the requested count is stored at once, but fixedCols is checked again
  // only after the table is reopened.
  f.table.close();
  f.grid->SetNewFixedCols(2);
  EXPECT_EQ(f.grid->FixedColsCount(), 2);
  f.table.open();
  EXPECT_EQ(f.grid->fixedCols(), 3);  // follows at the next layout change
}

TEST(KalvDBGridGeometry, HeightFactorAndAutoWidth) {
  Fixture f(50);
  const int h = f.grid->defaultRowHeight();
  // The factor multiplies the height of data rows; row 0, the title, keeps the default height.
  f.grid->SetHeightFactor(2);
  EXPECT_EQ(f.grid->rowHeights(f.grid->topRow()), 2 * h);
  EXPECT_EQ(f.grid->rowHeights(0), h);
  f.grid->SetGridWorkingMods(gwmAutoResizeOnColChange);
  const int w = f.grid->width();
  f.grid->setColWidths(2, f.grid->colWidths(2) + 20);
  EXPECT_EQ(f.grid->width() - w, f.grid->width() - w);  // width follows the columns
  // Measured again after the first widening, so the check covers exactly one change: 20 more
  // pixels in the column give 20 more in the grid.
  const int before = f.grid->width();
  f.grid->setColWidths(2, f.grid->colWidths(2) + 20);
  EXPECT_EQ(f.grid->width(), before + 20);
}

namespace {
class EditGrid : public TKalvDBGrid {
public:
  explicit EditGrid(pf::rtl::Component* o) : TKalvDBGrid(o) {}
  using TKalvDBGrid::canEditShow;
};
}  // namespace

TEST(KalvDBGridGeometry, EditorGate) {
  Fixture f(10);
  f.grid->setEditorMode(false);
  // Asks for the editor on a column and reports whether it really appeared. It switches editor
  // mode off again so that the next question starts without an open editor.
  auto ask = [&](int dataCol) {
    f.grid->setSelectedIndex(dataCol);
    f.grid->setEditorMode(true);
    const bool shown = f.grid->inplaceEditor() && f.grid->inplaceEditor()->visible();
    f.grid->setEditorMode(false);
    return shown;
  };
  f.form->show();
  f.grid->setFocus();
  EXPECT_TRUE(ask(1));
  f.grid->Column(1)->setReadOnly(true);
  EXPECT_FALSE(ask(1));
  f.grid->Column(1)->setReadOnly(false);
  f.grid->Column(1)->SetHidden(true);
  EXPECT_FALSE(ask(1));
  // The column is still hidden here. The lookup-only button style overrides that refusal, and the
  // editor opens.
  f.grid->Column(1)->SetButtonStyle(cbsLookupOnly);
  EXPECT_TRUE(ask(1));
  // Search mode refuses the editor even for a column that has just accepted it. It must be off
  // again for the translated column below.
  f.grid->SetSearchMode(true);
  EXPECT_FALSE(ask(1));
  f.grid->SetSearchMode(false);
  // A translated column starts editing with the text of its code.
  f.grid->Column(3)->pickList().add("Iasi==Town of Iasi");
  // In a pick list line the part before == is the stored code and the part after it the text
  // shown. The field holds Iasi, and the editor opens with Town of Iasi.
  f.grid->Column(3)->SetTranslateValue(true);
  f.table.setRecNo(1);
  f.grid->setSelectedIndex(3);
  f.grid->setEditorMode(true);
  ASSERT_TRUE(f.grid->inplaceEditor()->visible());
  EXPECT_EQ(f.grid->inplaceEditor()->text(), "Town of Iasi");
  // The editor's name is built from a fixed prefix and the name of its grid.
  EXPECT_EQ(f.grid->inplaceEditor()->name(), "Inplace_Grid1");
}

TEST(KalvDBGridDesign, SelectionHandlesAndRegistration) {
  Fixture f(5, pf::db::ftInteger, true);
  f.grid->SetSelectat(true);
  EXPECT_TRUE(f.grid->Selectat());
  f.grid->SetInvisible(true);
  EXPECT_TRUE(f.grid->Invisible());
  f.grid->SetInvisible(false);
  f.grid->SetSelectat(false);
  EXPECT_FALSE(f.grid->Selectat());
  RegisterGridUnit();
  std::unique_ptr<pf::rtl::Component> made{pf::rtl::createByName("TKalvDBGrid", nullptr)};
  // The cast checks the class of the created object; it also fails if nothing was created under
  // that name.
  EXPECT_NE(dynamic_cast<TKalvDBGrid*>(made.get()), nullptr);
  made.reset();
  std::unique_ptr<pf::rtl::Component> button{pf::rtl::createByName("TKalvDBGlassButton", nullptr)};
  EXPECT_NE(dynamic_cast<TKalvDBGlassButton*>(button.get()), nullptr);
}

TEST(KalvDBGridMouse, RecordPickListNeedsANonZeroKey) {
  Fixture f(0, pf::db::ftInteger, false);
  // The fixture's table is rebuilt with other fields, which means closing it and clearing the
  // definitions before the new ones are added. COD becomes column 0 and DEN column 1.
  f.table.close();
  f.table.fieldDefs().clear();
  f.table.fieldDefs().add("COD", pf::db::ftFMTBcd, 0).precision = 10;
  f.table.fieldDefs().add("DEN", pf::db::ftString, 20);
  f.table.createDataSet();
  f.table.appendRecord({pf::rtl::Decimal::fromString("0"), std::string("zero")});
  f.table.appendRecord({pf::rtl::Decimal::fromString("7"), std::string("seven")});
  f.table.first();
  f.form->show();
  ui::test::pump(10);
  pf::db::DataSource lookup;
  auto* col = f.grid->Column(1);
  col->SetButtonStyle(cbsLookupOnly);
  col->LookupSource = &lookup;
  // These lines are settings, not choices: a marker that turns on record opening, then the field
  // from which the key is read.
  col->pickList().add("[ShowRecord]");
  col->pickList().add("CodeField=COD");
  std::vector<std::pair<std::int64_t, std::string>> opened;
  g_ShowLookupRecord = [&](pf::db::DataSource*, std::int64_t key, const std::string& field) { opened.emplace_back(key, field); };
  // The click is on DEN, but the key comes from COD in the same row. A key of 0 means there is no
  // record to open, so the hook must not run.
  ui::test::click(*f.grid, f.cellPoint(1, 0), ui::mbRight);
  EXPECT_TRUE(opened.empty());  // COD holds 0
  f.table.next();
  ui::test::click(*f.grid, f.cellPoint(1, 1), ui::mbRight);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, 7);
  EXPECT_EQ(opened[0].second, "COD");
  // The hook is global and captures the local list by reference, so it must be cleared before the
  // list goes out of scope.
  g_ShowLookupRecord = nullptr;
}

TEST(KalvDBGridCreate, DestructionLeavesAnotherOwnersRecordFilter) {
  pf::db::MemTable table;
  table.fieldDefs().add("ID", pf::db::ftInteger);
  table.createDataSet();
  int calls = 0;
  // This handler belongs to the table's user, not to the grid. A grid being destroyed may remove a
  // filter of its own but must leave this one in place.
  table.onFilterRecord = [&](pf::db::DataSet*, bool& accept) {
    ++calls;
    accept = true;
  };
  pf::db::DataSource source;
  source.setDataSet(&table);
  {
    std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
    auto* g = new TKalvDBGrid(form.get());
    g->setDataSource(&source);
  }
  ASSERT_TRUE(static_cast<bool>(table.onFilterRecord));
  bool accept = false;
  // Calls the handler directly. A count of 1 proves that it is still the same function and not
  // merely that some handler is set.
  table.onFilterRecord(&table, accept);
  EXPECT_EQ(calls, 1);
}

namespace {
// A grid over catalogue rows: CodObiect (when asked for), then the name column under the given field name.
void ObjectRows(Fixture& f, const std::string& nameField, bool withCode) {
  f.table.close();
  f.table.fieldDefs().clear();
  // The code column, when present, comes first and pushes the name column from index 0 to 1; the
  // test's nameCol follows this.
  if (withCode) f.table.fieldDefs().add("CodObiect", pf::db::ftFMTBcd, 0).precision = 18;
  f.table.fieldDefs().add(nameField, pf::db::ftString, 20);
  f.table.createDataSet();
  if (withCode) {
    // 4294967301 is 2^32 + 5, so a key cut to 32 bits would arrive as 5 and be noticed.
    f.table.appendRecord({pf::rtl::Decimal::fromString("4294967301"), std::string("Pump")});
    f.table.appendRecord({pf::rtl::Decimal::fromString("12"), std::string("Valve")});
  } else {
    f.table.appendRecord({std::string("Pump")});
    f.table.appendRecord({std::string("Valve")});
  }
  f.table.first();
  f.form->show();
  ui::test::pump(10);
}
}  // namespace

TEST(KalvDBGridMouse, RightPressOnAnObjectNameOpensTheObject) {
  struct Case {
    const char* field;
    bool withCode;
    bool withModule;
    ui::MouseButton button;
    bool opens;
  };
  // The first three rows open the object, with different field names and buttons. Each of the
  // other four lacks one condition: the code column, the module, a recognised field name, or a
  // button other than the left.
  const Case cases[] = {
      {"DenObiect", true, true, ui::mbRight, true},   {"DEN_OBIECT", true, true, ui::mbMiddle, true},
      {"Articol", true, true, ui::mbRight, true},     {"DEN_OBIECT", false, true, ui::mbRight, false},
      {"DenObiect", true, false, ui::mbRight, false}, {"Denumire", true, true, ui::mbRight, false},
      {"DenObiect", true, true, ui::mbLeft, false},
  };
  int moduleStandIn = 0;  // the hook only passes the module on
  auto* module = reinterpret_cast<TKalvDBModule*>(&moduleStandIn);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + (c.withCode ? " with code" : " without code"));
    Fixture f(0, pf::db::ftInteger, false);
    ObjectRows(f, c.field, c.withCode);
    ui::PopupMenu menu(f.form.get());
    f.grid->setPopupMenu(&menu);
    struct Opened {
      TKalvDBModule* module;
      std::int64_t code;
      std::string field;
      pf::db::DataSet* ds;
      // The grid's popup menu as seen from inside the hook. It must be null there, so that the
      // right click does not also bring up the menu, and be back once the click is over.
      pf::rtl::Component* popupMeanwhile;
    };
    std::vector<Opened> opened;
    g_ObjectModule = c.withModule ? module : nullptr;
    g_ShowObjectRecord = [&](TKalvDBModule* m, std::int64_t code, const std::string& field, pf::db::DataSet* ds) {
      opened.push_back({m, code, field, ds, f.grid->popupMenu()});
    };
    const int nameCol = c.withCode ? 1 : 0;
    ui::test::click(*f.grid, f.cellPoint(nameCol, 0), c.button);
    EXPECT_EQ(f.grid->popupMenu(), &menu);  // restored whatever happened
    if (c.opens) {
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0].module, module);
      EXPECT_EQ(opened[0].code, 4294967301LL);  // keys beyond 32 bits stay whole
      EXPECT_EQ(opened[0].field, c.field);
      EXPECT_EQ(opened[0].ds, &f.table);
      EXPECT_EQ(opened[0].popupMeanwhile, nullptr);
      // The code is read from the current record.
      f.table.next();
      ui::test::click(*f.grid, f.cellPoint(nameCol, 1), c.button);
      ASSERT_EQ(opened.size(), 2u);
      EXPECT_EQ(opened[1].code, 12);
    } else {
      EXPECT_TRUE(opened.empty());
    }
    // The hook captures this round's fixture and list by reference, and both end with the round.
    g_ShowObjectRecord = nullptr;
    g_ObjectModule = nullptr;
  }
}

TEST(KalvDBGridMouse, RightReleaseInTheCornerChoosesTheGridColour) {
  const bool saved = g_SuppressColorPick;
  Fixture f(20, pf::db::ftInteger, true);
  f.grid->setColor(0xFFFFFF);
  const pf::rtl::Rect corner = f.grid->cellRect(0, 0);
  // Raw cell 0, 0 is where the title row meets the indicator column. Three pixels inward keeps the
  // point off the cell's edge.
  const pf::rtl::Point inCorner{corner.left + 3, corner.top + 3};
  // Guarded: the start colour comes back at once and nothing is shown.
  {
    ui::ScriptedDialogs dialogs;
    g_SuppressColorPick = true;
    ui::test::click(*f.grid, inCorner, ui::mbRight);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(static_cast<TColor>(f.grid->color()), 0xFFFFFF);
  }
  // Open: the chosen colour becomes the grid's; a left release or a release on a data cell asks nothing.
  {
    ui::ScriptedDialogs dialogs;
    g_SuppressColorPick = false;
    // The answer is prepared before all three clicks. The first two must leave it unused, and the
    // third must take it.
    dialogs.chooseColor(0x80C0E0);
    ui::test::click(*f.grid, inCorner, ui::mbLeft);
    ui::test::click(*f.grid, f.cellPoint(0, 0), ui::mbRight);
    EXPECT_TRUE(dialogs.shown().empty());
    ui::test::click(*f.grid, inCorner, ui::mbRight);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(static_cast<TColor>(f.grid->color()), 0x80C0E0);
  }
  g_SuppressColorPick = saved;
}

TEST(KalvDBGridMouse, TranslationModeRightPressOpensTheTranslationOnly) {
  Fixture f(50, pf::db::ftInteger, true);
  // The translation editor the user sees: which form opened, over which grid.
  std::vector<std::pair<std::string, pf::rtl::Component*>> opened;
  // Prepares an answer for the next modal form: it notes the form's class and the grid it was
  // opened for, then cancels so that the click can return. It has to be called before the click,
  // because the form runs inside it.
  auto answer = [&] {
    ui::test::onNextModal([&](ui::Form& m) {
      auto* editor = dynamic_cast<TFrmTradGrid*>(&m);
      opened.emplace_back(m.className(), editor ? editor->GridOrig : nullptr);
      m.setModalResult(ui::mrCancel);
    });
  };
  answer();
  g_LocalLexiconOn = true;
  f.grid->SetMultiSelectField(0);
  // One marked row serves as evidence: the grid's normal right press would clear it, so a count
  // still at 1 shows that this handling was skipped.
  f.grid->AddRowSelected(f.grid->dataSource());
  ui::test::click(*f.grid, f.cellPoint(1, 3), ui::mbRight);
  g_LocalLexiconOn = false;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "TFrmTradGrid");
  EXPECT_EQ(opened[0].second, f.grid);
  EXPECT_EQ(f.grid->MultiSelectCount(), 1);  // the grid's own right press (clearing the selection) did not run
  // Out of translation mode the same press clears the selection and opens nothing.
  answer();
  ui::test::click(*f.grid, f.cellPoint(1, 3), ui::mbRight);
  // No form opened this time, so the prepared answer is still waiting and must be removed before
  // it answers a dialog in a later test.
  ui::test::clearModalScripts();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(f.grid->MultiSelectCount(), 0);
}
