// What a list's grid pays for giving its columns their fields' kinds at every opening and change of its data set: a
// grid of eight columns over 100,000 rows, its data set reopened (the refresh corner) and filtered anew (a change),
// without a handler for the columns' fields (a plain grid) and with the list forms' own, side by side.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "dialogs/KalvDBSearchBaseForm.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"

namespace ui = pf::ui;
namespace db = pf::db;

namespace {

constexpr int kRows = 100000;

struct ListGrid {
  db::MemTable table;
  db::DataSource source;
  std::unique_ptr<ui::Form> form;
  kvz::TKalvDBGrid* grid = nullptr;
  explicit ListGrid(bool WithKinds) {
    table.fieldDefs().add("COD", db::ftInteger);
    table.fieldDefs().add("DEN", db::ftString, 40);
    table.fieldDefs().add("PRET", db::ftFloat);
    table.fieldDefs().add("ZI", db::ftDate);
    table.fieldDefs().add("ORAS", db::ftString, 20);
    table.fieldDefs().add("CANT", db::ftInteger);
    table.fieldDefs().add("VAL", db::ftFloat);
    table.fieldDefs().add("OBS", db::ftString, 30);
    table.createDataSet();
    for (int i = 1; i <= kRows; ++i)
      table.appendRecord({i, "Articol " + std::to_string(i), i * 1.25, pf::rtl::DateTime(45000.0 + i % 400),
                          std::string(i % 2 ? "Cluj" : "Arad"), i % 50, i * 2.5, std::string("-")});
    table.first();
    source.setDataSet(&table);
    form.reset(ui::Form::createNew(nullptr));
    form->setBorderStyle(ui::bsNone);
    form->setBounds(0, 0, 1280, 800);
    grid = new kvz::TKalvDBGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, 1280, 800);
    if (WithKinds)
      grid->OnColumnField = [](kvz::TKalvDBCustomGrid*, kvz::TKalvDBColumn& C, db::Field& F) {
        kvz::listform::FormatColumnByType(C, F);
      };
    grid->setDataSource(&source);
    form->show();
    ui::test::pump(10);
  }
  ~ListGrid() {
    form.reset();
    ui::test::pump();
  }
};

void BM_Reopen(benchmark::State& State, bool WithKinds) {
  ListGrid L(WithKinds);
  for (auto _ : State) {
    L.table.close();
    L.table.open();
    L.grid->repaint();
  }
  if (WithKinds && L.grid->Column(0)->DataType != 1) State.SkipWithError("the columns lost their kinds");
}

void BM_FilterAnew(benchmark::State& State, bool WithKinds) {
  ListGrid L(WithKinds);
  int n = 0;
  L.table.onFilterRecord = [&n](db::DataSet* D, bool& Accept) {
    Accept = D->fieldByName("CANT").asInteger() != n % 50;
  };
  for (auto _ : State) {
    ++n;
    L.table.setFiltered(false);
    L.table.setFiltered(true);
    L.grid->repaint();
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Reopen, PlainGrid, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reopen, ListKinds, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterAnew, PlainGrid, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilterAnew, ListKinds, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  ui::test::initApplication(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
