// Saved grid layouts: the name, a round trip through a layout file in a temporary folder, the read rules
// (narrow widths, the selector, colours under "View"), test mode, deletion, and the column-move handler.
#include <gtest/gtest.h>

#include <filesystem>

#include "grid_fixture.h"
#include "pf/ui/dialogs.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "temp_program_folder.h"

using namespace kvz;

namespace {

// Sends saved layouts to a temporary folder for the length of one test. The tests that use it
// declare it before their grid fixtures: locals are destroyed in reverse order, so the grids go
// while the folder and the settings path still stand.
struct LayoutFixture {
  TempProgramFolder folder;
  // Read by the member initializer, before the constructor body overwrites the global, so this
  // holds the path that was in force before the test.
  std::string oldSettings = g_SettingsFolder;
  LayoutFixture() {
    g_SettingsFolder = folder.path();
    g_TestMode = false;
  }
  // The persistence configuration, the settings path and test mode are global, so a value left
  // behind would reach the next test. This body runs before the members are destroyed, so the
  // folder still exists during the reset, and it also runs when a failed ASSERT leaves the test
  // early.
  ~LayoutFixture() {
    TKalvPersistenceConfig::Reset();
    g_SettingsFolder = oldSettings;
    g_TestMode = false;
  }
};

TEST(GridLayout, Name) {
  // With "?" as the last argument the three parts are joined by underscores; another text there
  // replaces the built name whole.
  EXPECT_EQ(TKalvDBCustomGrid::LayoutName("F", "G", "D", "?"), "F_G_D");
  EXPECT_EQ(TKalvDBCustomGrid::LayoutName("F", "G", "D", "X"), "X");
}

// The first grid lives in an inner block, so it is gone before the second one is made and the two
// share nothing but the layout file.
TEST(GridLayout, RoundTripThroughTheLayoutFile) {
  LayoutFixture lf;
  {
    gridfx::Fixture f(20);
    f.grid->InitConfig("FrmTest", "DOC", "?");
    EXPECT_EQ(f.grid->SaveName, "FrmTest_Grid1_DOC");
    f.grid->Column(1)->setWidth(4);     // stored as 4, read back as 10
    f.grid->Column(2)->setWidth(155);
    f.grid->Column(3)->SetTitlu("Oras");
    f.grid->Column(0)->SetTitluBold(1);
    // MoveColumnTo takes raw grid columns, hence the conversion from data columns. The calls above
    // count in table order (KEY 0, NAME 1, AMOUNT 2, CITY 3); after the move CITY is 0 and the
    // others shift right by one, so edits by index have to come first.
    f.grid->MoveColumnTo(f.grid->dataToRawCol(3), f.grid->dataToRawCol(0));  // CITY first
    f.grid->BConfigClick(nullptr);
    EXPECT_TRUE(f.grid->ConfigState);
    f.grid->BConfigClick(nullptr);  // leaving writes the layout
    EXPECT_FALSE(f.grid->ConfigState);
    EXPECT_TRUE(std::filesystem::exists(lf.folder.file("FrmTest_Grid1_DOC")));
  }
  // A new fixture has its columns in table order again, so CITY in first place and its title
  // "Oras" must come from the file.
  gridfx::Fixture g(20);
  g.grid->InitConfig("FrmTest", "DOC", "?");
  EXPECT_EQ(g.grid->Column(0)->fieldName(), "CITY");
  EXPECT_EQ(g.grid->Column(0)->Titlu(), "Oras");
  // The widths read back (the grid then spreads its free width over them).
  EXPECT_EQ(g.grid->GetColumnByFieldName("NAME")->InvisibleWidth, 10);
  // Columns are looked up by field name because the restored order has changed their indexes.
  EXPECT_EQ(g.grid->GetColumnByFieldName("AMOUNT")->InvisibleWidth, 155);
  EXPECT_EQ(g.grid->GetColumnByFieldName("KEY")->TitluBold(), 1);
  // AMOUNT was given no bold setting, and it reads back as -1, which keeps "not chosen" apart from
  // the 1 stored for KEY.
  EXPECT_EQ(g.grid->GetColumnByFieldName("AMOUNT")->TitluBold(), -1);
}

TEST(GridLayout, ColoursAndViewKey) {
  LayoutFixture lf;
  // The path has to be set before a writer or reader is asked for, since this test drives the
  // persistence itself instead of going through InitConfig.
  TKalvPersistenceConfig::SetPersistencePath(lf.folder.file("view.cfg"));
  {
    gridfx::Fixture f(5);
    for (int i = 0; i < f.grid->Columns().count(); ++i) {
      // The present colours become the reference against which a change is judged. With it in
      // place, the AMOUNT colour set after the loop is a difference and the KEY colour is not.
      f.grid->Column(i)->OldColColor = f.grid->Column(i)->color();
      f.grid->Column(i)->OldTitleColor = f.grid->Column(i)->title().color();
    }
    f.grid->Column(2)->setColor(0x00FF00);
    // One writer takes the same grid under two root names, "Grid" and "View". It is flushed and
    // released before the reader is fetched, so that the reader finds the finished content.
    IKalvWriter* w = TKalvPersistenceConfig::GetWriter();
    f.grid->WriteChildObj("Grid", w);
    f.grid->WriteChildObj("View", w);
    w->Flush();
    TKalvPersistenceConfig::ReleaseWriter();
    std::string v;
    IKalvReader* r = TKalvPersistenceConfig::GetReader();
    // A property's path joins the root, the grid's name and the field name with "@". A colour is
    // stored as decimal text, so 0x00FF00 is expected as "65280".
    r->ReadProperty("Grid@Grid1@KEY", "Color", v);
    EXPECT_EQ(v, "");  // unchanged colour: nothing stored
    r->ReadProperty("Grid@Grid1@AMOUNT", "Color", v);
    EXPECT_EQ(v, std::to_string(0x00FF00));
    TKalvPersistenceConfig::ReleaseReader();
  }
  gridfx::Fixture g(5);
  const auto before = g.grid->Column(2)->color();
  g.grid->ReadChildObj("View", TKalvPersistenceConfig::GetReader());
  EXPECT_EQ(g.grid->Column(2)->color(), before);  // "View" ignores colours
  EXPECT_TRUE(g.grid->Column(0)->Sortable);
  // The same grid reads the same file again under the other root, so the root name alone decides
  // whether the colour is applied.
  g.grid->ReadChildObj("Grid", TKalvPersistenceConfig::GetReader());
  EXPECT_EQ(g.grid->Column(2)->color(), 0x00FF00);
  TKalvPersistenceConfig::ReleaseReader();
}

TEST(GridLayout, SelectorWidthAndTestMode) {
  LayoutFixture lf;
  gridfx::Fixture f(5);
  f.grid->Column(0)->IsSelector = true;
  // Nothing has been saved in this test, so the width of 14 comes from the read rule for selector
  // columns and not from a stored value. IsSelector must be set before the read.
  f.grid->ReadChildObj("Grid", TKalvPersistenceConfig::GetReader());
  EXPECT_EQ(f.grid->Column(0)->width(), 14);
  TKalvPersistenceConfig::ReleaseReader();
  g_TestMode = true;
  f.grid->InitConfig("T", "D", "?");
  f.grid->BConfigClick(nullptr);
  int stops = 0;
  f.grid->OnStopConfig = [&](pf::rtl::Component*) { ++stops; };
  // This call leaves the handler uncalled; the click after it, which leaves configuration mode,
  // calls it once.
  f.grid->StopConfig();
  EXPECT_EQ(stops, 0);
  f.grid->BConfigClick(nullptr);
  EXPECT_EQ(stops, 1);
  EXPECT_FALSE(std::filesystem::exists(lf.folder.file("T_Grid1_D")));  // test mode writes nothing
}

TEST(GridLayout, DeletionStaysDeleted) {
  LayoutFixture lf;
  gridfx::Fixture f(5);
  f.grid->InitConfig("F", "D", "?");
  f.grid->BConfigClick(nullptr);
  f.grid->BConfigClick(nullptr);
  // Without a file at this point the last check would pass even if the deletion did nothing.
  ASSERT_TRUE(std::filesystem::exists(lf.folder.file("F_Grid1_D")));
  f.grid->DelconfigurariClick(nullptr);  // outside configuration mode
  EXPECT_FALSE(f.grid->ConfigState);
  // Stopping outside configuration mode must not write the layout, or the deleted file would come
  // back.
  f.grid->StopConfig();  // the form closes
  EXPECT_FALSE(std::filesystem::exists(lf.folder.file("F_Grid1_D")));
}

TEST(GridLayout, ColumnMovedAcrossTheSeparator) {
  gridfx::Fixture f(5);
  f.grid->SeparatorMode = smsSecundare;
  f.grid->SetSeparatorColumn(2);
  // The handler is called directly with a from and a to position, with no dragging. The separator
  // stands at 2; a column leaving 0 for 2 pushes it down to 1, so the moved column now lies to its
  // right and becomes secondary. The way back, 2 to 1, pushes the separator up to 2 and the column
  // is principal again.
  f.grid->CfgColumnMoved(f.grid, 0, 2);  // a principal column moved to the separator
  EXPECT_TRUE(f.grid->Column(2)->IsSecondary);
  EXPECT_TRUE(f.grid->Column(2)->DynamicWidth);
  EXPECT_EQ(f.grid->SeparatorColumn(), 1);
  f.grid->CfgColumnMoved(f.grid, 2, 1);  // and back
  EXPECT_FALSE(f.grid->Column(1)->IsSecondary);
  EXPECT_EQ(f.grid->SeparatorColumn(), 2);
  f.grid->CfgColumnMoved(f.grid, 2, 3);  // the separator itself
  EXPECT_EQ(f.grid->SeparatorColumn(), 3);
  EXPECT_FALSE(f.grid->Column(3)->DynamicWidth);
}

}  // namespace

namespace {
TEST(GridLayout, ImportReadsTheChosenFileAndLaterWritesUseTheirOwnPath) {
  LayoutFixture lf;
  {
    gridfx::Fixture f(5);
    // A name other than "?" is taken whole, so this layout goes to a file called OTHER, with 123
    // as the AMOUNT width.
    f.grid->InitConfig("F", "D", "OTHER");
    f.grid->Column(2)->setWidth(123);
    f.grid->BConfigClick(nullptr);
    f.grid->BConfigClick(nullptr);
  }
  gridfx::Fixture g(5);
  g.grid->InitConfig("F", "D", "OTHER");
  g.grid->SaveName = "MINE";
  // Set after InitConfig, which reads OTHER itself; from 60, a width of 123 can come only from the
  // import.
  g.grid->Column(2)->setWidth(60);
  pf::ui::ScriptedDialogs S;
  // The answer has to be waiting before the import opens its file dialog.
  S.chooseFile(lf.folder.file("OTHER"));
  g.grid->ImportconfigurariClick(nullptr);
  ASSERT_EQ(S.shown().size(), 1u);
  // The filter offers the grid's own SaveName, although the file picked in the dialog has another
  // name.
  EXPECT_EQ(S.shown()[0].file.filter, "View (MINE)|MINE");
  EXPECT_EQ(g.grid->Column(2)->width(), 123);
  g.grid->BConfigClick(nullptr);
  g.grid->BConfigClick(nullptr);  // writes its own file, not the imported one
  EXPECT_TRUE(std::filesystem::exists(lf.folder.file("MINE")));
}
}  // namespace

#include "calc_form.h"
#include "pf/rtl/datetime.h"
#include "pf/ui/clipbrd.h"
#include "pf/rtl/format.h"
#include "services/KalvCalc.h"
#include "test_output.h"

namespace {

// A double click on a number cell of a data-editing form's grid goes to the form's calculator while its bar is
// open; a masked cell gives nothing to compute with, a text cell and a closed bar copy the cell.
TEST(GridDoubleClick, NumbersGoToTheOpenCalculatorAndMaskedCellsGiveNothing) {
  gridfx::CalcFormFixture f;
  ASSERT_TRUE(f.Bar().Hidden()) << "the calculator bar starts collapsed";
  const std::string start = f.Calc().SComp->text();
  // Columns and slots count from 0. The AMOUNT of row i is i * 3 + 0.25, so slots 0, 1 and 2 hold
  // 3.25, 6.25 and 9.25.
  auto dbl = [&](int column, int slot) {
    pf::ui::test::dblClick(*f.grid, f.cellPoint(column, slot));
    pf::ui::test::pump(5);
  };
  dbl(2, 1);  // AMOUNT 6,25 with the bar closed
  EXPECT_EQ(f.Calc().SComp->text(), start);
  EXPECT_EQ(pf::ui::clipboard().asText(), f.data.table.fieldByName("AMOUNT").displayText());
  f.ToggleBar();
  ASSERT_FALSE(f.Bar().Hidden());
  EXPECT_TRUE(f.Calc().SComp->showing()) << "the open bar shows the calculator's line";
  EXPECT_TRUE(f.Calc().SmartResult->showing()) << "and its result";
  dbl(2, 1);
  EXPECT_EQ(f.Calc().SComp->text(), pf::rtl::floatToStr(6.25));
  dbl(2, 2);  // AMOUNT 9,25
  // A second number is joined to the first with "+", and the result is 6.25 + 9.25 = 15.5. The
  // expected text is built with floatToStr so that it follows the decimal separator in use.
  EXPECT_EQ(f.Calc().SComp->text(), pf::rtl::floatToStr(6.25) + "+" + pf::rtl::floatToStr(9.25));
  EXPECT_EQ(f.Calc().SmartResult->caption(), CalcNumberToText(15.5));
  pf::ui::test::savePng(*pf::ui::test::renderToBitmap(*f.form), kvz::testing::testOutputDir("grid") + "/calculator_bar.png");
  const std::string twoNumbers = f.Calc().SComp->text();
  f.grid->Column(2)->SetHidden(true);
  dbl(2, 0);
  EXPECT_EQ(f.Calc().SComp->text(), twoNumbers);
  EXPECT_EQ(pf::ui::clipboard().asText().find("3,25"), std::string::npos) << "a masked value never leaves the cell";
  dbl(1, 0);  // a text cell
  EXPECT_EQ(f.Calc().SComp->text(), twoNumbers);
  EXPECT_EQ(pf::ui::clipboard().asText(), "Name 1");
  f.grid->Column(2)->SetHidden(false);

  // Only a number field's number is one: a date or a code that looks like a number gives nothing; a Currency
  // amount goes as it is read. Over the cells and over their open editor alike.
  pf::db::MemTable kinds;
  kinds.fieldDefs().add("DAY", pf::db::ftDate);
  kinds.fieldDefs().add("CODE", pf::db::ftString, 10);
  kinds.fieldDefs().add("CUR", pf::db::ftCurrency);
  kinds.fieldDefs().add("NUM", pf::db::ftFMTBcd, 2).precision = 12;
  kinds.createDataSet();
  kinds.appendRecord({pf::rtl::encodeDate(2026, 12, 15), "1.234", 1234.5, pf::rtl::Decimal::fromString("2.5")});
  kinds.first();
  // The format shows the amount with grouping and two decimals, yet the calculator must receive
  // the plain 1234.5.
  kinds.fieldByName("CUR").setDisplayFormat("#,##0.00");
  pf::db::DataSource kindsSource;
  kindsSource.setDataSet(&kinds);
  f.grid->setDataSource(&kindsSource);
  f.grid->Columns().clear();
  f.grid->Columns().setState(pf::ui::csCustomized);
  for (const char* field : {"DAY", "CODE", "CUR", "NUM"}) {
    auto* c = static_cast<TKalvDBColumn*>(f.grid->Columns().add());
    c->setFieldName(field);
    c->setWidth(110);
  }
  pf::ui::test::pump(5);
  struct Cell {
    const char* field;
    double added;  // 0: nothing reaches the calculator
  } cells[] = {{"DAY", 0}, {"CODE", 0}, {"CUR", 1234.5}, {"NUM", 2.5}};
  // The first round double-clicks the grid's cells, the second the inplace editor opened over
  // them, which is a control of its own and gets the mouse itself.
  for (const bool editor : {false, true}) {
    if (editor) {
      f.grid->setDBOptions(f.grid->dbOptions() | pf::ui::dgEditing);
      kinds.edit();
    }
    for (const Cell& c : cells) {
      SCOPED_TRACE(std::string(c.field) + (editor ? " editor" : " cell"));
      // The calculator's text grows from case to case, so the comparison is with the text just
      // before this double click. It already holds two numbers, hence the "+" before an added one.
      const std::string before = f.Calc().SComp->text();
      int column = -1;
      for (int i = 0; i < f.grid->Columns().count(); ++i)
        if (f.grid->Column(i)->fieldName() == c.field) column = i;
      ASSERT_GE(column, 0);
      if (editor) {
        pf::ui::test::click(*f.grid, f.cellPoint(column, 0));
        f.grid->setEditorMode(true);
        pf::ui::test::pump(2);
        ASSERT_NE(f.grid->inplaceEditor(), nullptr);
        ASSERT_TRUE(f.grid->inplaceEditor()->visible());
        pf::ui::test::dblClick(*f.grid->inplaceEditor(), {4, 4});
        pf::ui::test::pump(5);
      } else {
        dbl(column, 0);
      }
      if (c.added == 0)
        EXPECT_EQ(f.Calc().SComp->text(), before);
      else
        EXPECT_EQ(f.Calc().SComp->text(), before + "+" + pf::rtl::floatToStr(c.added));
    }
  }
  kinds.cancel();
  // The second table and its source are declared after the form's fixture and so are destroyed
  // before it; the grid must let go of them first.
  f.grid->setDataSource(&f.data.source);
}
}  // namespace

namespace {

// A grid built at run time: the saved layout is read, then the column sets are set up and the columns fill the
// grid's width; configuration mode puts the title buttons aside and brings them back.
TEST(GridLayout, RunTimeGridSetsUpItsSetsAndFillsItsWidth) {
  LayoutFixture lf;
  gridfx::Fixture f(5, pf::db::ftInteger, true);
  f.grid->Columns().clear();
  f.grid->Columns().setState(pf::ui::csCustomized);
  auto mk = [&](const char* field, int width) {
    auto* c = static_cast<TKalvDBColumn*>(f.grid->Columns().add());
    c->setFieldName(field);
    c->setWidth(width);
    c->OldVisible = true;
    return c;
  };
  mk("KEY", 50);
  mk("NAME", 120);
  // SELECTIE is no field of the table; it is the selector column, which becomes the separator at
  // index 2. Its width of 30 is replaced by 14.
  TKalvDBColumn* sep = mk("SELECTIE", 30);
  sep->IsSelector = true;
  TKalvDBColumn* city = mk("CITY", 100);
  city->IsAutoComplete = true;
  TKalvDBColumn* amount = mk("AMOUNT", 90);
  amount->IsSecondary = true;
  f.grid->SetHasRefreshButton(false);
  // The column flags are set before this call because it works from them: AMOUNT, being secondary,
  // is hidden while the principal set is shown.
  f.grid->InitRunTimeConfig("FrmRun", "DOC", "?");
  EXPECT_EQ(f.grid->SeparatorColumn(), 2);
  EXPECT_EQ(f.grid->SeparatorMode, smsPrincipale);
  EXPECT_EQ(sep->width(), 14);
  EXPECT_FALSE(amount->visible());
  EXPECT_EQ(city->FOriginalFieldName, "CITY");
  EXPECT_TRUE(city->ButtonProps().Active()) << "the autocomplete button";
  EXPECT_TRUE(city->DynamicWidth);
  // The sum is the grid's fixed part plus, for a visible column, its width and one line. Hidden
  // AMOUNT takes no room.
  int used = f.grid->FixDim();
  for (int i = 0; i < f.grid->Columns().count(); ++i)
    if (f.grid->Column(i)->visible()) used += f.grid->Column(i)->width() + f.grid->ColLineWidth;
  EXPECT_EQ(used, f.grid->width()) << "the columns fill the grid";
  pf::ui::test::click(*f.grid->BConfig, pf::ui::test::centre(*f.grid->BConfig));
  ASSERT_TRUE(f.grid->ConfigState);
  EXPECT_FALSE(city->ButtonProps().Active()) << "no title button in the way of resizing";
  // Narrowing CITY from its filled width opens a gap, so the last check shows that leaving the
  // mode fills the width anew.
  city->setWidth(40);
  pf::ui::test::click(*f.grid->BConfig, pf::ui::test::centre(*f.grid->BConfig));
  ASSERT_FALSE(f.grid->ConfigState);
  EXPECT_TRUE(city->ButtonProps().Active());
  used = f.grid->FixDim();
  for (int i = 0; i < f.grid->Columns().count(); ++i)
    if (f.grid->Column(i)->visible()) used += f.grid->Column(i)->width() + f.grid->ColLineWidth;
  EXPECT_EQ(used, f.grid->width()) << "leaving the mode fills the width again";
}

}  // namespace
