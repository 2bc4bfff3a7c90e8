#pragma once
// Panels of the form family: the plain framework panel, the drag handle that moves its form, the panel that shows
// what lies behind it with a colour blended over it, the painted panel with rounded outline and multi-line caption,
// the designer's rubber band, the collapsible button bar; plus the designer marks every designer-aware control
// shows and a few control utilities.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/rtl/classinfo.h"
#include "pf/ui/control.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"

// ---------------------------------------------------------------------------------------------------------------
// The plain panel: fill, optional single border and bevels, caption placed by its alignments.

using TBevelCut = pf::ui::BevelCut;
using pf::ui::bvLowered;
using pf::ui::bvNone;
using pf::ui::bvRaised;
using pf::ui::bvSpace;

// The framework's panels are platform panels: whatever recognises a panel (the look's frames, buttons taking their
// panel's colour, the form's first-show set-up) recognises them too. Their own defaults: no bevel, Segoe UI.
class TKalvPanel : public pf::ui::Panel {
public:
  explicit TKalvPanel(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvPanel"; }

  TBevelCut BevelOuter() const { return bevelOuter(); }
  void SetBevelOuter(TBevelCut v) { if (v != bevelOuter()) setBevelOuter(v); }
  TBevelCut BevelInner() const { return bevelInner(); }
  void SetBevelInner(TBevelCut v) { if (v != bevelInner()) setBevelInner(v); }
  int BevelWidth() const { return bevelWidth(); }
  void SetBevelWidth(int v) { if (v != bevelWidth()) setBevelWidth(v); }
  int BorderWidth() const { return borderWidth(); }
  void SetBorderWidth(int v) { if (v != borderWidth()) setBorderWidth(v); }
  bool BorderSingle() const { return borderStyle() == pf::ui::bsSingle; }
  void SetBorderSingle(bool v) { if (v != BorderSingle()) setBorderStyle(v ? pf::ui::bsSingle : pf::ui::bsNone); }
  bool ShowCaption() const { return showCaption(); }
  void SetShowCaption(bool v) { if (v != showCaption()) setShowCaption(v); }
  pf::ui::Alignment Alignment() const { return alignment(); }
  void SetAlignment(pf::ui::Alignment a) { if (a != alignment()) setAlignment(a); }
  pf::ui::VerticalAlignment VerticalAlignment() const { return verticalAlignment(); }
  void SetVerticalAlignment(pf::ui::VerticalAlignment a) { if (a != verticalAlignment()) setVerticalAlignment(a); }

  pf::ui::NotifyEvent OnPaint;
  void adjustClientRect(pf::rtl::Rect& r) override;

protected:
  void paint() override;
  // The text rectangle: the client area shrunk by the border and the bevels.
  pf::rtl::Rect TextRect() const;
  // Frame and background (and the caption unless suppressed).
  void PaintPanel(bool withCaption);
  void realignAndPaint();
};

// ---------------------------------------------------------------------------------------------------------------
// Move panels

class TKalvMovePanel : public TKalvPanel {
public:
  explicit TKalvMovePanel(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvMovePanel"; }

  bool AutoArange = false;
  int MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;

  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

  // Where a dragged form snaps on release when AutoArange is on: the children area of the main window.
  using TTreeMenuRectFn = std::function<pf::rtl::Rect(pf::ui::Form* MainWindow)>;
  static void SetTreeMenuRectFn(TTreeMenuRectFn fn);
  // The new Left of a form of width W dropped at Left after a drag that began at StartLeft.
  static int SnapLeft(const pf::rtl::Rect& Area, int StartLeft, int Left, int W);

protected:
  void wndProc(pf::ui::Message& m) override;
  pf::ui::Form* ParentForm() const;

  bool MoveToTheLeft = false;
  bool Moved = false;
  bool Down = false;
  int StartMoving = 1000;
  pf::rtl::Point Orig{};
};

class TKalvTitleMovePanel : public TKalvMovePanel {
public:
  using TKalvMovePanel::TKalvMovePanel;
  std::string className() const override { return "TKalvTitleMovePanel"; }
};

// ---------------------------------------------------------------------------------------------------------------
// Transparent panel

class TKalvTransparentPanel : public TKalvPanel {
public:
  explicit TKalvTransparentPanel(pf::rtl::Component* AOwner);
  ~TKalvTransparentPanel() override;
  std::string className() const override { return "TKalvTransparentPanel"; }

  pf::rtl::Color BlendColor() const { return FBlendColor; }
  void SetBlendColor(pf::rtl::Color c);
  int BlendAlpha() const { return FBlendAlpha; }
  void SetBlendAlpha(int a);

  void CaptureBackground();
  void ClearBackground();
  pf::ui::Bitmap* Background() const { return FBackground.get(); }
  // The colour at (X, Y) of the snapshot with the blend applied.
  pf::rtl::Color GetColor(int X, int Y);

  int BmpTop = 0;
  pf::rtl::Color AStartColor = 0, AEndColor = 0;
  bool UniColor = false;
  bool MainWndParent = false;
  pf::ui::NotifyEvent OnEndShow;

  // Recognises the main window and its background colours (filled in by the main window's unit).
  struct TMainWndInfo {
    bool IsMainWnd = false;
    int Kind = 0;
    pf::rtl::Color StartBk = 0, EndBk = 0;
  };
  using TMainWndProbe = std::function<TMainWndInfo(pf::ui::WinControl* Parent)>;
  static void SetMainWndProbe(TMainWndProbe fn);

  void setBounds(int l, int t, int w, int h) override;

protected:
  void wndProc(pf::ui::Message& m) override;
  void paint() override;
  void PaintSnapshot(pf::ui::Canvas& c);
  // The snapshot alone (CaptureBackground also marks the glass buttons on the panel).
  void CaptureSnapshot();

  std::unique_ptr<pf::ui::Bitmap> FBackground;
  pf::rtl::Color FBlendColor = 0;
  int FBlendAlpha = 0;
  int Kind = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Designer marks (selection handles and the hidden-control marker)

using TSelectArray = std::array<TKalvPanel*, 8>;
constexpr int SelectorHalfSize = 4;
constexpr int MarkPanelTag = 99999999;
// Posted to the active form after a selected control moved or changed size in design mode.
constexpr std::uint32_t WM_KALV_DESIGNMOVED = 5124;

void ShowInvisibleMark(pf::ui::Control* Control, TKalvPanel*& Marker);
void HideInvisibleMark(TKalvPanel*& Marker);
void ClearInvisibleMark(TKalvPanel*& Marker);
void ShowSelectors(pf::ui::Control* Control, TSelectArray& Handles, TKalvPanel*& Marker);
void HideSelectors(TSelectArray& Handles);
void ClearSelectors(TSelectArray& Handles);
// The designer's selected and invisible states of a designable control: the flag follows the value and the handles or
// the marker appear or go. Return false when the value was already set (nothing to repaint).
bool SetDesignSelected(pf::ui::Control* Control, bool& Flag, bool Value, TSelectArray& Handles, TKalvPanel*& Marker);
bool SetDesignInvisible(pf::ui::Control* Control, bool& Flag, bool Value, TKalvPanel*& Marker);

// The designer's state of a designable control: the selected flag with its eight handles, the hidden-control
// marker, and the design-mode messages: while selected in single-select mode the control answers its hit test
// with the resize zones (the kernel then moves or sizes it), and after a move or size its handles follow and the
// active form (the design surface) hears WM_KALV_DESIGNMOVED.
class TKalvDesignMarks {
public:
  TKalvDesignMarks() = default;
  TKalvDesignMarks(const TKalvDesignMarks&) = delete;
  TKalvDesignMarks& operator=(const TKalvDesignMarks&) = delete;
  // The handles and the marker have no owner: they go with the control.
  virtual ~TKalvDesignMarks();
  bool Selectat() const { return FSelectat; }
  bool Invisible() const { return FInvisible; }

protected:
  void DesignSelect(pf::ui::Control* Self, bool Value);
  void DesignInvisible(pf::ui::Control* Self, bool Value);
  // Before the control's own handling: true when the message was answered here.
  bool DesignBefore(pf::ui::Control* Self, pf::ui::Message& M);
  // After the control's own handling of WM_SIZE and WM_WINDOWPOSCHANGED.
  void DesignAfter(pf::ui::Control* Self, const pf::ui::Message& M);
  bool FSelectat = false, FInvisible = false;
  TSelectArray FSelPanels{};
  TKalvPanel* PInvisible = nullptr;
};

// Mouse input of a combo standing on the design surface for another (its list must never open there): a press
// goes to its mouse-down handler, or to its click handler when it has none (the one that selects it), and no mouse
// message reaches the list. True when M was such a message and was answered here.
bool DesignComboMouse(pf::ui::Control* Self, pf::ui::Message& M);

// The designer's side, installed by the runtime designer: drop of a pending control and selection by rectangle.
struct TKalvDesignerHooks {
  std::function<void(pf::ui::Form* OwnerForm, pf::ui::WinControl* Container, int X, int Y)> DropNewObject;
  std::function<void(pf::ui::WinControl* Container, int L, int T, int W, int H, int Report)> SelectItems;
  std::function<bool()> HasDesignForm;
};
TKalvDesignerHooks& KalvDesignerHooks();

// Control utilities.
bool AskYesNo(const std::string& Text);
void ShowErrorMsg(const std::string& Text);
[[noreturn]] void ShowMsgAndAbort(const std::string& Text);
const pf::rtl::PropInfo* FindPublishedProp(pf::rtl::Component* Component, const std::string& Name);
bool SetConnectionProp(pf::rtl::Component* Component, const std::string& PropName, pf::rtl::Component* Connection);
std::string GetPropText(pf::rtl::Persistent* Instance, const std::string& PropName);
void SetBusyCursor();
void SetNormalCursor();
void ShowStatusText(const std::string& Text);
void EndStatusText();

// ---------------------------------------------------------------------------------------------------------------
// Painted panel

struct TKalvChildCornerRgn {
  pf::ui::WinControl* Ctl = nullptr;
  pf::rtl::Rect Bounds;
  int Rad = 0;
};
using TKalvChildCornerRgns = std::vector<TKalvChildCornerRgn>;

class TKalvResizePanels;

// Posted by a painted panel to itself to refresh the clipping of children that reach into a rounded corner.
constexpr std::uint32_t WM_KALV_CORNERREGIONS = 0x82DC;

class TKalvPaintedPanel : public TKalvPanel {
public:
  explicit TKalvPaintedPanel(pf::rtl::Component* AOwner);
  ~TKalvPaintedPanel() override;
  std::string className() const override { return "TKalvPaintedPanel"; }

  bool RoundCorners() const { return FRoundCorners; }
  void SetRoundCorners(bool v);
  bool Selectat() const { return fSelectat; }
  void SetSelectat(bool v);
  bool Invisible() const { return FInvisible; }
  void SetInvisible(bool v);

  int CornerRadius() const;
  int CornerInset() const;

  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Persistent* Original = nullptr;
  std::string Prefix = "KVZ_Panel";
  TKalvResizePanels* FResizeCursor = nullptr;

  void loaded() override;
  void adjustClientRect(pf::rtl::Rect& r) override;
  void dblClick() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  const TKalvChildCornerRgns& CornerRegions() const { return FCornerRgns; }
  // What message 0x82DC does: re-align for a changed inset, then clip the children in the corners.
  void UpdateChildCornerRegions();

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;

  bool FRoundCorners = false;
  bool fSelectat = false, FInvisible = false;
  TSelectArray FSelPanels{};
  TKalvPanel* PInvisible = nullptr;
  bool FMultiCaption = false;
  int FCornerInset = 0;
  TKalvChildCornerRgns FCornerRgns;
  bool FDblClick = false;
  bool FInSelect = false;
};

// Ends a designer's rubber band on a container: the designer selects the controls inside its last rectangle (errors
// swallowed) and the band is freed.
void EndDesignerRubberBand(pf::ui::WinControl* Container, TKalvResizePanels*& Band);

class TKalvResizePanels {
public:
  TKalvResizePanels(pf::ui::WinControl* aParent, int L, int t);
  ~TKalvResizePanels();
  TKalvResizePanels(const TKalvResizePanels&) = delete;
  TKalvResizePanels& operator=(const TKalvResizePanels&) = delete;
  void PaintAt(int X, int Y);

  TKalvPanel *PLeft = nullptr, *PTop = nullptr, *PRight = nullptr, *PBott = nullptr;
  int LastLeft = 0, LastTop = 0, Left = 0, Top = 0, Width = 0, Height = 0;
  pf::rtl::Point OldPoint{};
};

// ---------------------------------------------------------------------------------------------------------------
// Collapsible button bar

// Sent to the main form when a collapsible bar collapses (lParam 1) or is restored (lParam 0).
constexpr std::uint32_t WM_KALV_BARSHOWHIDE = 5123;

class TKalvCollapsibleBar : public TKalvPanel {
public:
  explicit TKalvCollapsibleBar(pf::rtl::Component* AOwner);
  ~TKalvCollapsibleBar() override;
  std::string className() const override { return "TKalvCollapsibleBar"; }

  bool Hidden() const { return FHidden; }
  void SetHidden(bool v);
  pf::ui::Button* Button() const { return FButton; }
  void ToggleBar(pf::rtl::Component* Sender);
  pf::ui::NotifyEvent OnShowHide;

private:
  void HideBar();
  void ShowBar();
  pf::ui::Button* FButton = nullptr;
  bool FHidden = false;
  int FFullHeight = 0;
  // Children visible before the collapse: only these come back (the others stay hidden).
  std::vector<pf::ui::Control*> FShownBefore;
};

// Buttons the panels and forms create: a plain platform button until the framework's buttons are linked in, which
// install their own factory here (kind = the framework's button kind).
using TKalvButtonFactory = std::function<pf::ui::Button*(pf::rtl::Component* Owner, TKalvButtonKind Kind)>;
void SetKalvButtonFactory(TKalvButtonFactory fn);
pf::ui::Button* CreateKalvButton(pf::rtl::Component* Owner, TKalvButtonKind Kind);

// Class registration of the panels (for form descriptions).
void RegisterKalvPanels();

// Touch-screen mode of the on-screen keyboard: while on, move panels start no drag and the title strip drags its
// form only for Tag 990.
extern bool g_TouchMode;
