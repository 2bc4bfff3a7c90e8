/*
 * Runs the data layer against a live PostgreSQL server: session settings, direct execution of
 * blocks, stored procedures and the wording of server errors. A test first requires the server,
 * then gets a connection from Login, which also switches the process to PostgreSQL mode. The tests
 * that create objects work in a schema of their own, dropped with CASCADE at the start, so that
 * leftovers of a broken run do not disturb them, and dropped again as the last step.
 */
#include "data_support.h"

#include <chrono>
#include <thread>

#include "data/KalvDBSQLTable.h"
#include "data/KalvErrors.h"
#include "pf/db/field.h"
#include "pf/db/routinecache.h"
#include "pf/db/servererrors.h"
#include "pg_env.h"
#include "services/KalvCtrl32Global.h"

namespace {

struct PgData : DataTest {
  std::unique_ptr<TKalvSQLConnection> Login(const kvz::testing::PgServer& Srv) {
    // SetUp has just cleared this flag, so it is set before the connection is made; TearDown
    // clears it again.
    g_PostgreSQL = true;
    auto C = std::make_unique<TKalvSQLConnection>();
    C->setParams({{"DriverID", "PG"},
                  {"Database", Srv.database},
                  {"Server", Srv.host},
                  {"Port", Srv.port},
                  {"User_Name", Srv.user},
                  {"Password", Srv.password},
                  {"ApplicationName", "KalvInstall"}});
    C->SetAdmin("");  // as the installer: no schema set-up on connect
    C->setConnected(true);
    C->SetSessionSetings();
    // The admin name comes only after the session settings; a test that calls routines of its own
    // schema replaces it later.
    C->SetAdmin(Srv.user);
    return C;
  }
  std::string Scalar(TKalvSQLConnection& C, const std::string& Sql) { return C.execScalar(Sql).asString(); }
};

TEST_F(PgData, LoginAndSessionSetup) {
  KVZ_REQUIRE_PG(srv);
  auto C = Login(srv);
  EXPECT_EQ(Scalar(*C, "SHOW lc_time"), "ro_RO.UTF-8");
  EXPECT_EQ(Scalar(*C, "SHOW lc_numeric"), "ro_RO.UTF-8");
  // The server reports the style together with a day and month order, so only its first word, six
  // letters, is compared.
  EXPECT_EQ(Scalar(*C, "SHOW datestyle").substr(0, 6), "German");
  EXPECT_EQ(Scalar(*C, "SHOW standard_conforming_strings"), "on");
  // The login parameters give KalvInstall, yet the server must report data_pg for this very
  // backend.
  EXPECT_EQ(Scalar(*C, "SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()"), "data_pg");
  EXPECT_EQ(Scalar(*C, "SHOW client_encoding"), "UTF8");
  EXPECT_TRUE(C->GetNestedLoop());
}

TEST_F(PgData, DirectExecutionOfBlocks) {
  KVZ_REQUIRE_PG(srv);
  auto C = Login(srv);
  C->ExecuteDirect("DROP SCHEMA IF EXISTS kvz_data_t CASCADE");
  C->ExecuteDirect("CREATE SCHEMA kvz_data_t");
  C->ExecuteDirect("CREATE TABLE kvz_data_t.log (n integer)");
  // The package member PKG_LOG.ADD exists on the server as one flat function, PKG_LOG_ADD. Its
  // unquoted name is folded to lower case, so the case used in a call does not matter.
  C->ExecuteDirect("CREATE FUNCTION kvz_data_t.PKG_LOG_ADD(k integer) RETURNS integer LANGUAGE sql AS "
                   "'INSERT INTO kvz_data_t.log VALUES (k) RETURNING k'");
  // a DO block as written
  C->ExecuteDirect("DO $$ BEGIN INSERT INTO kvz_data_t.log VALUES (1); END $$;", true);
  // a text containing BEGIN is wrapped; the placeholder and the package member are rewritten
  C->ExecuteDirect("BEGIN <PERFORM> kvz_data_t.PKG_LOG.ADD(2); END;");
  // the autonomous pragma becomes a client transaction that is committed
  C->ExecuteDirect("DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO kvz_data_t.log VALUES (3); COMMIT; END;");
  // A client transaction left open here would take in the statements that follow.
  EXPECT_FALSE(C->inTransaction());
  // a failing one is rolled back
  EXPECT_THROW(C->ExecuteDirect("DECLARE PRAGMA AUTONOMOUS_TRANSACTION; BEGIN INSERT INTO kvz_data_t.log VALUES (4); "
                                "INSERT INTO kvz_data_t.nope VALUES (1); COMMIT; END;"),
               pf::db::EServerError);
  // The missing table nope makes the block fail after the row 4 was inserted; the rollback must
  // both close the transaction and remove that row.
  EXPECT_FALSE(C->inTransaction());
  // The fixture records a trace as prefix, bar, text. The last 15 characters are the bar, the word
  // ExecuteDirect and a blank; what stands before them is not checked.
  EXPECT_EQ(Traces.back().substr(Traces.back().size() - 15), "|ExecuteDirect ");
  // a lone commit outside a transaction is not sent (the server would warn)
  EXPECT_NO_THROW(C->ExecuteDirect("commit;"));
  TKalvDBSQLTable Q;
  Q.setConnection(C.get());
  Q.setSql("SELECT string_agg(n::text, ',' ORDER BY n) AS s FROM <owner>.kvz_data_t.log");
  // The name after the marker already carries its schema, and the rewrite takes out the marker
  // together with its dot.
  EXPECT_EQ(Q.OwnerRewrite(Q.sqlText()), "SELECT string_agg(n::text, ',' ORDER BY n) AS s FROM kvz_data_t.log");
  Q.open();
  // 1 comes from the DO block, 2 from the wrapped call, 3 from the committed transaction; 4 is
  // absent because it was rolled back.
  EXPECT_EQ(Q.fieldByName("s").asString(), "1,2,3");
  C->ExecuteDirect("DROP SCHEMA kvz_data_t CASCADE");
}

TEST_F(PgData, FunctionWithFiveInputsThroughTheStoredProcedureClass) {
  KVZ_REQUIRE_PG(srv);
  auto C = Login(srv);
  C->ExecuteDirect("DROP SCHEMA IF EXISTS kvz_data_p CASCADE");
  C->ExecuteDirect("CREATE SCHEMA kvz_data_p");
  C->ExecuteDirect(
      "CREATE FUNCTION kvz_data_p.PKG_DECODE_DODECODE(p_table varchar, p_key varchar, p_fields varchar, p_sep varchar, "
      "p_value numeric) RETURNS varchar LANGUAGE sql AS $f$ SELECT p_table || '/' || p_key || '/' || p_fields || '/' || "
      "p_sep || '/' || p_value::text $f$");
  // The admin name becomes the schema in front of the routine: pkg_decode.dodecode turns into
  // KVZ_DATA_P.PKG_DECODE_DODECODE, upper case and with the package dot as an underscore.
  C->SetAdmin("kvz_data_p");
  TKalvDBStoredProc P;
  P.setConnection(C.get());
  P.SetProcName("pkg_decode.dodecode");
  EXPECT_EQ(P.ProcName(), "KVZ_DATA_P.PKG_DECODE_DODECODE");
  ASSERT_TRUE(P.prepared());
  // Slot 0 is the function's result and slots 1 to 5 are its inputs. The test stops here on
  // another count, because the lines below index these slots.
  ASSERT_EQ(P.params().count(), 6u);
  P.params()[1].setAsString("DCPERS");
  P.params()[2].setAsString("CODPERS");
  P.params()[3].setAsString("NUME");
  P.params()[4].setAsString(";");
  P.params()[5].setAsLargeInt(42);
  P.ExecProc();
  EXPECT_EQ(P.params()[0].asString(), "DCPERS/CODPERS/NUME/;/42");
  // the same call on the worker thread
  P.RunOnThread = true;
  // Only the last input changes; the other four keep their values from the first call, so the
  // result must differ in its last part alone.
  P.params()[5].setAsLargeInt(43);
  P.ExecProc();
  EXPECT_EQ(P.params()[0].asString(), "DCPERS/CODPERS/NUME/;/43");
  C->ExecuteDirect("DROP SCHEMA kvz_data_p CASCADE");
}

TEST_F(PgData, StoredProceduresOfOneNameShareTheirPreparationUntilTheRoutineIsCreatedAgain) {
  KVZ_REQUIRE_PG(srv);
  auto C = Login(srv);
  C->ExecuteDirect("DROP SCHEMA IF EXISTS kvz_data_c CASCADE");
  C->ExecuteDirect("CREATE SCHEMA kvz_data_c");
  C->ExecuteDirect("CREATE FUNCTION kvz_data_c.f_echo(p_a integer) RETURNS text LANGUAGE sql AS $f$ SELECT 'i' || p_a $f$");
  C->SetAdmin("kvz_data_c");
  // Each call makes a new procedure object, so whatever two calls share must be kept by the
  // connection.
  auto Call = [&](int Args) {
    TKalvDBStoredProc P;
    P.setConnection(C.get());
    P.SetProcName("f_echo");
    EXPECT_EQ(P.params().count(), static_cast<std::size_t>(Args + 1));
    // The second bound keeps the loop inside the real parameters when a stale preparation has
    // fewer than expected; the count check above then reports it.
    for (int i = 1; i <= Args && i < static_cast<int>(P.params().count()); ++i) P.params()[i].setAsString(std::to_string(i));
    P.ExecProc();
    return P.params()[0].asString();
  };
  EXPECT_EQ(Call(1), "i1");
  EXPECT_EQ(Call(1), "i1");
  // Two calls leave one routine and one statement in the cache: the second call reused the
  // preparation of the first.
  EXPECT_EQ(C->routineCache().routineCount(), 1u);
  EXPECT_EQ(C->routineCache().statementCount(), 1u);
  // As the structure loader does: the routine dropped and created again with other arguments.
  C->ExecuteDirect("DROP FUNCTION kvz_data_c.f_echo(integer)");
  C->ExecuteDirect("CREATE FUNCTION kvz_data_c.f_echo(p_a text, p_b text) RETURNS text LANGUAGE sql AS "
                   "$f$ SELECT p_a || '+' || p_b $f$", true);
  // Three parameters are expected now, the result and two texts; the old preparation would still
  // offer two.
  EXPECT_EQ(Call(2), "1+2");
  C->ExecuteDirect("DROP SCHEMA kvz_data_c CASCADE");
}

TEST_F(PgData, ServerErrorsMappedByTheHandler) {
  KVZ_REQUIRE_PG(srv);
  auto C = Login(srv);
  C->ExecuteDirect("DROP SCHEMA IF EXISTS kvz_data_e CASCADE");
  C->ExecuteDirect("CREATE SCHEMA kvz_data_e");
  C->ExecuteDirect("CREATE TABLE kvz_data_e.a (id integer PRIMARY KEY)");
  C->ExecuteDirect("CREATE TABLE kvz_data_e.b (id integer, a_id integer CONSTRAINT fk_b_a REFERENCES kvz_data_e.a)");
  C->ExecuteDirect("INSERT INTO kvz_data_e.a VALUES (1); INSERT INTO kvz_data_e.b VALUES (1, 1);");
  // The body contains BEGIN, which ExecuteDirect would otherwise wrap in a block; the last
  // argument has the text sent as written.
  C->ExecuteDirect("CREATE FUNCTION kvz_data_e.PKG_DOC_CHECK() RETURNS void LANGUAGE plpgsql AS $f$ BEGIN RAISE "
                   "EXCEPTION '| Documentul este blocat |'; END $f$",
                   true);
  try {
    C->ExecuteDirect("DELETE FROM kvz_data_e.a WHERE id = 1");
    // FAIL returns from the test without throwing, so the handler below does not catch it. The
    // schema then stays until the next run's opening drop.
    FAIL() << "no error";
  } catch (const std::exception& E) {
    // The row in b still refers to id 1, so the delete breaks fk_b_a; the user's text shows that
    // constraint in upper case after a carriage return.
    EXPECT_EQ(g_KalvGlobalException->BoxText(E),
              "Exista referinte in baza de date la aceasta inregistrare !\r(FK_B_A)")
        << E.what();
  }
  try {
    C->ExecuteDirect("BEGIN <PERFORM> kvz_data_e.PKG_DOC.CHECK(); END;");
    FAIL() << "no error";
  } catch (const std::exception& E) {
    // The box shows only the words between the two bars, without the blanks around them.
    EXPECT_EQ(g_KalvGlobalException->BoxText(E), "Documentul este blocat") << E.what();
  }
  // the worker thread hands the server's message back
  C->SetAdmin("kvz_data_e");
  TKalvDBStoredProc P;
  P.setConnection(C.get());
  P.SetProcName("PKG_DOC.CHECK");
  P.RunOnThread = true;
  try {
    P.ExecProc();
    FAIL() << "no error";
  } catch (const pf::rtl::Exception& E) {
    // The message from the worker still has its bars, which lets BoxText cut out the same words as
    // for a direct call.
    EXPECT_NE(E.message().find("| Documentul este blocat |"), std::string::npos) << E.message();
    EXPECT_EQ(g_KalvGlobalException->BoxText(E), "Documentul este blocat");
  }
  C->ExecuteDirect("DROP SCHEMA kvz_data_e CASCADE");
}

}  // namespace
