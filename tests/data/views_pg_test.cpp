// Data views on the test server: filtered views and hostile filters, statements of two commands, the refresh of one
// saved record, the three record operations of a definition on the sample document package with a stub edit form,
// and the upload of a settings file. Everything runs in a database of its own, so the administration schema's
// objects can live under their real schema name without meeting the installer's tests.
#include <iostream>

#include "data_support.h"
#include "doc_support.h"
#include "data/KalvDBCtrlUtils.h"
#include "data/KalvDBDataView.h"
#include "pf/db/field.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/strings.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"
#include "temp_program_folder.h"

namespace {

// Each test here builds this database afresh through Prepare, opens a working connection with
// Session, drives a view definition over it, and checks the stored rows through the separate Admin
// connection. The stub edit form stands in for the real one in the record operations. TearDown
// closes Admin and drops the database again. The name is fixed and the drop is forced, so two runs
// must not use the same server at once.
const char* const kDatabase = "kvz_views_t";
const char* const kSchema = "kvz_view_t";

// The edit form of a definition's records, as the record operations see it.
class TStubEditForm : public pf::rtl::Component, public IKalvDBEditFormLink {
public:
  // The definition creates the form itself from its class name, so Live is the only handle a test
  // has on it. The destructor clears it, which lets a null Live prove that the form was freed. It
  // follows one form at a time.
  explicit TStubEditForm(pf::rtl::Component* Owner = nullptr) : pf::rtl::Component(Owner) { Live = this; }
  ~TStubEditForm() override { Live = nullptr; }
  std::string className() const override { return "TStubEditForm"; }
  void SetSearchFormLink(pf::rtl::Component* F) override { SearchForm = F; }
  void SetMainDataSet(pf::db::DataSet* D) override { Main = D; }
  pf::db::DataSet* MainDataSet() override { return Main; }
  void SetEventStub(pf::rtl::Component* S) override { Stub = S; }
  void SetLogTableName(const std::string& N) override { LogTable = N; }
  void SetMultiFormItemLink(TMultiFormsItem*) override {}
  void SetSkipNavigate(bool V) override { SkipNavigate = V; }
  void ActivateFirstControl() override { FirstActive = true; }

  // Starts as a non-null value on purpose: the edit test expects nullptr, which can only appear if
  // SetSearchFormLink was really called with it.
  pf::rtl::Component* SearchForm = this;
  pf::db::DataSet* Main = nullptr;
  pf::rtl::Component* Stub = nullptr;
  std::string LogTable;
  bool SkipNavigate = false, FirstActive = false;
  static inline TStubEditForm* Live = nullptr;
};

struct ViewsPg : DataTest {
  // Stays null until Prepare runs, so TearDown can tell that a test never got as far as creating
  // the database.
  const kvz::testing::PgServer* Srv = nullptr;
  std::unique_ptr<TKalvSQLConnection> Admin;

  std::unique_ptr<TKalvSQLConnection> Connect(const std::string& Database) {
    return ConnectPgSession(Srv->host, Srv->port, Srv->user, Srv->password, Database, kSchema);
  }
  // Needs Prepare first, since the database, both schemas and the called procedure must exist.
  // With kSchema first in the path, an unqualified t or doc in a view's text is found there.
  std::unique_ptr<TKalvSQLConnection> Session() {
    auto C = Connect(kDatabase);
    C->executeDirect(std::string("SET search_path TO ") + kSchema + ", zadazivuz, public");
    C->executeDirect(std::string("CALL ") + kSchema + ".create_kv_temps()");
    return C;
  }
  // A filtered query view over the table t of the session.
  static void FilteredOverT(TKalvDBDataViewInfo& D, TKalvSQLConnection* C) {
    D.ViewMode = vmQuery;
    D.SetSQLFiltered(true);
    D.SetSQLConnection(C);
    // The placeholder touches the table name because its replacement brings its own leading space:
    // " WHERE 1=0" while no filter is set, the filter's condition afterwards.
    D.SQL().setText("SELECT * FROM t<where_filter> ORDER BY cod");
  }
  void Prepare(const kvz::testing::PgServer& S) {
    Srv = &S;
    {
      // PostgreSQL cannot drop the database a session is connected to, so this goes through the
      // server's own database, in a scope that closes the connection at once. The two commands are
      // sent separately because neither may run inside a transaction block, which a joint text
      // would form. FORCE ends sessions left by an interrupted run.
      auto Server = Connect(S.database);
      Server->executeDirect(std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
      Server->executeDirect(std::string("CREATE DATABASE ") + kDatabase);
    }
    Admin = Connect(kDatabase);
    Admin->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    Admin->executeDirect("CREATE SCHEMA zadazivuz");
    // PostgreSQL creates an unqualified name in the first schema of the path, so the path is set
    // before each group of objects: zadazivuz leads for the settings objects, kSchema for the
    // document ones.
    Admin->executeDirect("SET search_path TO zadazivuz, public");
    for (const char* Name : {"seq_kvzcfg_codcfg", "kvzcfg", "kvzcfg_user", "pkg_list_utils_get_seq_nextval",
                             "pkg_userfirme_set_cfg_user", "pkg_userfirme_set_cfg_user_all"})
      Admin->executeDirect(AdminObjectDdl(Name));
    // the document tables and the session routine are reached through the connection's own schema
    Admin->executeDirect(std::string("SET search_path TO ") + kSchema + ", zadazivuz, public");
    for (const char* Name : {"doc_lock", "lockdoceditat", "unlockdoceditat", "pkg_globals_set_recid_doc_listare"})
      Admin->executeDirect(AdminObjectDdl(Name));
    Admin->executeDirect(DocPackageScript(kSchema));
    // The sequences are moved past the seeded codes: after setval 100 the next value of seq_doc is
    // 101, which is why the add test expects a code above 100. The values 10, 20 and 30 in t fix
    // the row counts the filter tests expect.
    Admin->executeDirect(
        "INSERT INTO doc VALUES (1, 'D1', '2026-01-05', 'Client', 10);"
        "INSERT INTO docl VALUES (101, 1, 1, 'A', 1, 5), (102, 1, 2, 'B', 2, 6);"
        "SELECT setval('seq_doc', 100); SELECT setval('seq_docl', 1000);"
        "CREATE TABLE t (cod integer PRIMARY KEY, den text, val integer);"
        "INSERT INTO t VALUES (1, 'unu', 10), (2, 'doi', 20), (3, 'trei', 30);");
    // Prepare runs once per test but the class registry lasts for the whole process; the static
    // initialiser registers the stub only the first time.
    static const bool Registered = [] {
      pf::rtl::registerClass<TStubEditForm, pf::rtl::Component>("TStubEditForm");
      return true;
    }();
    (void)Registered;
  }
  // Reads through Admin, not through the session under test, so it sees only what that session has
  // committed.
  std::int64_t Num(const std::string& Sql) { return Admin->execScalar(Sql).asInt64(); }
  std::string Text(const std::string& Sql) { return Admin->execScalar(Sql).asString(); }
  void TearDown() override {
    if (HasFailure())
      for (const auto& T : Traces) std::cerr << "trace: " << T.substr(0, 400) << "\n";
    Admin.reset();
    // The ShowModal handlers capture locals of the test body by reference, and those are gone by
    // now, so the handlers must not outlive the test.
    g_ViewFormServices = {};
    g_TestMode = false;
    if (Srv) {
      // An error while dropping must not hide the test's own result; a database left behind is
      // dropped by the next Prepare.
      try {
        auto Server = Connect(Srv->database);
        Server->executeDirect(std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
      } catch (...) {
      }
    }
    DataTest::TearDown();
  }
};

TEST_F(ViewsPg, FilteredViewOpensEmptyThenWithTheFilterAndRefusesHostileOnes) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  TKalvDBDataViewInfo D;
  D.setName("vT");
  D.ViewMode = vmQuery;
  D.SetSQLFiltered(true);
  D.SetSQLConnection(C.get());
  D.SQL().setText("SELECT * FROM <owner>.t<where_filter> ORDER BY cod");
  std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  ASSERT_TRUE(F);
  EXPECT_TRUE(F->active());
  EXPECT_EQ(F->recordCount(), 0);
  EXPECT_NE(F->sqlText().find(" WHERE 1=0"), std::string::npos);
  F->Props()->SetSQLFilterText("val >= 20");
  EXPECT_EQ(F->recordCount(), 2);
  // Each text leaves the single condition in its own way: a second statement, a comment that would
  // swallow the ORDER BY, a parenthesis closed early and reopened, a quote left open. In the last
  // one, a scan that knows only single quotes would take everything between the two quotes, the
  // drop included, for one literal.
  for (const char* Hostile : {"1=1; drop table t", "1=1 -- x", "1=1) union select 9, 'x', 9 where (1=1", "den = 'x",
                              "$$'$$;drop table t;select $$'$$"}) {
    EXPECT_THROW(F->Props()->SetSQLFilterText(Hostile), EKalvUnsafeSqlFragment) << Hostile;
    // A refused filter leaves the earlier one in force: still the two rows with val 20 and 30.
    EXPECT_EQ(F->recordCount(), 2) << Hostile;
  }
  EXPECT_EQ(Num("SELECT count(*) FROM t"), 3);

  // a text of two statements fails at the server and runs neither
  TKalvDBDataViewInfo Two;
  Two.ViewMode = vmQuery;
  Two.SetSQLConnection(C.get());
  Two.SQL().setText("SELECT * FROM t; DELETE FROM t");
  // The unique_ptr frees the view should GetView return one instead of throwing.
  EXPECT_ANY_THROW(std::unique_ptr<pf::db::DataSet>(Two.GetView(1)));
  Two.ViewMode = vmSQL;
  EXPECT_ANY_THROW(std::unique_ptr<pf::db::DataSet>(Two.GetView(2)));
  EXPECT_EQ(Num("SELECT count(*) FROM t"), 3);
  EXPECT_TRUE(g_DirectSearch);  // left set by the failed direct open
}

TEST_F(ViewsPg, FilteredViewCanBeServedFromItsTemporaryTable) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  g_CurrentConnection = C.get();
  TKalvDBDataViewInfo D;
  D.ViewMode = vmQuery;
  D.SetSQLFiltered(true);
  D.ViewFromTemp = true;
  D.SetSQLConnection(C.get());
  D.SQL().setText("SELECT cod, den, val FROM t<where_filter>");
  std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  EXPECT_EQ(F->recordCount(), 0);
  // Opening the empty view does not build the temporary table; the first real filter does.
  EXPECT_FALSE(D.TempCreated);
  F->Props()->SetSQLFilterText("val >= 20");
  EXPECT_TRUE(D.TempCreated);
  EXPECT_EQ(F->recordCount(), 2);
  EXPECT_EQ(F->sqlText(), "SELECT * FROM TMP_VIEW_" + std::to_string(D.Index) + " WHERE val >= 20");
  // One row, the one with val 10, shows that the temporary table holds the unfiltered rows: had it
  // kept only those of the first filter, this would find none.
  F->Props()->SetSQLFilterText("val < 20");
  EXPECT_EQ(F->recordCount(), 1);
  // C is destroyed at the end of the test, so the global must not keep its address.
  g_CurrentConnection = nullptr;
}

TEST_F(ViewsPg, RefreshAtPKEditsAppendsAndWarns) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  TKalvDBDataViewInfo D;
  FilteredOverT(D, C.get());
  D.SQLFilteredByPK().setText("SELECT * FROM <OWNER>.t WHERE cod = <pk_code>");
  std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  F->Props()->SetSQLFilterText("cod <= 2");
  Admin->executeDirect("UPDATE t SET den = 'DOI' WHERE cod = 2");
  // The view still holds the old text of record 2; the key query reads the row again and replaces
  // it in place, so the count stays 2.
  F->RefreshAtPK(D.SQLFilteredByPK(), 2, dsNetEdit, false);
  EXPECT_EQ(F->fieldByName("den").asString(), "DOI");
  EXPECT_EQ(F->recordCount(), 2);
  // The owner placeholder is resolved in the definition's own text, not in a copy.
  EXPECT_EQ(pf::rtl::upperCase(D.SQLFilteredByPK().text()).find("<OWNER>."), std::string::npos);
  // Record 3 lies outside "cod <= 2" and is still appended, as a newly saved record would be.
  F->RefreshAtPK(D.SQLFilteredByPK(), 3, dsNetBrowse, true);
  EXPECT_EQ(F->recordCount(), 3);
  // No row has code 42, so the view stays as it was and no message is given.
  F->RefreshAtPK(D.SQLFilteredByPK(), 42, dsNetEdit, false);
  EXPECT_EQ(F->recordCount(), 3);
  EXPECT_TRUE(Messages.empty());
  // This filter works on the rows already loaded and leaves only record 1, with val 10. Once its
  // val is 99 the refreshed record falls outside the filter, and the user is told so.
  F->setFilter("val < 15");
  F->setFiltered(true);
  Admin->executeDirect("UPDATE t SET val = 99 WHERE cod = 1");
  F->RefreshAtPK(D.SQLFilteredByPK(), 1, dsNetEdit, false);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("nu se mai afla in view"), std::string::npos);
}

// A host that builds the key query of a designed view from the design's columns reads it on the read-only road.
TEST_F(ViewsPg, TheKeyQueryOfADesignedViewChangesNothing) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  // A sequence is used as the witness because setval is not undone by a rollback: a last_value
  // still at 5 proves that key_mark was stopped, not run and rolled back.
  Admin->executeDirect("CREATE SEQUENCE key_s; SELECT setval('key_s', 5)");
  // the database's own routine, which the check leaves to the read-only transaction
  Admin->executeDirect("CREATE FUNCTION key_mark() RETURNS bigint LANGUAGE sql AS $$ SELECT setval('key_s', 999) $$");
  TKalvDBDataViewInfo D;
  FilteredOverT(D, C.get());
  D.SuplimCols = ", (select key_mark()) as marked";
  D.SQLFilteredByPK().setText("SELECT t.*" + D.SuplimCols + " FROM <OWNER>.t WHERE cod = <pk_code>");
  std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  F->Props()->SetSQLFilterText("cod <= 2");
  ASSERT_EQ(F->recordCount(), 2);
  try {
    F->RefreshAtPK(D.SQLFilteredByPK(), 2, dsNetEdit, false);
    ADD_FAILURE() << "the key query ran with full rights";
  } catch (const EKalvUserSqlRefused& E) {
    EXPECT_NE(std::string(E.what()).find("read-only transaction"), std::string::npos) << E.what();
  }
  EXPECT_EQ(Num("SELECT last_value FROM key_s"), 5);
  // The refusal must also end the read-only transaction, or the session's later writes would fail
  // in it.
  EXPECT_FALSE(C->inTransaction());
}

// Passwords in the shapes a user text can carry them never reach the trace or the refusal.
TEST_F(ViewsPg, ARefusedTextTracesAndShowsNoPassword) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  TKalvDBDataViewInfo D;
  FilteredOverT(D, C.get());
  std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
  auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
  // The password sits in a connection string, behind doubled quotes, in a format argument away
  // from the word PASSWORD, in a query passed as text, and in a named argument.
  for (const char* Filter : {
           "dblink_connect('host=h password=Sekret1')<>''",
           "dblink_exec('dbname=d', E'ALTER USER u PASSWORD ''Sekret1''')<>''",
           "dblink_exec('dbname=d', format('ALTER USER %I PASSWORD %L', 'u', 'Sekret1'))<>''",
           "query_to_xml('ALTER USER u PASSWORD ''Sekret1''', true, true, '') is not null",
           "pg_read_file(p(password => 'Sekret1'))<>''",
       }) {
    SCOPED_TRACE(Filter);
    // Opening the view and the previous filter have traced too; without clearing, their lines
    // could satisfy the checks below.
    Traces.clear();
    SqlTraces.clear();
    std::string Shown;
    try {
      F->Props()->SetSQLFilterText(Filter);
      ADD_FAILURE() << "taken";
    } catch (const std::exception& E) {
      Shown = E.what();
    }
    EXPECT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.find("Sekret1"), std::string::npos) << Shown;
    std::string Traced;
    for (const std::string& T : Traces) Traced += T + "\n";
    for (const std::string& T : SqlTraces) Traced += T + "\n";
    // Requires the mask itself, since an empty trace would also contain no password.
    EXPECT_NE(Traced.find("*****"), std::string::npos) << Traced;
    EXPECT_EQ(Traced.find("Sekret1"), std::string::npos) << Traced;
  }
}

TEST_F(ViewsPg, RecordOperationsEditAddAndDeleteThroughTheDefinition) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  SqlTracing = false;
  // Doc works on C, and D points to Doc.Master. Locals are destroyed in reverse, so this order of
  // declaration lets the view and the definition go before the tables, and the tables before the
  // connection.
  TDocTables Doc(C.get());
  TKalvDBDataViewInfo D;
  D.setName("vDoc");
  D.ViewMode = vmQuery;
  D.SetSQLConnection(C.get());
  D.SQL().setText("SELECT coddoc, nrdoc, partener FROM doc ORDER BY coddoc");
  D.SetTable(&Doc.Master);
  D.Package = "PKG_DOC";
  D.SetEditClass("TStubEditForm");
  D.PermissionName = "DOC";
  D.EditMode = EditBit(eoView) | EditBit(eoEdit) | EditBit(eoAdd) | EditBit(eoDelete);
  std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
  ASSERT_EQ(Doc.Master.CurrentViewDataset(), V.get());

  // edit: the form gets the table, the stub and the log name; the document is locked while it is shown
  int Shown = 0;
  // Runs inside EditOneRecord, at the moment a user would have the form open, so it can check the
  // state that is gone once the call returns. The lock is counted through Admin, so it is already
  // committed and visible to other sessions.
  g_ViewFormServices.ShowModal = [&](pf::rtl::Component* Form) {
    ++Shown;
    TStubEditForm* E = TStubEditForm::Live;
    EXPECT_EQ(Form, E);
    EXPECT_EQ(E->Main, &Doc.Master);
    EXPECT_EQ(E->Stub, D.EventStub());
    EXPECT_EQ(E->LogTable, "TMP_DOC");
    EXPECT_TRUE(E->SkipNavigate);
    EXPECT_TRUE(E->FirstActive);
    EXPECT_EQ(E->SearchForm, nullptr);
    EXPECT_EQ(Form->tag(), 1);
    EXPECT_EQ(Doc.Master.NetState(), dsNetEdit);
    EXPECT_EQ(Num("SELECT count(*) FROM doc_lock"), 1);
    Doc.Master.fieldByName("partener").setAsString("Editat");
    Doc.Master.NetPost();
    return 1;
  };
  // The fifth argument is the code of the record: 1 here, then 77 and 0 in the cases below.
  D.EditOneRecord(0, 1, nullptr, 0, 1, true, false);
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(TStubEditForm::Live, nullptr);  // freed after the modal show
  EXPECT_EQ(Text("SELECT partener FROM doc WHERE coddoc = 1"), "Editat");
  EXPECT_EQ(Num("SELECT count(*) FROM doc_lock"), 0);
  EXPECT_FALSE(Doc.Master.active());

  // a code that is not in the view: the message, no form
  D.EditOneRecord(0, 1, nullptr, 0, 77, true, false);
  // The count is still 1, so the handler did not run for the missing code.
  EXPECT_EQ(Shown, 1);
  ASSERT_FALSE(Messages.empty());
  EXPECT_NE(Messages.back().find("Nu gasesc codul pentru editare"), std::string::npos);
  EXPECT_NE(Messages.back().find("77"), std::string::npos);
  Messages.clear();
  D.EditOneRecord(0, 1, nullptr, 0, 0, true, false);  // code 0: nothing at all
  EXPECT_TRUE(Messages.empty());

  // add: the new record's code comes back
  g_ViewFormServices.ShowModal = [&](pf::rtl::Component*) {
    EXPECT_EQ(Doc.Master.NetState(), dsNetInsert);
    Doc.Master.fieldByName("nrdoc").setAsString("D2");
    Doc.Master.fieldByName("partener").setAsString("Nou");
    Doc.Master.NetPost();
    return 1;
  };
  const std::int64_t New = D.AddOneRecord(0, 1, nullptr, false);
  EXPECT_GT(New, 100);
  EXPECT_EQ(Text("SELECT partener FROM doc WHERE coddoc = " + std::to_string(New)), "Nou");

  // delete
  D.DeleteOneRecord(0, New);
  EXPECT_EQ(Num("SELECT count(*) FROM doc WHERE coddoc = " + std::to_string(New)), 0);
  EXPECT_EQ(Num("SELECT count(*) FROM doc"), 1);
  D.DeleteOneRecord(0, -3);  // nothing
  EXPECT_EQ(Num("SELECT count(*) FROM doc"), 1);

  // view rights alone: the record opens read-only, without a lock
  D.EditMode = EditBit(eoView);
  g_ViewFormServices.ShowModal = [&](pf::rtl::Component*) {
    EXPECT_EQ(Doc.Master.NetState(), dsNetBrowse);
    EXPECT_EQ(Num("SELECT count(*) FROM doc_lock"), 0);
    return 1;
  };
  Shown = 0;
  D.EditOneRecord(0, 1, nullptr, 0, 1, true, false);
  // without add rights: refused, the form freed, -1
  Messages.clear();
  EXPECT_EQ(D.AddOneRecord(0, 1, nullptr, false), -1);
  EXPECT_EQ(TStubEditForm::Live, nullptr);
  EXPECT_FALSE(Messages.empty());
  EXPECT_EQ(Num("SELECT count(*) FROM doc"), 1);
}

TEST_F(ViewsPg, SettingsFileIsStoredWholeOrNotAtAll) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto C = Session();
  TempProgramFolder Folder;
  g_SettingsFolder = Folder.path();
  Folder.write("Grid.ini", std::string("[A]\r\nx=1\r\n\0bin", 16));
  g_UserCode = 31;
  ASSERT_TRUE(UploadConfigFile("Grid.ini", 0, 7, C.get()));
  EXPECT_EQ(Text("SELECT fname || '/' || modul || '/' || tip || '/' || length(doc) FROM kvzcfg"), "Grid.ini/7/0/16");
  // The assignment is made for g_UserCode, with the first value of the new sequence as the code of
  // the stored file.
  EXPECT_EQ(Text("SELECT usercode || ':' || codcfg FROM kvzcfg_user"), "31:1");
  EXPECT_FALSE(C->inTransaction());

  EXPECT_FALSE(UploadConfigFile("Missing.ini", 0, 7, C.get()));
  // An empty name stores no file, only an assignment, here for user 0 although g_UserCode is 31.
  // The final counts rest on this: one row in kvzcfg, two in kvzcfg_user.
  EXPECT_TRUE(UploadConfigFile("", 3, 0, C.get()));
  EXPECT_EQ(Num("SELECT count(*) FROM kvzcfg_user WHERE usercode = 0 AND codcfg = 10"), 1);

  // the assignment fails: the stored row goes too
  Admin->executeDirect("ALTER TABLE zadazivuz.kvzcfg_user RENAME TO kvzcfg_user_gone");
  EXPECT_FALSE(UploadConfigFile("Grid.ini", 0, 7, C.get()));
  EXPECT_EQ(Num("SELECT count(*) FROM kvzcfg"), 1);
  Admin->executeDirect("ALTER TABLE zadazivuz.kvzcfg_user_gone RENAME TO kvzcfg_user");
  // no sequence: nothing is written
  Admin->executeDirect("DROP SEQUENCE zadazivuz.seq_kvzcfg_codcfg");
  // A missing sequence gives 0, not an exception, and the upload then reports failure.
  EXPECT_EQ(GetSequenceNextValue(C.get(), "SEQ_KVZCFG_CODCFG", "ZADAZIVUZ"), 0);
  EXPECT_FALSE(UploadConfigFile("Grid.ini", 0, 7, C.get()));
  EXPECT_EQ(Num("SELECT count(*) FROM kvzcfg"), 1);
  EXPECT_EQ(Num("SELECT count(*) FROM kvzcfg_user"), 2);
  // These globals outlast the test and the fixture's own TearDown does not reset them.
  g_UserCode = 0;
  g_SettingsFolder.clear();

  SetCurrentDocumentId(5, C.get());
  // Read through C because a PostgreSQL setting made this way belongs to its session; Admin would
  // not see it.
  EXPECT_EQ(C->execScalar("SELECT current_setting('kvz.recid_doc_listare')").asString(), "5");
}

}  // namespace
