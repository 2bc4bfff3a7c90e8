// The cell editor's own look and hand-offs: the calculator double click, the formatting rectangle after a move,
// lookup cells painted as one button, and the right press that opens a lookup cell's record.
#include <gtest/gtest.h>

#include <vector>

#include "data/KalvDBDataConnection.h"
#include "data/KalvDBDataModule.h"
#include "pf/db/memtable.h"
#include "calc_form.h"
#include "forms/KalvForms.h"
#include "grid_fixture.h"
#include "pf/rtl/format.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/extctrls.h"
#include "services/KalvCtrl32Global.h"
#include "pf/ui/messages.h"
#include "theme/KalvThemeApply.h"
#include "test_output.h"

namespace ui = pf::ui;
using namespace kvz;

namespace {

// Adds what the cell editor needs to the shared grid fixture: the dgEditing option and the focus,
// with pending messages run so that Edit can open a cell at once.
struct EditorFixture : gridfx::Fixture {
  EditorFixture() : gridfx::Fixture(12, pf::db::ftInteger, true) {
    grid->setDBOptions(grid->dbOptions() | ui::dgEditing);
    grid->setFocus();
    ui::test::pump(5);
  }
  // The column is selected before editor mode goes on, so the editor opens on that column. The
  // result is null when the grid's editor is missing or of another class, so callers assert it
  // before use, and fetch it again after each change of column.
  TKalvDBGridInplaceEdit* Edit(int column) {
    grid->setSelectedIndex(column);
    grid->setEditorMode(true);
    ui::test::pump(2);
    return dynamic_cast<TKalvDBGridInplaceEdit*>(grid->inplaceEditor());
  }
};

// The toggle's picture lies whole inside it: every pixel of the toggle's edge is its background (a picture cut by
// the button's bounds reaches the edge).
void ExpectToggleDrawnWhole(ui::Bitmap& Toggle, const char* State) {
  const int w = Toggle.width(), h = Toggle.height();
  // With a side of 2 or less there is no inner area and the second pair of loops would count
  // nothing. A failed assert leaves only this helper; the calling test goes on.
  ASSERT_GT(w, 2) << State;
  ASSERT_GT(h, 2) << State;
  // The top left pixel stands as the background. Corners are counted by both edge loops, which
  // does no harm as the expected count is zero.
  const ui::Color back = ui::test::pixel(Toggle, 0, 0);
  int picture = 0;
  for (int x = 0; x < w; ++x)
    for (int y : {0, h - 1}) picture += ui::test::pixel(Toggle, x, y) != back;
  for (int y = 0; y < h; ++y)
    for (int x : {0, w - 1}) picture += ui::test::pixel(Toggle, x, y) != back;
  EXPECT_EQ(picture, 0) << State << ": edge pixels of the " << w << " x " << h << " toggle that are not its background";
  // Without this count a blank toggle would pass the edge check.
  int inside = 0;
  for (int x = 1; x < w - 1; ++x)
    for (int y = 1; y < h - 1; ++y) inside += ui::test::pixel(Toggle, x, y) != back;
  EXPECT_GT(inside, 0) << State << ": the toggle shows its picture";
}

// The open cell editor of a data-editing form's grid hands a number field's number to the form's open calculator,
// and the grid's own double click does not run then; a text field (even one that looks like a number), an empty cell
// or a closed bar leaves the double click to the grid.
TEST(GridEditor, DoubleClickHandsTheCellValueToTheOpenCalculator) {
  // An empty line stands for two expectations at once: the calculator keeps its text and the
  // grid's own double click runs once. A filled line expects that text and no grid double click.
  struct Case {
    const char* field;
    std::string cell;
    bool open;
    std::string line;  // the calculator's line after the double click; empty: untouched
  } cases[] = {{"AMOUNT", "1234,5", true, pf::rtl::floatToStr(1234.5)},
               {"AMOUNT", "7", true, "7"},
               {"NAME", "1.234,50", true, ""},  // a text that looks like a number is still a text
               {"NAME", "7", true, ""},
               {"NAME", "Name 3", true, ""},
               {"AMOUNT", "", true, ""},
               {"AMOUNT", "7", false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.cell);
    // Each case builds its own form, so the bar's state, the calculator's text and the edited
    // record do not carry over to the next one.
    gridfx::CalcFormFixture f;
    if (c.open) {
      ExpectToggleDrawnWhole(*f.RenderToggle("calc_toggle_collapsed.png"), "collapsed");
      f.ToggleBar();
      ExpectToggleDrawnWhole(*f.RenderToggle("calc_toggle_open.png"), "open");
    }
    // Read after the bar is toggled, so that "untouched" is measured against the text the
    // calculator really shows before the double click.
    const std::string before = f.Calc().SComp->text();
    // The value is posted before the editor opens, so the double click meets a stored value and
    // not a half typed one.
    f.data.table.edit();
    f.data.table.fieldByName(c.field).setAsString(c.cell);
    f.data.table.post();
    f.grid->setDBOptions(f.grid->dbOptions() | ui::dgEditing);
    f.grid->setFocus();
    f.grid->setSelectedIndex(std::string(c.field) == "NAME" ? 1 : 2);
    f.grid->setEditorMode(true);
    ui::test::pump(2);
    auto* e = dynamic_cast<TKalvDBGridInplaceEdit*>(f.grid->inplaceEditor());
    ASSERT_NE(e, nullptr);
    int GridDblClicks = 0;
    f.grid->onDblClick = [&](pf::rtl::Component*) { ++GridDblClicks; };
    ui::test::dblClick(*e, ui::test::centre(*e));
    ui::test::pump(5);
    EXPECT_EQ(f.Calc().SComp->text(), c.line.empty() ? before : c.line);
    EXPECT_EQ(GridDblClicks, c.line.empty() ? 1 : 0);
    // With the bar open the cell's text is expected on the clipboard in the text and empty cases
    // too, where the calculator's line stays as it was.
    if (c.open) { EXPECT_EQ(ui::clipboard().asText(), c.cell); }
  }
}

TEST(GridEditor, TheFormattingRectangleFollowsMoves) {
  EditorFixture f;
  f.grid->Column(3)->SetButtonStyle(cbsLookupEdit);
  TKalvDBGridInplaceEdit* e = f.Edit(3);
  ASSERT_NE(e, nullptr);
  // Left and top are kept and only the size is set, so the new rectangle has to come from the new
  // width and height.
  e->move(pf::rtl::Rect::fromBounds(e->left(), e->top(), 130, 20));
  // The right edge is the width 130 less 2, less the button: a button 18 wide would give 110. The
  // bottom stays at the full height of 20.
  EXPECT_EQ(e->FormatRect(), pf::rtl::Rect(2, 2, 128 - e->buttonWidth(), 20));
}

TEST(GridEditor, ARightPressOnALookupCellOpensItsRecord) {
  EditorFixture f;
  ::TKalvDBModule module(nullptr, nullptr);
  // The grid's rows belong to a document module, as a data-editing form's do.
  pf::db::MemTable* rows = new pf::db::MemTable(&module);
  rows->fieldDefs().add("CODPART", pf::db::ftFMTBcd, 0);
  rows->fieldDefs().add("PARTENER", pf::db::ftString, 30);
  rows->createDataSet();
  // The key is stored as a decimal, while the hook below receives it as a 64 bit integer: "42"
  // must arrive as 42.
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
  // The hook stands in for opening a record and notes each key and field it is asked for.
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
  // The same press is repeated with ConfigState set and must open nothing, which is why two
  // presses leave one entry in the list.
  f.grid->ConfigState = true;
  ui::test::click(*button, ui::test::centre(*button), ui::mbRight);
  f.grid->ConfigState = false;
  g_ShowLookupRecord = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  // The key comes from the cell's own field CODPART, but the field name handed over is the
  // column's LookupField, COD.
  EXPECT_EQ(opened[0], std::make_pair(std::int64_t(42), std::string("COD")));
  // The module is declared after the fixture and so is destroyed first; the source is put back on
  // the fixture's table before the module's rows go away.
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
  // The test asks only that the picture can be written; how the buttons look is left to whoever
  // opens the file.
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/editor_ellipsis.png"));
  e = f.Edit(3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ShownText(), "Sibiu");
  ui::test::pump(5);
  bmp = ui::test::renderToBitmap(*f.form);
  ASSERT_TRUE(ui::test::savePng(*bmp, kvz::testing::testOutputDir("grid") + "/editor_lookup_only.png"));
}

}  // namespace

namespace {

TEST(GridColours, FixedAndGridColourFollowThePickerOnlyWhenPickingIsAllowed) {
  gridfx::Fixture f(5);
  // Both globals are shared by the whole test program, so their values are kept here and put back
  // at the end.
  const bool keep = g_SuppressColorPick;
  auto keepPicker = g_SelColorDialog;
  g_SelColorDialog = [](TColor, const std::string&) { return TColor(0x336699); };
  const TColor fixed = f.grid->fixedColor(), grid = f.grid->color();
  // Column 1 starts with the grid's fixed colour and column 2 with its own. After the pick only
  // the title that matched the old fixed colour changes; the green one stays.
  f.grid->Column(1)->title().setColor(fixed);
  f.grid->Column(2)->title().setColor(0x00FF00);
  // The picker would answer with a new colour, so unchanged colours here show that the flag alone
  // stops both clicks.
  g_SuppressColorPick = true;
  f.grid->FixedColorClick(nullptr);
  f.grid->ColorClick(nullptr);
  EXPECT_EQ(f.grid->fixedColor(), fixed);
  EXPECT_EQ(f.grid->color(), grid);
  g_SuppressColorPick = false;
  f.grid->FixedColorClick(nullptr);
  EXPECT_EQ(f.grid->fixedColor(), TColor(0x336699));
  EXPECT_EQ(f.grid->Column(1)->title().color(), TColor(0x336699));
  EXPECT_EQ(f.grid->Column(2)->title().color(), TColor(0x00FF00));
  g_SuppressColorPick = false;
  f.grid->ColorClick(nullptr);
  EXPECT_EQ(f.grid->color(), TColor(0x336699));
  g_SelColorDialog = keepPicker;
  g_SuppressColorPick = keep;
}

// A control placed on the grid that answers its own notifications.
class TNotified : public ui::CustomControl {
public:
  using ui::CustomControl::CustomControl;
  std::vector<std::intptr_t> Codes;

protected:
  void wndProc(ui::Message& m) override {
    // The message is answered here without the base class, so the result 77 reaches the sender
    // unchanged and the test can recognise it.
    if (m.msg == ui::CN_COMMAND) {
      Codes.push_back(m.wParam);
      m.result = 77;
      return;
    }
    ui::CustomControl::wndProc(m);
  }
};

TEST(GridMessages, TypedCharactersAreWantedAndChildNotificationsReflected) {
  gridfx::Fixture f(5);
  EXPECT_TRUE(f.grid->perform(ui::WM_GETDLGCODE) & ui::DLGC_WANTCHARS);
  auto* child = new TNotified(f.grid);
  child->setParent(f.grid);
  // In WM_COMMAND the high word of wParam carries the notification code, so 5 is shifted up by 16
  // bits, giving 0x50000; the whole value must reach the child.
  const std::intptr_t code = std::intptr_t(5) << 16;
  EXPECT_EQ(f.grid->perform(ui::WM_COMMAND, code, reinterpret_cast<std::intptr_t>(child)), 77);
  EXPECT_EQ(child->Codes, std::vector<std::intptr_t>{code});
  // a window the grid does not hold is not asked
  TNotified stranger(nullptr);
  EXPECT_EQ(f.grid->perform(ui::WM_COMMAND, code, reinterpret_cast<std::intptr_t>(&stranger)), 0);
  EXPECT_TRUE(stranger.Codes.empty());
}

}  // namespace


namespace {

TEST(GridColumnsCollection, AWholeChangeFitsTheGridToItsColumnsExceptWhileLoading) {
  gridfx::Fixture f(5);
  f.grid->SetGridWorkingMods(gwmAutoResizeOnColChange);
  auto& columns = f.grid->Columns();
  columns.beginUpdate();
  columns.add()->setFieldName("CITY");
  // Taken while the update is still open, to show below that the width changes once it closes.
  const int during = f.grid->width();
  columns.endUpdate();
  // The width that fits exactly: the part outside the client area, plus each column with its line;
  // columns of negative width are skipped. With 4 outside, columns of 50 and 60 and a line of 1,
  // that is 4 + 51 + 61 = 116. It reads the grid anew at each call.
  auto need = [&] {
    int w = f.grid->width() - f.grid->clientWidth();
    for (int c = 0; c < f.grid->colCount(); ++c)
      if (f.grid->colWidths(c) >= 0) w += f.grid->colWidths(c) + f.grid->ColLineWidth;
    return w;
  };
  EXPECT_EQ(f.grid->width(), need());
  EXPECT_NE(f.grid->width(), during);
  // while the grid is read from a description the columns wait for its end
  const int before = f.grid->width();
  f.grid->setComponentState(pf::rtl::csLoading);
  columns.add()->setFieldName("NAME");
  EXPECT_EQ(f.grid->width(), before);
  f.grid->setComponentState(0, pf::rtl::csLoading);
}

}  // namespace

#include "data/KalvDBTables.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/drivers/fake.h"

namespace {

// Document lines over a recording server: editable in the grid only while their document is being edited.
TEST(GridDetailTable, LinesAreEditableOnlyWhileTheirDocumentIs) {
  using pf::db::ArgMode;
  using pf::db::SqlType;
  const bool keepPg = g_PostgreSQL;
  g_PostgreSQL = false;
  auto conn = std::make_unique<TKalvSQLConnection>();
  auto driver = std::make_unique<pf::db::FakeDriver>("Ora");
  // The driver's ownership moves to the connection on the next line, so a plain pointer is kept
  // for setting up the answers.
  pf::db::FakeDriver* fake = driver.get();
  conn->setDriver(std::move(driver));
  conn->open();
  conn->SetAdmin("KVZ");
  pf::db::ProcInfo clear;
  clear.schema = "KVZ";
  clear.name = "SP_CLEARTABLE";
  clear.args = {{"P_TABLE", ArgMode::In, SqlType::String, "varchar"}};
  fake->setProcMetadata("KVZ.SP_CLEARTABLE", {clear});
  pf::db::ResultSet rows;
  rows.columns = {{"CODDOCL", SqlType::Integer}, {"CODDOC", SqlType::Integer}, {"DEN", SqlType::String, 30}};
  rows.rows = {{"11", "1", "linia 1"}, {"12", "1", "linia 2"}};
  // The pattern takes the table with or without the KVZ schema, and its end mark leaves out
  // statements that go on after the table name.
  fake->answer("FROM (KVZ\\.)?TMP_DOCL$", rows);
  TKalvDBMasterTable master;
  master.setName("Doc");
  TKalvDBDetailTable lines;
  lines.setName("DocLines");
  lines.setConnection(conn.get());
  lines.SetTableName("TMP_DOCL");
  lines.SetMasterTable(&master);
  lines.open();
  {
    // The grid lives in an inner block, so it is gone before the lines are parted from their
    // master and destroyed.
    gridfx::Fixture f(3);
    f.grid->setDBOptions(f.grid->dbOptions() | ui::dgEditing);
    f.source.setDataSet(&lines);
    struct Case {
      TKalvDBNetState state;
      bool editable;
    } cases[] = {{dsNetBrowse, false}, {dsNetInactive, false}, {dsNetEdit, true}, {dsNetInsert, true}};
    for (const Case& c : cases) {
      // Only the master's state changes between cases; the lines are neither reopened nor touched,
      // so the grid's answer must follow the master at once.
      master.SetNetState(c.state);
      EXPECT_EQ(f.grid->canEditModify(), c.editable) << int(c.state);
    }
    master.SetNetState(dsNetInactive);
    f.source.setDataSet(&f.table);
  }
  lines.SetMasterTable(nullptr);
  g_PostgreSQL = keepPg;
}

}  // namespace
