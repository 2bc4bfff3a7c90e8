#include "pf/db/drivers/pg.h"

#include <libpq-fe.h>

#include <poll.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

#include "pf/db/servererrors.h"

namespace pf::db {
namespace {

// Type OIDs of the built-in types (pg_type.dat).
enum : Oid {
    kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26,
    kJson = 114, kXml = 142, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
    kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kUuid = 2950, kVoid = 2278,
    kJsonb = 3802,
};

std::string trimmed(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    return s.substr(b);
}

std::string field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    return v ? v : "";
}

ColumnInfo columnFor(Oid oid, int typmod) {
    ColumnInfo c;
    c.serverType = oid;
    switch (oid) {
    case kBool: c.type = SqlType::Boolean; break;
    case kBytea: c.type = SqlType::Blob; break;
    case kChar: c.type = SqlType::FixedChar; c.size = 1; break;
    case kName: c.type = SqlType::String; c.size = 64; break;
    case kInt2: c.type = SqlType::SmallInt; break;
    case kInt4: c.type = SqlType::Integer; break;
    case kInt8:
    case kOid: c.type = SqlType::LargeInt; break;
    case kFloat4:
    case kFloat8: c.type = SqlType::Float; break;
    case kBpchar:
        c.type = SqlType::FixedChar;
        c.size = typmod > 4 ? typmod - 4 : 1;
        break;
    case kVarchar:
        if (typmod > 4) {
            c.type = SqlType::String;
            c.size = typmod - 4;
        } else {
            c.type = SqlType::Memo;
        }
        break;
    case kUuid: c.type = SqlType::String; c.size = 36; break;
    case kNumeric:
        c.type = SqlType::Numeric;
        if (typmod >= 4) {
            c.precision = ((typmod - 4) >> 16) & 0xffff;
            c.scale = (typmod - 4) & 0xffff;
        }
        break;
    case kDate: c.type = SqlType::Date; break;
    case kTime: c.type = SqlType::Time; break;
    case kTimestamp:
    case kTimestampTz: c.type = SqlType::DateTime; break;
    default: c.type = SqlType::Memo; break; // text, json, xml and anything else read as text
    }
    return c;
}

Oid oidFor(SqlType t) {
    switch (t) {
    case SqlType::Memo: return kText;
    case SqlType::SmallInt: return kInt2;
    case SqlType::Integer: return kInt4;
    case SqlType::LargeInt: return kInt8;
    case SqlType::Float: return kFloat8;
    case SqlType::Numeric: return kNumeric;
    case SqlType::Boolean: return kBool;
    case SqlType::Date: return kDate;
    case SqlType::Time: return kTime;
    case SqlType::DateTime: return kTimestamp;
    case SqlType::Blob: return kBytea;
    default: return 0; // strings: the server infers the type from the context
    }
}

bool digits(const std::string& s, std::size_t at, std::size_t n) {
    if (at + n > s.size()) return false;
    for (std::size_t i = at; i < at + n; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

[[noreturn]] void badDate(const std::string& text) {
    throw EDatabaseError("Cannot read date or time value '" + text + "' from the server");
}

// "HH:MM:SS[.ffffff]" at `at`; the time zone suffix (offset or name) is dropped.
std::string timePart(const std::string& text, std::size_t at) {
    if (!digits(text, at, 2) || text.size() < at + 8 || text[at + 2] != ':' || text[at + 5] != ':' ||
        !digits(text, at + 3, 2) || !digits(text, at + 6, 2))
        badDate(text);
    std::size_t end = at + 8;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    }
    return text.substr(at, end - at);
}

// Whether the text has the shape, 'd' standing for a digit.
bool shaped(const char* v, const char* shape, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const bool digit = v[i] >= '0' && v[i] <= '9';
        if (shape[i] == 'd' ? !digit : v[i] != shape[i]) return false;
    }
    return true;
}

// A date or a timestamp without fraction, zone or era in the ISO or German style: true with `iso` empty when the
// text already is the ISO form, or holding the ISO form. False for any other text, which pgDateTimeToIso reads.
bool plainDateTime(const char* v, std::size_t n, SqlType type, const std::string& style, std::string& iso) {
    if (n != (type == SqlType::Date ? 10u : 19u)) return false;
    if (style.compare(0, 3, "ISO") == 0) {
        iso.clear();
        return shaped(v, "dddd-dd-dd dd:dd:dd", n);
    }
    if (style.compare(0, 6, "German") != 0 || !shaped(v, "dd.dd.dddd dd:dd:dd", n)) return false;
    iso.assign(v, n);
    const char order[10] = {v[6], v[7], v[8], v[9], '-', v[3], v[4], '-', v[0], v[1]};
    std::memcpy(iso.data(), order, sizeof order);
    return true;
}

} // namespace

std::string pgDateTimeToIso(const std::string& text, SqlType type, const std::string& dateStyle) {
    if (text == "infinity" || text == "-infinity" || text.find(" BC") != std::string::npos)
        throw EDatabaseError("Date value '" + text + "' is out of range");
    if (type == SqlType::Time) return timePart(text, 0);
    bool iso = dateStyle.rfind("ISO", 0) == 0;
    bool german = dateStyle.rfind("German", 0) == 0;
    if (!iso && !german) throw EDatabaseError("Unsupported DateStyle '" + dateStyle + "' of the session");
    std::string date;
    if (iso) {
        if (!digits(text, 0, 4) || text.size() < 10 || text[4] != '-' || text[7] != '-') badDate(text);
        date = text.substr(0, 10);
    } else {
        if (!digits(text, 0, 2) || text.size() < 10 || text[2] != '.' || text[5] != '.' || !digits(text, 6, 4))
            badDate(text);
        date = text.substr(6, 4) + "-" + text.substr(3, 2) + "-" + text.substr(0, 2);
    }
    if (type == SqlType::Date) return date;
    if (text.size() < 12 || text[10] != ' ') badDate(text);
    return date + " " + timePart(text, 11);
}

struct PgDriver::Impl {
    PGconn* conn = nullptr;
    PgDriver* owner = nullptr;
    std::string password; // kept only to scrub it from client messages
    bool lost = false;
    std::uint64_t statementCount = 0;
    // Made at connect so another thread can cancel a running call without touching `conn`.
    PGcancel* cancel = nullptr;
    std::mutex cancelLock;

    void setCancel(PGcancel* c) {
        std::lock_guard<std::mutex> g(cancelLock);
        if (cancel) PQfreeCancel(cancel);
        cancel = c;
    }

    static void noticeReceiver(void* arg, const PGresult* r) {
        auto* self = static_cast<Impl*>(arg);
        if (!self->owner->onNotice) return;
        ServerNotice n;
        n.severity = field(r, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (n.severity.empty()) n.severity = field(r, PG_DIAG_SEVERITY);
        n.message = field(r, PG_DIAG_MESSAGE_PRIMARY);
        n.sqlState = field(r, PG_DIAG_SQLSTATE);
        self->owner->onNotice(n);
    }

    PGconn* live() {
        if (!conn || lost)
            throw EServerError(std::string(kPgErrorTag) + "Connection to the server is not open", ekConnection);
        return conn;
    }

    [[noreturn]] void raiseConnectionLost() {
        lost = true;
        std::string msg = trimmed(redactSecret(PQerrorMessage(conn), password));
        if (msg.empty()) msg = "server closed the connection unexpectedly";
        EServerError e(std::string(kPgErrorTag) + msg, ekConnection);
        e.setPrimaryMessage(msg);
        throw e;
    }

    // Throws for a failed result; frees it first.
    void check(PGresult* r) {
        if (!r) {
            if (PQstatus(conn) == CONNECTION_BAD) raiseConnectionLost();
            throw EServerError(std::string(kPgErrorTag) + trimmed(PQerrorMessage(conn)));
        }
        ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
        std::string severity = field(r, PG_DIAG_SEVERITY_NONLOCALIZED);
        if (severity.empty()) severity = field(r, PG_DIAG_SEVERITY);
        std::string primary = field(r, PG_DIAG_MESSAGE_PRIMARY);
        std::string sqlState = field(r, PG_DIAG_SQLSTATE);
        std::string detail = field(r, PG_DIAG_MESSAGE_DETAIL);
        std::string hint = field(r, PG_DIAG_MESSAGE_HINT);
        std::string constraint = field(r, PG_DIAG_CONSTRAINT_NAME);
        std::string table = field(r, PG_DIAG_TABLE_NAME);
        std::string context = field(r, PG_DIAG_CONTEXT);
        PQclear(r);
        if (PQstatus(conn) == CONNECTION_BAD && primary.empty()) raiseConnectionLost();
        if (primary.empty()) primary = trimmed(PQerrorMessage(conn));
        if (severity.empty()) severity = "ERROR";
        ServerErrorKind kind = serverErrorKindFromSqlState(sqlState);
        if (PQstatus(conn) == CONNECTION_BAD) {
            lost = true;
            kind = ekConnection;
        }
        EServerError e(std::string(kPgErrorTag) + severity + ": " + redactSecret(primary, password), kind);
        e.setSeverity(severity);
        e.setPrimaryMessage(primary);
        e.setSqlState(sqlState);
        e.setDetail(detail);
        e.setHint(hint);
        e.setConstraintName(constraint);
        e.setTableName(table);
        e.setContext(context);
        throw e;
    }

    std::string dateStyle() const {
        const char* v = conn ? PQparameterStatus(conn, "DateStyle") : nullptr;
        return v ? v : "ISO, MDY";
    }

    // The cell as the program reads it: the text libpq holds, or the converted form in `scratch` (bytes, flags and
    // dates), valid until the next call with the same scratch.
    static CellRef cellRef(const PGresult* r, int row, int col, const ColumnInfo& info, std::string& scratch,
                           const std::string& style) {
        if (PQgetisnull(r, row, col)) return {};
        const char* v = PQgetvalue(r, row, col);
        switch (info.type) {
        case SqlType::Blob: {
            size_t n = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
            if (!bytes) throw EDatabaseError("Out of memory reading binary data");
            scratch.assign(reinterpret_cast<char*>(bytes), n);
            PQfreemem(bytes);
            break;
        }
        case SqlType::Boolean: scratch.assign(v[0] == 't' ? "1" : "0"); break;
        case SqlType::Date:
        case SqlType::Time:
        case SqlType::DateTime: {
            // Plain dates and timestamps (no fraction, zone or era) are reordered in place: the ISO style prints
            // them in the very form the program reads, the German one day first.
            const std::size_t n = static_cast<std::size_t>(PQgetlength(r, row, col));
            if (info.type != SqlType::Time && plainDateTime(v, n, info.type, style, scratch)) {
                if (scratch.empty()) return {v, n};
                break;
            }
            scratch = pgDateTimeToIso(v, info.type, style);
            break;
        }
        default: return {v, static_cast<std::size_t>(PQgetlength(r, row, col))};
        }
        return {scratch.data(), scratch.size()};
    }

    static std::vector<ColumnInfo> columnsOf(const PGresult* r) {
        std::vector<ColumnInfo> cols;
        int nf = PQnfields(r);
        for (int c = 0; c < nf; ++c) {
            ColumnInfo info = columnFor(PQftype(r, c), PQfmod(r, c));
            info.name = PQfname(r, c);
            cols.push_back(std::move(info));
        }
        return cols;
    }

    static void readStatus(const PGresult* r, ResultSet& rs) {
        const char* tuples = PQcmdTuples(const_cast<PGresult*>(r));
        if (tuples && *tuples) rs.rowsAffected = std::strtoll(tuples, nullptr, 10);
        rs.commandTag = PQcmdStatus(const_cast<PGresult*>(r));
    }

    // Hands every row of the result to `sink` and keeps only the columns and status.
    ResultSet streamRows(PGresult* r, RowSink& sink) const { return streamRows(r, sink, dateStyle()); }
    // The same, dates read in `style`.
    static ResultSet streamRows(PGresult* r, RowSink& sink, const std::string& style) {
        ResultSet rs;
        rs.columns = columnsOf(r);
        sink.columns(rs.columns);
        std::vector<std::string> scratch(rs.columns.size());
        std::vector<CellRef> refs(rs.columns.size());
        handRows(r, rs.columns, style, scratch, refs, sink);
        readStatus(r, rs);
        return rs;
    }

    // Hands the rows of `r` to `sink`; `scratch` and `refs` hold one entry per column.
    static void handRows(const PGresult* r, const std::vector<ColumnInfo>& columns, const std::string& style,
                         std::vector<std::string>& scratch, std::vector<CellRef>& refs, RowSink& sink) {
        const int nr = PQntuples(r);
        for (int row = 0; row < nr; ++row) {
            for (std::size_t c = 0; c < refs.size(); ++c)
                refs[c] = cellRef(r, row, static_cast<int>(c), columns[c], scratch[c], style);
            sink.row(refs.data());
        }
    }

    ResultSet read(PGresult* r) {
        struct Collect final : RowSink {
            ResultSet& rs;
            explicit Collect(ResultSet& out) : rs(out) {}
            void columns(const std::vector<ColumnInfo>&) override {}
            void row(const CellRef* cells) override {
                std::vector<Cell> out;
                out.reserve(rs.columns.size());
                for (std::size_t c = 0; c < rs.columns.size(); ++c)
                    out.push_back(cells[c].isNull() ? Cell() : Cell(std::string(cells[c].text())));
                rs.rows.push_back(std::move(out));
            }
        };
        ResultSet rs;
        rs.columns = columnsOf(r);
        rs.rows.reserve(static_cast<std::size_t>(PQntuples(r)));
        Collect collect(rs);
        ResultSet status = streamRows(r, collect);
        rs.rowsAffected = status.rowsAffected;
        rs.commandTag = std::move(status.commandTag);
        return rs;
    }

    // Runs a statement and hands the result to `use`; the result is always freed.
    template <class F>
    auto run(PGresult* r, F use) {
        check(r);
        struct Clear {
            PGresult* r;
            ~Clear() { PQclear(r); }
        } guard{r};
        return use(r);
    }
};

namespace {
// "StatementTimeout" and "LockTimeout" in seconds (digits only; 0 = none) become the session's
// statement_timeout and lock_timeout, set at login so that no statement of the session can hang the
// program for ever.
void addStatementTimeout(const ConnectionParams& params, std::vector<std::pair<const char*, std::string>>& kv) {
    std::string options;
    for (auto [param, setting] : {std::pair<const char*, const char*>{"StatementTimeout", "statement_timeout"},
                                  {"LockTimeout", "lock_timeout"}}) {
        std::string v = params.value(param);
        if (v.empty() || v.size() > 6) continue;
        bool digitsOnly = true;
        for (char ch : v) digitsOnly = digitsOnly && std::isdigit(static_cast<unsigned char>(ch));
        if (!digitsOnly) continue;
        if (!options.empty()) options += ' ';
        options += std::string("-c ") + setting + "=" + std::to_string(std::stol(v) * 1000);
    }
    if (!options.empty()) kv.emplace_back("options", options);
}
} // namespace

PgDriver::PgDriver() : d(std::make_unique<Impl>()) { d->owner = this; }

PgDriver::~PgDriver() { disconnect(); }

void PgDriver::connect(const ConnectionParams& params) {
    disconnect();
    std::vector<std::pair<const char*, std::string>> kv;
    auto add = [&](const char* key, const std::string& name) {
        std::string v = params.value(name);
        if (!v.empty()) kv.emplace_back(key, v);
    };
    add("host", kParamServer);
    add("port", kParamPort);
    add("dbname", kParamDatabase);
    add("user", kParamUserName);
    add("password", kParamPassword);
    add("application_name", kParamApplicationName);
    add("connect_timeout", "LoginTimeout");
    addStatementTimeout(params, kv);
    // Text is UTF-8 end to end, whatever character set the caller named.
    kv.emplace_back("client_encoding", "UTF8");
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : kv) {
        keys.push_back(k);
        values.push_back(v.c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    d->password = params.value(kParamPassword);
    PGconn* c = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!c || PQstatus(c) != CONNECTION_OK) {
        std::string msg = c ? trimmed(PQerrorMessage(c)) : "out of memory";
        if (c) PQfinish(c);
        msg = redactSecret(msg, d->password);
        d->password.clear();
        EServerError e(std::string(kPgErrorTag) + msg, ekConnection);
        e.setPrimaryMessage(msg);
        throw e;
    }
    d->conn = c;
    d->lost = false;
    d->setCancel(PQgetCancel(c));
    PQsetNoticeReceiver(c, &Impl::noticeReceiver, d.get());
}

void PgDriver::disconnect() {
    d->setCancel(nullptr);
    if (d->conn) PQfinish(d->conn);
    d->conn = nullptr;
    d->lost = false;
    d->password.clear();
}

bool PgDriver::connected() const { return d->conn && !d->lost && PQstatus(d->conn) == CONNECTION_OK; }

void PgDriver::executeDirect(const std::string& sql) {
    PGconn* c = d->live();
    d->run(PQexec(c, sql.c_str()), [](PGresult*) { return 0; });
}

void PgDriver::commit() {
    PGconn* c = d->live();
    std::string tag = d->run(PQexec(c, "COMMIT"), [](PGresult* r) { return std::string(PQcmdStatus(r)); });
    if (tag == "ROLLBACK") {
        EServerError e(std::string(kPgErrorTag) +
                       "ERROR: the transaction was rolled back by the server because a statement in it failed");
        e.setSeverity("ERROR");
        e.setSqlState("25P02");
        throw e;
    }
}

namespace {
struct Binds {
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    explicit Binds(const std::vector<BindValue>& binds) {
        for (const auto& b : binds) {
            types.push_back(oidFor(b.type));
            values.push_back(b.value ? b.value->data() : nullptr);
            lengths.push_back(b.value ? static_cast<int>(b.value->size()) : 0);
            formats.push_back(b.type == SqlType::Blob ? 1 : 0);
        }
    }
    int count() const { return static_cast<int>(types.size()); }
};
} // namespace

namespace {
using WaitClock = std::chrono::steady_clock;
constexpr auto kWaitStep = std::chrono::milliseconds(10);

// Calls `onWait` when a step (10 ms) has passed since `served`, when it was last called.
void serveWhenDue(const std::function<void()>& onWait, WaitClock::time_point& served) {
    if (WaitClock::now() - served < kWaitStep) return;
    onWait();
    served = WaitClock::now();
}

// Reads what the server sends until a whole result is there, calling `onWait` every step meanwhile. A failure to
// read ends the wait: PQgetResult then reports it.
void awaitResult(PGconn* c, const std::function<void()>& onWait, WaitClock::time_point& served) {
    while (PQisBusy(c)) {
        pollfd p{PQsocket(c), POLLIN, 0};
        if (p.fd < 0) return;
        const int ready = poll(&p, 1, static_cast<int>(kWaitStep.count()));
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0 && !PQconsumeInput(c)) return;
        serveWhenDue(onWait, served);
    }
}

// One statement's result; without binds and `single` the simple protocol, which also takes a script. While the
// driver has an onWait the statement goes out asynchronously and the result is the one PQexec would give: the last,
// or the first failure.
PGresult* runStatement(PGconn* c, const std::function<void()>& onWait, const std::string& sql,
                       const std::vector<BindValue>& binds, bool single) {
    Binds b(binds);
    const bool simple = binds.empty() && !single;
    if (!onWait) {
        if (simple) return PQexec(c, sql.c_str());
        return PQexecParams(c, sql.c_str(), b.count(), b.types.data(), b.values.data(), b.lengths.data(),
                            b.formats.data(), 0);
    }
    const int sent = simple ? PQsendQuery(c, sql.c_str())
                            : PQsendQueryParams(c, sql.c_str(), b.count(), b.types.data(), b.values.data(),
                                                b.lengths.data(), b.formats.data(), 0);
    if (!sent) return nullptr;
    PGresult* kept = nullptr;
    auto served = WaitClock::now();
    for (;;) {
        awaitResult(c, onWait, served);
        PGresult* r = PQgetResult(c);
        if (!r) break;
        if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
            PQclear(r);
            continue;
        }
        PQclear(kept);
        kept = r;
    }
    return kept;
}

// One statement whose rows go to `sink` as the server sends them (libpq's single-row mode): storing them overlaps
// the server's work and no copy of the whole result is ever held. A failure after some rows raises like one before
// them; so does the sink's own failure, after the statement was cancelled and what it still sent was read.
ResultSet streamEachRow(PgDriver::Impl& d, PGconn* c, const std::function<void()>& onWait, const std::string& sql,
                        const std::vector<BindValue>& binds, RowSink& sink) {
    Binds b(binds);
    if (!PQsendQueryParams(c, sql.c_str(), b.count(), b.types.data(), b.values.data(), b.lengths.data(),
                           b.formats.data(), 0))
        d.check(nullptr);
    PQsetSingleRowMode(c);
    const std::string style = d.dateStyle();
    ResultSet rs;
    bool described = false;
    std::vector<std::string> scratch;
    std::vector<CellRef> refs;
    auto describe = [&](const PGresult* r) {
        rs.columns = PgDriver::Impl::columnsOf(r);
        scratch.resize(rs.columns.size());
        refs.resize(rs.columns.size());
        described = true;
        sink.columns(rs.columns);
    };
    PGresult* failure = nullptr;
    std::exception_ptr sinkFailure;
    auto served = WaitClock::now();
    unsigned rowsSinceClock = 0;
    for (;;) {
        if (onWait) {
            if (PQisBusy(c)) {
                awaitResult(c, onWait, served);
            } else if (++rowsSinceClock == 256) {
                // Rows keep arriving without a wait: the window is still served every step.
                rowsSinceClock = 0;
                serveWhenDue(onWait, served);
            }
        }
        PGresult* r = PQgetResult(c);
        if (!r) break;
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_EMPTY_QUERY) {
            if (!failure && !sinkFailure) {
                try {
                    if (!described) describe(r);
                    PgDriver::Impl::handRows(r, rs.columns, style, scratch, refs, sink);
                } catch (...) {
                    sinkFailure = std::current_exception();
                    d.owner->cancelRunning();
                }
            }
            if (st != PGRES_SINGLE_TUPLE) PgDriver::Impl::readStatus(r, rs);
            PQclear(r);
        } else if (!failure) {
            failure = r;
        } else {
            PQclear(r);
        }
    }
    if (sinkFailure) {
        PQclear(failure);
        std::rethrow_exception(sinkFailure);
    }
    if (failure) d.check(failure);
    if (!described) d.check(nullptr);  // no answer at all: the connection's own failure
    return rs;
}
} // namespace

ResultSet PgDriver::execute(const std::string& sql, const std::vector<BindValue>& binds) {
    PGconn* c = d->live();
    // Without parameters the simple protocol also takes a script of several statements.
    return d->run(runStatement(c, onWait, sql, binds, false), [&](PGresult* r) { return d->read(r); });
}

ResultSet PgDriver::executeSingle(const std::string& sql, const std::vector<BindValue>& binds) {
    PGconn* c = d->live();
    return d->run(runStatement(c, onWait, sql, binds, true), [&](PGresult* r) { return d->read(r); });
}

namespace {

std::string rollbackToAndReleaseText(const std::string& savepoint) {
    return "ROLLBACK TO SAVEPOINT " + savepoint + "; RELEASE SAVEPOINT " + savepoint;
}

class PgFetched final : public FetchedRows {
public:
    PgFetched(PGresult* r, std::string style) : r_(r), style_(std::move(style)) {}
    ~PgFetched() override { PQclear(r_); }
    PgFetched(const PgFetched&) = delete;
    PgFetched& operator=(const PgFetched&) = delete;
    ResultSet feed(RowSink& sink) override { return PgDriver::Impl::streamRows(r_, sink, style_); }

private:
    PGresult* r_;
    std::string style_; // the session's DateStyle when the rows were read
};
} // namespace

ResultSet PgDriver::stream(const std::string& sql, const std::vector<BindValue>& binds, bool single, RowSink& sink) {
    PGconn* c = d->live();
    // A text without binds that may be a script keeps the simple protocol: only its last result counts.
    if (single || !binds.empty()) return streamEachRow(*d, c, onWait, sql, binds, sink);
    return d->run(runStatement(c, onWait, sql, binds, single), [&](PGresult* r) { return d->streamRows(r, sink); });
}

std::unique_ptr<FetchedRows> PgDriver::fetch(const std::string& sql, const std::vector<BindValue>& binds, bool single) {
    PGconn* c = d->live();
    PGresult* r = runStatement(c, onWait, sql, binds, single);
    d->check(r);
    return std::make_unique<PgFetched>(r, d->dateStyle());
}

void PgDriver::rollbackToAndReleaseSavepoint(const std::string& name) {
    executeDirect(rollbackToAndReleaseText(name));
}

void PgDriver::beginWith(const std::string& savepoint, const std::string& statements) {
    if (statements.empty()) return Driver::beginWith(savepoint, statements);
    PGconn* c = d->live();
    const bool wasInTransaction = PQtransactionStatus(c) == PQTRANS_INTRANS;
    try {
        executeDirect((savepoint.empty() ? std::string("BEGIN") : "SAVEPOINT " + savepoint) + "; " + statements);
    } catch (...) {
        // The start may have run before a later statement failed: nothing of it stays behind.
        if (connected()) {
            if (savepoint.empty() && PQtransactionStatus(c) != PQTRANS_IDLE) PQclear(PQexec(c, "ROLLBACK"));
            else if (!savepoint.empty() && wasInTransaction)
                PQclear(PQexec(c, rollbackToAndReleaseText(savepoint).c_str()));
        }
        throw;
    }
}

std::string PgDriver::passwordVerifier(const std::string& user, const std::string& password) {
    PGconn* c = d->live();
    char* v = PQencryptPasswordConn(c, password.c_str(), user.c_str(), "scram-sha-256");
    if (!v) throw EServerError(std::string(kPgErrorTag) + redactSecret(trimmed(PQerrorMessage(c)), password));
    std::string out(v);
    PQfreemem(v);
    return out;
}

bool PgDriver::cancelRunning() {
    std::lock_guard<std::mutex> g(d->cancelLock);
    if (!d->cancel) return false;
    char err[256];
    return PQcancel(d->cancel, err, sizeof err) == 1;
}

namespace {
class PgPrepared final : public PreparedStatement {
public:
    PgPrepared(PgDriver::Impl* d, std::string name) : d_(d), name_(std::move(name)) {}
    ~PgPrepared() override {
        if (d_->conn && !d_->lost && PQstatus(d_->conn) == CONNECTION_OK &&
            PQtransactionStatus(d_->conn) != PQTRANS_INERROR)
            PQclear(PQexec(d_->conn, ("DEALLOCATE " + name_).c_str()));
    }
    ResultSet execute(const std::vector<BindValue>& binds) override {
        PGconn* c = d_->live();
        Binds b(binds);
        return d_->run(PQexecPrepared(c, name_.c_str(), b.count(), b.values.data(), b.lengths.data(), b.formats.data(), 0),
                       [&](PGresult* r) { return d_->read(r); });
    }

private:
    PgDriver::Impl* d_;
    std::string name_;
};
} // namespace

std::unique_ptr<PreparedStatement> PgDriver::prepare(const std::string& sql, const std::vector<SqlType>& types) {
    PGconn* c = d->live();
    std::string name = "pf_stmt_" + std::to_string(++d->statementCount);
    std::vector<Oid> oids;
    for (SqlType t : types) oids.push_back(oidFor(t));
    d->run(PQprepare(c, name.c_str(), sql.c_str(), static_cast<int>(oids.size()), oids.data()), [](PGresult*) { return 0; });
    return std::make_unique<PgPrepared>(d.get(), name);
}

std::vector<ColumnInfo> PgDriver::describe(const std::string& sql, const std::vector<BindValue>& binds) {
    PGconn* c = d->live();
    Binds b(binds);
    d->run(PQprepare(c, "", sql.c_str(), b.count(), b.types.data()), [](PGresult*) { return 0; });
    return d->run(PQdescribePrepared(c, ""), [](PGresult* r) {
        std::vector<ColumnInfo> cols;
        for (int i = 0; i < PQnfields(r); ++i) {
            ColumnInfo info = columnFor(PQftype(r, i), PQfmod(r, i));
            info.name = PQfname(r, i);
            cols.push_back(std::move(info));
        }
        return cols;
    });
}

std::vector<ProcInfo> PgDriver::procMetadata(const std::string& name) {
    std::string schema, proc = name;
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        proc = name.substr(dot + 1);
        schema = name.substr(0, dot);
        std::size_t dot2 = schema.rfind('.');
        if (dot2 != std::string::npos) schema = schema.substr(dot2 + 1);
    }
    std::string sql =
        "SELECT p.oid, n.nspname, p.proname, p.prokind, p.prorettype, p.proretset, "
        "format_type(p.prorettype, NULL), t.ord, t.typ, format_type(t.typ, NULL), "
        "COALESCE(p.proargmodes[t.ord]::text, 'i'), COALESCE(p.proargnames[t.ord], '') "
        "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
        "LEFT JOIN LATERAL unnest(COALESCE(p.proallargtypes, p.proargtypes::oid[])) WITH ORDINALITY AS t(typ, ord) "
        "ON true WHERE lower(p.proname) = lower($1) AND ";
    std::vector<BindValue> binds{{SqlType::Memo, proc}};
    if (schema.empty()) {
        sql += "pg_catalog.pg_function_is_visible(p.oid)";
    } else {
        sql += "lower(n.nspname) = lower($2)";
        binds.push_back({SqlType::Memo, schema});
    }
    sql += " ORDER BY p.oid, t.ord";
    ResultSet rs = execute(sql, binds);

    std::vector<ProcInfo> out;
    std::string lastOid;
    std::vector<std::pair<Oid, std::string>> results; // per routine: its return type
    for (const auto& row : rs.rows) {
        if (*row[0] != lastOid) {
            lastOid = *row[0];
            ProcInfo info;
            info.schema = *row[1];
            info.name = *row[2];
            info.isFunction = *row[3] != "p";
            info.returnsSet = *row[5] == "1";
            out.push_back(std::move(info));
            results.emplace_back(static_cast<Oid>(std::strtoul(row[4]->c_str(), nullptr, 10)), *row[6]);
        }
        if (!row[7]) continue; // no arguments
        ProcArg arg;
        arg.name = *row[11];
        const std::string& mode = *row[10];
        arg.mode = mode == "o" || mode == "t" ? ArgMode::Out : mode == "b" ? ArgMode::InOut : ArgMode::In;
        arg.type = columnFor(static_cast<Oid>(std::strtoul(row[8]->c_str(), nullptr, 10)), -1).type;
        arg.serverTypeName = *row[9];
        out.back().args.push_back(std::move(arg));
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        ProcInfo& p = out[i];
        bool hasOut = false;
        for (const auto& a : p.args) hasOut = hasOut || a.mode != ArgMode::In;
        if (p.isFunction && results[i].first != kVoid && !p.returnsSet && !hasOut) {
            ProcArg result;
            result.name = "result";
            result.mode = ArgMode::Result;
            result.type = columnFor(results[i].first, -1).type;
            result.serverTypeName = results[i].second;
            p.args.insert(p.args.begin(), std::move(result));
            p.hasResultArg = true;
        }
    }
    return out;
}

std::vector<std::string> PgDriver::primaryKey(const std::string& table) {
    ResultSet rs = execute(
        "SELECT a.attname FROM pg_catalog.pg_index i JOIN pg_catalog.pg_attribute a "
        "ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
        "WHERE i.indrelid = to_regclass($1) AND i.indisprimary "
        "ORDER BY array_position(i.indkey::int2[], a.attnum)",
        {{SqlType::Memo, table}});
    std::vector<std::string> cols;
    for (const auto& row : rs.rows) cols.push_back(*row[0]);
    return cols;
}

std::string PgDriver::placeholder(int n, const std::string&) const { return "$" + std::to_string(n); }

std::string PgDriver::quoteLiteral(const std::string& text) const {
    if (!d->conn) return Driver::quoteLiteral(text);
    char* q = PQescapeLiteral(d->conn, text.data(), text.size());
    if (!q) return Driver::quoteLiteral(text);
    std::string out(q);
    PQfreemem(q);
    return out;
}

std::string PgDriver::serverVersion() {
    const char* v = PQparameterStatus(d->live(), "server_version");
    return v ? v : "";
}

std::optional<bool> PgDriver::serverInTransaction() const {
    if (!d->conn || d->lost) return std::nullopt;
    PGTransactionStatusType st = PQtransactionStatus(d->conn);
    if (st == PQTRANS_IDLE) return false;
    if (st == PQTRANS_INTRANS || st == PQTRANS_INERROR) return true;
    return std::nullopt;
}

bool PgDriver::transactionAborted() const {
    return d->conn && !d->lost && PQtransactionStatus(d->conn) == PQTRANS_INERROR;
}

std::string PgDriver::dateStyle() const { return d->dateStyle(); }

} // namespace pf::db
