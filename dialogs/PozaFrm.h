#pragma once
// The picture viewer and the screen colour picker. ShowPicture shows one picture (a file, stored picture bytes, or
// a list with previous and next), JPEG pictures scaled down in steps until they fit the screen width; Ctrl with the
// wheel changes the step. PickScreenColor shows a capture of the screen: each Ctrl+click adds the pixel's colour as
// a line "$BBGGRR", which can be copied to the clipboard.

#include <string>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "forms/KalvMiscCtrls.h"
#include "pf/rtl/types.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/printers.h"

class TFrmPoza : public TKalvTitleForm {
public:
  explicit TFrmPoza(pf::rtl::Component* AOwner);
  ~TFrmPoza() override;
  std::string className() const override { return "TFrmPoza"; }

  pf::ui::Panel* PDoc = nullptr;
  kvz::TKalvGlassButton *BPick = nullptr, *BOpen = nullptr, *BCopy = nullptr;
  pf::ui::Panel* PanelMsg = nullptr;
  pf::ui::Panel* PanelArrows = nullptr;
  kvz::TKalvGlassButton *prevPict = nullptr, *nextPict = nullptr;
  pf::ui::Panel* Panel9 = nullptr;
  kvz::TKalvGlassButton *BPrint = nullptr, *BClose = nullptr;
  TKalvScrollBox* ScrollArea = nullptr;
  pf::ui::Image* Poza = nullptr;
  kvz::TKalvActiveMemo* MsgMemo = nullptr;
  pf::ui::PrintDialog* PrintDialog1 = nullptr;
  pf::ui::OpenDialog* PozeOpen = nullptr;

  // The caller's list (not owned): file names, each with an optional picture object (pf::ui::Graphic*).
  pf::rtl::StringList* imgList = nullptr;
  int currentImgIndex = -1;

  void LoadPicture(const std::string& FileName, const pf::rtl::Bytes* Blob);
  bool SetScale(int Step);
  bool FitWindow();
  bool IsJpeg() const;

  void BPickClick(pf::rtl::Component* Sender);
  void BOpenClick(pf::rtl::Component* Sender);
  void BCopyClick(pf::rtl::Component* Sender);
  void BPRintClick(pf::rtl::Component* Sender);
  void prevPictClick(pf::rtl::Component* Sender);
  void nextPictClick(pf::rtl::Component* Sender);
  void PozaMouseUp(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift, int X, int Y);
  void MsgMemoClick(pf::rtl::Component* Sender);
  void MsgMemoDblClick(pf::rtl::Component* Sender);
  void MouseWheel(pf::rtl::Component* Sender, pf::ui::ShiftState Shift, int Delta, pf::rtl::Point MousePos,
                  bool& Handled);

protected:
  void doClose(pf::ui::CloseAction& action) override;
};

// The viewer that is open (null when none) and its JPEG scale: 0 full size, 1 half, 2 quarter, 3 eighth.
extern TFrmPoza* g_PictureViewer;
extern int g_JpegScaleStep;

void ShowPicture(const std::string& FileName, const std::string& Extension, const std::string& Caption,
                 const pf::rtl::Bytes* Blob, pf::rtl::StringList* List);
void PickScreenColor();

// The window a picture of PicW x PicH needs: W and H out; false when it is wider than the screen (W is then the
// screen width). A window higher than the screen gets the screen height less 40.
bool PozaFitSize(int PicW, int PicH, int Border, int PDocHeight, int TitleHeight, int ScreenW, int ScreenH, int& W,
                 int& H);
// The first JPEG step (0 to 3) at which a JPEG of W x H fits the screen width: the decoder's 1/1 .. 1/8 sizes.
int PozaJpegFitStep(int W, int H, int Border, int PDocHeight, int TitleHeight, int ScreenW, int ScreenH);
// Where a W x H picture is printed on a page: from (0, 0), keeping its proportions, enlarged to the page when
// smaller and reduced when it passes the page.
pf::rtl::Rect PozaPrintRect(int W, int H, int PageW, int PageH);
