/*
 * Owns a database driver and runs statements on it, while keeping count of nested transactions.
 * depth_ is 0 outside a transaction, 1 inside a real one, and higher levels are savepoints named
 * after their depth. connected_ records that a connection was made, whereas connected() also asks
 * the driver, so a lost server shows up as a difference between the two. The routine cache is
 * emptied whenever the session changes or a statement may alter routines.
 */
#include "pf/db/connection.h"

#include "pf/db/errors.h"
#include "pf/db/params.h"
#include "pf/db/routinecache.h"
#include "pf/db/servererrors.h"

namespace pf::db {

Connection::Connection(rtl::Component* owner)
    : rtl::Component(owner), routines_(std::make_unique<RoutineCache>()) {}

Connection::~Connection() {
    routines_->clear();
    // An exception leaving a destructor would end the program, so a failing disconnect is
    // swallowed.
    try {
        if (driver_) driver_->disconnect();
    } catch (...) {
    }
}

void Connection::setDriver(std::unique_ptr<Driver> driver) {
    if (connected_) setConnected(false);
    routines_->clear();
    driver_ = std::move(driver);
}

// The driver is created on first use from driverName() and kept until setDriver replaces it.
Driver& Connection::driver() {
    if (!driver_) driver_ = createDriver(driverName());
    return *driver_;
}

bool Connection::connected() const { return connected_ && driver_ && driver_->connected(); }

void Connection::setConnected(bool value) {
    if (value == connected()) {
        if (!value && connected_) doDisconnect(); // closing a lost connection frees it
        return;
    }
    if (value) doConnect();
    else doDisconnect();
}

void Connection::doConnect() {
    routines_->clear();
    Driver& drv = driver();
    // Set before connecting, so that notices sent during the login are delivered too.
    drv.onNotice = [this](const ServerNotice& n) { onNotice(this, n); };
    depth_ = 0;
    drv.connect(params_);
    // Reached only when connect did not throw; a failed attempt leaves the flag false.
    connected_ = true;
}

void Connection::doDisconnect() {
    routines_->clear();
    connected_ = false;
    depth_ = 0;
    if (driver_) driver_->disconnect();
}

void Connection::checkConnected() {
    // A default thread id means no thread is refused. Otherwise only the thread stored there gets
    // this error.
    if (const std::thread::id t = refusedThread_.load(); t != std::thread::id() && t == std::this_thread::get_id())
        throw EDatabaseError(
            databaseErrorText("The connection is busy with a statement that is still running", name()));
    if (connected()) return;
    if (connected_) { // the driver lost its server since the last call
        connected_ = false;
        depth_ = 0;
    }
    throw EDatabaseError(name().empty() ? std::string("Connection is not active") : name() + ": Connection is not active");
}

// Resets the bookkeeping only if the driver has lost its server; after an ordinary SQL error the
// transaction depth must stay as it was.
void Connection::afterFailure() {
    if (driver_ && !driver_->connected()) {
        routines_->clear();
        connected_ = false;
        depth_ = 0;
    }
}

// The first call begins a transaction, the second sets pf_sp2 and the third pf_sp3. depth_ is
// raised only after the server has accepted, so a failure leaves the count right.
void Connection::startTransaction() {
    guarded([&](Driver& d) {
        if (depth_ == 0) d.startTransaction();
        else d.setSavepoint("pf_sp" + std::to_string(depth_ + 1));
    });
    ++depth_;
}

void Connection::startTransactionWith(const std::string& statements) {
    const std::string savepoint = depth_ == 0 ? std::string() : "pf_sp" + std::to_string(depth_ + 1);
    guarded([&](Driver& d) { d.beginWith(savepoint, statements); });
    ++depth_;
}

void Connection::commit() {
    if (depth_ == 0) return;
    if (depth_ == 1) {
        // Whatever the outcome, the transaction block is over once COMMIT has been answered.
        try {
            guarded([&](Driver& d) { d.commit(); });
        } catch (...) {
            // With the connection lost, the depth is left to the code that handles the loss.
            if (connected()) depth_ = 0;
            throw;
        }
        depth_ = 0;
        return;
    }
    // The name matches the one startTransaction built: at depth 2 this releases pf_sp2 and returns
    // to depth 1.
    guarded([&](Driver& d) { d.releaseSavepoint("pf_sp" + std::to_string(depth_)); });
    --depth_;
}

void Connection::rollback() {
    if (depth_ == 0) return;
    if (!connected()) {
        // The loss was reported by the statement that met it; the server has dropped the
        // transaction with the session, so a rollback in a cleanup path has nothing to undo.
        depth_ = 0;
        connected_ = false;
        return;
    }
    if (depth_ == 1) {
        try {
            guarded([&](Driver& d) { d.rollback(); });
        } catch (...) {
            if (connected()) depth_ = 0;
            throw;
        }
        depth_ = 0;
        return;
    }
    std::string sp = "pf_sp" + std::to_string(depth_);
    guarded([&](Driver& d) { d.rollbackToAndReleaseSavepoint(sp); });
    --depth_;
}

void Connection::executeDirect(const std::string& sql) {
    if (RoutineCache::changesRoutines(sql)) routines_->clear();
    guarded([&](Driver& d) { d.executeDirect(sql); });
    // The text may itself contain BEGIN or COMMIT, so depth_ is brought into line with the server
    // when the driver can tell. An open transaction found at depth 0 becomes 1; a closed one
    // resets any depth to 0.
    if (std::optional<bool> inTx = driver_->serverInTransaction()) {
        if (!*inTx) depth_ = 0;
        else if (depth_ == 0) depth_ = 1;
    }
}

ResultSet Connection::executeWithParams(const std::string& sql, const Params& params) {
    if (RoutineCache::changesRoutines(sql)) routines_->clear();
    return guarded([&](Driver& d) {
        ParsedSql parsed = parseSqlParams(sql);
        std::vector<BindValue> binds;
        // Values are bound in the order of the parsed names, and an unset name fails in
        // paramByName before anything is sent. Placeholders count from 1 while i counts from 0.
        for (const auto& name : parsed.names) binds.push_back(params.paramByName(name).bindValue());
        std::string text = substituteSqlParams(sql, parsed, [&](int i, const std::string& n) { return d.placeholder(i + 1, n); });
        return d.execute(text, binds);
    });
}

ResultSet Connection::executeSingle(const std::string& sql, const Params& params) {
    ResultSet rs = guarded([&](Driver& d) {
        ParsedSql parsed = parseSqlParams(sql);
        std::vector<BindValue> binds;
        for (const auto& name : parsed.names) binds.push_back(params.paramByName(name).bindValue());
        std::string text = substituteSqlParams(sql, parsed, [&](int i, const std::string& n) { return d.placeholder(i + 1, n); });
        return d.executeSingle(text, binds);
    });
    if (std::optional<bool> inTx = driver_->serverInTransaction()) {
        if (!*inTx) depth_ = 0;
        else if (depth_ == 0) depth_ = 1;
    }
    return rs;
}

ResultSet Connection::executeSingle(const std::string& sql) { return executeSingle(sql, Params()); }

std::string Connection::passwordVerifier(const std::string& user, const std::string& password) {
    return guarded([&](Driver& d) { return d.passwordVerifier(user, password); });
}

// Goes straight to the driver without guarded, and answers false when no driver exists yet.
bool Connection::cancelRunning() { return driver_ ? driver_->cancelRunning() : false; }

std::int64_t Connection::execSQL(const std::string& sql, const Params& params) {
    ResultSet rs = executeWithParams(sql, params);
    // A negative count, meaning no count is available, is reported as 0.
    return rs.rowsAffected < 0 ? 0 : rs.rowsAffected;
}

std::int64_t Connection::execSQL(const std::string& sql) { return execSQL(sql, Params()); }

// Returns the first column of the first row; an empty result gives null, just as a NULL cell
// would.
rtl::Value Connection::execScalar(const std::string& sql, const Params& params) {
    ResultSet rs = executeWithParams(sql, params);
    if (rs.rows.empty() || rs.columns.empty()) return rtl::Value::null();
    return valueFromCell(rs.rows[0][0], rs.columns[0].type);
}

rtl::Value Connection::execScalar(const std::string& sql) { return execScalar(sql, Params()); }

std::string Connection::serverVersion() {
    return guarded([&](Driver& d) { return d.serverVersion(); });
}

} // namespace pf::db
