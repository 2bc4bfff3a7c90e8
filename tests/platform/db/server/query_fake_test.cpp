/*
 * Runs queries, stored procedures and cached updates through a Connection whose driver is a fake,
 * so no server is needed. A test scripts answers or failures for statements matching a pattern,
 * drives the data set, then compares the SQL and bind values in the fake's log with what is
 * expected. Answers must be registered before the statement that needs them, and the log is
 * cleared wherever only later statements matter. The cached-update tests edit rows locally first
 * and look for SQL only after applyUpdates.
 */
#include <gtest/gtest.h>

#include "pf/db/drivers/fake.h"
#include "pf/db/field.h"
#include "pf/db/query.h"
#include "pf/db/storedproc.h"

using namespace pf::db;
using pf::rtl::Value;
using Strings = std::vector<std::string>;

namespace {

// Builds a scripted result set; a cell given as std::nullopt is a database null.
ResultSet rows(std::vector<ColumnInfo> cols, std::vector<std::vector<Cell>> data) {
    ResultSet rs;
    rs.columns = std::move(cols);
    rs.rows = std::move(data);
    return rs;
}

// Answer for a statement without rows, where only the affected count matters.
ResultSet affected(std::int64_t n) {
    ResultSet rs;
    rs.rowsAffected = n;
    return rs;
}

// The connection takes ownership of the driver; fake is a plain pointer for scripting it and
// reading its log, and must not be deleted.
struct FakeQuery : ::testing::Test {
    Connection conn;
    FakeDriver* fake = nullptr;
    void SetUp() override {
        auto d = std::make_unique<FakeDriver>("Ora");
        // Taken before the move, since d is empty afterwards.
        fake = d.get();
        conn.setDriver(std::move(d));
        conn.open();
    }
};

TEST_F(FakeQuery, OpenFetchesAllRowsWithTypedFields) {
    fake->answer("FROM T", rows({{"id", SqlType::Integer}, {"name", SqlType::String, 20}, {"amount", SqlType::Numeric, 0, 10, 2}},
                                {{"1", "ana", "12.50"}, {"2", std::nullopt, "0.00"}}));
    Query q;
    q.setConnection(&conn);
    q.setSql("SELECT * FROM T WHERE id > :MinId");
    // Parameter names match without regard to case: "minid" finds :MinId.
    q.paramByName("minid").setAsInteger(0);
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName("ID").dataType(), ftInteger);
    EXPECT_EQ(q.fieldByName("NAME").size(), 20);
    EXPECT_EQ(q.fieldByName("Amount").dataType(), ftFMTBcd);
    // The trailing zero survives, so the value was kept as a decimal and did not pass through a
    // double.
    EXPECT_EQ(q.fieldByName("amount").value().asDecimal().toString(), "12.50");
    q.next();
    EXPECT_TRUE(q.fieldByName("name").isNull());
    // The text goes out with its named parameter intact, and the value travels beside it as the
    // bind text "0".
    EXPECT_EQ(fake->log().back().sql, "SELECT * FROM T WHERE id > :MinId");
    EXPECT_EQ(*fake->log().back().binds[0].value, "0");
}

TEST_F(FakeQuery, DuplicateColumnNamesAreMadeUnique) {
    // X and x differ only in case, which makes them duplicates for field lookup; the second keeps
    // its own spelling and gets a suffix.
    fake->answer("dup", rows({{"X", SqlType::Integer}, {"x", SqlType::Integer}}, {{"1", "2"}}));
    Query q;
    q.setConnection(&conn);
    q.setSql("select dup");
    q.open();
    EXPECT_EQ(q.fields(1)->fieldName(), "x_1");
    EXPECT_EQ(q.fieldByName("x_1").value().asInt64(), 2);
}

TEST_F(FakeQuery, ArrayDmlRunsEveryRowAndNamesTheFailingOne) {
    Query q;
    q.setConnection(&conn);
    q.setSql("INSERT INTO T VALUES (:P0, :P1)");
    const int total = 2500;
    // The array needs its size before values can be set by row index.
    q.params().setArraySize(total);
    for (int j = 0; j < total; ++j) {
        q.params()[0].setValue(static_cast<std::size_t>(j), Value(j));
        q.params()[1].setValue(static_cast<std::size_t>(j), Value("row" + std::to_string(j)));
    }
    fake->answer("INSERT", affected(1));
    // The first argument is the number of rows, the second the starting row: 1000 from 0, 1000
    // from 1000, then 500 from 2000.
    for (int first = 0; first < total; first += 1000) q.execute(std::min(1000, total - first), first);
    EXPECT_EQ(fake->log().size(), static_cast<std::size_t>(total));
    EXPECT_EQ(*fake->log()[2499].binds[1].value, "row2499");
    // Counts the last block only, not all 2500 rows.
    EXPECT_EQ(q.rowsAffected(), 500);

    fake->clearLog();
    fake->answer("INSERT", affected(1));
    int calls = 0;
    fake->fail("INSERT", 1, "unique constraint (SRC.PK_T) violated", -1);
    try {
        q.execute(3, 10);
        FAIL();
    } catch (const EServerError& e) {
        // The index refers to the whole array: the first row of a block starting at 10 is reported
        // as 10, not 0.
        EXPECT_EQ(e.rowIndex(), 10);
        calls = static_cast<int>(fake->log().size());
    }
    // The failure ends the block, so rows 11 and 12 are not sent.
    EXPECT_EQ(calls, 1);
}

// Metadata of a function without arguments: its result is listed as an argument of mode Result.
ProcInfo oracleFunction() {
    ProcInfo p;
    p.schema = "SRC";
    p.name = "DATE_INCARCATE_OK";
    p.isFunction = true;
    p.hasResultArg = true;
    p.args = {{"RESULT", ArgMode::Result, SqlType::Numeric, "NUMBER"}};
    return p;
}

TEST_F(FakeQuery, OracleFunctionResultIsParameterZero) {
    fake->setProcMetadata("SRC.INCARCARE_STRUCT.DATE_INCARCATE_OK", {oracleFunction()});
    // The fake delivers the function's result as a one-row set whose column is named like the
    // parameter.
    fake->answer("DATE_INCARCATE_OK", rows({{"RESULT", SqlType::Numeric}}, {{"1"}}));
    StoredProc sp;
    sp.setConnection(&conn);
    sp.setPackageName("SRC.INCARCARE_STRUCT");
    sp.setStoredProcName("DATE_INCARCATE_OK");
    sp.prepare();
    ASSERT_EQ(sp.params().count(), 1u);
    EXPECT_EQ(sp.params()[0].paramType(), ptResult);
    EXPECT_EQ(sp.params()[0].name(), "RESULT");
    sp.execProc();
    EXPECT_EQ(sp.params()[0].asInteger(), 1);
    // One statement in all: reading the metadata in prepare adds nothing to the log. Without
    // arguments the call has no parentheses.
    EXPECT_EQ(fake->statements(), Strings{"BEGIN :RESULT := SRC.INCARCARE_STRUCT.DATE_INCARCATE_OK; END;"});
}

TEST_F(FakeQuery, OracleProcedureWithMemoArgument) {
    ProcInfo p;
    p.schema = "SRC";
    p.name = "INCARCA_XML";
    // A procedure has no result parameter, so its first argument sits at index 0, where a function
    // has its result.
    p.isFunction = false;
    p.args = {{"P_NUME", ArgMode::In, SqlType::String, "VARCHAR2"}, {"P_XML", ArgMode::In, SqlType::Memo, "CLOB"}};
    fake->setProcMetadata("SRC.INCARCARE_STRUCT.INCARCA_XML", {p});
    StoredProc sp;
    sp.setConnection(&conn);
    sp.setPackageName("SRC.INCARCARE_STRUCT");
    sp.setStoredProcName("INCARCA_XML");
    sp.prepare();
    sp.params()[0].setAsString("OBJECTS_DDL");
    sp.params()[1].setAsMemo(std::string(100000, 'x'));
    sp.execProc();
    ASSERT_EQ(fake->log().size(), 1u);
    EXPECT_EQ(fake->log()[0].sql, "BEGIN SRC.INCARCARE_STRUCT.INCARCA_XML(:P_NUME, :P_XML); END;");
    // The whole text reaches the driver as one bind of type Memo and is not cut or written into
    // the SQL.
    EXPECT_EQ(fake->log()[0].binds[1].value->size(), 100000u);
    EXPECT_EQ(fake->log()[0].binds[1].type, SqlType::Memo);
}

TEST_F(FakeQuery, MissingAndAmbiguousRoutines) {
    StoredProc sp;
    sp.setConnection(&conn);
    sp.setStoredProcName("SRC.NOPE");
    // No metadata is registered under this name, and prepare reports that instead of leaving it to
    // execProc.
    EXPECT_THROW(sp.prepare(), EDatabaseError);
    fake->setProcMetadata("SRC.TWICE", {oracleFunction(), oracleFunction()});
    sp.setStoredProcName("SRC.TWICE");
    try {
        sp.prepare();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Ambiguous overloaded routine SRC.TWICE");
    }
    // An overload number settles the choice between the two candidates, and the same object can be
    // prepared again after its failed attempts.
    sp.setOverload(2);
    EXPECT_NO_THROW(sp.prepare());
}

// Starts each test with an open query of three rows, the cursor on ID 1, cached updates on and an
// empty log. Row 2 has a null NOTE.
struct CachedQuery : FakeQuery {
    Query q;
    void SetUp() override {
        FakeQuery::SetUp();
        fake->answer("^select", rows({{"ID", SqlType::Integer}, {"NAME", SqlType::String, 20}, {"NOTE", SqlType::Memo}},
                                     {{"1", "a", "n1"}, {"2", "b", std::nullopt}, {"3", "c", "n3"}}));
        // One affected row is what applyUpdates accepts as success for a change.
        fake->answer("^(INSERT|UPDATE|DELETE)", affected(1));
        q.setConnection(&conn);
        q.setSql("select * from SRC.T t where 1 = 1");
        q.setCachedUpdates(true);
        q.open();
        // Drops the select sent by open, so tests can compare the full statement list with the
        // changes they applied.
        fake->clearLog();
    }
};

TEST_F(CachedQuery, ChangeLogStatusesAndVisibility) {
    q.first();
    q.edit();
    q.fieldByName("NAME").setValue(Value("A"));
    q.post();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::usModified);
    q.append();
    q.fieldByName("ID").setValue(Value(4));
    q.post();
    EXPECT_EQ(q.updateStatus(), UpdateStatus::usInserted);
    q.locate("ID", Value(2));
    q.remove();
    EXPECT_EQ(q.changeCount(), 3);
    // Three rows fetched, plus one appended, minus one removed.
    EXPECT_EQ(q.recordCount(), 3); // deleted rows are hidden by default
    // The filter replaces the visible set: with rtDeleted alone, just the removed row 2 is shown.
    q.setFilterChanges(rtDeleted);
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("ID").value().asInt64(), 2);
    q.setFilterChanges(rtModified | rtInserted | rtUnmodified);
    EXPECT_TRUE(fake->statements().empty()); // nothing reached the server
}

TEST_F(CachedQuery, ApplySendsOneStatementPerChangeInLogOrder) {
    q.first();
    q.edit();
    q.fieldByName("NAME").setValue(Value("A"));
    q.post();
    q.append();
    q.fieldByName("ID").setValue(Value(4));
    q.fieldByName("NAME").setValue(Value("d"));
    q.post();
    q.locate("ID", Value(2));
    q.remove();
    // Naming the key keeps the WHERE clause to ID; otherwise all comparable fields would be used.
    q.updateOptions().keyFields = "ID";
    EXPECT_EQ(q.applyUpdates(), 0);
    // Statements follow the order of the edits and are not grouped by kind. The update sets just
    // the changed field, the insert names all fields, and parameter numbers start again at 1 in
    // each statement.
    EXPECT_EQ(fake->statements(), (Strings{"UPDATE SRC.T SET NAME = :NEW_1 WHERE ID = :OLD_1",
                                           "INSERT INTO SRC.T (ID, NAME, NOTE) VALUES (:NEW_1, :NEW_2, :NEW_3)",
                                           "DELETE FROM SRC.T WHERE ID = :OLD_1"}));
    // Binds follow their place in the text: the new NAME comes first, the old ID second.
    EXPECT_EQ(*fake->log()[0].binds[0].value, "A");
    EXPECT_EQ(*fake->log()[0].binds[1].value, "1");
    // NOTE was never set on the appended row and is bound as null.
    EXPECT_FALSE(fake->log()[1].binds[2].value.has_value());
    EXPECT_TRUE(q.updatesPending()); // until the caller commits the log
    q.commitUpdates();
    EXPECT_FALSE(q.updatesPending());
}

TEST_F(CachedQuery, WhereAllComparesNullsWithIsNullAndSkipsMemos) {
    q.locate("ID", Value(2));
    q.remove();
    EXPECT_EQ(q.applyUpdates(), 0); // the fake knows no primary key: every comparable field is the key
    // NOTE is left out because it is a memo, even though it is null in this row.
    EXPECT_EQ(fake->statements(), Strings{"DELETE FROM SRC.T WHERE ID = :OLD_1 AND NAME = :OLD_2"});
    // Applying alone does not empty the change log, so the removed row is discarded before the
    // query is opened again.
    q.cancelUpdates();
    fake->clearLog();
    // Takes the place of the fixture's answer for the same pattern from the next open on.
    fake->answer("^select", rows({{"ID", SqlType::Integer}, {"NAME", SqlType::String, 20}},
                                 {{"7", std::nullopt}}));
    q.close();
    q.open();
    fake->clearLog();
    q.remove();
    q.applyUpdates();
    // In SQL a comparison with null using = is never true, so such a condition would delete
    // nothing; IS NULL needs no bind.
    EXPECT_EQ(fake->statements(), Strings{"DELETE FROM SRC.T WHERE ID = :OLD_1 AND NAME IS NULL"});
}

TEST_F(CachedQuery, ApplyErrorCancelRevertsTheRowAndCountsIt) {
    fake->fail("^UPDATE", 1, "unique constraint (SRC.UK_T) violated");
    q.updateOptions().keyFields = "ID";
    q.first();
    q.edit();
    q.fieldByName("NAME").setValue(Value("dup"));
    q.post();
    q.locate("ID", Value(3));
    q.remove();
    std::vector<UpdateKind> seen;
    q.onApplyError = [&](DataSet*, EDatabaseError& e, UpdateKind kind, ReconcileAction& action,
                         const CustomMemData::Change&) {
        seen.push_back(kind);
        // Code 1 is shown in Oracle's form, padded to five digits.
        EXPECT_NE(std::string(e.what()).find("ORA-00001"), std::string::npos);
        // Cancelling undoes the local edit and takes it out of the change log.
        action = ReconcileAction::raCancel;
    };
    // The cancelled row still counts as an error. The delete after it is applied all the same,
    // which is why the handler sees a single kind.
    EXPECT_EQ(q.applyUpdates(), 1);
    EXPECT_EQ(seen, std::vector<UpdateKind>{UpdateKind::ukModify});
    q.first();
    EXPECT_EQ(q.fieldByName("NAME").asString(), "a"); // reverted
    EXPECT_EQ(q.changeCount(), 1);                     // the delete is still logged
}

TEST_F(CachedQuery, TheFailingRowIsHandedToTheHandlerAndAFailedRowStaysLoggedWithItsValues) {
    fake->fail("^UPDATE", 2290, "check constraint (SRC.CK_T) violated", 1);
    q.updateOptions().keyFields = "ID";
    q.locate("ID", Value(2));
    q.edit();
    q.fieldByName("NAME").setValue(Value("typed"));
    q.post();
    q.first(); // the current record is another one when the apply fails
    std::vector<std::string> seen;
    q.onApplyError = [&](DataSet* d, EDatabaseError&, UpdateKind, ReconcileAction&, const CustomMemData::Change& c) {
        // The handler gets the base type; reading the values of a change needs CustomMemData.
        auto& m = dynamic_cast<CustomMemData&>(*d);
        // Values are read through the change itself, not the current record: the cursor is on row
        // 1, yet the result is "2:typed:b" for row 2.
        seen.push_back(m.changeNewValue(c, m.fieldByName("ID")).asString() + ":" +
                       m.changeNewValue(c, m.fieldByName("NAME")).asString() + ":" +
                       m.changeOldValue(c, m.fieldByName("NAME")).asString());
    };
    EXPECT_EQ(q.applyUpdates(), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"2:typed:b"});
    EXPECT_EQ(q.changeCount(), 1); // raFail: the row stays in the log with what was typed
    q.locate("ID", Value(2));
    EXPECT_EQ(q.fieldByName("NAME").asString(), "typed");
}

TEST_F(CachedQuery, AffectedRowCountOtherThanOneIsAnError) {
    // The statement itself succeeds but touches no row, as when the record is already gone from
    // the table.
    fake->answer("^DELETE", affected(0));
    q.updateOptions().keyFields = "ID";
    q.remove();
    std::string message;
    q.onApplyError = [&](DataSet*, EDatabaseError& e, UpdateKind, ReconcileAction&, const CustomMemData::Change&) {
        message = e.what();
    };
    // The mismatch takes the same path as a server error: the handler is called and the row is
    // counted.
    EXPECT_EQ(q.applyUpdates(), 1);
    EXPECT_EQ(message, "Update affected 0 rows instead of 1");
}

// The name comes back as written, with its schema and without alias. Sub-selects in the column
// list or the WHERE clause do not count as further tables, while a join, a comma list or a
// statement other than a select gives an empty string.
TEST(UpdateTable, OnlySingleTableSelects) {
    EXPECT_EQ(singleSelectTable("SELECT * FROM tmp_doc"), "tmp_doc");
    EXPECT_EQ(singleSelectTable("select a, b from S.T x where a = 1 order by b"), "S.T");
    EXPECT_EQ(singleSelectTable("select a from t as x"), "t");
    EXPECT_EQ(singleSelectTable("select (select 1 from u) from t where x in (select y from z)"), "t");
    EXPECT_EQ(singleSelectTable("select * from a join b on a.id = b.id"), "");
    EXPECT_EQ(singleSelectTable("select * from a, b"), "");
    EXPECT_EQ(singleSelectTable("update t set a = 1"), "");
}

TEST_F(FakeQuery, UpdateTableCannotBeDetermined) {
    fake->answer("join", rows({{"ID", SqlType::Integer}}, {{"1"}}));
    Query q;
    q.setConnection(&conn);
    q.setSql("select a.id from a join b on a.id = b.id");
    q.setCachedUpdates(true);
    q.open();
    q.remove();
    // With no table to write to, applyUpdates throws instead of returning an error count.
    try {
        q.applyUpdates();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Cannot determine the update table");
    }
}

} // namespace

namespace {

TEST_F(FakeQuery, SqlLinesRebuildParametersKeepingValues) {
    Query q;
    q.setConnection(&conn);
    q.sql().add("SELECT * FROM T");
    q.sql().add("WHERE a = :A");
    // Set between two changes of the text on purpose: the next add builds the parameter list anew
    // and must carry this value over by name.
    q.paramByName("a").setAsInteger(5);
    q.sql().add("AND b = :B");
    ASSERT_EQ(q.params().count(), 2u);
    EXPECT_EQ(q.paramByName("A").asInteger(), 5); // kept across the change
    q.paramByName("B").setAsString("x");
    q.execSQL();
    // Lines are joined with CR LF, with none after the last.
    EXPECT_EQ(fake->log().back().sql, "SELECT * FROM T\r\nWHERE a = :A\r\nAND b = :B");
    q.sql().clear();
    EXPECT_EQ(q.params().count(), 0u);
}

} // namespace

namespace {

TEST_F(FakeQuery, PersistentFieldsTakeTheirColumnsByName) {
    fake->answer("FROM P", rows({{"ID", SqlType::Integer}, {"NAME", SqlType::String, 20}, {"X", SqlType::Integer}},
                                {{"1", "ana", "9"}, {"2", "bob", "8"}}));
    Query q;
    q.setConnection(&conn);
    q.setSql("SELECT * FROM P");
    // Fields added by hand fix both the set and the order: NAME becomes field 0 although it is the
    // second column, and X gets no field.
    q.addField<StringField>("name", 20);
    q.addField<IntegerField>("id");
    q.open();
    ASSERT_EQ(q.fieldCount(), 2);
    EXPECT_EQ(q.fields(0)->asString(), "ana");
    EXPECT_EQ(q.fields(1)->value().asInt64(), 1);
    EXPECT_EQ(q.findField("X"), nullptr);
    // The fields must still find their columns after the rows are read a second time.
    q.refresh();
    q.last();
    EXPECT_EQ(q.fieldByName("NAME").asString(), "bob");
}

} // namespace

namespace {

// The owner-name rewrite a framework query does before sending its text.
class OwnerQuery : public Query {
protected:
    void preprocessSql(std::string& text) override {
        const std::string mark = "<owner>.";
        // Each pass removes one mark, so the loop ends when none is left and handles several in
        // one text.
        for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
    }
};

TEST_F(FakeQuery, UpdateTableComesFromTheTextAsSent) {
    fake->answer("FROM DOC", rows({{"ID", SqlType::Integer}}, {{"1"}}));
    fake->answer("^DELETE", affected(1));
    OwnerQuery q;
    q.setConnection(&conn);
    q.setSql("SELECT * FROM <owner>.DOC");
    q.setCachedUpdates(true);
    q.open();
    EXPECT_EQ(fake->log().back().sql, "SELECT * FROM DOC");
    q.remove();
    // Setting the key after the removal is early enough, since the statement is built when the
    // changes are applied.
    q.updateOptions().keyFields = "ID";
    EXPECT_EQ(q.applyUpdates(), 0);
    // Had the table been taken from the text as set, the mark would still stand before DOC.
    EXPECT_EQ(fake->log().back().sql, "DELETE FROM DOC WHERE ID = :OLD_1");
}

} // namespace
