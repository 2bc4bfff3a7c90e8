// A connection asks the catalogue about a routine once and prepares its call once; a routine dropped and created
// again with other arguments is read again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pg_env.h"
#include "pf/db/routinecache.h"
#include "pf/db/servererrors.h"
#include "pf/db/storedproc.h"

using namespace pf::db;

namespace {

// Two sessions on the same server: conn makes the calls under test, other changes routines where
// conn cannot see it. Every test starts from a fresh schema pfrc holding f(a integer).
struct PgRoutineCache : ::testing::Test {
    Connection conn;
    Connection other;
    bool ready = false;

    void SetUp() override {
        // Without server settings both connections stay closed and ready stays false, which keeps
        // TearDown from running SQL on them.
        auto srv = kvz::testing::pgServerFromEnv();
        if (!srv) return;
        for (Connection* c : {&conn, &other}) {
            c->setParams({{"DriverID", "PG"}, {"Database", srv->database}, {"Server", srv->host},
                          {"Port", srv->port}, {"User_Name", srv->user}, {"Password", srv->password}});
            c->open();
        }
        // The leading drop clears what an aborted run may have left, as CREATE SCHEMA fails on an
        // existing name.
        conn.executeDirect("DROP SCHEMA IF EXISTS pfrc CASCADE; CREATE SCHEMA pfrc");
        conn.executeDirect("CREATE FUNCTION pfrc.f(a integer) RETURNS text LANGUAGE sql AS $$ SELECT 'int ' || a $$");
        // Set last, so a statement failing above leaves it false and REQUIRE_ROUTINE_SERVER stops
        // the test.
        ready = true;
    }
    void TearDown() override {
        if (ready) conn.executeDirect("DROP SCHEMA IF EXISTS pfrc CASCADE");
    }

    // One call through a new stored procedure object, as the loaders make one per call.
    std::string call(const std::string& a, const std::string& b = {}) {
        StoredProc sp;
        sp.setConnection(&conn);
        sp.setStoredProcName("pfrc.f");
        sp.prepare();
        // Parameter 0 is the function's result, so arguments start at 1.
        sp.params()[1].setAsString(a);
        // The count includes the result: f(a integer) gives 2 and b is ignored, f(a text, b text)
        // gives 3. This lets one helper call the routine before and after it is created again.
        if (sp.params().count() > 2) sp.params()[2].setAsString(b);
        sp.execProc();
        return sp.params()[0].asString();
    }
    std::string scalar(const std::string& sql) { return conn.execScalar(sql).asString(); }
};

// Use it directly in a test body: a failing ASSERT_TRUE only returns from the function it stands
// in.
#define REQUIRE_ROUTINE_SERVER() \
    KVZ_REQUIRE_PG(srv); \
    (void)srv;           \
    ASSERT_TRUE(ready)

TEST_F(PgRoutineCache, CallsOfOneRoutineShareOneCatalogueAnswerAndOneStatement) {
    REQUIRE_ROUTINE_SERVER();
    EXPECT_EQ(call("1"), "int 1");
    EXPECT_EQ(call("2"), "int 2");
    EXPECT_EQ(call("3"), "int 3");
    // Each call built its own StoredProc, so whatever is shared must live in the connection.
    EXPECT_EQ(conn.routineCache().routineCount(), 1u);
    EXPECT_EQ(conn.routineCache().statementCount(), 1u);
    // The view lists only the statements of the session that queries it, so the count has to go
    // through conn.
    EXPECT_EQ(scalar("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%pfrc.f(%'"), "1");
}

TEST_F(PgRoutineCache, LargeTextArgumentsAreBoundNotWrittenIntoTheStatement) {
    REQUIRE_ROUTINE_SERVER();
    conn.executeDirect("CREATE FUNCTION pfrc.len(x text) RETURNS bigint LANGUAGE sql AS $$ SELECT length(x) $$");
    // 4 + 300000 + 6 = 300010 characters. The quote and semicolon inside would end a literal early
    // if the value were pasted into the SQL.
    const std::string big = "<r>'" + std::string(300000, 'x') + "';</r>";
    StoredProc sp;
    sp.setConnection(&conn);
    sp.setStoredProcName("pfrc.len");
    sp.prepare();
    sp.params()[1].setAsMemo(big);
    sp.execProc();
    EXPECT_EQ(sp.params()[0].asString(), std::to_string(big.size()));
    // The length limit proves the point: a statement holding the value would be far longer than
    // 200 characters.
    EXPECT_EQ(scalar("SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE '%pfrc.len(%' "
                     "AND length(statement) < 200"),
              "1");
}

TEST_F(PgRoutineCache, ARoutineCreatedAgainWithOtherArgumentsOnTheSameSessionIsReadAgain) {
    REQUIRE_ROUTINE_SERVER();
    EXPECT_EQ(call("1"), "int 1");
    // Both statements pass through conn itself, so the cache can react to their text and the next
    // call succeeds without a failure in between.
    conn.executeDirect("DROP FUNCTION pfrc.f(integer)");
    conn.executeDirect("CREATE FUNCTION pfrc.f(a text, b text) RETURNS text LANGUAGE sql AS $$ SELECT a || '+' || b $$");
    EXPECT_EQ(call("x", "y"), "x+y");
    EXPECT_EQ(conn.routineCache().routineCount(), 1u);
}

TEST_F(PgRoutineCache, ARoutineCreatedAgainByAnotherSessionFailsOneCallThenIsReadAgain) {
    REQUIRE_ROUTINE_SERVER();
    EXPECT_EQ(call("1"), "int 1");
    // Nothing passes through conn here, so its cache still describes the one-argument function.
    other.executeDirect("DROP FUNCTION pfrc.f(integer)");
    other.executeDirect("CREATE FUNCTION pfrc.f(a text, b text) RETURNS text LANGUAGE sql AS $$ SELECT a || '+' || b $$");
    // The call still made for the old arguments meets the server's refusal and forgets what it knew.
    EXPECT_THROW(call("2"), EServerError);
    // The refusal emptied the cache, so the next prepare reads the catalogue and finds two
    // arguments.
    EXPECT_EQ(conn.routineCache().routineCount(), 0u);
    EXPECT_EQ(call("x", "y"), "x+y");
}

TEST_F(PgRoutineCache, ARoutineCreatedAgainWithTheSameArgumentsKeepsWorking) {
    REQUIRE_ROUTINE_SERVER();
    EXPECT_EQ(call("1"), "int 1");
    other.executeDirect("DROP FUNCTION pfrc.f(integer)");
    other.executeDirect("CREATE FUNCTION pfrc.f(a integer) RETURNS text LANGUAGE sql AS $$ SELECT 'new ' || a $$");
    // No call may fail here, unlike after a change of arguments, and the prefix shows that the new
    // body ran.
    EXPECT_EQ(call("2"), "new 2");
}

TEST_F(PgRoutineCache, TextsThatMayChangeRoutinesAreRecognised) {
    struct Case {
        const char* sql;
        bool changes;
    };
    // The check works on words, in either case, and also inside literals and DO bodies: the INSERT
    // counts as a change although it only stores text. The word "functional" must not match, nor a
    // plain CALL.
    for (const Case& c : {Case{"DROP FUNCTION s.f(integer)", true},
                          Case{"CREATE OR REPLACE PROCEDURE s.p() LANGUAGE sql AS $$ $$", true},
                          Case{"do $$ begin execute 'drop function x'; end $$", true},
                          Case{"SET SEARCH_PATH TO PUBLIC, s", true},
                          Case{"DROP SCHEMA s CASCADE", true},
                          Case{"CREATE TABLE s.t (functional integer)", false},
                          Case{"INSERT INTO t VALUES ('create function')", true},
                          Case{"SELECT 1", false},
                          Case{"CALL s.prc_load_struct_pas1 ('s')", false}})
        EXPECT_EQ(RoutineCache::changesRoutines(c.sql), c.changes) << c.sql;
}

} // namespace
