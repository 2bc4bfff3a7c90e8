/*
 * Runs SQL on one SQLite connection and returns each result as text cells with column types, sizes
 * and a row count. Both query entry points go through run, which prepares, binds, steps and
 * collects; SQLite failures there end in raise, which turns the library's code and message into an
 * EServerError. The connection handle in Impl is the shared state, and every statement goes
 * through live(), so connect must come first. The free functions in the middle are SQL callbacks
 * that imitate Oracle functions; a connection has them only after enableOracleFunctions has run on
 * it.
 */
#include "pf/db/drivers/sqlite.h"
#include "../text_case.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <wctype.h>

#include "pf/db/servererrors.h"
#include "../params_text.h"

namespace pf::db {
namespace {

using text_case::upper;

// Copies the message before anything else, because a later call on the same connection may replace
// it. Without a connection, only the generic text for rc is available.
[[noreturn]] void raise(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    EServerError e(std::string(kSqliteErrorTag) + msg,
                   rc == SQLITE_CONSTRAINT ? ekUKViolated : rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? ekRecordLocked : ekServer);
    if (db) {
        int ext = sqlite3_extended_errcode(db);
        e.setNativeCode(ext);
        // The extended code is what tells a foreign key failure from other constraint failures, so
        // it overrides the kind chosen at construction.
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY) e.setKind(ekFKViolated);
    } else {
        e.setNativeCode(rc);
    }
    e.setSeverity("ERROR");
    e.setPrimaryMessage(msg);
    // SQLite reports a missing table, column or function under its general error code, so the
    // start of the message is the only way to recognise one.
    if (msg.rfind("no such table", 0) == 0 || msg.rfind("no such column", 0) == 0 ||
        msg.rfind("no such function", 0) == 0)
        e.setKind(ekObjectNotExists);
    throw e;
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (binary 10xxxxxx). The two
// bytes C3 A9 count as 1.
std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Derives the type by searching the declared type for substrings, so the first match wins and the
// order of tests matters. A null declaration, which SQLite gives for expressions, returns the
// default ColumnInfo, and run then picks a type from the data.
ColumnInfo columnFromDecl(const char* decl) {
    ColumnInfo c;
    if (!decl) return c;
    std::string t = upper(decl);
    // Reads the number after the first parenthesis: VARCHAR(40) gives 40. With no parenthesis it
    // gives 0, which run later replaces with a measured length.
    auto sizeIn = [&]() {
        std::size_t p = t.find('(');
        return p == std::string::npos ? 0 : std::atoi(t.c_str() + p + 1);
    };
    // DATETIME and TIMESTAMP must be tested before DATE and TIME, since they contain those words
    // and would otherwise lose a part.
    if (t.find("BOOL") != std::string::npos) c.type = SqlType::Boolean;
    else if (t.find("DATETIME") != std::string::npos || t.find("TIMESTAMP") != std::string::npos) c.type = SqlType::DateTime;
    else if (t.find("DATE") != std::string::npos) c.type = SqlType::Date;
    else if (t.find("TIME") != std::string::npos) c.type = SqlType::Time;
    else if (t.find("INT") != std::string::npos) c.type = SqlType::LargeInt;
    else if (t.find("CHAR") != std::string::npos) {
        c.type = SqlType::String;
        c.size = sizeIn();
    } else if (t.find("CLOB") != std::string::npos || t.find("TEXT") != std::string::npos) c.type = SqlType::String;
    else if (t.find("BLOB") != std::string::npos) c.type = SqlType::Blob;
    else if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos || t.find("DOUB") != std::string::npos)
        c.type = SqlType::Float;
    else if (t.find("NUMERIC") != std::string::npos || t.find("DECIMAL") != std::string::npos) c.type = SqlType::Float;
    return c;
}

// Gives a type to a column that has no usable declaration, from the storage class of a value.
// Callers must skip NULL, which would fall into the default and become String.
SqlType typeOfValue(int sqliteType) {
    switch (sqliteType) {
    case SQLITE_INTEGER: return SqlType::LargeInt;
    case SQLITE_FLOAT: return SqlType::Float;
    case SQLITE_BLOB: return SqlType::Blob;
    default: return SqlType::String;
    }
}

// Converts the current row's value by its actual storage class, not the declared one, since SQLite
// lets the two differ. NULL becomes an empty optional, which stays distinct from an empty string.
Cell cellOf(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: return detail::floatToText(sqlite3_column_double(st, col));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(st, col);
        int n = sqlite3_column_bytes(st, col);
        return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    default: {
        const unsigned char* p = sqlite3_column_text(st, col);
        // The byte count is asked for after the text call, because that call may convert the value
        // and change its length. Using the count also keeps embedded zero bytes.
        int n = sqlite3_column_bytes(st, col);
        return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    }
}

// ---- local SQL functions -------------------------------------------------------------------

std::string textArg(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v))) : "";
}

// Hands back one of the arguments as it is, so the result keeps that argument's storage class.
void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// Reads `text` by an Oracle date mask (DD MM YYYY YY HH24 HH MI SS; other characters are
// separators) into "YYYY-MM-DD HH:MM:SS". False when the text does not fit.
bool parseByMask(const std::string& text, const std::string& mask, std::string& iso) {
    // A field missing from the mask keeps its zero. The range check therefore rejects a mask
    // without MM or DD, while a missing time part means midnight.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    std::string m = upper(mask);
    std::size_t ti = 0, mi_ = 0;
    // Takes up to maxDigits digits and stops early at a non-digit, so a day written "5" fits DD as
    // well as "05". It fails only when there is no digit at all.
    auto number = [&](int maxDigits, int& out) {
        int n = 0, v = 0;
        while (n < maxDigits && ti < text.size() && std::isdigit(static_cast<unsigned char>(text[ti]))) {
            v = v * 10 + (text[ti++] - '0');
            ++n;
        }
        out = v;
        return n > 0;
    };
    while (mi_ < m.size()) {
        // Longer codes are tested before their prefixes. If YY came first, YYYY would be read as
        // two separate two-digit years.
        if (m.compare(mi_, 4, "YYYY") == 0) {
            if (!number(4, y)) return false;
            mi_ += 4;
        } else if (m.compare(mi_, 2, "YY") == 0) {
            if (!number(2, y)) return false;
            // Two-digit years all fall in the 2000s: 24 becomes 2024.
            y += 2000;
            mi_ += 2;
        } else if (m.compare(mi_, 4, "HH24") == 0) {
            if (!number(2, h)) return false;
            mi_ += 4;
        } else if (m.compare(mi_, 2, "HH") == 0) {
            if (!number(2, h)) return false;
            mi_ += 2;
        } else if (m.compare(mi_, 2, "MM") == 0) {
            if (!number(2, mo)) return false;
            mi_ += 2;
        } else if (m.compare(mi_, 2, "DD") == 0) {
            if (!number(2, d)) return false;
            mi_ += 2;
        } else if (m.compare(mi_, 2, "MI") == 0) {
            if (!number(2, mi)) return false;
            mi_ += 2;
        } else if (m.compare(mi_, 2, "SS") == 0) {
            if (!number(2, s)) return false;
            mi_ += 2;
        } else {
            // A separator in the mask matches any one non-digit, or nothing if the text is at a
            // digit or its end. The text position moves only on a match, so "0506" still fits
            // DD.MM.
            if (ti < text.size() && !std::isdigit(static_cast<unsigned char>(text[ti]))) ++ti;
            ++mi_;
        }
    }
    while (ti < text.size() && std::isspace(static_cast<unsigned char>(text[ti]))) ++ti;
    // Trailing blanks are accepted, but any other leftover text means the mask did not cover the
    // input.
    if (ti != text.size()) return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    iso = buf;
    return true;
}

// Returns a date as text in the single form that parseByMask builds. NULL stays NULL, and text
// that does not fit raises an SQL error, which fails the running statement.
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string text = textArg(argv[0]);
    std::string iso;
    bool ok = false;
    if (argc > 1 && sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        ok = parseByMask(text, textArg(argv[1]), iso);
    } else {
        // With no mask, or a NULL one, four masks are tried in turn and the first that fits wins.
        // parseByMask writes iso only on success, so a failed attempt leaves nothing behind.
        ok = parseByMask(text, "YYYY-MM-DD HH24:MI:SS", iso) || parseByMask(text, "YYYY-MM-DD", iso) ||
             parseByMask(text, "DD.MM.YYYY HH24:MI:SS", iso) || parseByMask(text, "DD.MM.YYYY", iso);
    }
    if (!ok) {
        std::string msg = "date '" + text + "' does not match its format";
        return sqlite3_result_error(ctx, msg.c_str(), -1);
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because iso is destroyed on
    // return.
    sqlite3_result_text(ctx, iso.c_str(), static_cast<int>(iso.size()), SQLITE_TRANSIENT);
}

// Serves both numbers and dates, choosing by storage class. Integers come back unchanged, whatever
// the second argument says.
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (t == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    if (t == SQLITE_FLOAT) {
        int places = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
        double f = std::pow(10.0, places);
        // Scales, cuts toward zero and scales back: 12.345 with 2 places becomes 1234.5, then
        // 1234, then 12.34. A value of -2.7 with no places gives -2.
        double v = std::trunc(sqlite3_value_double(argv[0]) * f) / f;
        if (places == 0) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
        return sqlite3_result_double(ctx, v);
    }
    // A date in text form: its day at midnight.
    std::string text = textArg(argv[0]);
    // The length test comes first so that the two index reads stay in range. Text without dashes
    // in those places is returned unchanged below.
    if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
        std::string day = text.substr(0, 10) + " 00:00:00";
        return sqlite3_result_text(ctx, day.c_str(), static_cast<int>(day.size()), SQLITE_TRANSIENT);
    }
    sqlite3_result_value(ctx, argv[0]);
}

// Created once on first use and kept for the life of the process. It covers character
// classification only and leaves the global locale alone. It is null if the system lacks this
// locale, and mapCase then changes no letters.
locale_t utf8Locale() {
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

// Decodes each UTF-8 character, maps it and encodes it again: C3 A9 is code point E9, whose
// capital C9 is written as C3 89. Mapping is one character to one, but the byte length may change,
// so the result is built separately.
std::string mapCase(const std::string& s, bool toUpper) {
    locale_t loc = utf8Locale();
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        std::size_t n;
        // The top bits of the lead byte give the sequence length. A stray byte, or a sequence cut
        // off by the end of the string, is copied through unchanged.
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6 && i + 1 < s.size()) { cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F); n = 2; }
        else if ((c >> 4) == 14 && i + 2 < s.size()) { cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F); n = 3; }
        else if ((c >> 3) == 30 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            n = 4;
        } else { out += s[i++]; continue; }
        if (loc) cp = static_cast<char32_t>(toUpper ? towupper_l(static_cast<wint_t>(cp), loc) : towlower_l(static_cast<wint_t>(cp), loc));
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) { out += static_cast<char>(0xC0 | (cp >> 6)); out += static_cast<char>(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12)); out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18)); out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        // Advances by the bytes read, not the bytes written, as the two can differ.
        i += n;
    }
    return out;
}

// One callback serves both UPPER and LOWER: a non-null user data pointer, set at registration,
// means upper case.
void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    bool toUpper = sqlite3_user_data(ctx) != nullptr;
    std::string r = mapCase(textArg(argv[0]), toUpper);
    sqlite3_result_text(ctx, r.c_str(), static_cast<int>(r.size()), SQLITE_TRANSIENT);
}

} // namespace

// Holds the connection and the statement handling shared by the driver's methods. A null db is
// what marks the driver as disconnected.
struct SqliteDriver::Impl {
    sqlite3* db = nullptr;

    // Gives the open handle or throws a connection error, so callers never pass a null handle to
    // SQLite.
    sqlite3* live() {
        if (!db) throw EServerError(std::string(kSqliteErrorTag) + "Connection to the database is not open", ekConnection);
        return db;
    }

    // Owns a prepared statement, so it is finalized on every exit, including exceptions.
    // Finalizing a null pointer does nothing, which covers a failed prepare.
    struct Stmt {
        sqlite3_stmt* st = nullptr;
        ~Stmt() { sqlite3_finalize(st); }
    };

    // Compiles the first statement in sql into s and binds the values, without running anything.
    // With single set, further statements are refused; otherwise text after the first is ignored.
    void prepare(Stmt& s, const std::string& sql, const std::vector<BindValue>& binds, bool single = false) {
        sqlite3* c = live();
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(c, sql.c_str(), static_cast<int>(sql.size()), &s.st, &tail);
        if (rc != SQLITE_OK) raise(c, rc);
        if (single && tail) {
            // Whatever follows must compile to nothing (blanks, semicolons and comments only).
            const char* end = sql.c_str() + sql.size();
            while (tail < end) {
                Stmt next;
                const char* rest = nullptr;
                rc = sqlite3_prepare_v2(c, tail, static_cast<int>(end - tail), &next.st, &rest);
                // A compiled statement here means a second command. The check that rest moved past
                // tail also stops the loop from running forever.
                if (rc != SQLITE_OK || next.st || !rest || rest == tail)
                    throw EServerError(std::string(kSqliteErrorTag) +
                                       "cannot run more than one statement in a single-statement call");
                tail = rest;
            }
        }
        for (std::size_t i = 0; i < binds.size(); ++i) {
            // SQLite numbers parameters from 1, so binds[0] goes to ?1, which matches what
            // placeholder produces.
            int at = static_cast<int>(i) + 1;
            const auto& b = binds[i];
            // Values arrive as text and are bound by declared type, so that SQLite compares
            // numbers as numbers. Types not listed, dates among them, are bound as text.
            if (!b.value) rc = sqlite3_bind_null(s.st, at);
            else if (b.type == SqlType::Blob)
                rc = sqlite3_bind_blob64(s.st, at, b.value->data(), b.value->size(), SQLITE_TRANSIENT);
            else if (b.type == SqlType::SmallInt || b.type == SqlType::Integer || b.type == SqlType::LargeInt ||
                     b.type == SqlType::Boolean)
                rc = sqlite3_bind_int64(s.st, at, std::strtoll(b.value->c_str(), nullptr, 10));
            else if (b.type == SqlType::Float || b.type == SqlType::Numeric)
                rc = sqlite3_bind_double(s.st, at, detail::textToFloat(*b.value));
            else
                rc = sqlite3_bind_text64(s.st, at, b.value->data(), b.value->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            if (rc != SQLITE_OK) raise(c, rc);
        }
    }

    // Reads column data from the compiled statement alone, so it works before the first step, as
    // describe needs.
    std::vector<ColumnInfo> columns(sqlite3_stmt* st) {
        std::vector<ColumnInfo> cols;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            ColumnInfo c = columnFromDecl(sqlite3_column_decltype(st, i));
            c.name = sqlite3_column_name(st, i);
            cols.push_back(std::move(c));
        }
        return cols;
    }
};

SqliteDriver::SqliteDriver() : d(std::make_unique<Impl>()) {}
SqliteDriver::~SqliteDriver() { disconnect(); }

// Any earlier connection is closed first, so a failed connect leaves the driver disconnected. A
// missing file is created, and an empty path opens a private in-memory database that vanishes on
// disconnect.
void SqliteDriver::connect(const ConnectionParams& params) {
    disconnect();
    std::string path = params.value(kParamDatabase);
    if (path.empty()) path = ":memory:";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        // SQLite can return a handle even when opening fails, and it must still be closed. The
        // message is copied beforehand because it belongs to that handle.
        sqlite3_close(db);
        throw EServerError(std::string(kSqliteErrorTag) + msg, ekConnection);
    }
    d->db = db;
    sqlite3_extended_result_codes(db, 1);
}

// May be called repeatedly, or when nothing is open; both connect and the destructor depend on
// that.
void SqliteDriver::disconnect() {
    if (d->db) sqlite3_close_v2(d->db);
    d->db = nullptr;
}

bool SqliteDriver::connected() const { return d->db != nullptr; }

// Runs every statement in the text, in order, and discards any rows. It stops at the first error,
// and without an enclosing transaction the earlier statements stay in effect.
void SqliteDriver::executeDirect(const std::string& sql) {
    sqlite3* c = d->live();
    int rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raise(c, rc);
}

ResultSet SqliteDriver::execute(const std::string& sql, const std::vector<BindValue>& binds) {
    return run(sql, binds, false);
}

ResultSet SqliteDriver::executeSingle(const std::string& sql, const std::vector<BindValue>& binds) {
    return run(sql, binds, true);
}

// Loads the whole result into memory before returning, so no statement stays open afterwards.
ResultSet SqliteDriver::run(const std::string& sql, const std::vector<BindValue>& binds, bool single) {
    Impl::Stmt s;
    d->prepare(s, sql, binds, single);
    ResultSet rs;
    rs.columns = d->columns(s.st);
    std::size_t n = rs.columns.size();
    std::vector<bool> typed(n);
    for (std::size_t i = 0; i < n; ++i) typed[i] = rs.columns[i].type != SqlType::Unknown;
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        std::vector<Cell> row;
        row.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            int col = static_cast<int>(i);
            // A column without a declared type takes the type of its first non-null value, and
            // later rows do not change it. For count(*) with a first value of 42 that is LargeInt.
            if (!typed[i] && sqlite3_column_type(s.st, col) != SQLITE_NULL) {
                rs.columns[i].type = typeOfValue(sqlite3_column_type(s.st, col));
                typed[i] = true;
            }
            row.push_back(cellOf(s.st, col));
        }
        rs.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) raise(d->db, rc);
    // Text columns without a declared length get the longest value's length.
    for (std::size_t i = 0; i < n; ++i) {
        auto& c = rs.columns[i];
        // A column still unknown had no rows or only NULLs, so it becomes String. The size
        // measured next is then 1, the minimum.
        if (c.type == SqlType::Unknown) c.type = SqlType::String;
        if (c.type == SqlType::String && c.size == 0) {
            std::size_t longest = 1;
            for (const auto& row : rs.rows)
                if (row[i]) longest = std::max(longest, utf8Length(*row[i]));
            c.size = static_cast<int>(longest);
        }
    }
    // Statements without result columns report SQLite's change count; the others report the number
    // of rows fetched.
    rs.rowsAffected = n == 0 ? sqlite3_changes64(d->db) : static_cast<std::int64_t>(rs.rows.size());
    return rs;
}

// Compiles but never steps, so the statement has no effect on data. Expression columns therefore
// keep the default type here, while run can find one from the values.
std::vector<ColumnInfo> SqliteDriver::describe(const std::string& sql, const std::vector<BindValue>& binds) {
    Impl::Stmt s;
    d->prepare(s, sql, binds);
    return d->columns(s.st);
}

// SQLite has no stored procedures, so the list is empty for any name.
std::vector<ProcInfo> SqliteDriver::procMetadata(const std::string&) { return {}; }

std::vector<std::string> SqliteDriver::primaryKey(const std::string& table) {
    // In table_info, pk is 0 for columns outside the key and otherwise the position within it, so
    // sorting by pk gives key order rather than table order. The list is empty when no key is
    // declared.
    ResultSet rs = execute("SELECT name, pk FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk", {{SqlType::String, table}});
    std::vector<std::string> cols;
    for (const auto& row : rs.rows) cols.push_back(*row[0]);
    return cols;
}

std::string SqliteDriver::placeholder(int n, const std::string&) const { return "?" + std::to_string(n); }

// Reports the linked library's version, so it needs no open connection.
std::string SqliteDriver::serverVersion() { return sqlite3_libversion(); }

// Functions belong to a connection, so this must be called after connect and again after each
// reconnect. It throws if nothing is open.
void SqliteDriver::enableOracleFunctions() {
    sqlite3* c = d->live();
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Only the address matters, as the non-null mark that fnCase looks for. It is static so that
    // the pointer outlives this call.
    static int upperTag = 1;
    sqlite3_create_function_v2(c, "NVL", 2, flags, nullptr, fnNvl, nullptr, nullptr, nullptr);
    // Each argument count is registered separately, so SQLite itself rejects other counts and the
    // callback can rely on argc being 1 or 2.
    sqlite3_create_function_v2(c, "TO_DATE", 1, flags, nullptr, fnToDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c, "TO_DATE", 2, flags, nullptr, fnToDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c, "TO_TIMESTAMP", 1, flags, nullptr, fnToDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c, "TO_TIMESTAMP", 2, flags, nullptr, fnToDate, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c, "TRUNC", 1, flags, nullptr, fnTrunc, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c, "TRUNC", 2, flags, nullptr, fnTrunc, nullptr, nullptr, nullptr);
    // Replaces the built-in UPPER and LOWER, which by default change ASCII letters only.
    sqlite3_create_function_v2(c, "UPPER", 1, flags, &upperTag, fnCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(c, "LOWER", 1, flags, nullptr, fnCase, nullptr, nullptr, nullptr);
    // By default LIKE ignores the case of ASCII letters; Oracle's is case-sensitive.
    executeDirect("PRAGMA case_sensitive_like = ON");
}

} // namespace pf::db
