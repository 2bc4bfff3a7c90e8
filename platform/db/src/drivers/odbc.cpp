/*
 * Runs SQL through an ODBC driver and turns its results, catalogue rows and diagnostics into the
 * library's own types. OdbcDriver is the outer face; its Impl owns the environment and connection
 * handles and the open, lost and transaction flags. A statement passes through newStatement,
 * bindParams, feed and the reading loop of runOn. Return codes go to check, which passes failures
 * to fail and warnings to notices. Text is UTF-8 outside and UTF-16 towards the driver. connect()
 * must succeed before statements run, and disconnect() ends the session that prepared statements
 * belong to.
 */
#include "pf/db/drivers/odbc.h"

#include "odbc_text.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

// W() passes char16_t buffers to ODBC as SQLWCHAR, which works only while both have the same size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must be built with 2-byte SQLWCHAR");

namespace pf::db {
using namespace odbc_text;

namespace {

// ---- UTF-8 <-> UTF-16, strict: a value that does not convert is an error, never replaced ----

[[noreturn]] void badText(const char* what) { throw EDatabaseError(std::string("Character data is not valid ") + what); }

// Decodes one code point per turn: the lead byte gives the count of following bytes and the top
// bits, and each following byte adds six bits. The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
// Code points from 0x10000 up become two units.
std::u16string toWide(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int more;
        if (b < 0x80) { cp = b; more = 0; }
        else if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; more = 1; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; more = 2; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; more = 3; }
        else badText("UTF-8");
        // The index of the last byte of the sequence must lie inside the text, so a value cut off
        // in the middle of a character is refused before reading past its end.
        if (i + static_cast<std::size_t>(more) >= s.size()) badText("UTF-8");
        for (int k = 1; k <= more; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) badText("UTF-8");
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point allowed for each sequence length. The bytes C0 80 decode to 0
        // with one following byte, which is below 0x80, so this overlong form is refused.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) badText("UTF-8");
        i += static_cast<std::size_t>(more) + 1;
        if (cp >= 0x10000) {
            // Splits into a surrogate pair. U+1F600 leaves 0xF600, whose upper part 0x3D gives
            // D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// Expects a valid code point, which fromWide makes sure of. U+20AC takes the three-byte branch and
// gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// `lenient` only for diagnostic texts: an error report must not fail on its own message.
std::string fromWide(const char16_t* p, std::size_t n, bool lenient = false) {
    std::string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = p[i];
        // A pair is joined only if the second half is still inside the n units and is a low
        // surrogate. A half on its own is an error, or U+FFFD in lenient mode.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (!lenient) badText("UTF-16");
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// The pointer is valid only until the string is resized or destroyed.
SQLWCHAR* W(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }



std::vector<OdbcDiagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    std::vector<OdbcDiagnostic> out;
    if (!h) return out;
    // ODBC numbers diagnostic records from 1 and ends the list with a code other than success. The
    // upper limit stops a driver that never ends it.
    for (SQLSMALLINT i = 1; i < 50; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        std::u16string text(1024, u'\0');
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, h, i, state, &native, W(text), static_cast<SQLSMALLINT>(text.size()), &len);
        // The message did not fit. len tells its full length without the terminator, so the same
        // record is read again into a buffer of len + 1 units.
        if (rc == SQL_SUCCESS_WITH_INFO && len >= static_cast<SQLSMALLINT>(text.size())) {
            text.assign(static_cast<std::size_t>(len) + 1, u'\0');
            rc = SQLGetDiagRecW(type, h, i, state, &native, W(text), static_cast<SQLSMALLINT>(text.size()), &len);
        }
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        OdbcDiagnostic d;
        d.sqlState = fromWide(reinterpret_cast<const char16_t*>(state), 5, true);
        d.nativeCode = native;
        // The driver reports the full length even for a cut message, so it is limited to what the
        // buffer holds; a negative length counts as zero.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)), text.size());
        d.message = fromWide(text.data(), n, true);
        while (!d.message.empty() && std::isspace(static_cast<unsigned char>(d.message.back()))) d.message.pop_back();
        out.push_back(std::move(d));
    }
    return out;
}


// The server's own words: without the driver's trailer ("...;\nError while executing the query") and with
// the severity ("ERROR", "FATAL", "NOTICE") taken apart, as libpq hands them over.
struct ServerText {
    std::string severity;
    std::string text;
    std::string detail;
    std::string hint;
};

// Takes the message apart from the outside in: vendor prefixes, then the driver's trailer, then
// the DETAIL and HINT lines, and last the severity at the front. The trailer has to go first, or
// it would end up as part of the detail or hint.
ServerText serverText(const std::string& message) {
    ServerText out{{}, withoutVendorPrefixes(message), {}, {}};
    std::string& m = out.text;
    const std::string trailer = "\nError while executing the query";
    if (m.size() >= trailer.size() && m.compare(m.size() - trailer.size(), trailer.size(), trailer) == 0) {
        m.erase(m.size() - trailer.size());
        if (!m.empty() && m.back() == ';') m.pop_back();
    }
    // "DETAIL:" and "HINT:" lines follow the primary text.
    for (std::size_t nl = m.find('\n'); nl != std::string::npos; nl = m.find('\n', nl + 1)) {
        // Line breaks inside the primary text are kept; only a line starting with one of the two
        // keys ends it.
        if (m.compare(nl + 1, 7, "DETAIL:") != 0 && m.compare(nl + 1, 5, "HINT:") != 0) continue;
        std::string rest = m.substr(nl + 1);
        m.erase(nl);
        std::size_t at = 0;
        while (at < rest.size()) {
            std::size_t end = rest.find('\n', at);
            std::string line = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // Takes the line if it starts with the key, skips the blanks after it and appends the
            // rest. A second line with the same key is joined to the first with a line break.
            auto field = [&](const char* key, std::string& into) {
                std::size_t n = std::strlen(key);
                if (line.compare(0, n, key) != 0) return false;
                std::size_t b = n;
                while (b < line.size() && line[b] == ' ') ++b;
                into += (into.empty() ? "" : "\n") + line.substr(b);
                return true;
            };
            // A line with neither key is added to the detail, so no part of the server's message
            // is dropped.
            if (!field("DETAIL:", out.detail) && !field("HINT:", out.hint))
                out.detail += (out.detail.empty() ? "" : "\n") + line;
            if (end == std::string::npos) break;
            at = end + 1;
        }
        break;
    }
    for (const char* sev : {"ERROR", "FATAL", "PANIC", "WARNING", "NOTICE", "INFO", "LOG", "DEBUG"}) {
        // "ERROR:  no such table" gives the severity "ERROR" and the text "no such table". Without
        // a known word at the front the severity stays empty and the callers choose a default.
        std::string prefix = std::string(sev) + ":";
        if (m.rfind(prefix, 0) == 0) {
            out.severity = sev;
            std::size_t b = prefix.size();
            while (b < m.size() && m[b] == ' ') ++b;
            m.erase(0, b);
            break;
        }
    }
    return out;
}

bool connectionState(const std::string& s) {
    // Class 08 holds the standard connection errors. The 57P codes are PostgreSQL's shutdown,
    // crash and not-yet-ready states, and HYT01 is ODBC's connection timeout.
    return s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03" || s == "HYT01";
}

ColumnInfo columnFor(SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits) {
    ColumnInfo c;
    // The cast through 16 bits keeps negative ODBC codes short: SQL_WVARCHAR, which is -9, is
    // stored as 65527.
    c.serverType = static_cast<std::uint32_t>(static_cast<std::uint16_t>(type));
    // A size beyond the range of int counts as unknown and becomes 0.
    const int n = size > 0x7fffffff ? 0 : static_cast<int>(size);
    switch (type) {
    case SQL_CHAR:
    case SQL_WCHAR: c.type = SqlType::FixedChar; c.size = n; break;
    case SQL_VARCHAR:
    case SQL_WVARCHAR:
        // A length of zero or one above 32767 means the driver gives no useful limit, so the
        // column is treated as a Memo.
        if (n > 0 && n <= 32767) {
            c.type = SqlType::String;
            c.size = n;
        } else {
            c.type = SqlType::Memo;
        }
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR: c.type = SqlType::Memo; break;
    case SQL_TINYINT:
    case SQL_SMALLINT: c.type = SqlType::SmallInt; break;
    case SQL_INTEGER: c.type = SqlType::Integer; break;
    case SQL_BIGINT: c.type = SqlType::LargeInt; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: c.type = SqlType::Float; break;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        c.type = SqlType::Numeric;
        // Drivers report an unconstrained number with their largest precision; 0 keeps it unconstrained.
        c.precision = n >= 1000 ? 0 : n;
        // Without a precision the reported digits mean nothing, so the scale is dropped as well.
        c.scale = c.precision ? digits : 0;
        break;
    case SQL_BIT: c.type = SqlType::Boolean; break;
    case SQL_TYPE_DATE:
    case SQL_DATE: c.type = SqlType::Date; break;
    case SQL_TYPE_TIME:
    case SQL_TIME: c.type = SqlType::Time; break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP: c.type = SqlType::DateTime; break;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: c.type = SqlType::Blob; break;
    // A GUID is read as text: 32 hexadecimal digits and 4 hyphens.
    case SQL_GUID: c.type = SqlType::String; c.size = 36; break;
    default: c.type = SqlType::Memo; break;
    }
    return c;
}

SQLSMALLINT sqlTypeFor(SqlType t) {
    switch (t) {
    case SqlType::FixedChar: return SQL_CHAR;
    case SqlType::Memo: return SQL_LONGVARCHAR;
    case SqlType::SmallInt: return SQL_SMALLINT;
    case SqlType::Integer: return SQL_INTEGER;
    case SqlType::LargeInt: return SQL_BIGINT;
    case SqlType::Float: return SQL_DOUBLE;
    case SqlType::Numeric: return SQL_DECIMAL;
    case SqlType::Boolean: return SQL_BIT;
    case SqlType::Date: return SQL_TYPE_DATE;
    case SqlType::Time: return SQL_TYPE_TIME;
    case SqlType::DateTime: return SQL_TYPE_TIMESTAMP;
    case SqlType::Blob: return SQL_LONGVARBINARY;
    // Covers String as well as types without a case of their own. prepareParam may still exchange
    // the character types according to the length of the value.
    default: return SQL_VARCHAR;
    }
}

[[noreturn]] void badValue(const std::string& text, const char* what) {
    throw EDatabaseError("'" + text + "' is not a valid " + what + " parameter value");
}

// Reads exactly n digits from position at. Signs, blanks and a text that is too short raise an
// error that quotes the whole value.
int number(const std::string& s, std::size_t at, std::size_t n, const char* what) {
    int v = 0;
    if (at + n > s.size()) badValue(s, what);
    for (std::size_t i = at; i < at + n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) badValue(s, what);
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "YYYY-MM-DD[ HH:MM:SS[.f...]]" into the ODBC timestamp structure.
SQL_TIMESTAMP_STRUCT parseTimestamp(const std::string& s) {
    SQL_TIMESTAMP_STRUCT ts{};
    // The fields sit at fixed positions, so checking the separators is enough to know where the
    // digits must be. Ten characters are a plain date and leave the time at zero.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-') badValue(s, "date");
    ts.year = static_cast<SQLSMALLINT>(number(s, 0, 4, "date"));
    ts.month = static_cast<SQLUSMALLINT>(number(s, 5, 2, "date"));
    ts.day = static_cast<SQLUSMALLINT>(number(s, 8, 2, "date"));
    if (s.size() > 10) {
        if (s.size() < 19 || (s[10] != ' ' && s[10] != 'T') || s[13] != ':' || s[16] != ':') badValue(s, "timestamp");
        ts.hour = static_cast<SQLUSMALLINT>(number(s, 11, 2, "timestamp"));
        ts.minute = static_cast<SQLUSMALLINT>(number(s, 14, 2, "timestamp"));
        ts.second = static_cast<SQLUSMALLINT>(number(s, 17, 2, "timestamp"));
        if (s.size() > 19) {
            if (s[19] != '.' || s.size() > 29) badValue(s, "timestamp");
            std::string f = s.substr(20);
            // ODBC counts the fraction in nanoseconds, so the digits are filled up on the right to
            // nine: ".5" becomes 500000000. The length limit of 29 above allows at most nine
            // digits.
            f.resize(9, '0');
            ts.fraction = static_cast<SQLUINTEGER>(number(f, 0, 9, "timestamp"));
        }
    }
    return ts;
}

std::string two(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02u", v % 100);
    return b;
}

std::string isoDate(int y, unsigned m, unsigned d) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02u-%02u", y, m, d);
    return b;
}

std::string isoTimestamp(const SQL_TIMESTAMP_STRUCT& t) {
    std::string out = isoDate(t.year, t.month, t.day) + " " + two(t.hour) + ":" + two(t.minute) + ":" + two(t.second);
    if (t.fraction) {
        char b[16];
        std::snprintf(b, sizeof b, "%09u", static_cast<unsigned>(t.fraction));
        // Keeps microseconds by cutting, not rounding, and then drops trailing zeros: 123456789
        // gives ".123456" and 500000000 gives ".5". A fraction below one microsecond disappears
        // together with its point.
        std::string f = std::string(b).substr(0, 6);
        while (!f.empty() && f.back() == '0') f.pop_back();
        if (!f.empty()) out += "." + f;
    }
    return out;
}

// "HH:MM:SS[.ffffff]" of a time the driver printed (a zone suffix is dropped).
std::string isoTime(const std::string& text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        throw EDatabaseError("Cannot read date or time value '" + text + "' from the server");
    // The first eight characters are the time itself. What follows them is kept only if it is a
    // point with digits, which is how a zone suffix falls away.
    std::size_t end = 8;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    }
    std::string out = text.substr(0, end);
    if (out.size() > 15) out.resize(15); // microseconds at most
    // Trims zeros and then the point, but stops there, so the seconds keep their own zeros:
    // "12:30:00.500" gives "12:30:00.5" and "12:30:00.000" gives "12:30:00".
    while (out.size() > 8 && (out.back() == '0' || out.back() == '.')) {
        bool dot = out.back() == '.';
        out.pop_back();
        if (dot) break;
    }
    return out;
}

constexpr std::size_t kPiece = 32 * 1024;           // bytes per SQLPutData / SQLGetData call
constexpr std::size_t kLongText = 4000;             // characters above which a text goes in pieces
constexpr std::size_t kOutputBytes = 64 * 1024;     // buffer of one output parameter
constexpr SQLLEN kUntouched = -987654;              // an output indicator the driver never wrote

// One bound parameter and the buffers it points at (they live until the statement is done).
struct BoundParam {
    // Points into the caller's vector of binds, which must stay unchanged until the statement is
    // done.
    const BindValue* bind = nullptr;
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN columnSize = 0;
    SQLSMALLINT digits = 0;
    std::string bytes;       // input bytes (UTF-16 for text), or the output buffer
    SQL_TIMESTAMP_STRUCT ts{};
    SQL_DATE_STRUCT date{};
    // The driver reads the length or the null mark from here when the statement runs, and writes
    // the output length back. The struct must therefore not move after binding.
    SQLLEN ind = 0;
    // The value is sent by feed() during execution instead of being read from the bound buffer.
    bool atExec = false;

    bool output() const { return bind->mode != ArgMode::In; }
};

// Frees the handle on every way out of a scope, exceptions included. Setting h to null hands the
// ownership on, as prepare() does.
struct Stmt {
    SQLHSTMT h = nullptr;
    ~Stmt() {
        if (h) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
};

} // namespace

struct OdbcDriver::Impl {
    OdbcDriver* owner = nullptr;
    // Guards running, which cancelRunning reads from another thread.
    std::mutex runningLock;
    SQLHSTMT running = nullptr; // the statement being run and read now
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    bool open = false;
    // A lost connection keeps open set, so close() still calls SQLDisconnect while live() refuses
    // further work.
    bool lost = false;
    bool inTransaction = false;
    std::string password; // kept only to scrub it from driver messages
    SQLUINTEGER loginTimeout = 0; // seconds; 0 = the driver's own
    std::uint64_t session = 0;    // counts connections: prepared statements of an earlier one are gone

    ~Impl() { close(); }

    void close() {
        if (dbc) {
            if (open) {
                // ODBC refuses to disconnect while a transaction is open, so it is rolled back
                // first. On a lost connection there is nothing left to roll back.
                if (inTransaction && !lost) SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
                SQLDisconnect(dbc);
            }
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        // The environment may be freed only after the connection allocated from it.
        if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
        dbc = nullptr;
        env = nullptr;
        // Disconnecting frees the statement handles too. The new number tells an OdbcPrepared that
        // its handle is gone.
        ++session;
        open = lost = inTransaction = false;
        password.clear();
    }

    bool dead() const {
        if (!dbc) return true;
        SQLUINTEGER value = SQL_CD_FALSE;
        // If the driver cannot answer, the connection counts as alive, and the judgement rests on
        // the SQLSTATE.
        SQLRETURN rc = SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &value, 0, nullptr);
        return (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) && value == SQL_CD_TRUE;
    }

    // The gate for work on the connection: it gives the handle, or throws if the connection was
    // never opened, was closed or has been lost.
    SQLHDBC live() const {
        if (!open || lost)
            throw EServerError(std::string(kOdbcErrorTag) + "Connection to the server is not open", ekConnection);
        return dbc;
    }

    // Collects the diagnostics, removes the password from them, decides whether the connection is
    // gone and throws the error that the owner builds. The records have to be read first, because
    // another call on the same handle discards them.
    [[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE h, SQLRETURN rc) {
        std::vector<OdbcDiagnostic> recs = diagnostics(type, h);
        if (recs.empty()) {
            OdbcDiagnostic d;
            d.sqlState = "HY000";
            d.message = rc == SQL_INVALID_HANDLE ? "Invalid ODBC handle" : "The ODBC driver reported an error without a message";
            // makeError reads the first record, so the list must not be empty.
            recs.push_back(std::move(d));
        }
        for (auto& r : recs) r.message = redactSecret(r.message, password);
        bool gone = false;
        // Before the connection is open there is nothing to lose, so an error at that stage does
        // not set the flag.
        if (open) {
            for (const auto& r : recs) gone = gone || owner->meansConnectionLost(r);
            // A driver that keeps no dead flag (or reports one only later) is believed by its SQLSTATE.
            gone = gone || dead();
            if (gone) {
                lost = true;
                // The server drops the transaction along with the connection, so
                // serverInTransaction and close() must no longer count on it.
                inTransaction = false;
            }
        }
        throw owner->makeError(recs, gone);
    }

    // Warnings of a call that succeeded: the server's notices, or an error for a warning that means one.
    void notices(SQLSMALLINT type, SQLHANDLE h) {
        std::vector<OdbcDiagnostic> recs = diagnostics(type, h);
        for (auto& r : recs)
            if (owner->warningIsError(r)) {
                r.message = redactSecret(r.message, password);
                throw owner->makeError({r}, false);
            }
        // Comes after the loop above, so a warning that means an error is thrown even if nobody
        // listens for notices.
        if (!owner->onNotice) return;
        for (const auto& r : recs) {
            if (r.sqlState == "01004") continue; // truncation while reading in pieces: expected
            ServerText t = serverText(r.message);
            ServerNotice n;
            // A warning without a severity word of its own is reported as a plain notice.
            n.severity = t.severity.empty() ? "NOTICE" : t.severity;
            n.message = redactSecret(t.text, password);
            n.sqlState = r.sqlState;
            owner->onNotice(n);
        }
    }

    // Throws for a failed call; SQL_NO_DATA is the caller's business.
    void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h) {
        if (rc == SQL_SUCCESS || rc == SQL_NO_DATA) return;
        if (rc == SQL_SUCCESS_WITH_INFO) {
            notices(type, h);
            return;
        }
        fail(type, h, rc);
    }

    void newStatement(Stmt& st) {
        SQLHDBC c = live();
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, c, &st.h);
        // The statement handle does not exist yet, so the diagnostics are read from the
        // connection.
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) fail(SQL_HANDLE_DBC, c, rc);
    }

    void setAutocommit(bool on) {
        SQLHDBC c = live();
        // This attribute is an integer that travels inside the pointer argument, hence the two
        // casts.
        SQLRETURN rc = SQLSetConnectAttr(c, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                         SQL_IS_UINTEGER);
        check(rc, SQL_HANDLE_DBC, c);
    }

    // ---- parameters ----

    void prepareParam(BoundParam& p) {
        const BindValue& b = *p.bind;
        const SqlType t = b.type == SqlType::Unknown ? SqlType::String : b.type;
        p.sqlType = sqlTypeFor(t);
        const bool isNull = !b.value.has_value();
        const std::string text = isNull ? std::string() : *b.value;
        switch (t) {
        case SqlType::String:
        case SqlType::FixedChar:
        case SqlType::Memo: {
            std::u16string w = toWide(text);
            p.cType = SQL_C_WCHAR;
            // The buffer counts bytes and the column size counts UTF-16 units, hence the factor of
            // two only here.
            p.bytes.assign(reinterpret_cast<const char*>(w.data()), w.size() * 2);
            p.columnSize = std::max<SQLULEN>(1, w.size());
            // Text goes as UTF-16 into plain character types: the driver converts it to the column's
            // character set (national types would make Oracle compare through a conversion).
            if (t != SqlType::Memo) p.sqlType = w.size() > kLongText ? SQL_LONGVARCHAR : p.sqlType;
            else if (w.size() <= kLongText) p.sqlType = SQL_VARCHAR;
            // A String of 5000 units has become SQL_LONGVARCHAR and goes in pieces, while a Memo
            // of 300 units is now SQL_VARCHAR and is bound whole. An output needs a real buffer
            // that the driver can write to, so it never goes in pieces.
            p.atExec = !p.output() && p.sqlType == SQL_LONGVARCHAR && !isNull;
            break;
        }
        case SqlType::SmallInt:
        case SqlType::Integer:
        case SqlType::LargeInt: {
            long long v = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            // The whole text must be one number: "12x" is refused because end stops at the x, and
            // a value outside 64 bits is refused through ec.
            if (!isNull && (ec != std::errc() || end != text.data() + text.size())) badValue(text, "integer");
            p.cType = SQL_C_CHAR;
            p.bytes = text;
            // Room for the longest 64-bit value, 19 digits and a sign.
            p.columnSize = 20;
            break;
        }
        case SqlType::Float:
            p.cType = SQL_C_CHAR;
            p.bytes = text;
            p.columnSize = 17;
            break;
        case SqlType::Numeric: {
            // Decimals travel as their text, so no digit is lost on the way.
            p.cType = SQL_C_CHAR;
            p.bytes = text;
            std::size_t digitCount = 0, scale = 0;
            bool afterPoint = false;
            // Counts the digits for the precision and those after the point for the scale:
            // "-12.50" gives a size of 4 and a scale of 2.
            for (char c : text) {
                if (c == '.') afterPoint = true;
                else if (std::isdigit(static_cast<unsigned char>(c))) {
                    ++digitCount;
                    if (afterPoint) ++scale;
                } else if (c != '-' && c != '+') badValue(text, "decimal");
            }
            p.columnSize = std::max<std::size_t>(digitCount, 1);
            p.digits = static_cast<SQLSMALLINT>(scale);
            // The size of a value still to come is not known from the input, so an output gets a
            // wide fixed format.
            if (p.output()) {
                p.columnSize = 38;
                p.digits = 10;
            }
            break;
        }
        case SqlType::Boolean:
            p.cType = SQL_C_CHAR;
            p.bytes = isNull ? "" : (text == "1" || text == "t" || text == "true" ? "1" : "0");
            p.columnSize = 1;
            break;
        case SqlType::Date:
            p.cType = SQL_C_TYPE_DATE;
            if (!isNull) {
                // parseTimestamp also accepts a date followed by a time; only its date part is
                // used here.
                SQL_TIMESTAMP_STRUCT ts = parseTimestamp(text);
                p.date = {ts.year, ts.month, ts.day};
            }
            p.columnSize = 10;
            break;
        case SqlType::Time:
            p.cType = SQL_C_CHAR;
            p.bytes = text;
            p.columnSize = std::max<std::size_t>(8, text.size());
            // Eight characters of time and the point leave the fraction: "12:30:00.250" has 12
            // characters and gives 3 digits.
            p.digits = text.size() > 9 ? static_cast<SQLSMALLINT>(text.size() - 9) : 0;
            break;
        case SqlType::DateTime:
            p.cType = SQL_C_TYPE_TIMESTAMP;
            if (!isNull) p.ts = parseTimestamp(text);
            // The length of "YYYY-MM-DD HH:MM:SS.ffffff", with the six fraction digits named
            // below.
            p.columnSize = 26;
            p.digits = 6;
            break;
        case SqlType::Blob:
            p.cType = SQL_C_BINARY;
            p.bytes = text;
            p.columnSize = std::max<SQLULEN>(1, text.size());
            // Input bytes go in pieces whatever their length; a null has no bytes to send.
            p.atExec = !p.output() && !isNull;
            break;
        default: break;
        }
        if (p.output()) {
            // The driver writes the value back here; an input value of InOut goes first.
            std::size_t need = p.cType == SQL_C_WCHAR || p.cType == SQL_C_BINARY ? kOutputBytes : 256;
            // An InOut value longer than the usual buffer enlarges it, with two bytes left for a
            // UTF-16 terminator.
            if (p.bind->mode == ArgMode::InOut && p.bytes.size() > need) need = p.bytes.size() + 2;
            p.bytes.resize(need, '\0');
            // The size is given in characters: 65536 bytes hold 32768 units, and one is left for
            // the terminator.
            if (p.cType == SQL_C_WCHAR) p.columnSize = kOutputBytes / 2 - 1;
            else if (p.cType == SQL_C_BINARY) p.columnSize = kOutputBytes;
            else if (p.cType == SQL_C_CHAR && p.columnSize < 64 && b.type != SqlType::Boolean) p.columnSize = 64;
        }
        const std::size_t inputLength = isNull ? 0 : (p.cType == SQL_C_WCHAR ? toWide(text).size() * 2 : text.size());
        if (isNull) p.ind = SQL_NULL_DATA;
        else if (p.cType == SQL_C_TYPE_DATE || p.cType == SQL_C_TYPE_TIMESTAMP) p.ind = 0;
        else if (p.atExec) p.ind = SQL_LEN_DATA_AT_EXEC(static_cast<SQLLEN>(inputLength));
        else p.ind = static_cast<SQLLEN>(inputLength);
        // Pure outputs start with the marker, so runOn can tell later whether the driver wrote a
        // value. An InOut parameter needs its input length here and cannot carry the marker.
        if (p.bind->mode == ArgMode::Out || p.bind->mode == ArgMode::Result) p.ind = kUntouched;
    }

    // Prepares and binds the parameters in order; ODBC numbers them from 1. The driver keeps the
    // addresses of the buffers and of ind, so the vector must not grow or be destroyed before the
    // statement has run.
    void bindParams(SQLHSTMT st, std::vector<BoundParam>& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            BoundParam& p = params[i];
            prepareParam(p);
            SQLSMALLINT io = SQL_PARAM_INPUT;
            if (p.bind->mode == ArgMode::InOut) io = SQL_PARAM_INPUT_OUTPUT;
            else if (p.bind->mode == ArgMode::Out || p.bind->mode == ArgMode::Result) io = SQL_PARAM_OUTPUT;
            // Dates and timestamps are bound as structures, other values as bytes. For a value
            // sent in pieces the address of the BoundParam itself is bound, and feed() gets it
            // back as the token.
            SQLPOINTER buffer = p.cType == SQL_C_TYPE_DATE ? static_cast<SQLPOINTER>(&p.date)
                              : p.cType == SQL_C_TYPE_TIMESTAMP ? static_cast<SQLPOINTER>(&p.ts)
                              : p.atExec ? static_cast<SQLPOINTER>(&p) // the token SQLParamData hands back
                              : static_cast<SQLPOINTER>(p.bytes.data());
            SQLLEN bufferLength = p.cType == SQL_C_TYPE_DATE ? sizeof p.date
                                : p.cType == SQL_C_TYPE_TIMESTAMP ? sizeof p.ts
                                : static_cast<SQLLEN>(p.bytes.size());
            SQLRETURN rc = SQLBindParameter(st, static_cast<SQLUSMALLINT>(i + 1), io, p.cType, p.sqlType, p.columnSize,
                                            p.digits, buffer, bufferLength, &p.ind);
            check(rc, SQL_HANDLE_STMT, st);
        }
    }

    // Feeds data-at-execution parameters in pieces until the driver runs the statement.
    SQLRETURN feed(SQLHSTMT st, SQLRETURN rc) {
        while (rc == SQL_NEED_DATA) {
            SQLPOINTER token = nullptr;
            // Names the next parameter that wants data. Once the last one is complete, the same
            // call runs the statement and returns its result code, which the caller then checks.
            rc = SQLParamData(st, &token);
            if (rc != SQL_NEED_DATA) break;
            auto* p = static_cast<BoundParam*>(token);
            const std::string& data = p->bytes;
            if (data.empty()) {
                // An empty value still needs one call with length zero, since the driver would
                // otherwise see a parameter without data.
                check(SQLPutData(st, const_cast<char*>(data.data()), 0), SQL_HANDLE_STMT, st);
                continue;
            }
            // A value of 70000 bytes goes as 32768, 32768 and 4464 bytes.
            for (std::size_t at = 0; at < data.size(); at += kPiece) {
                std::size_t n = std::min(kPiece, data.size() - at);
                check(SQLPutData(st, const_cast<char*>(data.data() + at), static_cast<SQLLEN>(n)), SQL_HANDLE_STMT, st);
            }
        }
        return rc;
    }

    Cell outputValue(const BoundParam& p) const {
        // A marker that is still in place means that the driver wrote nothing, which is given back
        // as null.
        if (p.ind == SQL_NULL_DATA || p.ind == kUntouched) return std::nullopt;
        const SqlType t = p.bind->type == SqlType::Unknown ? SqlType::String : p.bind->type;
        if (p.cType == SQL_C_TYPE_DATE) return isoDate(p.date.year, p.date.month, p.date.day);
        if (p.cType == SQL_C_TYPE_TIMESTAMP) return isoTimestamp(p.ts);
        std::size_t n = p.ind == SQL_NO_TOTAL ? p.bytes.size() : static_cast<std::size_t>(p.ind);
        // Character data ends with a terminator, one byte for SQL_C_CHAR and two for UTF-16, so
        // less than the whole buffer is usable. A longer value was cut by the driver and raises an
        // error instead of being returned in part.
        std::size_t room = p.cType == SQL_C_BINARY ? p.bytes.size() : p.bytes.size() - (p.cType == SQL_C_WCHAR ? 2 : 1);
        if (n > room)
            throw EDatabaseError("An output parameter value is longer than " + std::to_string(room) + " bytes");
        if (p.cType == SQL_C_WCHAR) return fromWide(reinterpret_cast<const char16_t*>(p.bytes.data()), n / 2);
        std::string v = p.bytes.substr(0, n);
        if (t == SqlType::Time) return isoTime(v);
        // Brings the spellings that drivers use down to "1" and "0", as cell() does for result
        // columns.
        if (t == SqlType::Boolean) return std::string(v == "1" || v == "t" || v == "true" ? "1" : "0");
        return v;
    }

    // ---- results ----

    std::vector<ColumnInfo> columns(SQLHSTMT st, SQLSMALLINT n) {
        std::vector<ColumnInfo> cols;
        for (SQLSMALLINT c = 1; c <= n; ++c) {
            std::u16string name(256, u'\0');
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLRETURN rc = SQLDescribeColW(st, static_cast<SQLUSMALLINT>(c), W(name), static_cast<SQLSMALLINT>(name.size()),
                                           &nameLen, &type, &size, &digits, &nullable);
            check(rc, SQL_HANDLE_STMT, st);
            ColumnInfo info = columnFor(type, size, digits);
            // The name buffer holds 256 units including the terminator, so a longer name is cut at
            // 255.
            info.name = fromWide(name.data(), std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(nameLen, 0)), 255));
            cols.push_back(std::move(info));
        }
        return cols;
    }

    // The column's whole value, read in pieces; `unit` is the size of the terminator the driver adds.
    Cell pieces(SQLHSTMT st, SQLUSMALLINT col, SQLSMALLINT cType, std::size_t unit) {
        std::string out, buf(kPiece, '\0');
        bool any = false;
        for (;;) {
            SQLLEN ind = 0;
            SQLRETURN rc = SQLGetData(st, col, cType, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
            // On the first call this leaves any false and the result null; on a later call it
            // means that the value is complete.
            if (rc == SQL_NO_DATA) break;
            if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) fail(SQL_HANDLE_STMT, st, rc);
            if (ind == SQL_NULL_DATA) return std::nullopt;
            any = true;
            std::size_t room = buf.size() - unit;
            // Rounds down to whole units, so a piece never ends in the middle of a UTF-16 unit.
            room -= room % (unit ? unit : 1);
            // ind tells what was left before this call, not what was written. For 80000 bytes of
            // UTF-16 it reads 80000, 47234 and 14468, and the pieces taken are 32766, 32766 and
            // 14468.
            std::size_t got = (ind == SQL_NO_TOTAL || static_cast<std::size_t>(ind) > room) ? room : static_cast<std::size_t>(ind);
            out.append(buf.data(), got);
            if (rc == SQL_SUCCESS) break;
            // The call carried a warning although the rest of the value did fit, so there is
            // nothing more to read.
            if (ind != SQL_NO_TOTAL && static_cast<std::size_t>(ind) <= room) break;
        }
        if (!any) return std::nullopt;
        return out;
    }

    // Reads one column of the current row as text or bytes. Numbers are fetched as characters so
    // that a decimal keeps its digits, and booleans, times and dates are brought to one spelling.
    // The column must not have been read before in this row.
    Cell cell(SQLHSTMT st, SQLUSMALLINT col, const ColumnInfo& info) {
        switch (info.type) {
        case SqlType::Blob: return pieces(st, col, SQL_C_BINARY, 0);
        case SqlType::SmallInt:
        case SqlType::Integer:
        case SqlType::LargeInt:
        case SqlType::Float:
        case SqlType::Numeric: return pieces(st, col, SQL_C_CHAR, 1);
        case SqlType::Boolean: {
            Cell v = pieces(st, col, SQL_C_CHAR, 1);
            if (v) *v = (*v == "1" || *v == "t" || *v == "true") ? "1" : "0";
            return v;
        }
        case SqlType::Time: {
            Cell v = pieces(st, col, SQL_C_CHAR, 1);
            if (v) *v = isoTime(*v);
            return v;
        }
        case SqlType::Date: {
            SQL_DATE_STRUCT d{};
            SQLLEN ind = 0;
            check(SQLGetData(st, col, SQL_C_TYPE_DATE, &d, sizeof d, &ind), SQL_HANDLE_STMT, st);
            // The structure holds no date for a null column, so the indicator is checked before it
            // is used.
            if (ind == SQL_NULL_DATA) return std::nullopt;
            return isoDate(d.year, d.month, d.day);
        }
        case SqlType::DateTime: {
            SQL_TIMESTAMP_STRUCT t{};
            SQLLEN ind = 0;
            check(SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &t, sizeof t, &ind), SQL_HANDLE_STMT, st);
            if (ind == SQL_NULL_DATA) return std::nullopt;
            return isoTimestamp(t);
        }
        default: {
            Cell v = pieces(st, col, SQL_C_WCHAR, 2);
            // Decoded only after the pieces are joined, because a surrogate pair may be spread
            // over two of them.
            if (v) return fromWide(reinterpret_cast<const char16_t*>(v->data()), v->size() / 2);
            return v;
        }
        }
    }

    ResultSet rows(SQLHSTMT st, SQLSMALLINT n) {
        ResultSet rs;
        rs.columns = columns(st, n);
        for (;;) {
            SQLRETURN rc = SQLFetch(st);
            if (rc == SQL_NO_DATA) break;
            check(rc, SQL_HANDLE_STMT, st);
            std::vector<Cell> row;
            row.reserve(rs.columns.size());
            // Columns are read from left to right, since many drivers allow SQLGetData only in
            // ascending order.
            for (std::size_t c = 0; c < rs.columns.size(); ++c)
                row.push_back(cell(st, static_cast<SQLUSMALLINT>(c + 1), rs.columns[c]));
            rs.rows.push_back(std::move(row));
        }
        // For a query the affected count is the number of rows read.
        rs.rowsAffected = static_cast<std::int64_t>(rs.rows.size());
        return rs;
    }

    // Runs the statement; the first result with columns is returned, the rest read and dropped.
    // `asWritten`: asks the driver for no escape processing ("{...}" stays text); PostgreSQL's driver
    // processes escapes regardless.
    ResultSet run(const std::string& sql, const std::vector<BindValue>& binds, bool asWritten = false) {
        Stmt st;
        newStatement(st);
        if (asWritten)
            SQLSetStmtAttr(st.h, SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(SQL_NOSCAN_ON)), 0);
        std::u16string text = toWide(sql);
        // The lambda refers to the local text and handle. That works because runOn finishes the
        // execution, with the parameters sent in pieces, before it returns.
        return runOn(st.h, binds, [&] { return SQLExecDirectW(st.h, W(text), static_cast<SQLINTEGER>(text.size())); });
    }

    // Binds, runs (`exec`) and reads the statement; the handle is left closed and unbound for another run.
    template <class Exec>
    ResultSet runOn(SQLHSTMT h, const std::vector<BindValue>& binds, Exec exec) {
        // The statement can be cancelled from another thread (SQLCancel) until it is read and closed.
        {
            std::lock_guard<std::mutex> g(runningLock);
            // Set before the statement starts, so cancelRunning can reach it while it waits for
            // the server.
            running = h;
        }
        struct Reset {
            Impl* d;
            SQLHSTMT h;
            ~Reset() {
                {
                    std::lock_guard<std::mutex> g(d->runningLock);
                    // Cleared under the lock before the handle is closed, so a cancel from another
                    // thread cannot reach a statement that is being closed or freed. The
                    // destructor also runs when reading throws.
                    d->running = nullptr;
                }
                SQLFreeStmt(h, SQL_CLOSE);
                SQLFreeStmt(h, SQL_RESET_PARAMS);
            }
        } reset{this, h};
        // Created at full size, so the addresses given to the driver stay valid.
        std::vector<BoundParam> params(binds.size());
        bool outputs = false;
        for (std::size_t i = 0; i < binds.size(); ++i) {
            params[i].bind = &binds[i];
            outputs = outputs || binds[i].mode != ArgMode::In;
        }
        bindParams(h, params);
        SQLRETURN rc = feed(h, exec());
        ResultSet rs;
        // ODBC 3 answers this way when an update or delete matched no row; that is a success with
        // a count of zero.
        if (rc == SQL_NO_DATA) {
            rs.rowsAffected = 0;
        } else {
            check(rc, SQL_HANDLE_STMT, h);
            bool got = false;
            for (;;) {
                SQLSMALLINT n = 0;
                check(SQLNumResultCols(h, &n), SQL_HANDLE_STMT, h);
                // Only the first result with columns is kept. A row count is taken only before
                // such a result, so a later one cannot replace the number of rows read.
                if (n > 0 && !got) {
                    rs = rows(h, n);
                    got = true;
                } else if (n == 0 && !got) {
                    SQLLEN count = -1;
                    if (SQL_SUCCEEDED(SQLRowCount(h, &count))) rs.rowsAffected = count;
                }
                // Moves to the next result. Drivers may fill the output parameters only when this
                // reports that no result is left, so the loop runs to the end even after the rows
                // have been read.
                rc = SQLMoreResults(h);
                if (rc == SQL_NO_DATA) break;
                check(rc, SQL_HANDLE_STMT, h);
            }
        }
        if (outputs) {
            // Values written back into the output binds win; a driver that answered a routine call
            // with a row instead (and left them untouched) is read from that row.
            bool written = false;
            // InOut is left out, because its indicator starts with the input length and proves
            // nothing about a write.
            for (const auto& p : params)
                if (p.output() && p.ind != kUntouched && p.bind->mode != ArgMode::InOut) written = true;
            // With InOut parameters alone there is no marker to look at, so they are trusted as
            // written when the call returned no columns.
            bool onlyInOut = true;
            for (const auto& p : params)
                if (p.bind->mode == ArgMode::Out || p.bind->mode == ArgMode::Result) onlyInOut = false;
            if (written || (onlyInOut && rs.columns.empty())) {
                // Gives the outputs back as one row, with an unnamed column for each output bind
                // in the order of the binds.
                ResultSet out;
                std::vector<Cell> row;
                for (const auto& p : params) {
                    if (!p.output()) continue;
                    ColumnInfo c;
                    c.type = p.bind->type == SqlType::Unknown ? SqlType::String : p.bind->type;
                    out.columns.push_back(c);
                    row.push_back(outputValue(p));
                }
                out.rows.push_back(std::move(row));
                out.rowsAffected = rs.rowsAffected;
                return out;
            }
        }
        return rs;
    }

    std::string info(SQLUSMALLINT what) {
        SQLHDBC c = live();
        std::u16string buf(512, u'\0');
        SQLSMALLINT len = 0;
        // This call counts its buffer and its result in bytes, unlike most wide ODBC calls, hence
        // the factor of two here and the division below.
        check(SQLGetInfoW(c, what, W(buf), static_cast<SQLSMALLINT>(buf.size() * 2), &len), SQL_HANDLE_DBC, c);
        return fromWide(buf.data(), std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(len, 0)) / 2, buf.size()));
    }

    // Rows of a catalogue function, every column as text.
    template <class Call>
    std::vector<std::vector<Cell>> catalogue(Call call) {
        Stmt st;
        newStatement(st);
        // The callback starts the catalogue function on a fresh handle; its result is then read
        // like that of a query.
        check(call(st.h), SQL_HANDLE_STMT, st.h);
        SQLSMALLINT n = 0;
        check(SQLNumResultCols(st.h, &n), SQL_HANDLE_STMT, st.h);
        std::vector<std::vector<Cell>> out;
        for (;;) {
            SQLRETURN rc = SQLFetch(st.h);
            if (rc == SQL_NO_DATA) break;
            check(rc, SQL_HANDLE_STMT, st.h);
            std::vector<Cell> row;
            for (SQLSMALLINT c = 1; c <= n; ++c) {
                Cell v = pieces(st.h, static_cast<SQLUSMALLINT>(c), SQL_C_WCHAR, 2);
                if (v) v = fromWide(reinterpret_cast<const char16_t*>(v->data()), v->size() / 2);
                row.push_back(std::move(v));
            }
            out.push_back(std::move(row));
        }
        return out;
    }
};

// The back pointer lets Impl ask the driver object for its judgement of a diagnostic and for its
// notice handler.
OdbcDriver::OdbcDriver() : d(std::make_unique<Impl>()) { d->owner = this; }

// Impl closes again in its own destructor, where the handles are already null.
OdbcDriver::~OdbcDriver() { d->close(); }

std::string OdbcDriver::connectionString(const ConnectionParams& params, bool revealPassword) {
    std::string out;
    // Leaves out an attribute without a value, so the driver or the data source can supply its own
    // default.
    auto add = [&](const char* key, const std::string& value) {
        if (value.empty()) return;
        out += key;
        out += '=';
        out += attributeValue(value);
        out += ';';
    };
    // A data source wins over a driver: one of them only, so no driver manager has to choose.
    add("DSN", params.value(kParamDataSource));
    if (params.value(kParamDataSource).empty()) add("DRIVER", params.value(kParamOdbcDriver));
    add("SERVER", params.value(kParamServer));
    add("PORT", params.value(kParamPort));
    add("DATABASE", params.value(kParamDatabase));
    add("UID", params.value(kParamUserName));
    std::string password = params.value(kParamPassword);
    // Masked only when there is a password, so the shown text does not pretend that one was set.
    if (!password.empty()) add("PWD", revealPassword ? password : std::string("*****"));
    std::string advanced = params.value(kParamOdbcAdvanced);
    if (!advanced.empty()) {
        // Added as it stands, because it may hold several attributes; only a missing final
        // semicolon is supplied.
        out += advanced;
        if (out.back() != ';') out += ';';
    }
    return out;
}

void OdbcDriver::connect(const ConnectionParams& params) {
    if (params.value(kParamDataSource).empty() && params.value(kParamOdbcDriver).empty())
        throw EServerError(std::string(kOdbcErrorTag) + "Neither an ODBC data source (" + kParamDataSource +
                               ") nor an ODBC driver (" + kParamOdbcDriver + ") is named",
                           ekConnection);
    std::string text = connectionString(params, true);
    try {
        connectWith(text, params);
    } catch (...) {
        // The text contains the password, so it is overwritten before the string is released,
        // after a failure as well as after a success.
        std::fill(text.begin(), text.end(), '\0');
        throw;
    }
    std::fill(text.begin(), text.end(), '\0');
}

bool OdbcDriver::meansConnectionLost(const OdbcDiagnostic& record) const { return connectionState(record.sqlState); }

bool OdbcDriver::warningIsError(const OdbcDiagnostic&) const { return false; }

void OdbcDriver::connectWith(const std::string& text, const ConnectionParams& params) {
    // Ends an earlier connection first, which also clears the stored password and flags.
    disconnect();
    const std::string password = params.value(kParamPassword);
    // Set after disconnect(), which would clear it, and before the first call that can fail,
    // because fail() needs it to redact messages.
    d->password = password;
    // Text that is no number gives 0, and a negative number is raised to 0; both leave the timeout
    // to the driver.
    d->loginTimeout = static_cast<SQLUINTEGER>(std::max(0, std::atoi(params.value("LoginTimeout").c_str())));
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &d->env);
    if (!SQL_SUCCEEDED(rc)) {
        d->env = nullptr;
        throw EServerError(std::string(kOdbcErrorTag) + "Cannot start the ODBC driver manager", ekConnection);
    }
    // The version has to be declared before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(d->env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    rc = SQLAllocHandle(SQL_HANDLE_DBC, d->env, &d->dbc);
    if (!SQL_SUCCEEDED(rc)) {
        d->dbc = nullptr;
        d->fail(SQL_HANDLE_ENV, d->env, rc);
    }
    // A login timeout takes effect only if it is set before connecting.
    if (d->loginTimeout)
        SQLSetConnectAttr(d->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(d->loginTimeout)), SQL_IS_UINTEGER);
    std::u16string w = toWide(text);
    rc = SQLDriverConnectW(d->dbc, nullptr, W(w), static_cast<SQLSMALLINT>(w.size()), nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT);
    // The wide copy holds the password too.
    std::fill(w.begin(), w.end(), u'\0');
    if (!SQL_SUCCEEDED(rc)) {
        std::vector<OdbcDiagnostic> recs = diagnostics(SQL_HANDLE_DBC, d->dbc);
        if (recs.empty()) recs.push_back({"08001", 0, "Cannot connect through ODBC"});
        // The records are read before close() frees the handle they belong to, and redacted with
        // the local copy, since close() clears the stored one.
        for (auto& r : recs) r.message = redactSecret(r.message, password);
        d->close();
        EServerError e = makeError(recs, true);
        // A failed login counts as a connection error whatever its SQLSTATE says.
        e.setKind(ekConnection);
        throw e;
    }
    // Set before setAutocommit, which goes through live() and would refuse a connection that is
    // not marked open.
    d->open = true;
    d->lost = false;
    d->inTransaction = false;
    // Outside a transaction every statement commits on its own: never an implicit transaction.
    d->setAutocommit(true);
}

void OdbcDriver::disconnect() { d->close(); }

bool OdbcDriver::connected() const { return d->open && !d->lost; }

// Asks for the text to be left as written, so braces in a script or routine body are not taken for
// ODBC escapes. execute() leaves the escape processing on.
void OdbcDriver::executeDirect(const std::string& sql) { d->run(sql, {}, true); }

ResultSet OdbcDriver::execute(const std::string& sql, const std::vector<BindValue>& binds) { return d->run(sql, binds); }

namespace {
// A statement prepared once on its own handle; each run binds its values afresh.
class OdbcPrepared final : public PreparedStatement {
public:
    OdbcPrepared(OdbcDriver::Impl* d, SQLHSTMT h) : d_(d), h_(h), session_(d->session) {}
    ~OdbcPrepared() override {
        // After a reconnect the handle was already freed with its connection, so only a handle of
        // the current session is freed here.
        if (d_->session == session_ && d_->dbc) SQLFreeHandle(SQL_HANDLE_STMT, h_);
    }
    ResultSet execute(const std::vector<BindValue>& binds) override {
        d_->live();
        // live() alone would pass after a reconnect, although the handle belongs to the connection
        // before it.
        if (d_->session != session_)
            throw EServerError(std::string(kOdbcErrorTag) + "Connection to the server is not open", ekConnection);
        return d_->runOn(h_, binds, [&] { return SQLExecute(h_); });
    }

private:
    // A plain pointer into the driver, which must outlive the statement.
    OdbcDriver::Impl* d_;
    SQLHSTMT h_;
    std::uint64_t session_;
};
} // namespace

std::unique_ptr<PreparedStatement> OdbcDriver::prepare(const std::string& sql, const std::vector<SqlType>&) {
    // Frees the handle if preparing fails before the ownership is passed on.
    Stmt st;
    d->newStatement(st);
    std::u16string text = toWide(sql);
    d->check(SQLPrepareW(st.h, W(text), static_cast<SQLINTEGER>(text.size())), SQL_HANDLE_STMT, st.h);
    auto out = std::make_unique<OdbcPrepared>(d.get(), st.h);
    st.h = nullptr; // owned by the prepared statement now
    return out;
}

// Asks a prepared statement for its columns and never executes it. Parameters are bound, but
// values meant to go in pieces are not sent.
std::vector<ColumnInfo> OdbcDriver::describe(const std::string& sql, const std::vector<BindValue>& binds) {
    Stmt st;
    d->newStatement(st);
    std::u16string text = toWide(sql);
    std::vector<BoundParam> params(binds.size());
    for (std::size_t i = 0; i < binds.size(); ++i) params[i].bind = &binds[i];
    d->bindParams(st.h, params);
    d->check(SQLPrepareW(st.h, W(text), static_cast<SQLINTEGER>(text.size())), SQL_HANDLE_STMT, st.h);
    SQLSMALLINT n = 0;
    d->check(SQLNumResultCols(st.h, &n), SQL_HANDLE_STMT, st.h);
    return d->columns(st.h, n);
}

namespace {

// The case variants under which a catalogue may keep a name (as written, lower, upper).
std::vector<std::string> spellings(const std::string& name) {
    // "Emp" gives Emp, emp and EMP, while "emp" gives only emp and EMP, so no spelling is looked
    // up twice.
    std::vector<std::string> out{name};
    for (const std::string& s : {lower(name), upper(name)})
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

std::pair<std::string, std::string> splitName(const std::string& name) {
    // Splits at the last point and keeps only the nearest qualifier: "shop.sales.orders" gives
    // "sales" and "orders", and "orders" gives an empty schema.
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {{}, name};
    std::string schema = name.substr(0, dot);
    std::size_t dot2 = schema.rfind('.');
    if (dot2 != std::string::npos) schema = schema.substr(dot2 + 1);
    return {schema, name.substr(dot + 1)};
}

SQLSMALLINT len(const std::u16string& s) { return static_cast<SQLSMALLINT>(s.size()); }


} // namespace

// Procedures and functions apart, as the routine list tells them (argument rows do not).
void OdbcDriver::markKinds(std::vector<ProcInfo>& infos, const std::string& schema, const std::string& name) {
    std::u16string wSchema = toWide(schema), wProc = toWide(name);
    auto rows = d->catalogue([&](SQLHSTMT st) {
        // A null schema means no restriction, while an empty string would ask for routines without
        // a schema.
        return SQLProceduresW(st, nullptr, 0, schema.empty() ? nullptr : W(wSchema), schema.empty() ? 0 : len(wSchema),
                              W(wProc), len(wProc));
    });
    for (ProcInfo& p : infos)
        for (const auto& row : rows)
            if (row.size() >= 8 && cellText(row[1]) == p.schema && cellText(row[2]) == p.name) {
                const int kind = cellInteger(row[7]);
                // Another kind, such as unknown, leaves the value that procMetadata set.
                if (kind == SQL_PT_PROCEDURE) p.isFunction = false;
                else if (kind == SQL_PT_FUNCTION) p.isFunction = true;
            }
    // PostgreSQL's ODBC driver lists procedures (called with CALL) as functions: its catalogue says better.
    if (infos.empty() || dbmsName() != "PostgreSQL") return;
    // The query ignores case, but the comparison below is exact, so a routine that differs only in
    // case keeps its own mark.
    ResultSet kinds = execute("SELECT n.nspname, p.proname FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n "
                              "ON n.oid = p.pronamespace WHERE p.prokind = 'p' AND lower(p.proname) = lower(?)",
                              {{SqlType::String, name}});
    for (ProcInfo& p : infos)
        for (const auto& row : kinds.rows)
            if (row.size() == 2 && cellText(row[0]) == p.schema && cellText(row[1]) == p.name) p.isFunction = false;
}

std::vector<ProcInfo> OdbcDriver::procMetadata(const std::string& name) {
    // Plain names: lambdas below capture them (clang 14 cannot capture structured bindings).
    const auto parts = splitName(name);
    const std::string& schema = parts.first;
    const std::string& proc = parts.second;
    std::vector<ProcInfo> out;
    // Tries the spellings in turn and stops at the first one that finds a routine, so the name as
    // written wins over its lower and upper case forms.
    for (const std::string& spelling : spellings(proc)) {
        std::vector<std::string> schemas = schema.empty() ? std::vector<std::string>{""} : spellings(schema);
        for (const std::string& sch : schemas) {
            std::u16string wSchema = toWide(sch), wProc = toWide(spelling);
            auto rows = d->catalogue([&](SQLHSTMT st) {
                return SQLProcedureColumnsW(st, nullptr, 0, sch.empty() ? nullptr : W(wSchema), sch.empty() ? 0 : len(wSchema),
                                            W(wProc), len(wProc), nullptr, 0);
            });
            // Columns: 2 schema, 3 name, 4 argument, 5 kind, 6 data type, 7 type name, 18 position.
            int lastPosition = -1;
            std::string lastKey;
            for (const auto& row : rows) {
                if (row.size() < 18) continue;
                std::string routine = cellText(row[2]);
                if (lower(routine) != lower(proc)) continue; // the name was a pattern: "_" matches anything
                int kind = cellInteger(row[4]);
                if (kind == SQL_RESULT_COL) continue;
                std::string key = cellText(row[1]) + "." + routine;
                int position = cellInteger(row[17]);
                // Overloads share the same key, so a position that does not rise marks the next
                // one: positions 1, 2, 1 give two entries, with two arguments and one.
                if (out.empty() || key != lastKey || position <= lastPosition) {
                    ProcInfo info;
                    info.schema = cellText(row[1]);
                    info.name = routine;
                    info.isFunction = true; // until the routine list says otherwise
                    out.push_back(std::move(info));
                }
                lastKey = key;
                lastPosition = position;
                ProcArg arg;
                arg.name = cellText(row[3]);
                arg.type = columnFor(static_cast<SQLSMALLINT>(cellInteger(row[5])), 0, 0).type;
                arg.serverTypeName = cellText(row[6]);
                switch (kind) {
                case SQL_PARAM_OUTPUT: arg.mode = ArgMode::Out; break;
                case SQL_PARAM_INPUT_OUTPUT: arg.mode = ArgMode::InOut; break;
                case SQL_RETURN_VALUE: arg.mode = ArgMode::Result; break;
                default: arg.mode = ArgMode::In; break;
                }
                ProcInfo& p = out.back();
                if (arg.mode == ArgMode::Result) {
                    if (arg.name.empty()) arg.name = "result";
                    // The return value goes to the front, wherever the driver listed it.
                    p.args.insert(p.args.begin(), std::move(arg));
                    p.hasResultArg = true;
                    p.isFunction = true;
                } else {
                    p.args.push_back(std::move(arg));
                }
            }
            if (!out.empty()) {
                markKinds(out, sch, spelling);
                return out;
            }
        }
    }
    // A routine without arguments has no argument rows: ask the routine list itself.
    for (const std::string& spelling : spellings(proc)) {
        std::u16string wSchema = toWide(schema), wProc = toWide(spelling);
        auto rows = d->catalogue([&](SQLHSTMT st) {
            return SQLProceduresW(st, nullptr, 0, schema.empty() ? nullptr : W(wSchema), schema.empty() ? 0 : len(wSchema),
                                  W(wProc), len(wProc));
        });
        for (const auto& row : rows) {
            if (row.size() < 8 || lower(cellText(row[2])) != lower(proc)) continue;
            ProcInfo info;
            info.schema = cellText(row[1]);
            info.name = cellText(row[2]);
            // A routine of unknown kind counts as a function until markKinds looks again.
            info.isFunction = cellInteger(row[7]) != SQL_PT_PROCEDURE;
            out.push_back(std::move(info));
        }
        if (!out.empty()) {
            markKinds(out, schema, spelling);
            break;
        }
    }
    return out;
}

std::vector<std::string> OdbcDriver::primaryKey(const std::string& table) {
    const auto parts = splitName(table);
    const std::string& schema = parts.first;
    const std::string& name = parts.second;
    for (const std::string& spelling : spellings(name)) {
        std::vector<std::string> schemas = schema.empty() ? std::vector<std::string>{""} : spellings(schema);
        for (const std::string& sch : schemas) {
            std::u16string wSchema = toWide(sch), wTable = toWide(spelling);
            auto rows = d->catalogue([&](SQLHSTMT st) {
                return SQLPrimaryKeysW(st, nullptr, 0, sch.empty() ? nullptr : W(wSchema), sch.empty() ? 0 : len(wSchema),
                                       W(wTable), len(wTable));
            });
            // The map sorts by key sequence, so the rows (2, line) and (1, order) give order,
            // line.
            std::map<int, std::string> bySequence; // 4 column, 5 key sequence
            for (const auto& row : rows)
                if (row.size() >= 5) bySequence[cellInteger(row[4])] = cellText(row[3]);
            // No key under this spelling, so the next one is tried; if none has a key, the result
            // is empty.
            if (bySequence.empty()) continue;
            std::vector<std::string> out;
            for (auto& [seq, col] : bySequence) out.push_back(col);
            return out;
        }
    }
    return {};
}

// ODBC knows only positional markers, so the binds must be in the order in which the markers
// appear.
std::string OdbcDriver::placeholder(int, const std::string&) const { return "?"; }

std::string OdbcDriver::serverVersion() { return d->info(SQL_DBMS_VER); }

std::string OdbcDriver::dbmsName() const {
    // Answers with an empty name instead of throwing when there is no usable connection.
    if (!d->open || d->lost) return {};
    return d->info(SQL_DBMS_NAME);
}

void OdbcDriver::startTransaction() {
    // ODBC has no call to begin a transaction: with autocommit off, the next statement opens one.
    // The flag follows only if the switch succeeded.
    d->setAutocommit(false);
    d->inTransaction = true;
}

void OdbcDriver::commit() {
    SQLHDBC c = d->live();
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c, SQL_COMMIT);
    // If the commit fails while the connection holds, the flag stays set and the caller can still
    // roll back.
    if (!SQL_SUCCEEDED(rc)) d->fail(SQL_HANDLE_DBC, c, rc);
    d->inTransaction = false;
    // Returns to committing each statement on its own, the state that connectWith set up.
    d->setAutocommit(true);
}

void OdbcDriver::rollback() {
    SQLHDBC c = d->live();
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(rc)) d->fail(SQL_HANDLE_DBC, c, rc);
    d->inTransaction = false;
    d->setAutocommit(true);
}

bool OdbcDriver::cancelRunning() {
    // Holding the lock during SQLCancel keeps runOn from closing the handle meanwhile. Nothing
    // running gives false.
    std::lock_guard<std::mutex> g(d->runningLock);
    return d->running && SQL_SUCCEEDED(SQLCancel(d->running));
}

std::optional<bool> OdbcDriver::serverInTransaction() const {
    // Without a usable connection there is no answer. Otherwise the result is the flag kept by
    // startTransaction, commit and rollback, not a question to the server.
    if (!d->open || d->lost) return std::nullopt;
    return d->inTransaction;
}

// Builds the error from the first record and appends the others to the detail, one line each with
// its SQLSTATE. The list must not be empty, so fail() and connectWith add a record of their own
// when the driver gives none.
EServerError OdbcDriver::makeError(const std::vector<OdbcDiagnostic>& records, bool connectionLost) const {
    const OdbcDiagnostic& main = records.front();
    ServerText t = serverText(main.message);
    // A lost connection outranks the SQLSTATE, which may name only the statement's own failure.
    ServerErrorKind kind = connectionLost ? ekConnection : serverErrorKindFromSqlState(main.sqlState);
    EServerError e(std::string(kOdbcErrorTag) + (t.severity.empty() ? t.text : t.severity + ": " + t.text), kind);
    e.setSqlState(main.sqlState);
    e.setNativeCode(main.nativeCode);
    e.setSeverity(t.severity.empty() ? "ERROR" : t.severity);
    e.setPrimaryMessage(t.text);
    std::string detail = t.detail;
    for (std::size_t i = 1; i < records.size(); ++i) {
        if (!detail.empty()) detail += '\n';
        detail += records[i].sqlState + ": " + withoutVendorPrefixes(records[i].message);
    }
    e.setDetail(detail);
    e.setHint(t.hint);
    return e;
}

} // namespace pf::db
