#include "pg_env.h"

#include <cstdlib>

namespace kvz::testing {
namespace {
std::string env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback);
}

std::string quoted(const std::string& v) {
    std::string out = "'";
    for (char c : v) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}
}  // namespace

std::string PgServer::conninfo() const {
    return "host=" + quoted(host) + " port=" + quoted(port) + " user=" + quoted(user) +
           " password=" + quoted(password) + " dbname=" + quoted(database);
}

std::optional<PgServer> pgServerFromEnv() {
    if (env("PF_TEST_PG_HOST").empty()) return std::nullopt;
    return PgServer{env("PF_TEST_PG_HOST"), env("PF_TEST_PG_PORT", "5432"), env("PF_TEST_PG_USER", "postgres"),
                    env("PF_TEST_PG_PASSWORD"), env("PF_TEST_PG_DATABASE", "postgres")};
}

std::optional<std::string> odbcDsnFromEnv() {
    if (env("PF_TEST_ODBC_DSN").empty() || env("ODBCINI").empty() || env("ODBCSYSINI").empty()) return std::nullopt;
    return env("PF_TEST_ODBC_DSN");
}

bool runningInCi() {
    const std::string ci = env("CI");
    return !ci.empty() && ci != "0" && ci != "false";
}

}  // namespace kvz::testing
