/*
 * Turns one chart into a picture or PDF file, a clipboard bitmap or a mail attachment, in a window
 * where the user picks format and size. The caller sets Chart before showing the window, and the
 * handlers read the format and size controls anew at each click. Preview and copy draw through
 * RenderChart. Save and mail go through ExportTo, which also starts from RenderChart except for
 * PDF, where the chart paints on the PDF's own canvas.
 */
#include "dialogs/ChartExport.h"


#include "dialogs/KalvFileDialogs.h"
#include "dialogs/PozaFrm.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/os/process.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/printers.h"
#include "services/KalvMultiLangDlg.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

namespace {
constexpr pf::rtl::Color kBack = 0x00B1C7B4;
// The order must match TChartExportFormat and kFilters: the row index is turned into a format by
// Format(), SetFormat casts the enum back to a row, and BSaveClick picks the filter by the enum's
// value. A format added in one place only would shift the others.
const char* const kFormats[] = {"PNG", "JPEG", "Bitmap (BMP)", "PDF"};
const char* const kFilters[] = {"PNG (*.png)|*.png", "JPEG (*.jpg)|*.jpg", "Bitmap (*.bmp)|*.bmp", "PDF (*.pdf)|*.pdf"};

// Falls back to Def for text that is no integer or lies outside 16 to 10000, so a bitmap is never
// sized from a bad entry. With Def 800, " 640 " gives 640, while "15", "abc" and an empty field
// give 800. The field itself keeps what was typed.
int ReadSize(ui::Edit* E, int Def) {
  const std::string t = pf::rtl::trim(E->text());
  int v = 0;
  if (!pf::rtl::tryStrToInt(t, v) || v < 16 || v > 10000) return Def;
  return v;
}
}  // namespace

std::string ChartExportExtension(TChartExportFormat F) {
  switch (F) {
    case TChartExportFormat::Jpeg: return ".jpg";
    case TChartExportFormat::Bmp: return ".bmp";
    case TChartExportFormat::Pdf: return ".pdf";
    default: return ".png";
  }
}

TFrmChartExport::TFrmChartExport(Component* AOwner) : TKalvChartShell(AOwner, "Export", kBack) {
  setName("FrmChartExport");

  BClose = new TKalvTouchButton(this);
  BClose->setName("BClose");
  BClose->setParent(PTitlu);
  BClose->SetKind(mkExit);
  BClose->setWidth(50);
  BClose->setAlign(ui::alRight);
  BClose->setCaption("");
  BClose->setCancel(true);
  BClose->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmChartExport::BCloseClick);
  // The handler comes in as a member pointer, so the four action buttons share one set-up and
  // differ only in name, kind, caption and click method.
  auto button = [this](const char* Name, TKalvButtonKind Kind, const char* Caption, void (TFrmChartExport::*Click)(Component*)) {
    auto* b = new TKalvGlassButton(this);
    b->setName(Name);
    b->setParent(PTitlu);
    b->SetKind(Kind);
    b->setWidth(100);
    b->setAlign(ui::alRight);
    b->SetCaption(Caption);
    b->onClick = pf::rtl::NotifyEvent::bind(this, Click);
    return b;
  };
  BSave = button("BSave", mkSave, "Export", &TFrmChartExport::BSaveClick);
  BCopy = button("BCopy", mkEdit, "Copiere", &TFrmChartExport::BCopyClick);
  BSend = button("BSend", mkFolder2, "eMail", &TFrmChartExport::BSendClick);
  BPreview = button("BPreview", mkLupa, "Vizualizare", &TFrmChartExport::BPreviewClick);

  PageControl1 = new ui::PageControl(this);
  PageControl1->setName("PageControl1");
  PageControl1->setParent(PAll);
  PageControl1->setAlign(ui::alClient);
  PageOptions = new ui::TabSheet(this);
  PageOptions->setName("PageOptions");
  PageOptions->setPageControl(PageControl1);
  PageOptions->setCaption("Format");
  PageDataOptions = new ui::TabSheet(this);
  PageDataOptions->setName("PageDataOptions");
  PageDataOptions->setPageControl(PageControl1);
  PageDataOptions->setCaption("Imagine");

  LBFormat = new ui::ListBox(this);
  LBFormat->setName("LBFormat");
  LBFormat->setParent(PageOptions);
  LBFormat->setBounds(10, 10, 200, 120);
  LBFormat->setBorderStyle(ui::bsNone);
  LBFormat->setParentColor(true);
  for (const char* f : kFormats) LBFormat->items().add(f);
  LBFormat->setItemIndex(0);
  auto label = [this](const char* Text, int Top) {
    auto* l = new ui::Label(this);
    l->setParent(PageOptions);
    l->setCaption(Text);
    l->setBounds(230, Top + 3, 60, 16);
  };
  label("Latime", 10);
  label("Inaltime", 40);
  EWidth = new ui::Edit(this);
  EWidth->setName("EWidth");
  EWidth->setParent(PageOptions);
  EWidth->setBounds(300, 10, 70, 22);
  EWidth->setText("800");
  EHeight = new ui::Edit(this);
  EHeight->setName("EHeight");
  EHeight->setParent(PageOptions);
  EHeight->setBounds(300, 40, 70, 22);
  EHeight->setText("500");

  PanelPreview = new ui::Panel(this);
  PanelPreview->setName("PanelPreview");
  PanelPreview->setParent(PageDataOptions);
  PanelPreview->setAlign(ui::alClient);
  PanelPreview->setBevelOuter(ui::bvNone);
  PanelPreview->setParentColor(true);
  PanelPreview->setShowCaption(false);
  ImagePreview = new ui::Image(this);
  ImagePreview->setName("ImagePreview");
  ImagePreview->setParent(PanelPreview);
  ImagePreview->setAlign(ui::alClient);
  ImagePreview->setProportional(true);
  ImagePreview->setCenter(true);
  ImagePreview->setStretch(true);

  onShow = pf::rtl::NotifyEvent::bind(this, &TFrmChartExport::KalvDBEditFormShow);
}

// With no row selected the index falls to the default branch, so the result is PNG rather than an
// error.
TChartExportFormat TFrmChartExport::Format() const {
  switch (LBFormat->itemIndex()) {
    case 1: return TChartExportFormat::Jpeg;
    case 2: return TChartExportFormat::Bmp;
    case 3: return TChartExportFormat::Pdf;
    default: return TChartExportFormat::Png;
  }
}

void TFrmChartExport::SetFormat(TChartExportFormat F) { LBFormat->setItemIndex(static_cast<int>(F)); }

int TFrmChartExport::PictureWidth() const { return ReadSize(EWidth, 800); }
int TFrmChartExport::PictureHeight() const { return ReadSize(EHeight, 500); }

// The white fill comes first because the chart may not cover the whole area, and those pixels
// would otherwise be left undefined in the picture. Without a chart the result is a blank white
// picture, which is why preview and copy need no check of their own.
void TFrmChartExport::RenderChart(ui::Bitmap& Out) const {
  Out.setSize(PictureWidth(), PictureHeight());
  Out.canvas().brush().setColor(pf::rtl::clWhite);
  Out.canvas().fillRect(pf::rtl::Rect(0, 0, Out.width(), Out.height()));
  if (Chart) Chart->Paint(Out.canvas(), pf::rtl::Rect(0, 0, Out.width(), Out.height()));
}

// The format comes from the list, not from the extension in FileName: with BMP selected, a name
// ending in ".png" still receives BMP data.
bool TFrmChartExport::ExportTo(const std::string& FileName) const {
  if (!Chart) return false;
  // PDF leaves before any bitmap is made; width and height here are the page size handed to
  // writePdf, and the callback paints the chart into the rectangle it is given.
  if (Format() == TChartExportFormat::Pdf)
    return ui::writePdf(FileName, Chart->Title(), PictureWidth(), PictureHeight(),
                        [this](ui::Canvas& C, const pf::rtl::Rect& R) { Chart->Paint(C, R); });
  ui::Bitmap b;
  RenderChart(b);
  if (Format() == TChartExportFormat::Png) return b.savePng(FileName);
  if (Format() == TChartExportFormat::Bmp) return b.saveToFile(FileName);
  // JPEG is the only format left at this point; the finished bitmap is converted before it is
  // written.
  ui::JpegImage j;
  j.assign(b);
  return j.saveToFile(FileName);
}

// Runs at each show, so a reused window opens on the format page again and takes the title of the
// chart set by then. A chart assigned while the window is open does not change the title bar.
void TFrmChartExport::KalvDBEditFormShow(Component*) {
  PageControl1->setActivePageIndex(0);
  if (Chart) KalvTitleBar1->SetCaption("Export - " + Chart->Title());
}

void TFrmChartExport::BPreviewClick(Component*) {
  // Allocated on the heap because the image control takes the bitmap over and keeps it after this
  // handler returns. It is a snapshot: later changes of size show only after another click.
  auto b = std::make_unique<ui::Bitmap>();
  RenderChart(*b);
  ImagePreview->picture().setGraphic(std::move(b));
  PageControl1->setActivePageIndex(1);
}

void TFrmChartExport::BCopyClick(Component*) {
  ui::Bitmap b;
  RenderChart(b);
  ui::clipboard().assignBitmap(b);
}

void TFrmChartExport::BSaveClick(Component*) {
  if (!Chart) return;
  const TChartExportFormat f = Format();
  // The title with the format's extension is the suggested name; the dialog works on the same
  // string, which is then the path written to.
  std::string name = Chart->Title() + ChartExportExtension(f);
  if (!AskSaveFileName(kFilters[static_cast<int>(f)], name)) return;
  if (!ExportTo(name))
    ShowKalvMessage("Nu pot scrie fisierul#" + name, "Export", mtError, mbOKOnly, mbOK);
}

void TFrmChartExport::BSendClick(Component*) {
  if (!Chart) return;
  std::string safe;
  // Everything but letters, digits, '-' and '_' becomes '_', so a '/' in a title cannot act as a
  // folder separator: "Sales 2/3" gives "Sales_2_3". The cast matters because isalnum is undefined
  // for negative char values.
  for (char c : Chart->Title()) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
  if (safe.empty()) safe = "grafic";
  // The attachment stays while the mail program reads it: each send takes a file of its own (a second send of one
  // chart takes the next free name), in a folder nobody else may write.
  std::string file;
  try {
    // The process id in the folder name keeps the files of two running instances apart.
    const std::string dir = pf::os::tempDir() + "kvz-chart-" + std::to_string(pf::os::currentPid());
    const pf::os::FolderHandle folder = pf::os::FolderHandle::openOwn(dir, true);
    file = dir + "/" + folder.createNewFile(safe + ChartExportExtension(Format()), {}, 0600);
  } catch (const std::exception&) {
    // An empty name marks the failure, so a folder or file that could not be made ends in the same
    // message as a failed export or mail start.
    file.clear();
  }
  // The order of the tests matters: the mail program is started only once the attachment has been
  // written completely.
  if (file.empty() || !ExportTo(file) ||
      !pf::os::spawnDetached("xdg-email", {"--subject", Chart->Title(), "--attach", file}))
    ShowKalvMessage("Nu pot trimite graficul prin eMail", "Export", mtError, mbOKOnly, mbOK);
}

void TFrmChartExport::BCloseClick(Component*) { close(); }
