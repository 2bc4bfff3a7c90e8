// The cause a refusal shows, made from the server's error and the statement sent: a one-line message citing a
// value, against statements of growing length, and a whole report whose CONTEXT line quotes a statement of the same
// length (the message grows with the statement). Each should grow no faster than its input.
#include <benchmark/benchmark.h>

#include <string>

#include "data/KalvSQLConnection.h"
#include "pf/db/servererrors.h"
#include "services/KalvCtrl32Global.h"

namespace {

// A list's statement of about Bytes bytes: columns, a typed condition with literals and quoted names.
std::string Statement(std::size_t Bytes) {
  std::string S = "SELECT cod, den, val FROM kvzut.t WHERE cod IS NOT NULL AND (";
  for (int i = 0; S.size() < Bytes; ++i)
    S += "UPPER(den::text) LIKE '%ART " + std::to_string(i) + "%' OR \"Val\" = " + std::to_string(i) + " OR ";
  return S + "TIMEZONE((SELECT X FROM KVZUT.S WHERE COD=2), NOW()) IS NOT NULL) ORDER BY cod";
}

void OneLine(benchmark::State& State) {
  g_PostgreSQL = true;
  const std::string Sent = Statement(static_cast<std::size_t>(State.range(0)));
  pf::db::EServerError E("[FireDAC][Phys][PG][libpq] ERROR: time zone \"Monitor 27\" Ultra\" not recognized");
  E.setPrimaryMessage("time zone \"Monitor 27\" Ultra\" not recognized");
  E.setSqlState("22023");
  for (auto _ : State) benchmark::DoNotOptimize(UserSqlServerCause(E, Sent));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * State.range(0));
}
BENCHMARK(OneLine)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);

void WholeReport(benchmark::State& State) {
  g_PostgreSQL = true;
  const std::string Sent = Statement(static_cast<std::size_t>(State.range(0)));
  // no primary message: the driver's whole text, with the statement quoted in its CONTEXT line
  pf::db::EServerError E("[FireDAC][Phys][PG][libpq] ERROR:  invalid input syntax for type integer: \"Parola7zq\"\n"
                         "DETAIL:  Failing row contains (2, Monitor 27\" Ultra).\n"
                         "CONTEXT:  SQL statement \"" + Sent + "\"");
  E.setSqlState("22P02");
  for (auto _ : State) benchmark::DoNotOptimize(UserSqlServerCause(E, Sent));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) * State.range(0));
}
BENCHMARK(WholeReport)->RangeMultiplier(8)->Range(1 << 10, 1 << 19);

}  // namespace
