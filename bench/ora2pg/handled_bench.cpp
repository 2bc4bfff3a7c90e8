// ora2pg_handled_bench [rows]   (default 10000)
//
// Loops of inserts, updates, assignments and calls over `rows` turns, each written without and with an exception handler,
// translated by the translator built here (through a running parseragent, the session connected to the test server
// of scripts/pg-cluster, PF_TEST_PG_*, as a logged-in program's is) and run on that server. For each: the best time
// per call of five (each call in a transaction of its own, rolled back), the transaction ids the call took, and the
// protected regions of its translation. A loop whose translation is marked gives no figure: its line names its
// first marker, and the bench exits 1 after the others. The side-by-side of two translators is the same bench built over each (its figures are
// printed in one table form, so that two runs compare line by line).

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pf/os/process.h"
#include "../support/pg_bench.h"
#include "bench_session.h"
#include "parser_agent.h"
#include "data/KalvDBCtrl32Global.h"
#include "ora2pg/OraToPGTools.h"
#include "pf/os/ipc.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {


void exec(kvz_bench::Pq& pq, const std::string& sql) {
  PGresult* r = PQexec(pq.C, sql.c_str());
  const auto status = PQresultStatus(r);
  const std::string error = PQresultErrorMessage(r);
  PQclear(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw std::runtime_error(error + "\n" + sql);
}

long long scalar(kvz_bench::Pq& pq, const std::string& sql) {
  PGresult* r = PQexec(pq.C, sql.c_str());
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    throw std::runtime_error(error + "\n" + sql);
  }
  const long long v = std::atoll(PQgetvalue(r, 0, 0));
  PQclear(r);
  return v;
}

int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (auto p = text.find(word); p != std::string::npos; p = text.find(word, p + word.size())) ++n;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // As the framework's start-up does for a program: measured as the program runs.
  pf::os::keepFreedMemory();
  const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  const std::string n = std::to_string(rows);
  struct Shape {
    const char* name;
    std::string body;
    std::string declared = "";  // routines the block declares
    const char* handler = "    RAISE;\n";
  };
  // A routine writing a row, called once per turn: a handler that takes its error keeps its work (its error carried
  // out to the caller).
  const std::string put = "  PROCEDURE put(k NUMBER) IS\n  BEGIN\n    INSERT INTO bench_h (id, n) VALUES (k, k);\n  END;\n";
  const Shape shapes[] = {
      {"inserts", "  FOR k IN 1.." + n + " LOOP\n    INSERT INTO bench_h (id, n) VALUES (k, k);\n  END LOOP;\n"},
      {"assignment + insert",
       "  FOR k IN 1.." + n + " LOOP\n    v := MOD(k, 7) + 1;\n    INSERT INTO bench_h (id, n) VALUES (k, v);\n  END LOOP;\n"},
      {"updates", "  FOR k IN 1.." + n + " LOOP\n    UPDATE bench_h SET n = n + 1 WHERE id = k;\n  END LOOP;\n"},
      {"inserts under IF",
       "  FOR k IN 1.." + n + " LOOP\n    IF MOD(k, 2) = 0 THEN\n      INSERT INTO bench_h (id, n) VALUES (k, k);\n"
       "    END IF;\n  END LOOP;\n"},
      {"assignments", "  FOR k IN 1.." + n + " LOOP\n    v := v + MOD(k, 7);\n    w := w + 1;\n  END LOOP;\n"
                      "  INSERT INTO bench_h (id, n) VALUES (0, v);\n"},
      {"calls taking the error", "  FOR k IN 1.." + n + " LOOP\n    put(k);\n  END LOOP;\n", put, "    NULL;\n"},
  };

  const kvz_bench::ParserAgent agent("ora2pg-handled");
  int status = 0;
  try {
    using kvz_bench::Env;
    // The loops are translated as the logged-in program translates them: with the session's server holding the
    // table they write.
    const kvz_bench::TranslatorSession session(
        "kvz_handled_bench", {"CREATE TABLE bench_h (id numeric, n numeric)", "CREATE INDEX ON bench_h (id)"});
    kvz_bench::Pq pq("host=" + Env("PF_TEST_PG_HOST", "127.0.0.1") + " port=" + Env("PF_TEST_PG_PORT", "5432") +
                         " user=" + Env("PF_TEST_PG_USER", "postgres") + " dbname=" +
                         Env("PF_TEST_PG_DATABASE", "postgres") + " password=" + Env("PF_TEST_PG_PASSWORD", ""),
                     session.schema());
    std::printf("%d turns per call; time per call best of 5 (ms), transaction ids per call, regions written\n", rows);
    std::printf("%-22s %-8s %10s %8s %8s\n", "loop of", "handler", "ms", "xids", "regions");
    for (const Shape& s : shapes) {
      for (const bool handled : {false, true}) {
        const std::string oracle = "DECLARE\n  v NUMBER := 0;\n  w NUMBER := 0;\n" + s.declared + "BEGIN\n" + s.body +
                                   (handled ? "EXCEPTION\n  WHEN OTHERS THEN\n" + std::string(s.handler) : "") + "END;";
        const std::string pg = TranslateOraSqlToPG(oracle);
        if (pg == oracle) {
          std::printf("%-22s %-8s no figure: %s\n", s.name, handled ? "yes" : "no", LastTranslationFailure().c_str());
          status = 1;
          continue;
        }
        long long ids = 0;
        double ms = 1e300;
        for (int run = 0; run < 5; ++run) {
          exec(pq, "BEGIN");
          // The rows the updates find, one each.
          exec(pq, "INSERT INTO bench_h SELECT g, 0 FROM generate_series(1, " + n + ") g");
          const long long first = scalar(pq, "SELECT pg_current_xact_id()::text::bigint");
          ms = std::min(ms, kvz_bench::Millis([&] { exec(pq, pg); }, 1));
          // The id of a row written in a subtransaction of its own: the next one given out after the call.
          exec(pq, "SAVEPOINT probe; INSERT INTO bench_h VALUES (-1, -1)");
          ids = scalar(pq, "SELECT xmin::text::bigint FROM bench_h WHERE id = -1") - first - 1;
          exec(pq, "ROLLBACK");
        }
        std::printf("%-22s %-8s %10.1f %8lld %8d\n", s.name, handled ? "yes" : "no", ms, ids,
                    count(pg, "EXCEPTION WHEN OTHERS THEN GET STACKED"));
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    status = 1;
  }
  return status;
}
