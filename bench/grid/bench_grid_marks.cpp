// Marking a whole list in the data grid and painting it marked, at 1,000 and at 1,000,000 rows: Shift+End from the
// first row, Shift+Home from the last (the grid has no Ctrl+A; these keys mark a whole list), and one full repaint
// with every row marked. The keys reach the grid through the kernel, as a user's keys do. The marking benchmarks
// report rows per second, so the cost per row at both sizes compares directly.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"

namespace ui = pf::ui;
namespace db = pf::db;

namespace {

constexpr int kWidth = 1280, kHeight = 800;

// A list of clients keyed by an integer code, as the list forms show them.
struct MarkedList {
  db::MemTable table;
  db::DataSource source;
  std::unique_ptr<ui::Form> form;
  kvz::TKalvDBGrid* grid = nullptr;
  explicit MarkedList(int rows) {
    table.fieldDefs().add("COD", db::ftInteger);
    table.fieldDefs().add("DENUMIRE", db::ftString, 40);
    table.fieldDefs().add("ORAS", db::ftString, 20);
    table.createDataSet();
    for (int i = 1; i <= rows; ++i)
      table.appendRecord({i, "Client " + std::to_string(i * 7919 % 1000003), std::string(i % 2 ? "Cluj" : "Arad")});
    table.first();
    source.setDataSet(&table);
    form.reset(ui::Form::createNew(nullptr));
    form->setBorderStyle(ui::bsNone);
    form->setBounds(0, 0, kWidth, kHeight);
    grid = new kvz::TKalvDBGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, kWidth, kHeight);
    grid->setDataSource(&source);
    grid->SetMultiSelectField(0);
    form->show();
    grid->setFocus();
    ui::test::pump(10);
    grid->repaint();
  }
  ~MarkedList() {
    form.reset();
    ui::test::pump();
  }
};

// One list per size, kept for the run (a million rows take a while to build). Freed before main returns: a form
// outliving the toolkit's application would be torn down without it.
std::map<int, std::unique_ptr<MarkedList>>& Lists() {
  static std::map<int, std::unique_ptr<MarkedList>> lists;
  return lists;
}

// The list of that size; it takes the focus, as the list a user works in has it.
MarkedList& List(int rows) {
  auto& l = Lists()[rows];
  if (!l) l = std::make_unique<MarkedList>(rows);
  l->grid->setFocus();
  ui::test::pump(1);
  return *l;
}

void MarkWholeList(benchmark::State& state, bool fromFirst) {
  const int rows = static_cast<int>(state.range(0));
  MarkedList& l = List(rows);
  for (auto _ : state) {
    state.PauseTiming();
    l.grid->ClearSelection();
    if (fromFirst) l.table.first();
    else l.table.last();
    state.ResumeTiming();
    ui::test::key(*l.grid, fromFirst ? ui::VK_END : ui::VK_HOME, ui::ssShift);
  }
  if (l.grid->MultiSelectCount() != rows) state.SkipWithError("not every row was marked");
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_Marks_ShiftEndFromFirst(benchmark::State& state) { MarkWholeList(state, true); }
void BM_Marks_ShiftHomeFromLast(benchmark::State& state) { MarkWholeList(state, false); }

void BM_Marks_RepaintAllMarked(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  MarkedList& l = List(rows);
  l.grid->ClearSelection();
  l.table.first();
  ui::test::key(*l.grid, ui::VK_END, ui::ssShift);
  l.table.first();
  if (l.grid->MultiSelectCount() != rows) state.SkipWithError("not every row was marked");
  for (auto _ : state) l.grid->repaint();
}

BENCHMARK(BM_Marks_ShiftEndFromFirst)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Marks_ShiftHomeFromLast)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Marks_RepaintAllMarked)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  ui::test::initApplication(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Lists().clear();
  return 0;
}
