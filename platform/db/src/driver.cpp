/*
 * Holds the connection parameters, the default behaviour of Driver and the registry from which
 * drivers are created. ConnectionParams is an ordered list of pairs whose names compare without
 * regard to case. The Driver defaults build streaming, fetching and preparing on execute and
 * executeSingle, so a driver that can only run whole statements still offers them. createDriver
 * asks the mutex-guarded registry first and then falls back to the built-in ids.
 */
#include "pf/db/driver.h"
#include "text_case.h"

#include <map>
#include <mutex>

#include "pf/db/drivers/fake.h"
#include "pf/db/drivers/odbc.h"
#include "pf/db/drivers/ora.h"
#include "pf/db/drivers/pg.h"
#include "pf/db/drivers/sqlite.h"
#include "pf/db/servererrors.h"

namespace pf::db {
namespace {

using text_case::lower;

using text_case::sameText;

struct Registry {
    std::mutex mutex;
    std::map<std::string, DriverFactory> factories; // by lower-case id
};

Registry& registry() {
    // Built on first use, so a driver may register itself from a static initialiser in another
    // source file.
    static Registry r;
    return r;
}

} // namespace

ConnectionParams::ConnectionParams(std::initializer_list<std::pair<std::string, std::string>> items) {
    // Going through set() means that a repeated name keeps its first place and takes the last
    // value.
    for (const auto& [n, v] : items) set(n, v);
}

std::string ConnectionParams::value(const std::string& name) const {
    for (const auto& [n, v] : items_)
        if (sameText(n, name)) return v;
    return {};
}

bool ConnectionParams::has(const std::string& name) const {
    for (const auto& item : items_)
        if (sameText(item.first, name)) return true;
    return false;
}

void ConnectionParams::set(const std::string& name, const std::string& value) {
    for (auto& item : items_)
        if (sameText(item.first, name)) {
            item.second = value;
            return;
        }
    items_.emplace_back(name, value);
}

void ConnectionParams::remove(const std::string& name) {
    std::erase_if(items_, [&](const auto& item) { return sameText(item.first, name); });
}

std::string ConnectionParams::text(bool revealSecrets) const {
    std::string out;
    for (const auto& [n, v] : items_) {
        out += n;
        out += '=';
        // An empty password is shown as empty rather than masked, so a reader can tell that none
        // was given.
        out += (!revealSecrets && sameText(n, kParamPassword) && !v.empty()) ? std::string("*****") : v;
        out += '\n';
    }
    return out;
}

void ConnectionParams::setText(const std::string& lines) {
    items_.clear();
    std::size_t at = 0;
    while (at <= lines.size()) {
        std::size_t nl = lines.find('\n', at);
        std::string line = lines.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        // Accepts lines ending in CR LF, where the split at the line feed leaves the carriage
        // return behind.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t eq = line.find('=');
        // Splits at the first '=' only, so "a=b=c" gives the name "a" and the value "b=c". A line
        // without '=' becomes a name with an empty value.
        if (!line.empty()) set(eq == std::string::npos ? line : line.substr(0, eq),
                               eq == std::string::npos ? std::string() : line.substr(eq + 1));
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
}

std::string Driver::quoteLiteral(const std::string& text) const {
    std::string out = "'";
    for (char c : text) {
        // Doubles each single quote, so O'Brien becomes 'O''Brien'.
        if (c == '\'') out += '\'';
        out += c;
    }
    return out + "'";
}

ResultSet Driver::executeSingle(const std::string& sql, const std::vector<BindValue>& binds) {
    return execute(sql, binds);
}

ResultSet Driver::stream(const std::string& sql, const std::vector<BindValue>& binds, bool single, RowSink& sink) {
    ResultSet rs = single ? executeSingle(sql, binds) : execute(sql, binds);
    feedRows(rs, sink);
    // feedRows has emptied the rows, so the caller gets only the columns and the affected count.
    return rs;
}

namespace {
// The statement has already run when this object is built; feed() only hands out the rows. It
// moves the result away, so it is meant for one call.
class WholeResult final : public FetchedRows {
public:
    explicit WholeResult(ResultSet rs) : rs_(std::move(rs)) {}
    ResultSet feed(RowSink& sink) override {
        feedRows(rs_, sink);
        return std::move(rs_);
    }

private:
    ResultSet rs_;
};
} // namespace

std::unique_ptr<FetchedRows> Driver::fetch(const std::string& sql, const std::vector<BindValue>& binds, bool single) {
    return std::make_unique<WholeResult>(single ? executeSingle(sql, binds) : execute(sql, binds));
}

void Driver::rollbackToAndReleaseSavepoint(const std::string& name) {
    // Rolling back to a savepoint keeps the savepoint in place, so it has to be released as a
    // second step.
    rollbackToSavepoint(name);
    releaseSavepoint(name);
}

void Driver::beginWith(const std::string& savepoint, const std::string& statements) {
    if (savepoint.empty()) startTransaction();
    else setSavepoint(savepoint);
    if (statements.empty()) return;
    try {
        executeDirect(statements);
    } catch (...) {
        // A failed start leaves no transaction or savepoint of its own behind.
        try {
            if (savepoint.empty()) rollback();
            else rollbackToAndReleaseSavepoint(savepoint);
        } catch (...) {
        }
        // Rethrows the error of the statements; an error during the clean-up above is swallowed so
        // that it cannot hide the cause.
        throw;
    }
}

void feedRows(ResultSet& rs, RowSink& sink) {
    sink.columns(rs.columns);
    // The references point into the current row's cells and are valid only during sink.row. A null
    // cell becomes an empty CellRef.
    std::vector<CellRef> refs(rs.columns.size());
    for (auto& row : rs.rows) {
        for (std::size_t c = 0; c < refs.size(); ++c)
            refs[c] = row[c] ? CellRef{row[c]->data(), row[c]->size()} : CellRef{};
        sink.row(refs.data());
        // Swapping with an empty vector frees the row's memory right after its use; clear() would
        // keep the capacity.
        std::vector<Cell>().swap(row);
    }
    rs.rows.clear();
}

std::string Driver::passwordVerifier(const std::string&, const std::string&) { return {}; }

namespace {
class UnpreparedStatement final : public PreparedStatement {
public:
    UnpreparedStatement(Driver& d, std::string sql) : driver_(d), sql_(std::move(sql)) {}
    ResultSet execute(const std::vector<BindValue>& binds) override { return driver_.execute(sql_, binds); }

private:
    // Only a reference is held, so the driver must outlive the statement.
    Driver& driver_;
    std::string sql_;
};
} // namespace

std::unique_ptr<PreparedStatement> Driver::prepare(const std::string& sql, const std::vector<SqlType>&) {
    return std::make_unique<UnpreparedStatement>(*this, sql);
}

void registerDriver(const std::string& driverId, DriverFactory factory) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Registering the same id again, in whatever case, replaces the earlier factory.
    r.factories[lower(driverId)] = std::move(factory);
}

void unregisterDriver(const std::string& driverId) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories.erase(lower(driverId));
}

std::unique_ptr<Driver> createDriver(const std::string& driverId) {
    std::string id = lower(driverId);
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find(id);
        // Checked before the built-in ids, so a registered factory can take the place of "pg" or
        // "sqlite". The factory runs under the lock and must not call back into the registry,
        // whose mutex is not recursive.
        if (it != r.factories.end()) return it->second();
    }
    if (id == "pg") return std::make_unique<PgDriver>();
    if (id == "sqlite") return std::make_unique<SqliteDriver>();
    if (id == "fake") return std::make_unique<FakeDriver>();
    if (id == "odbc") return std::make_unique<OdbcDriver>();
    if (id == "ora") return std::make_unique<OraOdbcDriver>();
    throw EDatabaseError("Driver ID \"" + driverId + "\" is not registered");
}

} // namespace pf::db
