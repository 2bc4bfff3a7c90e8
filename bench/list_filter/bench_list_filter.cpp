// The standard list form over an SQL-filtered view of ROWS rows on the test server: from applying the filter row
// (a condition typed into a cell, then the apply) to the grid painted with the rows kept, for conditions that keep
// 1,000 and 100,000 rows, against what a program on libpq and the toolkit does for the same filter: the statement
// the view ran, its rows shown in a QTableView of the grid's size, font, row height and column widths, painted once.
// Each side filters on values of its own that no side has read yet (REPEAT of them), then on the same values again
// in three more passes (warm), alternating with the other side's values; each side's time is the median of all its
// runs, wall milliseconds, with the client's processor time of that run beside it.
//
//   bench_list_filter [ROWS] [REPEAT]      (server from PF_TEST_PG_HOST/PORT/USER/PASSWORD/DATABASE)

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// The rows of the last result, as a program on libpq hands them to a view: the texts straight from the result.
class PgResultModel : public QAbstractTableModel {
public:
  ~PgResultModel() override { PQclear(FResult); }
  void Show(PGresult* R) {
    beginResetModel();
    PQclear(FResult);
    FResult = R;
    endResetModel();
  }
  int rowCount(const QModelIndex& = {}) const override { return FResult ? PQntuples(FResult) : 0; }
  int columnCount(const QModelIndex& = {}) const override { return FResult ? PQnfields(FResult) : 0; }
  QVariant data(const QModelIndex& I, int Role) const override {
    if (Role == Qt::TextAlignmentRole) {
      const Oid Type = PQftype(FResult, I.column());
      const bool Number = Type == 20 || Type == 21 || Type == 23 || Type == 1700;  // int8, int2, int4, numeric
      return QVariant(int((Number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (Role != Qt::DisplayRole) return {};
    return QString::fromUtf8(PQgetvalue(FResult, I.row(), I.column()), PQgetlength(FResult, I.row(), I.column()));
  }
  QVariant headerData(int Section, Qt::Orientation O, int Role) const override {
    if (Role != Qt::DisplayRole || O != Qt::Horizontal || !FResult) return {};
    return QString::fromUtf8(PQfname(FResult, Section));
  }

private:
  PGresult* FResult = nullptr;
};

// The program on libpq and the toolkit: a table view laid out as the grid is.
struct PgTableView {
  PGconn* Conn;
  PgResultModel Model;
  QTableView View;
  PgTableView(PGconn* C, kvz::TKalvDBGrid& Grid) : Conn(C) {
    const pf::ui::Font& F = Grid.font();
    QFont Font(QString::fromStdString(pf::ui::substituteFontFamily(F.name())));
    if (F.height() < 0) Font.setPixelSize(-F.height());
    else Font.setPointSize(F.size());
    View.setFont(Font);
    View.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    View.setModel(&Model);
    View.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const int RowHeight = Grid.defaultRowHeight() + 1;  // the grid's line below each row
    View.verticalHeader()->setDefaultSectionSize(RowHeight);
    View.verticalHeader()->setMinimumSectionSize(1);
    View.verticalHeader()->setFixedWidth(11);
    View.horizontalHeader()->setFixedHeight(RowHeight);
    View.resize(Grid.width(), Grid.height());
    View.show();
    while (!View.windowHandle() || !View.windowHandle()->isExposed())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    for (int i = 0; i < Grid.Columns().count(); ++i) Widths.push_back(Grid.Column(i)->width());
  }
  // Runs the statement on the extended protocol (as the views do), shows its rows and paints them once.
  int Filter(const std::string& Sql) {
    PGresult* R = PQexecParams(Conn, Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK) {
      const std::string E = PQresultErrorMessage(R);
      PQclear(R);
      throw std::runtime_error(E);
    }
    Model.Show(R);
    for (int i = 0; i < static_cast<int>(Widths.size()) && i < Model.columnCount(); ++i)
      View.setColumnWidth(i, Widths[i]);
    View.viewport()->repaint();
    return Model.rowCount();
  }
  std::vector<int> Widths;
};

// One timed run: wall and processor milliseconds.
struct Run {
  double Wall = 0, Cpu = 0;
};

Run Timed(const std::function<void()>& F) {
  const std::clock_t C0 = std::clock();
  const auto T0 = std::chrono::steady_clock::now();
  F();
  Run R;
  R.Wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  R.Cpu = 1000.0 * static_cast<double>(std::clock() - C0) / CLOCKS_PER_SEC;
  return R;
}

// The run of median wall time.
Run Median(std::vector<Run> Runs) {
  std::sort(Runs.begin(), Runs.end(), [](const Run& A, const Run& B) { return A.Wall < B.Wall; });
  return Runs[Runs.size() / 2];
}

// The statement the view ran for a value, from the one it ran for Marker.
std::string WithValue(std::string Sql, const std::string& Marker, int Value) {
  const std::size_t At = Sql.find(Marker);
  if (At == std::string::npos || Sql.find(Marker, At + 1) != std::string::npos)
    throw std::runtime_error("the filter's value is not found once in the view's statement: " + Sql);
  return Sql.replace(At, Marker.size(), std::to_string(Value));
}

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

    const int WarmPasses = 3;
    std::printf("bench_list_filter: %ld rows x 5 columns, median of %d first-seen and %d warm filters per side "
                "(wall ms / client processor ms)\n",
                Rows, Repeat, Repeat * WarmPasses);
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      try {
        auto& S = dynamic_cast<TKalvSForm&>(F);
        PgTableView Anchor(Q.C, *S.Grid);
        const auto Apply = [&](const char* Field, const std::string& Value) {
          S.Grid->ClearFilterCells(0);
          S.Grid->SetColFilterValue(Field, "=" + Value);
          S.GFilterDblClick(S.GFilter);
          pf::ui::test::pump();  // the grid paints what the filter changed, as the window's loop has it do
        };
        struct Case {
          const char* Field;
          const char* Name;
          long Expect;
          long Values;
        } Cases[] = {{"G1K", "1,000 rows", 1000, Rows / 1000}, {"G100K", "100,000 rows", 100000, Rows / 100000}};
        for (const Case& K : Cases) {
          if (K.Values < 2 * Repeat + 1) throw std::runtime_error(std::string(K.Name) + ": too few values");
          // The statement the view runs, learnt from a value that keeps no row.
          const std::string Marker = "987654321";
          Apply(K.Field, Marker);
          const std::string Sql = dynamic_cast<pf::db::Query*>(V)->sqlText();
          std::vector<Run> Form, Lib;
          for (int Pass = 0; Pass <= WarmPasses; ++Pass) {
            for (int i = 0; i < Repeat; ++i) {
              const int Own = 1 + 2 * i, Other = 2 + 2 * i;  // the form's values and the anchor's, apart
              const auto FormRun = [&] {
                Form.push_back(Timed([&] { Apply(K.Field, std::to_string(Own)); }));
                if (V->recordCount() != K.Expect)
                  throw std::runtime_error(std::string(K.Name) + ": " + std::to_string(V->recordCount()) + " rows");
              };
              const auto LibRun = [&] {
                int Shown = 0;
                Lib.push_back(Timed([&] { Shown = Anchor.Filter(WithValue(Sql, Marker, Other)); }));
                if (Shown != K.Expect)
                  throw std::runtime_error(std::string(K.Name) + ": libpq " + std::to_string(Shown) + " rows");
              };
              if (i % 2 == 0) {
                FormRun();
                LibRun();
              } else {
                LibRun();
                FormRun();
              }
            }
          }
          const Run F1 = Median(Form), L1 = Median(Lib);
          std::printf("  %-13s form %8.1f / %8.1f   libpq+view %8.1f / %8.1f   ratio %.2f\n", K.Name, F1.Wall, F1.Cpu,
                      L1.Wall, L1.Cpu, F1.Wall / L1.Wall);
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
