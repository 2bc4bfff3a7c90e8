#pragma once
// Connection data of the PostgreSQL server that scripts/test starts for the `pg` tests.
#include <optional>
#include <string>
#include <vector>

namespace kvz::testing {

struct PgServer {
    std::string host;
    std::string port;
    std::string user;
    std::string password;
    std::string database;
    std::string conninfo() const;  // libpq keyword/value string
};

// The server from PF_TEST_PG_* variables, or nothing when they are unset.
std::optional<PgServer> pgServerFromEnv();

// The ODBC data source of that server (PF_TEST_ODBC_DSN, with ODBCSYSINI/ODBCINI pointing at the
// private files scripts/odbc-dsn writes), or nothing when it is not set up.
std::optional<std::string> odbcDsnFromEnv();

// The statement that makes sure the role owning the product's schemas exists. Roles belong to the whole
// server, and other tests create the same role at the same moment: a concurrent creation counts as done.
inline constexpr const char* kEnsureAdminRoleSql =
    "DO $$ BEGIN CREATE ROLE kalvadmin NOLOGIN; "
    "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$";

// Orders of a test database that reads text in Romanian: the C library's collation, or ICU's over C-library bytes.
inline constexpr const char* kRomanianLibcOrder = "LC_COLLATE 'ro_RO.UTF-8' LC_CTYPE 'ro_RO.UTF-8'";
inline constexpr const char* kRomanianIcuOrder =
    "LOCALE_PROVIDER icu ICU_LOCALE 'ro-RO' LC_COLLATE 'C' LC_CTYPE 'ro_RO.UTF-8'";

// The statements that make the database Name afresh, of UTF-8 text read by Order, whoever is connected to the old one.
inline std::vector<std::string> freshDatabaseSql(const std::string& Name, const std::string& Order) {
    return {"DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)",
            "CREATE DATABASE " + Name + " TEMPLATE template0 ENCODING 'UTF8' " + Order};
}

// True when running under CI, where a missing server is a failure rather than a skip.
bool runningInCi();

}  // namespace kvz::testing

// Use at the top of a `pg` test: yields the server, skips locally without one, fails in CI.
#define KVZ_REQUIRE_PG(var)                                                              \
    auto var##_opt = ::kvz::testing::pgServerFromEnv();                                  \
    if (!var##_opt) {                                                                    \
        if (::kvz::testing::runningInCi()) FAIL() << "PostgreSQL test server not set up"; \
        GTEST_SKIP() << "no PostgreSQL test server (run scripts/test)";                  \
    }                                                                                    \
    const ::kvz::testing::PgServer& var = *var##_opt

// Use at the top of a test that reaches the server through ODBC: yields the DSN, skips locally
// without one, fails in CI.
#define KVZ_REQUIRE_ODBC(var)                                                                        \
    auto var##_opt = ::kvz::testing::odbcDsnFromEnv();                                               \
    if (!var##_opt) {                                                                                \
        if (::kvz::testing::runningInCi()) FAIL() << "ODBC data source of the test server not set up"; \
        GTEST_SKIP() << "no ODBC data source for the test server (run scripts/test)";                \
    }                                                                                                \
    const std::string& var = *var##_opt
