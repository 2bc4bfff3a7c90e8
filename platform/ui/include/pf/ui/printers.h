#pragma once
// Printing: the process's printer on the system's print service (a PDF file as output works without any printer),
// the print and page set-up dialogs (through the dialog provider, so tests answer them), a print-preview control,
// and one-page PDF files drawn by a routine.

#include <pf/rtl/exceptions.h>
#include <pf/ui/control.h>
#include <pf/ui/dialogs.h>
#include <pf/ui/graphics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class EPrinter : public rtl::Exception {
public:
  using rtl::Exception::Exception;
};

enum PrinterOrientation { poPortrait, poLandscape };
enum PaperSize { psA4, psA3, psA5, psLetter, psLegal };

class Printer {
public:
  Printer();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Names of the installed printers; the index -1 is the system's default printer.
  std::vector<std::string> printers() const;
  int printerIndex() const { return printerIndex_; }
  void setPrinterIndex(int i);
  // A file name makes the documents PDF files; empty: the chosen printer.
  const std::string& outputFileName() const { return outputFileName_; }
  void setOutputFileName(const std::string& f);
  PrinterOrientation orientation() const;
  void setOrientation(PrinterOrientation o);
  PaperSize paperSize() const;
  void setPaperSize(PaperSize s);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }
  int copies() const;
  void setCopies(int n);
  // Dots per inch of the page canvas.
  int resolution() const;

  // A document: beginDoc, drawing on canvas(), newPage between pages, endDoc (abort drops it). EPrinter when no
  // printer can take it (none installed and no PDF file chosen here or in the print dialog), the file cannot be
  // written, or a document is already open.
  void beginDoc();
  void newPage();
  void endDoc();
  void abort();
  bool printing() const { return printing_; }
  int pageNumber() const { return page_; }
  // The current page, white when it starts; EPrinter outside a document.
  Canvas& canvas();
  // The printable area in device pixels.
  int pageWidth() const;
  int pageHeight() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  friend class PrintPreview;
  explicit Printer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  int printerIndex_ = -1;
  std::string outputFileName_, title_;
  bool printing_ = false;
  int page_ = 0;
};

// The process's printer.
Printer& printer();

class PrintDialog : public CommonDialog {
public:
  explicit PrintDialog(rtl::Component* owner) : CommonDialog(owner) {}
  std::string className() const override { return "TPrintDialog"; }
  int copies() const { return copies_; }
  void setCopies(int n) { copies_ = n; }
  // The print dialog on printer(); true when confirmed (the printer then prints that many copies).
  bool execute() override;

private:
  int copies_ = 1;
};

class PageSetupDialog : public CommonDialog {
public:
  explicit PageSetupDialog(rtl::Component* owner) : CommonDialog(owner) {}
  std::string className() const override { return "TPageSetupDialog"; }
  bool execute() override;
};

// The pages a routine prints, shown as they will come out of printer(). The routine draws a whole document on the
// printer it is given (beginDoc ... endDoc).
class PrintPreview : public WinControl {
public:
  explicit PrintPreview(rtl::Component* owner);
  ~PrintPreview() override;
  std::string className() const override { return "TPrintPreview"; }

  std::function<void(Printer&)> onPaintRequest;
  // Asks the routine again (after the document or the page set-up changed).
  void updatePreview();
  int pageCount() const;
  int currentPage() const;
  void setCurrentPage(int p);
  void fitToWidth();
  void fitInView();
  void zoomIn();
  void zoomOut();
  // Prints the document on printer().
  void print();

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

// A one-page PDF of Width x Height pixels (at 96 per inch) drawn by Paint; false when the file cannot be written.
bool writePdf(const std::string& path, const std::string& title, int width, int height,
              const std::function<void(Canvas&, const Rect&)>& paint);

}  // namespace pf::ui
