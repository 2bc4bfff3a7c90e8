// The translation store as translation mode uses it: a form's translation file opened by the writer, one text written
// and the file saved; a lexicon opened (as the options object opens the local one, or as the update reads the
// global one), one text written and saved. Each at 1,000 and 10,000 records of 40-character texts, and with the one
// text written longer than every text before (which widens the file).
// Run: bench_translate [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true] and compare the "_min"
// rows of two builds side by side.

#include <benchmark/benchmark.h>

#include <string>

#include "pf/db/memtable.h"
#include "pf/rtl/files.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTranslate.h"
#include "temp_program_folder.h"

namespace {

std::string TextOf(int i) {
  std::string t = "Text de tradus numarul " + std::to_string(i) + " ";
  t.resize(40, 'x');
  return t;
}

// A translation file of Rows records as a flush writes it, fitted to its texts.
void MakeStore(const std::string& Path, int Rows) {
  pf::db::MemTable t;
  t.fieldDefs().add("Obj", pf::db::ftString, 20);
  t.fieldDefs().add("Prop", pf::db::ftInteger);
  t.fieldDefs().add("Trad", pf::db::ftWideString, 40);
  t.createDataSet();
  for (int i = 0; i < Rows; ++i) t.appendRecord({"Obj" + std::to_string(i), 1, TextOf(i)});
  pf::rtl::forceDirectories(pf::rtl::extractFileDir(Path));
  t.saveToFile(Path);
}

void WriterOpenWriteFlush(benchmark::State& State) {
  TempProgramFolder folder;
  g_Language = "EN";
  const int rows = static_cast<int>(State.range(0));
  const bool longer = State.range(1) != 0;
  TKalvPersistenceTrad::SetPersistencePath("FormaBench");
  const std::string path = TKalvPersistenceTrad::GetPersistencePath();
  for (auto _ : State) {
    State.PauseTiming();
    MakeStore(path, rows);
    State.ResumeTiming();
    IKalvWriter* w = TKalvPersistenceTrad::GetWriter();
    w->WriteProperty("Obj7", 1, longer ? std::string(5000, 'y') : "Tradus");
    w->Flush();
    TKalvPersistenceTrad::ReleaseWriter();
  }
  State.SetItemsProcessed(State.iterations() * rows);
}
BENCHMARK(WriterOpenWriteFlush)->Args({1000, 0})->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// A lexicon of Rows entries, fitted to its texts.
void MakeLexicon(int Rows) {
  TKalvLexicon lex("", "LexiconBench", true, true);
  for (int i = 0; i < Rows; ++i) lex.Write("Romana " + std::to_string(i), TextOf(i));
  lex.Flush(true);
}

void LexiconOpenWriteFlush(benchmark::State& State) {
  TempProgramFolder folder;
  const int rows = static_cast<int>(State.range(0));
  const bool restructure = State.range(1) != 0, longer = State.range(2) != 0;
  MakeLexicon(rows);
  for (auto _ : State) {
    TKalvLexicon lex("", "LexiconBench", restructure, false);
    lex.Write("Romana 7", longer ? std::string(5000, 'y') : "Tradus");
    lex.Flush(restructure);
    State.PauseTiming();
    MakeLexicon(rows);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * rows);
}
BENCHMARK(LexiconOpenWriteFlush)
    ->Args({1000, 1, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 1, 1})
    ->Args({10000, 0, 0})
    ->Args({10000, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
