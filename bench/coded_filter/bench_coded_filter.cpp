// A coded text column's filter cell on the server: the condition the filter row composes for "the rows whose code
// shows this line", over a table of ROWS rows with an index on the code column, the server's own timing of it
// (EXPLAIN ANALYZE, execution time, the best of five), side by side with the plain indexed equality of the line's code
// as written. Three conditions: "scan" (the form a column of another text order gets: every row trimmed and read),
// "index" (the form a column ordered by bytes gets: the index finds the spellings of the code, the exact test reads
// those), "equality" (code = '007', which misses the rows that spell the code otherwise). Each with the server's
// parallel workers as configured and with none. The rows kept are counted too: "scan" and "index" keep the same.
//
//   bench_coded_filter [ROWS...]      (default 100000 300000 1000000; server from PF_TEST_PG_*)

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "grid/KalvEditMiniFilter.h"
#include "pf/rtl/stringlist.h"
#include "pg_bench.h"
#include "services/KalvCtrl32Global.h"

namespace {

std::string Scalar(kvz_bench::Pq& Db, const std::string& Sql) {
  PGresult* R = PQexec(Db.C, Sql.c_str());
  const ExecStatusType S = PQresultStatus(R);
  if (S != PGRES_TUPLES_OK && S != PGRES_COMMAND_OK) {
    const std::string E = PQresultErrorMessage(R);
    PQclear(R);
    throw std::runtime_error(E + " in " + Sql.substr(0, 200));
  }
  std::string V;
  if (S == PGRES_TUPLES_OK)
    for (int i = 0; i < PQntuples(R); ++i) V += std::string(PQgetvalue(R, i, 0)) + "\n";
  PQclear(R);
  return V;
}

// The server's execution time of the statement, the best of five runs, and the plan's first line.
double ExecutionMillis(kvz_bench::Pq& Db, const std::string& Sql, std::string& Plan) {
  double Best = 1e300;
  static const std::regex Time("Execution Time: ([0-9.]+) ms");
  for (int i = 0; i < 5; ++i) {
    const std::string Out = Scalar(Db, "EXPLAIN (ANALYZE, COSTS OFF, SUMMARY ON) " + Sql);
    std::smatch M;
    if (std::regex_search(Out, M, Time)) Best = std::min(Best, std::stod(M[1]));
    Plan = Out.substr(0, Out.find('\n'));
  }
  return Best;
}

}  // namespace

int main(int argc, char** argv) {
  using kvz_bench::Env;
  std::vector<long> Sizes;
  for (int i = 1; i < argc; ++i) Sizes.push_back(std::atol(argv[i]));
  if (Sizes.empty()) Sizes = {100000, 300000, 1000000};
  kvz_bench::Pq Db("host=" + Env("PF_TEST_PG_HOST", "127.0.0.1") + " port=" + Env("PF_TEST_PG_PORT", "5432") +
                   " user=" + Env("PF_TEST_PG_USER", "postgres") + " password=" + Env("PF_TEST_PG_PASSWORD", "") +
                   " dbname=" + Env("PF_TEST_PG_DATABASE", "postgres"));
  g_PostgreSQL = true;
  // 500 towns coded "001" to "500"; the cell asks for the seventh.
  pf::rtl::StringList Lines;
  for (int i = 1; i <= 500; ++i) {
    char Code[8];
    std::snprintf(Code, sizeof Code, "%03d", i);
    Lines.add(std::string(Code) + "==Loc " + std::to_string(i));
  }
  const std::string Cell = "=LOC 7";
  const std::string Scan = kvz::ComposeColumnFilter("Loc", "code", Cell, kvz::fkText, &Lines, false, false, false).Condition;
  const std::string Index = kvz::ComposeColumnFilter("Loc", "code", Cell, kvz::fkText, &Lines, false, false, true).Condition;
  const std::string Equality = "code = '007'";
  std::printf("rows      workers  condition  ms (server, best of 5)  x equality  rows kept  plan\n");
  for (long N : Sizes) {
    Scalar(Db, "DROP SCHEMA IF EXISTS kvzbench_coded CASCADE; CREATE SCHEMA kvzbench_coded");
    // Codes as written, and one row in a thousand spelled otherwise (" 7", "+007", "7", "0007 ").
    Scalar(Db, "CREATE TABLE kvzbench_coded.t (k int, code varchar(10) COLLATE \"C\", den text)");
    Scalar(Db, "INSERT INTO kvzbench_coded.t SELECT g, CASE WHEN g % 1000 = 0 THEN (ARRAY[' 7', '+007', '7', "
               "'0007 '])[1 + (g / 1000) % 4] ELSE lpad((1 + g % 500)::text, 3, '0') END, 'rand ' || g "
               "FROM generate_series(1, " + std::to_string(N) + ") g");
    Scalar(Db, "CREATE INDEX ON kvzbench_coded.t (code); ANALYZE kvzbench_coded.t");
    Scalar(Db, "SET search_path TO kvzbench_coded, public");
    for (const bool Parallel : {true, false}) {
      Scalar(Db, Parallel ? "RESET max_parallel_workers_per_gather" : "SET max_parallel_workers_per_gather = 0");
      double Plain = 0;
      for (const auto& [Name, Where] : {std::pair<const char*, std::string>{"equality", Equality},
                                        {"scan", Scan}, {"index", Index}}) {
        std::string Plan;
        const double Ms = ExecutionMillis(Db, "SELECT k FROM t WHERE " + Where, Plan);
        if (std::string(Name) == "equality") Plain = Ms;
        const std::string Kept = Scalar(Db, "SELECT count(*) FROM t WHERE " + Where);
        std::printf("%-9ld %-8s %-10s %10.3f  %10.1f  %9s  %s\n", N, Parallel ? "default" : "none", Name, Ms,
                    Ms / std::max(Plain, 1e-3), Kept.substr(0, Kept.size() - 1).c_str(), Plan.c_str());
      }
    }
  }
  Scalar(Db, "DROP SCHEMA kvzbench_coded CASCADE");
  return 0;
}
