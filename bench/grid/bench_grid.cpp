// The data grid beside a bare QTableView over a QAbstractTableModel that gives the same rows and texts from the
// same memory table (key, name, FMTBcd amount, date, yes/no), with the same font, column widths and row height,
// both 1280 x 800 on the offscreen platform. Frames: open to first paint, full repaint, one row down, page
// down, jump to the end. The grid repaints all its rows when it scrolls (row colours follow screen rows), so
// the view is made to repaint its whole viewport too; its own blit-scroll frame is reported beside.
// Before the benchmarks the program prints the grid's heap use beyond the table for 100,000 and 1,000,000 rows.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QWindow>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "grid/KalvDBGrids.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/rtl/datetime.h"
#include "pf/rtl/decimal.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"

namespace ui = pf::ui;
namespace db = pf::db;

namespace {

constexpr int kWidth = 1280, kHeight = 800;
const int kColWidths[] = {80, 260, 140, 110, 70};

std::size_t heapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::unique_ptr<db::MemTable> makeTable(int rows) {
  auto t = std::make_unique<db::MemTable>();
  t->fieldDefs().add("KEY", db::ftInteger);
  t->fieldDefs().add("NAME", db::ftString, 40);
  auto& amount = t->fieldDefs().add("AMOUNT", db::ftFMTBcd, 2);
  amount.precision = 15;
  t->fieldDefs().add("DATA", db::ftDate);
  t->fieldDefs().add("ACTIV", db::ftBoolean);
  t->createDataSet();
  const pf::rtl::DateTime base = pf::rtl::encodeDate(2024, 1, 1);
  for (int i = 1; i <= rows; ++i)
    t->appendRecord({i, "Client " + std::to_string(i * 7919 % 1000003),
                     pf::rtl::Decimal::fromMantissa(static_cast<__int128>(i) * 137 % 10000000, 2),
                     base + double(i % 3650), (i % 3) != 0});
  t->first();
  return t;
}

// The same texts, read from the same table without moving its cursor.
class TableModel : public QAbstractTableModel {
public:
  explicit TableModel(db::DataSet& ds) : ds_(ds) {}
  int rowCount(const QModelIndex& = {}) const override { return ds_.recordCount(); }
  int columnCount(const QModelIndex& = {}) const override { return ds_.fieldCount(); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::TextAlignmentRole) {
      auto a = ds_.fields(index.column())->alignment();
      return QVariant(int((a == db::Alignment::taRightJustify ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop));
    }
    if (role != Qt::DisplayRole) return {};
    const int keep = ds_.readPosition();
    ds_.setReadPosition(index.row());
    std::string text = ds_.fields(index.column())->displayText();
    ds_.setReadPosition(keep);
    return QString::fromStdString(text);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole || o != Qt::Horizontal) return {};
    return QString::fromStdString(ds_.fields(section)->fieldName());
  }

private:
  db::DataSet& ds_;
};

struct GridSide {
  std::unique_ptr<ui::Form> form;
  db::DataSource source;
  kvz::TKalvDBGrid* grid = nullptr;
  explicit GridSide(db::DataSet& ds) {
    form.reset(ui::Form::createNew(nullptr));
    form->setBorderStyle(ui::bsNone);
    form->setBounds(0, 0, kWidth, kHeight);
    source.setDataSet(&ds);
    grid = new kvz::TKalvDBGrid(form.get());
    grid->setParent(form.get());
    grid->setBounds(0, 0, kWidth, kHeight);
    grid->setDataSource(&source);
    for (int i = 0; i < grid->Columns().count(); ++i) grid->Column(i)->setWidth(kColWidths[i]);
    int painted = 0;
    grid->onDrawColumnCell = [&painted](pf::rtl::Component*, const pf::rtl::Rect&, int, ui::Column*, ui::GridDrawState) {
      ++painted;
    };
    form->show();
    // The first frame: the window is exposed and the grid painted its cells.
    while (painted == 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
      grid->repaint();
    }
    grid->onDrawColumnCell = nullptr;
    cellsPerFrame = painted;
  }
  int cellsPerFrame = 0;
  ~GridSide() {
    form.reset();
    ui::test::pump();
  }
};

struct ViewSide {
  std::unique_ptr<TableModel> model;
  std::unique_ptr<QTableView> view;
  explicit ViewSide(db::DataSet& ds, int rowHeight) {
    model = std::make_unique<TableModel>(ds);
    view = std::make_unique<QTableView>();
    QFont f(QString::fromStdString(ui::substituteFontFamily("Segoe UI")));
    f.setPixelSize(11);
    view->setFont(f);
    view->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    view->setModel(model.get());
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(rowHeight);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setFixedWidth(11);
    view->horizontalHeader()->setFixedHeight(rowHeight);
    for (int i = 0; i < model->columnCount(); ++i) view->setColumnWidth(i, kColWidths[i]);
    view->resize(kWidth, kHeight);
    view->show();
    while (!view->windowHandle() || !view->windowHandle()->isExposed())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    view->viewport()->repaint();
  }
};

db::MemTable* g_table = nullptr;

int gridRowHeight() {
  static int h = [] {
    GridSide g(*g_table);
    return g.grid->defaultRowHeight() + 1;
  }();
  return h;
}

// ---- open to first paint ----

void BM_Grid_Open(benchmark::State& state) {
  for (auto _ : state) {
    GridSide g(*g_table);
    benchmark::DoNotOptimize(g.grid);
    state.PauseTiming();
    g.form.reset();
    ui::test::pump();
    state.ResumeTiming();
  }
}
void BM_View_Open(benchmark::State& state) {
  const int h = gridRowHeight();
  for (auto _ : state) {
    ViewSide v(*g_table, h);
    benchmark::DoNotOptimize(v.view.get());
    state.PauseTiming();
    v.view.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// ---- full repaint ----

void BM_Grid_FullRepaint(benchmark::State& state) {
  GridSide g(*g_table);
  for (auto _ : state) g.grid->repaint();
}
void BM_View_FullRepaint(benchmark::State& state) {
  ViewSide v(*g_table, gridRowHeight());
  for (auto _ : state) v.view->viewport()->repaint();
}

// The same with the key and the name shown through coded lines: twelve zero-padded codes the first keys have, and
// for the name lines whose codes no row holds, so that each of its cells shows its own text.
void BM_Grid_CodedRepaint(benchmark::State& state) {
  GridSide g(*g_table);
  for (const int i : {0, 1}) {
    kvz::TKalvDBColumn* c = g.grid->Column(i);
    for (int k = 1; k <= 12; ++k)
      c->pickList().add(std::string(k < 10 ? "00" : "0") + std::to_string(k) + "==Linia " + std::to_string(k));
    c->SetTranslateValue(true);
  }
  for (auto _ : state) g.grid->repaint();
}

// ---- one row down (the window scrolls by one row each frame) ----

void BM_Grid_RowDown(benchmark::State& state) {
  GridSide g(*g_table);
  g_table->first();
  g.grid->dataLink().moveBy(g.grid->dataLink().bufferCount() - 1);  // the last row shown
  for (auto _ : state) {
    if (g_table->eof() || g_table->recNo() >= g_table->recordCount() - 1) g_table->first();
    g_table->next();
    g.grid->update();
  }
}
template <bool Full>
void BM_View_RowDown(benchmark::State& state) {
  ViewSide v(*g_table, gridRowHeight());
  QScrollBar* bar = v.view->verticalScrollBar();
  for (auto _ : state) {
    if (bar->value() >= bar->maximum()) bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (Full) v.view->viewport()->repaint();
    else QCoreApplication::processEvents();
  }
}

// ---- page down ----

void BM_Grid_PageDown(benchmark::State& state) {
  GridSide g(*g_table);
  g_table->first();
  for (auto _ : state) {
    if (g_table->recNo() >= g_table->recordCount() - 2 * g.grid->dataLink().bufferCount()) g_table->first();
    g.grid->dataLink().moveBy(g.grid->visibleRowCount());
    g.grid->update();
  }
}
template <bool Full>
void BM_View_PageDown(benchmark::State& state) {
  ViewSide v(*g_table, gridRowHeight());
  QScrollBar* bar = v.view->verticalScrollBar();
  for (auto _ : state) {
    if (bar->value() >= bar->maximum() - bar->pageStep()) bar->setValue(0);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    if (Full) v.view->viewport()->repaint();
    else QCoreApplication::processEvents();
  }
}

// ---- jump to the end (and back, alternately) ----

void BM_Grid_JumpToEnd(benchmark::State& state) {
  GridSide g(*g_table);
  bool atEnd = false;
  for (auto _ : state) {
    atEnd ? g_table->first() : g_table->last();
    atEnd = !atEnd;
    g.grid->update();
  }
}
template <bool Full>
void BM_View_JumpToEnd(benchmark::State& state) {
  ViewSide v(*g_table, gridRowHeight());
  bool atEnd = false;
  for (auto _ : state) {
    atEnd ? v.view->scrollToTop() : v.view->scrollToBottom();
    atEnd = !atEnd;
    if (Full) v.view->viewport()->repaint();
    else QCoreApplication::processEvents();
  }
}

// ---- a page of 38 x 8 cells through the canvas, with and without one painter for the page, and in one QPainter ----

template <bool Batch>
void BM_Canvas_Page(benchmark::State& state) {
  ui::Bitmap bmp(kWidth, kHeight);
  ui::Canvas& c = bmp.canvas();
  c.font().setHeight(-11);
  for (auto _ : state) {
    std::optional<ui::CanvasBatch> batch;
    if (Batch) batch.emplace(c);
    for (int r = 0; r < 38; ++r)
      for (int k = 0; k < 8; ++k) {
        const int x = k * 150, y = r * 20;
        pf::rtl::Rect cell(x, y, x + 149, y + 19);
        c.brush().setColor((r % 2) ? 0xEEEEEE : 0xFFFFFF);
        c.textRect(cell, x + 2, y + 2, "Client 12345");
        c.pen().setColor(0xAAAAAA);
        c.moveTo(x, y + 19), c.lineTo(x + 149, y + 19);
        c.lineTo(x + 149, y - 1);
      }
  }
}

void BM_QPainter_Page(benchmark::State& state) {
  QImage img(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QFont f(QString::fromStdString(ui::substituteFontFamily("Segoe UI")));
  f.setPixelSize(11);
  for (auto _ : state) {
    QPainter p(&img);
    p.setFont(f);
    for (int r = 0; r < 38; ++r)
      for (int k = 0; k < 8; ++k) {
        const int x = k * 150, y = r * 20;
        QRect cell(x, y, 149, 19);
        p.fillRect(cell, (r % 2) ? QColor(0xEE, 0xEE, 0xEE) : Qt::white);
        p.setPen(Qt::black);
        p.drawText(x + 2, y + 2 + QFontMetrics(f).ascent(), QStringLiteral("Client 12345"));
        p.setPen(QColor(0xAA, 0xAA, 0xAA));
        p.drawLine(x, y + 19, x + 148, y + 19);
        p.drawLine(x + 149, y + 19, x + 149, y);
      }
  }
}

BENCHMARK_TEMPLATE(BM_Canvas_Page, false)->Name("BM_Canvas_Page_PerCall")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Canvas_Page, true)->Name("BM_Canvas_Page_Batch")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter_Page)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Grid_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_CodedRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_RowDown)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_View_RowDown, true)->Name("BM_View_RowDown_Full")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_View_RowDown, false)->Name("BM_View_RowDown_Blit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_PageDown)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_View_PageDown, true)->Name("BM_View_PageDown_Full")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_View_PageDown, false)->Name("BM_View_PageDown_Blit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_JumpToEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_View_JumpToEnd, true)->Name("BM_View_JumpToEnd_Full")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_View_JumpToEnd, false)->Name("BM_View_JumpToEnd_Blit")->Unit(benchmark::kMillisecond);

// Heap the grid takes beyond its table: the grid opened, painted, moved to the end and painted again.
std::size_t gridHeap(int rows) {
  auto table = makeTable(rows);
  ui::test::pump();
  malloc_trim(0);
  const std::size_t before = heapInUse();
  std::size_t peak = 0;
  {
    GridSide g(*table);
    table->last();
    g.grid->update();
    table->first();
    g.grid->update();
    peak = heapInUse();
  }
  return peak > before ? peak - before : 0;
}

}  // namespace

int main(int argc, char** argv) {
  ui::test::initApplication(argc, argv);
  const std::size_t small = gridHeap(100000);
  const std::size_t large = gridHeap(1000000);
  std::printf("grid heap beyond the table: 100,000 rows %zu bytes; 1,000,000 rows %zu bytes\n", small, large);
  auto table = makeTable(1000000);
  g_table = table.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_table = nullptr;
  return 0;
}
