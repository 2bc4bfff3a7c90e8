// Connection strings of the ODBC drivers and the refusal of an "Ora" connection that names no ODBC source.
#include <gtest/gtest.h>

#include "pf/db/connection.h"
#include "pf/db/drivers/odbc.h"
#include "pf/db/drivers/ora.h"

using namespace pf::db;

// Builds each string twice from the same parameters, once for display and once with the real
// password. The order of the entries is part of the expectation, since whole strings are compared.
TEST(OdbcParams, ConnectionStringsMaskThePasswordUnlessAskedFor) {
    const struct {
        ConnectionParams params;
        bool ora;
        // The mask is five asterisks whatever the password's length, so it gives no hint of it. In
        // the revealed form, a value holding a semicolon or closing brace is wrapped in braces and
        // its closing brace doubled: pa;ss} becomes {pa;ss}}}. Without that the semicolon would
        // end the entry early. When no password is given, PWD is left out of both forms.
        std::string masked, revealed;
    } cases[] = {
        {{{"DataSource", "kvz"}, {"User_Name", "postgres"}, {"Password", "pa;ss}"}},
         false,
         "DSN=kvz;UID=postgres;PWD=*****;",
         "DSN=kvz;UID=postgres;PWD={pa;ss}}};"},
        {{{"ODBCDriver", "PostgreSQL Unicode"}, {"Server", "db1"}, {"Port", "5433"}, {"Database", "erp"},
          {"User_Name", "u"}, {"Password", "p"}, {"ODBCAdvanced", "Protocol=7.4-0"}},
         false,
         "DRIVER=PostgreSQL Unicode;SERVER=db1;PORT=5433;DATABASE=erp;UID=u;PWD=*****;Protocol=7.4-0;",
         "DRIVER=PostgreSQL Unicode;SERVER=db1;PORT=5433;DATABASE=erp;UID=u;PWD=p;Protocol=7.4-0;"},
        // By driver, Oracle's net service name comes from Database; a data source keeps its own.
        {{{"ODBCDriver", "Oracle 21 ODBC driver"}, {"Database", "//ora1:1521/KALV"}, {"User_Name", "SYSTEM"},
          {"Password", "x"}},
         true,
         "DRIVER=Oracle 21 ODBC driver;UID=SYSTEM;PWD=*****;DBQ=//ora1:1521/KALV;",
         "DRIVER=Oracle 21 ODBC driver;UID=SYSTEM;PWD=x;DBQ=//ora1:1521/KALV;"},
        {{{"DataSource", "KALV_ORA"}, {"ODBCDriver", "Oracle 21 ODBC driver"}, {"Database", "KalvDB2"}, {"User_Name", "SYSTEM"}},
         true,
         "DSN=KALV_ORA;UID=SYSTEM;",
         "DSN=KALV_ORA;UID=SYSTEM;"},
    };
    for (const auto& c : cases) {
        auto text = [&](bool reveal) {
            // The two builders place Database differently: the general one writes DATABASE before
            // the credentials, the Oracle one writes DBQ after them. With a DataSource present,
            // the Oracle string carries neither the driver nor the database, even if both are set.
            return c.ora ? OraOdbcDriver::oracleConnectionString(c.params, reveal)
                         : OdbcDriver::connectionString(c.params, reveal);
        };
        EXPECT_EQ(text(false), c.masked);
        EXPECT_EQ(text(true), c.revealed);
    }
}

// Database, user and password are all supplied here, yet they are not enough: without a data
// source or a driver, open() must throw before anything is connected.
TEST(OdbcParams, ConnectionsThatNameNoOdbcSourceAreRefusedWithTheSettingToMake) {
    const struct {
        const char* driverId;
        std::string message;
    } cases[] = {
        {"Ora", "[FireDAC][Phys][Ora] No Oracle client is configured: set OdbcDSN (an ODBC data source) or OdbcDriver "
                "(an ODBC driver) in section [ORACLE] of DBParams.ini"},
        {"Odbc", "[FireDAC][Phys][ODBC] Neither an ODBC data source (DataSource) nor an ODBC driver (ODBCDriver) is named"},
    };
    for (const auto& c : cases) {
        Connection conn;
        conn.setParams({{"DriverID", c.driverId}, {"Database", "KalvDB2"}, {"User_Name", "SYSTEM"}, {"Password", "s"}});
        try {
            conn.open();
            // FAIL() returns from the test at once, so an unexpected connection also skips the
            // remaining driver.
            FAIL() << c.driverId << " connected";
        } catch (const EServerError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.kind(), ekConnection);
        }
        EXPECT_FALSE(conn.connected());
    }
}

// The number of dotted parts decides the filter. One part is a standalone routine in the current
// schema. Two parts are ambiguous, either owner.routine or package.routine, so both readings are
// joined with OR and the qualifier is bound twice. Three parts are owner, package and routine.
// Names are bound in upper case.
TEST(OdbcParams, OracleArgumentCatalogueQueryFollowsTheNameParts) {
    const struct {
        std::string name;
        std::string condition;
        std::vector<std::string> binds;
    } cases[] = {
        {"prc_load_pas", "PACKAGE_NAME IS NULL AND OWNER = SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')", {"PRC_LOAD_PAS"}},
        {"Pkg_Decode.DoDecode",
         "((PACKAGE_NAME IS NULL AND OWNER = ?) OR (PACKAGE_NAME = ? AND OWNER = SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')))",
         {"DODECODE", "PKG_DECODE", "PKG_DECODE"}},
        {"src.pkg_kv_val.set_val", "PACKAGE_NAME = ? AND OWNER = ?", {"SET_VAL", "PKG_KV_VAL", "SRC"}},
    };
    for (const auto& c : cases) {
        OraArgumentQuery q = oraArgumentQuery(c.name);
        // OBJECT_NAME has the first placeholder, so the routine name leads the binds in every
        // case, followed by those of the condition. OVERLOAD is text in Oracle's catalogue;
        // TO_NUMBER makes overload 10 sort after 2.
        EXPECT_EQ(q.sql, "SELECT OWNER, PACKAGE_NAME, OBJECT_NAME, OVERLOAD, ARGUMENT_NAME, POSITION, IN_OUT, DATA_TYPE "
                         "FROM ALL_ARGUMENTS WHERE DATA_LEVEL = 0 AND OBJECT_NAME = ? AND " +
                             c.condition + " ORDER BY OWNER, PACKAGE_NAME, TO_NUMBER(OVERLOAD), SEQUENCE");
        std::vector<std::string> binds;
        for (const auto& b : q.binds) binds.push_back(*b.value);
        EXPECT_EQ(binds, c.binds) << c.name;
    }
}

TEST(OdbcParams, OracleRoutinesFromTheArgumentCatalogue) {
    // Builds one catalogue row with its cells in the column order of the SELECT above; the owner
    // is fixed to SRC. A null pointer becomes an empty cell, standing for SQL NULL.
    auto row = [](const char* pkg, const char* obj, const char* overload, const char* arg, const char* pos,
                  const char* inOut, const char* type) {
        auto cell = [](const char* v) { return v ? Cell(v) : Cell(); };
        return std::vector<Cell>{Cell("SRC"), cell(pkg), cell(obj), cell(overload), cell(arg), cell(pos), cell(inOut), cell(type)};
    };
    ResultSet rs;
    rs.rows = {
        row("PKG_DECODE", "DODECODE", nullptr, nullptr, "0", "OUT", "VARCHAR2"),
        row("PKG_DECODE", "DODECODE", nullptr, "A", "1", "IN", "NUMBER"),
        row("PKG_DECODE", "DODECODE", nullptr, "B", "2", "IN/OUT", "VARCHAR2"),
        row(nullptr, "PRC_NOARGS", nullptr, nullptr, "1", "IN", nullptr),
        row("P", "F", "1", "X", "1", "IN", "DATE"),
        row("P", "F", "2", "X", "1", "IN", "CLOB"),
        row("P", "F", "2", "Y", "2", "OUT", "BLOB"),
    };
    std::vector<ProcInfo> infos = oraProcInfos(rs);
    // Seven rows fold into four routines: three rows for DODECODE, one for PRC_NOARGS, one for
    // overload 1 of P.F and two for overload 2.
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[0].schema, "SRC");
    EXPECT_EQ(infos[0].name, "PKG_DECODE.DODECODE");
    EXPECT_TRUE(infos[0].isFunction);
    EXPECT_TRUE(infos[0].hasResultArg);
    // The unnamed row at position 0 is the function's return value. It is kept as the first
    // argument, so two parameters give three entries.
    ASSERT_EQ(infos[0].args.size(), 3u);
    EXPECT_EQ(infos[0].args[0].mode, ArgMode::Result);
    EXPECT_EQ(infos[0].args[0].type, SqlType::String);
    EXPECT_EQ(infos[0].args[1].name, "A");
    EXPECT_EQ(infos[0].args[1].type, SqlType::Numeric);
    EXPECT_EQ(infos[0].args[2].mode, ArgMode::InOut);
    EXPECT_EQ(infos[1].name, "PRC_NOARGS");
    EXPECT_FALSE(infos[1].isFunction);
    // A routine without parameters still has one row, with neither argument name nor type. It must
    // yield the routine but no argument.
    EXPECT_TRUE(infos[1].args.empty());
    EXPECT_EQ(infos[2].args.size(), 1u); // overload 1
    EXPECT_EQ(infos[2].args[0].type, SqlType::DateTime);
    ASSERT_EQ(infos[3].args.size(), 2u); // overload 2
    EXPECT_EQ(infos[3].args[1].mode, ArgMode::Out);
    EXPECT_EQ(infos[3].args[1].type, SqlType::Blob);
}

// The bracketed driver prefixes are replaced by the library's own tag, while the text after them
// is kept whole, including the second line of ORA-20999. A record with native code 0 and no ORA-
// number gets its SQLSTATE in front instead, as with IM002.
TEST(OdbcParams, OracleDiagnosticsBecomeTheTaggedOracleErrors) {
    const struct {
        OdbcDiagnostic record;
        // Passed as the second argument of oracleError; both cases that set it expect
        // ekConnection.
        bool lost;
        std::string what;
        ServerErrorKind kind;
        std::int32_t code;
    } cases[] = {
        {{"42S02", 942, "[Oracle][ODBC][Ora]ORA-00942: table or view does not exist"}, false,
         "[FireDAC][Phys][Ora] ORA-00942: table or view does not exist", ekObjectNotExists, 942},
        {{"HY000", 20999, "[Oracle][ODBC][Ora]ORA-20999: | Stoc insuficient|\nORA-06512: at line 1"}, false,
         "[FireDAC][Phys][Ora] ORA-20999: | Stoc insuficient|\nORA-06512: at line 1", ekServer, 20999},
        {{"23000", 1, "[Oracle][ODBC][Ora]ORA-00001: unique constraint (SRC.PK_X) violated"}, false,
         "[FireDAC][Phys][Ora] ORA-00001: unique constraint (SRC.PK_X) violated", ekUKViolated, 1},
        {{"08S01", 3113, "[Oracle][ODBC][Ora]ORA-03113: end-of-file on communication channel"}, true,
         "[FireDAC][Phys][Ora] ORA-03113: end-of-file on communication channel", ekConnection, 3113},
        {{"IM002", 0, "[unixODBC][Driver Manager]Data source name not found and no default driver specified"}, true,
         "[FireDAC][Phys][Ora] IM002: Data source name not found and no default driver specified", ekConnection, 0},
    };
    for (const auto& c : cases) {
        EServerError e = oracleError({c.record}, c.lost);
        EXPECT_EQ(std::string(e.what()), c.what);
        EXPECT_EQ(e.kind(), c.kind) << c.what;
        EXPECT_EQ(e.nativeCode(), c.code) << c.what;
        EXPECT_EQ(e.sqlState(), c.record.sqlState) << c.what;
    }
}
