#include "pf/db/drivers/ora.h"

#include <algorithm>
#include <charconv>

#include "odbc_text.h"

namespace pf::db {
using namespace odbc_text;

std::string OraOdbcDriver::oracleConnectionString(const ConnectionParams& params, bool revealPassword) {
    ConnectionParams odbc;
    odbc.set(kParamDataSource, params.value(kParamDataSource));
    odbc.set(kParamOdbcDriver, params.value(kParamOdbcDriver));
    odbc.set(kParamUserName, params.value(kParamUserName));
    odbc.set(kParamPassword, params.value(kParamPassword));
    std::string advanced;
    // By driver, the net service name comes from Database; a data source carries its own.
    if (params.value(kParamDataSource).empty() && !params.value(kParamDatabase).empty())
        advanced = "DBQ=" + attributeValue(params.value(kParamDatabase)) + ";";
    advanced += params.value(kParamOdbcAdvanced);
    odbc.set(kParamOdbcAdvanced, advanced);
    return connectionString(odbc, revealPassword);
}

void OraOdbcDriver::connect(const ConnectionParams& params) {
    if (params.value(kParamDataSource).empty() && params.value(kParamOdbcDriver).empty())
        throw EServerError(std::string(kOraErrorTag) + "No Oracle client is configured: set " + kOraOdbcDsnKey +
                               " (an ODBC data source) or " + kOraOdbcDriverKey +
                               " (an ODBC driver) in section [ORACLE] of DBParams.ini",
                           ekConnection);
    std::string text = oracleConnectionString(params, true);
    struct Scrub {
        std::string& s;
        ~Scrub() { std::fill(s.begin(), s.end(), '\0'); }
    } scrub{text};
    try {
        connectWith(text, params);
    } catch (EServerError& e) {
        // The driver manager could not find what the settings name: say which setting that is.
        if (e.sqlState().rfind("IM", 0) != 0 && e.sqlState() != "01000") throw;
        const bool byDsn = !params.value(kParamDataSource).empty();
        std::string what = byDsn ? "ODBC data source \"" + params.value(kParamDataSource) + "\""
                                 : "ODBC driver \"" + params.value(kParamOdbcDriver) + "\"";
        EServerError named(std::string(kOraErrorTag) + "The " + what + " named by " +
                               (byDsn ? kOraOdbcDsnKey : kOraOdbcDriverKey) +
                               " in section [ORACLE] of DBParams.ini cannot be used: " + e.primaryMessage(),
                           ekConnection);
        named.setSqlState(e.sqlState());
        named.setSeverity("ERROR");
        named.setPrimaryMessage(e.primaryMessage());
        throw named;
    }
}

std::string OraOdbcDriver::placeholder(int, const std::string&) const { return "?"; }

bool OraOdbcDriver::meansConnectionLost(const OdbcDiagnostic& record) const {
    switch (record.nativeCode) {
    case 28:    // your session has been killed
    case 1012:  // not logged on
    case 2396:  // exceeded maximum idle time
    case 3113:  // end-of-file on communication channel
    case 3114:  // not connected to ORACLE
    case 3135:  // connection lost contact
        return true;
    default: return OdbcDriver::meansConnectionLost(record);
    }
}

bool OraOdbcDriver::warningIsError(const OdbcDiagnostic& record) const {
    return record.nativeCode == 24344 || withoutVendorPrefixes(record.message).rfind("ORA-24344", 0) == 0;
}

OraArgumentQuery oraArgumentQuery(const std::string& name) {
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        std::size_t dot = name.find('.', at);
        parts.push_back(upper(name.substr(at, dot == std::string::npos ? std::string::npos : dot - at)));
        if (dot == std::string::npos) break;
        at = dot + 1;
    }
    if (parts.size() > 3) parts.erase(parts.begin(), parts.end() - 3);
    // Arguments at level 0 only (record fields are not arguments); a routine without any has one row
    // with no data type, which still names it.
    OraArgumentQuery q;
    q.sql = "SELECT OWNER, PACKAGE_NAME, OBJECT_NAME, OVERLOAD, ARGUMENT_NAME, POSITION, IN_OUT, DATA_TYPE "
            "FROM ALL_ARGUMENTS WHERE DATA_LEVEL = 0 AND OBJECT_NAME = ? AND ";
    const std::string current = "SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA')";
    auto bind = [&](const std::string& v) { q.binds.push_back({SqlType::String, v}); };
    bind(parts.back());
    if (parts.size() == 1) {
        q.sql += "PACKAGE_NAME IS NULL AND OWNER = " + current;
    } else if (parts.size() == 2) {
        // "A.B": routine B of schema A, or member B of package A in the current schema.
        q.sql += "((PACKAGE_NAME IS NULL AND OWNER = ?) OR (PACKAGE_NAME = ? AND OWNER = " + current + "))";
        bind(parts[0]);
        bind(parts[0]);
    } else {
        q.sql += "PACKAGE_NAME = ? AND OWNER = ?";
        bind(parts[1]);
        bind(parts[0]);
    }
    q.sql += " ORDER BY OWNER, PACKAGE_NAME, TO_NUMBER(OVERLOAD), SEQUENCE";
    return q;
}

namespace {
SqlType oraType(const std::string& t) {
    if (t == "VARCHAR2" || t == "NVARCHAR2" || t == "VARCHAR" || t == "ROWID") return SqlType::String;
    if (t == "CHAR" || t == "NCHAR") return SqlType::FixedChar;
    if (t == "CLOB" || t == "NCLOB" || t == "LONG" || t == "XMLTYPE") return SqlType::Memo;
    if (t == "NUMBER") return SqlType::Numeric;
    if (t == "BINARY_INTEGER" || t == "PLS_INTEGER") return SqlType::Integer;
    if (t == "FLOAT" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE") return SqlType::Float;
    if (t == "DATE" || t.rfind("TIMESTAMP", 0) == 0) return SqlType::DateTime;
    if (t == "BLOB" || t == "RAW" || t == "LONG RAW") return SqlType::Blob;
    if (t == "PL/SQL BOOLEAN" || t == "BOOLEAN") return SqlType::Boolean;
    return SqlType::Unknown;
}
} // namespace

std::vector<ProcInfo> oraProcInfos(const ResultSet& rows) {
    std::vector<ProcInfo> out;
    std::string lastKey;
    for (const auto& row : rows.rows) {
        if (row.size() < 8) continue;
        const std::string owner = cellText(row[0]), package = cellText(row[1]), object = cellText(row[2]);
        const std::string key = owner + "." + package + "." + object + "#" + cellText(row[3]);
        if (out.empty() || key != lastKey) {
            ProcInfo info;
            info.schema = owner;
            info.name = package.empty() ? object : package + "." + object;
            info.isFunction = false;
            out.push_back(std::move(info));
            lastKey = key;
        }
        ProcInfo& p = out.back();
        const std::string dataType = cellText(row[7]);
        if (dataType.empty()) continue; // the row of a routine without arguments
        ProcArg arg;
        arg.name = cellText(row[4]);
        arg.serverTypeName = dataType;
        arg.type = oraType(dataType);
        const std::string mode = cellText(row[6]);
        if (cellInteger(row[5]) == 0 && arg.name.empty()) {
            arg.mode = ArgMode::Result;
            arg.name = "result";
            p.isFunction = true;
            p.hasResultArg = true;
            p.args.insert(p.args.begin(), std::move(arg));
            continue;
        }
        arg.mode = mode == "OUT" ? ArgMode::Out : mode == "IN/OUT" ? ArgMode::InOut : ArgMode::In;
        p.args.push_back(std::move(arg));
    }
    return out;
}

std::vector<ProcInfo> OraOdbcDriver::procMetadata(const std::string& name) {
    // Oracle's own catalogue: it knows packages and overloads, which the ODBC catalogue functions
    // of its driver report only in part.
    OraArgumentQuery q = oraArgumentQuery(name);
    return oraProcInfos(execute(q.sql, q.binds));
}

EServerError OraOdbcDriver::makeError(const std::vector<OdbcDiagnostic>& records, bool connectionLost) const {
    return oracleError(records, connectionLost);
}

EServerError oracleError(const std::vector<OdbcDiagnostic>& records, bool connectionLost) {
    const OdbcDiagnostic& main = records.front();
    std::string message = withoutVendorPrefixes(main.message);
    // "ORA-12154: TNS:could not resolve ..." -> the number and the text after it. Only the text counts: other
    // drivers put anything into the native code.
    std::int32_t code = 0;
    if (message.rfind("ORA-", 0) == 0) {
        std::size_t colon = message.find(':');
        int parsed = 0;
        auto [end, ec] = std::from_chars(message.data() + 4, message.data() + (colon == std::string::npos ? 4 : colon), parsed);
        if (ec == std::errc() && colon != std::string::npos && end == message.data() + colon) {
            code = parsed;
            message = message.substr(colon + 1);
            if (!message.empty() && message.front() == ' ') message.erase(0, 1);
        }
    }
    if (code > 0) {
        EServerError e = makeOracleError(code, message);
        e.setSqlState(main.sqlState);
        if (connectionLost) e.setKind(ekConnection);
        return e;
    }
    // Without an ORA- number (the driver manager, a missing data source, another server): the ODBC state and text.
    EServerError e(std::string(kOraErrorTag) + main.sqlState + ": " + message,
                   connectionLost ? ekConnection : serverErrorKindFromSqlState(main.sqlState));
    e.setSqlState(main.sqlState);
    e.setSeverity("ERROR");
    e.setPrimaryMessage(message);
    return e;
}

} // namespace pf::db
