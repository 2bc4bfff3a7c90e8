#pragma once
// Any server through an ODBC driver manager (unixODBC). Character data travels as UTF-16 through
// the wide entry points and is UTF-8 on our side; a value that does not convert is an error.
// Statements use "?" markers; routines are called with the ODBC escape "{? = call name(?, ?)}",
// whose Out, InOut and Result binds come back as the one row of the result.
//
// Connection parameters: `DataSource` (a DSN of odbc.ini) or `ODBCDriver` (a driver of
// odbcinst.ini), then Server, Port, Database, User_Name, Password and `ODBCAdvanced`
// ("key=value;key=value", passed on as written). The password is put into the connection string
// in memory only; every text shown anywhere carries it masked.
#include <memory>
#include <string>

#include "pf/db/driver.h"
#include "pf/db/servererrors.h"

namespace pf::db {

inline constexpr const char* kOdbcErrorTag = "[FireDAC][Phys][ODBC] ";
inline constexpr const char* kParamDataSource = "DataSource";
inline constexpr const char* kParamOdbcDriver = "ODBCDriver";
inline constexpr const char* kParamOdbcAdvanced = "ODBCAdvanced";

// One diagnostic record of the driver manager or the driver.
struct OdbcDiagnostic {
    std::string sqlState;
    std::int32_t nativeCode = 0;
    std::string message; // as the driver gave it, vendor prefixes ("[unixODBC][Driver Manager]") included
};

class OdbcDriver : public Driver {
public:
    OdbcDriver();
    ~OdbcDriver() override;

    std::string driverId() const override { return "Odbc"; }
    void connect(const ConnectionParams& params) override;
    void disconnect() override;
    bool connected() const override;

    void executeDirect(const std::string& sql) override;
    ResultSet execute(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::unique_ptr<PreparedStatement> prepare(const std::string& sql, const std::vector<SqlType>& types) override;
    std::vector<ColumnInfo> describe(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::vector<ProcInfo> procMetadata(const std::string& name) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    std::string placeholder(int n, const std::string& name) const override;
    std::string serverVersion() override;

    // Transactions switch autocommit off for their length; outside one every statement commits.
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    // SQLCancel on the statement being run now (safe from another thread).
    bool cancelRunning() override;
    std::optional<bool> serverInTransaction() const override;

    // The DBMS name the driver reports (SQL_DBMS_NAME), empty when not connected.
    std::string dbmsName() const;

    // The ODBC connection string for these parameters; the password masked unless asked for.
    static std::string connectionString(const ConnectionParams& params, bool revealPassword = false);

    struct Impl; // the ODBC side, opaque here

protected:
    // The exception for a failed call: its diagnostic records (first = main), whether the
    // connection is gone. Subclasses shape texts the way their application expects them.
    virtual EServerError makeError(const std::vector<OdbcDiagnostic>& records, bool connectionLost) const;
    // Whether a diagnostic record says the session is gone (SQLSTATE class 08 and the server's own codes).
    virtual bool meansConnectionLost(const OdbcDiagnostic& record) const;
    // Whether a warning of a call that otherwise succeeded is to be raised as an error.
    virtual bool warningIsError(const OdbcDiagnostic& record) const;
    // Connects with a ready connection string (password included; never shown). From `params`: the
    // password (to scrub it from messages) and LoginTimeout (seconds).
    void connectWith(const std::string& connectionString, const ConnectionParams& params);

private:
    void markKinds(std::vector<ProcInfo>& infos, const std::string& schema, const std::string& name);
    std::unique_ptr<Impl> d;
};

} // namespace pf::db
