// One table of driver cases, run on the test server through libpq and through ODBC
// (the PostgreSQL ODBC driver): both roads must answer alike.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "pg_env.h"
#include "pf/db/connection.h"
#include "pf/db/drivers/odbc.h"
#include "pf/db/drivers/ora.h"
#include "pf/db/params.h"
#include "pf/db/query.h"
#include "pf/db/servererrors.h"
#include "pf/db/storedproc.h"

using namespace pf::db;

namespace {

// The way a test reaches the server. It is the parameter of the suite, so each TEST_P runs once
// per value.
enum class Road { Libpq, Odbc };

// Gives each run a readable ending, as in TypesRoundTrip/Libpq. Test names may hold only letters,
// digits and underscores.
std::string roadName(const ::testing::TestParamInfo<Road>& info) { return info.param == Road::Libpq ? "Libpq" : "Odbc"; }

// Fixture for tests that must behave the same on both roads. SetUp leaves conn open on the road
// under test, and configure() can also prepare further connections to the same server for tests
// that need a second session.
class DriverSuite : public ::testing::TestWithParam<Road> {
protected:
    // Connection parameters of the road, or nothing (the test is then skipped or failed).
    bool configure(Connection& c) {
        auto srv = kvz::testing::pgServerFromEnv();
        if (!srv) return false;
        if (GetParam() == Road::Libpq) {
            c.setParams({{"DriverID", "PG"}, {"Database", srv->database}, {"Server", srv->host}, {"Port", srv->port}});
        } else {
            auto dsn = kvz::testing::odbcDsnFromEnv();
            if (!dsn) return false;
            c.setParams({{"DriverID", "Odbc"}, {kParamDataSource, *dsn}});
        }
        // Both roads log in with the same account, so they have the same rights on the server.
        c.params().set("User_Name", srv->user);
        c.params().set("Password", srv->password);
        return true;
    }

    void SetUp() override {
        if (!configure(conn)) {
            // A missing server fails the run in CI, where a skip could go unnoticed, and only
            // skips the test elsewhere. Either way SetUp returns before open() and the test body
            // does not run.
            if (kvz::testing::runningInCi()) FAIL() << "test server (or its ODBC data source) not set up";
            GTEST_SKIP() << "no test server for this road (run scripts/test)";
        }
        conn.open();
        // Appended to the names of tables and routines so that the two roads do not share objects
        // in the one database.
        suffix = GetParam() == Road::Libpq ? "_pq" : "_odbc";
    }

    Driver& d() { return conn.driver(); }
    // Statements given straight to the driver bypass the :name parsing of Connection, so the test
    // asks the driver how it writes parameter n. This keeps one SQL text usable on both roads.
    std::string mark(int n) { return d().placeholder(n, "p" + std::to_string(n)); }

    Connection conn;
    std::string suffix;
};

// A value sent as bindType and cast to serverType on the server must come back with the column
// type readType and the text readBack.
struct TypeCase {
    const char* serverType;
    SqlType bindType;
    std::string value;
    SqlType readType;
    std::string readBack;
};

TEST_P(DriverSuite, TypesRoundTrip) {
    const std::string diacritics = "\xC4\x83\xC3\xAE\xC8\x99\xC8\x9B\xC3\xA2 \xC4\x82\xC3\x8E\xC8\x98\xC8\x9A\xC3\x82 \xE2\x82\xAC \xF0\x9F\x98\x80";
    std::string bytes;
    // Every byte value once, zero included, so a blob treated as zero-terminated text would come
    // back cut short.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // The values sit where a lossy conversion would show. 9007199254740993 is 2^53 + 1, which a
    // double would turn into 9007199254740992; the numeric with 38 digits is far beyond a double
    // as well; -0.05 must keep its sign and leading zero, and .25 seconds must not be padded or
    // dropped.
    const TypeCase cases[] = {
        {"varchar(40)", SqlType::String, diacritics, SqlType::String, diacritics},
        {"text", SqlType::Memo, "line 1\nline 2 \xC8\x99", SqlType::Memo, "line 1\nline 2 \xC8\x99"},
        {"smallint", SqlType::SmallInt, "-32768", SqlType::SmallInt, "-32768"},
        {"integer", SqlType::Integer, "2147483647", SqlType::Integer, "2147483647"},
        {"bigint", SqlType::LargeInt, "9007199254740993", SqlType::LargeInt, "9007199254740993"},
        {"numeric(38,10)", SqlType::Numeric, "1234567890123456789012345678.0123456789", SqlType::Numeric,
         "1234567890123456789012345678.0123456789"},
        {"numeric(12,2)", SqlType::Numeric, "-0.05", SqlType::Numeric, "-0.05"},
        {"double precision", SqlType::Float, "1.5", SqlType::Float, "1.5"},
        {"boolean", SqlType::Boolean, "1", SqlType::Boolean, "1"},
        {"boolean", SqlType::Boolean, "0", SqlType::Boolean, "0"},
        {"date", SqlType::Date, "2026-01-31", SqlType::Date, "2026-01-31"},
        {"time", SqlType::Time, "13:14:15", SqlType::Time, "13:14:15"},
        {"timestamp", SqlType::DateTime, "2026-01-31 13:14:15.25", SqlType::DateTime, "2026-01-31 13:14:15.25"},
        {"timestamp", SqlType::DateTime, "1999-12-31 23:59:59", SqlType::DateTime, "1999-12-31 23:59:59"},
        {"bytea", SqlType::Blob, bytes, SqlType::Blob, bytes},
    };
    conn.executeDirect("DROP TABLE IF EXISTS ds_types" + suffix);
    conn.executeDirect("CREATE TABLE ds_types" + suffix + " (id int, v_null text)");
    for (const auto& c : cases) {
        // The value is cut to 40 bytes to keep the trace of the blob case short.
        SCOPED_TRACE(c.serverType + std::string(" ") + c.value.substr(0, 40));
        // The cast makes the server report the column as the type under test, whatever type the
        // driver gives the bind.
        ResultSet rs = d().execute("SELECT CAST(" + mark(1) + " AS " + c.serverType + ") AS v", {{c.bindType, c.value}});
        ASSERT_EQ(rs.columns.size(), 1u);
        EXPECT_EQ(rs.columns[0].name, "v");
        EXPECT_EQ(rs.columns[0].type, c.readType);
        ASSERT_EQ(rs.rows.size(), 1u);
        ASSERT_TRUE(rs.rows[0][0].has_value());
        EXPECT_EQ(*rs.rows[0][0], c.readBack);
        // NULL of every type travels as NULL.
        ResultSet nulls = d().execute("SELECT CAST(" + mark(1) + " AS " + c.serverType + ") AS v", {{c.bindType, std::nullopt}});
        ASSERT_EQ(nulls.rows.size(), 1u);
        EXPECT_FALSE(nulls.rows[0][0].has_value());
    }
}

// Text that is not UTF-8 is refused, never sent on with replacement characters.
TEST_P(DriverSuite, InvalidUtf8IsAnError) {
    // In order: a lead byte without its continuation byte, a byte that UTF-8 never uses, an
    // encoded surrogate, and a three-byte sequence cut after two.
    for (const char* bad : {"\xC3\x28", "ab\xFF", "\xED\xA0\x80", "\xE2\x82"}) {
        EXPECT_THROW(d().execute("SELECT CAST(" + mark(1) + " AS text) AS v", {{SqlType::String, std::string(bad)}}),
                     EDatabaseError);
    }
    // The refusal must not cost the session: an ordinary statement still runs.
    EXPECT_EQ(conn.execScalar("SELECT 1").asInt64(), 1);
}

TEST_P(DriverSuite, ColumnMetadata) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_meta" + suffix);
    conn.executeDirect("CREATE TABLE ds_meta" + suffix +
                       " (code varchar(12) PRIMARY KEY, amount numeric(10,2), qty integer, born date, note text)");
    ResultSet rs = d().execute("SELECT code, amount, qty, born, note FROM ds_meta" + suffix, {});
    ASSERT_EQ(rs.columns.size(), 5u);
    EXPECT_EQ(rs.columns[0].name, "code");
    EXPECT_EQ(rs.columns[0].type, SqlType::String);
    // The size is the declared length of varchar(12), not the length of some value; the table has
    // no rows.
    EXPECT_EQ(rs.columns[0].size, 12);
    EXPECT_EQ(rs.columns[1].type, SqlType::Numeric);
    EXPECT_EQ(rs.columns[1].precision, 10);
    EXPECT_EQ(rs.columns[1].scale, 2);
    EXPECT_EQ(rs.columns[2].type, SqlType::Integer);
    EXPECT_EQ(rs.columns[3].type, SqlType::Date);
    EXPECT_EQ(rs.columns[4].type, SqlType::Memo);
    // Columns are described even when no row comes back.
    EXPECT_TRUE(rs.rows.empty());
    // Describing yields the columns in the order of the select list, here the reverse of the
    // table, and takes binds like a normal statement.
    std::vector<ColumnInfo> described = d().describe("SELECT amount, code FROM ds_meta" + suffix + " WHERE qty = " + mark(1),
                                                     {{SqlType::Integer, "1"}});
    ASSERT_EQ(described.size(), 2u);
    EXPECT_EQ(described[0].name, "amount");
    EXPECT_EQ(described[0].type, SqlType::Numeric);
    EXPECT_EQ(described[1].name, "code");
    EXPECT_EQ(d().primaryKey("ds_meta" + suffix), std::vector<std::string>{"code"});
    // The name is folded the way the server folds unquoted identifiers, so upper case finds the
    // same table.
    EXPECT_EQ(d().primaryKey("DS_META" + suffix), std::vector<std::string>{"code"});
}

TEST_P(DriverSuite, NamedParametersAndRowCounts) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_params" + suffix);
    conn.executeDirect("CREATE TABLE ds_params" + suffix + " (id int, name varchar(30), amount numeric(12,2))");
    Params p;
    p.add("id").setAsInteger(1);
    p.add("name").setAsString("Ion Pop\xC4\x83");
    // Sent as a string; the CAST in the statement turns it into a numeric on the server.
    p.add("amount").setAsString("10.25");
    EXPECT_EQ(conn.execSQL("INSERT INTO ds_params" + suffix + " VALUES (:id, :name, CAST(:amount AS numeric(12,2)))", p), 1);
    p.paramByName("id").setAsInteger(2);
    // A cleared parameter is sent as NULL, which the second row confirms further down. The other
    // values stay set from the first insert.
    p.paramByName("name").clear();
    EXPECT_EQ(conn.execSQL("INSERT INTO ds_params" + suffix + " VALUES (:id, :name, CAST(:amount AS numeric(12,2)))", p), 1);
    Params upd;
    upd.add("a").setAsString("20.50");
    // Without a WHERE both rows are changed, so the count is 2. The DELETE after it matches
    // nothing and reports 0, which is not an error.
    EXPECT_EQ(conn.execSQL("UPDATE ds_params" + suffix + " SET amount = CAST(:a AS numeric(12,2))", upd), 2);
    EXPECT_EQ(conn.execSQL("DELETE FROM ds_params" + suffix + " WHERE id = 99"), 0);
    ResultSet rs = d().execute("SELECT id, name, amount FROM ds_params" + suffix + " ORDER BY id", {});
    ASSERT_EQ(rs.rows.size(), 2u);
    EXPECT_EQ(*rs.rows[0][1], "Ion Pop\xC4\x83");
    EXPECT_FALSE(rs.rows[1][1].has_value());
    // The column has two decimals and the trailing zero must survive: "20.5" would be a failure.
    EXPECT_EQ(*rs.rows[1][2], "20.50");
}

TEST_P(DriverSuite, ArrayDmlRunsOnePreparedStatementAndNamesTheFailingRow) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_array" + suffix);
    conn.executeDirect("CREATE TABLE ds_array" + suffix + " (id int primary key, name varchar(20), amount numeric(10,2))");
    Query q;
    q.setConnection(&conn);
    q.setSql("INSERT INTO ds_array" + suffix + " VALUES (:id, :name, :amount)");
    const int n = 300;
    // Each parameter now holds 300 values, and value j of all three parameters together makes row
    // j.
    q.params().setArraySize(n);
    for (int j = 0; j < n; ++j) {
        q.params()[0].setValue(static_cast<std::size_t>(j), pf::rtl::Value(j));
        // Every seventh name is null. From 0 to 299 there are 43 multiples of 7, which leaves 257
        // names.
        q.params()[1].setValue(static_cast<std::size_t>(j), j % 7 ? pf::rtl::Value("n\xC8\x99" + std::to_string(j)) : pf::rtl::Value::null());
        q.params()[2].setValue(static_cast<std::size_t>(j), pf::rtl::Value(pf::rtl::Decimal::fromString("1.25")));
    }
    conn.startTransaction();
    q.execute(n);
    conn.commit();
    EXPECT_EQ(q.rowsAffected(), n);
    // One query checks the row count, the sum 300 * 1.25 = 375.00 and the 257 names that are not
    // null, since count(name) skips nulls.
    EXPECT_EQ(conn.execScalar("SELECT count(*) || ':' || sum(amount) || ':' || count(name) FROM ds_array" + suffix).asString(),
              "300:375.00:257");

    q.params().setArraySize(3);
    // Ids 1000 and 1001 are new, while 5 was stored by the first batch, so the third row breaks
    // the primary key.
    const int ids[] = {1000, 1001, 5};
    for (std::size_t j = 0; j < 3; ++j) q.params()[0].setValue(j, pf::rtl::Value(ids[j]));
    try {
        q.execute(3);
        FAIL() << "no error";
    } catch (const EServerError& e) {
        // Row indexes count from 0: the row with id 5 is number 2.
        EXPECT_EQ(e.rowIndex(), 2);
        EXPECT_EQ(e.kind(), ekUKViolated);
    }
    // No transaction is open here, so the two rows before the failure are kept: 300 + 2.
    EXPECT_EQ(conn.execScalar("SELECT count(*) FROM ds_array" + suffix).asInt64(), 302); // autocommit: earlier rows stay
}

TEST_P(DriverSuite, LargeTextAndBlobInPieces) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_large" + suffix);
    conn.executeDirect("CREATE TABLE ds_large" + suffix + " (id int, t text, b bytea)");
    std::string text;
    // Each line carries its number and characters of two and four bytes, so a lost or repeated
    // piece changes the text, and a cut between pieces can fall inside a character.
    for (int i = 0; text.size() < 3'000'000; ++i) text += "r\xC3\xA2nd " + std::to_string(i) + " \xC8\x9B\xF0\x9F\x98\x80\n";
    std::string blob(2'500'000, '\0');
    // The pattern repeats every 251 bytes. As 251 is an odd prime, dropping or swapping pieces
    // whose size is a power of two shifts the pattern and shows up in the comparison.
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 7919) % 251);
    d().execute("INSERT INTO ds_large" + suffix + " VALUES (1, " + mark(1) + ", " + mark(2) + ")",
                {{SqlType::Memo, text}, {SqlType::Blob, blob}});
    ResultSet rs = d().execute("SELECT t, b, length(t), length(b) FROM ds_large" + suffix, {});
    ASSERT_EQ(rs.rows.size(), 1u);
    // Compared with == inside EXPECT_TRUE so that a failure prints the sizes and not megabytes of
    // text.
    EXPECT_TRUE(*rs.rows[0][0] == text) << "text of " << text.size() << " bytes read back as " << rs.rows[0][0]->size();
    EXPECT_TRUE(*rs.rows[0][1] == blob) << "blob read back as " << rs.rows[0][1]->size() << " bytes";
    // The length counted by the server tells a blob cut on the way in from one cut on the way
    // back.
    EXPECT_EQ(*rs.rows[0][3], std::to_string(blob.size()));
}

TEST_P(DriverSuite, RoutinesWithOutAndInOut) {
    conn.executeDirect("CREATE OR REPLACE FUNCTION ds_add" + suffix + "(a integer, b integer) RETURNS integer "
                       "LANGUAGE sql AS $$ SELECT a + b $$");
    conn.executeDirect("CREATE OR REPLACE FUNCTION ds_split" + suffix + "(IN s text, OUT head text, OUT rest text) "
                       "LANGUAGE sql AS $$ SELECT split_part(s, ',', 1), substr(s, strpos(s, ',') + 1) $$");
    conn.executeDirect("CREATE OR REPLACE FUNCTION ds_twice" + suffix + "(INOUT v numeric, IN note text, OUT said text) "
                       "LANGUAGE sql AS $$ SELECT v * 2, note || '!' $$");

    // prepare() fills the parameter list from the routine on the server. A function's return value
    // comes first, ahead of its arguments, so there are three parameters for two arguments.
    StoredProc add;
    add.setConnection(&conn);
    add.setStoredProcName("ds_add" + suffix);
    add.prepare();
    ASSERT_EQ(add.params().count(), 3u);
    EXPECT_EQ(add.params()[0].paramType(), ptResult);
    add.params()[1].setAsInteger(40);
    add.params()[2].setAsInteger(2);
    add.execProc();
    EXPECT_EQ(add.params()[0].asInteger(), 42);

    StoredProc split;
    split.setConnection(&conn);
    // The upper-case name must find the function created in lower case.
    split.setStoredProcName("DS_SPLIT" + suffix);
    split.prepare();
    ASSERT_EQ(split.params().count(), 3u);
    EXPECT_EQ(split.paramByName("head").paramType(), ptOutput);
    // The function splits at the first comma only, so head is the first letter and rest is "b,c".
    // The letter takes two bytes in UTF-8, while the comma is found by counting characters.
    split.paramByName("s").setAsString("\xC8\x99,b,c");
    split.execProc();
    EXPECT_EQ(split.paramByName("head").asString(), "\xC8\x99");
    EXPECT_EQ(split.paramByName("rest").asString(), "b,c");

    StoredProc twice;
    twice.setConnection(&conn);
    twice.setStoredProcName("ds_twice" + suffix);
    twice.prepare();
    // An INOUT argument is a single parameter used in both directions, so v, note and said make
    // three.
    ASSERT_EQ(twice.params().count(), 3u);
    EXPECT_EQ(twice.paramByName("v").paramType(), ptInputOutput);
    twice.paramByName("v").setAsString("10.5");
    twice.paramByName("note").setAsString("gata");
    twice.execProc();
    // The value is computed by the server as a numeric: 10.5 * 2 keeps one decimal and reads
    // "21.0".
    EXPECT_EQ(twice.paramByName("v").asBCD().toString(), "21.0");
    EXPECT_EQ(twice.paramByName("said").asString(), "gata!");

    conn.executeDirect("DROP TABLE IF EXISTS ds_calls" + suffix);
    conn.executeDirect("CREATE TABLE ds_calls" + suffix + " (k int)");
    conn.executeDirect("CREATE OR REPLACE PROCEDURE ds_proc" + suffix + "(INOUT total integer, IN k integer) "
                       "LANGUAGE plpgsql AS $$ BEGIN INSERT INTO ds_calls" + suffix + " VALUES (k); "
                       "total := total + k; END $$");
    // A procedure has no result parameter, so total is number 0 and k number 1. It returns 40 + 2
    // through the INOUT argument and also writes a row.
    StoredProc proc;
    proc.setConnection(&conn);
    proc.setStoredProcName("ds_proc" + suffix);
    proc.prepare();
    ASSERT_EQ(proc.params().count(), 2u);
    EXPECT_EQ(proc.params()[0].paramType(), ptInputOutput);
    EXPECT_EQ(proc.params()[1].paramType(), ptInput);
    proc.params()[0].setAsInteger(40);
    proc.params()[1].setAsInteger(2);
    proc.execProc();
    EXPECT_EQ(proc.params()[0].asInteger(), 42);
    // The sum shows that the procedure ran exactly once; a second call would have made it 4.
    EXPECT_EQ(conn.execScalar("SELECT sum(k) FROM ds_calls" + suffix).asInt64(), 2);

    conn.executeDirect("CREATE OR REPLACE PROCEDURE ds_clear" + suffix + "() LANGUAGE sql AS $$ DELETE FROM ds_calls" +
                       suffix + " $$");
    StoredProc clear;
    clear.setConnection(&conn);
    clear.setStoredProcName("DS_CLEAR" + suffix);
    // No prepare() before this: execProc() has to work without it, and a routine without arguments
    // leaves the list empty.
    clear.execProc();
    EXPECT_EQ(clear.params().count(), 0u);
    EXPECT_EQ(conn.execScalar("SELECT count(*) FROM ds_calls" + suffix).asInt64(), 0);
}

TEST_P(DriverSuite, AutocommitOutsideTransactionsAndSavepointsInside) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_tx" + suffix);
    conn.executeDirect("CREATE TABLE ds_tx" + suffix + " (id int primary key)");
    // A second session sees only what conn has committed, which is how the test tells committed
    // rows from pending ones.
    Connection other;
    ASSERT_TRUE(configure(other));
    other.open();
    const std::string count = "SELECT count(*) FROM ds_tx" + suffix;

    conn.executeDirect("INSERT INTO ds_tx" + suffix + " VALUES (1)"); // depth 0: committed at once
    EXPECT_EQ(other.execScalar(count).asInt64(), 1);

    conn.startTransaction();
    conn.executeDirect("INSERT INTO ds_tx" + suffix + " VALUES (2)");
    // Row 2 is still pending in the open transaction, so the other session counts only row 1.
    EXPECT_EQ(other.execScalar(count).asInt64(), 1);
    // The nested start sets a savepoint. PostgreSQL refuses further statements after an error
    // inside a transaction, so only a rollback to this savepoint makes the outer level usable
    // again after the duplicate key.
    conn.startTransaction();
    EXPECT_THROW(conn.executeDirect("INSERT INTO ds_tx" + suffix + " VALUES (2)"), EServerError);
    conn.rollback(); // back to the savepoint: row 2 stays
    EXPECT_EQ(conn.transactionDepth(), 1);
    conn.executeDirect("INSERT INTO ds_tx" + suffix + " VALUES (3)");
    conn.commit();
    EXPECT_FALSE(conn.inTransaction());
    // Row 2 was inserted before the savepoint and row 3 after the rollback to it, so both are
    // committed with the outer transaction.
    EXPECT_EQ(other.execScalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM ds_tx" + suffix).asString(), "1,2,3");

    conn.startTransaction();
    conn.executeDirect("INSERT INTO ds_tx" + suffix + " VALUES (4)");
    conn.rollback();
    // Row 4 went with the rollback. Row 5 must be committed without an explicit commit, which
    // fails if the connection stays in manual commit mode after a transaction.
    conn.executeDirect("INSERT INTO ds_tx" + suffix + " VALUES (5)"); // depth 0 again: committed at once
    EXPECT_EQ(other.execScalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM ds_tx" + suffix).asString(),
              "1,2,3,5");
}

// A transaction or savepoint started together with its settings: they hold inside it and go with its rollback; a
// setting the server refuses leaves no transaction or savepoint behind.
TEST_P(DriverSuite, TransactionsStartedWithTheirSettings) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_txw" + suffix);
    conn.executeDirect("CREATE TABLE ds_txw" + suffix + " (id int primary key)");
    // Completed by each use with a values list such as "(1)".
    const std::string insert = "INSERT INTO ds_txw" + suffix + " VALUES ";
    Connection other;
    ASSERT_TRUE(configure(other));
    other.open();

    // At depth 0 this opens a real transaction and applies the setting as part of the same call.
    conn.startTransactionWith("SET TRANSACTION READ ONLY");
    EXPECT_EQ(conn.transactionDepth(), 1);
    EXPECT_THROW(conn.executeDirect(insert + "(1)"), EServerError);
    conn.rollback();
    // The server refuses the setting after the transaction has been asked for, so the call has to
    // undo its own start before it throws.
    EXPECT_THROW(conn.startTransactionWith("SET kvz_no_such_setting = 1"), EServerError);
    EXPECT_FALSE(conn.inTransaction());
    conn.executeDirect(insert + "(1)"); // no transaction left open: committed at once
    EXPECT_EQ(other.execScalar("SELECT count(*) FROM ds_txw" + suffix).asInt64(), 1);

    conn.startTransaction();
    conn.executeDirect(insert + "(2)");
    // At depth 1 the setting belongs to the new savepoint. Rolling back to that savepoint restores
    // the earlier value, which makes the outer transaction writable again.
    conn.startTransactionWith("SET LOCAL transaction_read_only = on");
    EXPECT_EQ(conn.transactionDepth(), 2);
    EXPECT_THROW(conn.executeDirect(insert + "(3)"), EServerError);
    conn.rollback();
    EXPECT_EQ(conn.transactionDepth(), 1);
    // Only the savepoint of this call may go: the depth returns to 1 and the pending row 2 is
    // kept.
    EXPECT_THROW(conn.startTransactionWith("SET LOCAL kvz_no_such_setting = 1"), EServerError);
    EXPECT_EQ(conn.transactionDepth(), 1);
    conn.executeDirect(insert + "(4)"); // the outer transaction is whole and writable again
    conn.commit();
    // Row 3 was refused by the read-only level, so the list goes from 2 to 4.
    EXPECT_EQ(other.execScalar("SELECT string_agg(id::text, ',' ORDER BY id) FROM ds_txw" + suffix).asString(),
              "1,2,4");
}

// Rows read by one call and handed on later, after the session ran other statements, are the rows of the first.
TEST_P(DriverSuite, FetchedRowsAreHandedOnLater) {
    // Joins all cells into one string, each followed by a semicolon, so that a single comparison
    // covers order, values and nulls.
    struct Collect final : RowSink {
        std::vector<std::string> names;
        std::string text;
        void columns(const std::vector<ColumnInfo>& cols) override {
            for (const ColumnInfo& c : cols) names.push_back(c.name);
        }
        // The number of cells is taken from names, so columns() has to be called before the first
        // row.
        void row(const CellRef* cells) override {
            for (std::size_t c = 0; c < names.size(); ++c)
                text += (cells[c].isNull() ? std::string("null") : std::string(cells[c].text())) + ";";
        }
    };
    // Both values of fetch's last argument must give the same rows.
    for (const bool single : {false, true}) {
        std::unique_ptr<FetchedRows> rows = conn.guarded([&](Driver& d) {
            return d.fetch("SELECT g AS n, 'r' || g AS t, NULL::int AS z FROM generate_series(1, 3) g", {}, single);
        });
        // Another statement runs on the same connection between fetching and feeding. The fetched
        // rows must not depend on the session's latest result.
        EXPECT_EQ(conn.execScalar("SELECT 7").asInt64(), 7);
        Collect sink;
        const ResultSet rs = rows->feed(sink);
        EXPECT_EQ(sink.names, (std::vector<std::string>{"n", "t", "z"}));
        EXPECT_EQ(sink.text, "1;r1;null;2;r2;null;3;r3;null;");
        EXPECT_EQ(rs.columns.size(), 3u);
        // The rows went to the sink, so the returned result set carries only the columns.
        EXPECT_TRUE(rs.rows.empty());
    }
    // The division by zero has to surface from the fetch itself, not later when rows are fed, and
    // the session must still answer afterwards.
    EXPECT_THROW(conn.guarded([&](Driver& d) { return d.fetch("SELECT 1/0", {}, true); }), EServerError);
    EXPECT_EQ(conn.execScalar("SELECT 8").asInt64(), 8);
}

TEST_P(DriverSuite, ServerErrorCarriesItsSqlState) {
    conn.executeDirect("DROP TABLE IF EXISTS ds_err" + suffix);
    // The constraint is named explicitly because the expected message quotes it, for example
    // ds_err_pk_pq.
    conn.executeDirect("CREATE TABLE ds_err" + suffix + " (id int CONSTRAINT ds_err_pk" + suffix + " PRIMARY KEY)");
    conn.executeDirect("INSERT INTO ds_err" + suffix + " VALUES (1)");
    try {
        conn.executeDirect("INSERT INTO ds_err" + suffix + " VALUES (1)");
        FAIL() << "no error";
    } catch (const EServerError& e) {
        // SQLSTATE 23505 is a unique violation, and kind is the driver-independent form of it. The
        // server's message, severity and detail must also be available one by one.
        EXPECT_EQ(e.sqlState(), "23505");
        EXPECT_EQ(e.kind(), ekUKViolated);
        EXPECT_EQ(e.primaryMessage(), "duplicate key value violates unique constraint \"ds_err_pk" + suffix + "\"");
        EXPECT_EQ(e.severity(), "ERROR");
        EXPECT_EQ(e.detail(), "Key (id)=(1) already exists.");
        // Searched for inside what(), since the text around the server's message may differ
        // between the roads.
        EXPECT_NE(std::string(e.what()).find("duplicate key value violates unique constraint \"ds_err_pk" + suffix + "\""),
                  std::string::npos)
            << e.what();
    }
    try {
        conn.executeDirect("SELECT * FROM ds_no_such_table");
        FAIL() << "no error";
    } catch (const EServerError& e) {
        // SQLSTATE 42P01 means an undefined table.
        EXPECT_EQ(e.sqlState(), "42P01");
        EXPECT_EQ(e.kind(), ekObjectNotExists);
    }
    EXPECT_TRUE(conn.connected()); // a statement error leaves the session usable
    EXPECT_EQ(conn.execScalar("SELECT 7").asInt64(), 7);
}

// A long statement asked to stop from another thread ends with the server's reason; the session stays usable.
TEST_P(DriverSuite, ARunningStatementIsCancelledFromAnotherThread) {
    // Written by the second thread and read here only after join(), so a plain bool is enough.
    bool asked = false;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the statement is on its way by then
        // Tries again every 20 ms until cancelRunning() reports that the request was made, for
        // about 10 seconds at most. This covers a slow start of the statement, and the 60-second
        // sleep outlasts all the tries.
        for (int i = 0; i < 500 && !asked; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            asked = conn.cancelRunning();
        }
    });
    std::string reason;
    try {
        Params none;
        conn.executeWithParams("SELECT pg_sleep(60)", none);
    } catch (const EServerError& e) {
        // Stays empty if the statement ends without a server error, and the comparison below then
        // fails.
        reason = e.primaryMessage();
    }
    // Must come before asked is checked and before the test ends: the thread uses local variables
    // by reference, and destroying a std::thread that was not joined ends the program.
    canceller.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(reason, "canceling statement due to user request");
    EXPECT_EQ(conn.execScalar("SELECT 7").asInt64(), 7);
}

TEST_P(DriverSuite, LostConnectionIsReportedAndStaysLost) {
    const std::int64_t pid = conn.execScalar("SELECT pg_backend_pid()").asInt64();
    // The session is ended from a second connection, so that conn learns of its loss only when it
    // next runs a statement.
    Connection admin;
    ASSERT_TRUE(configure(admin));
    admin.open();
    Params p;
    p.add("pid").setAsInteger(pid);
    EXPECT_TRUE(admin.execScalar("SELECT pg_terminate_backend(CAST(:pid AS int))", p).asBool());
    // The server ends the backend asynchronously: wait until it is gone (no timing is asserted).
    while (admin.execScalar("SELECT count(*) FROM pg_stat_activity WHERE pid = CAST(:pid AS int)", p).asInt64() != 0)
        std::this_thread::yield();
    // The first statement after the loss reports it as a connection error. From then on conn
    // counts as closed, and the next call is refused with the general EDatabaseError.
    try {
        conn.execScalar("SELECT 1");
        FAIL() << "no error";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.kind(), ekConnection) << e.what();
    }
    EXPECT_FALSE(conn.connected());
    EXPECT_THROW(conn.execScalar("SELECT 1"), EDatabaseError);
    conn.close();
    conn.open(); // a new session: no automatic reconnect, but reopening works
    EXPECT_EQ(conn.execScalar("SELECT 2").asInt64(), 2);
}

TEST_P(DriverSuite, WrongPasswordNeverShowsIt) {
    Connection bad;
    ASSERT_TRUE(configure(bad));
    // Replaces the right password that configure() has just set; everything else stays valid, so
    // the login itself is what fails.
    bad.params().set("Password", "Wr0ng-Secret-Pass");
    try {
        bad.open();
        FAIL() << "connected with a wrong password";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.kind(), ekConnection);
        EXPECT_EQ(std::string(e.what()).find("Wr0ng-Secret-Pass"), std::string::npos) << e.what();
        // The server's reason must still be readable: hiding the password may not hide the cause.
        EXPECT_NE(std::string(e.what()).find("password authentication failed"), std::string::npos) << e.what();
    }
}

// A full connection string (driver, server, port, database) reaches the server without any data source.
TEST_P(DriverSuite, OdbcConnectsByDriverWithoutADataSource) {
    if (GetParam() != Road::Odbc) GTEST_SKIP() << "ODBC only";
    // Used below without a check, because SetUp has already stopped the test if the server is not
    // configured.
    auto srv = kvz::testing::pgServerFromEnv();
    Connection byDriver;
    byDriver.setParams({{"DriverID", "Odbc"},
                        {kParamOdbcDriver, "KVZ PostgreSQL Unicode"},
                        {"Server", srv->host},
                        {"Port", srv->port},
                        {"Database", srv->database},
                        {"User_Name", srv->user},
                        {"Password", srv->password},
                        {kParamOdbcAdvanced, "BoolsAsChar=0"}});
    byDriver.open();
    EXPECT_EQ(byDriver.execScalar("SELECT current_database()").asString(), srv->database);
    // The cast to a reference throws if the connection is not running on OdbcDriver, which fails
    // the test.
    EXPECT_EQ(dynamic_cast<OdbcDriver&>(byDriver.driver()).dbmsName(), "PostgreSQL");
    // Ties the test to major version 15 of the server, so it has to change when the test server is
    // upgraded.
    EXPECT_EQ(byDriver.serverVersion().substr(0, 2), "15");
}

// Creates both runs of every TEST_P above, named through roadName.
INSTANTIATE_TEST_SUITE_P(BothDrivers, DriverSuite, ::testing::Values(Road::Libpq, Road::Odbc), roadName);

} // namespace

// "Ora" connections travel the same ODBC road: here to the test server's data source, which proves the
// transport (binds, errors in the Oracle form, transactions) short of an Oracle server's answers.
TEST(OraOverOdbc, ReachesAServerThroughADataSource) {
    KVZ_REQUIRE_PG(srv);
    KVZ_REQUIRE_ODBC(dsn);
    Connection c;
    c.setParams({{"DriverID", "Ora"}, {kParamDataSource, dsn}, {"Database", "KalvDB2"}, {"User_Name", srv.user},
                 {"Password", srv.password}});
    c.open();
    EXPECT_EQ(c.driver().driverId(), "Ora");
    Params p;
    p.add("a").setAsInteger(40);
    // The second value goes as a string and is cast on the server, so two bind types are covered:
    // 40 + 2 = 42.
    p.add("b").setAsString("2");
    EXPECT_EQ(c.execScalar("SELECT CAST(:a AS int) + CAST(:b AS int)", p).asInt64(), 42);
    // Two statements in one call: executeDirect must pass the whole text on, semicolon included.
    c.executeDirect("DROP TABLE IF EXISTS ds_ora; CREATE TABLE ds_ora (id int primary key)");
    c.startTransaction();
    c.executeDirect("INSERT INTO ds_ora VALUES (1)");
    // The duplicate key below fails inside this savepoint. Rolling back to it leaves the first
    // insert intact, and the commit then stores exactly one row.
    c.startTransaction();
    EXPECT_THROW(c.executeDirect("INSERT INTO ds_ora VALUES (1)"), EServerError);
    c.rollback();
    c.commit();
    EXPECT_EQ(c.execScalar("SELECT count(*) FROM ds_ora").asInt64(), 1);
    try {
        c.executeDirect("SELECT * FROM ds_no_such_table");
        FAIL() << "no error";
    } catch (const EServerError& e) {
        // Not an Oracle server: no ORA- number, so the ODBC state stands in for it.
        EXPECT_EQ(std::string(e.what()).rfind("[FireDAC][Phys][Ora] 42P01: ", 0), 0u) << e.what();
        EXPECT_EQ(e.sqlState(), "42P01");
    }
}
