// The standard list form over an SQL-filtered view of ROWS rows on the test server: from applying the filter row
// (a condition typed into a cell, then the apply) to the first paint of the grid, for conditions that keep 1,000
// and 100,000 rows, against bare libpq running the statement the view ran and reading every cell, in the same run.
// Prints wall times in milliseconds (best of REPEAT runs) with the client's processor time beside them.
//
//   bench_list_filter [ROWS] [REPEAT]      (server from PF_TEST_PG_HOST/PORT/USER/PASSWORD/DATABASE)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "data/KalvDBDataModule.h"
#include "data/KalvDBDataView.h"
#include "data/KalvDBDataViewUI.h"
#include "data/KalvSQLConnection.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvSearchForm.h"
#include "doc_support.h"
#include "pg_bench.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"

namespace {

const char* const kSchema = "kvz_list_bench";

using kvz_bench::Env;
using kvz_bench::g_LastCpu;
using kvz_bench::Millis;

}  // namespace

int main(int argc, char** argv) {
  const long Rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int Repeat = argc > 2 ? std::atoi(argv[2]) : 3;
  int Result = 0;
  pf::ui::test::initApplication(argc, argv);
  try {
    g_PostgreSQL = true;
    g_InteractiveUI = false;
    g_TestMode = true;  // no settings files
    CreateTextModules();
    kvz::LookUnitStart();
    InstallViewFormServices();
    kvz::InstallDialogForms();
    auto C = ConnectPgSession(Env("PF_TEST_PG_HOST", "localhost"), Env("PF_TEST_PG_PORT", "5432"),
                              Env("PF_TEST_PG_USER", "postgres"), Env("PF_TEST_PG_PASSWORD", ""),
                              Env("PF_TEST_PG_DATABASE", "postgres"), kSchema, std::string(kSchema) + ", public");
    C->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
    C->executeDirect(std::string("CREATE SCHEMA ") + kSchema);
    C->executeDirect("CREATE TABLE big (cod integer PRIMARY KEY, den varchar(40), g1k integer, g100k integer, "
                     "suma numeric(12,2))");
    C->executeDirect("INSERT INTO big SELECT g, 'Articol ' || g, g % " + std::to_string(Rows / 1000) + ", g % " +
                     std::to_string(Rows / 100000) + ", (g % 100000) / 100.0 FROM generate_series(1, " +
                     std::to_string(Rows) + ") g");
    C->executeDirect("CREATE INDEX big_g1k ON big (g1k)");
    C->executeDirect("VACUUM ANALYZE big");  // hint bits and visibility set before any timing, no autovacuum during it

    auto* Module = new TKalvDBModule(nullptr, C.get());
    Module->setName("BenchMod");
    auto* Info = new TKalvDBDataViewInfo(Module);
    Info->setName("vBig");
    Info->ViewMode = vmQuery;
    Info->SetSQLConnection(C.get());
    Info->SQL().setText(std::string("SELECT cod, den, g1k, g100k, suma FROM ") + kSchema + ".big<where_filter>");
    Info->SetSQLFiltered(true);
    Info->PermissionName = "VIEW_BIG";
    Info->SetCaption("Big");
    Info->Width = 900;
    Info->Height = 600;
    pf::db::DataSet* V = Info->GetView(1);
    TKalvDBDataViewProps* P = GetDataViewProps(V);
    kvz_bench::Pq Q(PgConnInfoFromEnv());

    std::printf("bench_list_filter: %ld rows x 5 columns, best of %d (wall ms / client processor ms)\n", Rows,
                Repeat);
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      try {
        auto& S = dynamic_cast<TKalvSForm&>(F);
        struct Case {
          const char* Field;
          const char* Name;
          long Expect;
        } Cases[] = {{"G1K", "1,000 rows", 1000}, {"G100K", "100,000 rows", 100000}};
        for (const Case& K : Cases) {
          int Value = 0;
          const double Form = Millis([&] {
            S.Grid->ClearFilterCells(0);
            S.Grid->SetColFilterValue(K.Field, "=" + std::to_string(++Value % 7 + 1));
            S.GFilterDblClick(S.GFilter);
            auto Painted = pf::ui::test::renderToBitmap(*S.Grid);
            if (!Painted) throw std::runtime_error("no paint");
          }, Repeat);
          const double FormCpu = g_LastCpu;
          if (V->recordCount() != K.Expect)
            throw std::runtime_error(std::string(K.Name) + ": " + std::to_string(V->recordCount()) + " rows");
          const std::string Sql = dynamic_cast<pf::db::Query*>(V)->sqlText();
          const double Lib = Millis([&] { Q.ReadAll(Sql); }, Repeat);
          const double LibCpu = g_LastCpu;
          std::printf("  %-13s form %8.1f / %8.1f   libpq %8.1f / %8.1f   ratio %.2f\n", K.Name, Form, FormCpu, Lib,
                      LibCpu, Form / Lib);
        }
      } catch (const std::exception& E) {
        std::fprintf(stderr, "bench_list_filter: %s\n", E.what());
        Result = 1;
      } catch (...) {
        std::fprintf(stderr, "bench_list_filter: an error of no known kind\n");
        Result = 1;
      }
      F.setModalResult(pf::ui::mrCancel);
    });
    char32_t Key = 13;
    P->ShowSearch(Key, nullptr, -1, -1, -1);
    delete Module;
    C->executeDirect(std::string("DROP SCHEMA IF EXISTS ") + kSchema + " CASCADE");
  } catch (const std::exception& E) {
    std::fprintf(stderr, "bench_list_filter: %s\n", E.what());
    Result = 1;
  }
  return Result;
}
