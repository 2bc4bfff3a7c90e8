// The find-text dialog's record search for an absent text over a data grid of 1,000,000 rows x 5 columns, beside a
// plain loop that applies the same rule (the text held, letters compared ignoring case by the program's order) to the
// same fields' texts. Both walk the table with its controls disabled. BENCH_TEXT gives the rows Romanian words, so
// that every cell goes the long way of a text that is not plain ASCII.
#include "bench_main.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "dialogs/DialogForms.h"
#include "dialogs/FindText.h"
#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/startup.h"
#include "pf/rtl/textmatch.h"
#include "data/KalvDBCtrlUtils.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"

namespace ui = pf::ui;
namespace db = pf::db;

namespace {

const int kRows = std::getenv("BENCH_ROWS") ? std::atoi(std::getenv("BENCH_ROWS")) : 1000000;
const std::string kText = "ABSENT TEXT";

struct World {
  db::MemTable table;
  db::DataSource source;
  std::unique_ptr<ui::Form> form{ui::Form::createNew(nullptr)};
  kvz::TKalvDBGrid* grid = nullptr;
  World() {
    table.fieldDefs().add("KEY", db::ftInteger);
    table.fieldDefs().add("NAME", db::ftString, 40);
    table.fieldDefs().add("CITY", db::ftString, 20);
    table.fieldDefs().add("CODE", db::ftString, 12);
    table.fieldDefs().add("QTY", db::ftInteger);
    table.createDataSet();
    static const char* cities[] = {"Cluj", "Iasi", "Brasov", "Sibiu", "Arad", "Oradea", "Deva"};
    static const char* romanian[] = {"Iași", "Brașov", "Timișoara", "Pitești", "Bârlad", "Târgu Jiu", "Buzău"};
    const bool accented = std::getenv("BENCH_TEXT") != nullptr;
    for (int i = 1; i <= kRows; ++i)
      table.appendRecord({i, "Client " + std::to_string(i * 7919 % 1000003),
                          std::string(accented ? romanian[i % 7] : cities[i % 7]), "C" + std::to_string(i % 99991),
                          i % 1000});
    table.first();
    source.setDataSet(&table);
    form->setBounds(0, 0, 900, 500);
    grid = new kvz::TKalvDBGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, 880, 480);
    grid->setDataSource(&source);
    kvz::InstallDialogForms();
    // The dialog exists once the user opened it: open it, type the text, leave.
    ui::test::onNextModal([](ui::Form& f) {
      auto& d = dynamic_cast<kvz::TFrmFindText&>(f);
      d.Combo->setText(kText);
      d.setModalResult(ui::mrCancel);
    });
    kvz::TFrmFindText::Execute(form.get(), grid, "");
  }
};

World& world() {
  static World w;
  return w;
}

void BM_FindTextDialog(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    w.table.first();
    w.grid->SetFindedColumn(0);
    kvz::TFrmFindText::FindNext(w.form.get(), w.grid);
    if (kvz::TFrmFindText::Dialog()->FTextFound) state.SkipWithError("found an absent text");
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_FindTextDialog)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_PlainLoop(benchmark::State& state) {
  World& w = world();
  db::DataSet& ds = w.table;
  for (auto _ : state) {
    bool found = false;
    ds.disableControls();
    db::Field* fields[5];
    for (int i = 0; i < 5; ++i) fields[i] = ds.fields(i);
    const pf::rtl::TextMatcher text(kText, ProgramTextOrder());
    for (ds.first(); !ds.eof() && !found; ds.next())
      for (db::Field* f : fields)
        if (text.contains(f->text())) found = true;
    ds.enableControls();
    benchmark::DoNotOptimize(found);
  }
  state.counters["rows"] = kRows;
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) { return RunDialogBenchmarks(argc, argv, false); }
