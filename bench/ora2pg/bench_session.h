#pragma once
// The session the translator's benchmarks translate with, as a logged-in program does: the framework's connection to
// the test server of scripts/pg-cluster (PF_TEST_PG_*), made the current connection, its search path on a schema of
// the benchmark's own that holds the tables the benchmark's texts read. The schema is dropped when the object goes.

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/KalvDBCtrl32Global.h"
#include "data/KalvSQLConnection.h"
#include "ora2pg/OraToPGTools.h"

namespace kvz_bench {

class TranslatorSession {
public:
  // Tables: their CREATE TABLE statements, run in the schema (committed, so that psql's session sees them too).
  TranslatorSession(const std::string& Prefix, const std::vector<std::string>& Tables)
      : Schema_(Prefix + "_" + std::to_string(::getpid())) {
    if (!std::getenv("PF_TEST_PG_PORT"))
      throw std::runtime_error("no test server: the translator reads what the session's server holds (start one "
                               "with scripts/pg-cluster and export its PF_TEST_PG_* settings)");
    const auto Env = [](const char* Name) {
      const char* V = std::getenv(Name);
      return std::string(V ? V : "");
    };
    C_.params().set("DriverID", "PG");
    C_.params().set("Database", Env("PF_TEST_PG_DATABASE"));
    C_.params().set("Server", Env("PF_TEST_PG_HOST"));
    C_.params().set("Port", Env("PF_TEST_PG_PORT"));
    C_.params().set("User_Name", Env("PF_TEST_PG_USER"));
    C_.params().set("Password", Env("PF_TEST_PG_PASSWORD"));
    C_.setConnected(true);
    C_.executeDirect("DROP SCHEMA IF EXISTS " + Schema_ + " CASCADE; CREATE SCHEMA " + Schema_);
    C_.executeDirect("SET search_path TO " + Schema_ + ", public");
    for (const std::string& Table : Tables) C_.executeDirect(Table);
    Before_ = g_CurrentConnection;
    g_CurrentConnection = &C_;
  }
  TranslatorSession(const TranslatorSession&) = delete;
  TranslatorSession& operator=(const TranslatorSession&) = delete;
  ~TranslatorSession() {
    g_CurrentConnection = Before_;
    try {
      C_.executeDirect("DROP SCHEMA IF EXISTS " + Schema_ + " CASCADE");
    } catch (const std::exception&) {
      // A server gone meanwhile keeps the schema; the next run of the same process id drops it.
    }
  }

  const std::string& schema() const { return Schema_; }
  TKalvSQLConnection& connection() { return C_; }

private:
  std::string Schema_;
  TKalvSQLConnection C_;
  TKalvSQLConnection* Before_ = nullptr;
};

// Why a translation gives no figure: the agent's answer missing or the first construct marked; empty when it
// translated whole.
inline std::string Incomplete(const TOracleToPostGre& T, bool Parsed, bool Whole) {
  if (!Parsed) return "no answer from the agent" + (T.LastAgentError().empty() ? "" : ": " + T.LastAgentError());
  if (!Whole || T.Markers().count() > 0)
    return "marked: " + (T.Markers().count() > 0 ? T.Markers()[0] : std::string("(a marker without an entry)"));
  return {};
}

}  // namespace kvz_bench
