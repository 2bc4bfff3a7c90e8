#pragma once
// Errors reported by a database server or its client library. The message texts are built
// verbatim in the tagged form that the application's error handling parses; the structured
// fields serve code that wants to decide by kind, SQLSTATE or constraint.
#include <cstdint>
#include <string>

#include "pf/db/errors.h"

namespace pf::db {

// Tags in front of server error texts.
inline constexpr const char* kPgErrorTag = "[FireDAC][Phys][PG][libpq] ";
inline constexpr const char* kOraErrorTag = "[FireDAC][Phys][Ora] ";
inline constexpr const char* kSqliteErrorTag = "[FireDAC][Phys][SQLite] ";

enum ServerErrorKind {
    ekServer,          // any other server error
    ekConnection,      // could not connect, or the connection was lost
    ekUKViolated,      // unique or primary key violated
    ekFKViolated,      // foreign key violated
    ekRecordLocked,    // lock not available, deadlock, serialization failure
    ekObjectNotExists, // table, column, routine or schema missing
};

class EServerError : public EDatabaseError {
public:
    explicit EServerError(std::string message, ServerErrorKind kind = ekServer)
        : EDatabaseError(std::move(message)), kind_(kind) {}

    ServerErrorKind kind() const { return kind_; }
    void setKind(ServerErrorKind k) { kind_ = k; }

    // ORA- number on Oracle; SQLite's result code; 0 for PostgreSQL (which reports SQLSTATE).
    std::int32_t nativeCode() const { return nativeCode_; }
    void setNativeCode(std::int32_t c) { nativeCode_ = c; }
    const std::string& sqlState() const { return sqlState_; }
    void setSqlState(std::string s) { sqlState_ = std::move(s); }
    const std::string& severity() const { return severity_; }
    void setSeverity(std::string s) { severity_ = std::move(s); }
    const std::string& primaryMessage() const { return primary_; }
    void setPrimaryMessage(std::string s) { primary_ = std::move(s); }
    const std::string& detail() const { return detail_; }
    void setDetail(std::string s) { detail_ = std::move(s); }
    const std::string& hint() const { return hint_; }
    void setHint(std::string s) { hint_ = std::move(s); }
    // Where the server was when it failed: the routine and statement, innermost first (empty when not told).
    const std::string& context() const { return context_; }
    void setContext(std::string s) { context_ = std::move(s); }
    const std::string& constraintName() const { return constraint_; }
    void setConstraintName(std::string s) { constraint_ = std::move(s); }
    const std::string& tableName() const { return table_; }
    void setTableName(std::string s) { table_ = std::move(s); }
    // Array DML: the 0-based row of the array that failed; -1 otherwise.
    std::int64_t rowIndex() const { return rowIndex_; }
    void setRowIndex(std::int64_t r) { rowIndex_ = r; }

private:
    ServerErrorKind kind_;
    std::int32_t nativeCode_ = 0;
    std::string context_;
    std::string sqlState_;
    std::string severity_;
    std::string primary_;
    std::string detail_;
    std::string hint_;
    std::string constraint_;
    std::string table_;
    std::int64_t rowIndex_ = -1;
};

// Kind of a PostgreSQL error from its SQLSTATE.
ServerErrorKind serverErrorKindFromSqlState(const std::string& sqlState);
// Kind of an Oracle error from its ORA- number.
ServerErrorKind serverErrorKindFromOraCode(std::int32_t code);

// "[FireDAC][Phys][Ora] ORA-" + five digits + ": " + text, with the structured fields set.
EServerError makeOracleError(std::int32_t code, const std::string& text);

// Removes every occurrence of `secret` from `text` (connection passwords in client messages).
std::string redactSecret(std::string text, const std::string& secret);

} // namespace pf::db
