// Field rules and designed checks of a document on the test server: every value of the document reaches the
// server as a bound value of one statement, whatever it holds, and a bracketed local query with the document's
// markers counts the document's own lines.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "data_support.h"
#include "doc_support.h"
#include "data/KalvDBCtrl32Global.h"
#include "data/KalvDBDataSource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"

namespace {

const char* const kRulesSchema = "kvz_rules_t";

// One document on the server, the rules table in memory and the document's tables over both. D
// works through the raw pointer of C, so it must be destroyed before C.
struct DesignedSqlPg : DataTest {
  std::unique_ptr<TKalvSQLConnection> C;
  pf::db::MemTable Structure;
  std::unique_ptr<TDocTables> D;

  // Builds everything from nothing: connection, schema, lock objects, package, rows, temporary
  // tables, then the rules table and the opened header. The current connection and the structure
  // hook are set before the document's tables are made.
  void Prepare(const kvz::testing::PgServer& Srv) {
    C = ConnectPgSession(Srv.host, Srv.port, Srv.user, Srv.password, Srv.database, kRulesSchema,
                         std::string(kRulesSchema) + ", public");
    C->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kRulesSchema + " CASCADE");
    C->executeDirect(std::string("CREATE SCHEMA ") + kRulesSchema);
    for (const char* Name : {"doc_lock", "lockdoceditat", "unlockdoceditat"}) C->executeDirect(AdminObjectDdl(Name));
    C->executeDirect(DocPackageScript(kRulesSchema));
    // The unqualified names land in the test schema because it is first on the search path. Rows 2
    // and 3 of t hold a text shaped like a marker and a name with an apostrophe, which the rule
    // cases look up.
    C->executeDirect(
        "INSERT INTO doc VALUES (1, 'D1', '2026-01-05', 'Client', 10);"
        "INSERT INTO docl VALUES (101, 1, 1, 'A', 1, 5), (102, 1, 2, 'B', 2, 6), (103, 1, 3, 'C', 3, 7);"
        "CREATE TABLE t (cod integer, den varchar(60));"
        "INSERT INTO t VALUES (1, 'Alfa'), (2, '[<PARTENER>]'), (3, 'O''Hara');");
    C->executeDirect(std::string("CALL ") + kRulesSchema + ".create_kv_temps()");
    g_CurrentConnection = C.get();
    // the host's field structure: table, field, document kind, copy mark and the rule's SQL by position
    for (int i = 0; i < 25; ++i)
      Structure.fieldDefs().add(i == 0 ? "TABELA" : i == 1 ? "CAMP" : "X" + std::to_string(i),
                                i == 3 || i == 21 ? pf::db::ftInteger : pf::db::ftString, 400);
    Structure.indexDefs().add("TBL_FLD", "TABELA;CAMP");
    Structure.indexDefs().add("Master", "TABELA");
    Structure.indexDefs().add("TipMasterFld", "X3;TABELA;CAMP");
    Structure.createDataSet();
    // Chosen once the table exists; it orders the rules by table and field.
    Structure.setIndexName("TBL_FLD");
    g_HostStructureTableHook = [this](int) { return &Structure; };
    D = std::make_unique<TDocTables>(C.get());
    // Set before the open, to the code of the header inserted above.
    D->View.Code = 1;
    D->Master.open();
  }
  // Adds a rule by position: the row has 25 values to match the 25 fields, and those not set here
  // stay null.
  void Rule(const std::string& Table, const std::string& Field, const std::string& Sql) {
    std::vector<pf::rtl::Value> Row(25, pf::rtl::Value::null());
    Row[0] = Table;
    Row[1] = Field;
    Row[24] = Sql;
    Structure.appendRecord(Row);
  }
  std::int64_t Num(const std::string& Sql) { return C->execScalar(Sql).asInt64(); }
  void TearDown() override {
    // The recorded statements are printed only for a failed test, each cut to 300 characters.
    if (HasFailure())
      for (const auto& T : SqlTraces) std::cerr << "sql: " << T.substr(0, 300) << "\n";
    // Goes first, while the connection it uses is still open.
    D.reset();
    g_HostStructureTableHook = nullptr;
    g_CurrentConnection = nullptr;
    // C is empty when the test ended before Prepare connected.
    if (C) C->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kRulesSchema + " CASCADE");
    DataTest::TearDown();
  }
};

// A rule on the header's PARTENER fills TOTAL; NRDOC holds a marker of PARTENER, PARTENER a second statement.
TEST_F(DesignedSqlPg, FieldRulesBindEveryValueOnBothRoads) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  struct Case {
    const char* Road;
    const char* Sql;
    const char* NrDoc;
    double Total;  // what the rule writes
  };
  // In the first case CODDOC is 1, so cod=11 finds nothing, but the bound text [<PARTENER>] equals
  // row 2: count 1. O'Hara finds row 3. The third text equals no den, so 0; read as SQL it would
  // count all three rows. The local cases find the one header with its unposted values: 1 + 40 =
  // 41.
  const Case Cases[] = {
      {"server", "select count(*) as TOTAL from t where cod=[<CODDOC>] + 10 or den=[<NRDOC>]", "[<PARTENER>]", 1},
      {"server", "select count(*) as TOTAL from t where cod=[<CODDOC>] + 10 or den=[<NRDOC>]", "O'Hara", 1},
      {"server", "select count(*) as TOTAL from t where den=[<NRDOC>]", "x' or '1'='1", 0},
      {"local", "<SQLITE>select count(*) + 40 as TOTAL from DOC where NRDOC=[<NRDOC>] and PARTENER=[<PARTENER>]",
       "[<PARTENER>]", 41},
      {"local", "<SQLITE>select count(*) + 40 as TOTAL from DOC where NRDOC=[<NRDOC>]", "O'Hara", 41},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(std::string(K.Road) + ": " + K.Sql + " with " + K.NrDoc);
    // Leaves just the rule of this case; the rules of earlier cases would also fire.
    Structure.emptyDataSet();
    Rule("DOC", "PARTENER", K.Sql);
    TKalvDBDataSource DS;
    DS.setDataSet(&D->Master);
    DS.SetActiv_SQLonChange(true, "DOC");
    ASSERT_TRUE(DS.Activ_SQLonChange);
    D->Master.NetEdit();
    D->Master.edit();
    // A value no rule here writes, so a rule that did not run cannot pass for a count of 0.
    D->Master.fieldByName("TOTAL").setAsFloat(-1);
    // NRDOC must be set before PARTENER: the change of PARTENER runs the rule, which reads NRDOC.
    D->Master.fieldByName("NRDOC").setAsString(K.NrDoc);
    D->Master.fieldByName("PARTENER").setAsString("; DELETE FROM t; SELECT ");
    EXPECT_DOUBLE_EQ(D->Master.fieldByName("TOTAL").asFloat(), K.Total);
    // Drops the edit, so the next case starts again from the stored header.
    D->Master.NetCancel();
    // Still three rows: the DELETE held in PARTENER arrived as a value and was not run.
    EXPECT_EQ(Num("SELECT count(*) FROM t"), 3);
    EXPECT_EQ(Num("SELECT count(*) FROM doc"), 1);
  }
}

// A check of the document's lines: a local bracket with the header's code counts them, the statement around it
// runs on the server with the same code bound.
TEST_F(DesignedSqlPg, ABracketedLocalQueryWithMarkersCountsTheDocumentsLines) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  // The first check yields one row with N = 3, the number of lines of document 1, and its message
  // becomes N=3. In the second the bracket also gives 3, so 3 <> 3 is false, no row comes back and
  // nothing is shown.
  C->executeDirect(
      "CREATE TABLE actions (tipdoc integer, nr integer, kind integer, step integer, actionid integer,"
      " sqltext varchar(400), msg varchar(200));"
      "INSERT INTO actions VALUES"
      " (1001, 1, 2, 1, 5, 'select coddoc, [select count(*) from DOCL where CODDOC = <DOC.CODDOC>] as N from doc"
      " where coddoc = <DOC.CODDOC>', 'N=<N>'),"
      " (1001, 2, 2, 2, 6, 'select coddoc as N from doc where coddoc = <DOC.CODDOC> and"
      " [select count(*) from DOCL where CODDOC = <DOC.CODDOC>] <> 3', 'Gresit: <N>');");
  TKalvDBSQLTable Actions;
  Actions.setConnection(C.get());
  Actions.setSql("SELECT * FROM actions ORDER BY nr");
  Actions.open();
  Actions.setIndexFieldNames("TIPDOC;KIND;STEP");
  pf::db::MemTable Types;
  Types.fieldDefs().add("TIPDOC", pf::db::ftInteger);
  Types.createDataSet();
  Types.appendRecord({1001});
  std::vector<std::string> Shown;
  // The hooks refer to local objects of this test, so they are cleared at its end.
  g_HostActionsTableHook = [&](int) { return &Actions; };
  g_HostDocTypesTableHook = [&](int) { return &Types; };
  g_DataServices.ShowInfoVer = [&](const std::string& T, const std::string& L, const std::string&, int, int) {
    Shown.push_back(L + T);
    return 1;
  };
  // The kind under which both actions and the one type row are filed; with another number the
  // checks would not be found.
  D->Master.TipDocTbl = 1001;
  // Leaves the flag it receives unchanged.
  D->Master.OnValidatePost = [](TKalvDBMasterTable*, bool&) {};
  D->Master.NetEdit();
  D->Master.fieldByName("PARTENER").setAsString("Verificat");
  EXPECT_NO_THROW(D->Master.NetPost());
  // One entry only: the second check returned no row.
  EXPECT_EQ(Shown, (std::vector<std::string>{"Warning!\r\nN=3"}));
  // The message of the first check did not stop the post.
  EXPECT_EQ(C->execScalar("SELECT partener FROM doc WHERE coddoc = 1").asString(), "Verificat");
  g_HostActionsTableHook = nullptr;
  g_HostDocTypesTableHook = nullptr;
  g_DataServices.ShowInfoVer = nullptr;
}

}  // namespace
