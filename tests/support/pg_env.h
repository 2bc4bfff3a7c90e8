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
