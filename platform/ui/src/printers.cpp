// Printing on Qt Print Support. Our canvas draws straight on the printer (or the PDF writer), so text stays text and
// lines stay lines in a PDF, at the printer's resolution.

#include "printers_p.h"

#include "kernel_p.h"
#include "qt_p.h"

#include <pf/ui/application.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>

namespace pf::ui {

namespace {

// Runs print jobs through Qt: beginDoc starts a QPainter on the QPrinter and makes a canvas over
// it, canvas and newPage fill the pages, and endDoc or abort closes the job, with printing_
// telling whether one is open. A Printer either owns its QPrinter or borrows the one the preview
// hands over. One shared Printer serves the print dialog, the preview's page layout and the real
// printing. The preview and its print method call the same onPaintRequest handler with different
// Printers. writePdf stands apart and makes a one-page file with a painter of its own.
constexpr int kPrintDpi = 300;

// psA4 and any value without a case of its own come out as A4, the size ownImpl starts with.
QPageSize::PageSizeId qtPaper(PaperSize s) {
  switch (s) {
    case psA3: return QPageSize::A3;
    case psA5: return QPageSize::A5;
    case psLetter: return QPageSize::Letter;
    case psLegal: return QPageSize::Legal;
    default: return QPageSize::A4;
  }
}

std::unique_ptr<Printer::Impl> ownImpl() {
  auto impl = std::make_unique<Printer::Impl>();
  impl->own = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The methods work through this plain pointer whether the QPrinter is owned or borrowed; own
  // decides who deletes it and which steps are skipped.
  impl->printer = impl->own.get();
  impl->printer->setResolution(kPrintDpi);
  impl->printer->setPageSize(QPageSize(QPageSize::A4));
  return impl;
}

}  // namespace

Printer::Printer() : impl_(ownImpl()) {}
// Takes a borrowed QPrinter when own is empty: then the printer choice and file name are not
// passed on to it, beginDoc asks for no installed printer, and abort only ends the painter.
Printer::Printer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Printer::~Printer() {
  // A job still open here is cancelled; a caller that wants the document must call endDoc first.
  if (printing_) abort();
}

std::vector<std::string> Printer::printers() const {
  std::vector<std::string> out;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) out.push_back(n.toStdString());
  return out;
}

void Printer::setPrinterIndex(int i) {
  if (printing_) throw EPrinter("Printing in progress");
  const auto names = printers();
  // -1 stands for the default printer, so with two printers installed -1, 0 and 1 are accepted.
  if (i < -1 || i >= static_cast<int>(names.size())) throw EPrinter("Printer index out of range");
  printerIndex_ = i;
  // While an output file is chosen only the index is kept, because naming a printer can switch a
  // QPrinter from PDF back to native output.
  if (impl_->own && outputFileName_.empty())
    impl_->printer->setPrinterName(i < 0 ? QPrinterInfo::defaultPrinterName() : QString::fromStdString(names[i]));
}

void Printer::setOutputFileName(const std::string& f) {
  if (printing_) throw EPrinter("Printing in progress");
  outputFileName_ = f;
  if (!impl_->own) return;
  // The format is set outright, so a name without the .pdf ending still gives a PDF; an empty name
  // returns to the native printer.
  impl_->printer->setOutputFormat(f.empty() ? QPrinter::NativeFormat : QPrinter::PdfFormat);
  impl_->printer->setOutputFileName(QString::fromStdString(f));
}

PrinterOrientation Printer::orientation() const {
  return impl_->printer->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void Printer::setOrientation(PrinterOrientation o) {
  impl_->printer->setPageOrientation(o == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

PaperSize Printer::paperSize() const {
  // Read from the printer itself, not from a copy kept here. A size without a case, such as a
  // custom one, reads as psA4.
  switch (impl_->printer->pageLayout().pageSize().id()) {
    case QPageSize::A3: return psA3;
    case QPageSize::A5: return psA5;
    case QPageSize::Letter: return psLetter;
    case QPageSize::Legal: return psLegal;
    default: return psA4;
  }
}

void Printer::setPaperSize(PaperSize s) { impl_->printer->setPageSize(QPageSize(qtPaper(s))); }

int Printer::copies() const { return impl_->printer->copyCount(); }
// Zero and negative counts become one copy.
void Printer::setCopies(int n) { impl_->printer->setCopyCount(n < 1 ? 1 : n); }
int Printer::resolution() const { return impl_->printer->resolution(); }

// In the printer's own pixels and without the margins: a full A4 sheet at 300 dpi is about 2480
// wide, and the printable part is less.
int Printer::pageWidth() const { return impl_->printer->width(); }
int Printer::pageHeight() const { return impl_->printer->height(); }

void Printer::beginDoc() {
  if (printing_) throw EPrinter("Printing in progress");
  Impl& d = *impl_;
  // A PDF file, chosen here or as "print to file" in the print dialog, needs no printer. (Without a print service
  // the printer reports the PDF format even when no file was chosen.)
  const bool toFile = d.printer->outputFormat() == QPrinter::PdfFormat && !d.printer->outputFileName().isEmpty();
  // Checked before the painter starts, so a refused job leaves nothing to undo.
  if (d.own && !toFile && printers().empty()) throw EPrinter("There is no default printer currently selected");
  d.printer->setDocName(QString::fromStdString(title_));
  d.painter = std::make_unique<QPainter>();
  if (!d.painter->begin(d.printer)) {
    // Dropping the painter while printing_ is still false leaves the Printer idle, and beginDoc
    // can be tried again.
    d.painter.reset();
    throw EPrinter(d.own && toFile ? "Cannot write the file " + d.printer->outputFileName().toStdString()
                          : std::string("Printer is not currently printing"));
  }
  d.painter->setRenderHint(QPainter::Antialiasing, false);
  d.painter->setRenderHint(QPainter::TextAntialiasing, true);
  printing_ = true;
  page_ = 1;
  // The canvas draws on the printer itself, so text stays text in a PDF and on the printer.
  d.canvas = makeCanvas(d.painter.get());
}

// The reference holds until endDoc or abort destroys the canvas; newPage keeps the same one.
Canvas& Printer::canvas() {
  if (!printing_ || !impl_->canvas) throw EPrinter("Printer is not currently printing");
  return *impl_->canvas;
}

void Printer::newPage() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  // The painter stays active across the page break, so the canvas goes on drawing on the new page.
  impl_->printer->newPage();
  ++page_;
}

void Printer::endDoc() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  Impl& d = *impl_;
  // The canvas draws through the painter, so it has to go first.
  d.canvas.reset();
  const bool ok = d.painter->end();
  d.painter.reset();
  // Cleared before the result is looked at: even when endDoc throws, the job is over and a new one
  // can begin.
  printing_ = false;
  if (!ok) throw EPrinter("The document could not be completed");
}

void Printer::abort() {
  // Unlike endDoc, this is harmless without a job, so the destructor and cleanup code can call it.
  if (!printing_) return;
  Impl& d = *impl_;
  d.canvas.reset();
  // A borrowed printer belongs to the preview widget, which is still collecting its pages.
  if (d.own) d.printer->abort();
  d.painter->end();
  d.painter.reset();
  printing_ = false;
}

// Created on the first call, which must come after the application object exists, as QPrinter
// needs one.
Printer& printer() {
  static Printer p;
  return p;
}

QPrinter& processQPrinter() { return *printer().impl().printer; }

// ---- dialogs ----------------------------------------------------------------------------------------------------

bool PrintDialog::execute() {
  PrintRequest r;
  r.copies = copies_;
  { auto h = onShow; h(this); }
  const bool ok = Dialogs::provider().executePrintDialog(r);
  { auto h = onClose; h(this); }
  if (!ok) return false;
  // Reached only when the user accepts; a cancelled dialog leaves copies_ and the shared printer
  // as they were.
  copies_ = r.copies;
  // "print to file" in the dialog makes the document a PDF; a printer chosen there prints on paper again
  if (!r.pageSetup) printer().setOutputFileName(r.fileName);
  printer().setCopies(r.copies);
  return true;
}

bool PageSetupDialog::execute() {
  PrintRequest r;
  r.pageSetup = true;
  { auto h = onShow; h(this); }
  const bool ok = Dialogs::provider().executePrintDialog(r);
  { auto h = onClose; h(this); }
  return ok;
}

// ---- preview ----------------------------------------------------------------------------------------------------

struct PrintPreview::Impl {
  QPrintPreviewWidget* widget = nullptr;
};

PrintPreview::PrintPreview(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  // Built on the shared QPrinter, so the paper size and orientation set on printer() shape the
  // preview too.
  auto* w = new QPrintPreviewWidget(&processQPrinter());
  impl_->widget = w;
  detail::setNativeWidget(this, w);
  QObject::connect(w, &QPrintPreviewWidget::paintRequested, w, [this](QPrinter* p) {
    Bridge::guarded([&] {
      if (!onPaintRequest) return;
      auto impl = std::make_unique<Printer::Impl>();
      // own stays empty: the widget keeps its printer after this short-lived Printer is gone.
      impl->printer = p;
      Printer preview(std::move(impl));
      onPaintRequest(preview);
      // Completes the pages for a handler that called beginDoc but not endDoc.
      if (preview.printing()) preview.endDoc();
    });
  });
}

PrintPreview::~PrintPreview() = default;

// The widget answers by emitting paintRequested, which runs onPaintRequest again.
void PrintPreview::updatePreview() { impl_->widget->updatePreview(); }
int PrintPreview::pageCount() const { return impl_->widget->pageCount(); }
int PrintPreview::currentPage() const { return impl_->widget->currentPage(); }
void PrintPreview::setCurrentPage(int p) { impl_->widget->setCurrentPage(p); }
void PrintPreview::fitToWidth() { impl_->widget->fitToWidth(); }
void PrintPreview::fitInView() { impl_->widget->fitInView(); }
void PrintPreview::zoomIn() { impl_->widget->zoomIn(); }
void PrintPreview::zoomOut() { impl_->widget->zoomOut(); }

// Nothing is replayed from the preview: the handler draws the document afresh on the shared
// printer, at that printer's resolution.
void PrintPreview::print() {
  if (!onPaintRequest) return;
  Printer& p = printer();
  onPaintRequest(p);
  if (p.printing()) p.endDoc();
}

// ---- PDF pictures ----------------------------------------------------------------------------------------------

bool writePdf(const std::string& path, const std::string& title, int width, int height,
              const std::function<void(Canvas&, const Rect&)>& paint) {
  // Returns before the writer exists, so an empty picture creates no file.
  if (width <= 0 || height <= 0) return false;
  QPdfWriter pdf(QString::fromStdString(path));
  pdf.setTitle(QString::fromStdString(title));
  pdf.setResolution(96);
  // At 96 dpi one pixel is 72/96 = 0.75 point, so a picture 800 wide gets a page of 600 points,
  // which is 800 units for the painter.
  pdf.setPageSize(QPageSize(QSizeF(width * 0.75, height * 0.75), QPageSize::Point));
  // With margins the origin would move inwards and the picture would no longer fit the page.
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p;
  if (!p.begin(&pdf)) return false;
  p.fillRect(QRect(0, 0, width, height), Qt::white);
  {
    // drawn on the writer itself: text stays text and lines stay lines
    std::unique_ptr<Canvas> c = makeCanvas(&p);
    // The canvas lives only in this block, so it is gone before the painter ends.
    paint(*c, Rect(0, 0, width, height));
  }
  return p.end();
}

}  // namespace pf::ui
