#pragma once
// The windows of the message unit on the platform's standard controls: a plain message form that the message
// routine drives (until the framework's own message form takes its place), the host that creates it, the
// framework dialog builder and the integer and text input dialogs.

#include <cstdint>
#include <functional>
#include <string>

#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvMultiLangDlg.h"

namespace pf::ui {
class Panel;
}

// A message form on standard controls: caption strip, the text, the check box " Nu mai afisa acest mesaj" and
// the buttons OK, Cancel, Yes and No (BtnOk, BtnRenunt, BtnDa, BtnNu).
class TKalvPlainMessageForm : public pf::ui::Form, public IKalvMessageForm {
public:
  explicit TKalvPlainMessageForm(pf::rtl::Component* Owner);
  std::string className() const override { return "TMessageForm"; }

  void SetUserName(const std::string& Name) override { UserName = Name; }
  void SetCurrentMess(const std::string& Text) override;
  void SetTip(TMsgDlgType Kind) override;
  void SetUseActiveLabel(bool On) override { useActiveLabel = On; }
  void SetTarget(const pf::rtl::Rect& ScreenRect) override;
  void SetCheckNuMaiAfisa(bool Visible, bool Enabled) override;
  bool CheckNuMaiAfisaChecked() const override;
  pf::rtl::Size MeasureText(const std::string& Text, int MaxWidth) override;
  void SetInfoSize(int Width, int Height) override;
  void SetMinBaza(int Width) override;
  void SetTitlu(const std::string& Caption) override;
  void SetHelpContext(int Context) override { setHelpContext(Context); }
  bool HasButton(TMsgDlgBtn Btn) const override;
  void ShowButton(TMsgDlgBtn Btn, int Width, bool IsDefault) override;
  void SetButtonCancel(TMsgDlgBtn Btn, bool Cancel) override;
  TMsgResult ShowModal() override;
  int Tag() const override { return static_cast<int>(tag()); }
  void SetTag(int Value) override { setTag(Value); }
  void SetTimer(int Id, int Milliseconds) override { setTimer(Id, Milliseconds); }
  void KillTimer(int Id) override { killTimer(Id); }
  void Close() override { close(); }

  // Lays the form out for its text and buttons (ShowModal does it first).
  void Arrange();

  std::string UserName;
  std::string CurrentMess;
  TMsgDlgType Tip = mtInformation;
  bool useActiveLabel = false;
  pf::rtl::Size InfoSize{250, 60};
  int MinBaza = 0;
  pf::ui::Panel* Titlu;
  pf::ui::Label* Info;
  pf::ui::CheckBox* CheckNuMaiAfisa;
  pf::ui::Button *BtnOk, *BtnRenunt, *BtnDa, *BtnNu;

protected:
  void wndProc(pf::ui::Message& m) override;

private:
  pf::ui::Button* buttonOf(TMsgDlgBtn Btn) const;
  bool hasTarget_ = false;
  pf::rtl::Rect target_;
};

// Installs a host through which the message routine creates its forms (the plain form above unless a
// factory is given). KillWizardHook receives the form that was active when an error message began.
void InstallPlainMessageHost(std::function<std::unique_ptr<IKalvMessageForm>(pf::rtl::Component* Owner)> Factory = {});
extern std::function<void(pf::ui::Form* ActiveForm)> g_KillWizardHook;

// A dialog around a caller's content panel with OK and Cancel (OK the default); the caller shows it modally and
// frees it with its content panel.
pf::ui::Form* CreateKalvMsgDialog(const std::string& Caption, pf::ui::Panel* Content, int HelpCtx);

// The dialog's frame: the form, the panel the content goes on (named "Panel"; its font is the content's) and the
// button panel, both on one panel that fills the form below its title strip of TitleHeight.
struct TKalvMsgDialogFrame {
  pf::ui::Form* Form = nullptr;
  pf::ui::Panel* MsgPanel = nullptr;
  pf::ui::Panel* BtnPanel = nullptr;
  int TitleHeight = 0;
  // The height of the shaded strip at the foot of MsgPanel, kept clear of the content.
  int StripHeight = 0;
};
// How the form family makes the dialogs (set when it starts): the frame as its message form with title strip and
// shaded strip, the prompt as its active label and the edit as its active edit. Unset, plain standard controls.
struct TKalvMsgDialogMaker {
  std::function<TKalvMsgDialogFrame(const std::string& Caption)> Frame;
  std::function<pf::ui::Label*(pf::rtl::Component* Owner)> Prompt;
  std::function<pf::ui::Edit*(pf::rtl::Component* Owner)> Edit;
};
TKalvMsgDialogMaker& MsgDialogMaker();
// The dialog's buttons as the form family makes them (set when it starts): a framework button of the kind; unset,
// the platform's push button.
std::function<pf::ui::Button*(pf::ui::Form* Owner, TKalvButtonKind Kind)>& MsgDialogButtonMaker();

// A whole number within [Min, Max]; a number outside or no number gives "Valoare eronata  !" and the dialog
// again. The number typed is stored before the bounds are checked.
bool InputIntegerDlg(const std::string& Caption, const std::string& Prompt, std::int64_t& Value, std::int64_t Min,
                     std::int64_t Max);
bool InputIntegerDlg(const std::string& Caption, const std::string& Prompt, std::int32_t& Value, std::int32_t Min,
                     std::int32_t Max);
// A line of at most 255 characters; Password masks it with "*", Mime carries the value base64-coded. Refusal, when
// given, tells why a line typed cannot be taken (empty when it can): OK on such a line shows the reason as an error
// over the dialog, which stays open with the line to mend.
bool InputTextDlg(const std::string& Caption, const std::string& Prompt, std::string& Value, bool Password, bool Mime,
                  const std::function<std::string(const std::string& Typed)>& Refusal = {});

// ---------------------------------------------------------------------------------------------------------------
// The timed message: a borderless hint "Click pentru editare" beside a control that fades in, stays for a few
// seconds and fades out (modern look, Face = faceStopMark), or an ellipse that closes at once (classic look).
// A click or Enter on it presses Btn after it closed.

// What the look gives the timed message: the theme's colour rules, the picture library's pictures and the
// supersampled rounded card. The form family sets it at start-up; unset, the card is white with black text, square
// anti-aliasing and no icon, and the classic face a plain ellipse.
struct TTimeMessageLook {
  std::function<pf::rtl::Color(pf::rtl::Color C)> ThemeColor;
  std::function<pf::rtl::Color(pf::rtl::Color Text, pf::rtl::Color Back, double MinRatio)> EnsureContrast;
  std::function<pf::rtl::Color(pf::rtl::Color A, pf::rtl::Color B, int Percent)> MixColor;
  // A picture of the library's graphics source by name, or null.
  std::function<pf::ui::Graphic*(const std::string& Name)> Picture;
  std::function<pf::ui::Bitmap*(TKalvFacesKindType Face)> FacePicture;
  // Fills Card on Canvas as a rounded rectangle of Radius in Fill, stroked 1 pixel wide in Border.
  std::function<void(pf::ui::Canvas& Canvas, const pf::rtl::Rect& Card, int Radius, pf::rtl::Color Fill,
                     pf::rtl::Color Border)>
      RoundedCard;
};
TTimeMessageLook& TimeMessageLook();

class TKalvTimeMessageForm : public pf::ui::Form {
public:
  TKalvTimeMessageForm(pf::rtl::Component* Owner, pf::ui::Control* Btn, TKalvFacesKindType AFace);
  ~TKalvTimeMessageForm() override;
  std::string className() const override { return "TKalvTimeMessageForm"; }

  // Builds FBack and the window bounds for the card beside the control at P of Width x Height.
  void ComposeModern(pf::rtl::Point P, int Width, int Height);
  void BeginClose();
  // Enter or a left click: the button is pressed once the message has gone.
  void UserClicked();

  pf::ui::Bitmap FBack;
  // The colours of the composed card (modern look).
  pf::rtl::Color SurfaceColor = 0xFFFFFF, TextColor = 0x000000, BorderColor = 0xD6D6D6;
  // The card inside the window, and where the icon and the text went (empty without icon).
  pf::rtl::Rect CardRect{}, IconRect{}, TextRect{};
  int contor = 3;
  bool DoEditClick = false;
  pf::ui::Control* btn;
  TKalvFacesKindType Face;
  bool Modern;
  int FadeDir = 0;

protected:
  void wndProc(pf::ui::Message& m) override;
  void paint() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;

private:
  void closeNow();
  bool closing_ = false;
};

extern TKalvTimeMessageForm* g_TimeMessageForm;

// Does nothing while another timed message shows, or (modern look) over a read-only control.
void ShowTimeMessage(int Ticks, pf::ui::Control* Btn, pf::rtl::Point P, int Width, int Height,
                     TKalvFacesKindType Face);
// True for a read-only edit or memo and for a control whose published Boolean ReadOnly is true; false for null.
bool IsControlReadOnly(pf::ui::Control* Control);
// The factor a shadow pixel at signed distance D (pixels, negative inside the card) is darkened by.
double TimeMessageShadowFactor(double D);
