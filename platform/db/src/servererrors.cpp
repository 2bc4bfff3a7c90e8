/*
 * Sorts server errors into a few kinds from a SQLSTATE or an Oracle code, builds Oracle errors and
 * masks secrets in text. Codes not listed count as plain server errors.
 */
#include "pf/db/servererrors.h"

#include <cstdio>

namespace pf::db {

ServerErrorKind serverErrorKindFromSqlState(const std::string& s) {
    if (s == "23505") return ekUKViolated;
    if (s == "23503") return ekFKViolated;
    if (s == "55P03" || s == "40P01" || s == "40001") return ekRecordLocked;
    if (s == "42P01" || s == "42703" || s == "42883" || s == "3F000" || s == "42704") return ekObjectNotExists;
    // rfind with position 0 is a prefix test, so every state that begins with 08 counts as a
    // connection error.
    if (s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03") return ekConnection;
    return ekServer;
}

ServerErrorKind serverErrorKindFromOraCode(std::int32_t code) {
    switch (code) {
    case 1: return ekUKViolated;
    case 2291:
    case 2292: return ekFKViolated;
    case 54:
    case 60:
    case 30006: return ekRecordLocked;
    case 942:
    case 4043:
    case 6550:
    case 904: return ekObjectNotExists;
    case 3113:
    case 3114:
    case 3135:
    case 12154:
    case 12541:
    case 12514:
    case 1017: return ekConnection;
    default: return ekServer;
    }
}

EServerError makeOracleError(std::int32_t code, const std::string& text) {
    char number[16];
    // Padded to five digits, so code 1 reads ORA-00001 in the message.
    std::snprintf(number, sizeof number, "%05d", static_cast<int>(code));
    std::string message(kOraErrorTag);
    message.append("ORA-").append(number).append(": ").append(text);
    EServerError e(message, serverErrorKindFromOraCode(code));
    e.setNativeCode(code);
    e.setSeverity("ERROR");
    e.setPrimaryMessage(text);
    return e;
}

std::string redactSecret(std::string text, const std::string& secret) {
    // An empty secret would match at every position and the loop would never end.
    if (secret.empty()) return text;
    std::size_t at = 0;
    while ((at = text.find(secret, at)) != std::string::npos) {
        text.replace(at, secret.size(), "*****");
        // Continues after the five asterisks, so a secret made of asterisks is not found again in
        // its own mask.
        at += 5;
    }
    return text;
}

} // namespace pf::db
