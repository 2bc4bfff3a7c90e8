#pragma once
// The driver layer: what a connection asks of a database server, in server-neutral terms.
// Values cross this boundary as text (or raw bytes for binary data); the dataset layer turns
// them into typed field values. Dates and times always travel in ISO form
// ("YYYY-MM-DD", "HH:MM:SS[.ffffff]", "YYYY-MM-DD HH:MM:SS[.ffffff]"), whatever the
// session's own date style is.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf::db {

class PreparedStatement;

// Kind of a column or bound value as the server sees it.
enum class SqlType {
    Unknown,
    String,    // varchar(n), name: size = n characters (0 = unlimited)
    FixedChar, // char(n)
    Memo,      // text, xml, json: unlimited text
    SmallInt,
    Integer,
    LargeInt,
    Float,
    Numeric, // exact decimal: precision and scale (precision 0 = unconstrained)
    Boolean,
    Date,
    Time,
    DateTime,
    Blob,
};

// One value: its text (raw bytes for Blob), or nothing for NULL.
using Cell = std::optional<std::string>;

struct ColumnInfo {
    std::string name;
    SqlType type = SqlType::Unknown;
    int size = 0;
    int precision = 0;
    int scale = 0;
    std::uint32_t serverType = 0; // the server's own type id (PostgreSQL OID), 0 when unknown
};

struct ResultSet {
    std::vector<ColumnInfo> columns;
    std::vector<std::vector<Cell>> rows;
    std::int64_t rowsAffected = -1; // -1 when the statement does not report a count
    std::string commandTag;
};

// One cell of a streamed row: the driver's own bytes (raw bytes for Blob), valid only during RowSink::row.
struct CellRef {
    const char* data = nullptr; // nullptr for NULL
    std::size_t size = 0;
    bool isNull() const { return data == nullptr; }
    std::string_view text() const { return {data, size}; }
};

// Takes a statement's rows one by one as the driver reads them, so a big result is stored without a copy of
// every row in between. columns() comes first, also for a result without rows.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void columns(const std::vector<ColumnInfo>& cols) = 0;
    virtual void row(const CellRef* cells) = 0; // one cell per column
};

// Hands the rows of a result read whole to `sink` (columns first), freeing each row once handed; `rs` keeps its
// columns and counts.
void feedRows(ResultSet& rs, RowSink& sink);

// A statement's result as the server call left it, rows not yet handed on: the call can run on a worker while the
// rows go to their sink later, on the thread that owns it, still without a copy of each row in between.
class FetchedRows {
public:
    virtual ~FetchedRows() = default;
    // Hands every row to `sink` (columns first) once; the result keeps the columns, count and tag.
    virtual ResultSet feed(RowSink& sink) = 0;
};

enum class ArgMode { In, Out, InOut, Result };

struct BindValue {
    SqlType type = SqlType::String;
    Cell value;
    // Drivers that bind routine arguments by direction (ODBC) return the values of Out, InOut and
    // Result binds, in bind order, as the one row of the statement's result.
    ArgMode mode = ArgMode::In;
};

struct ProcArg {
    std::string name;
    ArgMode mode = ArgMode::In;
    SqlType type = SqlType::Unknown;
    std::string serverTypeName;
};

// One routine found in the server catalogue.
struct ProcInfo {
    std::string schema;
    std::string name;
    bool isFunction = true;     // false: a procedure, called with CALL
    bool returnsSet = false;    // rows of a set-returning function become a dataset
    bool hasResultArg = false;  // args[0] is the function's result
    std::vector<ProcArg> args;  // in call order, the result first when present
};

struct ServerNotice {
    std::string severity; // untranslated ("NOTICE", "WARNING", ...)
    std::string message;
    std::string sqlState;
};

// Ordered name=value list of connection parameters. Names compare case-insensitively;
// unknown names are kept and passed on untouched.
class ConnectionParams {
public:
    ConnectionParams() = default;
    ConnectionParams(std::initializer_list<std::pair<std::string, std::string>> items);

    std::string value(const std::string& name) const; // empty when absent
    bool has(const std::string& name) const;
    void set(const std::string& name, const std::string& value);
    void remove(const std::string& name);
    void clear() { items_.clear(); }
    const std::vector<std::pair<std::string, std::string>>& items() const { return items_; }

    // "Name=Value" lines; the password shows as "*****" unless asked for explicitly.
    std::string text(bool revealSecrets = false) const;
    // Reads "Name=Value" lines (the format of text()); blank lines are skipped.
    void setText(const std::string& lines);

    bool operator==(const ConnectionParams&) const = default;

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

// Parameter names understood by every driver.
inline constexpr const char* kParamDriverID = "DriverID";
inline constexpr const char* kParamDatabase = "Database";
inline constexpr const char* kParamServer = "Server";
inline constexpr const char* kParamPort = "Port";
inline constexpr const char* kParamUserName = "User_Name";
inline constexpr const char* kParamPassword = "Password";
inline constexpr const char* kParamApplicationName = "ApplicationName";
inline constexpr const char* kParamCharacterSet = "CharacterSet";

class Driver {
public:
    virtual ~Driver() = default;

    virtual std::string driverId() const = 0;
    virtual void connect(const ConnectionParams& params) = 0;
    virtual void disconnect() = 0;
    virtual bool connected() const = 0;

    // One text, sent as it is (no parameter parsing); several statements allowed.
    virtual void executeDirect(const std::string& sql) = 0;
    // One statement whose parameter markers (see placeholder()) take `binds`; returns its rows.
    // Without binds a driver may also run a script of several statements here.
    virtual ResultSet execute(const std::string& sql, const std::vector<BindValue>& binds) = 0;
    // Exactly one statement, also when it has no parameters: a text holding a second statement
    // is refused before anything of it runs. Texts that carry outside values go this way, so a
    // value that escapes its quotes cannot add a statement. Default: execute().
    virtual ResultSet executeSingle(const std::string& sql, const std::vector<BindValue>& binds);
    // execute() (or executeSingle() when `single`) handing the rows to `sink` instead of the result, which keeps
    // the columns, count and tag only. Default: the rows of the whole result, one by one.
    virtual ResultSet stream(const std::string& sql, const std::vector<BindValue>& binds, bool single, RowSink& sink);
    // stream() in two steps: the server call now, the rows when feed() is called. Default: the whole result read
    // into a ResultSet.
    virtual std::unique_ptr<FetchedRows> fetch(const std::string& sql, const std::vector<BindValue>& binds, bool single);
    // The statement prepared for repeated runs with binds of these types. Default: each run
    // goes through execute().
    virtual std::unique_ptr<PreparedStatement> prepare(const std::string& sql, const std::vector<SqlType>& types);
    // Columns that the statement would return, without running it.
    virtual std::vector<ColumnInfo> describe(const std::string& sql, const std::vector<BindValue>& binds) = 0;

    // Every routine of that name (schema-qualified or not), looked up case-insensitively.
    virtual std::vector<ProcInfo> procMetadata(const std::string& name) = 0;
    // Column names of the table's primary key, in key order; empty when it has none.
    virtual std::vector<std::string> primaryKey(const std::string& table) = 0;

    // Marker of the n-th (1-based) distinct parameter in statement text.
    virtual std::string placeholder(int n, const std::string& name) const = 0;
    virtual std::string quoteLiteral(const std::string& text) const;
    // The form of a password that the server stores for a new or changed login, computed on the
    // client, so that the clear password never travels in a statement (nor reaches the server's
    // statement log). Empty when the driver has no such form.
    virtual std::string passwordVerifier(const std::string& user, const std::string& password);
    // Asks the server to stop the statement running on this connection now; callable from any
    // thread while another thread waits in a call. False when nothing could be sent.
    virtual bool cancelRunning() { return false; }
    virtual std::string serverVersion() = 0;

    // Statements that open, end and nest transactions.
    virtual void startTransaction() { executeDirect("BEGIN"); }
    virtual void commit() { executeDirect("COMMIT"); }
    virtual void rollback() { executeDirect("ROLLBACK"); }
    virtual void setSavepoint(const std::string& name) { executeDirect("SAVEPOINT " + name); }
    virtual void releaseSavepoint(const std::string& name) { executeDirect("RELEASE SAVEPOINT " + name); }
    virtual void rollbackToSavepoint(const std::string& name) { executeDirect("ROLLBACK TO SAVEPOINT " + name); }
    // The savepoint rolled back to and released. Default: the two calls above.
    virtual void rollbackToAndReleaseSavepoint(const std::string& name);
    // startTransaction() or setSavepoint(`savepoint`) when one is named, then `statements` run inside it. Default:
    // the calls one by one; a driver that takes several statements in one text sends them in one round trip.
    virtual void beginWith(const std::string& savepoint, const std::string& statements);

    // Whether the server session is inside a transaction block, when the driver can tell.
    virtual std::optional<bool> serverInTransaction() const { return std::nullopt; }
    // True while the server refuses every statement until the transaction is rolled back
    // (PostgreSQL after an error inside a transaction block).
    virtual bool transactionAborted() const { return false; }

    std::function<void(const ServerNotice&)> onNotice;
    // Whether execute(), executeSingle(), stream() and fetch() wait for the server in a loop of their own that calls
    // onWait, so the calling thread can go on serving its window without a worker.
    virtual bool servesWhileWaiting() const { return false; }
    // Called on the calling thread every 10 ms while such a call waits for its server (once at most per step, also
    // while rows keep arriving); cancelRunning() may be called from it. It must not call this driver.
    std::function<void()> onWait;
};

// A statement parsed once on the server and run many times (array DML). Valid while its
// driver stays connected; freed on the server when destroyed.
class PreparedStatement {
public:
    virtual ~PreparedStatement() = default;
    virtual ResultSet execute(const std::vector<BindValue>& binds) = 0;
};

using DriverFactory = std::function<std::unique_ptr<Driver>()>;

// Drivers by DriverID ("PG", "SQLite", "Fake", "Ora"), case-insensitive. Registering an id
// replaces the factory (tests use this to make "Ora" connections talk to a FakeDriver).
void registerDriver(const std::string& driverId, DriverFactory factory);
void unregisterDriver(const std::string& driverId);
// The driver for that id; raises EDatabaseError for an unknown id.
std::unique_ptr<Driver> createDriver(const std::string& driverId);

} // namespace pf::db
