#pragma once
// SQLite 3: a file database or, with an empty Database parameter or ":memory:", an in-memory one.
#include <memory>

#include "pf/db/driver.h"

namespace pf::db {

class SqliteDriver final : public Driver {
public:
    SqliteDriver();
    ~SqliteDriver() override;

    std::string driverId() const override { return "SQLite"; }
    void connect(const ConnectionParams& params) override;
    void disconnect() override;
    bool connected() const override;

    void executeDirect(const std::string& sql) override;
    ResultSet execute(const std::string& sql, const std::vector<BindValue>& binds) override;
    // Refuses a text with a statement after the first one; execute() would silently run the
    // first only.
    ResultSet executeSingle(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::vector<ColumnInfo> describe(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::vector<ProcInfo> procMetadata(const std::string& name) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    std::string placeholder(int n, const std::string& name) const override;
    std::string serverVersion() override;

    // The Oracle-flavoured dialect of local SQL: NVL, TO_DATE, TO_TIMESTAMP, TRUNC, Unicode
    // UPPER and LOWER, and a case-sensitive LIKE.
    void enableOracleFunctions();

private:
    ResultSet run(const std::string& sql, const std::vector<BindValue>& binds, bool single);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pf::db
