// Printing on Qt Print Support. A page is drawn on an image at the printer's resolution with our canvas and handed
// to the printer when the page ends, so everything a canvas draws prints the same as it shows.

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

constexpr int kPrintDpi = 300;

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
  impl->printer = impl->own.get();
  impl->printer->setResolution(kPrintDpi);
  impl->printer->setPageSize(QPageSize(QPageSize::A4));
  return impl;
}

}  // namespace

Printer::Printer() : impl_(ownImpl()) {}
Printer::Printer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Printer::~Printer() {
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
  if (i < -1 || i >= static_cast<int>(names.size())) throw EPrinter("Printer index out of range");
  printerIndex_ = i;
  if (impl_->own && outputFileName_.empty())
    impl_->printer->setPrinterName(i < 0 ? QPrinterInfo::defaultPrinterName() : QString::fromStdString(names[i]));
}

void Printer::setOutputFileName(const std::string& f) {
  if (printing_) throw EPrinter("Printing in progress");
  outputFileName_ = f;
  if (!impl_->own) return;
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
void Printer::setCopies(int n) { impl_->printer->setCopyCount(n < 1 ? 1 : n); }
int Printer::resolution() const { return impl_->printer->resolution(); }

int Printer::pageWidth() const { return impl_->printer->width(); }
int Printer::pageHeight() const { return impl_->printer->height(); }

void Printer::beginDoc() {
  if (printing_) throw EPrinter("Printing in progress");
  Impl& d = *impl_;
  if (d.own && outputFileName_.empty() && printers().empty()) throw EPrinter("There is no default printer currently selected");
  d.printer->setDocName(QString::fromStdString(title_));
  d.painter = std::make_unique<QPainter>();
  if (!d.painter->begin(d.printer)) {
    d.painter.reset();
    throw EPrinter("Printer is not currently printing");
  }
  printing_ = true;
  page_ = 1;
  d.page = QImage(std::max(1, pageWidth()), std::max(1, pageHeight()), QImage::Format_ARGB32_Premultiplied);
  d.page.fill(Qt::white);
  d.canvas = makeCanvas(&d.page);
}

Canvas& Printer::canvas() {
  if (!printing_ || !impl_->canvas) throw EPrinter("Printer is not currently printing");
  return *impl_->canvas;
}

void Printer::flushPage() {
  Impl& d = *impl_;
  releaseCanvasImage(&d.page);
  d.painter->drawImage(QRect(0, 0, pageWidth(), pageHeight()), d.page);
}

void Printer::newPage() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  flushPage();
  impl_->printer->newPage();
  impl_->page.fill(Qt::white);
  ++page_;
}

void Printer::endDoc() {
  if (!printing_) throw EPrinter("Printer is not currently printing");
  Impl& d = *impl_;
  flushPage();
  d.canvas.reset();
  d.painter->end();
  d.painter.reset();
  d.page = QImage();
  printing_ = false;
}

void Printer::abort() {
  if (!printing_) return;
  Impl& d = *impl_;
  d.canvas.reset();
  if (d.own) d.printer->abort();
  d.painter->end();
  d.painter.reset();
  d.page = QImage();
  printing_ = false;
}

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
  copies_ = r.copies;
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
  auto* w = new QPrintPreviewWidget(&processQPrinter());
  impl_->widget = w;
  detail::setNativeWidget(this, w);
  QObject::connect(w, &QPrintPreviewWidget::paintRequested, w, [this](QPrinter* p) {
    Bridge::guarded([&] {
      if (!onPaintRequest) return;
      auto impl = std::make_unique<Printer::Impl>();
      impl->printer = p;
      Printer preview(std::move(impl));
      onPaintRequest(preview);
      if (preview.printing()) preview.endDoc();
    });
  });
}

PrintPreview::~PrintPreview() = default;

void PrintPreview::updatePreview() { impl_->widget->updatePreview(); }
int PrintPreview::pageCount() const { return impl_->widget->pageCount(); }
int PrintPreview::currentPage() const { return impl_->widget->currentPage(); }
void PrintPreview::setCurrentPage(int p) { impl_->widget->setCurrentPage(p); }
void PrintPreview::fitToWidth() { impl_->widget->fitToWidth(); }
void PrintPreview::fitInView() { impl_->widget->fitInView(); }
void PrintPreview::zoomIn() { impl_->widget->zoomIn(); }
void PrintPreview::zoomOut() { impl_->widget->zoomOut(); }

void PrintPreview::print() {
  if (!onPaintRequest) return;
  Printer& p = printer();
  onPaintRequest(p);
  if (p.printing()) p.endDoc();
}

// ---- PDF pictures ----------------------------------------------------------------------------------------------

bool writePdf(const std::string& path, const std::string& title, int width, int height,
              const std::function<void(Canvas&, const Rect&)>& paint) {
  if (width <= 0 || height <= 0) return false;
  QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::white);
  {
    std::unique_ptr<Canvas> c = makeCanvas(&img);
    paint(*c, Rect(0, 0, width, height));
  }
  releaseCanvasImage(&img);
  QPdfWriter pdf(QString::fromStdString(path));
  pdf.setTitle(QString::fromStdString(title));
  pdf.setResolution(96);
  pdf.setPageSize(QPageSize(QSizeF(width * 0.75, height * 0.75), QPageSize::Point));
  pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
  QPainter p;
  if (!p.begin(&pdf)) return false;
  p.drawImage(QRect(0, 0, pdf.width(), pdf.height()), img);
  return p.end();
}

}  // namespace pf::ui
