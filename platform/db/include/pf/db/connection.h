#pragma once
// A connection to a database server through a driver chosen by the DriverID parameter.
// No transaction is ever started implicitly: outside startTransaction() every statement runs
// in the server's autocommit. Transactions nest through savepoints. A lost connection is
// reported and stays lost: there is no automatic reconnect.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pf/db/driver.h"
#include "pf/db/servererrors.h"
#include "pf/rtl/component.h"
#include "pf/rtl/events.h"

namespace pf::rtl {
class Value;
}

namespace pf::db {

class Params;
class RoutineCache;

enum TxIsolation { xiUnspecified, xiDirtyRead, xiReadCommitted, xiRepeatableRead, xiSnapshot, xiSerializible };
enum CmdExecMode { amBlocking, amNonBlocking, amCancelDialog, amAsync };

// Kept and readable for callers that set them; they change nothing (see the class comment).
struct TxOptions {
    bool autoCommit = true;
    bool autoStart = true;
    bool autoStop = true;
    TxIsolation isolation = xiReadCommitted;
};

// Kept and readable; texts are never macro- or escape-expanded.
struct ResourceOptions {
    bool escapeExpand = true;
    bool macroCreate = true;
    bool macroExpand = true;
    CmdExecMode cmdExecMode = amBlocking;
};

class Connection : public rtl::Component {
public:
    explicit Connection(rtl::Component* owner = nullptr);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const std::string& connectionDefName() const { return connectionDefName_; }
    void setConnectionDefName(std::string n) { connectionDefName_ = std::move(n); }
    bool loginPrompt() const { return loginPrompt_; }
    void setLoginPrompt(bool v) { loginPrompt_ = v; }

    ConnectionParams& params() { return params_; }
    const ConnectionParams& params() const { return params_; }
    void setParams(const ConnectionParams& p) { params_ = p; }
    std::string driverName() const { return params_.value(kParamDriverID); }
    void setDriverName(const std::string& id) { params_.set(kParamDriverID, id); }

    TxOptions& txOptions() { return txOptions_; }
    ResourceOptions& resourceOptions() { return resourceOptions_; }

    // A driver to use instead of the one DriverID names (tests hand in a FakeDriver).
    void setDriver(std::unique_ptr<Driver> driver);
    // The driver, created from DriverID on first use.
    Driver& driver();

    bool connected() const;
    virtual void setConnected(bool value);
    void open() { setConnected(true); }
    void close() { setConnected(false); }

    // --- transactions: depth 0 -> 1 BEGIN; deeper SAVEPOINT pf_sp<depth>. commit/rollback
    // at depth 0 do nothing; at depth > 1 they release / roll back to the savepoint.
    void startTransaction();
    // startTransaction() with `statements` (settings of the new transaction or savepoint) run inside it at once, in
    // the same round trip where the driver can; when they fail the transaction or savepoint is gone again.
    void startTransactionWith(const std::string& statements);
    void commit();
    void rollback();
    bool inTransaction() const { return depth_ > 0; }
    int transactionDepth() const { return depth_; }

    // One text sent as written (no parameter or macro parsing), on the simple query protocol.
    // A text that itself begins or ends a transaction (BEGIN, COMMIT) moves the depth along
    // when the driver can tell the server's transaction state.
    void executeDirect(const std::string& sql);
    // A statement with ":name" parameters taken from `params` by name; returns the rows affected.
    std::int64_t execSQL(const std::string& sql, const Params& params);
    std::int64_t execSQL(const std::string& sql);
    // First column of the first row; Null when there is no row.
    rtl::Value execScalar(const std::string& sql);
    rtl::Value execScalar(const std::string& sql, const Params& params);
    // Runs a statement with ":name" parameters; the rows come back in driver form.
    ResultSet executeWithParams(const std::string& sql, const Params& params);
    // Exactly one statement with ":name" parameters (Driver::executeSingle): a text holding a
    // second statement is refused. The way for every text built with outside values.
    ResultSet executeSingle(const std::string& sql, const Params& params);
    ResultSet executeSingle(const std::string& sql);
    // The driver's client-side form of a password for `user` (empty when it has none).
    std::string passwordVerifier(const std::string& user, const std::string& password);
    // Asks the server to stop the running statement; safe from another thread.
    bool cancelRunning();
    // While a call of this session runs on a worker, the thread that waits for it (and serves its window meanwhile)
    // must not start another: the session answers one call at a time. Every call made from `waiter` raises until
    // this is set back to a default id.
    void refuseCallsFrom(std::thread::id waiter) { refusedThread_ = waiter; }

    std::string serverVersion();

    // The locale of the order the server gives this session's texts ("ro_RO.UTF-8"), by which rows read from it are
    // compared on the client; empty: byte order.
    const std::string& textCollation() const { return textCollation_; }
    void setTextCollation(std::string locale) { textCollation_ = std::move(locale); }

    // The routines and prepared calls of this server session (see RoutineCache); emptied when the session
    // ends or a text run here may change routines.
    RoutineCache& routineCache() { return *routines_; }

    // Server notices (RAISE NOTICE and the like); ignored when unassigned.
    rtl::Event<Connection*, const ServerNotice&> onNotice;

    // Runs a driver call: raises when not connected; after a connection loss marks the
    // connection closed and drops the transaction depth, then lets the error through.
    template <class F>
    auto guarded(F&& call) -> decltype(call(std::declval<Driver&>()));

protected:
    virtual void doConnect();
    virtual void doDisconnect();

private:
    void checkConnected();
    void afterFailure();

    std::string connectionDefName_;
    std::string textCollation_;
    bool loginPrompt_ = false;
    ConnectionParams params_;
    TxOptions txOptions_;
    ResourceOptions resourceOptions_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<RoutineCache> routines_; // after the driver: its statements go while the driver still lives
    bool connected_ = false;
    int depth_ = 0;
    std::atomic<std::thread::id> refusedThread_{};
};

template <class F>
auto Connection::guarded(F&& call) -> decltype(call(std::declval<Driver&>())) {
    checkConnected();
    try {
        return call(*driver_);
    } catch (...) {
        afterFailure();
        throw;
    }
}

} // namespace pf::db
