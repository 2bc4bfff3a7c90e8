// The one-statement mode of queries and connections: texts built with outside values cannot carry a
// second statement.
#include <gtest/gtest.h>

#include "pf/db/drivers/fake.h"
#include "pf/db/drivers/sqlite.h"
#include "pf/db/query.h"

using namespace pf::db;

namespace {

TEST(SingleStatementFake, QueryOptionReachesTheDriverAndIsLogged) {
    Connection conn;
    auto d = std::make_unique<FakeDriver>("Ora");
    // The raw pointer is taken before the move, because conn owns the driver afterwards; it is
    // valid only while conn keeps that driver.
    FakeDriver* fake = d.get();
    conn.setDriver(std::move(d));
    conn.open();
    Query q;
    q.setConnection(&conn);
    q.setSql("UPDATE T SET A = 1");
    q.execSQL();
    // Switched on between two runs of the same text, so log entries 0 and 1 can differ only
    // through this option.
    q.setSingleStatement(true);
    q.execSQL();
    conn.executeSingle("DELETE FROM T");
    ASSERT_EQ(fake->log().size(), 3u);
    EXPECT_FALSE(fake->log()[0].single);
    EXPECT_TRUE(fake->log()[1].single);
    EXPECT_TRUE(fake->log()[2].single);
}

struct SqliteSingle : ::testing::Test {
    Connection conn;
    void SetUp() override {
        conn.setDriver(std::make_unique<SqliteDriver>());
        conn.open();
        // Two statements in one call, which executeSingle would refuse; the table starts with one
        // row.
        conn.executeDirect("CREATE TABLE t(a INTEGER); INSERT INTO t VALUES (1)");
    }
    std::int64_t count() { return conn.execScalar("SELECT count(*) FROM t").asInt64(); }
};

TEST_F(SqliteSingle, SecondStatementIsRefusedBeforeAnythingRuns) {
    // After the first statement, semicolons, blanks and comments are accepted; another statement
    // is refused.
    struct Case {
        const char* sql;
        bool refused;
    } cases[] = {
        {"INSERT INTO t VALUES (2)", false},
        {"INSERT INTO t VALUES (2);", false},
        {"INSERT INTO t VALUES (2); -- trailing comment", false},
        {"INSERT INTO t VALUES (2); /* c */ ;  ", false},
        {"INSERT INTO t VALUES (2); DELETE FROM t", true},
        {"INSERT INTO t VALUES (2);DROP TABLE t;", true},
    };
    for (const auto& c : cases) {
        // Read anew for each case because accepted inserts add up: four of them take the count
        // from 1 to 5 before the first refused text.
        std::int64_t before = count();
        if (c.refused) {
            EXPECT_THROW(conn.executeSingle(c.sql), EServerError) << c.sql;
            // An unchanged count shows that the leading INSERT did not run either: alone it would
            // give 6, and followed by the DELETE, 0.
            EXPECT_EQ(count(), before) << c.sql;
        } else {
            EXPECT_NO_THROW(conn.executeSingle(c.sql)) << c.sql;
            EXPECT_EQ(count(), before + 1) << c.sql;
        }
    }
}

TEST_F(SqliteSingle, QueryInSingleModeRefusesAScript) {
    Query q;
    q.setConnection(&conn);
    q.setSingleStatement(true);
    q.setSql("SELECT a FROM t; DELETE FROM t");
    EXPECT_THROW(q.open(), EServerError);
    EXPECT_EQ(count(), 1);
}

} // namespace
