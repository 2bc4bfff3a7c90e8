// A text range of the filter row ("BEC/ȚARĂ") kept among rows read from a server, compared in the order the server
// gives its texts: bytes, the C library's Romanian collation and ICU's, over 100,000 names with diacritics. Each run
// reports rows per second, so the cost of ICU's order stands beside the C library's, the one such rows were compared
// with before. Then a click on the title of such a column: the rows sorted by it, up and down, in each order, over
// three sizes, so a sort that grows faster than its rows shows.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/KalvDBCtrlUtils.h"
#include "grid/KalvEditMiniFilter.h"
#include "pf/db/connection.h"
#include "pf/db/field.h"
#include "pf/db/query.h"

namespace db = pf::db;

namespace {

constexpr int kRows = 100000;

// Names of words with Romanian diacritics, read from an embedded database as if its server ordered them by Order.
struct ServerRows {
  db::Connection conn;
  db::Query rows;
  explicit ServerRows(const std::string& Order, int Rows = kRows) {
    conn.setDriverName("SQLite");
    conn.open();
    conn.setTextCollation(Order);
    rows.setConnection(&conn);
    rows.setSql(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(Rows) +
        ") SELECT i AS k, CASE i % 6 WHEN 0 THEN 'ăla ' WHEN 1 THEN 'âine ' WHEN 2 THEN 'becă ' WHEN 3 THEN 'șa ' "
        "WHEN 4 THEN 'țară ' ELSE 'zebra ' END || i AS t FROM n");
    rows.open();
  }
};

void BM_TextRange(benchmark::State& State, const char* Order) {
  ServerRows Data(Order);
  const kvz::TFilterColumnInfo Info{kvz::fkText, false, nullptr};
  db::Field& T = Data.rows.fieldByName("T");
  int Kept = 0;
  for (auto _ : State) {
    Kept = 0;
    for (Data.rows.first(); !Data.rows.eof(); Data.rows.next()) Kept += kvz::MatchFilterText(Info, &T, "BEC/ȚARĂ");
    benchmark::DoNotOptimize(Kept);
  }
  State.counters["kept"] = Kept;
  State.SetItemsProcessed(State.iterations() * kRows);
}

// One click on the title: the rows sorted by the text column, alternately up and down, each a whole sort.
void BM_TitleSort(benchmark::State& State, const char* Order) {
  const int Rows = static_cast<int>(State.range(0));
  ServerRows Data(Order, Rows);
  bool Descending = false;
  for (auto _ : State) {
    SortDataSetByField(&Data.rows, "T", Descending);
    Descending = !Descending;
    benchmark::DoNotOptimize(Data.rows.recNo());
  }
  State.SetItemsProcessed(State.iterations() * Rows);
}

}  // namespace

BENCHMARK_CAPTURE(BM_TitleSort, Bytes, "")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSort, LibcRomanian, "ro_RO.UTF-8")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TitleSort, IcuRomanian, "icu:ro-RO")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextRange, Bytes, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextRange, LibcRomanian, "ro_RO.UTF-8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextRange, IcuRomanian, "icu:ro-RO")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
