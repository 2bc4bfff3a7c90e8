// Fill and first paint of a lookup list dialog over 100,000 records, beside a bare QListWidget that sorts the same
// strings and paints once. The dialog reads the records from a memory table through its lookup source, sorts them
// (stable, by halving for single inserts), lays out its string grid and paints its first rows.
#include "bench_main.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/KalvDBListDlg.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/startup.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

namespace ui = pf::ui;
namespace db = pf::db;

namespace {

constexpr int kRows = 100000;

std::string NameOf(int i) { return "Articol " + std::to_string(i * 7919 % 1000003) + " buc"; }

struct World {
  db::MemTable table;
  db::DataSource source;
  World() {
    table.fieldDefs().add("COD", db::ftInteger);
    table.fieldDefs().add("DEN", db::ftString, 40);
    table.createDataSet();
    for (int i = 1; i <= kRows; ++i) table.appendRecord({i, NameOf(i)});
    table.first();
    source.setDataSet(&table);
  }
};

World& world() {
  static World w;
  return w;
}

void BM_LookupListDialog(benchmark::State& state) {
  World& w = world();
  kvz::TKalvDBListDlg d(nullptr);
  d.SetLookupSource(&w.source);
  d.SetLookupField("COD");
  d.SetLookupDisplay("DEN");
  for (auto _ : state) {
    ui::test::onNextModal([](ui::Form& f) {
      auto bmp = ui::test::renderToBitmap(f);
      benchmark::DoNotOptimize(bmp.get());
      f.setModalResult(ui::mrCancel);
    });
    d.Execute(nullptr);
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_LookupListDialog)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_BareQListWidget(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    QStringList texts;
    texts.reserve(kRows);
    db::Field& den = w.table.fieldByName("DEN");
    for (w.table.first(); !w.table.eof(); w.table.next()) texts.append(QString::fromStdString(den.asString()));
    QListWidget list;
    list.resize(192, 164);
    list.setSortingEnabled(true);
    list.addItems(texts);
    QPixmap shot = list.grab();
    benchmark::DoNotOptimize(shot.width());
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_BareQListWidget)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) { return RunDialogBenchmarks(argc, argv, true); }
