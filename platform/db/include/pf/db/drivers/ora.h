#pragma once
// "Ora" connections: Oracle through its ODBC driver (see odbc.h).
#include <string>
#include <vector>

#include "pf/db/drivers/odbc.h"

namespace pf::db {

// Oracle over its ODBC driver: "Ora" connections. Parameters: `DataSource` or `ODBCDriver` as for
// OdbcDriver; Database is the Oracle net service name (DBQ) when connecting by driver. Errors read
// "[FireDAC][Phys][Ora] ORA-nnnnn: text" like those of a native Oracle client.
class OraOdbcDriver final : public OdbcDriver {
public:
    std::string driverId() const override { return "Ora"; }
    void connect(const ConnectionParams& params) override;
    std::string placeholder(int n, const std::string& name) const override;
    // Oracle keeps savepoints until the transaction ends; there is nothing to release.
    void releaseSavepoint(const std::string&) override {}
    std::vector<ProcInfo> procMetadata(const std::string& name) override;

    // The ODBC connection string for an "Ora" connection; the password masked unless asked for.
    static std::string oracleConnectionString(const ConnectionParams& params, bool revealPassword = false);

protected:
    EServerError makeError(const std::vector<OdbcDiagnostic>& records, bool connectionLost) const override;
    bool meansConnectionLost(const OdbcDiagnostic& record) const override;
    // A PL/SQL unit created with compilation errors (ORA-24344) is an error, as an Oracle client reports it.
    bool warningIsError(const OdbcDiagnostic& record) const override;
};

// The error of an "Ora" connection from the driver's diagnostic records: "[FireDAC][Phys][Ora] ORA-nnnnn: text"
// for the server's errors, "[FireDAC][Phys][Ora] <SQLSTATE>: text" for the driver manager's.
EServerError oracleError(const std::vector<OdbcDiagnostic>& records, bool connectionLost);

// Oracle's argument catalogue (ALL_ARGUMENTS) for a routine name as the data layer writes it: "NAME",
// "SCHEMA.NAME" or "PACKAGE.NAME", "SCHEMA.PACKAGE.NAME". Binds are the upper-case parts.
struct OraArgumentQuery {
    std::string sql;
    std::vector<BindValue> binds;
};
OraArgumentQuery oraArgumentQuery(const std::string& name);
// Routines from the rows of that query, one per owner, package, name and overload.
std::vector<ProcInfo> oraProcInfos(const ResultSet& rows);

// Names of the DBParams.ini keys of [ORACLE] that make "Ora" connections reach a server.
inline constexpr const char* kOraOdbcDsnKey = "OdbcDSN";
inline constexpr const char* kOraOdbcDriverKey = "OdbcDriver";

} // namespace pf::db
