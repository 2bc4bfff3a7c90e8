// The cell editor's own look and hand-offs: the calculator double click, the formatting rectangle after a move,
// lookup cells painted as one button, and the right press that opens a lookup cell's record.
#include <gtest/gtest.h>

#include <vector>

#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataModule.h"
#include "pf/db/memtable.h"
#include "forms/KalvForms.h"
#include "grid_fixture.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/extctrls.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

struct EditorFixture : gridfx::Fixture {
  EditorFixture() : gridfx::Fixture(12, pf::db::ftInteger, true) {
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing);
    grid->setFocus();
    ui::test::pump(5);
  }
  TKalvDBGridInplaceEdit* Edit(int column) {
    grid->setSelectedIndex(column);
    grid->setEditorMode(true);
    ui::test::pump(2);
    return dynamic_cast<TKalvDBGridInplaceEdit*>(grid->inplaceEditor());
  }
};

TEST(GridEditor, DoubleClickHandsTheCellValueToTheOpenCalculator) {
  std::vector<double> operands;
  SetCalculatorAdd([&](pf::rtl::Component*, double x) { operands.push_back(x); });
  auto* calcForm = new TKalvForm(nullptr);
  std::unique_ptr<TKalvForm> owner(calcForm);
  auto* calculator = new ui::Panel(calcForm);
  calculator->setParent(calcForm);
  calcForm->SComp = calculator;
  struct Case {
    std::string cell;
    std::vector<double> passed;
  } cases[] = {{"1.234,50", {1234.5}}, {"7", {7}}, {"Name 3", {}}, {"", {}}};
  for (const Case& c : cases) {
    EditorFixture f;
    f.grid->EditForm = calcForm;
    f.table.edit();
    f.table.fieldByName("NAME").setAsString(c.cell);
    f.table.post();
    operands.clear();
    TKalvDBGridInplaceEdit* e = f.Edit(1);
    ASSERT_NE(e, nullptr);
    int dbl = 0;
    e->onDblClick = [&](pf::rtl::Component*) { ++dbl; };
    e->dblClick();
    EXPECT_EQ(operands, c.passed) << c.cell;
    EXPECT_EQ(dbl, c.passed.empty() ? 1 : 0) << c.cell;
    EXPECT_EQ(ui::clipboard().asText(), c.cell);
  }
  SetCalculatorAdd(nullptr);
}

TEST(GridEditor, TheFormattingRectangleFollowsMovesOnlyInTheInteractiveProgram) {
  EditorFixture f;
  f.grid->Column(3)->SetButtonStyle(cbsLookupEdit);
  TKalvDBGridInplaceEdit* e = f.Edit(3);
  ASSERT_NE(e, nullptr);
  const bool keep = g_InteractiveUI;
  g_InteractiveUI = false;
  e->move(pf::rtl::Rect::fromBounds(e->left(), e->top(), 120, 20));
  EXPECT_TRUE(e->FormatRect().isEmpty());
  g_InteractiveUI = true;
  e->move(pf::rtl::Rect::fromBounds(e->left(), e->top(), 130, 20));
  EXPECT_EQ(e->FormatRect(), pf::rtl::Rect(2, 2, 128 - e->buttonWidth(), 20));
  g_InteractiveUI = keep;
}

TEST(GridEditor, ARightPressOnALookupCellOpensItsRecord) {
  EditorFixture f;
  ::TKalvDBModule module(nullptr, nullptr);
  // The grid's rows belong to a document module, as a data-editing form's do.
  pf::db::MemTable* rows = new pf::db::MemTable(&module);
  rows->fieldDefs().add("CODPART", pf::db::ftFMTBcd, 0);
  rows->fieldDefs().add("PARTENER", pf::db::ftString, 30);
  rows->createDataSet();
  rows->appendRecord({pf::rtl::Decimal::fromString("42"), std::string("Alfa SRL")});
  f.source.setDataSet(rows);
  ::TKalvDBDataConnection lookup(nullptr);
  TKalvDBColumn* c = f.grid->Column(0);
  c->setFieldName("CODPART");
  c->SetButtonStyle(cbsLookupOnly);
  c->LookupSource = &lookup;
  c->LookupField = "COD";
  c->LookupDisplay = "DEN";
  std::vector<std::pair<std::int64_t, std::string>> opened;
  g_ShowLookupRecord = [&](pf::db::DataSource*, std::int64_t key, const std::string& field) {
    opened.emplace_back(key, field);
  };
  TKalvDBGridInplaceEdit* e = f.Edit(0);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(c->fieldName(), "CODPART");
  ASSERT_EQ(e->editStyle(), ui::esEllipsis);
  ASSERT_NE(e->button(), nullptr);
  EXPECT_EQ(e->buttonWidth(), std::max(c->width(), e->width())) << "the whole cell is the button";
  auto* button = dynamic_cast<ui::WinControl*>(e->button());
  ASSERT_NE(button, nullptr);
  ui::test::click(*button, ui::test::centre(*button), ui::mbRight);
  f.grid->ConfigState = true;
  ui::test::click(*button, ui::test::centre(*button), ui::mbRight);
  f.grid->ConfigState = false;
  g_ShowLookupRecord = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], std::make_pair(std::int64_t(42), std::string("COD")));
  f.source.setDataSet(&f.table);
}

TEST(GridEditor, LookupAndEllipsisCellsPaintTheirButtons) {
  EditorFixture f;
  f.grid->Column(1)->SetButtonStyle(cbsLookupEdit);
  f.grid->Column(3)->SetButtonStyle(cbsLookupOnly);
  f.table.setRecNo(3);
  TKalvDBGridInplaceEdit* e = f.Edit(1);
  ASSERT_NE(e, nullptr);
  ui::test::pump(5);
  auto bmp = ui::test::renderToBitmap(*f.form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/editor_ellipsis.png"));
  e = f.Edit(3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ShownText(), "Sibiu");
  ui::test::pump(5);
  bmp = ui::test::renderToBitmap(*f.form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/editor_lookup_only.png"));
}

}  // namespace
