// A filtered direct view over a table of ROWS rows x 5 columns on the test server: its open and a filter change
// against bare libpq reading every cell of the same statement, and RefreshAtPK of one saved record against a
// reopen of the view, for views of several sizes (the refresh should stay flat, the reopen grows with the view).
// Prints wall times in milliseconds (best of REPEAT runs).
//
//   bench_view [ROWS] [REPEAT]      (server from PF_TEST_PG_HOST/PORT/USER/PASSWORD/DATABASE)

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/KalvDBDataView.h"
#include "data/KalvDBSQLTable.h"
#include "doc_support.h"
#include "pg_bench.h"
#include "data/KalvSQLConnection.h"
#include "pf/db/field.h"
#include "services/KalvCtrl32Global.h"

namespace {

const char* const kSchema = "kvz_view_bench";

using kvz_bench::Env;
using kvz_bench::g_LastCpu;
using kvz_bench::Millis;

std::unique_ptr<TKalvSQLConnection> Connect() {
  return ConnectPgSession(Env("PF_TEST_PG_HOST", "localhost"), Env("PF_TEST_PG_PORT", "5432"),
                          Env("PF_TEST_PG_USER", "postgres"), Env("PF_TEST_PG_PASSWORD", ""),
                          Env("PF_TEST_PG_DATABASE", "postgres"), kSchema, std::string(kSchema) + ", public");
}

}  // namespace

int main(int argc, char** argv) {
  const long Rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int Repeat = argc > 2 ? std::atoi(argv[2]) : 3;
  try {
    g_PostgreSQL = true;
    InitDataLayer();
    auto C = Connect();
    C->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    C->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    C->executeDirect("CREATE TABLE big (cod integer PRIMARY KEY, den varchar(40), val integer, dat date, "
                     "suma numeric(12,2))");
    C->executeDirect("INSERT INTO big SELECT g, 'Articol ' || g, g % 1000, date '2026-01-01' + (g % 365), "
                     "(g % 100000) / 100.0 FROM generate_series(1, " + std::to_string(Rows) + ") g");
    C->executeDirect("VACUUM ANALYZE big");  // hint bits and visibility set before any timing, no autovacuum during it

    TKalvDBDataViewInfo D;
    D.setName("vBig");
    D.ViewMode = vmQuery;
    D.SetSQLFiltered(true);
    D.SetSQLConnection(C.get());
    D.SQL().setText("SELECT cod, den, val, dat, suma FROM big<where_filter>");
    D.SQLFilteredByPK().setText("SELECT cod, den, val, dat, suma FROM big WHERE cod = <pk_code>");
    std::unique_ptr<pf::db::DataSet> V(D.GetView(1));
    auto* F = dynamic_cast<TKalvDBFilteredDirectDataView*>(V.get());
    kvz_bench::Pq P(PgConnInfoFromEnv(), std::string(kSchema) + ", public");

    std::printf("bench_view: %ld rows x 5 columns, best of %d (wall ms / client processor ms)\n", Rows, Repeat);
    double Cpu[3];
    const double OpenView = Millis([&] {
      F->Props()->SetSQLFilterText("val >= 0");
      F->Props()->SetSQLFilterText("1=1");
    }, Repeat) / 2;
    Cpu[0] = g_LastCpu / 2;
    const double OpenPq = Millis([&] {
      P.ReadAll("SELECT cod, den, val, dat, suma FROM big WHERE val >= 0");
      P.ReadAll("SELECT cod, den, val, dat, suma FROM big WHERE 1=1");
    }, Repeat) / 2;
    Cpu[1] = g_LastCpu / 2;
    F->close();  // the bare query gets the same free memory the view had
    TKalvDBSQLTable Q;
    Q.setConnection(C.get());
    Q.setSingleStatement(true);
    const double OpenQuery = Millis([&] {
      Q.close();
      Q.setSql("SELECT cod, den, val, dat, suma FROM big WHERE val >= 0");
      Q.open();
      Q.close();
      Q.setSql("SELECT cod, den, val, dat, suma FROM big WHERE 1=1");
      Q.open();
    }, Repeat) / 2;
    Cpu[2] = g_LastCpu / 2;
    Q.close();
    F->open();
    std::printf("  open, all rows:      view %7.0f / %7.0f   libpq %7.0f / %7.0f   ratio %.2f   bare query %7.0f / %7.0f\n",
                OpenView, Cpu[0], OpenPq, Cpu[1], OpenView / OpenPq, OpenQuery, Cpu[2]);
    const double ChangeView = Millis([&] {
      F->Props()->SetSQLFilterText("val < 500");
      F->Props()->SetSQLFilterText("val >= 500");
    }, Repeat) / 2;
    Cpu[0] = g_LastCpu / 2;
    const double ChangePq = Millis([&] {
      P.ReadAll("SELECT cod, den, val, dat, suma FROM big WHERE val < 500");
      P.ReadAll("SELECT cod, den, val, dat, suma FROM big WHERE val >= 500");
    }, Repeat) / 2;
    Cpu[1] = g_LastCpu / 2;
    std::printf("  filter change, half: view %7.0f / %7.0f   libpq %7.0f / %7.0f   ratio %.2f\n", ChangeView, Cpu[0],
                ChangePq, Cpu[1], ChangeView / ChangePq);

    std::printf("  RefreshAtPK of one saved record against a reopen, by view size:\n");
    for (long Size = 1000; Size <= Rows; Size *= 10) {
      F->Props()->SetSQLFilterText("cod <= " + std::to_string(Size));
      const long Code = Size / 2;
      int Round = 0;
      const double Refresh = Millis([&] {
        C->executeDirect("UPDATE big SET den = 'Saved " + std::to_string(++Round) + "' WHERE cod = " +
                         std::to_string(Code));
        F->RefreshAtPK(D.SQLFilteredByPK(), Code, dsNetEdit, false);
      }, std::max(Repeat, 5));
      if (F->fieldByName("den").asString().rfind("Saved ", 0) != 0) throw std::runtime_error("refresh missed the row");
      const double Reopen = Millis([&] {
        F->close();
        F->open();
      }, Repeat);
      std::printf("    %8ld rows: RefreshAtPK %8.2f ms   reopen %9.1f ms\n", Size, Refresh, Reopen);
    }
    V.reset();
    C->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    DoneDataLayer();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "bench_view: %s\n", E.what());
    return 1;
  }
  return 0;
}
