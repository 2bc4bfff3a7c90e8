#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "answering_message_host.h"
#include "dialogs/ChartExport.h"
#include "dialogs/ChartPrintPrev.h"
#include "dialogs/DialogForms.h"
#include "mainwindow/KalvWindows.h"
#include "pf/os/process.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/imaging.h"
#include "pf/ui/printers.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvMultiLangDlg.h"
#include "test_output.h"
#include "program_message_host.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

// Three bars on white: red, green, blue.
class Bars : public TKalvChartSource {
public:
  std::string Title() const override { return "Vanzari"; }
  void Paint(ui::Canvas& C, const pf::rtl::Rect& R) override {
    const pf::rtl::Color colours[] = {pf::rtl::clRed, pf::rtl::clGreen, pf::rtl::clBlue};
    const int w = R.width() / 3;
    for (int i = 0; i < 3; ++i) {
      C.brush().setColor(colours[i]);
      C.fillRect(pf::rtl::Rect(R.left + i * w + w / 4, R.top + R.height() / (i + 2), R.left + (i + 1) * w - w / 4,
                               R.bottom));
    }
    painted = true;
  }
  bool painted = false;
};

std::string Head(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string s(5, '\0');
  in.read(s.data(), 5);
  return s;
}

struct Charts : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("kvz-charts-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Charts, TheExportWritesPngAndPdf) {
  std::unique_ptr<TFrmChartExport> f(TKalvDBEditForm::CreateNew<TFrmChartExport>(nullptr));
  Bars chart;
  f->Chart = &chart;
  f->EWidth->setText("300");
  f->EHeight->setText("200");
  // PNG through the save button and the file dialog.
  ui::ScriptedDialogs d;
  const fs::path png = dir / "grafic.png";
  d.chooseFile(png.string());
  f->SetFormat(TChartExportFormat::Png);
  f->BSaveClick(nullptr);
  ASSERT_TRUE(fs::exists(png));
  ui::Picture pic;
  ASSERT_TRUE(pic.loadFromFile(png.string()));
  EXPECT_EQ(pic.width(), 300);
  EXPECT_EQ(pic.height(), 200);
  EXPECT_EQ(pic.bitmap().canvas().pixel(40, 190), pf::rtl::clRed);
  EXPECT_EQ(pic.bitmap().canvas().pixel(5, 5), pf::rtl::clWhite);
  // PDF.
  f->SetFormat(TChartExportFormat::Pdf);
  const fs::path pdf = dir / "grafic.pdf";
  EXPECT_TRUE(f->ExportTo(pdf.string()));
  EXPECT_EQ(Head(pdf), "%PDF-");
  // eMail: the picture is written and handed to the desktop's mail program.
  std::vector<pf::os::SpawnRequest> started;
  pf::os::setSpawner([&](const pf::os::SpawnRequest& r) {
    started.push_back(r);
    return true;
  });
  f->SetFormat(TChartExportFormat::Png);
  f->BSendClick(nullptr);
  pf::os::setSpawner(nullptr);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].program, "xdg-email");
  ASSERT_EQ(started[0].argv.size(), 5u);
  EXPECT_EQ(started[0].argv[4].substr(started[0].argv[4].size() - 11), "Vanzari.png");
  EXPECT_TRUE(fs::exists(started[0].argv[4]));
  fs::remove_all(fs::path(started[0].argv[4]).parent_path());
  f->show();
  f->BPreviewClick(nullptr);
  auto img = t::renderToBitmap(*f);
  t::savePng(*img, kvz::testing::testOutputDir("dialogs") + "chart_export.png");
}

TEST_F(Charts, ThePreviewShowsTheChartsAndForgetsThemOnClose) {
  ASSERT_TRUE(kvz::MainWndEnvironment().MakeChartPrintPreview);
  ASSERT_TRUE(kvz::MainWndEnvironment().MakeChartExport);
  std::unique_ptr<ui::Form> form(kvz::MainWndEnvironment().MakeChartPrintPreview(nullptr));
  auto* f = dynamic_cast<TFrmChartPrintPreview*>(form.get());
  ASSERT_NE(f, nullptr);
  Bars a, b;
  f->AddChart(&a);
  f->AddChart(&b);
  f->show();
  t::pump(50);
  EXPECT_EQ(f->Prev()->pageCount(), 1);
  EXPECT_TRUE(a.painted);
  EXPECT_TRUE(b.painted);
  EXPECT_EQ(f->CBPrinters->items()[f->CBPrinters->items().count() - 1], "PDF");
  EXPECT_EQ(f->CBPrinters->width(), f->PTitlu->width() / 3);
  auto img = t::renderToBitmap(*f);
  t::savePng(*img, kvz::testing::testOutputDir("dialogs") + "chart_print_preview.png");
  // Without a printer: a print on the "PDF" line asks where the file goes and writes it there; the process printer is
  // left writing to no file.
  const fs::path out = dir / "print.pdf";
  ui::printer().setOutputFileName("");
  ui::ScriptedDialogs d;
  d.chooseFile(out.string());
  f->CBPrinters->setFocus();
  t::key(*f->CBPrinters, ui::VK_END);
  EXPECT_EQ(f->CBPrinters->text(), "PDF");
  t::click(*f->BPrint, t::centre(*f->BPrint));
  EXPECT_EQ(ui::printer().outputFileName(), "");
  EXPECT_EQ(Head(out), "%PDF-");
  EXPECT_EQ(d.pending(), 0u);
  f->close();
  EXPECT_TRUE(f->Charts().empty());
}

// A chart with its title written above one bar.
class Titled : public TKalvChartSource {
public:
  std::string Title() const override { return "Vanzari lunare"; }
  void Paint(ui::Canvas& C, const pf::rtl::Rect& R) override {
    C.brush().setColor(pf::rtl::clWhite);
    C.fillRect(R);
    C.font().setName("DejaVu Sans");
    C.font().setHeight(-std::max(12, R.height() / 14));
    C.font().setColor(pf::rtl::clBlack);
    C.textOut(R.left + R.width() / 10, R.top + R.height() / 20, Title());
    C.brush().setColor(pf::rtl::clBlue);
    C.fillRect(pf::rtl::Rect(R.left + R.width() / 3, R.top + R.height() / 3, R.right - R.width() / 3, R.bottom));
  }
};

// On a machine without a printer every road to a PDF works, and each file carries the title as text a reader finds:
// the preview's "PDF" line, the print dialog's print to file, and the export's "PDF" format. Every print on the "PDF"
// line asks for its file, in a new preview too: a file nobody can write is refused with its cause in a message, the
// preview stays, and the next print asks again, offering the last file written, never the refused one.
TEST_F(Charts, WithoutAPrinterEveryPdfKeepsItsTextAsText) {
  kvz::testing::AnsweringMessageHost host;
  SetKalvMessageHost(&host);
  Titled chart;
  std::unique_ptr<ui::Form> form(kvz::MainWndEnvironment().MakeChartPrintPreview(nullptr));
  auto* f = dynamic_cast<TFrmChartPrintPreview*>(form.get());
  ASSERT_NE(f, nullptr);
  f->AddChart(&chart);
  f->setBounds(0, 0, 900, 640);
  f->show();
  t::pump(50);
  ui::ScriptedDialogs d;
  const auto fileDialogs = [&d] {
    std::vector<std::string> offered;
    for (const auto& s : d.shown())
      if (s.kind == ui::ScriptedDialogs::Kind::File) offered.push_back(s.file.fileName);
    return offered;
  };
  // kept with the pictures, for a reader to open
  const fs::path viaBox = fs::path(kvz::testing::testOutputDir("dialogs")) / "chart_print_preview.pdf";
  d.chooseFile(viaBox.string());
  f->CBPrinters->setFocus();
  t::key(*f->CBPrinters, ui::VK_END);
  t::click(*f->BPrint, t::centre(*f->BPrint));
  EXPECT_NE(t::pdfText(viaBox.string()).find("Vanzari lunare"), std::string::npos) << t::pdfText(viaBox.string());
  EXPECT_EQ(d.pending(), 0u);
  // a file that cannot be written: refused with the cause, and the preview stays
  d.chooseFile((dir / "no-such-folder" / "x.pdf").string());
  t::click(*f->BPrint, t::centre(*f->BPrint));
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_TRUE(f->visible());
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].find("no-such-folder"), std::string::npos) << host.shown[0];
  auto img = t::renderToBitmap(*f);
  t::savePng(*img, kvz::testing::testOutputDir("dialogs") + "chart_print_preview_pdf.png");
  // the next print asks again and writes where it is told
  const fs::path again = dir / "again.pdf";
  d.chooseFile(again.string());
  t::click(*f->BPrint, t::centre(*f->BPrint));
  EXPECT_EQ(d.pending(), 0u);
  EXPECT_NE(t::pdfText(again.string()).find("Vanzari lunare"), std::string::npos);
  EXPECT_EQ(host.shown.size(), 1u);
  const std::vector<std::string> offered = fileDialogs();
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(fs::path(offered[2]).filename(), viaBox.filename()) << offered[2];
  f->close();
  // a new preview asks at its first print too
  {
    std::unique_ptr<ui::Form> other(kvz::MainWndEnvironment().MakeChartPrintPreview(nullptr));
    auto* g = dynamic_cast<TFrmChartPrintPreview*>(other.get());
    ASSERT_NE(g, nullptr);
    g->AddChart(&chart);
    g->show();
    t::pump(50);
    const fs::path fromNew = dir / "new-preview.pdf";
    d.chooseFile(fromNew.string());
    g->CBPrinters->setFocus();
    t::key(*g->CBPrinters, ui::VK_END);
    t::click(*g->BPrint, t::centre(*g->BPrint));
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(fileDialogs().size(), 4u);
    EXPECT_NE(t::pdfText(fromNew.string()).find("Vanzari lunare"), std::string::npos);
    g->close();
  }
  // the print dialog's print to file, on the process printer
  const fs::path viaDialog = fs::path(kvz::testing::testOutputDir("dialogs")) / "chart_print_to_file.pdf";
  d.confirmPrintToFile(viaDialog.string());
  ui::PrintDialog dialog(nullptr);
  ASSERT_TRUE(dialog.execute());
  f->AddChart(&chart);  // the closed preview forgot its charts
  f->PrintCharts(ui::printer());
  EXPECT_NE(t::pdfText(viaDialog.string()).find("Vanzari lunare"), std::string::npos);
  // the export
  std::unique_ptr<TFrmChartExport> e(TKalvDBEditForm::CreateNew<TFrmChartExport>(nullptr));
  e->Chart = &chart;
  e->SetFormat(TChartExportFormat::Pdf);
  e->show();
  const fs::path exported = dir / "export.pdf";
  d.chooseFile(exported.string());
  t::click(*e->BSave, t::centre(*e->BSave));
  EXPECT_NE(t::pdfText(exported.string()).find("Vanzari lunare"), std::string::npos);
  EXPECT_LT(fs::file_size(exported), 60u * 1024u);  // drawing, not a page-sized picture
  ui::printer().setOutputFileName("");
  SetKalvMessageHost(kvz::testing::ProgramMessageHost());
  EXPECT_EQ(d.pending(), 0u);
}

TEST(ChartPage, ChartsAreStackedInsideTheMargin) {
  const pf::rtl::Rect area = ChartPageArea(2000, 3000);
  EXPECT_EQ(area, pf::rtl::Rect(100, 100, 1900, 2900));
  EXPECT_EQ(ChartSlot(area, 1, 2), pf::rtl::Rect(100, 1500, 1900, 2900));
}

}  // namespace
