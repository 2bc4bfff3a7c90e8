#pragma once
// The message dialog of the framework's message routine: a dark borderless title form with a coloured title line,
// the addressed user, a large icon per message kind, the text, a hairline and a bottom bar with the buttons and the
// "don't show again" box; placed beside a target control with a small callout arrow when the routine passes one.

#include <memory>
#include <string>

#include "forms/KalvActives.h"
#include "forms/KalvForms.h"

// Posted by the dialog to itself once it is on screen, to draw the arrow.
constexpr std::uint32_t WM_KALV_SHOWARROW = 0x801F;

// The arrow window: a layered pop-up joining the dialog and its target.
class TMsgArrow : public pf::ui::Form {
public:
  static TMsgArrow* CreateNew(pf::rtl::Component* AOwner);
  explicit TMsgArrow(pf::rtl::Component* AOwner);
  std::string className() const override { return "TMsgArrow"; }
  void Present(pf::ui::Form* Dlg, bool Up, int TipX, int BaseX, pf::rtl::Color Clr);
  // The arrow's picture (premultiplied, 32 bits) and its screen place, as last presented.
  const pf::ui::Bitmap* Picture() const { return FPicture.get(); }
  pf::rtl::Rect Place() const { return FPlace; }

  // Coverage of pixel (x, y) by the arrow polygon (16 samples): 0..16.
  static int Coverage(bool Up, double t, double b, int x, int y);

protected:
  void createParams(pf::ui::CreateParams& params) override;

private:
  std::unique_ptr<pf::ui::Bitmap> FPicture;
  pf::rtl::Rect FPlace;
};

// Where the dialog goes beside its target: false when it does not fit the work area.
struct TMsgPlacement {
  int Left = 0, Top = 0;
  bool ArrowUp = true;
  int TipX = 0, BaseX = 0;
};
bool PlaceBesideTarget(int W, int H, const pf::rtl::Rect& WorkArea, const pf::rtl::Rect& Target, TMsgPlacement& Out);

// The large picture of a message kind, drawn in the look of the dialog.
class TKalvDlgIcon : public pf::ui::GraphicControl {
public:
  explicit TKalvDlgIcon(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvDlgIcon"; }
  int Kind = 0;  // TMsgDlgType

protected:
  void paint() override;
};

class TMessageForm : public TKalvTitleForm, public IKalvMessageForm {
public:
  explicit TMessageForm(pf::rtl::Component* AOwner);
  ~TMessageForm() override;
  std::string className() const override { return "TMessageForm"; }
  static TMessageForm* Create(pf::rtl::Component* AOwner) { return TKalvTitleForm::Create<TMessageForm>(AOwner); }

  // Components.
  TKalvMovePanel* Ptitlu = nullptr;
  TKalvPanel *Panel3 = nullptr, *PBaza = nullptr, *pIcon = nullptr, *PMess = nullptr, *pHairline = nullptr,
             *pBottomBorder = nullptr, *PButt = nullptr, *Margine = nullptr;
  pf::ui::Label *User = nullptr, *Titlu = nullptr, *MsgLAbel = nullptr;
  kvz::TKalvActiveLabel* ActiveMsgLabel = nullptr;
  TKalvDlgIcon *iAtentie = nullptr, *iErr = nullptr, *iInfo = nullptr, *iConf = nullptr;
  TKalvPanel *hAtentie = nullptr, *hErr = nullptr, *hInfo = nullptr, *hConf = nullptr;
  pf::ui::Button *BtnRenunt = nullptr, *BtnOk = nullptr, *BtnDa = nullptr, *BtnNu = nullptr;
  kvz::TKalvActiveCheckBox* CheckNuMaiAfisa = nullptr;

  pf::rtl::Point InfoSize{};
  int MinBaza = 225;
  std::string UserName;
  std::string CurrentMess;
  TMsgDlgType Tip = mtWarning;
  bool useActiveLabel = false;

  void SetTarget(const pf::rtl::Rect& R) override;
  bool HasTarget() const { return FHasTarget; }
  TMsgArrow* Arrow() const { return FArrow; }
  bool ArrowUp() const { return FArrowUp; }
  void KalvTitleFormCreate(pf::rtl::Component* Sender);
  void KalvTitleFormShow(pf::rtl::Component* Sender);
  void MsgLAbelDblClick(pf::rtl::Component* Sender);
  void DoMouse(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift) override;
  int LabelClicks() const { return Clickuri; }

  // IKalvMessageForm.
  void SetUserName(const std::string& Name) override { UserName = Name; }
  void SetCurrentMess(const std::string& Text) override { CurrentMess = Text; }
  void SetTip(TMsgDlgType Kind) override { Tip = Kind; }
  void SetUseActiveLabel(bool On) override { useActiveLabel = On; }
  void SetCheckNuMaiAfisa(bool Visible, bool Enabled) override;
  bool CheckNuMaiAfisaChecked() const override;
  pf::rtl::Size MeasureText(const std::string& Text, int MaxWidth) override;
  void SetInfoSize(int Width, int Height) override { InfoSize = {Width, Height}; }
  void SetMinBaza(int Width) override { MinBaza = Width; }
  void SetTitlu(const std::string& Caption) override;
  void SetHelpContext(int Context) override { setHelpContext(Context); }
  bool HasButton(TMsgDlgBtn Btn) const override;
  void ShowButton(TMsgDlgBtn Btn, int Width, bool IsDefault) override;
  void SetButtonCancel(TMsgDlgBtn Btn, bool Cancel) override;
  TMsgResult ShowModal() override { return static_cast<TMsgResult>(showModal()); }
  int Tag() const override { return static_cast<int>(tag()); }
  void SetTag(int Value) override { setTag(Value); }
  void SetTimer(int Id, int Milliseconds) override { setTimer(Id, Milliseconds); }
  void KillTimer(int Id) override { killTimer(Id); }
  void Close() override { close(); }

  void loaded() override;

protected:
  void wndProc(pf::ui::Message& m) override;
  void doShow() override;
  void doHide() override;
  pf::ui::Button* ButtonOf(TMsgDlgBtn Btn) const;
  void FreeArrow();
  void RoundPanels();
  // A text taller than the work area: the form takes the work area's height and the text scrolls in its column.
  void FitIntoWorkArea(pf::ui::Label* M);

private:
  pf::ui::ScrollBox* FTextScroll = nullptr;
  bool FHasTarget = false;
  pf::rtl::Rect FTarget;
  bool FArrowUp = false;
  pf::rtl::Color FArrowColor = 0, FSavedColor = 0;
  int FPlaceL = 0, FPlaceT = 0;
  int FTipX = 0, FBaseX = 0;
  TMsgArrow* FArrow = nullptr;
};

// The timed message's look: theme colours, the library's "StopModi" icon and face pictures, the rounded card.
void InstallTimeMessageLook();
// Installs the window layer of the message routine (ShowKalvMessage then shows a TMessageForm) and the timed
// message's look.
void InstallKalvMessageHost();
void RegisterKalvMessage();
