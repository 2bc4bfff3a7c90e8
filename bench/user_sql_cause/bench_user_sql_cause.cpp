// The cause a refusal shows, made from the server's error and the statement sent: a one-line message citing a
// value, against statements of growing length; a whole report whose CONTEXT line quotes a statement of the same
// length; and messages of many runs against statements that double with them, the runs standing in the statement
// as tokens of their own, not at all, or only inside longer words. Each should grow no faster than its input: after
// the table, the processor time of each size over that of the size before it is printed (about 2 for a doubling).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/KalvUserSqlCause.h"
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

// A message of about Bytes bytes citing many runs, and a statement of the same size. The runs: each held by the
// statement as a literal of its own; none held, the statement holding others; one short run over and over, which the
// statement holds only inside its longer words.
enum class TRuns { Held, NotHeld, InsideWords };

struct TManyRuns {
  std::string Message, Statement;
};

TManyRuns ManyRuns(std::size_t Bytes, TRuns Kind) {
  TManyRuns M;
  std::string Runs;
  M.Statement = "SELECT cod FROM kvzut.t WHERE den IN (";
  for (int i = 0; Runs.size() < Bytes; ++i) {
    const std::string Run = Kind == TRuns::InsideWords ? "art" : "r" + std::to_string(i);
    Runs += (i ? ", " : "") + (Kind == TRuns::NotHeld ? "v" + std::to_string(i) : Run);
    M.Statement += Kind == TRuns::InsideWords ? "partener, " : "'" + Run + "', ";
  }
  M.Statement += "'')";
  // bare, as the server prints a name it cannot take
  M.Message = Runs + " is not a valid encoding name";
  return M;
}

void Cause(benchmark::State& State, const std::string& Message, const std::string& Sent, const char* SqlState) {
  pf::db::EServerError E("[FireDAC][Phys][PG][libpq] ERROR: " + Message);
  E.setPrimaryMessage(Message);
  E.setSqlState(SqlState);
  for (auto _ : State) benchmark::DoNotOptimize(UserSqlServerCause(E, Sent));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) *
                          static_cast<std::int64_t>(Message.size() + Sent.size()));
}

void ManyRunsHeld(benchmark::State& State) {
  const TManyRuns M = ManyRuns(static_cast<std::size_t>(State.range(0)), TRuns::Held);
  Cause(State, M.Message, M.Statement, "22023");
}
void ManyRunsNotHeld(benchmark::State& State) {
  const TManyRuns M = ManyRuns(static_cast<std::size_t>(State.range(0)), TRuns::NotHeld);
  Cause(State, M.Message, M.Statement, "22023");
}
void ManyRunsInsideWords(benchmark::State& State) {
  const TManyRuns M = ManyRuns(static_cast<std::size_t>(State.range(0)), TRuns::InsideWords);
  Cause(State, M.Message, M.Statement, "22023");
}
// the runs as a routine's own text, which fits no format
void ManyRunsNoFormat(benchmark::State& State) {
  const TManyRuns M = ManyRuns(static_cast<std::size_t>(State.range(0)), TRuns::NotHeld);
  Cause(State, M.Message.substr(0, M.Message.rfind(" is not")), M.Statement, "P0001");
}
// the same text under a code the server uses too, over a driver that passes no context: it is read against the
// code's formats and is never hashed whole to be looked up among the server's fixed messages
void ManyRunsNoFormatOverOdbc(benchmark::State& State) {
  const TManyRuns M = ManyRuns(static_cast<std::size_t>(State.range(0)), TRuns::NotHeld);
  const std::string Message = M.Message.substr(0, M.Message.rfind(" is not"));
  pf::db::EServerError E("[FireDAC][Phys][ODBC] ERROR: " + Message);
  E.setPrimaryMessage(Message);
  E.setSqlState("22012");
  for (auto _ : State) benchmark::DoNotOptimize(UserSqlServerCause(E, M.Statement));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations()) *
                          static_cast<std::int64_t>(Message.size() + M.Statement.size()));
}
// the runs in an operator's signature, whose places could end at any blank between the runs
void ManyRunsOperator(benchmark::State& State) {
  const TManyRuns M = ManyRuns(static_cast<std::size_t>(State.range(0)), TRuns::Held);
  Cause(State, "operator does not exist: " + M.Message.substr(0, M.Message.rfind(" is not")), M.Statement, "42883");
}
// A filler that a search would compare almost whole at each place of the statement: one letter, then the letter the
// statement is made of, over and over.
void AlmostHeldEverywhere(benchmark::State& State) {
  const std::size_t Bytes = static_cast<std::size_t>(State.range(0));
  const std::string Filler = "b" + std::string(255, 'a');
  Cause(State, "invalid input syntax for type integer: \"" + Filler + "\"",
        "SELECT cod FROM kvzut.t WHERE den = '" + std::string(Bytes, 'a') + "'", "22P02");
}
BENCHMARK(AlmostHeldEverywhere)->RangeMultiplier(4)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRunsHeld)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRunsNotHeld)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRunsInsideWords)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRunsNoFormat)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRunsNoFormatOverOdbc)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(ManyRunsOperator)->RangeMultiplier(2)->Range(1 << 14, 1 << 20)->Unit(benchmark::kMillisecond);

// The console's table, then for each benchmark the ratio of each size's time to the time of the size before it.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& R : Runs) {
      if (R.run_type != Run::RT_Iteration || R.iterations == 0) continue;
      const std::string Name = R.run_name.function_name;
      FTimes[Name].push_back({R.run_name.args, R.GetAdjustedCPUTime()});
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nTime over the time of the size before (input x2 for the ManyRuns cases, x8 for the others):\n");
    for (const auto& [Name, Times] : FTimes) {
      std::printf("%-22s", Name.c_str());
      for (std::size_t i = 1; i < Times.size(); ++i)
        std::printf(" %s:%.2f", Times[i].first.c_str(), Times[i].second / Times[i - 1].second);
      std::printf("\n");
    }
  }

private:
  std::map<std::string, std::vector<std::pair<std::string, double>>> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
