/*
 * Runs SQL text through LocalSql over datasets that are already open, here two queries read from a
 * scratch SQLite database. The fixture opens the connection, fills the tables, opens both queries
 * and registers them as DOCS and LINES, so the tests can use those names as tables. Several tests
 * then look back at the source query, because neither reading nor deleting through LocalSql may
 * move its cursor or change its rows.
 */
#include <gtest/gtest.h>

#include "pf/db/field.h"
#include "pf/db/localsql.h"

using namespace pf::db;
using pf::rtl::Value;

namespace {

// In-memory source datasets: queries over a scratch SQLite database.
struct LocalSqlTest : ::testing::Test {
    // Members are destroyed in reverse order, so local goes first, then the queries, and last the
    // connection they point to.
    Connection scratch;
    Query docs, lines;
    LocalSql local;

    void SetUp() override {
        scratch.setDriverName("SQLite");
        scratch.open();
        scratch.executeDirect(
            "CREATE TABLE d (id INTEGER, name VARCHAR(20), data DATETIME, total REAL);"
            "INSERT INTO d VALUES (1, 'Ana', '2026-01-31 00:00:00', NULL), (2, 'ana', '2026-02-01 10:30:00', 5.5),"
            "(3, 'Ștefan', NULL, 7);"
            "CREATE TABLE l (doc INTEGER, qty REAL);"
            "INSERT INTO l VALUES (1, NULL), (1, 2), (3, 4);");
        docs.setConnection(&scratch);
        docs.setSql("select * from d order by id");
        docs.open();
        lines.setConnection(&scratch);
        lines.setSql("select * from l");
        lines.open();
        local.addDataSet("DOCS", &docs);
        local.addDataSet("LINES", &lines);
    }
};

TEST_F(LocalSqlTest, NvlOverTwoRegisteredTables) {
    Query& r = local.open("SELECT d.id, SUM(NVL(l.qty, 0)) AS q FROM DOCS d JOIN LINES l ON l.doc = d.id "
                          "GROUP BY d.id ORDER BY d.id");
    // Document 2 has no lines, so the inner join drops it. Document 1 sums 0 for its NULL quantity
    // plus 2.
    ASSERT_EQ(r.recordCount(), 2);
    EXPECT_EQ(r.fieldByName("q").value().asDouble(), 2.0);
    r.next();
    EXPECT_EQ(r.fieldByName("ID").value().asInt64(), 3);
}

TEST_F(LocalSqlTest, ToDateComparesWithStoredDates) {
    Query& r = local.open("SELECT id FROM DOCS WHERE data >= TO_DATE('01.02.2026', 'dd.mm.yyyy')");
    // Row 2 is at 10:30 on 1 February, past the midnight bound; row 1 is a day earlier and the
    // NULL date of row 3 never compares true.
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.fields(0)->value().asInt64(), 2);
    Query& r2 = local.open("SELECT data FROM DOCS WHERE data = TO_TIMESTAMP('31.01.2026 00:00:00', 'dd.mm.yyyy hh24:mi:ss')");
    ASSERT_EQ(r2.recordCount(), 1);
    EXPECT_EQ(r2.fields(0)->dataType(), ftDateTime);
    EXPECT_EQ(r2.fields(0)->value().asDateTime(), pf::rtl::encodeDate(2026, 1, 31));
    EXPECT_EQ(local.open("SELECT TRUNC(data) FROM DOCS WHERE id = 2").fields(0)->asString().empty(), false);
    EXPECT_THROW(local.open("SELECT TO_DATE('31/01', 'dd.mm.yyyy')"), EServerError);
}

TEST_F(LocalSqlTest, LikeIsCaseSensitiveAndUpperIsUnicode) {
    // SQLite's default LIKE ignores ASCII case and would return both 'Ana' and 'ana'.
    EXPECT_EQ(local.open("SELECT id FROM DOCS WHERE name LIKE 'a%'").recordCount(), 1);
    EXPECT_EQ(local.open("SELECT UPPER(name) FROM DOCS WHERE id = 3").fields(0)->asString(), "ȘTEFAN");
    EXPECT_EQ(local.open("SELECT LOWER('ĂÎÂ')").fields(0)->asString(), "ăîâ");
}

TEST_F(LocalSqlTest, CurrentRowOnlyCopiesOneRow) {
    // Leaves the cursor on the third row, the one the single-row copy must pick.
    docs.first();
    docs.next();
    docs.next();
    local.clearDataSets();
    local.addDataSet("MASTER", &docs, true);
    Query& r = local.open("SELECT id, name FROM MASTER");
    ASSERT_EQ(r.recordCount(), 1);
    EXPECT_EQ(r.fieldByName("id").value().asInt64(), 3);
    EXPECT_EQ(docs.fieldByName("id").value().asInt64(), 3); // the source cursor stayed
}

TEST_F(LocalSqlTest, CopyingDoesNotMoveTheSourceCursor) {
    docs.first();
    docs.next();
    local.open("SELECT COUNT(*) FROM DOCS");
    EXPECT_EQ(docs.recNo(), 2);
}

TEST_F(LocalSqlTest, UnregisteredTableIsAnError) {
    local.clearDataSets();
    EXPECT_THROW(local.open("SELECT * FROM DOCS"), EServerError);
}

TEST_F(LocalSqlTest, ExecSqlChangesOnlyTheCopy) {
    local.execSQL("DELETE FROM DOCS");
    EXPECT_EQ(docs.recordCount(), 3);
}

} // namespace
