#pragma once
// The form family every framework dialog and window descends from: the base form (translation at first show,
// design tables, button list that follows the form's enabled state, transparent mode, overlay, size grip, right-click
// answers), the painted form, the title form (title strip, info label, own frame, drag by the strip, customizers),
// the resource-less message form, and the per-class form colours kept in DESIGN.INI.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvPanels.h"
#include "forms/KalvTitle.h"
#include "theme/KalvModernDraw.h"
#include "pf/db/memtable.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvCustomizers.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPersistent.h"

// Window messages of the framework's forms.
constexpr std::uint32_t WM_KALV_RIGHTCLICK = 5121;    // wParam screen X, lParam screen Y
constexpr std::uint32_t WM_KALV_REFRESHLOOK = 0x82DB;  // refresh frame, hooks and button faces

// ---------------------------------------------------------------------------------------------------------------
// Seams filled by other units (translation store, translation editor, framework controls)

// Opens the translation reader of a form (its name) while the language is not "RO"; null when there is none.
using TKalvTranslationOpen = std::function<IKalvReader*(const std::string& FormName)>;
using TKalvTranslationRelease = std::function<void()>;
void SetTranslationStore(TKalvTranslationOpen Open, TKalvTranslationRelease Release);
// The translation store's reader of a name (a form or a module) and its release, for forms that translate texts
// of other owners (the list forms translate their view's captions under the module's name).
IKalvReader* OpenTranslationReader(const std::string& Name);
void ReleaseTranslationReader();
// Translation mode's action for a right-pressed control (opens its translation editor).
std::function<void(pf::rtl::Component*)>& TranslateControlHook();
// Translates components of classes this unit does not know (combos, grids, radio groups, tab sheets, actions):
// returns true when it handled the component.
using TKalvTranslateHook = std::function<bool(pf::rtl::Component* C, IKalvReader& Reader, const std::string& FormName)>;
void AddTranslateHook(TKalvTranslateHook Hook);
// How the first-show set-up classifies and lists the framework's own controls it does not know: a toolbar exports
// its buttons (returns true when C was a toolbar), a button keeps or loses its colour flag.
struct TKalvFormControlHooks {
  std::function<bool(pf::rtl::Component* C, TKalvButtonList& List)> ExportToolbarButtons;
  std::function<bool(pf::ui::Control* Button)> IsNavigatorButton;
  std::function<void(pf::ui::Control* Button)> ClearColorButton;
  std::function<void(pf::ui::Control* Button)> SkipAutoDisableParent;
  std::function<bool(pf::rtl::Component* C)> IsTabCtrl, IsTreeView, IsGrid;
  std::function<void(pf::rtl::Component* Grid, pf::ui::Form* EditForm)> SetGridEditForm;
};
TKalvFormControlHooks& KalvFormControlHooks();
// The info label of title forms ("FmtLabelInfo1"): a plain label until the marked-up label is linked in.
using TKalvInfoLabelFactory = std::function<pf::ui::Control*(pf::ui::Form* Owner)>;
void SetInfoLabelFactory(TKalvInfoLabelFactory fn);
// The main window's rights captions, reset when a framework form goes; cleared by the main window when it goes.
using TKalvCaptionsReset = std::function<void()>;
void SetRightsCaptionsReset(TKalvCaptionsReset fn);
// The open calculator's operand entry.
using TKalvCalcAdd = std::function<void(pf::rtl::Component* Calculator, double X)>;
void SetCalculatorAdd(TKalvCalcAdd fn);

// Whether a click outside a list dialog closes it: Active is the screen's active form, Right a right click. Set by
// the list dialog; unset, no form counts as a list dialog.
std::function<bool(pf::ui::Form* Active, bool Right)>& ListDialogClickHook();
bool ListDialogClosesOnOutsideClick(pf::ui::Form* Active, bool Right);

// Decodes a translated pick list: line breaks kept, "#" with up to three decimal digits becomes that character,
// a "#" without digits is dropped.
std::string DecodePickList(const std::string& Text);
// The screen point of the last mouse event a framework form saw.
pf::rtl::Point LastMousePoint();

// ---------------------------------------------------------------------------------------------------------------
// Base form

class TKalvForm : public pf::ui::Form {
public:
  explicit TKalvForm(pf::rtl::Component* AOwner);
  ~TKalvForm() override;
  std::string className() const override { return "TKalvForm"; }

  // Published methods.
  void GetButtons();
  void RefreshBotoane();
  void ControlToTables(pf::ui::Control* C);
  static bool DesignCustom(pf::ui::Control* C);
  void SolveTraducere(pf::rtl::Component* Compon);
  void Retranslate();
  void PreparaTrad();
  void BlocDisabledFromButtons();
  virtual void EnableBotoane(bool Enabled);
  virtual void AddOperand(double X);
  // The calculator's bar is open on the form: a double-clicked number goes to the calculator.
  bool CalculatorShown() const;
  virtual pf::ui::WinControl* FirstControl(bool Appending);
  virtual void ClearGridsSelections() {}
  void DoTransparent();
  void DoOpac();
  void CreateTransparentPanel(bool withShow);
  void ShowTransparentPanel();
  void HideTransparentPanel();
  void ApplyDwmFrame();

  bool BackgroundMoveEnabled() const { return FBackgroundMoveEnabled; }
  void SetBackgroundMoveEnabled(bool v) { FBackgroundMoveEnabled = v; }
  bool DynamicWidth() const { return FDynamicWidth; }
  void SetDynamicWidth(bool v) { FDynamicWidth = v; }
  pf::rtl::Color OldFrmColor() const { return FOldColor; }
  void SetOldFrmColor(pf::rtl::Color c) { if (c != FOldColor) FOldColor = c; }
  pf::rtl::Color DesignColor() const { return FDesignColorSet ? FDesignColor : color(); }
  bool TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(bool v) { if (v != FTransparentMode) FTransparentMode = v; }
  bool IsTransparentNow() const { return IsTransparent; }
  bool FirstShowPending() const { return PrimaData; }
  pf::ui::Control* FocusButtonNow() const { return FocusButton; }

  std::vector<pf::rtl::Component*>* CustomGrids = nullptr;
  std::unique_ptr<TKalvButtonList> Botoane;
  std::unique_ptr<pf::rtl::StringList> Griduri;
  TKalvTransparentPanel* BackGroundPanel = nullptr;
  bool KV_SkipWiz = false;
  std::unique_ptr<pf::rtl::StringList> Ascunse;
  bool IsColorForm = false;
  bool SkipBotoane = false;
  bool KillSplash = false;
  pf::ui::Control* LastActiveControl = nullptr;
  pf::rtl::Component* SComp = nullptr;
  bool SkipNavigate = false;
  bool Activated = false;
  IKalvReader* CurrentReaderT = nullptr;
  IKalvWriter* CurrentWriterT = nullptr;
  std::unique_ptr<pf::db::MemTable> ParentsTbl, ControlsTbl, DesignTbl, DesignTblACT, DesignTblAll, OrigDesignTbl;
  std::string SelfName;
  std::string DesignTblName, DesignTblNameAll;
  pf::rtl::DateTime ShowStart{};

  void loaded() override;

protected:
  void InitDesignTables();
  void wndProc(pf::ui::Message& m) override;
  void doShow() override;
  void doClose(pf::ui::CloseAction& action) override;
  void HandleEnable(bool Enabled);
  void HandleSetCursor(pf::ui::Message& m);
  void PaintSizeGrip(pf::ui::Canvas& c);
  void AddButtonOnce(pf::ui::Control* B);
  void PanelMouseUp(pf::rtl::Component* Sender, pf::ui::MouseButton B, pf::ui::ShiftState S, int X, int Y);

  bool PrimaData = true;
  bool FInSysPaint = false, FPrintDone = false;
  pf::ui::Control* FocusButton = nullptr;
  TKalvForm* AlphaBlendedForm = nullptr;
  std::unique_ptr<pf::rtl::StringList> Taburi, Treeuri;
  bool FBackgroundMoveEnabled = false;
  std::intptr_t FForegroundHandle = 0;
  bool FDynamicWidth = false;
  pf::rtl::Color FOldColor = pf::rtl::clBtnFace;
  pf::rtl::Color FDesignColor = pf::rtl::clBtnFace;
  bool FDesignColorSet = false;
  bool FTransparentMode = false;
  bool IsTransparent = false;
  IKalvReader* CurrentReader = nullptr;
  IKalvWriter* CurrentWriter = nullptr;
};

class TKalvPaintedForm : public TKalvForm {
public:
  using TKalvForm::TKalvForm;
  std::string className() const override { return "TKalvPaintedForm"; }
  bool MustPaint = false;

protected:
  void paint() override;
};

// ---------------------------------------------------------------------------------------------------------------
// Customizers of a title form

// TKalvCustomizer and the registry live in services/KalvCustomizers.h; a title form keeps and runs them
// (the operations of IKalvCustomized, by name).

// ---------------------------------------------------------------------------------------------------------------
// Title form

class TKalvTitleForm : public TKalvPaintedForm {
public:
  explicit TKalvTitleForm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvTitleForm"; }

  // A title form without an owner (or owned by the application) belongs to the visible main form, else to the
  // application.
  static pf::rtl::Component* ChooseOwner(pf::rtl::Component* AOwner);
  // Creates a title form of class T from its form description (EResNotFound "Resource T not found" without one).
  template <class T>
  static T* Create(pf::rtl::Component* AOwner) {
    return pf::ui::Form::create<T>(ChooseOwner(AOwner));
  }

  void SetCaption(const std::string& Value);
  std::string GetCaption() const;
  bool VisibleTitleBar() const { return FVisibleTitleBar; }
  void SetVisibleTitleBar(bool v);
  bool VisibleLabelInfo() const { return FVisibleLabelInfo; }
  void SetVisibleLabelInfo(bool v);
  TKalvTitleBar* TitleBar() const { return FTitleBar; }
  pf::ui::Control* LabelInfo() const { return FLabelInfo; }

  TKalvCustomizer* GetCustomizer(int Index) const;
  void AddCustomizer(TKalvCustomizer* C);
  void RemoveCustomizer(TKalvCustomizer* C);
  void RemoveAll(bool FreeOnRemove);
  int CustomizerCount() const { return static_cast<int>(FCustomizers.size()); }

  virtual void KillWizard() {}
  virtual void SetCommonInfo();
  virtual void DoMouse(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift);
  virtual void BlockControls() {}

  void UpdateFrame();
  bool RoundCornersOn() const { return FRoundRgnOn; }
  int RoundCornersRadius() const { return FRoundRgnR; }
  bool ClassicFrame() const { return FClassicFrame; }
  // No painted frame: Tag 1234, the message forms.
  bool FrameSuppressed() const;

  int LoadedCount = 0;
  int BufMaxWidth = 0, BufMaxHeight = 0, BufTop = 0, BufLeft = 0;
  bool FixedPosition = false, SavePosition = false, SkipAutoClose = false;

  void loaded() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

protected:
  void createParams(pf::ui::CreateParams& params) override;
  void createWnd() override;
  void wndProc(pf::ui::Message& m) override;
  void doShow() override;
  void doHide() override;
  void paint() override;
  void EnsureStripAndLabel();
  void CreateTitleBar();
  void CreateLabelInfo();
  void UpdateRoundCorners();
  void CheckClassicFrame();
  void DrawFrame(pf::ui::Canvas& c);
  // Anti-aliased round corners of a child form: outside the corner the parent's background shows.
  void DrawRoundCorners(pf::ui::Canvas& c);
  // What lies behind the R x R square at (X0, Y0) of the form in its parent, row by row.
  kvz::PixelImage FillParentBackground(int X0, int Y0, int R) const;
  void RunCustomizers();
  void PlaceLabelInfo();

  pf::ui::Form* ParavanFrm = nullptr;
  bool FVisibleTitleBar = true;
  TKalvTitleBar* FTitleBar = nullptr;
  bool FVisibleLabelInfo = true;
  pf::ui::Control* FLabelInfo = nullptr;
  std::vector<TKalvCustomizer*> FCustomizers;
  bool SkipRightClick = false;
  int Clickuri = 0;

private:
  bool FRoundRgnOn = false;
  int FRoundRgnR = 0;
  bool FClassicFrame = false;
};

// ---------------------------------------------------------------------------------------------------------------
// Resource-less message form

class TKalvMessageForm : public TKalvTitleForm {
public:
  // Built in code: no form description is read.
  static TKalvMessageForm* CreateNew(pf::rtl::Component* AOwner);
  explicit TKalvMessageForm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvMessageForm"; }

  void InitMsgColors(TMsgDlgType aTip);
  void DblClick(pf::rtl::Component* Sender);
  void SaveKindSettings();
  // The stored font of a part (1 caption, 2 message, 3 bottom) of the current kind.
  void GetPartFont(int Part, pf::ui::Font& F) const;
  void DoMouse(pf::rtl::Component* Sender, pf::ui::MouseButton Button, pf::ui::ShiftState Shift) override;
  int LabelClicks() const { return Clickuri; }

  pf::rtl::Color DlgColor[5];
  std::string DlgFName[5][4];
  pf::rtl::Color DlgFColor[5][4];
  int DlgFSize[5][4];
  int DlgFStyle[5][4];
  TKalvPanel *MsgPanel = nullptr, *BtnPanel = nullptr, *BottPanel = nullptr, *TopPanel = nullptr,
             *CaptPanel = nullptr;
  std::string CurrentMess;
  TMsgDlgType Tip = mtWarning;

  // The font dialog the parts' double click opens: true with the chosen font.
  using TFontDialogFn = std::function<bool(pf::ui::Font& Font)>;
  static void SetFontDialog(TFontDialogFn fn);
  using TColorDialogFn = std::function<pf::rtl::Color(pf::rtl::Color Start)>;
  static void SetColorDialog(TColorDialogFn fn);

protected:
  void wndProc(pf::ui::Message& m) override;
};

// Clicks every button of a form whose Default is set (in component order); the number clicked.
int ClickDefaultButtons(pf::ui::Form* F);
// The last button of the form with Default set, or null.
pf::ui::Button* LastDefaultButton(pf::ui::Form* F);
int ButtonCount(pf::ui::Form* F);
// What Enter posted to a message form does: clicks the focused button, else the default one; false when none.
bool PressDialogEnter(pf::ui::Form* F);

// ---------------------------------------------------------------------------------------------------------------
// Form class colours (DESIGN.INI, section KVZ_FORMS_COLOR)

pf::rtl::Color DesignColorOfClass(const std::string& FormClass);
pf::rtl::Color ReadFormClassColor(const std::string& FormClass);
pf::rtl::Color FormClassColor(const std::string& FormClass);
void SaveFormClassColor(const std::string& FormClass, pf::rtl::Color Colour);
// Search forms of subsystem 9 register how they are recoloured: (edit-form class, colour).
void SetRecolorSearchForms(std::function<void(const std::string& EditClass, pf::rtl::Color Colour)> fn);
void RecolorSearchForms(const std::string& EditClass, pf::rtl::Color Colour);
void ClearDesignColorCache();

// Registers the form family, the panels and the title strip with the class registry.
void RegisterKalvForms();
