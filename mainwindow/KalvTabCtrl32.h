#pragma once
// The framework's page control: it paints its whole surface (the strip behind the tabs, the page frame as a rounded
// panel and every tab as an anti-aliased rounded tab with a bold caption), tracks the tab under the mouse, refuses
// disabled pages, works with the runtime designer and writes a recorder line when a page is chosen. Its page adds
// TabEnabled; the menu variant is the main window's menu strip, coloured from the window's design scheme.

#include <memory>
#include <string>

#include "forms/KalvPanels.h"
#include "pf/ui/comctrls.h"
#include "theme/KalvColor.h"

namespace kvz {

class TKalvTabCtrl32;

class TKalvTabSheet : public pf::ui::TabSheet {
public:
  explicit TKalvTabSheet(pf::rtl::Component* AOwner);
  ~TKalvTabSheet() override;
  std::string className() const override { return "TKalvTabSheet"; }

  bool TabEnabled() const { return FTabEnabled; }
  void SetTabEnabled(bool v);
  TKalvResizePanels* ResizeCursor() const { return FResizeCursor; }

  void dblClick() override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;

private:
  bool FTabEnabled = true;
  TKalvResizePanels* FResizeCursor = nullptr;
  bool FDblClick = false;
  bool FInSelect = false;
};

// The tab height the layout asks for: TabHSize wins when it is set (but not below the face height less 12),
// else the menu variant takes the face height and the base control 34.
int KalvTabHeightRequest(int TabHSize, int FaceHeight, bool MenuTab);
// The width of every tab: the control's width less 2 in multi-line mode, else the width shared by the pages.
int KalvTabWidthFor(int ControlWidth, int PageCount, bool MultiLine);
// The menu strip's cut in the modern look: the classic tab height less 30 and 15 pixels (at 96 dpi), at least 0.
int KalvMenuModernCut(int ClassicTab, int Ppi);

class TKalvTabCtrl32 : public pf::ui::PageControl {
public:
  explicit TKalvTabCtrl32(pf::rtl::Component* AOwner);
  ~TKalvTabCtrl32() override;
  std::string className() const override { return "TKalvTabCtrl32"; }

  // Published.
  int TabWSize() const { return FTabWSize; }
  void SetTabWSize(int v);
  int TabHSize() const { return FTabHSize; }
  void SetTabHSize(int v);
  pf::ui::Font& TitleFont() { return *FTitleFont; }
  void SetTitleFont(const pf::ui::Font& f);
  int CustomTabWidth() const { return FCustomTabWidth; }
  void SetCustomTabWidth(int v);
  TColor ShortcutColor() const { return FShortcutColor; }
  void SetShortcutColor(TColor v);
  TColor MisterColor() const { return FMisterColor; }
  void SetMisterColor(TColor v);
  TColor MiddleColor() const { return FMiddleColor; }
  void SetMiddleColor(TColor v);

  // Designer states.
  bool Selectat() const { return fSelectat; }
  void SetSelectat(bool v);
  bool Invisible() const { return FInvisible; }
  void SetInvisible(bool v);
  // The active page's caption; empty without one.
  std::string Caption();
  void SetCaption(const std::string& v);

  // Whether page Index may be shown (always at design time).
  bool CanShowTab(int Index) const;
  void AddWiz();
  void UpdateTabLayout(int Index = 0);
  // The working face (null without one) and a replacement for the picture library's face (tests, designers).
  pf::ui::Bitmap* Face() const { return FTabCtlFace.get(); }
  void SetFacePicture(const pf::ui::Bitmap* Picture);
  int HotTab() const { return LastFocused; }

  virtual void TintFace(bool Repaint);
  virtual int AdjustTabHeight(int Height);
  virtual void PaintTab(pf::ui::Canvas& Canvas, int Index, bool Selected, bool Hot, bool Enabled);
  virtual void CreateFace();

  bool IsMenuTab = false;
  bool FaraAddWiz = false;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_Tab";
  TColor OldColor = 0;

  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  bool canChange() override;
  bool canProgramSelect(pf::ui::TabSheet* p) override;
  void programSelected() override;
  void pageInserted(pf::ui::TabSheet* p) override;
  void pageRemoved(pf::ui::TabSheet* p) override;

  void DrawModernTab(pf::ui::Canvas& Canvas, int Index, bool Selected, bool Hot, bool Enabled, TColor Back,
                     TColor Face, TColor SelCaption, TColor Caption, int BaseLine, bool Edges, int Lowering,
                     int TopInset, int SideInset);
  // The tabs, the selected one last (the strip and frame are painted before).
  void PaintTabs(pf::ui::Canvas& Canvas, bool AllowHot);
  void RepaintTab(int Index);
  void ReselectForDesigner();

  // The face as the picture library gave it (not owned) and the working copy.
  const pf::ui::Bitmap* FImageBuffer = nullptr;
  std::unique_ptr<pf::ui::Bitmap> FTabCtlFace;
  std::unique_ptr<pf::ui::Font> FTitleFont;
  std::unique_ptr<pf::ui::Font> FTmpFont;
  bool fSelectat = false;
  bool FInvisible = false;
  TSelectArray FSelPanels{};
  TKalvPanel* PInvisible = nullptr;
  std::string FCaption;
  TColor FMisterColor = 0;
  TColor FMiddleColor = 0xD6D6D6;
  int FTabWSize = 0;
  int FTabHSize = 0;
  int FCustomTabWidth = 0;
  TColor FShortcutColor = 0x0000FF;
  int LastFocused = -1;
  int FLayoutTabWidth = 0;
  // The tab rectangles invalidated by hot tracking and not painted yet: a paint inside them is a hot-tracking one.
  pf::rtl::Rect FPendingTabRepaint{};
};

// The main window's menu strip.
class TKalvMenuTabCtrl32 : public TKalvTabCtrl32 {
public:
  explicit TKalvMenuTabCtrl32(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvMenuTabCtrl32"; }

  int TipTab() const { return FTipTab; }
  void SetTipTab(int v);
  void ApplyModernSize();
  int ModernCut() const;
  // The height the menu bars on the pages need below the tabs (0 without a bar): the cut never takes it from them.
  int MenuBarRoom() const;
  int KeepMenuBarRoom(int Height) const;
  int ModernTopInset() const;
  int ModernSideInset() const;
  int ClassicHeight() const { return FClassicHeight; }
  // Pixels per inch of the control's screen (96 unless a test sets another).
  int Ppi = 96;

  void TintFace(bool Repaint) override;
  int AdjustTabHeight(int Height) override;
  void PaintTab(pf::ui::Canvas& Canvas, int Index, bool Selected, bool Hot, bool Enabled) override;
  void CreateFace() override;
  void setBounds(int l, int t, int w, int h) override;
  // A scale change by M / D.
  void ChangeScale(int M, int D);

protected:
  void loaded() override;
  void createWnd() override;
  void paint() override;

private:
  bool OwnerIsMainWnd() const;
  int FClassicHeight = 0;
  int FClassicTab = 0;
  int FAppliedCut = 0;
  bool FSizing = false;
  int FTipTab = 0;
};

// Colours and sizes a menu bar of the strip from the scheme of its module kind.
class TKalvActionMainMenuBar;
void MakeNice(TKalvActionMainMenuBar& ActionBar, pf::ui::FontStyles FStyle);
// The main window's menu strip from its scheme: the face, height 80, the fonts, and every menu bar on its pages.
void ApplyMenuStripDesign(TKalvMenuTabCtrl32& Strip);

}  // namespace kvz
