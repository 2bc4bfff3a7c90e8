#include "data_support.h"

#include "data/KalvDBSQLTable.h"
#include "pf/db/field.h"
#include "pf/db/servererrors.h"
#include "services/KalvCtrl32Global.h"

namespace {

struct QueryProc : DataTest {};

TEST_F(QueryProc, OwnerRewritePerDatabaseKind) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->answer("FROM", Rows({{"A", pf::db::SqlType::Integer}}, {{"1"}, {"2"}}));
  TKalvDBSQLTable Q;
  Q.setConnection(Conn.get());
  Q.setSql("select * from <owner>.t");
  Q.open();
  EXPECT_EQ(Fake->statements(), Strings{"select * from SRC.t"});
  EXPECT_EQ(SqlTraces, Strings{"select * from SRC.t"});
  EXPECT_EQ(Q.recordCount(), 2);
  EXPECT_FALSE(Q.fields(0)->readOnly());

  g_PostgreSQL = true;
  TKalvDBSQLTable P;
  P.setConnection(Conn.get());
  EXPECT_EQ(P.OwnerRewrite("select * from <OWNER>.t join <owner>.u on 1=1"), "select * from t join u on 1=1");
  EXPECT_TRUE(P.KeepOracleSyntax);
  P.ConectatLaOracle = true;
  EXPECT_EQ(P.OwnerRewrite("select * from <owner>.t"), "select * from SRC.t");
}

TEST_F(QueryProc, PostgreSqlOpenCommitsOnlyTheTransactionItBegan) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->answer("FROM t", Rows({{"A", pf::db::SqlType::Integer}}, {{"1"}}));
  TKalvDBSQLTable Q;
  Q.setConnection(Conn.get());
  Q.setSql("SELECT a FROM t");
  Conn->startTransaction();
  Q.open();
  EXPECT_TRUE(Conn->inTransaction());  // the caller's transaction stays open
  Q.close();
  Conn->commit();
  Fake->clearLog();
  Q.Tranzactional = true;
  Q.open();
  EXPECT_EQ(Fake->statements(), (Strings{"BEGIN", "SELECT a FROM t", "COMMIT"}));
  Q.close();
  Fake->clearLog();
  Fake->fail("FROM t", 1, "bad", 1);
  EXPECT_ANY_THROW(Q.open());
  EXPECT_EQ(Fake->statements(), (Strings{"BEGIN", "SELECT a FROM t", "ROLLBACK"}));
  EXPECT_FALSE(Conn->inTransaction());
}

TEST_F(QueryProc, CloneIsMadeOnceAndFreedAtClose) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->answer("FROM", Rows({{"A", pf::db::SqlType::Integer}}, {{"1"}, {"2"}}));
  TKalvDBSQLTable Q;
  Q.setConnection(Conn.get());
  Q.setSql("select * from t");
  Q.open();
  pf::db::MemTable* C = Q.Clone();
  EXPECT_EQ(Q.Clone(), C);
  EXPECT_EQ(C->recordCount(), 2);
  Q.close();
  EXPECT_FALSE(Q.HasClone());
  Q.open();
  EXPECT_EQ(Q.Clone()->recordCount(), 2);
}

TEST_F(QueryProc, ProcedureNamesAreQualifiedAndRewritten) {
  struct Case {
    bool Pg;
    std::string Admin;
    std::string Name;
    bool Force;
    std::string Result;
  };
  const Case Cases[] = {
      {true, "ZADAZIVUZ", "pkg_decode.dodecode", false, "ZADAZIVUZ.PKG_DECODE_DODECODE"},
      {true, "SRC", "pkg_decode.dodecode", false, "SRC.PKG_DECODE_DODECODE"},
      {false, "SRC", "pkg_decode.dodecode", false, "SRC.PKG_DECODE.DODECODE"},
      {false, "SRC", "src.p_one", false, "SRC.P_ONE"},
      {false, "SRC", "ZADAZIVUZ.PKG_USERFIRME.GET_DREPTURI_USER", false, "ZADAZIVUZ.PKG_USERFIRME.GET_DREPTURI_USER"},
      {false, "SRC", "x_zadazivuz_y", false, "X_ZADAZIVUZ_Y"},
      {false, "SRC", "other.p", true, "OTHER.P"},
  };
  for (const auto& C : Cases) {
    g_PostgreSQL = C.Pg;
    TKalvSQLConnection Conn;  // not connected: nothing is prepared
    Conn.SetAdmin(C.Admin);
    TKalvDBStoredProc P;
    P.setConnection(&Conn);
    P.ForceSkema = C.Force;
    P.SetProcName(C.Name);
    EXPECT_EQ(P.ProcName(), C.Result) << C.Name;
    EXPECT_EQ(P.storedProcName(), C.Result) << C.Name;
  }
  g_PostgreSQL = true;
  TKalvDBStoredProc NoConnection;
  NoConnection.SetProcName("pkg_a.b");
  EXPECT_EQ(NoConnection.ProcName(), "PKG_a_b");
}

pf::db::ProcInfo Procedure(const std::string& Schema, const std::string& Name) {
  pf::db::ProcInfo P;
  P.schema = Schema;
  P.name = Name;
  P.isFunction = false;
  return P;
}

TEST_F(QueryProc, StoredProcedureTracesShowNoSecret) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  struct Case {
    const char* Proc;
    std::vector<std::pair<std::string, std::string>> Args;
    const char* Secret;
    const char* Kept;  // what the trace still shows
  };
  const Case Cases[] = {
      {"SET_KVZ_USERS_ADMIN_PASS", {{"P_USER", "ADMIN_FIRMA"}, {"P_PASS", "0A1B2C3D"}}, "0A1B2C3D", "P_USER = ADMIN_FIRMA"},
      {"SET_KVZ_USERS_ADMIN_PASS", {{"P_PASS", "x y,z"}, {"P_USER", "U2"}}, "x y", "P_USER = U2"},
      {"RUN_DDL", {{"P_SQL", "ALTER ROLE kvz_app PASSWORD 'Parola#1'"}}, "Parola#1", "ALTER ROLE kvz_app PASSWORD"},
      {"RUN_DDL", {{"P_SQL", "DO $$ BEGIN EXECUTE 'ALTER ROLE kvz_app PASSWORD ''Ascuns7'''; END $$"}}, "Ascuns7",
       "EXECUTE 'ALTER ROLE kvz_app PASSWORD"},
      {"RUN_DDL", {{"P_SQL", "BEGIN EXECUTE IMMEDIATE 'ALTER USER u IDENTIFIED BY \"Tainic9\"'; END;"}}, "Tainic9",
       "IDENTIFIED BY"},
      {"SET_PAROLA", {{"P_PAROLA", "Secret42"}, {"P_COD", "7"}}, "Secret42", "P_COD = 7"},
  };
  for (const auto& C : Cases) {
    pf::db::ProcInfo Info = Procedure("SRC", C.Proc);
    for (const auto& A : C.Args) Info.args.push_back({A.first, pf::db::ArgMode::In, pf::db::SqlType::String, "varchar"});
    Fake->setProcMetadata(std::string("SRC.") + C.Proc, {Info});
    Fake->answer(C.Proc, Rows({{"R", pf::db::SqlType::Integer}}, {{"1"}}));
    TKalvDBStoredProc P;
    P.setConnection(Conn.get());
    P.SetProcName(C.Proc);
    for (const auto& A : C.Args) P.params().paramByName(A.first).setAsString(A.second);
    SqlTraces.clear();
    P.open();
    P.close();
    std::string Trace;
    for (const auto& T : SqlTraces)
      if (T.find(std::string(C.Proc) + "(") != std::string::npos) Trace = T;
    ASSERT_FALSE(Trace.empty()) << C.Proc;
    EXPECT_EQ(Trace.find(C.Secret), std::string::npos) << Trace;
    EXPECT_NE(Trace.find(C.Kept), std::string::npos) << Trace;
    EXPECT_NE(Trace.find("*****"), std::string::npos) << Trace;
  }
}

TEST_F(QueryProc, WorkerFailureIsRaisedAgainOnTheCallingThreadWhileMessagesArePumped) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->setProcMetadata("SRC.P_LONG", {Procedure("SRC", "P_LONG")});
  Fake->fail("P_LONG", 20999, "| Stoc insuficient|");
  TKalvDBStoredProc P;
  P.setConnection(Conn.get());
  P.SetProcName("p_long");
  P.RunOnThread = true;
  try {
    P.ExecProc();
    FAIL() << "no exception";
  } catch (const pf::rtl::Exception& E) {
    EXPECT_EQ(E.message(), "[FireDAC][Phys][Ora] ORA-20999: | Stoc insuficient|");
  }
  EXPECT_GE(Pumps, 1);

  // a successful call on the worker raises nothing
  Fake->answer("P_LONG", pf::db::ResultSet{});
  EXPECT_NO_THROW(P.ExecProc());
}

TEST_F(QueryProc, WorkerFailureWithoutTextStillFailsTheCall) {
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Fake->setProcMetadata("SRC.P_MUTE", {Procedure("SRC", "P_MUTE")});
  Fake->fail("P_MUTE", pf::db::EServerError(""));
  TKalvDBStoredProc P;
  P.setConnection(Conn.get());
  P.SetProcName("P_MUTE");
  P.RunOnThread = true;
  EXPECT_THROW(P.ExecProc(), pf::rtl::Exception);
}

}  // namespace
