/*
 * Shows charts stacked on one page and prints that same page on an installed printer or into a PDF
 * file. Callers hand charts over with AddChart, and PrintCharts lays them out using ChartPageArea
 * and ChartSlot, serving as the preview's paint callback. Printer, orientation and output file are
 * settings of the shared ui::printer(), so a choice made here reaches beyond this window. The
 * printer list holds the installed printers in their own order with "PDF" last, and several
 * methods depend on that layout.
 */
#include "dialogs/ChartPrintPrev.h"

#include <algorithm>

#include "dialogs/KalvFileDialogs.h"
#include "pf/ui/application.h"
#include "services/KalvMultiLangDlg.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

namespace {
constexpr pf::rtl::Color kClOther = 0xA7792E;
}  // namespace

// A page of 2100 by 2970 has a margin of 2100 / 20 = 105 and gives the area 105, 105 to 1995,
// 2865. The division drops the remainder, so a side under 20 pixels has no margin.
pf::rtl::Rect ChartPageArea(int PageWidth, int PageHeight) {
  const int m = std::min(PageWidth, PageHeight) / 20;
  return pf::rtl::Rect(m, m, std::max(m, PageWidth - m), std::max(m, PageHeight - m));
}

// Index counts from 0 and is not checked against Count. An area 100 high with 3 charts gives slots
// of 33, at offsets 0, 33 and 66, and the one pixel left over stays empty at the bottom. The test
// for Count guards the division.
pf::rtl::Rect ChartSlot(const pf::rtl::Rect& Area, int Index, int Count) {
  if (Count <= 0) return Area;
  const int h = Area.height() / Count;
  return pf::rtl::Rect(Area.left, Area.top + Index * h, Area.right, Area.top + (Index + 1) * h);
}

TFrmChartPrintPreview::TFrmChartPrintPreview(Component* AOwner) : TKalvChartShell(AOwner, "Print preview", kClOther) {
  setName("FrmChartPrintPreview");

  // The generic pointer parameter lets one helper set up both button classes and return the exact
  // type, so the fields are assigned without a cast.
  auto button = [this](auto* b, const char* Name, TKalvButtonKind Kind, int W) {
    b->setName(Name);
    b->setParent(PTitlu);
    b->SetKind(Kind);
    b->setWidth(W);
    b->setAlign(ui::alRight);
    b->setShowHint(true);
    return b;
  };
  BClose = button(new TKalvTouchButton(this), "BClose", mkExit, 50);
  BClose->setCaption("");
  BClose->setCancel(true);
  BClose->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmChartPrintPreview::BCloseClick);
  BPrint = button(new TKalvGlassButton(this), "BPrint", mkPrint, 90);
  BPrint->SetCaption("Printare");
  BPrint->setHint("PRINTARE#lista");
  BPrint->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmChartPrintPreview::BPrintClick);
  BPrintSetup = button(new TKalvTouchButton(this), "BPrintSetup", mkEdit, 90);
  BPrintSetup->SetCaption("Paginare");
  BPrintSetup->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmChartPrintPreview::BPrintSetupClick);
  bRoteste = button(new TKalvGlassButton(this), "bRoteste", mkRubic2, 50);
  bRoteste->setCaption("");
  bRoteste->setHint("Roteste seriile");

  Label1 = new ui::Label(this);
  Label1->setName("Label1");
  Label1->setParent(PTitlu);
  Label1->setCaption("Imprimanta:");
  Label1->setBounds(16, 13, 80, 16);
  Label1->font().setColor(pf::rtl::clWhite);
  Label1->font().setStyle(ui::fsBold);
  CBPrinters = new ui::ComboBox(this);
  CBPrinters->setName("CBPrinters");
  CBPrinters->setParent(PTitlu);
  CBPrinters->setBounds(100, 9, 300, 24);
  CBPrinters->setStyle(ui::csDropDownList);
  CBPrinters->onChange = [this](Component*) { CBPrintersChange(); };

  Panel2 = new ui::Panel(this);
  Panel2->setName("Panel2");
  Panel2->setParent(PAll);
  Panel2->setWidth(150);
  Panel2->setAlign(ui::alLeft);
  Panel2->setBevelOuter(ui::bvNone);
  Panel2->setBevelInner(ui::bvNone);
  Panel2->setParentColor(true);
  Panel2->setShowCaption(false);
  Orientation = new ui::RadioGroup(this);
  Orientation->setName("Orientation");
  Orientation->setParent(Panel2);
  Orientation->setBounds(8, 8, 134, 70);
  Orientation->setCaption("Orientare");
  Orientation->setParentColor(true);
  Orientation->items().add("Portret");
  Orientation->items().add("Peisaj");
  // Set before onClick is assigned, so that taking over the printer's orientation cannot run the
  // handler, which uses TeePreviewPanel1 before it has been created.
  Orientation->setItemIndex(ui::printer().orientation() == ui::poLandscape ? 1 : 0);
  Orientation->onClick = [this](Component*) {
    ui::printer().setOrientation(Orientation->itemIndex() == 1 ? ui::poLandscape : ui::poPortrait);
    TeePreviewPanel1->updatePreview();
  };

  TeePreviewPanel1 = new ui::PrintPreview(this);
  TeePreviewPanel1->setName("TeePreviewPanel1");
  TeePreviewPanel1->setParent(PAll);
  TeePreviewPanel1->setAlign(ui::alClient);
  TeePreviewPanel1->onPaintRequest = [this](ui::Printer& P) { PrintCharts(P); };

  PrintDialog1 = new ui::PrintDialog(this);
  PageSetupDialog1 = new ui::PageSetupDialog(this);

  onShow = pf::rtl::NotifyEvent::bind(this, &TFrmChartPrintPreview::KalvDBEditFormShow);
  onResize = pf::rtl::NotifyEvent::bind(this, &TFrmChartPrintPreview::KalvDBEditFormResize);
}

TFrmChartPrintPreview::~TFrmChartPrintPreview() { FCharts.clear(); }

// A null chart is ignored, while one added twice takes two slots. Before the window is visible no
// refresh is needed, since showing it updates the preview anyway. The pointers are not owned, so a
// chart must live as long as it is listed.
void TFrmChartPrintPreview::AddChart(TKalvChartSource* Chart) {
  if (Chart) FCharts.push_back(Chart);
  if (visible()) TeePreviewPanel1->updatePreview();
}

// Draws on the printer passed in, not on the shared one. All charts go on a single page, so each
// gets lower as more are added; with none, the document has the title "Grafic" and an empty page.
void TFrmChartPrintPreview::PrintCharts(ui::Printer& P) {
  P.setTitle(FCharts.empty() ? std::string("Grafic") : FCharts.front()->Title());
  P.beginDoc();
  const pf::rtl::Rect area = ChartPageArea(P.pageWidth(), P.pageHeight());
  const int n = static_cast<int>(FCharts.size());
  for (int i = 0; i < n; ++i) FCharts[static_cast<std::size_t>(i)]->Paint(P.canvas(), ChartSlot(area, i, n));
  P.endDoc();
}

void TFrmChartPrintPreview::KalvDBEditFormShow(Component*) {
  // The list is rebuilt at each show, otherwise a reused window would list the printers twice.
  CBPrinters->items().clear();
  for (const std::string& p : ui::printer().printers()) CBPrinters->items().add(p);
  // Must stay the last entry: PdfChosen recognises it by position, and the rows before it double
  // as printer indexes in CBPrintersChange.
  CBPrinters->items().add("PDF");
  const int idx = ui::printer().printerIndex();
  // Without a current printer (a negative index) the first installed one is selected; if none is
  // installed, "PDF" is the only row and count - 1 = 0 selects it.
  CBPrinters->setItemIndex(idx >= 0 ? idx : (CBPrinters->items().count() > 1 ? 0 : CBPrinters->items().count() - 1));
  KalvDBEditFormResize(this);
  TeePreviewPanel1->updatePreview();
  TeePreviewPanel1->fitInView();
}

void TFrmChartPrintPreview::KalvDBEditFormResize(Component*) { CBPrinters->setWidth(PTitlu->width() / 3); }

bool TFrmChartPrintPreview::PdfChosen() const {
  // The first test is needed for an empty list, where the index -1 would equal count - 1 and pass
  // as the PDF row.
  return CBPrinters->itemIndex() >= 0 && CBPrinters->itemIndex() == CBPrinters->items().count() - 1;
}

bool TFrmChartPrintPreview::AskPdfFile(std::string& Name) {
  // The first suggestion is the first chart's title, or "Grafic" without charts, plus ".pdf";
  // after a successful PDF print it is that file's full name, unchanged.
  Name = FLastPdf.empty() ? (FCharts.empty() ? std::string("Grafic") : FCharts.front()->Title()) + ".pdf" : FLastPdf;
  return AskSaveFileName("PDF (*.pdf)|*.pdf", Name);
}

void TFrmChartPrintPreview::CBPrintersChange() {
  const int i = CBPrinters->itemIndex();
  // The last line is a PDF file, asked for at each print; the others the installed printers.
  if (!PdfChosen() && i >= 0) {
    ui::printer().setOutputFileName("");
    ui::printer().setPrinterIndex(i);
  }
  TeePreviewPanel1->updatePreview();
}

void TFrmChartPrintPreview::BPrintClick(Component*) {
  // Every print on the "PDF" line asks for its file (the print dialog would only offer a printer again). The
  // process printer writes to that file for this print alone: no later print, here or in another preview, goes
  // into it unasked, and a file that could not be written is never offered again.
  std::string pdf;
  if (PdfChosen()) {
    if (!AskPdfFile(pdf)) return;
  } else if (!PrintDialog1->execute()) {
    return;
  }
  // The destructor resets the output file on every way out, including exceptions the catch below
  // does not take. It stands outside the try block, so after a failed print the reset comes after
  // the abort and the message.
  struct ForThisPrint {
    bool toFile;
    ~ForThisPrint() {
      if (toFile) ui::printer().setOutputFileName("");
    }
  } forThisPrint{!pdf.empty()};
  try {
    if (!pdf.empty()) ui::printer().setOutputFileName(pdf);
    TeePreviewPanel1->print();
    // Reached only when print() returned without throwing, which keeps the name of a failed print
    // from being remembered.
    if (!pdf.empty()) FLastPdf = pdf;
  } catch (const pf::rtl::Exception& E) {
    // The job is aborted before the message is shown, so it is not left open while the user reads
    // it.
    ui::printer().abort();
    ShowKalvMessage("Tiparirea nu a reusit#" + std::string(E.what()), "Printare", mtError, mbOKOnly, mbOK);
  }
}

void TFrmChartPrintPreview::BPrintSetupClick(Component*) {
  if (PageSetupDialog1->execute()) TeePreviewPanel1->updatePreview();
}

void TFrmChartPrintPreview::BCloseClick(Component*) { close(); }

// The base class settles the close action first; the list is then emptied whatever that action is.
// FLastPdf is kept, so the same window shown again still offers the last file.
void TFrmChartPrintPreview::doClose(ui::CloseAction& action) {
  TKalvDBEditForm::doClose(action);
  // The next preview starts without the charts of this one.
  FCharts.clear();
}
