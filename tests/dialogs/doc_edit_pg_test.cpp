// A document edited in a data-editing form on the test server, as a user edits it: the lines grid and the
// navigator over the sample document package, lines typed with key presses, Save clicked with the mouse, the boxes
// read while they are shown. A line the work table refuses (a new one, a change or a deletion) survives the failed
// Save with what the user typed, the box names it, and nothing reaches the server; mended, every line is saved once.
// The same runs on the fast array write-back (key fields named) and on the platform's row by row write-back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/KalvDBDataSource.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBTables.h"
#include "designer/KalvDBEditForm.h"
#include "dialogs/KalvDBNavigatorToolBar.h"
#include "doc_support.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/dbctrls.h"
#include "pf/rtl/strings.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/testing.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlgForms.h"
#include "temp_program_folder.h"
#include "test_output.h"
#include "program_message_host.h"

namespace {

namespace ui = pf::ui;
using namespace kvz;
using pf::rtl::upperCase;

const char* const kSchema = "kvz_doc_e";
const char* const kRefused = "Inregistrarea este editata de un alt utilizator";

// The work table of the lines refuses the article BAD and, while kvz_test.keep_line names an article, the deletion
// of that article's line.
const char* const kRefusingTrigger = R"(
CREATE OR REPLACE FUNCTION kvz_doc_e.refuse_line() RETURNS trigger LANGUAGE plpgsql AS $f$
BEGIN
  IF TG_OP = 'DELETE' THEN
    IF OLD.codart = current_setting('kvz_test.keep_line', true) THEN
      RAISE EXCEPTION 'line % may not be deleted', OLD.codart;
    END IF;
    RETURN OLD;
  END IF;
  IF NEW.codart = 'BAD' THEN
    RAISE EXCEPTION 'article BAD is refused';
  END IF;
  RETURN NEW;
END
$f$;
)";

// The list the document was opened from: it stands on document 1 and allows every edit operation.
class TDocView : public pf::db::MemTable, public IKalvDBGenericDataView, public IKalvDBTableView {
public:
  TKalvDBDataViewProps* Props = nullptr;
  TKalvDBDataViewInfo* Info = nullptr;
  TDocView() {
    fieldDefs().add("CODDOC", pf::db::ftInteger);
    createDataSet();
    appendRecord({1});
    Info = new TKalvDBDataViewInfo(this);
    Info->EditMode = EditBit(eoAdd) | EditBit(eoView) | EditBit(eoEdit) | EditBit(eoDelete);
    Props = new TKalvDBDataViewProps(this);
    Props->SetInfo(Info);
  }
  TKalvDBDataViewProps* GetProps() override { return Props; }
  bool MoveToPK(std::int64_t) override { return false; }
  std::int64_t CrtRecCod() override { return 1; }
  pf::db::DataSet* ViewDataset() override { return this; }
  std::string PackageName() override { return "PKG_DOC"; }
  void RefreshCrtRecord(std::int64_t, int) override {}
  bool IsEof() override { return false; }
  bool IsBof() override { return false; }
  pf::rtl::Component* EditForm() override { return nullptr; }
  std::uint32_t FormIdent() override { return 7; }
  void SetMustResetCache(bool) override {}
};

// One document form: the header table under the form's base source and the navigator, the lines table under the
// lines grid.
struct TDocForm {
  TDocView List;
  TDocTables Doc;
  TKalvDBEditForm* Form = nullptr;
  TKalvDBDataSource* LinesDS = nullptr;
  kvz::TKalvDBGrid* Grid = nullptr;
  TKalvDBDefNavigatorToolbar* Nav = nullptr;
  TDocForm(TKalvSQLConnection* C, bool KeyFields) : Doc(C, KeyFields) {
    Form = TKalvDBEditForm::CreateNew<TKalvDBEditForm>(nullptr);
    Form->setName("FrmDocument");
    Form->setBounds(0, 0, 760, 460);
    Form->MainSource()->setDataSet(&Doc.Master);
    Nav = new TKalvDBDefNavigatorToolbar(Form);
    Nav->setName("Navigator");
    Nav->setParent(Form);
    Nav->setBounds(0, 0, 760, 48);
    Nav->SetDataSource(Form->MainSource());
    LinesDS = new TKalvDBDataSource(Form);
    LinesDS->setName("LinesDS");
    LinesDS->setDataSet(&Doc.Lines);
    Grid = new kvz::TKalvDBGrid(Form);
    Grid->setName("GridLines");
    Grid->setParent(Form);
    Grid->setBounds(0, 56, 740, 380);
    Grid->setDBOptions(Grid->dbOptions() | ui::dgEditing);
    Grid->setDataSource(LinesDS);
    Doc.Master.SetCurrentView(&List);
    Doc.Master.open();
    Form->show();
    ui::test::pump(10);
  }
  ~TDocForm() {
    Doc.Master.close();
    Doc.Master.ClearCurrentView();
    Nav->SetDataSource(nullptr);
    Grid->setDataSource(nullptr);
    Form->MainSource()->setDataSet(nullptr);
    delete Form;
    ui::test::pump();
  }
  void Click(kvz::TKalvGlassButton* B) {
    ui::test::click(*B, ui::test::centre(*B));
    ui::test::pump(5);
  }
  // Puts the grid on the data column of that field name (the grid takes the arrow keys).
  void ToColumn(const std::string& Field) {
    Grid->setFocus();
    ui::test::pump(2);
    auto On = [&] { return Grid->selectedField() && upperCase(Grid->selectedField()->fieldName()) == upperCase(Field); };
    for (int i = 0; i < 10 && Grid->selectedIndex() > 0; ++i) ui::test::key(*Grid, ui::VK_LEFT);
    for (int i = 0; i < 10 && !On(); ++i) ui::test::key(*Grid, ui::VK_RIGHT);
    ASSERT_TRUE(On()) << Field;
  }
  // Types a value into the current cell of the grid: F2 opens its editor, the text replaces the cell's, Enter keeps it.
  void TypeCell(const std::string& Field, const std::string& Text) {
    ToColumn(Field);
    ui::test::key(*Grid, ui::VK_F2);
    ui::test::pump(2);
    ui::InplaceEdit* E = Grid->inplaceEditor();
    ASSERT_NE(E, nullptr);
    ui::test::key(*E, ui::VK_HOME);
    ui::test::key(*E, ui::VK_END, ui::ssShift);
    ui::test::typeText(*E, Text);
    ui::test::key(*E, ui::VK_RETURN);
    ui::test::pump(2);
  }
  // Lines First .. Last - 1 put in by the program (articles L<n>, quantity 1).
  void AppendLines(int First, int Last) {
    for (int i = First; i < Last; ++i) {
      Doc.Lines.append();
      Doc.Lines.fieldByName("nrcrt").setAsInteger(10 + i);
      Doc.Lines.fieldByName("codart").setAsString("L" + std::to_string(i));
      Doc.Lines.fieldByName("cant").setAsFloat(1);
      Doc.Lines.post();
    }
  }
  // A new line typed into the grid: Insert, then the article and the quantity.
  void TypeNewLine(const std::string& Art, const std::string& Cant) {
    Grid->setFocus();
    ui::test::key(*Grid, ui::VK_INSERT);
    ui::test::pump(2);
    TypeCell("codart", Art);
    TypeCell("cant", Cant);
  }
  // The text the grid shows in a field's cell of the current line, as Ctrl+C copies it.
  std::string Shown(const std::string& Field) {
    ToColumn(Field);
    ui::test::key(*Grid, 'C', ui::ssCtrl);
    return ui::clipboard().asText();
  }
};

struct DocEditPg : ::testing::TestWithParam<bool> {
  TSampleDocument Sample;
  std::unique_ptr<TKalvSQLConnection> Admin;
  std::vector<std::string> Boxes;

  // A user's session: its work tables, the lines' refusing trigger on them.
  std::unique_ptr<TKalvSQLConnection> Session() {
    auto C = Sample.Session();
    C->executeDirect(std::string("CREATE TRIGGER refuse_line BEFORE INSERT OR UPDATE OR DELETE ON pg_temp.tmp_docl "
                                 "FOR EACH ROW EXECUTE FUNCTION ") +
                     kSchema + ".refuse_line()");
    return C;
  }
  void Prepare(const kvz::testing::PgServer& S) {
    InitDataLayer();
    g_MsgAutoClose = false;
    InstallPlainMessageHost();
    Sample = {S.host, S.port, S.user, S.password, S.database, kSchema};
    Admin = Sample.Create();
    Admin->executeDirect(kRefusingTrigger);
  }
  // Another user's session is refused the document while this one holds it.
  std::string OtherUserEditing() {
    auto Other = Session();
    TDocTables D(Other.get());
    D.View.Code = 1;
    D.Master.open();
    return EditRefusal(D);
  }
  // After a refused Save: the server, the work tables, the change log, the lock and the state as before it.
  void ExpectNothingSaved(TDocForm& F, TKalvSQLConnection& Session, int Changes) {
    EXPECT_EQ(ServerLines(), "A:1,B:2,C:3");
    EXPECT_EQ(Text(Session, "SELECT string_agg(codart, ',' ORDER BY nrcrt) FROM tmp_docl"), "A,B,C");
    EXPECT_FALSE(Session.inTransaction());
    EXPECT_EQ(F.Doc.Lines.changeCount(), Changes);
    EXPECT_EQ(F.Doc.Master.NetState(), dsNetEdit);
    EXPECT_TRUE(F.Doc.Master.IsLocked());
    EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 1);
    EXPECT_EQ(OtherUserEditing(), kRefused);
  }
  // Clicks Save, reading the boxes it shows.
  void Save(TDocForm& F, int BoxesToRead) {
    Boxes.clear();
    ui::test::clearModalScripts();
    ReadBoxes(BoxesToRead);
    F.Click(F.Nav->BtnSave());
  }
  // Every box shown until the end of the test is read and closed with OK.
  void ReadBoxes(int Count) {
    for (int i = 0; i < Count; ++i)
      ui::test::onNextModal([this](ui::Form& F) {
        if (auto* M = dynamic_cast<TKalvPlainMessageForm*>(&F)) Boxes.push_back(M->Info->caption());
        else Boxes.push_back("<" + F.className() + ">");
        F.setModalResult(ui::mrOk);
      });
  }
  std::int64_t Num(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asInt64(); }
  std::string Text(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asString(); }
  std::string ServerLines() {
    return Text(*Admin, "SELECT coalesce(string_agg(codart || ':' || cant::int, ',' ORDER BY nrcrt, codart), '') "
                        "FROM docl WHERE coddoc = 1");
  }
  void TearDown() override {
    ui::test::clearModalScripts();
    if (Admin) Sample.Drop(*Admin);
    SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  }
};

bool Names(const std::vector<std::string>& Boxes, const std::string& Part) {
  for (const auto& B : Boxes)
    if (B.find(Part) != std::string::npos) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& Boxes) {
  std::string S;
  for (const auto& B : Boxes) S += "[" + B + "] ";
  return S;
}

// One refusal, one box: the failed post adds no box of its own after the refused row's.
void ExpectOneBox(const std::vector<std::string>& Boxes) {
  EXPECT_EQ(Boxes.size(), 1u) << Joined(Boxes);
  EXPECT_FALSE(Names(Boxes, "NetUpdateRecord")) << Joined(Boxes);
}

TEST_P(DocEditPg, ARefusedNewLineAmongThousandsSurvivesTheFailedSaveAndIsSavedOnceWhenMended) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TDocForm F(CA.get(), GetParam());
  F.Click(F.Nav->BtnEdit());
  ASSERT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  // about three thousand lines, the refused one typed in the middle
  F.AppendLines(0, 1500);
  F.TypeNewLine("BAD", "4");
  const std::int64_t Typed = F.Doc.Lines.fieldByName("coddocl").asLargeInt();
  ASSERT_LT(Typed, 0);
  F.AppendLines(1500, 2999);
  ASSERT_EQ(F.Doc.Lines.recordCount(), 3003);
  Save(F, 3);
  ExpectOneBox(Boxes);
  // the box names the refused line by its code
  EXPECT_TRUE(Names(Boxes, "coddocl : " + std::to_string(Typed))) << Joined(Boxes);
  EXPECT_TRUE(Names(Boxes, "article BAD is refused")) << Joined(Boxes);
  // server, work tables, logs, lock and state as before the Save
  ExpectNothingSaved(F, *CA, 3000);
  EXPECT_EQ(F.Doc.Lines.recordCount(), 3003);
  // the grid shows what was typed
  ASSERT_TRUE(F.Doc.Lines.locate("coddocl", pf::rtl::Value(Typed)));
  EXPECT_EQ(F.Shown("codart"), "BAD");
  auto Bmp = ui::test::renderToBitmap(*F.Form);
  ui::test::savePng(*Bmp, kvz::testing::testOutputDir("dialogs_doc_edit") + "/refused_new_line_" +
                              (GetParam() ? "fast" : "rows") + ".png");
  // mended and saved again: every line once
  F.TypeCell("codart", "GOOD");
  Save(F, 2);
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetBrowse) << Joined(Boxes);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM docl WHERE coddoc = 1"), 3003);
  EXPECT_EQ(Num(*Admin, "SELECT count(DISTINCT codart) FROM docl WHERE coddoc = 1"), 3003);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM docl WHERE codart = 'GOOD' AND cant = 4"), 1);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 0);
}

TEST_P(DocEditPg, ARefusedChangeKeepsTheTypedValueAndIsSavedWhenMended) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TDocForm F(CA.get(), GetParam());
  F.Click(F.Nav->BtnEdit());
  ASSERT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  F.Doc.Lines.first();
  F.TypeCell("codart", "BAD");
  F.TypeCell("cant", "42");
  Save(F, 3);
  ExpectOneBox(Boxes);
  EXPECT_TRUE(Names(Boxes, "coddocl : 101")) << Joined(Boxes);
  ExpectNothingSaved(F, *CA, 1);
  ASSERT_TRUE(F.Doc.Lines.locate("coddocl", pf::rtl::Value(101)));
  EXPECT_EQ(F.Shown("codart"), "BAD");
  EXPECT_EQ(F.Doc.Lines.fieldByName("cant").asInteger(), 42);
  F.TypeCell("codart", "TYPED");
  Save(F, 2);
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetBrowse) << Joined(Boxes);
  EXPECT_EQ(ServerLines(), "TYPED:42,B:2,C:3");
}

TEST_P(DocEditPg, ARefusedDeletionStaysInTheLogAndIsSavedWhenTheServerAllowsIt) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TDocForm F(CA.get(), GetParam());
  F.Click(F.Nav->BtnEdit());
  ASSERT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  CA->executeDirect("SET kvz_test.keep_line = 'B'");  // the document is loaded: from now on B may not go
  ASSERT_TRUE(F.Doc.Lines.locate("codart", pf::rtl::Value("B")));
  F.Grid->setFocus();
  {
    ui::ScriptedDialogs Asked;
    Asked.answerMessage(ui::mrOk);  // the grid asks before deleting: the user agrees
    ui::test::key(*F.Grid, ui::VK_DELETE, ui::ssCtrl);
    ui::test::pump(2);
  }
  ASSERT_EQ(F.Doc.Lines.recordCount(), 2);
  Save(F, 3);
  ExpectOneBox(Boxes);
  EXPECT_TRUE(Names(Boxes, "coddocl : 102")) << Joined(Boxes);
  EXPECT_TRUE(Names(Boxes, "line B may not be deleted")) << Joined(Boxes);
  ExpectNothingSaved(F, *CA, 1);
  EXPECT_EQ(F.Doc.Lines.recordCount(), 2);
  // the server lets the line go: the same Save deletes it once
  CA->executeDirect("SET kvz_test.keep_line = ''");
  Save(F, 2);
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetBrowse) << Joined(Boxes);
  EXPECT_EQ(ServerLines(), "A:1,C:3");
}

TEST_P(DocEditPg, ALocalRuleOfTheBaseSourceFillsTheOtherFieldWhenTheUserTypesIntoABoundEdit) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TStructureTable Structure;
  Structure.Rule("DOC", "PARTENER", 0, 0, "<SQLITE>select upper([<PARTENER>]) as NRDOC from DOC");
  TDocForm F(CA.get(), GetParam());
  F.Form->MainSource()->SetActiv_SQLonChange(true, "DOC");
  ASSERT_TRUE(F.Form->MainSource()->Activ_SQLonChange);
  auto* Edit = new ui::DBEdit(F.Form);
  Edit->setName("EPartener");
  Edit->setParent(F.Form);
  Edit->setBounds(0, 440, 200, 20);
  Edit->setDataSource(F.Form->MainSource());
  Edit->setDataField("partener");
  F.Click(F.Nav->BtnEdit());
  ASSERT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  Edit->setFocus();
  ui::test::pump(2);
  ui::test::key(*Edit, ui::VK_END);
  ui::test::key(*Edit, ui::VK_HOME, ui::ssShift);
  ui::test::typeText(*Edit, "Nou Partener");
  ui::test::click(*F.Grid, ui::test::centre(*F.Grid));  // leaving the edit writes its text into the field
  ui::test::pump(2);
  EXPECT_EQ(F.Doc.Master.fieldByName("partener").asString(), "Nou Partener");
  EXPECT_EQ(F.Doc.Master.fieldByName("nrdoc").asString(), "NOU PARTENER");
  Save(F, 2);
  EXPECT_EQ(Text(*Admin, "SELECT nrdoc || '/' || partener FROM doc WHERE coddoc = 1"), "NOU PARTENER/Nou Partener")
      << Joined(Boxes);
}

TEST_P(DocEditPg, WithTheExtraPostStepSaveWritesTheDebugDumpBeforeThePost) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TempProgramFolder Dir;
  g_PostExtraStep = true;
  struct Off {
    ~Off() { g_PostExtraStep = false; }
  } ResetStep;
  TDocForm F(CA.get(), GetParam());
  F.Click(F.Nav->BtnEdit());
  F.Doc.Lines.first();
  F.TypeCell("codart", "DUMP");
  std::string AtBefore, ServerAtBefore;
  F.Nav->BeforeOperation = [&](pf::rtl::Component*, TKalvDBNavigatorOperation Op) {
    if (Op != nopPost) return;
    AtBefore = Dir.read("Mesaje/BeforeOperation.txt");
    ServerAtBefore = ServerLines();
  };
  Save(F, 2);
  EXPECT_NE(AtBefore.find("Moment: BeforeOperation nopPost (inainte de salvare)"), std::string::npos) << AtBefore;
  EXPECT_NE(upperCase(AtBefore).find("CODART=DUMP"), std::string::npos) << AtBefore;  // the typed line
  EXPECT_EQ(ServerAtBefore, "A:1,B:2,C:3");
  EXPECT_EQ(ServerLines(), "DUMP:1,B:2,C:3") << Joined(Boxes);
}

INSTANTIATE_TEST_SUITE_P(WriteBack, DocEditPg, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "KeyFields" : "RowByRow"; });

}  // namespace
