// The extra-columns designer's server side on the test server: the SQL editor's table list and probes, and the
// catalogue the list-structure routines write, with the list's name and the join tables passed as data. Everything
// runs in a database of its own.
#include <gtest/gtest.h>

#include "dialogs/KalvSQLEdit.h"
#include "dialogs/ViewColsFrm.h"
#include "doc_support.h"
#include "pf/db/driver.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"

using namespace kvz;

namespace {

// The name is fixed, so two runs at once on one server would drop each other's database.
const char* const kDatabase = "kvz_viewcols_t";
const char* const kSchema = "kvz_vc_t";

struct ViewColsPg : ::testing::Test {
  // Stays null until Prepare runs, and TearDown reads that as no database to drop.
  const kvz::testing::PgServer* Srv = nullptr;
  std::unique_ptr<TKalvSQLConnection> C;

  std::unique_ptr<TKalvSQLConnection> Connect(const std::string& Database) {
    return ConnectPgSession(Srv->host, Srv->port, Srv->user, Srv->password, Database, kSchema,
                            std::string(kSchema) + ", public");
  }
  void Prepare(const kvz::testing::PgServer& S) {
    Srv = &S;
    {
      // PostgreSQL cannot drop or create the database a session is connected to, so this session
      // uses the configured one. DROP and CREATE go as two separate calls, since neither may run
      // inside a transaction block.
      auto Server = ConnectPgSession(S.host, S.port, S.user, S.password, S.database, kSchema);
      // FORCE ends sessions that an interrupted run may have left on the database; without it the
      // drop would fail while they are open.
      Server->executeDirect(std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
      Server->executeDirect(std::string("CREATE DATABASE ") + kDatabase);
    }
    auto Admin = ConnectPgSession(S.host, S.port, S.user, S.password, kDatabase, kSchema);
    Admin->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    // The unqualified names in the statements below land in kSchema because it comes first on this
    // path.
    Admin->executeDirect(std::string("SET search_path TO ") + kSchema + ", public");
    for (const char* Name : {"pkg_list_struct_tmp_list_cols", "pkg_list_struct_add_table_cols",
                             "pkg_list_struct_adunacoloanelexview", "pkg_list_struct_settablespecrezerva",
                             "pkg_list_struct_adunacoloanele", "pkg_list_struct_settablespecfromrezerva"})
      Admin->executeDirect(AdminObjectDdl(Name));
    // In a LIKE pattern a bare underscore matches any one character, so an unescaped J_% would
    // also match JURNAL and JX. Next to J_X and TMP_X these names show whether the prefix is
    // compared literally.
    Admin->executeDirect(
        "CREATE TABLE jurnal (cod integer, den varchar(40));"
        "CREATE TABLE j_x (a integer); CREATE TABLE tmp_x (b integer); CREATE TABLE jx (c integer);"
        "CREATE TABLE parteneri (cod integer, nume varchar(60), data_inreg date);"
        "CREATE TABLE vart (cod integer, den text, pret numeric(12,2));");
    C = Connect(kDatabase);
  }
  void TearDown() override {
    // The session under test closes before its database is dropped.
    C.reset();
    if (Srv) {
      // A failed drop is swallowed so that cleanup does not fail the test; the next Prepare starts
      // with DROP IF EXISTS.
      try {
        auto Server = ConnectPgSession(Srv->host, Srv->port, Srv->user, Srv->password, Srv->database, kSchema);
        Server->executeDirect(std::string("DROP DATABASE IF EXISTS ") + kDatabase + " WITH (FORCE)");
      } catch (...) {
      }
    }
  }
  // Flattens each row to one string, such as VART|VART.COD|NUMBER, so a single comparison checks
  // content, count and order.
  static std::vector<std::string> Columns(const std::vector<TCatalogueRow>& Rows) {
    std::vector<std::string> R;
    for (const auto& Row : Rows) R.push_back(Row.Tabla + "|" + Row.Coloana + "|" + Row.TipCol);
    return R;
  }
};

}  // namespace

TEST_F(ViewColsPg, TableListShowsJurnalAndHidesTheWorkTables) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  // The names are expected sorted and in capitals, although PostgreSQL stores these unquoted names
  // in lower case.
  EXPECT_EQ(ConnectionCatalogue(C.get())->TableNames(),
            (std::vector<std::string>{"JURNAL", "JX", "PARTENERI", "VART"}));
}

TEST_F(ViewColsPg, ProbesReturnColumnsOnlyAndRunOneStatement) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  auto Cat = ConnectionCatalogue(C.get());
  std::vector<std::string> Names;
  for (const auto& Col : Cat->SelectColumns("select cod, nume from parteneri")) Names.push_back(Col.name);
  EXPECT_EQ(Names, (std::vector<std::string>{"cod", "nume"}));
  Names.clear();
  // The lookup takes the capitalised form that TableNames returns, while the column names come
  // back in lower case.
  for (const auto& Col : Cat->TableColumns("JURNAL")) Names.push_back(Col.name);
  EXPECT_EQ(Names, (std::vector<std::string>{"cod", "den"}));
  // A text that would run a second statement is refused whole.
  EXPECT_ANY_THROW(Cat->SelectColumns("select 1 x) q; drop table jurnal; select * from (select 1"));
  // Proves that the drop did not run, and that the session still works after the refusal.
  EXPECT_EQ(C->execScalar("select count(*) from information_schema.tables where table_name = 'jurnal'").asInt64(), 1);
}

TEST_F(ViewColsPg, ViewCatalogueComesFromTheRelationBehindTheList) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  TViewColsServer Server(C.get());
  // The list name MOD_vArt leads to the relation vart. Integer and numeric are both reported as
  // NUMBER, text as CLOB.
  EXPECT_EQ(Columns(Server.ViewColumns("MOD_vArt")),
            (std::vector<std::string>{"VART|VART.COD|NUMBER", "VART|VART.DEN|CLOB", "VART|VART.PRET|NUMBER"}));
  // a name that names nothing gives an empty catalogue, not an error
  EXPECT_TRUE(Server.ViewColumns("MOD_vNothing'; drop table vart; --").empty());
  // The table never gets rows, so 0 is its normal count; had it been dropped, the query itself
  // would fail.
  EXPECT_EQ(C->execScalar("select count(*) from vart").asInt64(), 0);
  // The calls must leave no transaction open on the connection they were lent.
  EXPECT_FALSE(C->inTransaction());
}

TEST_F(ViewColsPg, AJoinAliasWithAQuoteReachesThePackageAsData) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  // Each entry begins with alias, table and join condition. The list keeps table and alias, in
  // capitals and in the order given, and leaves the condition out.
  const std::string List = JoinTableList({{"p", "parteneri", "p.cod = a.cod", ""}, {"j'q", "jurnal", "1=1", ""}});
  EXPECT_EQ(List, "PARTENERI P,JURNAL J'Q");
  TViewColsServer Server(C.get());
  // Rows are ordered by alias and then by column, not by list or table order: J'Q precedes P, and
  // DATA_INREG precedes NUME although it was declared last.
  EXPECT_EQ(Columns(Server.JoinColumns(List)),
            (std::vector<std::string>{"J'Q|J'Q.COD|NUMBER", "J'Q|J'Q.DEN|VARCHAR2", "P|P.COD|NUMBER",
                                      "P|P.DATA_INREG|DATE", "P|P.NUME|VARCHAR2"}));
  // the kept list is forgotten at the end of the same transaction's calls
  EXPECT_EQ(C->execScalar("select coalesce(current_setting('kvz.list_struct_tables', true), '')").asString(), "");
}

TEST_F(ViewColsPg, AJoinOnATableOfAnotherSchemaListsThatTablesColumns) {
  KVZ_REQUIRE_PG(srv);
  Prepare(srv);
  // The new schema is not on the session's search path, so the table is found through its
  // qualified name.
  C->executeDirect("CREATE SCHEMA kvz_vc_alt; CREATE TABLE kvz_vc_alt.furnizori (cod integer, adresa varchar(80))");
  TViewColsServer Server(C.get());
  EXPECT_EQ(Columns(Server.JoinColumns(JoinTableList({{"f", "kvz_vc_alt.furnizori", "f.cod = a.cod", ""}}))),
            (std::vector<std::string>{"F|F.ADRESA|VARCHAR2", "F|F.COD|NUMBER"}));
  // the schema and the table are compared as data: a name that would widen the comparison finds nothing
  EXPECT_TRUE(Server.JoinColumns("KVZ_VC_ALT.FURNIZORI' OR '1'='1 X").empty());
  EXPECT_EQ(C->execScalar("select count(*) from kvz_vc_alt.furnizori").asInt64(), 0);
}
