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
  const kvz::testing::PgServer* Srv = nullptr;
  std::unique_ptr<TKalvSQLConnection> Admin;
  std::vector<std::string> Boxes;

  std::unique_ptr<TKalvSQLConnection> Connect() {
    return ConnectPgSession(Srv->host, Srv->port, Srv->user, Srv->password, Srv->database, kSchema,
                            std::string(kSchema) + ", public");
  }
  // A user's session: its work tables, the lines' refusing trigger on them.
  std::unique_ptr<TKalvSQLConnection> Session() {
    auto C = Connect();
    C->executeDirect(std::string("CALL ") + kSchema + ".create_kv_temps()");
    C->executeDirect(std::string("CREATE TRIGGER refuse_line BEFORE INSERT OR UPDATE OR DELETE ON pg_temp.tmp_docl "
                                 "FOR EACH ROW EXECUTE FUNCTION ") +
                     kSchema + ".refuse_line()");
    return C;
  }
  void Prepare(const kvz::testing::PgServer& S) {
    Srv = &S;
    InitDataLayer();
    g_InteractiveUI = true;
    g_MsgAutoClose = false;
    InstallPlainMessageHost();
    Admin = Connect();
    Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    Admin->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    for (const char* Name : {"doc_lock", "lockdoceditat", "unlockdoceditat"}) Admin->executeDirect(AdminObjectDdl(Name));
    Admin->executeDirect(DocPackageScript(kSchema));
    Admin->executeDirect(kRefusingTrigger);
    Admin->executeDirect(
        "INSERT INTO doc VALUES (1, 'D1', '2026-01-05', 'Client', 10);"
        "INSERT INTO docl VALUES (101, 1, 1, 'A', 1, 5), (102, 1, 2, 'B', 2, 6), (103, 1, 3, 'C', 3, 7);"
        "SELECT setval('seq_doc', 100); SELECT setval('seq_docl', 1000);");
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
    if (Admin) Admin->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    SetKalvMessageHost(nullptr);
    g_InteractiveUI = false;
  }
};

std::string EditRefusal(TDocTables& D) {
  try {
    D.Master.NetEdit();
  } catch (const std::exception& E) {
    return E.what();
  }
  D.Master.NetCancel();
  return "";
}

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

TEST_P(DocEditPg, ARefusedNewLineAmongThousandsSurvivesTheFailedSaveAndIsSavedOnceWhenMended) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  auto CB = Session();
  TDocForm F(CA.get(), GetParam());
  F.Click(F.Nav->BtnEdit());
  ASSERT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  // about three thousand lines, the refused one typed in the middle
  for (int i = 0; i < 1500; ++i) {
    F.Doc.Lines.append();
    F.Doc.Lines.fieldByName("nrcrt").setAsInteger(10 + i);
    F.Doc.Lines.fieldByName("codart").setAsString("L" + std::to_string(i));
    F.Doc.Lines.fieldByName("cant").setAsFloat(1);
    F.Doc.Lines.post();
  }
  F.TypeNewLine("BAD", "4");
  const std::int64_t Typed = F.Doc.Lines.fieldByName("coddocl").asLargeInt();
  ASSERT_LT(Typed, 0);
  for (int i = 1500; i < 2999; ++i) {
    F.Doc.Lines.append();
    F.Doc.Lines.fieldByName("nrcrt").setAsInteger(10 + i);
    F.Doc.Lines.fieldByName("codart").setAsString("L" + std::to_string(i));
    F.Doc.Lines.fieldByName("cant").setAsFloat(1);
    F.Doc.Lines.post();
  }
  ASSERT_EQ(F.Doc.Lines.recordCount(), 3003);
  ReadBoxes(3);
  F.Click(F.Nav->BtnSave());
  // the box names the refused line by its code
  EXPECT_TRUE(Names(Boxes, "coddocl : " + std::to_string(Typed))) << Joined(Boxes);
  EXPECT_TRUE(Names(Boxes, "article BAD is refused")) << Joined(Boxes);
  // server, work tables, logs, lock and state as before the Save
  EXPECT_EQ(ServerLines(), "A:1,B:2,C:3");
  EXPECT_EQ(Num(*CA, "SELECT count(*) FROM tmp_docl"), 3);
  EXPECT_FALSE(CA->inTransaction());
  EXPECT_EQ(F.Doc.Lines.changeCount(), 3000);
  EXPECT_EQ(F.Doc.Lines.recordCount(), 3003);
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  EXPECT_TRUE(F.Doc.Master.IsLocked());
  TDocTables Other(CB.get());
  Other.View.Code = 1;
  Other.Master.open();
  EXPECT_EQ(EditRefusal(Other), kRefused);
  // the grid shows what was typed
  ASSERT_TRUE(F.Doc.Lines.locate("coddocl", pf::rtl::Value(Typed)));
  EXPECT_EQ(F.Shown("codart"), "BAD");
  auto Bmp = ui::test::renderToBitmap(*F.Form);
  ui::test::savePng(*Bmp, kvz::testing::testOutputDir("dialogs_doc_edit") + "/refused_new_line_" +
                              (GetParam() ? "fast" : "rows") + ".png");
  // mended and saved again: every line once
  Boxes.clear();
  ui::test::clearModalScripts();
  ReadBoxes(2);
  F.TypeCell("codart", "GOOD");
  F.Click(F.Nav->BtnSave());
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
  auto CB = Session();
  TDocForm F(CA.get(), GetParam());
  F.Click(F.Nav->BtnEdit());
  ASSERT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  F.Doc.Lines.first();
  F.TypeCell("codart", "BAD");
  F.TypeCell("cant", "42");
  ReadBoxes(3);
  F.Click(F.Nav->BtnSave());
  EXPECT_TRUE(Names(Boxes, "coddocl : 101")) << Joined(Boxes);
  EXPECT_EQ(ServerLines(), "A:1,B:2,C:3");
  EXPECT_EQ(Text(*CA, "SELECT string_agg(codart, ',' ORDER BY nrcrt) FROM tmp_docl"), "A,B,C");
  EXPECT_EQ(F.Doc.Lines.changeCount(), 1);
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 1);
  TDocTables Other(CB.get());
  Other.View.Code = 1;
  Other.Master.open();
  EXPECT_EQ(EditRefusal(Other), kRefused);
  ASSERT_TRUE(F.Doc.Lines.locate("coddocl", pf::rtl::Value(101)));
  EXPECT_EQ(F.Shown("codart"), "BAD");
  EXPECT_EQ(F.Doc.Lines.fieldByName("cant").asInteger(), 42);
  Boxes.clear();
  ui::test::clearModalScripts();
  ReadBoxes(2);
  F.TypeCell("codart", "TYPED");
  F.Click(F.Nav->BtnSave());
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
  ReadBoxes(3);
  F.Click(F.Nav->BtnSave());
  EXPECT_TRUE(Names(Boxes, "coddocl : 102")) << Joined(Boxes);
  EXPECT_TRUE(Names(Boxes, "line B may not be deleted")) << Joined(Boxes);
  EXPECT_EQ(ServerLines(), "A:1,B:2,C:3");
  EXPECT_EQ(Num(*CA, "SELECT count(*) FROM tmp_docl"), 3);
  EXPECT_EQ(F.Doc.Lines.changeCount(), 1);
  EXPECT_EQ(F.Doc.Lines.recordCount(), 2);
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetEdit);
  EXPECT_EQ(Num(*Admin, "SELECT count(*) FROM doc_lock"), 1);
  // the server lets the line go: the same Save deletes it once
  CA->executeDirect("SET kvz_test.keep_line = ''");
  Boxes.clear();
  ui::test::clearModalScripts();
  ReadBoxes(2);
  F.Click(F.Nav->BtnSave());
  EXPECT_EQ(F.Doc.Master.NetState(), dsNetBrowse) << Joined(Boxes);
  EXPECT_EQ(ServerLines(), "A:1,C:3");
}

// The host's field-structure table: by position, the table (0), the field (1), the document kind (3), the copy mark
// (21) and the SQL run when the field changes (24).
struct TStructureTable {
  pf::db::MemTable S;
  TStructureTable() {
    for (int i = 0; i < 25; ++i) {
      std::string N = "X" + std::to_string(i);
      if (i == 0) N = "TABELA";
      if (i == 1) N = "CAMP";
      if (i == 3) N = "TIPDOC";
      if (i == 21) N = "TOBEUPD";
      if (i == 24) N = "SQLCHANGE";
      S.fieldDefs().add(N, i == 3 || i == 21 ? pf::db::ftInteger : pf::db::ftString, 200);
    }
    S.indexDefs().add("TBL_FLD", "TABELA;CAMP");
    S.indexDefs().add("Master", "TABELA");
    S.indexDefs().add("TipMasterFld", "TIPDOC;TABELA;CAMP");
    S.createDataSet();
    S.setIndexName("TBL_FLD");
    g_HostStructureTableHook = [this](int) { return &S; };
  }
  ~TStructureTable() { g_HostStructureTableHook = nullptr; }
  void Rule(const std::string& Table, const std::string& Field, const std::string& Sql) {
    std::vector<pf::rtl::Value> Row(25, pf::rtl::Value::null());
    Row[0] = Table;
    Row[1] = Field;
    Row[3] = 0;
    Row[21] = 0;
    Row[24] = Sql;
    S.appendRecord(Row);
  }
};

TEST_P(DocEditPg, ALocalRuleOfTheBaseSourceFillsTheOtherFieldWhenTheUserTypesIntoABoundEdit) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto CA = Session();
  TStructureTable Structure;
  Structure.Rule("DOC", "PARTENER", "<SQLITE>select upper([<PARTENER>]) as NRDOC from DOC");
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
  ReadBoxes(2);
  F.Click(F.Nav->BtnSave());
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
  ReadBoxes(2);
  F.Click(F.Nav->BtnSave());
  EXPECT_NE(AtBefore.find("Moment: BeforeOperation nopPost (inainte de salvare)"), std::string::npos) << AtBefore;
  EXPECT_NE(upperCase(AtBefore).find("CODART=DUMP"), std::string::npos) << AtBefore;  // the typed line
  EXPECT_EQ(ServerAtBefore, "A:1,B:2,C:3");
  EXPECT_EQ(ServerLines(), "DUMP:1,B:2,C:3") << Joined(Boxes);
}

INSTANTIATE_TEST_SUITE_P(WriteBack, DocEditPg, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "KeyFields" : "RowByRow"; });

}  // namespace
