#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dialogs/ChartExport.h"
#include "dialogs/ChartPrintPrev.h"
#include "dialogs/DialogForms.h"
#include "mainwindow/KalvWindows.h"
#include "pf/os/process.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "test_output.h"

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
  kvz::InstallDialogForms();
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
  // Printing goes to the printer after the print dialog.
  const fs::path out = dir / "print.pdf";
  ui::printer().setOutputFileName(out.string());
  ui::ScriptedDialogs d;
  d.confirmPrint();
  f->BPrintClick(nullptr);
  ui::printer().setOutputFileName("");
  EXPECT_EQ(Head(out), "%PDF-");
  f->close();
  EXPECT_TRUE(f->Charts().empty());
}

TEST(ChartPage, ChartsAreStackedInsideTheMargin) {
  const pf::rtl::Rect area = ChartPageArea(2000, 3000);
  EXPECT_EQ(area, pf::rtl::Rect(100, 100, 1900, 2900));
  EXPECT_EQ(ChartSlot(area, 1, 2), pf::rtl::Rect(100, 1500, 1900, 2900));
}

}  // namespace
