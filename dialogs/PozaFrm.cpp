#include "dialogs/PozaFrm.h"

#include <cmath>
#include <memory>

#include "dialogs/KalvDialogParts.h"
#include "pf/rtl/files.h"
#include "pf/rtl/format.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/clipbrd.h"
#include "pf/ui/imaging.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvUtils.h"
#include "services/KalvUtilsUI.h"
#include "services/Texte.h"

using pf::rtl::Component;
namespace ui = pf::ui;
using namespace kvz;

TFrmPoza* g_PictureViewer = nullptr;
int g_JpegScaleStep = 0;

namespace {

constexpr pf::rtl::Color kClEdit = 0xEFEFEF;
const char* const kHintColor = "Click Ctrl & Mouse to color...";
const char* const kHintJpeg = "CTRL+Scroll mouse pentru redimensionare";

std::string ctrl32Text(TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

std::string ColorLine(pf::rtl::Color c) {
  return "$" + pf::rtl::format("%.6x", static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFFFFF));
}

// The viewer goes with the call that made it, whatever happens.
struct ViewerGuard {
  TFrmPoza* f;
  ~ViewerGuard() {
    if (g_PictureViewer == f) g_PictureViewer = nullptr;
    delete f;
  }
};

}  // namespace

// ---- pure rules ---------------------------------------------------------------------------------------------------

bool PozaFitSize(int PicW, int PicH, int Border, int PDocHeight, int TitleHeight, int ScreenW, int ScreenH, int& W,
                 int& H) {
  W = PicW + 2 * Border + 20;
  H = PicH + 2 * Border + PDocHeight + TitleHeight + 20;
  bool fits = true;
  if (W > ScreenW) {
    W = ScreenW;
    fits = false;
  }
  if (H > ScreenH) H = ScreenH - 40;
  return fits;
}

int PozaJpegFitStep(int W, int H, int Border, int PDocHeight, int TitleHeight, int ScreenW, int ScreenH) {
  for (int step = 0; step <= 3; ++step) {
    const int d = 1 << step;
    int w = 0, h = 0;
    if (PozaFitSize((W + d - 1) / d, (H + d - 1) / d, Border, PDocHeight, TitleHeight, ScreenW, ScreenH, w, h))
      return step;
  }
  return 3;
}

pf::rtl::Rect PozaPrintRect(int W, int H, int PageW, int PageH) {
  if (W <= 0 || H <= 0) return pf::rtl::Rect(0, 0, 0, 0);
  float w = static_cast<float>(W), h = static_cast<float>(H);
  const float r = w / h;
  if (PageW > w && PageH > h) {
    if (h > w) {
      h = static_cast<float>(PageH);
      w = h * r;
    } else {
      w = static_cast<float>(PageW);
      h = w / r;
    }
  }
  if (w > PageW) {
    w = static_cast<float>(PageW);
    h = w / r;
  }
  if (h > PageH) {
    h = static_cast<float>(PageH);
    w = h * r;
  }
  return pf::rtl::Rect(0, 0, static_cast<int>(w), static_cast<int>(h));
}

// ---- the form -----------------------------------------------------------------------------------------------------

TFrmPoza::TFrmPoza(Component* AOwner) : TKalvTitleForm(AOwner) {
  setName("FrmPoza");
  SetUpDialogForm(*this, 1012, 606, pf::rtl::clGray);
  setConstraints(ui::SizeConstraints(81, 81, 0, 0));
  DialogTitleStrip(*this, "", pf::rtl::clGray);

  PDoc = DialogPanel(this, this, "PDoc", ui::alTop, 49);
  PDoc->setParentColor(false);
  PDoc->setColor(0x828282);
  PDoc->setBorderWidth(3);
  PDoc->setCaption(kHintColor);
  PDoc->setShowAccelChar(false);

  Panel9 = DialogPanel(this, PDoc, "Panel9", ui::alRight, 169);
  BClose = DialogButton(this, Panel9, "BClose", mkBlueClose, ui::alRight, 80, 39);
  BClose->setCaption("&E");
  BClose->SetCaptionVisible(false);
  BClose->setCancel(true);
  BClose->SetModalResult(ui::mrOk);
  BPrint = DialogButton(this, Panel9, "BPrint", mkPrint, ui::alRight, 80, 39);
  BPrint->setCaption("&L");
  BPrint->SetCaptionVisible(false);
  BPrint->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::BPRintClick);

  PanelArrows = DialogPanel(this, PDoc, "PanelArrows", ui::alRight, 172);
  PanelArrows->setLeft(600);
  nextPict = DialogButton(this, PanelArrows, "nextPict", mknNext, ui::alRight, 80, 39);
  nextPict->setHint("Imaginea urmatoare");
  nextPict->setCaption("");
  nextPict->setVisible(false);
  nextPict->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::nextPictClick);
  prevPict = DialogButton(this, PanelArrows, "prevPict", mknPrev, ui::alRight, 80, 39);
  prevPict->setHint("Imaginea anterioara");
  prevPict->setCaption("");
  prevPict->setVisible(false);
  prevPict->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::prevPictClick);

  BPick = DialogButton(this, PDoc, "BPick", mkRubic2, ui::alLeft, 103, 37);
  BPick->SetCaption("Capture#screen");
  BPick->setVisible(false);
  BPick->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::BPickClick);
  BOpen = DialogButton(this, PDoc, "BOpen", mkFolder2, ui::alLeft, 103, 37);
  BOpen->setLeft(110);
  BOpen->SetCaption("Open#image");
  BOpen->setVisible(false);
  BOpen->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::BOpenClick);
  BCopy = DialogButton(this, PDoc, "BCopy", mkEdit, ui::alLeft, 103, 39);
  BCopy->setLeft(220);
  BCopy->SetCaption("To#clipboard");
  BCopy->setVisible(false);
  BCopy->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::BCopyClick);

  PanelMsg = DialogPanel(this, PDoc, "PanelMsg", ui::alClient, 0);
  PanelMsg->setShowCaption(true);
  PanelMsg->setCaption(kHintColor);
  PanelMsg->setShowAccelChar(false);  // the hint names the keys: "Ctrl & Mouse"
  PanelMsg->font().setColor(pf::rtl::clWhite);
  PanelMsg->font().setStyle(ui::fsBold);

  MsgMemo = new TKalvActiveMemo(this);
  MsgMemo->setName("MsgMemo");
  MsgMemo->setParent(this);
  MsgMemo->setWidth(108);
  MsgMemo->setAlign(ui::alLeft);
  MsgMemo->SetIsBold(true);
  MsgMemo->setScrollBars(ui::ssVertical);
  MsgMemo->setVisible(false);
  MsgMemo->onClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::MsgMemoClick);
  MsgMemo->onDblClick = pf::rtl::NotifyEvent::bind(this, &TFrmPoza::MsgMemoDblClick);

  ScrollArea = new TKalvScrollBox(this);
  ScrollArea->setName("ScrollArea");
  ScrollArea->setParent(this);
  ScrollArea->setAlign(ui::alClient);
  ScrollArea->setColor(kClEdit);
  ScrollArea->onMouseWheel = pf::ui::MouseWheelEvent::bind(this, &TFrmPoza::MouseWheel);

  Poza = new ui::Image(this);
  Poza->setName("Poza");
  Poza->setParent(ScrollArea);
  Poza->setBounds(0, 0, 100, 100);
  Poza->setProportional(true);
  Poza->setAutoSize(true);
  Poza->onMouseUp = pf::ui::MouseEvent::bind(this, &TFrmPoza::PozaMouseUp);

  PrintDialog1 = new ui::PrintDialog(this);
  PrintDialog1->setName("PrintDialog1");
  PozeOpen = new ui::OpenDialog(this);
  PozeOpen->setName("PozeOpen");
  PozeOpen->setFilter(
      "All (*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.ico)|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.ico|"
      "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Portable Network Graphics (*.png)|*.png|Bitmaps (*.bmp)|*.bmp");
}

TFrmPoza::~TFrmPoza() {
  if (g_PictureViewer == this) g_PictureViewer = nullptr;
}

bool TFrmPoza::IsJpeg() const { return dynamic_cast<ui::JpegImage*>(Poza->picture().graphic()) != nullptr; }

bool TFrmPoza::FitWindow() {
  int w = 0, h = 0;
  const int title = TitleBar() ? TitleBar()->height() : 0;
  const bool fits = PozaFitSize(Poza->width(), Poza->height(), borderWidth(), PDoc->height(), title,
                                ui::screen().width(), ui::screen().height(), w, h);
  setWidth(w);
  setHeight(h);
  return fits;
}

bool TFrmPoza::SetScale(int Step) {
  if (auto* jpg = dynamic_cast<ui::JpegImage*>(Poza->picture().graphic())) {
    jpg->setScale(1 << Step);
    // The image sizes itself to the picture again.
    Poza->setAutoSize(false);
    Poza->setAutoSize(true);
    Poza->invalidate();
    return FitWindow();
  }
  FitWindow();
  return true;
}

void TFrmPoza::LoadPicture(const std::string& FileName, const pf::rtl::Bytes* Blob) {
  std::string file = FileName;
  const pf::rtl::Bytes* blob = Blob;
  ui::Graphic* object = nullptr;
  if (currentImgIndex < 0) {
    prevPict->setVisible(false);
    nextPict->setVisible(false);
  } else {
    object = static_cast<ui::Graphic*>(imgList->objects(currentImgIndex));
    file = (*imgList)[currentImgIndex];
    blob = nullptr;
    const bool several = imgList->count() > 1;
    prevPict->setVisible(several);
    nextPict->setVisible(several);
    if (currentImgIndex == 0) prevPict->setEnabled(false);
  }
  ui::Picture& pic = Poza->picture();
  if (object) {
    auto b = std::make_unique<ui::Bitmap>();
    b->assign(*object);
    pic.setGraphic(std::move(b));
  } else if (blob && !blob->empty()) {
    std::unique_ptr<ui::Picture> loaded;
    if (LoadPictureFromBlob(*blob, loaded) && loaded) pic.assign(*loaded);
  } else if (pf::rtl::fileExists(file)) {
    pic.loadFromFile(file);
  } else {
    const std::string fmt = ctrl32Text(&TMLCtrl32::mlNuGasescFisieruls, "Nu gasesc fisierul#%s");
    ShowKalvMessage(pf::rtl::format(fmt, pf::rtl::stringReplace(file, "\\", "\\\\")), "", ::mtError, mbOKOnly, mbOK);
    return;
  }
  PanelMsg->setCaption(IsJpeg() ? kHintJpeg : kHintColor);
  Poza->setAutoSize(false);
  Poza->setAutoSize(true);
  for (int step = 0; step <= 3; ++step) {
    g_JpegScaleStep = step;
    if (SetScale(step)) break;
  }
}

void TFrmPoza::nextPictClick(Component*) {
  if (!imgList) return;
  ++currentImgIndex;
  prevPict->setEnabled(true);
  if (currentImgIndex >= imgList->count() - 1) nextPict->setEnabled(false);
  LoadPicture("", nullptr);
}

void TFrmPoza::prevPictClick(Component*) {
  if (!imgList) return;
  --currentImgIndex;
  nextPict->setEnabled(true);
  if (currentImgIndex <= 0) prevPict->setEnabled(false);
  LoadPicture("", nullptr);
}

void TFrmPoza::MouseWheel(Component*, ui::ShiftState Shift, int Delta, pf::rtl::Point, bool&) {
  if (!(Shift & ui::ssCtrl) || !IsJpeg()) return;
  if (Delta > 0 && g_JpegScaleStep > 0) SetScale(--g_JpegScaleStep);
  else if (Delta < 0 && g_JpegScaleStep != 3) SetScale(++g_JpegScaleStep);
}

void TFrmPoza::PozaMouseUp(Component*, ui::MouseButton, ui::ShiftState Shift, int X, int Y) {
  if (!(Shift & ui::ssCtrl)) return;
  const pf::rtl::Color c = Poza->canvas().pixel(X, Y);
  setColor(c);
  MsgMemo->lines().add(ColorLine(c));
}

void TFrmPoza::MsgMemoClick(Component*) {
  const int line = MsgMemo->caretPos().y;
  if (line < 0 || line >= MsgMemo->lines().count()) return;
  try {
    setColor(static_cast<pf::rtl::Color>(TextToInt(pf::rtl::trim(MsgMemo->lines()[line]))));
  } catch (...) {
    // Not a colour line.
  }
}

void TFrmPoza::MsgMemoDblClick(Component*) {
  MsgMemo->selectAll();
  MsgMemo->copyToClipboard();
}

void TFrmPoza::BCopyClick(Component* Sender) { MsgMemoDblClick(Sender); }

void TFrmPoza::doClose(ui::CloseAction& action) {
  TKalvTitleForm::doClose(action);
  const std::string text = MsgMemo->text();
  if (text.empty() || ui::clipboard().asText() == text) return;
  if (ShowKalvMessage(ctrl32Text(&TMLCtrl32::mlCopyColorsToClipboard, "Copy colors to clipboard?"), "",
                      ::mtConfirmation, mbYesNo, mbYes) == ui::mrYes)
    MsgMemoDblClick(MsgMemo);
}

void TFrmPoza::BPickClick(Component*) {
  auto shot = std::make_unique<ui::Bitmap>();
  ui::screen().grab(ui::screen().desktopRect(), *shot);
  Poza->picture().setGraphic(std::move(shot));
}

void TFrmPoza::BOpenClick(Component*) {
  if (!PozeOpen->execute()) return;
  if (!Poza->picture().loadFromFile(PozeOpen->fileName())) {
    const std::string fmt =
        Ml ? Ml->mlNuPotIncarcaSFormatNecunoscut.Text() : std::string("Nu pot incarca # %s #Format necunoscut");
    ShowKalvMessage(pf::rtl::format(fmt, PozeOpen->fileName()), "", ::mtError, MsgBtn(mbCancel), mbCancel);
  }
}

void TFrmPoza::BPRintClick(Component*) {
  if (!PrintDialog1->execute()) return;
  ui::Printer& p = ui::printer();
  const ui::Graphic* g = Poza->picture().graphic();
  p.setTitle(GetCaption());
  try {
    p.beginDoc();
    if (g) p.canvas().stretchDraw(PozaPrintRect(g->width(), g->height(), p.pageWidth(), p.pageHeight()), *g);
    p.endDoc();
  } catch (const pf::rtl::Exception& E) {
    // no printer, or a file that cannot be written: the user reads why instead of losing the window
    p.abort();
    ShowKalvMessage("Tiparirea nu a reusit#" + std::string(E.what()), "", ::mtError, MsgBtn(mbOK), mbOK);
  }
}

// ---- the two routines ---------------------------------------------------------------------------------------------

void ShowPicture(const std::string& FileName, const std::string&, const std::string& Caption,
                 const pf::rtl::Bytes* Blob, pf::rtl::StringList* List) {
  auto* f = new TFrmPoza(TKalvTitleForm::ChooseOwner(nullptr));
  ViewerGuard guard{f};
  f->loaded();
  g_PictureViewer = f;
  f->currentImgIndex = -1;
  g_JpegScaleStep = 0;
  try {
    if (List && List->count() > 0) {
      f->imgList = List;
      f->currentImgIndex = 0;
    }
    f->SetCaption(Caption);
    f->LoadPicture(FileName, Blob);
    f->showModal();
  } catch (...) {
    // The viewer keeps its errors to itself: the caller only asked to show a picture.
  }
}

void PickScreenColor() {
  auto* f = new TFrmPoza(TKalvTitleForm::ChooseOwner(nullptr));
  ViewerGuard guard{f};
  f->loaded();
  g_PictureViewer = f;
  f->FitWindow();
  f->setWindowState(ui::wsMaximized);
  f->BPick->setVisible(true);
  f->BCopy->setVisible(true);
  f->BOpen->setVisible(true);
  f->MsgMemo->setVisible(true);
  // Captured before the window shows, so the picture is the screen as it was.
  f->BPickClick(f->BPick);
  f->BPrint->setVisible(false);
  // without printing and without a list, their places go to the hint, which is read whole
  f->Panel9->setWidth(f->BClose->width());
  f->PanelArrows->setVisible(f->nextPict->visible() || f->prevPict->visible());
  f->SetCaption("Pick color: Ctrl Mouse!");
  f->showModal();
}
