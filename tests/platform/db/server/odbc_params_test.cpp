// Connection strings of the ODBC drivers and the refusal of an "Ora" connection that names no ODBC source.
#include <gtest/gtest.h>

#include "pf/db/connection.h"
#include "pf/db/drivers/odbc.h"

using namespace pf::db;

TEST(OdbcParams, ConnectionStringsMaskThePasswordUnlessAskedFor) {
    const struct {
        ConnectionParams params;
        bool ora;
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
        {{{"DataSource", "KALV_ORA"}, {"Database", "KalvDB2"}, {"User_Name", "SYSTEM"}},
         true,
         "DSN=KALV_ORA;UID=SYSTEM;",
         "DSN=KALV_ORA;UID=SYSTEM;"},
    };
    for (const auto& c : cases) {
        auto text = [&](bool reveal) {
            return c.ora ? OraOdbcDriver::oracleConnectionString(c.params, reveal)
                         : OdbcDriver::connectionString(c.params, reveal);
        };
        EXPECT_EQ(text(false), c.masked);
        EXPECT_EQ(text(true), c.revealed);
    }
}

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
            FAIL() << c.driverId << " connected";
        } catch (const EServerError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.kind(), ekConnection);
        }
        EXPECT_FALSE(conn.connected());
    }
}
