/*
 * Pins down the exact text that ExecuteDirect hands to the database driver after adapting
 * Oracle-style SQL to the current server. Each test opens a connection on a fake driver, runs a
 * command, and compares the driver's statement log and the captured traces with literal strings.
 * The globals g_PostgreSQL and g_RoleSecuring steer the translation, so they are set before the
 * connection is made. The last two tests call the text helpers directly, without a connection.
 */
#include "data_support.h"

#include "pf/db/servererrors.h"
#include "services/KalvCtrl32Global.h"

namespace {

struct ExecCase {
  bool Pg;
  std::int32_t RoleSecuring;
  bool InTransaction;
  bool OraSyntax;
  bool Skip;
  const char* Command;
  // Statements expected in the driver log, in order; an empty list means the command was swallowed
  // and nothing was sent.
  Strings Sent;
};

struct ExecuteDirect : DataTest {};

TEST_F(ExecuteDirect, SendsExactlyTheRewrittenStatements) {
  const std::string Block = "BEGIN <PERFORM> PKG_CFGTABLES.POST_CFGACTIONS(); END;";
  // Comparison is exact, including doubled spaces and carriage returns. In Block, PostgreSQL turns
  // <PERFORM> into PERFORM with a space on each side, joins the package and member names with an
  // underscore and wraps everything in a DO statement. Oracle just removes the placeholder, which
  // leaves two spaces after BEGIN. Likewise f(<null>1) becomes f(Null,1) on PostgreSQL and f(1) on
  // Oracle.
  const ExecCase Cases[] = {
      {false, -1, false, false, false, "select 1 from <OWNER>.t", {"select 1 from ZADAZIVUZ.t"}},
      {true, -1, false, false, false, "select 1 from <owner>.t", {"select 1 from ZADAZIVUZ.t"}},
      // SET ROLE DBA is dropped only on Oracle with company roles secured (setting exactly 1)
      {false, 1, false, false, false, "  set role dba;; ", {}},
      {false, 0, false, false, false, "set role dba;", {"set role dba;"}},
      {false, -1, false, false, false, "set role dba;", {"set role dba;"}},
      {false, 2, false, false, false, "SET ROLE DBA", {"SET ROLE DBA"}},
      // a lone COMMIT outside a transaction is not sent on PostgreSQL; inside one it is
      {true, -1, false, false, false, " Commit ; ", {}},
      {true, -1, true, false, false, "commit;", {"commit;"}},
      {false, -1, false, false, false, "commit", {"commit"}},
      // PL/SQL blocks
      {true, -1, false, false, false, Block.c_str(),
       {" DO LANGUAGE plpgsql $$ \rBEGIN  PERFORM  PKG_CFGTABLES_POST_CFGACTIONS(); END;\r $$; "}},
      {false, -1, false, false, false, Block.c_str(), {"BEGIN  PKG_CFGTABLES.POST_CFGACTIONS(); END;"}},
      // BEGIN inside a literal, a quoted name or a comment is data, not a block
      {true, -1, false, false, false, "CREATE USER \"U\" PASSWORD 'Begin12'", {"CREATE USER \"U\" PASSWORD 'Begin12'"}},
      {true, -1, false, false, false, "CREATE ROLE \"begin\" -- begin\n", {"CREATE ROLE \"begin\" -- begin\n"}},
      {true, -1, false, false, false, "SELECT begindate FROM t", {"SELECT begindate FROM t"}},
      {true, -1, false, false, false, "SELECT f(<null>1) FROM t", {"SELECT f(Null,1) FROM t"}},
      {false, -1, false, false, false, "SELECT f(<NULL>1) FROM t", {"SELECT f(1) FROM t"}},
      // _Ora_Syntax: only the owner is replaced
      {true, -1, false, true, false, "BEGIN <PERFORM> <owner>.p(); END;", {"BEGIN <PERFORM> ZADAZIVUZ.p(); END;"}},
      // SkipTranslation leaves blocks unwrapped and placeholders in place
      {true, -1, false, false, true, "BEGIN <PERFORM> x(); END;", {"BEGIN <PERFORM> x(); END;"}},
      {false, -1, false, false, true, "BEGIN <NULL> x(); END;", {"BEGIN <NULL> x(); END;"}},
  };
  for (const auto& C : Cases) {
    g_PostgreSQL = C.Pg;
    g_RoleSecuring = C.RoleSecuring;
    pf::db::FakeDriver* Fake = nullptr;
    // A new connection for each row keeps a transaction opened by one row from affecting the next.
    auto Conn = MakeConnection(Fake, "ZADAZIVUZ");
    Conn->_Ora_Syntax = C.OraSyntax;
    if (C.InTransaction) Conn->startTransaction();
    // Drops whatever startTransaction logged, so that Sent lists only what ExecuteDirect itself
    // produced.
    Fake->clearLog();
    // Zero is expected even for rows where nothing is sent.
    EXPECT_EQ(Conn->ExecuteDirect(C.Command, C.Skip), 0);
    EXPECT_EQ(Fake->statements(), C.Sent) << C.Command << " pg=" << C.Pg;
  }
}

TEST_F(ExecuteDirect, AutonomousPragmaBecomesAClientTransaction) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Conn->ExecuteDirect("DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO t VALUES (1); COMMIT; END;");
  EXPECT_EQ(Fake->statements(),
            (Strings{"BEGIN", " DO LANGUAGE plpgsql $$ \r BEGIN INSERT INTO t VALUES (1);  END;\r $$; ", "COMMIT"}));
  EXPECT_FALSE(Conn->inTransaction());

  // a line break after DECLARE keeps the keyword
  Fake->clearLog();
  Conn->ExecuteDirect("DECLARE\nPRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; COMMIT; END;");
  EXPECT_EQ(Fake->statements(), (Strings{"BEGIN", " DO LANGUAGE plpgsql $$ \rDECLARE\n BEGIN NULL;  END;\r $$; ", "COMMIT"}));

  // a failing block is rolled back, traced and raised again
  Fake->clearLog();
  // The key is a piece of the INSERT, which survives inside the generated DO statement, so the
  // block fails and not the BEGIN before it.
  Fake->fail("INSERT INTO bad", pf::db::EServerError("[FireDAC][Phys][PG][libpq] ERROR: relation \"bad\" does not exist"));
  EXPECT_THROW(Conn->ExecuteDirect("DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO bad VALUES (1); COMMIT; END;"),
               pf::db::EServerError);
  // Fatal on purpose, because the lines below index the log. The failed block is logged as well,
  // which puts ROLLBACK at index 2.
  ASSERT_EQ(Fake->statements().size(), 3u);
  EXPECT_EQ(Fake->statements()[0], "BEGIN");
  EXPECT_EQ(Fake->statements()[2], "ROLLBACK");
  EXPECT_FALSE(Conn->inTransaction());
  EXPECT_EQ(Traces.back(), "[FireDAC][Phys][PG][libpq] ERROR: relation \"bad\" does not exist|ExecuteDirect ");
}

TEST_F(ExecuteDirect, MalformedPragmaIsARangeErrorWithoutATransaction) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  const std::pair<const char*, bool> Cases[] = {
      {"PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; COMMIT; END;", true},    // PRAGMA at the very start
      {"DECLARE AUTONOMOUS_TRANSACTION; BEGIN NULL; COMMIT; END;", false},  // no PRAGMA
      {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; COMMIT END", true},  // no ";" after COMMIT
      {"DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN NULL; END;", false}};    // no COMMIT
  for (const auto& [Text, Skip] : Cases) {
    Fake->clearLog();
    Traces.clear();
    EXPECT_THROW(Conn->ExecuteDirect(Text, Skip), pf::rtl::ERangeError) << Text;
    EXPECT_TRUE(Fake->statements().empty()) << Text;
    ASSERT_EQ(Traces.size(), 1u);
    EXPECT_EQ(Traces[0], "Range check error|ExecuteDirect ");
  }
}

// Redaction may touch only the traces: the driver must receive the password unchanged, or the
// account would be created with the mask as its password. For the SET_KVZ_USERS_ADMIN_PASS call
// both arguments are masked, the user name included.
TEST_F(ExecuteDirect, TracesRedactedTextButSendsTheOriginal) {
  g_PostgreSQL = true;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "postgres");
  const std::string Create = "CREATE USER \"KVZAPPUSER\" WITH SUPERUSER PASSWORD 'Top$ecret';";
  Conn->ExecuteDirect(Create);
  EXPECT_EQ(Fake->statements(), Strings{Create});
  EXPECT_EQ(SqlTraces, Strings{"CREATE USER \"KVZAPPUSER\" WITH SUPERUSER PASSWORD '*****';"});

  // The server's message repeats the call with its arguments, so error text has to be masked as
  // well as the SQL.
  Fake->fail("ADMIN_PASS", pf::db::EServerError("ERROR: failed in SET_KVZ_USERS_ADMIN_PASS('KVZAPPUSER','abc')"));
  EXPECT_THROW(Conn->ExecuteDirect("CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('KVZAPPUSER','abc')"), pf::db::EServerError);
  // The statement is in the SQL trace although its execution failed.
  EXPECT_EQ(SqlTraces.back(), "CALL  ZADAZIVUZ.SET_KVZ_USERS_ADMIN_PASS('*****','*****')");
  EXPECT_EQ(Traces.back(), "ERROR: failed in SET_KVZ_USERS_ADMIN_PASS('*****','*****')|ExecuteDirect ");
  for (const auto& L : Traces) EXPECT_EQ(L.find("abc"), std::string::npos);
}

TEST_F(ExecuteDirect, NoSqlTraceWhileTracingIsOff) {
  SqlTracing = false;
  pf::db::FakeDriver* Fake = nullptr;
  auto Conn = MakeConnection(Fake, "SRC");
  Conn->ExecuteDirect("select 1 from dual");
  EXPECT_TRUE(SqlTraces.empty());
}

// The dot need not touch the package name: in "PKG_A(x); y.z" the one between y and z is replaced.
// A dot before the prefix stays, as after ZADAZIVUZ. With lower-case input only the first prefix
// is raised to PKG_ and has its dot rewritten; the second pkg_ is left alone.
TEST(PgPackageMemberNames, RewritesTheFirstDotAfterEachUpperCasePrefix) {
  const std::pair<const char*, const char*> Cases[] = {
      {"pkg_a.b + pkg_c.d", "PKG_a_b + pkg_c.d"},
      {"PKG_A(x); y.z", "PKG_A(x); y_z"},
      {"ZADAZIVUZ.PKG_DECODE.DODECODE", "ZADAZIVUZ.PKG_DECODE_DODECODE"},
      {"BEGIN PKG_X.P1; PKG_Y.P2; END;", "BEGIN PKG_X_P1; PKG_Y_P2; END;"},
      {"no package here", "no package here"},
      {"PKG_", "PKG_"},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(PgPackageMemberNames(In), Out) << In;
}

// The helpers read g_PostgreSQL on each call, so flipping it switches the dialect at once. For the
// address call PostgreSQL also gets a leading Null argument, turning "a,b" into "Null,a,b".
TEST(DialectFragments, FollowTheDatabaseKind) {
  g_PostgreSQL = false;
  EXPECT_EQ(SqlNowFunc(), "SysDate");
  EXPECT_EQ(SqlVarcharCast(), "");
  EXPECT_EQ(SqlToDateFunc(), "TO_DATE");
  EXPECT_EQ(SqlAddressCall("a,b", "ZadaZIVUZ"), "ZadaZIVUZ.GetAdresa (a,b)");
  g_PostgreSQL = true;
  EXPECT_EQ(SqlNowFunc(), "CURRENT_TIMESTAMP");
  EXPECT_EQ(SqlVarcharCast(), "::varchar");
  EXPECT_EQ(SqlToDateFunc(), "TO_TIMESTAMP");
  EXPECT_EQ(SqlAddressCall("a,b", "ZadaZIVUZ"), "(Select GetAdresa.KVZ_Result from  ZadaZIVUZ.GetAdresa (Null,a,b))");
  // Put back by hand, since the flag is global and this test uses no fixture.
  g_PostgreSQL = false;
}

}  // namespace
