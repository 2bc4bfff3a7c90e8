#pragma once
// PostgreSQL through libpq. Results arrive in text form; dates are read in the session's
// DateStyle as the server reports it (ISO and German), binds go out as text with explicit
// types and dates in ISO form, which the server accepts under any DateStyle.
#include <memory>

#include "pf/db/driver.h"

namespace pf::db {

class PgDriver final : public Driver {
public:
    PgDriver();
    ~PgDriver() override;

    std::string driverId() const override { return "PG"; }
    void connect(const ConnectionParams& params) override;
    void disconnect() override;
    bool connected() const override;

    void executeDirect(const std::string& sql) override;
    ResultSet execute(const std::string& sql, const std::vector<BindValue>& binds) override;
    // Always the extended protocol, which takes one statement only.
    ResultSet executeSingle(const std::string& sql, const std::vector<BindValue>& binds) override;
    // The rows go to the sink straight from libpq's result, without a copy of each row.
    ResultSet stream(const std::string& sql, const std::vector<BindValue>& binds, bool single, RowSink& sink) override;
    // The same, libpq's result kept until it is fed.
    std::unique_ptr<FetchedRows> fetch(const std::string& sql, const std::vector<BindValue>& binds, bool single) override;
    std::unique_ptr<PreparedStatement> prepare(const std::string& sql, const std::vector<SqlType>& types) override;
    std::vector<ColumnInfo> describe(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::vector<ProcInfo> procMetadata(const std::string& name) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    std::string placeholder(int n, const std::string& name) const override;
    std::string quoteLiteral(const std::string& text) const override;
    // A SCRAM-SHA-256 verifier computed by libpq.
    std::string passwordVerifier(const std::string& user, const std::string& password) override;
    bool cancelRunning() override;
    // While onWait is set, statements go out asynchronously and the wait for them calls it.
    bool servesWhileWaiting() const override { return true; }
    std::string serverVersion() override;

    // A COMMIT that the server answers with ROLLBACK (the transaction had failed) raises.
    void commit() override;
    // Each in one round trip.
    void rollbackToAndReleaseSavepoint(const std::string& name) override;
    void beginWith(const std::string& savepoint, const std::string& statements) override;
    std::optional<bool> serverInTransaction() const override;
    bool transactionAborted() const override;

    // The session's DateStyle as last reported by the server ("ISO, MDY", "German, DMY", ...).
    std::string dateStyle() const;

    struct Impl; // the libpq side, opaque here

private:
    std::unique_ptr<Impl> d;
};

// The ISO form of a date, time or timestamp printed by PostgreSQL under `dateStyle`;
// raises EDatabaseError for a style other than ISO or German, or text that does not fit.
std::string pgDateTimeToIso(const std::string& text, SqlType type, const std::string& dateStyle);

} // namespace pf::db
