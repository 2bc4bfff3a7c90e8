#pragma once
// The chart print preview: the pages the charts print on, the printer to print them on, its page set-up and the
// orientation, in a framework-styled window. Charts are handed over with AddChart and forgotten when it closes.

#include <string>
#include <vector>

#include "designer/KalvDBEditForm.h"
#include "dialogs/KalvChartSource.h"
#include "pf/ui/printers.h"
#include "pf/ui/stdctrls.h"

class TFrmChartPrintPreview : public TKalvChartShell {
public:
  explicit TFrmChartPrintPreview(pf::rtl::Component* AOwner);
  ~TFrmChartPrintPreview() override;
  std::string className() const override { return "TFrmChartPrintPreview"; }

  kvz::TKalvTouchButton* BClose = nullptr;
  kvz::TKalvGlassButton* BPrint = nullptr;
  kvz::TKalvTouchButton* BPrintSetup = nullptr;
  kvz::TKalvGlassButton* bRoteste = nullptr;
  // The working controls: printer choice, options, page preview.
  pf::ui::Label* Label1 = nullptr;
  pf::ui::ComboBox* CBPrinters = nullptr;
  pf::ui::Panel* Panel2 = nullptr;
  pf::ui::RadioGroup* Orientation = nullptr;
  pf::ui::PrintPreview* TeePreviewPanel1 = nullptr;
  pf::ui::PrintDialog* PrintDialog1 = nullptr;
  pf::ui::PageSetupDialog* PageSetupDialog1 = nullptr;

  // The page preview.
  pf::ui::PrintPreview* Prev() const { return TeePreviewPanel1; }
  // Charts shown, one below the other on the page (not owned).
  void AddChart(TKalvChartSource* Chart);
  const std::vector<TKalvChartSource*>& Charts() const { return FCharts; }
  // Draws the charts as a document on P (what the preview shows and the print button prints).
  void PrintCharts(pf::ui::Printer& P);

  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  void KalvDBEditFormResize(pf::rtl::Component* Sender);
  // Prints on the printer chosen in the print dialog, or into the PDF file of the "PDF" line; a refused print
  // is reported with its cause.
  void BPrintClick(pf::rtl::Component* Sender);
  // The "PDF" line asks for the file; a printer line prints on that printer.
  void CBPrintersChange();
  void BPrintSetupClick(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);

protected:
  void doClose(pf::ui::CloseAction& action) override;

private:
  std::vector<TKalvChartSource*> FCharts;
  bool PdfChosen() const;
  // Asks where the PDF goes, offering the last file printed to; false when the user cancels.
  bool AskPdfFile(std::string& Name);
  // The last PDF printed to: offered again, never a name whose print failed.
  std::string FLastPdf;
};

// The margin around the charts on a page, in device pixels: a twentieth of the page's smaller side.
pf::rtl::Rect ChartPageArea(int PageWidth, int PageHeight);
// The rectangle of chart Index of Count stacked in Area, each as high as the area allows.
pf::rtl::Rect ChartSlot(const pf::rtl::Rect& Area, int Index, int Count);
