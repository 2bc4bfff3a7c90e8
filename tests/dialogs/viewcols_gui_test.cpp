// The extra-columns designer offscreen, without a server: the catalogue of its sub-select joins, the tree, saving
// (and a folder that cannot be written), the checks, moving joins, the import list, and the SQL editors' aliases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "answering_message_host.h"
#include "dialogs/ViewColsFrm.h"
#include "fake_sql_catalogue.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/sqledit.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "program_message_host.h"

using namespace kvz;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

// Runs each test against a real form with three things replaced: the message boxes are answered by
// Host, the catalogue by Cat, and the settings folder is a scratch one. Host and the folder are
// reached through globals, so SetUp and TearDown must stay a matching pair.
struct Designer : ::testing::Test {
  std::string Folder;
  std::string OldFolder;
  kvz::testing::AnsweringMessageHost Host;
  // Shared, because the designer gets the same catalogue; a test can then read the recorded calls
  // while the form is open.
  std::shared_ptr<kvz::testing::TFakeCatalogue> Cat = std::make_shared<kvz::testing::TFakeCatalogue>();
  std::unique_ptr<TFrmViewCols> F;

  void SetUp() override {
    CreateTextModules();
    if (!kvz::ImageSource) kvz::ImageSource = new kvz::TKalvImageSource();  // the buttons' glyphs
    MessagesStart();
    SetKalvMessageHost(&Host);
    OldFolder = g_SettingsFolder;
    Folder = kvz::testing::scratchDir("viewcols/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The folder is named after the test, so a file left by an earlier run would be loaded as a
    // design, or would break the checks that nothing was written.
    for (const auto& E : fs::directory_iterator(Folder)) fs::remove_all(E.path());
    g_SettingsFolder = Folder;
    // The answer is found by the text of the select, so this key must stay equal, letter for
    // letter, to the sub-select in kSubSelectDesign.
    Cat->TypedSelects["select cod, sum(val) total from t2 group by cod"] = {
        {"COD", pf::db::SqlType::Integer}, {"TOTAL", pf::db::SqlType::Numeric}, {"BIG", pf::db::SqlType::LargeInt}};
  }
  // The form goes first and the queue is run empty while the message host and the settings folder
  // are still in place. Host is a member of the fixture and dies with it, so the program's own
  // host must be put back here.
  void TearDown() override {
    F.reset();
    ui::test::pump();
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
    MessagesEnd();
    g_SettingsFolder = OldFolder;
  }
  // A designer for the list MOD_vArt (a custom-form view, so the company plays no part in the file name).
  void Open(const std::string& Design = "") {
    // An empty text writes no file, which is the case of a list that has no design yet.
    if (!Design.empty()) {
      std::ofstream Out(Folder + "MOD_vArt_Design", std::ios::binary);
      Out << Design;
    }
    // On a second Open the new form is built before reset destroys the old one. A test that needs
    // what the first form left behind must therefore close it and pump first.
    F.reset(TKalvDBEditForm::CreateNew<TFrmViewCols>(nullptr));
    // The name, the flag and the catalogue must be set before show, which reads the design file
    // and probes the sub-selects.
    F->FViewName = "MOD_vArt";
    F->IscustomForm = true;
    F->SQLCatalogue = Cat;
    F->show();
    ui::test::pump();
  }
  // Walks the items by their overall index, so a root is followed by its children, collapsed or
  // not.
  std::vector<std::string> TreeTexts() {
    std::vector<std::string> R;
    for (int i = 0; i < F->tree->items().count(); ++i) R.push_back(F->tree->items().item(i)->text());
    return R;
  }
  void SavePng(const std::string& Name) {
    auto Bmp = ui::test::renderToBitmap(*F);
    ASSERT_TRUE(ui::test::savePng(*Bmp, kvz::testing::testOutputDir("dialogs") + Name + ".png"));
  }
};

const char* const kSubSelectDesign =
    "<SuplimJoins\r\n /*lj*/ left join /*clj*/(select cod, sum(val) total from t2 group by cod)/*clj*/ s on s.cod = "
    "a.cod  SuplimJoins>\r\n<SuplimCols\r\n s.total as TOTAL_S SuplimCols>\r\n<SuplimColsDisplay\r\n <TOTAL_S Total "
    "vanzari TOTAL_S> SuplimColsDisplay>\r\n<SuplimColsAlias\r\n TOTAL_S SuplimColsAlias>\r\n<SuplimFilter\r\n "
    "s.total > 0 SuplimFilter>\r\n";

}  // namespace

TEST_F(Designer, ShowingReadsTheDesignAndProbesItsSubSelect) {
  Open(kSubSelectDesign);
  EXPECT_TRUE(F->existaFisier);
  EXPECT_EQ(F->FDataSet->recordCount(), 1);
  EXPECT_EQ(F->FDataSet->fieldByName("Display").asString(), "Total vanzari");
  EXPECT_EQ(F->FDatasetFilter->fieldByName("Filtru").asString(), "s.total > 0");
  EXPECT_EQ(F->MFilter->text(), "s.total > 0");
  EXPECT_EQ(F->MExpresie->text(), "s.total");
  EXPECT_EQ(F->DBText1->caption(), "TOTAL_S");
  // The three columns come from the fake catalogue's answer and keep its order here, so BIG is the
  // last, while the tree shows it first. Its large integer type is listed as VARCHAR2.
  ASSERT_EQ(F->tabCols.size(), 3u);
  EXPECT_EQ(F->tabCols[2].Coloana, "S.BIG");
  EXPECT_EQ(F->tabCols[2].TipCol, "VARCHAR2");
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"S", "S.BIG", "S.COD", "S.TOTAL"}));  // sorted by text
  // The sub-select is probed just once during the opening.
  EXPECT_EQ(Cat->Calls, (std::vector<std::string>{"probe select cod, sum(val) total from t2 group by cod"}));
  F->tree->items().item(0)->expand(false);
  ui::test::pump();
  SavePng("viewcols_designer");
}

// The tree holds S, S.BIG, S.COD, S.TOTAL, so item 0 is the table and item 3 the column S.TOTAL.
// The new row's alias is the name with "_" for the dot, and its caption is the part behind the
// dot.
TEST_F(Designer, DoubleClickOnAColumnAddsItAndOnATableNothing) {
  Open(kSubSelectDesign);
  F->tree->setSelected(F->tree->items().item(0));
  F->treeDblClick();
  EXPECT_EQ(F->FDataSet->recordCount(), 1);
  F->tree->setSelected(F->tree->items().item(3));
  F->treeDblClick();
  ASSERT_EQ(F->FDataSet->recordCount(), 2);
  EXPECT_EQ(F->FDataSet->fieldByName("coloana").asString(), "S.TOTAL");
  EXPECT_EQ(F->FDataSet->fieldByName("Alias").asString(), "S_TOTAL");
  EXPECT_EQ(F->FDataSet->fieldByName("Display").asString(), "TOTAL");
}

TEST_F(Designer, OkWithoutAnyDesignSaysSoAndCancels) {
  Open();
  F->BtnOKClick();
  EXPECT_EQ(F->modalResult(), ui::mrCancel);
  // With no rows at all the question about saving is not asked; this message is the only one.
  EXPECT_EQ(Host.shown, (std::vector<std::string>{"Nu exista coloane suplimentare definite!"}));
  EXPECT_FALSE(fs::exists(Folder + "MOD_vArt_Design"));
}

TEST_F(Designer, OkWritesTheFileAfterTheQuestionAndNoKeepsItUnwritten) {
  Open();
  F->bAddClick();
  F->FDataSet->edit();
  F->FDataSet->fieldByName("coloana").setAsString("a.den");
  F->FDataSet->fieldByName("Alias").setAsString("DEN_ART");
  F->FDataSet->fieldByName("Display").setAsString("Denumire");
  F->FDataSet->post();
  // The script holds one answer, used up by the first OK. The form was not opened modally, so it
  // is still there after mrCancel, and the second OK, answered by the host itself, goes on to
  // write the file.
  Host.script = {7};  // No
  F->BtnOKClick();
  EXPECT_EQ(F->modalResult(), ui::mrCancel);
  EXPECT_FALSE(fs::exists(Folder + "MOD_vArt_Design"));
  F->BtnOKClick();
  EXPECT_EQ(F->modalResult(), ui::mrOk);
  TViewDesign Back;
  ASSERT_TRUE(ReadViewDesignFile(Folder + "MOD_vArt_Design", Back));
  ASSERT_EQ(Back.Columns.size(), 1u);
  EXPECT_EQ(Back.Columns[0].Alias, "DEN_ART");
}

TEST_F(Designer, AnUnwritableFolderKeepsTheDesignerOpen) {
  Open(kSubSelectDesign);
  // A settings "folder" below a plain file cannot be written by anyone, root included.
  std::ofstream(Folder + "plainfile") << "x";
  // Changed only after Open, which has to find the design in the real folder.
  g_SettingsFolder = Folder + "plainfile/";
  F->BtnOKClick();
  // mrNone is what keeps a modal form open, so the user does not lose the work when the file
  // cannot be written.
  EXPECT_EQ(F->modalResult(), ui::mrNone);
  EXPECT_TRUE(F->Err);
  ASSERT_EQ(Host.shown.size(), 2u);  // the question, then the file error
  EXPECT_NE(Host.shown[1].find("MOD_vArt_Design"), std::string::npos) << Host.shown[1];
}

// The question comes first and the check after it. The short "ab" gives a message but lets the
// walk go on; "good_one" repeats "GOOD_ONE" without regard to case and stops it. The designer then
// stands on that row: recNo counts from 1, so it is 3.
TEST_F(Designer, BadAliasesKeepTheDesignerOpenOnTheirRow) {
  Open();
  for (const char* A : {"GOOD_ONE", "ab", "good_one"}) {
    F->bAddClick();
    F->FDataSet->edit();
    F->FDataSet->fieldByName("coloana").setAsString(std::string("x.") + A);
    F->FDataSet->fieldByName("Alias").setAsString(A);
    F->FDataSet->post();
  }
  F->BtnOKClick();
  EXPECT_EQ(F->modalResult(), ui::mrNone);
  // "#" breaks a line in a message
  EXPECT_EQ(Host.shown, (std::vector<std::string>{"Salvez coloanele suplimentare in acest format ?",
                                                  "Aliasul trebuie sa aiba minim 5 caractere\r'ab'",
                                                  "Aliasurile trebuie sa fie unice (coloana x.good_one)"}));
  EXPECT_EQ(F->FDataSet->recNo(), 3);
  EXPECT_FALSE(fs::exists(Folder + "MOD_vArt_Design"));
}

TEST_F(Designer, JoinRowsMoveUpAndDownButNotPastTheEnds) {
  Open();
  for (const char* A : {"A1", "A2", "A3"}) {
    F->joinTableAddBtnClick();
    F->FDataSetJoin->fieldByName("Alias").setAsString(A);
    F->FDataSetJoin->fieldByName("TableName").setAsString(std::string("T_") + A);
    F->FDataSetJoin->post();
  }
  // Reads the order from the design built out of the tables, so the test sees the order as a
  // design holds it and not just what a grid shows.
  auto Aliases = [&] {
    std::string R;
    for (const TViewDesignJoin& J : F->DesignFromTables().Joins) R += J.Alias + " ";
    return R;
  };
  F->BUpClick(false);  // the last row down: nothing
  EXPECT_EQ(Aliases(), "A1 A2 A3 ");
  // The current row stays on the moved join, so pressing again moves the same one: A1 A2 A3
  // becomes A1 A3 A2 and then A3 A1 A2.
  F->BUpClick(true);
  EXPECT_EQ(Aliases(), "A1 A3 A2 ");
  EXPECT_EQ(F->FDataSetJoin->fieldByName("Alias").asString(), "A3");
  F->BUpClick(true);
  F->BUpClick(true);  // at the top: nothing
  EXPECT_EQ(Aliases(), "A3 A1 A2 ");
}

TEST_F(Designer, ImportListOffersOtherCompaniesFilesOnly) {
  for (const char* N : {"MOD_vArt_Design_FIRMA2", "MOD_vArt_Design_ALTA", "MOD_vArt_Design", "MOD_vOther_Design_X"})
    std::ofstream(Folder + N) << kSubSelectDesign;
  // A folder whose name looks like a design file, to stand among the candidates for the list.
  fs::create_directories(Folder + "MOD_vArt_Design_DIR");
  Open();
  // No company: every name holds "_", so nothing is offered.
  EXPECT_EQ(F->cboFile->items().count(), 0);
  // The name is put into the list by hand, because the import itself is still to be tried: after
  // the question it must fill both tables, one column and one join.
  F->cboFile->items().add("MOD_vArt_Design_FIRMA2");
  F->cboFile->setItemIndex(0);
  F->bImportClick();
  EXPECT_EQ(Host.shown.back(), "Se vor importa configurarile din fisierul \rMOD_vArt_Design_FIRMA2\rContinuati?");
  EXPECT_EQ(F->FDataSet->recordCount(), 1);
  EXPECT_EQ(F->FDataSetJoin->recordCount(), 1);
  EXPECT_TRUE(F->existaFisier);
}

// The two forms register differently. A bracketed select stores its column names after the word
// Local, in capitals with a comma behind each, so "x, y" gives "LocalX,Y,"; a plain table stores
// its own name.
TEST_F(Designer, TypingInTheExpressionEditorRegistersAliasesThroughTheCatalogue) {
  Open();
  F->bAddClick();
  F->MExpresie->setFocus();
  ui::test::typeText(*F->MExpresie, "(select x, y from t1) Q ");
  EXPECT_EQ(F->SQLEditorE->Alias.values("Q"), "LocalX,Y,");
  ui::test::typeText(*F->MExpresie, "from T1 A ");
  EXPECT_EQ(F->SQLEditorE->Alias.values("A"), "T1");
  // completion stays off in the designer: the proposals are not attached to the editors
  EXPECT_EQ(F->MExpresie->proposal(), nullptr);
}

// The callback runs inside ExecuteViewColsDesigner, so it must be set before each call and must
// end by closing the form. BClose gives false. The second opening changes a caption and clicks OK,
// which gives true, and the file then holds the new caption.
TEST_F(Designer, TheOpenersRoutineShowsTheDesignerModallyAndTellsWhetherItSaved) {
  std::ofstream(Folder + "MOD_vArt_Design") << kSubSelectDesign;
  ui::test::onNextModal([&](ui::Form& Shown) {
    auto& D = dynamic_cast<TFrmViewCols&>(Shown);
    EXPECT_EQ(D.GetCaption(), "Coloane suplimentare VIEW");
    EXPECT_TRUE(D.existaFisier);
    D.BClose->click();
  });
  EXPECT_FALSE(ExecuteViewColsDesigner(nullptr, "MOD_vArt", true, nullptr, Cat));
  ui::test::onNextModal([&](ui::Form& Shown) {
    auto& D = dynamic_cast<TFrmViewCols&>(Shown);
    D.FDataSet->edit();
    D.FDataSet->fieldByName("Display").setAsString("Alt titlu");
    D.FDataSet->post();
    D.BtnOK->click();
  });
  EXPECT_TRUE(ExecuteViewColsDesigner(nullptr, "MOD_vArt", true, nullptr, Cat));
  TViewDesign Back;
  ASSERT_TRUE(ReadViewDesignFile(Folder + "MOD_vArt_Design", Back));
  ASSERT_EQ(Back.Columns.size(), 1u);
  EXPECT_EQ(Back.Columns[0].Display, "Alt titlu");
}

// Turning completion on enters the alias in capitals with the text of its sub-select, in the
// expression editor's registry and in the second editor's alike. Turning it off sets the global
// switch.
TEST_F(Designer, WithCompletionOnTheCatalogueFeedsBothEditorsRegistries) {
  Open(kSubSelectDesign);
  EXPECT_EQ(F->SQLEditorE->Alias.count(), 0);  // off: the handler does nothing
  F->ChkProposalChanging(true);
  EXPECT_EQ(F->SQLEditorE->Alias.values("S"), "select cod, sum(val) total from t2 group by cod");
  EXPECT_EQ(F->SQLEditorS->Alias.values("S"), "select cod, sum(val) total from t2 group by cod");
  F->ChkProposalChanging(false);
  EXPECT_TRUE(g_AutoCompleteOff);
}

// A new root starts whenever the table differs from that of the row before, so A, B, A makes three
// roots. Sorting then puts the two A roots side by side, each with its own column, and item 3 is
// A.Z. Each column node carries a TSuplCol with the alias, type and length that the tree does not
// show.
TEST_F(Designer, RowsOfOneTableThatAreNotAdjacentGiveTwoRootNodes) {
  Open();
  F->tabCols = {{"A", "A.X", "NUMBER", 4}, {"B", "B.Y", "DATE", 8}, {"A", "A.Z", "VARCHAR2", 10}};
  F->FillColumnTree();
  ASSERT_EQ(F->tree->items().rootCount(), 3);
  EXPECT_EQ(TreeTexts(), (std::vector<std::string>{"A", "A.X", "A", "A.Z", "B", "B.Y"}));
  auto* Col = static_cast<TSuplCol*>(F->tree->items().item(3)->data());
  EXPECT_EQ(Col->Alias, "A_Z");
  EXPECT_EQ(Col->TipCol, "VARCHAR2");
  EXPECT_EQ(Col->Sz, 10);
}

TEST_F(Designer, PanelSizesAreKeptForTheNextOpening) {
  Open();
  F->PS2->setWidth(300);
  F->PFilter->setHeight(70);
  // Closed and pumped before the second Open, so that the sizes are stored by the time the new
  // form looks for them.
  F->close();
  ui::test::pump();
  Open();
  EXPECT_EQ(F->PS2->width(), 300);
  EXPECT_EQ(F->PFilter->height(), 70);
  EXPECT_GE(F->PJoinuri->height(), 200);
}

// The rows come from the design file alone, so they load even when no column can be looked up;
// only the list behind the tree stays empty. The text also has no filter section, which the reader
// accepts.
TEST_F(Designer, AJoinTableWhoseColumnsCannotBeReadStillOpensTheDesigner) {
  // No connection here: neither the list's nor the join table's catalogue can be read.
  Open("<SuplimJoins\r\n /*lj*/ left join parteneri p on p.cod = a.codpart  SuplimJoins>\r\n<SuplimCols\r\n p.nume as "
       "NUME_P SuplimCols>\r\n<SuplimColsDisplay\r\n <NUME_P Partener NUME_P> SuplimColsDisplay>\r\n"
       "<SuplimColsAlias\r\n NUME_P SuplimColsAlias>\r\n");
  EXPECT_TRUE(F->visible());
  EXPECT_EQ(F->FDataSetJoin->recordCount(), 1);
  EXPECT_EQ(F->FDataSet->fieldByName("Display").asString(), "Partener");
  EXPECT_TRUE(F->tabCols.empty());
}
