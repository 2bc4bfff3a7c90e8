#pragma once
// A recording driver for tests: it keeps every statement text with its binds and answers from
// a script (rows or a server error in the Oracle text form). It plays the Oracle server in
// tests, where no Oracle client is available.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pf/db/driver.h"
#include "pf/db/servererrors.h"

namespace pf::db {

struct FakeStatement {
    std::string sql;
    std::vector<BindValue> binds;
    bool single = false; // sent through executeSingle(): one statement only
};

class FakeDriver final : public Driver {
public:
    explicit FakeDriver(std::string driverId = "Fake");
    ~FakeDriver() override;

    // --- script. Patterns are ECMAScript regular expressions searched in the statement text,
    // ignoring case (a pattern of plain words is searched as text); the rule added last wins. `times` < 0: the rule stays; otherwise it answers
    // that many statements and is then dropped.
    void answer(const std::string& pattern, ResultSet rows, int times = -1);
    void fail(const std::string& pattern, std::int32_t oraCode, const std::string& text, int times = -1);
    void fail(const std::string& pattern, const EServerError& error, int times = -1);
    void failConnect(std::int32_t oraCode, const std::string& text);
    void setProcMetadata(const std::string& name, std::vector<ProcInfo> overloads);
    void setPrimaryKey(const std::string& table, std::vector<std::string> columns);
    void setServerVersion(std::string version) { version_ = std::move(version); }
    // The next call fails as a lost connection does, and the driver is disconnected from then on.
    void loseConnection();

    // --- record
    const std::vector<FakeStatement>& log() const { return log_; }
    std::vector<std::string> statements() const;
    void clearLog() { log_.clear(); }
    const ConnectionParams& lastConnectParams() const { return params_; }

    // --- Driver
    std::string driverId() const override { return id_; }
    void connect(const ConnectionParams& params) override;
    void disconnect() override;
    bool connected() const override { return connected_ && !lost_; }
    void executeDirect(const std::string& sql) override;
    ResultSet execute(const std::string& sql, const std::vector<BindValue>& binds) override;
    ResultSet executeSingle(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::vector<ColumnInfo> describe(const std::string& sql, const std::vector<BindValue>& binds) override;
    std::vector<ProcInfo> procMetadata(const std::string& name) override;
    std::vector<std::string> primaryKey(const std::string& table) override;
    std::string placeholder(int n, const std::string& name) const override;
    std::string serverVersion() override;

private:
    struct Rule;
    static void setPattern(Rule& r, const std::string& pattern);
    ResultSet respond(const std::string& sql, const std::vector<BindValue>& binds, bool record, bool single = false);
    void checkLive() const;

    std::string id_;
    std::vector<std::shared_ptr<Rule>> rules_;
    std::vector<FakeStatement> log_;
    std::map<std::string, std::vector<ProcInfo>> procs_;
    std::map<std::string, std::vector<std::string>> keys_;
    ConnectionParams params_;
    std::string version_ = "Fake 1.0";
    std::unique_ptr<EServerError> connectError_;
    bool connected_ = false;
    mutable bool lost_ = false;
    mutable bool losing_ = false;
};

} // namespace pf::db
