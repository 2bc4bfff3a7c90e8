/*
 * Checks printing through PDF files, so that most of it works on a machine with no printer. Tests
 * set up the shared printer object or a scripted dialog, draw pages between beginDoc and endDoc,
 * then look at the file's first bytes or its text. The printer keeps its settings from test to
 * test, so the fixture clears the output file name and removes the folder afterwards. Preview and
 * single-picture output are covered too, both drawing through a callback.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pf/ui/form.h"
#include "pf/ui/printers.h"
#include "pf/ui/testing.h"

namespace ui = pf::ui;
namespace fs = std::filesystem;

namespace {

// Cuts the string to the bytes really read, so a short file gives a shorter result and a missing
// one an empty string; either then fails the comparison instead of stopping the test.
std::string head(const fs::path& p, std::size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

struct Printing : ::testing::Test {
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path dir = fs::temp_directory_path() / ("pf-print-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override {
    ui::printer().setOutputFileName("");
    fs::remove_all(dir);
  }
};

TEST_F(Printing, ADocumentGoesToAPdfFileWithoutAnyPrinter) {
  ui::Printer& p = ui::printer();
  const fs::path out = dir / "doc.pdf";
  p.setOutputFileName(out.string());
  p.setTitle("Test");
  p.setOrientation(ui::poPortrait);
  p.beginDoc();
  EXPECT_TRUE(p.printing());
  // A4 at the print resolution: the page is higher than wide, about 8 x 11 inches of dots.
  EXPECT_GT(p.pageHeight(), p.pageWidth());
  EXPECT_GT(p.pageWidth(), 7 * p.resolution());
  p.canvas().brush().setColor(pf::rtl::clRed);
  p.canvas().fillRect(pf::rtl::Rect(0, 0, 100, 100));
  p.newPage();
  EXPECT_EQ(p.pageNumber(), 2);
  p.endDoc();
  EXPECT_FALSE(p.printing());
  EXPECT_EQ(head(out, 5), "%PDF-");
  // A canvas exists only inside a document, so after endDoc both asking for it and ending again
  // throw.
  EXPECT_THROW(p.canvas(), ui::EPrinter);
  EXPECT_THROW(p.endDoc(), ui::EPrinter);
}

TEST_F(Printing, DialogsAskTheProvider) {
  ui::ScriptedDialogs d;
  // Answers are queued and used in order: the print dialog takes the confirmation with 3 copies,
  // the page setup dialog the cancel.
  d.confirmPrint(3);
  d.cancelPrint();
  ui::PrintDialog pd(nullptr);
  EXPECT_TRUE(pd.execute());
  EXPECT_EQ(pd.copies(), 3);
  ui::PageSetupDialog ps(nullptr);
  EXPECT_FALSE(ps.execute());
  ASSERT_EQ(d.shown().size(), 2u);
  EXPECT_FALSE(d.shown()[0].print.pageSetup);
  EXPECT_TRUE(d.shown()[1].print.pageSetup);
  // The printer outlives this test, so its copy count is put back to 1.
  ui::printer().setCopies(1);
}

TEST_F(Printing, ThePreviewShowsThePagesTheRoutinePrints) {
  ui::Form f(nullptr);
  f.setBounds(0, 0, 400, 500);
  auto* pv = new ui::PrintPreview(&f);
  pv->setParent(&f);
  pv->setAlign(ui::alClient);
  // The preview runs this routine itself when it updates and counts the pages: beginDoc opens the
  // first, newPage the second.
  pv->onPaintRequest = [](ui::Printer& p) {
    p.beginDoc();
    p.canvas().textOut(100, 100, "Pagina 1");
    p.newPage();
    p.canvas().textOut(100, 100, "Pagina 2");
    p.endDoc();
  };
  f.show();
  pv->updatePreview();
  pf::ui::test::pump(50);
  EXPECT_EQ(pv->pageCount(), 2);
}

TEST_F(Printing, APdfPictureHasOnePageOfTheGivenSize) {
  const fs::path out = dir / "pic.pdf";
  bool painted = false;
  EXPECT_TRUE(ui::writePdf(out.string(), "Grafic", 300, 200, [&](ui::Canvas& c, const pf::rtl::Rect& r) {
    // The rectangle handed to the painter must have the size asked for, 300 by 200.
    painted = r.width() == 300 && r.height() == 200;
    c.brush().setColor(pf::rtl::clBlue);
    c.fillRect(r);
  }));
  EXPECT_TRUE(painted);
  EXPECT_EQ(head(out, 5), "%PDF-");
  // The folders in this path don't exist; the failure comes back as false, not as an exception.
  EXPECT_FALSE(ui::writePdf((dir / "no" / "such" / "x.pdf").string(), "", 10, 10, [](ui::Canvas&, const pf::rtl::Rect&) {}));
}

// The canvas draws on the printer itself: a document printed to the file chosen in the print dialog, and a PDF
// picture, carry their text as text a reader finds. A printer chosen in the dialog where none is installed is
// refused at the document's start.
TEST_F(Printing, TextStaysTextAndPrintToFileNeedsNoPrinter) {
  ui::ScriptedDialogs d;
  const fs::path out = dir / "to-file.pdf";
  d.confirmPrintToFile(out.string());
  ui::PrintDialog pd(nullptr);
  ASSERT_TRUE(pd.execute());
  EXPECT_EQ(ui::printer().outputFileName(), out.string());
  ui::Printer& p = ui::printer();
  p.beginDoc();
  p.canvas().font().setHeight(-60);
  p.canvas().textOut(100, 100, "Pagina unu");
  p.newPage();
  p.canvas().textOut(100, 100, "Pagina doi");
  p.endDoc();
  const std::string text = pf::ui::test::pdfText(out.string());
  EXPECT_NE(text.find("Pagina unu"), std::string::npos) << text;
  EXPECT_NE(text.find("Pagina doi"), std::string::npos) << text;
  const fs::path pic = dir / "pic.pdf";
  ASSERT_TRUE(ui::writePdf(pic.string(), "Grafic", 300, 200, [](ui::Canvas& c, const pf::rtl::Rect&) {
    c.textOut(10, 10, "Titlu grafic");
  }));
  EXPECT_NE(pf::ui::test::pdfText(pic.string()).find("Titlu grafic"), std::string::npos);
  // Runs only where no printer is installed. Confirming without a file clears the name left by the
  // first dialog, so beginDoc has no target and throws, and no document stays open.
  if (p.printers().empty()) {
    d.confirmPrint();
    ASSERT_TRUE(pd.execute());
    EXPECT_EQ(p.outputFileName(), "");
    EXPECT_THROW(p.beginDoc(), ui::EPrinter);
    EXPECT_FALSE(p.printing());
  }
}

}  // namespace
