#pragma once
// The framework's main application window: a frameless window that paints its own title band (logo, company and
// month selectors, module switch, minimize / maximize / close), answers the hit test with private codes for the
// band's items, keeps the list of child forms shown over it, offers the theme selector and starts the guided tour.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/rtl/stringlist.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvColor.h"

namespace pf::ui {
class Canvas;
class Graphic;
class Action;
class ActionManager;
class PopupMenu;
class TreeView;
class WinControl;
}

class TKalvTitleForm;

namespace kvz {

class TABO_Obj;
class TKalvMainWnd;
class TKalvRadioButton;

// What a title-bar click reports through OnClickCombo.
enum TComboType { ctFirma, ctLuna, ctLunaPrev, ctLunaNext, ctModul };
using TOnClickComboEvent = std::function<void(TKalvMainWnd* Sender, TComboType Kind)>;

enum TItemBoundRect { ibrTitleBar, ibrFirma, ibrLuna, ibrLunaPrev, ibrLunaNext, ibrMin, ibrMax, ibrExit, ibrModul };

// Paint mask of the title band: bit n for member n.
enum TTitlePaintItem : std::uint16_t {
  tpFirma = 0x001, tpLuna = 0x002, tpModul = 0x004, tpClose = 0x008, tpMinimize = 0x010, tpMaximize = 0x020,
  tpLunaPrev = 0x040, tpLunaNext = 0x080, tpAll = 0x100,
};

// Private hit-test codes of the title band.
enum : int {
  HTFirma = 128, HTExit = 129, HTMin = 130, HTMax = 131, HTLuna = 132, HTLunaNext = 133, HTLunaPrev = 134,
  HTModul = 135, HTSigla = 136,
};

// ---- title-bar items --------------------------------------------------------------------------------------------

// A selector of the band (company or month): caption, current value and a chevron. Window coordinates.
class TKalvTitleBarCombo {
public:
  explicit TKalvTitleBarCombo(TKalvMainWnd* Parent);
  virtual ~TKalvTitleBarCombo() = default;
  virtual void DrawArrow(pf::ui::Canvas& cs);
  virtual void Draw(pf::ui::Canvas& cs);

  const pf::rtl::Rect& Rect() const { return FRect; }
  void SetRect(const pf::rtl::Rect& r) { FRect = r; }
  const std::string& InactiveLabel() const { return FInactiveLabel; }
  void SetInactiveLabel(const std::string& s) { FInactiveLabel = s; }
  const std::string& ActiveLabel() const { return FActiveLabel; }
  void SetActiveLabel(const std::string& s) { FActiveLabel = s; }
  int TextSpace() const { return FTextSpace; }
  void SetTextSpace(int) {}  // fixed at construction
  int ArrowWidth() const { return FArrowWidth; }
  void SetArrowWidth(int) {}  // fixed at construction
  int ArrowHeight() const { return FArrowHeight; }
  void SetArrowHeight(int) {}  // fixed at construction
  int LeftMargin() const { return FLeftMargin; }
  void SetLeftMargin(int) {}  // fixed at construction
  int LabelSpace() const { return FLabelSpace; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { if (Value != FActive) FActive = Value; }
  // One more than the rectangle's width.
  int Width() const { return FRect.right - FRect.left + 1; }

  bool TitleDisabled = false;
  TKalvMainWnd* FParent;

protected:
  pf::rtl::Rect ChevronRect() const;
  pf::rtl::Rect FRect;
  std::string FInactiveLabel, FActiveLabel;
  int FTextSpace = 7;
  int FLabelSpace = 0;
  int FArrowHeight = 28;
  int FArrowWidth = 28;
  int FLeftMargin = 5;
  int FRightMargin = 4;
  bool FActive = false;
};

// The previous / next month buttons: a chevron only.
class TKalvTitleBarComboBtn : public TKalvTitleBarCombo {
public:
  explicit TKalvTitleBarComboBtn(TKalvMainWnd* Parent);
  void DrawArrow(pf::ui::Canvas& cs) override;
  bool Direction() const { return FDirection; }
  void SetDirection(bool v) { FDirection = v; }

private:
  bool FDirection = true;
};

// Items anchored to the window's right edge.
class TKalvTitleBarArrow {
public:
  TKalvTitleBarArrow(TKalvMainWnd* Parent, int aTip);
  virtual ~TKalvTitleBarArrow() = default;
  virtual void Draw(pf::ui::Canvas&) {}

  int RelRight() const { return FRelRight; }
  void SetRelRight(int v) { FRelRight = v; }
  int Top() const { return FTop; }
  void SetTop(int v) { FTop = v; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Direction() const { return FDirection; }
  void SetDirection(bool v) { FDirection = v; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { if (Value != FActive) FActive = Value; }
  int Tip() const { return FTip; }
  // Relative to the window's right edge: (-RelRight - Width, Top, -RelRight, Top + Height).
  pf::rtl::Rect BoundingRect() const { return {-FRelRight - FWidth, FTop, -FRelRight, FTop + FHeight}; }
  // The item in window coordinates for the current WindowWidth.
  pf::rtl::Rect WindowRect() const {
    return {WindowWidth - FRelRight - FWidth, FTop, WindowWidth - FRelRight, FTop + FHeight};
  }

  int WindowWidth = 0;
  bool TitleDisabled = true;
  TKalvMainWnd* FParent;

protected:
  int FWidth = 20, FHeight = 16;
  bool FDirection = true;
  int FRelRight = 0, FTop = 0;
  bool FActive = false;
  int FTip;
};

// Minimize (3), maximize (2) and close (1).
class TKalvTitleBarSys : public TKalvTitleBarArrow {
public:
  TKalvTitleBarSys(TKalvMainWnd* Parent, int aTip);
  void Draw(pf::ui::Canvas& cs) override;
  bool Enabled = true;
};

// The module switch: a fixed label naming the current module and a button naming the other one.
class TKalvTitleBarModule : public TKalvTitleBarArrow {
public:
  explicit TKalvTitleBarModule(TKalvMainWnd* Parent);
  void Draw(pf::ui::Canvas& cs) override;
  void DrawFix(pf::ui::Canvas& cs);
  bool Enabled = true;
  std::string FLabel, FLabelSpre;
};

// Paints a chevron (kind 2 left, 3 right, other down) / a system glyph (1 close, 2 maximize, 3 minimize).
void DrawTitleChevron(pf::ui::Canvas& cs, const pf::rtl::Rect& r, TColor Back, TColor Color, int Kind);
void DrawSysGlyph(pf::ui::Canvas& cs, const pf::rtl::Rect& r, int Kind, bool Hot, TColor Back, TColor Glyph);

// ---- hooks filled by later units ----------------------------------------------------------------------------------

// The menu tree form shown beside the window; the unit that builds it installs a factory.
class TMainWndMenuTree {
public:
  virtual ~TMainWndMenuTree() = default;
  // The tree's panel (placed on the main window while docked), or null.
  virtual pf::ui::Control* PMenuTree() = 0;
  virtual void SaveTree(int ProductKind, bool List) = 0;
  virtual void LoadTree(int ProductKind, bool List) = 0;
  // Fills the tree through the window's MakeMenuTree and moves its panels onto the window.
  virtual void HookTreeHolder(TKalvMainWnd& Wnd) = 0;
  // Gives the panels moved onto the window back to the holder.
  virtual void Unhook() = 0;
  // Colours the holder, its splitter, top panels and tree from the window's design.
  virtual void ApplyColors(TColor HolderColor) = 0;
  // Re-applies the modern look to the holder's panels and tree (the look was refreshed).
  virtual void ApplyModernLook() {}
  // Translation mode: the menu's captions translated on the holder shown as a form of its own.
  virtual void ShowForTranslation() {}
};

// The dependencies the window reaches at run time, replaceable in tests.
struct TMainWndEnvironment {
  // Whether to ask before a theme restart: the message routine by default; returns the modal result.
  std::function<int(const std::string& Msg)> AskRestart;
  // Stores the theme mode; false when the store failed.
  std::function<bool(std::uint8_t Mode)> SaveThemeMode;
  // Runs the two start steps of the guided tour.
  std::function<void(TKalvMainWnd& Wnd)> RunStartTour;
  // The idle check (auto-close screen).
  std::function<void(TKalvMainWnd& Wnd)> CheckAutoClose;
  // Detailed search forms: re-applies a child's design (true when the child is one) and marks one maximized.
  std::function<bool(pf::ui::Form* Child)> ApplySearchFormDesign;
  std::function<void(pf::ui::Form* Child)> MarkSearchFormMaximized;
  // The action board on the window: whether a selection band may start (a board is shown and not being edited),
  // and the selection of the board's objects inside a band (window client coordinates).
  std::function<bool(TKalvMainWnd& Wnd)> BoardSelectable;
  std::function<void(TKalvMainWnd& Wnd, const pf::rtl::Rect& Band)> SelectBoardItems;
  // Builds the menu tree holder for a window (the menu tree unit installs it); null: no tree.
  std::function<std::unique_ptr<TMainWndMenuTree>(TKalvMainWnd& Wnd)> MakeMenuTreeHolder;
  // Build the chart print-preview and chart export forms, owned by Owner (the chart unit installs them);
  // null: the window has no such form.
  std::function<pf::ui::Form*(pf::rtl::Component* Owner)> MakeChartPrintPreview;
  std::function<pf::ui::Form*(pf::rtl::Component* Owner)> MakeChartExport;
  // The data layer's change notices not yet posted (user, table, field, old value, new value, explanation per
  // record); the window writes them out when it goes. Null: the data layer keeps none.
  std::function<std::vector<std::vector<std::string>>*()> PendingChangeNotices;
  // The look was refreshed: a component the window owns that is a menu tab control recomputes its modern size
  // (the tab control unit installs it); null: the window has no such control.
  std::function<void(pf::rtl::Component* C)> ApplyModernSize;
};
TMainWndEnvironment& MainWndEnvironment();

// Registers TKalvMainWnd and its published properties (Kind, TitleBarHeight, MarginWidth, SiglaPoz,
// ActiveTitleColor, InactiveTitleColor) with the class registry, for form descriptions of descendants
// (idempotent; also done by the first main window built).
void RegisterKalvMainWnd();

// The folder of the PostgreSQL action list files and the mark put before the caption of every action not yet
// tested on PostgreSQL (four characters).
extern std::string g_PGActionsFolder;
extern std::string g_PGUntestedMark;

// The caption without its first "&".
std::string WithoutFirstAmp(const std::string& s);

// One line of a PostgreSQL action list: prefix "[" key "]" suffix.
struct TPGActionLine {
  std::string Prefix, Key, Suffix;
};
TPGActionLine ParsePGActionLine(const std::string& Line);

// A right click on the main window presses the default button of an open message box (on from start-up).
extern bool g_RightClickAnswers;

// The application-level key filter that runs the Ctrl shortcuts of the title band (Ctrl+F, L, P, U, M) while no
// child form is open and no modal form is active. Installed by every main window, removed by its destructor.
void ShortcutFilterInstall(TKalvMainWnd* Wnd);
void ShortcutFilterRemove(TKalvMainWnd* Wnd);
// The filter itself: true when the key ran a command (the key still goes on to the focused control).
bool MainWndShortcutFilter(int Key, pf::ui::ShiftState Shift, bool Down, bool Repeat);

// ---- the main window ----------------------------------------------------------------------------------------------

class TKalvMainWnd : public pf::ui::Form {
public:
  // For descendants read from a form description: the settings that depend on the loaded Kind are made in loaded().
  explicit TKalvMainWnd(pf::rtl::Component* AOwner);
  // A window built in code with its module kind.
  TKalvMainWnd(pf::rtl::Component* AOwner, TKalvModuleKind AKind);
  ~TKalvMainWnd() override;
  std::string className() const override { return "TKalvMainWnd"; }

  // Published.
  TKalvModuleKind Kind() const { return FKind; }
  void SetKind(TKalvModuleKind v);
  int TitleBarHeight() const { return FTitleBarHeight; }
  void SetTitleBarHeight(int) {}  // the window's own value always wins
  int MarginWidth() const { return FMarginWidth; }
  void SetMarginWidth(int) {}
  int SiglaPoz() const { return FSiglaPoz; }
  void SetSiglaPoz(int) {}
  TColor ActiveTitleColor() const { return FActiveTitleColor; }
  void SetActiveTitleColor(TColor c) { FActiveTitleColor = c; }
  TColor InactiveTitleColor() const { return FInactiveTitleColor; }
  void SetInactiveTitleColor(TColor c) { FInactiveTitleColor = c; }
  pf::ui::Form* CurrentChild() const { return FCurrentChild; }
  void SetCurrentChild(pf::ui::Form* f) { FCurrentChild = f; }
  TOnClickComboEvent OnClickCombo;

  // Title band (frame and title bar).
  virtual void PaintTitleFrame(pf::ui::Canvas& Canvas);
  virtual void PaintMarginFrame(pf::ui::Canvas& Canvas, TColor Color);
  virtual void DrawFrame();
  void NCRepaint();
  // Rounded window corners with the margin colour in the modern look while the window is not maximized.
  void ApplyWindowCorners();
  // The answer to the look-refresh message: corners, menu tab sizes, captured backgrounds, tree look, faces.
  void RefreshModernLook();
  void SetFirma(const std::string& firma);
  void SetLuna(const std::string& luna);
  void SwitchModul();
  void ResetLang();
  void TraceFirmaLuna();
  void ClickFirma();
  void ClickLuna();
  void ClickLunaP();
  void ClickLunaU();
  void ClickModul();
  pf::rtl::Rect GetItemBoundRect(TItemBoundRect Index) const;
  pf::rtl::Rect GetComboRect(TComboType Index) const;
  int InitializareSigla();
  void SetSiglaImage();
  std::uint16_t WhatToNCPaint() const { return FWhatToNCPaint; }
  bool IsActiveLook() const { return FActive; }
  TColor TitleItemBackColor() const { return SiglaRightColor; }

  // Child forms.
  int ChildCount() const { return FChilds ? static_cast<int>(FChilds->size()) : -1; }
  pf::ui::Form* GetChild(int Index) const;
  pf::ui::Form* Children(int Index) const { return GetChild(Index); }
  void AddChild(TKalvTitleForm* AForm);
  void RemoveChild(pf::ui::Form* AForm);
  void CloseAllChildren();
  void InvalidateAllChildren();
  void ApplyViewsDesign();
  pf::rtl::Rect ChildrenRect() { return GetChildrenRect(); }
  virtual pf::rtl::Rect GetChildrenRect();
  virtual int GetChildrenTop();
  virtual int GetChildrenBott();
  virtual int GetChildrenLeft();
  virtual int GetChildrenRight();
  virtual int GetMinimizedCount() { return 0; }
  virtual pf::rtl::Rect TreeMenuRect() { return GetChildrenRect(); }
  void MoveFloatingChildren();
  void ShowFloatingChildren(bool Show);
  int MinLeftChild = 0, MinTopChild = 0;  // published mirrors are the F fields below

  // Theme selector, restart and tour start.
  void EnsureThemeSelector();
  void BindThemeRadios();
  void SyncThemeSelector();
  void ThemeSelectorClick(pf::rtl::Component* Sender);
  void RestartForTheme();
  TKalvRadioButton* ThemeRadio(std::uint8_t Mode) const;
  void StartTourTimer();
  void TourTimerTick(pf::rtl::Component* Sender);
  pf::ui::Timer* TourTimer() const { return FTourTimer; }

  // Hooks for descendants (do nothing here unless noted).
  virtual void DisconnectBeforeClose() {}
  virtual void InitVariables();
  // Fills a tree view (the Sender) with the pages, items and actions of MainActionManager.
  virtual void MakeMenuTree(pf::rtl::Component* Sender);
  virtual void FrmCustomExecute(pf::rtl::Component*) {}
  virtual void ApplyDesign(bool RecreateFace);
  virtual int TopActionCenter() { return 0; }
  virtual void ExecActionCenter(int) {}
  virtual void NothingExecute(pf::rtl::Component*) {}
  virtual void CustomTransalate() {}
  virtual pf::ui::Action* GetActionByName(const std::string&) { return nullptr; }
  virtual pf::ui::Action* GetActionByTag(int) { return nullptr; }
  virtual std::string GetListNameByTag(int) { return "?"; }
  virtual void DoSomething(int) {}
  virtual void EnableButtons(bool) {}
  virtual void AddOperand(double) {}
  // The idle check (the auto-close screen once the user was idle past its limit). The window drives it once a second
  // while it is shown; a host program showing no framework main window calls it the same way.
  virtual void CheckIdle();
  pf::ui::Timer* IdleTimer() const { return FIdleTimer; }
  virtual void ExportDesignToUsers(pf::ui::Form*, pf::ui::Form*, pf::ui::Form*, bool) {}

  // Design of the bars, menu tree.
  void InitMenuTree();
  // The menu tree translation mode works on: the docked holder, or, while the tree is not shown, one made for it
  // through the environment (null when the program has no menu tree forms).
  TMainWndMenuTree* MenuTreeForTranslation();
  void BMenuClick(pf::rtl::Component* Sender);
  void MakeMenuTreeLexicon(pf::ui::TreeView* Tree);
  // The page caption of action bar Index: the tab control's page, "Page <Index>" without one.
  std::string MenuPageCaption(int Index) const;

  // Translation of the window's own components and the PostgreSQL test captions.
  void SolveComponents(bool ButtonsTo, pf::rtl::Component* aCompon);
  void GetButtons();
  std::string GetCaptionFromAction(pf::rtl::Component* Sender, const std::string& DefCaption) const;
  void RezolvaActiuniPG();
  // The list file of this window's kind in g_PGActionsFolder.
  std::string PGActionsFileName() const;
  pf::ui::ActionManager* MainActionManager = nullptr;
  pf::rtl::StringList MenuOrigItems;
  // The untranslated caption kept for a menu item (an action client item of MainActionManager).
  std::string MenuOrigCaption(const void* Item) const;
  // Keeps the untranslated caption of every menu item not kept yet: taken before the item is first translated,
  // so that no later translation reads an empty original.
  void RememberMenuOriginals();
  bool PrimaData = true;

  // Touch buttons of a bar. The platform's buttons carry no action link, so the window keeps one: a button
  // "has an action" when SetButtonAction gave it one (the link is dropped when either side is destroyed).
  void SetButtonAction(pf::ui::Control* Button, pf::ui::Action* Act);
  pf::ui::Action* ButtonAction(pf::ui::Control* Button) const;
  // Context-menu handlers of a bar; the popup's popupComponent is the button clicked.
  void ArataBtnInactive(pf::ui::PopupMenu* PopupAction);
  void AscundeBtnInactive(pf::ui::PopupMenu* PopupAction);
  void EnableSpeedBtns(pf::ui::Panel* Panel, bool Valid, bool Tip);

  // The chart print-preview and export forms, built on first read and owned by the application.
  pf::ui::Form* PrevGraf();
  pf::ui::Form* ExpGraf();

  // An action that does nothing (Tag -1, caption "...?..."), owned by the application.
  pf::ui::Action* NullAction = nullptr;

  // Bars blocked while a title-bar click runs.
  void BlockBars(bool Block);
  void SynchronizePos(TKalvMainWnd* Zederi);
  void KillInterface();
  void ReadSize();

  // Optional references set by descendants in InitVariables.
  pf::ui::Panel* PStatusBar = nullptr;
  pf::ui::Panel* PInfo = nullptr;
  pf::ui::Panel* PQuickBtns = nullptr;
  pf::ui::Panel* PSpeedBtns = nullptr;
  pf::ui::Panel* PSuplimTest = nullptr;
  pf::ui::Control* PSpeedLeftBtns = nullptr;
  pf::ui::Control* CustomFRMOwner = nullptr;
  pf::ui::Control* FMenuTabCtrl = nullptr;
  pf::ui::Control* SearchAction = nullptr;
  pf::ui::Control* BSearchAction = nullptr;
  pf::ui::Control* FBMenu = nullptr;
  pf::ui::Control* FSplit = nullptr;
  pf::ui::Control* BInterface = nullptr;
  pf::ui::Control* BProt = nullptr;
  pf::ui::Control* BTouchScreen = nullptr;
  pf::ui::Label* LabelUsers = nullptr;
  pf::ui::Control* LabelClaim = nullptr;
  pf::ui::Control* LabelDepasire = nullptr;
  TMainWndMenuTree* MenuTreeHolder = nullptr;
  // The action board on the window (owned; null without one).
  TABO_Obj* ABO_Obj = nullptr;
  std::unique_ptr<TMainWndMenuTree> FOwnedMenuTree;
  std::unique_ptr<TMainWndMenuTree> FTranslationMenuTree;
  int StatusPanelHeight = 0;
  bool SkipBotoane = false;
  bool UseActionCenter = false;
  TKalvButtonList* Botoane() const { return FBotoane.get(); }

  // Band colours and fonts (from the design preset of Kind).
  TColor SysColor = 0, BckColor = 0, SiglaRightColor = 0, SiglaRightBottomColor = 0;
  std::string FLFontName, ModuleFontName;
  int FLBold = 0, ModuleBold = 0, FLFontSize = 9, ModuleFontSize = 9;
  TColor FLColor = 0, FLSelColor = 0, ModuleColor = 0, ModuleSelColor = 0;
  std::vector<TColor> FMarginColor;
  std::string FirmaLabel, LunaLabel;
  double ppi = 1.0;

  // Title-bar items (owned).
  TKalvTitleBarCombo* FirmaCB() const { return FFirmaCB.get(); }
  TKalvTitleBarCombo* LunaCB() const { return FLunaCB.get(); }
  TKalvTitleBarComboBtn* LunaPrevCB() const { return FLunaPrevCB.get(); }
  TKalvTitleBarComboBtn* LunaNextCB() const { return FLunaNextCB.get(); }
  TKalvTitleBarSys* MinimizeBtn() const { return FMinimizeBtn.get(); }
  TKalvTitleBarSys* MaximizeBtn() const { return FMaximizeBtn.get(); }
  TKalvTitleBarSys* CloseBtn() const { return FCloseBtn.get(); }
  TKalvTitleBarModule* ModulCB() const { return FModulCB.get(); }

  // Frame margin the items were placed with (the system frame height of the platform).
  static constexpr int SystemFrameMargin = 4;
  // Width of the left logo picture, 0 without one.
  int LeftLogoWidth() const;

  // Layout edges of the children area, as last computed.
  int FMinLeftChild = 0, FMinTopChild = 0, FMaxRightChild = 0, FMaxBottomChild = 0;
  int K_ChildrenLeft = 0, K_ChildrenIndent = 20;

  // The pending change notices written at destruction: the block text, empty when there is none.
  static std::string BuildChangeNoticeBlock(std::vector<std::vector<std::string>>& Records);
  // Adds the block as one more entry to Mesaje/NotifyModifTable.txt in Folder: the file is written whole with it or
  // stays as it was. The records are cleared only once it is written; a failure raises and keeps them.
  static void WritePendingChangeNotices(std::vector<std::vector<std::string>>& Records, const std::string& Folder);
  static std::string ChangeNoticeFile(const std::string& Folder);

protected:
  void loaded() override;
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;
  void createParams(pf::ui::CreateParams& params) override;
  void wndProc(pf::ui::Message& m) override;
  void doShow() override;
  void doHide() override;
  void paint() override;
  // The selection band over the action board.
  void dblClick() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  // The gradient of the client background.
  void PaintClientBackground(pf::ui::Canvas& c);
  // The background colour of client row Y as PaintClientBackground paints it (Y clamped to the client area).
  TColor BackgroundAt(int Y) const;

  // Non-client messages.
  void WMNCHitTest(pf::ui::Message& m);
  void WMSetCursor(pf::ui::Message& m);
  void WMNCLButtonDblClk(pf::ui::Message& m);
  void WMGetMinMaxInfo(pf::ui::Message& m);
  void WMNCCalcSize(pf::ui::Message& m);
  void WMNCPaint(pf::ui::Canvas* cs);

  bool LBUTTONDOWN = false;
  bool WMSetCursorInProgress = false;
  bool FActive = false;
  TKalvModuleKind FKind = mDate;
  int FTitleBarHeight = 46;
  int FMarginWidth = SystemFrameMargin;
  int FSiglaPoz = 0;
  TColor FActiveTitleColor = 0, FInactiveTitleColor = 0;
  std::uint16_t FWhatToNCPaint = tpAll;
  pf::ui::Form* FCurrentChild = nullptr;
  std::unique_ptr<std::vector<pf::ui::Form*>> FChilds;
  std::unique_ptr<TKalvButtonList> FBotoane;
  pf::rtl::Point FHostOrg;
  bool FHostOrgSet = false;
  pf::ui::Timer* FTourTimer = nullptr;
  pf::ui::Timer* FIdleTimer = nullptr;
  const pf::ui::Graphic* FSiglaKalvImgL = nullptr;
  const pf::ui::Graphic* FSiglaKalvImgR = nullptr;
  const pf::ui::Graphic* FSiglaKalvImgM = nullptr;
  std::unique_ptr<TKalvTitleBarCombo> FFirmaCB, FLunaCB;
  std::unique_ptr<TKalvTitleBarComboBtn> FLunaPrevCB, FLunaNextCB;
  std::unique_ptr<TKalvTitleBarSys> FMinimizeBtn, FMaximizeBtn, FCloseBtn;
  std::unique_ptr<TKalvTitleBarModule> FModulCB;
  bool FBarsBlocked = false;
  // The selection band while it is being drawn, and where its drag started.
  pf::ui::Control* FResizeCursor = nullptr;
  pf::rtl::Point FBandOrigin;
  bool FInSelect = false;
  bool FDblClick = false;
  std::vector<std::pair<pf::ui::Control*, bool>> FBlockedBars;
  std::vector<std::pair<pf::ui::Control*, pf::ui::Action*>> FButtonActions;
  pf::ui::Form* FPrevGraf = nullptr;
  pf::ui::Form* FExpGraf = nullptr;

private:
  void CreateWindowState();
  void FinishCreate();
  void PlaceItems();
  void SetModuleLabels();
  // Hit test of one item: returns true when the point is inside; marks the item for painting when its state changed.
  template <class Item>
  bool TrackItem(Item& item, const pf::rtl::Rect& r, pf::rtl::Point p, std::uint16_t bit);
  void RunTitleAction(int Code);
};

}  // namespace kvz
