/*
 * Checks how Connection turns calls into driver statements, without a server. Most tests share a
 * fixture whose open connection runs on a FakeDriver, which logs each statement with its binds and
 * can be scripted to fail, return rows or lose the connection. A test scripts the fake, calls the
 * connection, then compares the log, the transaction depth or the error raised. The tests at the
 * end build their own objects to cover parameter text, the choice of driver by name and the
 * refusal to run while closed.
 */
#include <gtest/gtest.h>

#include "pf/db/connection.h"
#include "pf/db/drivers/fake.h"
#include "pf/db/params.h"
#include "pf/db/servererrors.h"

using namespace pf::db;
using Strings = std::vector<std::string>;

namespace {

struct FakeConnection : ::testing::Test {
    Connection conn;
    // Not owned: conn holds the driver, and this pointer only gives the tests access to its script
    // and log.
    FakeDriver* fake = nullptr;

    void SetUp() override {
        conn.setDriverName("Ora");
        conn.params().set("User_Name", "SYSTEM");
        conn.params().set("Password", "S3cret-pw");
        auto drv = std::make_unique<FakeDriver>("Ora");
        // Taken before the move, which leaves drv empty.
        fake = drv.get();
        conn.setDriver(std::move(drv));
        conn.open();
    }
};

// Only the outermost level is a real transaction; deeper levels are savepoints numbered by the
// depth they open. Three starts reach depth 3, the rollback undoes pf_sp3 and also releases it,
// the next commit releases pf_sp2, and the one after sends COMMIT. The last commit finds depth 0
// and sends nothing.
TEST_F(FakeConnection, NestedTransactionsUseSavepoints) {
    conn.commit(); // depth 0: nothing happens
    conn.rollback();
    EXPECT_TRUE(fake->statements().empty());

    conn.startTransaction();
    conn.startTransaction();
    conn.startTransaction();
    EXPECT_EQ(conn.transactionDepth(), 3);
    conn.rollback();
    conn.commit();
    EXPECT_TRUE(conn.inTransaction());
    conn.commit();
    EXPECT_FALSE(conn.inTransaction());
    conn.commit();

    EXPECT_EQ(fake->statements(), (Strings{"BEGIN", "SAVEPOINT pf_sp2", "SAVEPOINT pf_sp3", "ROLLBACK TO SAVEPOINT pf_sp3",
                                           "RELEASE SAVEPOINT pf_sp3", "RELEASE SAVEPOINT pf_sp2", "COMMIT"}));
}

TEST_F(FakeConnection, OuterRollbackEndsEverything) {
    conn.startTransaction();
    conn.startTransaction();
    conn.rollback();
    conn.rollback();
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_EQ(fake->statements().back(), "ROLLBACK");
}

// Both texts hold colons that a parameter parser would take for names, such as ':x and :a. They
// must arrive as written and without binds.
TEST_F(FakeConnection, ExecuteDirectSendsTextUnchanged) {
    const std::string block = "DO $$ DECLARE v int; BEGIN v := 1; RAISE NOTICE ':x %', v; END $$;";
    conn.executeDirect(block);
    const std::string plsql = "BEGIN :a := 1; END;";
    conn.executeDirect(plsql);
    EXPECT_EQ(fake->statements(), (Strings{block, plsql}));
    EXPECT_TRUE(fake->log()[0].binds.empty());
}

TEST_F(FakeConnection, OracleErrorTextFromScript) {
    // The rule is a piece of statement text, then the native code and message. The code is padded
    // to five digits in the error text, so 6575 shows as ORA-06575.
    fake->fail("INCARCA_XML", 6575, "Package or function INCARCA_XML is in an invalid state");
    try {
        conn.executeDirect("BEGIN SRC.INCARCARE_STRUCT.INCARCA_XML; END;");
        FAIL() << "no error";
    } catch (const EServerError& e) {
        EXPECT_STREQ(e.what(), "[FireDAC][Phys][Ora] ORA-06575: Package or function INCARCA_XML is in an invalid state");
        EXPECT_EQ(std::string(e.what()).substr(0, 20), "[FireDAC][Phys][Ora]");
        EXPECT_EQ(e.nativeCode(), 6575);
    }
    // The last argument limits the rule to one failure. Code 54 must also be classed as a locked
    // record, which the kind below checks.
    fake->fail("UPDATE", 54, "resource busy and acquire with NOWAIT specified or timeout expired", 1);
    try {
        conn.executeDirect("UPDATE T SET A = 1");
        FAIL() << "no error";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.kind(), ekRecordLocked);
        EXPECT_EQ(std::string(e.what()).rfind("[FireDAC][Phys][Ora] ORA-00054: ", 0), 0u);
    }
    EXPECT_NO_THROW(conn.executeDirect("UPDATE T SET A = 1")); // the rule was for one statement
}

TEST_F(FakeConnection, LongStatementsMatchPlainPatterns) {
    // The pattern is lower case and the statement upper case, so matching ignores case. Both a hit
    // and a miss are tried on texts of five million characters.
    fake->fail("incarcare_struct", 6550, "line 1, column 1: PLS-00103");
    std::string body = "CREATE OR REPLACE PACKAGE BODY SRC.INCARCARE_STRUCT AS\n" + std::string(5'000'000, 'x');
    EXPECT_THROW(conn.executeDirect(body), EServerError);
    EXPECT_NO_THROW(conn.executeDirect(std::string(5'000'000, 'y')));
}

TEST_F(FakeConnection, ParametersByNameBecomeBinds) {
    Params p;
    p.add("K").setAsString("abc");
    p.add("N").setAsInteger(7);
    // Names are matched without regard to case, and a repeated name shares one bind. The third
    // marker :k is rewritten to :K, the spelling met first, so three markers need only two binds.
    conn.execSQL("BEGIN ZADAZIVUZ.PKG_KV_VAL.SetSesiune(:K, :n, :k); END;", p);
    ASSERT_EQ(fake->log().size(), 1u);
    EXPECT_EQ(fake->log()[0].sql, "BEGIN ZADAZIVUZ.PKG_KV_VAL.SetSesiune(:K, :n, :K); END;");
    ASSERT_EQ(fake->log()[0].binds.size(), 2u);
    EXPECT_EQ(*fake->log()[0].binds[0].value, "abc");
    // Bind values travel as text, with the type beside them.
    EXPECT_EQ(*fake->log()[0].binds[1].value, "7");
    EXPECT_EQ(fake->log()[0].binds[1].type, SqlType::Integer);
}

// The missing value is noticed before anything is sent, so the log stays empty.
TEST_F(FakeConnection, MissingParameterIsAnErrorNotANull) {
    EXPECT_THROW(conn.execSQL("select :missing from dual", Params()), EDatabaseError);
    EXPECT_TRUE(fake->statements().empty());
}

// A commit on a lost connection must throw, since its outcome is unknown to the caller. The loss
// also resets the depth to 0 and closes the connection, and later statements are refused instead
// of reconnecting.
TEST_F(FakeConnection, LostConnectionIsReportedAndStaysLost) {
    conn.startTransaction();
    fake->loseConnection();
    try {
        conn.commit();
        FAIL() << "commit reported done on a lost connection";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.kind(), ekConnection);
    }
    EXPECT_FALSE(conn.connected());
    EXPECT_EQ(conn.transactionDepth(), 0);
    EXPECT_THROW(conn.executeDirect("select 1 from dual"), EDatabaseError);
}

TEST_F(FakeConnection, RollbackAfterALossDoesNotHideTheFirstError) {
    // The rollback in the inner handler runs on a dead connection. If it threw, its error would
    // replace the one being handled and ORA-03113 from the INSERT would never reach the outer
    // handler.
    conn.startTransaction();
    fake->loseConnection();
    std::string first;
    try {
        try {
            conn.executeDirect("INSERT INTO T VALUES (1)");
        } catch (...) {
            conn.rollback(); // the usual cleanup path
            throw;
        }
    } catch (const EServerError& e) {
        first = e.what();
    }
    EXPECT_NE(first.find("ORA-03113"), std::string::npos) << first;
    EXPECT_EQ(conn.transactionDepth(), 0);
}

TEST_F(FakeConnection, ScalarFromScriptedRows) {
    ResultSet rs;
    rs.columns = {{"X", SqlType::Integer}};
    rs.rows = {{std::string("1")}};
    // The answer is given to statements containing this text. The second query matches no answer,
    // and a scalar without rows reads as null.
    fake->answer("SECURIZARE_ROLURI", rs);
    EXPECT_EQ(conn.execScalar("SELECT NVL(MAX(TO_NUMBER(TRIM(VALOARE))), 0) FROM ZADAZIVUZ.KV_SETARI WHERE CHEIE = "
                              "'SECURIZARE_ROLURI'").asInt64(),
              1);
    EXPECT_TRUE(conn.execScalar("select nothing").isNull());
}

TEST(ConnectionParamsText, PasswordIsMasked) {
    ConnectionParams p{{"DriverID", "PG"}, {"Password", "S3cret-pw"}, {"user_name", "u"}};
    EXPECT_EQ(p.value("USER_NAME"), "u");
    EXPECT_EQ(p.text(), "DriverID=PG\nPassword=*****\nuser_name=u\n");
    EXPECT_EQ(p.text(true).find("S3cret-pw") != std::string::npos, true);
    ConnectionParams q;
    // The round trip needs the unmasked text, because the masked form has lost the password.
    // Lookup ignores case, while the text keeps the order and spelling in which names were given.
    q.setText(p.text(true));
    EXPECT_EQ(q, p);
}

TEST(ConnectionDrivers, OracleWithoutClientRefusesToConnect) {
    Connection c;
    c.setDriverName("Ora");
    c.params().set("Password", "S3cret-pw");
    // No data source or server is set, so opening has to fail, and the message must not carry the
    // password.
    try {
        c.open();
        FAIL() << "connected to nothing";
    } catch (const EServerError& e) {
        EXPECT_EQ(e.kind(), ekConnection);
        EXPECT_EQ(std::string(e.what()).find("S3cret-pw"), std::string::npos);
    }
    EXPECT_FALSE(c.connected());
}

TEST(ConnectionDrivers, RegisteredFactoryReplacesDriver) {
    FakeDriver* made = nullptr;
    registerDriver("Ora", [&]() {
        auto d = std::make_unique<FakeDriver>("Ora");
        made = d.get();
        return d;
    });
    Connection c;
    c.setDriverName("ora");
    c.open();
    c.executeDirect("ALTER SESSION SET NLS_SORT               = \"BINARY\"");
    // Done before the ASSERT, which returns from the test on failure: the factory refers to the
    // local variable made and must not stay registered after it is gone. The driver itself lives
    // on in c.
    unregisterDriver("Ora");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->statements().size(), 1u);
    EXPECT_THROW(createDriver("nosuch"), EDatabaseError);
}

TEST(ConnectionDrivers, StatementsNeedAnOpenConnection) {
    Connection c;
    c.setName("KalvSvr");
    // A driver is present but open() was never called. The error begins with the connection's
    // name, which tells several connections apart.
    c.setDriver(std::make_unique<FakeDriver>());
    try {
        c.executeDirect("select 1");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "KalvSvr: Connection is not active");
    }
}

} // namespace
