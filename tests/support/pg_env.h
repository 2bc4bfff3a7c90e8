#pragma once
// Connection data of the PostgreSQL server that scripts/test starts for the `pg` tests.
#include <optional>
#include <string>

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
