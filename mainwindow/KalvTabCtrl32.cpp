/*
 * Implements a themed tab control, its pages, and a menu-strip variant for the main window.
 * Painting runs from paint through PaintTabs and PaintTab to DrawModernTab, which both variants
 * share with their own colours and insets. A colour change rebuilds the face bitmap first and lays
 * out afterwards, because UpdateTabLayout reads the face's height and one of its pixels. Mouse
 * moves keep the hot tab in LastFocused and repaint just the rectangles concerned. The menu
 * variant remembers an uncut "classic" height and derives its real height from it, with FSizing
 * marking the resizes it makes itself.
 */
#include "mainwindow/KalvTabCtrl32.h"

#include <algorithm>
#include <cmath>

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/classinfo.h"
#include "pf/ui/application.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/imaging.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTranslateControl.h"
#include "services/KalvUtilsUI.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

// Works in double, so the product cannot overflow an int, and rounds halves away from zero:
// MulDiv(15, 120, 96) is 18.75 and gives 19. A zero divisor gives -1.
int MulDiv(int a, int b, int c) { return c == 0 ? -1 : static_cast<int>(std::lround(double(a) * b / c)); }

// Prepares a caption for the recorder: "&Sales #2" becomes "Sales 2". A doubled ampersand
// disappears completely.
std::string WithoutAmpsAndHashes(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '&' || c == '#'; }), s.end());
  return s;
}

// The reference colour of the strip: the parent's colour on a form, a panel or a page, else silver.
TColor ParentReferenceColor(const ui::Control& c) {
  ui::WinControl* p = c.parent();
  if (p && (dynamic_cast<ui::Form*>(p) || dynamic_cast<ui::Panel*>(p) || dynamic_cast<TKalvTabSheet*>(p)))
    return p->color();
  return 0xC0C0C0;
}

// An index outside DesignObjs gives null, and callers must test for it; the strip's painting then
// falls back to the control's own colours.
TDesignObj* SchemeOf(int Tip) {
  if (Tip < 0 || Tip >= static_cast<int>(DesignObjs.size())) return nullptr;
  return DesignObjs[static_cast<std::size_t>(Tip)];
}

}  // namespace

// An explicit size is held to at least the face height less 12: a request of 20 with a face of 40
// gives 28. A size of 0 means automatic.
int KalvTabHeightRequest(int TabHSize, int FaceHeight, bool MenuTab) {
  if (TabHSize != 0) return std::max(TabHSize, FaceHeight - 12);
  return MenuTab ? FaceHeight : 34;
}

// Shares the control's width among the pages, less 2 pixels each: 400 pixels and 4 pages give 98.
// The PageCount test also keeps the division from a zero divisor.
int KalvTabWidthFor(int ControlWidth, int PageCount, bool MultiLine) {
  if (MultiLine) return ControlWidth - 2;
  if (PageCount > 0) return ControlWidth / PageCount - 2;
  return ControlWidth;
}

// Tells how many pixels the modern look takes off a classic tab height. For a tab of 80 at 96 dpi
// the cut is 80 - 30 - 15 = 35; at 120 dpi the two parts round separately to 38 and 19, leaving
// 23. Short tabs give 0, not a negative cut.
int KalvMenuModernCut(int ClassicTab, int Ppi) {
  return std::max(0, ClassicTab - MulDiv(30, Ppi, 96) - MulDiv(15, Ppi, 96));
}

// ---- TKalvTabSheet -----------------------------------------------------------------------------------------------

TKalvTabSheet::TKalvTabSheet(pf::rtl::Component* AOwner) : ui::TabSheet(AOwner) {}

// The page owns its rubber band, which may still be open if the page is destroyed during a drag.
TKalvTabSheet::~TKalvTabSheet() { delete FResizeCursor; }

void TKalvTabSheet::SetTabEnabled(bool v) {
  if (v == FTabEnabled) return;
  FTabEnabled = v;
  // The tab is drawn by the page control, so that is what must be repainted, not the page.
  if (pageControl()) pageControl()->invalidate();
}

void TKalvTabSheet::paint() {
  auto* tc = dynamic_cast<TKalvTabCtrl32*>(pageControl());
  // The menu strip (and any other page control) paints its pages itself.
  if (!tc || tc->IsMenuTab) return;
  // The page's colour property is set along with the fill because a strip nested on this page
  // reads it through ParentReferenceColor.
  setColor(tc->MiddleColor());
  canvas().brush().setStyle(ui::bsSolid);
  canvas().brush().setColor(tc->MiddleColor());
  canvas().fillRect(clientRect());
}

void TKalvTabSheet::wndProc(ui::Message& m) {
  if (m.msg == ui::WM_MOUSEMOVE) {
    // The page raises no move event of its own: it only follows the open rubber band.
    if (FResizeCursor) FResizeCursor->PaintAt(ui::getXLParam(m.lParam), ui::getYLParam(m.lParam));
    return;
  }
  ui::TabSheet::wndProc(m);
}

void TKalvTabSheet::dblClick() {
  // Makes the next mouseDown skip all its work, so it opens no rubber band and drops no object;
  // mouseDown then clears the flag.
  FDblClick = true;
  ui::TabSheet::dblClick();
}

void TKalvTabSheet::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  if (!FDblClick) {
    if (b == ui::mbLeft && (s & ui::ssCtrl)) {
      FInSelect = g_DesignMode && !g_SingleSelect;
      // A band left from an earlier press is freed before the pointer is overwritten. Outside
      // multi-select design mode the pointer just becomes null.
      delete FResizeCursor;
      FResizeCursor = FInSelect ? new TKalvResizePanels(this, x, y) : nullptr;
    }
    ui::TabSheet::mouseDown(b, s, x, y);
    // When input does not go on, the handler ends here without using the page's members again.
    if (!ui::inputGoesOn()) return;
    if (g_NextObjectKind > 0 && KalvDesignerHooks().DropNewObject)
      KalvDesignerHooks().DropNewObject(dynamic_cast<ui::Form*>(owner()), this, x, y);
  }
  FDblClick = false;
}

void TKalvTabSheet::mouseUp(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  ui::TabSheet::mouseUp(b, s, x, y);
  if (!ui::inputGoesOn()) return;
  EndDesignerRubberBand(this, FResizeCursor);
  FInSelect = false;
}

// ---- TKalvTabCtrl32 ----------------------------------------------------------------------------------------------

TKalvTabCtrl32::TKalvTabCtrl32(pf::rtl::Component* AOwner)
    : ui::PageControl(AOwner), FTitleFont(std::make_unique<ui::Font>()), FTmpFont(std::make_unique<ui::Font>()) {
  FTitleFont->onChange = [this](pf::rtl::Component*) { invalidate(); };
  setOwnerDraw(true);
  FSelPanels.fill(nullptr);
  if (ImageSource && !dynamic_cast<TKalvMenuTabCtrl32*>(this)) {
    // Only the base control takes the library's face here; the menu variant builds its own in CreateFace.
    if (ui::Bitmap* face = ImageSource->FacesImg()->FacesGetImage(faceTabCtrl)) SetFacePicture(face);
  }
}

TKalvTabCtrl32::~TKalvTabCtrl32() {
  ClearSelectors(FSelPanels);
  ClearInvisibleMark(PInvisible);
}

// Remembers the given picture without owning it and keeps a separate face bitmap, because TintFace
// replaces colours in place. A null or empty picture drops the face, and UpdateTabLayout then
// counts its height as 0.
void TKalvTabCtrl32::SetFacePicture(const ui::Bitmap* Picture) {
  FImageBuffer = Picture;
  if (!Picture || Picture->empty()) {
    FTabCtlFace.reset();
    return;
  }
  FTabCtlFace = std::make_unique<ui::Bitmap>();
  FTabCtlFace->assign(*Picture);
  TintFace(false);
}

void TKalvTabCtrl32::SetTabWSize(int v) {
  if (v == FTabWSize) return;
  FTabWSize = v;
  UpdateTabLayout();
  invalidate();
}

void TKalvTabCtrl32::SetTabHSize(int v) {
  if (v == FTabHSize) return;
  FTabHSize = v;
  UpdateTabLayout();
  invalidate();
}

void TKalvTabCtrl32::SetCustomTabWidth(int v) {
  if (v == FCustomTabWidth) return;
  FCustomTabWidth = v;
  UpdateTabLayout();
  invalidate();
}

void TKalvTabCtrl32::SetShortcutColor(TColor v) {
  if (v == FShortcutColor) return;
  FShortcutColor = v;
  invalidate();
}

void TKalvTabCtrl32::SetTitleFont(const ui::Font& f) {
  FTitleFont->assign(f);
  invalidate();
}

// CreateFace has to come before UpdateTabLayout, which takes the tab height from the new face.
void TKalvTabCtrl32::SetMisterColor(TColor v) {
  if (v == FMisterColor) return;
  FMisterColor = v;
  CreateFace();
  UpdateTabLayout();
  invalidate();
}

void TKalvTabCtrl32::SetMiddleColor(TColor v) {
  if (v == FMiddleColor) return;
  FMiddleColor = v;
  // Zero stands for a strip colour not set yet; it is derived here so that CreateFace has one to
  // fill with.
  if (FMisterColor == 0) FMisterColor = DarkenColor(color(), 10);
  CreateFace();
  UpdateTabLayout();
  invalidate();
}

void TKalvTabCtrl32::SetSelectat(bool v) {
  if (SetDesignSelected(this, fSelectat, v, FSelPanels, PInvisible)) invalidate();
}

void TKalvTabCtrl32::SetInvisible(bool v) {
  if (SetDesignInvisible(this, FInvisible, v, PInvisible)) invalidate();
}

// Refreshes the stored caption from the active page, so with no active page the last known caption
// is returned.
std::string TKalvTabCtrl32::Caption() {
  if (activePage()) FCaption = activePage()->caption();
  return FCaption;
}

void TKalvTabCtrl32::SetCaption(const std::string& v) {
  FCaption = v;
  if (activePage()) activePage()->setCaption(v);
}

// In the designer every tab can be shown, so disabled pages stay reachable. Elsewhere an index out
// of range is refused, and a page that is not a TKalvTabSheet counts as enabled.
bool TKalvTabCtrl32::CanShowTab(int Index) const {
  if (componentState() & pf::rtl::csDesigning) return true;
  if (Index < 0 || Index >= pageCount()) return false;
  auto* sheet = dynamic_cast<TKalvTabSheet*>(pages(Index));
  return !sheet || sheet->TabEnabled();
}

void TKalvTabCtrl32::UpdateTabLayout(int) {
  FTitleFont->setStyle(ui::fsBold);
  TColor pageColor = FMiddleColor;
  if (IsMenuTab && FCustomTabWidth > 0) {
    setTabWidth(FCustomTabWidth);
    // The pixel at (190, 20) lies in the area CreateFace fills with the tab colour, so the pages
    // take the same colour as the face.
    pageColor = FTabCtlFace ? FTabCtlFace->canvas().pixel(190, 20) : FMiddleColor;
  } else {
    // Equal strip and page colours would make the two areas merge, so a lighter page colour is
    // chosen. SetMiddleColor calls this method again, but the nested call finds the colours
    // different and does not recurse further.
    if (FMiddleColor == FMisterColor) SetMiddleColor(LightenColor(color(), 30));
    // Read again because the call above may have changed it.
    pageColor = FMiddleColor;
  }
  const int faceH = FTabCtlFace ? FTabCtlFace->height() : 0;
  const int h = AdjustTabHeight(KalvTabHeightRequest(FTabHSize, faceH, IsMenuTab));
  if (h != tabHeight()) setTabHeight(h);
  for (int i = 0; i < pageCount(); ++i) pages(i)->setColor(pageColor);
}

// Recolours the face in shades of the middle colour. Seven sample pixels on row 15 give the
// colours to replace: three go to steps between white and the middle colour, four to steps between
// the middle colour and a darker one. Callers that pass false do their own layout and repaint.
void TKalvTabCtrl32::TintFace(bool Repaint) {
  if (!FTabCtlFace) return;
  ui::Canvas& c = FTabCtlFace->canvas();
  const TColor W = 0xFFFFFF, M = FMiddleColor;
  auto ch = [](TColor col, int shift) { return double((col >> shift) & 0xFF); };
  auto mk = [&](auto f) {
    TColor out = 0;
    for (int s : {0, 8, 16}) {
      const int v = std::clamp(static_cast<int>(f(s)), 0, 255);
      out |= static_cast<TColor>(v) << s;
    }
    return out;
  };
  // The dark end lies as far below the middle colour as white lies above it, clamped at 0. A
  // channel of 192 gives 2 * 192 - 255 = 129.
  const TColor D = mk([&](int s) { return std::clamp(2 * ch(M, s) - ch(W, s), 0.0, 255.0); });
  // Smaller k is closer to white: for a channel of 192, k = 1 gives 239 and k = 3 gives 207.
  auto towardWhite = [&](int k) { return mk([&](int s) { return ch(W, s) + k * (ch(M, s) - ch(W, s)) / 4; }); };
  // The fraction runs from the middle colour at 0 to the dark end at 1: for a channel of 192 with
  // dark end 129, 0.5 gives 160.
  auto towardDark = [&](double f) { return mk([&](int s) { return ch(M, s) + (ch(D, s) - ch(M, s)) * f; }); };
  // Read every source colour first: a replacement must not turn into the source of a later one.
  const TColor src[7] = {c.pixel(1, 15), c.pixel(2, 15), c.pixel(3, 15), c.pixel(67, 15),
                         c.pixel(71, 15), c.pixel(68, 15), c.pixel(69, 15)};
  const TColor dst[7] = {towardWhite(1), towardWhite(2), towardWhite(3), towardDark(0.1),
                         towardDark(0.25), towardDark(0.5), towardDark(1.0)};
  for (int i = 0; i < 7; ++i)
    if (src[i] != static_cast<TColor>(pf::rtl::clNone)) ReplaceBitmapColor(*FTabCtlFace, src[i], dst[i]);
  if (Repaint) {
    UpdateTabLayout();
    invalidate();
  }
}

// Hook for the final tab height: the base keeps the request, while the menu strip subtracts its
// modern cut.
int TKalvTabCtrl32::AdjustTabHeight(int Height) { return Height; }

// Builds a fresh face from the library picture, so fills never pile up on an already coloured one.
// With no image source or picture the present face stays as it is.
void TKalvTabCtrl32::CreateFace() {
  if (!ImageSource) return;
  ui::Bitmap* pic = ImageSource->FacesImg()->FacesGetImage(faceMenuTabCtrl);
  if (!pic || pic->empty()) return;
  FImageBuffer = pic;
  FTabCtlFace = std::make_unique<ui::Bitmap>();
  FTabCtlFace->assign(*pic);
  ui::Canvas& c = FTabCtlFace->canvas();
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(FMisterColor);
  // Fills the connected area that has the corner pixel's colour, which is the background around
  // the tab.
  c.floodFill(0, 0, c.pixel(0, 0), ui::fsSurface);
  c.brush().setColor(FMiddleColor);
  c.floodFill(190, 20, c.pixel(190, 20), ui::fsSurface);
  // Drawn after the two fills so that they cannot recolour it, and aligned to the bottom of the
  // face.
  if (TKalvImage* tab = ImageSource->GetGrafSource() ? ImageSource->GetGrafSource()->FindImage("Tab") : nullptr)
    if (!tab->Picture.empty()) c.draw(0, FTabCtlFace->height() - tab->Picture.height(), *tab->Picture.graphic());
}

void TKalvTabCtrl32::paint() {
  ui::Canvas& c = canvas();
  if (tabIndex() < 0) return;
  const TColor ref = ParentReferenceColor(*this);
  // The strip follows its parent's colour at paint time. The comparison limits the costly rebuild
  // of the face to real changes.
  if (FMisterColor != ref) {
    setColor(ref);
    FMisterColor = ref;
    CreateFace();
  }
  const Rect client = clientRect();
  // The panel starts 4 pixels above the page area. PaintTab passes the same value as its base
  // line, so tabs and panel meet there; the two must change together.
  const int Y = displayRect().top - 4;
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(FMisterColor);
  c.fillRect({0, 0, client.right, Y});
  const TColor edge = MixColor(FMiddleColor, GetTextColorFor(FMiddleColor), 24);
  PaintModernPanel(c, {0, Y, client.right, client.bottom}, FMisterColor, FMiddleColor, edge, -2, mdTopCorners);
  PaintTabs(c, true);
}

// Fits the tab width to the current page count before drawing, except on a menu strip with a
// custom width. The selected tab is left out of the loop and painted last, so it ends up over its
// neighbours.
void TKalvTabCtrl32::PaintTabs(ui::Canvas& c, bool AllowHot) {
  const int w = KalvTabWidthFor(width(), pageCount(), multiLine());
  if (!(IsMenuTab && FCustomTabWidth > 0) && w != tabWidth()) setTabWidth(w);
  const int sel = tabIndex();
  for (int i = 0; i < pageCount(); ++i) {
    auto* p = pages(i);
    if (!p->tabVisible() || i == sel) continue;
    auto* sheet = dynamic_cast<TKalvTabSheet*>(p);
    PaintTab(c, i, false, AllowHot && i == LastFocused, !sheet || sheet->TabEnabled());
  }
  if (sel >= 0 && sel < pageCount() && pages(sel)->tabVisible()) {
    auto* sheet = dynamic_cast<TKalvTabSheet*>(pages(sel));
    PaintTab(c, sel, true, AllowHot && sel == LastFocused, !sheet || sheet->TabEnabled());
  }
}

void TKalvTabCtrl32::PaintTab(ui::Canvas& c, int Index, bool Selected, bool Hot, bool Enabled) {
  if (tabPosition() != ui::tpTop) return;
  DrawModernTab(c, Index, Selected, Hot, Enabled, FMisterColor, FMiddleColor, FTitleFont->color(),
                FTitleFont->color(), displayRect().top - 4, true, 5, 0, 0);
}

void TKalvTabCtrl32::DrawModernTab(ui::Canvas& c, int Index, bool Selected, bool Hot, bool Enabled, TColor Back,
                                   TColor Face, TColor SelCaption, TColor Caption, int BaseLine, bool Edges,
                                   int Lowering, int TopInset, int SideInset) {
  if (Index < 0 || Index >= pageCount()) return;
  // A page index also counts hidden pages, so the page's own tab index is used to find the
  // rectangle.
  Rect R = tabRect(pages(Index)->tabIndex());
  if (R.isEmpty()) return;
  // An inset is applied only if a usable tab remains, at least 8 pixels high here and 16 wide
  // below. A height of 25 with an inset of 15 becomes 10; a height of 22 would leave 7 and stays
  // uncut.
  if (TopInset > 0 && R.height() - TopInset >= 8) R.top += TopInset;
  if (SideInset > 0 && R.width() - SideInset >= 16) {
    // An odd inset puts the extra pixel on the right: 3 takes 1 from the left and 2 from the
    // right.
    R.left += SideInset / 2;
    R.right -= SideInset - SideInset / 2;
  }
  const TColor edge = MixColor(Face, GetTextColorFor(Face), 28);
  PaintModernTab(c, R, BaseLine, Back, Face, edge, Selected, Hot, Enabled, Edges, -5, Lowering);
  c.brush().setStyle(ui::bsClear);
  // Saves the canvas font, with its style cleared, for the restore at the end; the shrinking below
  // would otherwise carry over to later drawing.
  FTmpFont->assign(c.font());
  FTmpFont->setStyle(0);
  c.font().assign(*FTitleFont);
  const int t = !Enabled ? TAB_DISABLED : Hot ? TAB_HOT : TAB_INACTIVE;
  // The caption's contrast is judged against the colour the tab really shows: the face itself when
  // selected, otherwise a blend of strip and face.
  const TColor captionBack = Selected ? Face : MixColor(Back, Face, t);
  // The caption reads on its tab in every mode: the strip's preset colours were chosen for its faces, not for the
  // blend an inactive tab is painted in.
  const TColor captionColor = ReadableOn(Selected ? SelCaption : Caption, captionBack, 4.5);
  Rect tr = R;
  // On a tall tab the caption is centred in the bottom 30 pixels, not in the whole tab.
  tr.top = std::max(R.top, R.bottom - 30);
  // Shrinks the font one unit at a time until a line fits with 2 pixels to spare, or its size
  // reaches 9. Font heights may be negative, so the step goes towards zero: -16 becomes -15.
  while (std::abs(c.font().height()) > 9 && c.textHeight("Ag") > tr.height() - 2)
    c.font().setHeight(c.font().height() + (c.font().height() > 0 ? -1 : 1));
  const unsigned fmt = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE;
  const std::string caption = pages(Index)->caption();
  if (Enabled) {
    c.font().setColor(captionColor);
    // The accelerator letter is text too, and its red is nobody's designed pair with this tab's face.
    DrawAccelText(c, caption, tr, fmt, ReadableOn(FShortcutColor, captionBack, kMinPaintedTextContrast));
  } else {
    DrawTextColored(c, tr, caption, fmt, pf::rtl::clBtnShadow);
  }
  c.font().assign(*FTmpFont);
}

void TKalvTabCtrl32::RepaintTab(int Index) {
  // Only the tab's own rectangle is painted again.
  if (Index < 0 || Index >= pageCount()) return;
  const Rect r = tabRect(pages(Index)->tabIndex());
  // The rectangles add up until the next paint; the menu strip compares them with its clip area to
  // recognise a hot-tracking repaint.
  FPendingTabRepaint = FPendingTabRepaint.unite(r);
  invalidateRect(r);
}

void TKalvTabCtrl32::mouseMove(ui::ShiftState s, int x, int y) {
  if (enabled()) {
    int found = -1;
    for (int i = 0; i < pageCount(); ++i) {
      if (!pages(i)->tabVisible()) continue;
      if (tabRect(pages(i)->tabIndex()).contains({x, y})) {
        found = i;
        break;
      }
    }
    // Acts only on entering another tab. Over an empty part of the strip the last tab stays hot
    // until the mouse leaves the control.
    if (found >= 0 && found != LastFocused) {
      const int old = LastFocused;
      // Set before the repaints because PaintTabs picks the hot tab from this field; both the old
      // and the new rectangle then come out right.
      LastFocused = found;
      if (old >= 0) RepaintTab(old);
      RepaintTab(found);
    }
  }
  ui::PageControl::mouseMove(s, x, y);
}

void TKalvTabCtrl32::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  // In translation mode a right click is used up here. It translates the active page, whichever
  // tab lies under the pointer.
  if (TranslationMode() && b == ui::mbRight) {
    if (activePage()) TranslateControl(activePage());
    return;
  }
  ui::PageControl::mouseDown(b, s, x, y);
}

void TKalvTabCtrl32::mouseUp(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  if (!IsMenuTab && b == ui::mbRight) {
    const TColor c = SelColorDialogGuarded(FMisterColor);
    if (c != FMisterColor) {
      SetMisterColor(c);
      FMiddleColor = LightenColor(FMisterColor, 20);
    }
  }
  ui::PageControl::mouseUp(b, s, x, y);
}

bool TKalvTabCtrl32::canChange() {
  if (!ui::PageControl::canChange()) return false;
  // The change is judged by the page it would select, whether a click, the arrows or Ctrl+Tab asked for it.
  ui::TabSheet* to = changingTo();
  return !to || CanShowTab(to->pageIndex());
}

// While the component is loading, any selection is accepted without looking at the pages' enabled
// flags. Afterwards a null page or a disabled tab is refused.
bool TKalvTabCtrl32::canProgramSelect(ui::TabSheet* p) {
  if (componentState() & pf::rtl::csLoading) return true;
  if (!p) return false;
  return CanShowTab(p->pageIndex());
}

void TKalvTabCtrl32::programSelected() { AddWiz(); }

void TKalvTabCtrl32::pageInserted(ui::TabSheet* p) {
  if (pageCount() == 0) return;
  if (FTabCtlFace) UpdateTabLayout();
  // A page added in the designer becomes the active one at once, but not while loading, when each
  // page read in would take over the selection.
  if ((componentState() & pf::rtl::csDesigning) && !(componentState() & pf::rtl::csLoading)) setActivePage(p);
}

void TKalvTabCtrl32::pageRemoved(ui::TabSheet*) {
  if (!(componentState() & pf::rtl::csDesigning)) return;
  if (FTabCtlFace) UpdateTabLayout();
  if (pageCount() > 0) {
    setActivePageIndex(0);
    invalidate();
  }
}

// Switching the selection off and on again rebuilds the designer's marks at the control's new
// bounds. The form's notice is posted, not sent, so it is handled after the current message has
// finished.
void TKalvTabCtrl32::ReselectForDesigner() {
  if (!(g_DesignMode && g_SingleSelect && fSelectat)) return;
  SetSelectat(false);
  SetSelectat(true);
  if (ui::Form* active = ui::screen().activeForm()) ui::postMessage(active, WM_KALV_DESIGNMOVED);
}

void TKalvTabCtrl32::wndProc(ui::Message& m) {
  switch (m.msg) {
    case ui::WM_NCHITTEST:
      if (g_DesignMode && g_SingleSelect && fSelectat) {
        ResizeHitTest(*this, m);
        return;
      }
      break;
    case ui::WM_SIZE: {
      const int w = ui::getXLParam(m.lParam), h = ui::getYLParam(m.lParam);
      // A hidden control or a zero width or height skips the layout, as there is nothing to fit
      // the tabs to.
      if (showing() && w != 0 && h != 0) UpdateTabLayout();
      ui::PageControl::wndProc(m);
      ReselectForDesigner();
      return;
    }
    case ui::WM_WINDOWPOSCHANGED:
      ui::PageControl::wndProc(m);
      ReselectForDesigner();
      return;
    case ui::CM_MOUSELEAVE:
      // The index is still needed to find the rectangle, so it is cleared only afterwards; the tab
      // is then painted without its hot look.
      if (LastFocused >= 0) RepaintTab(LastFocused);
      LastFocused = -1;
      break;
    default:
      break;
  }
  ui::PageControl::wndProc(m);
}

// Adds the page change to the recorder's script. Nothing is written while loading or before the
// owning title form is visible and activated, so selections made during start-up stay out.
void TKalvTabCtrl32::AddWiz() {
  if (FaraAddWiz || (componentState() & pf::rtl::csLoading)) return;
  if (auto* f = dynamic_cast<TKalvTitleForm*>(owner()); f && (!f->visible() || !f->Activated)) return;
  if (!g_Recording || !g_RecorderLines) return;
  if (RecorderFormName(this).empty()) return;
  const std::string caption = WithoutAmpsAndHashes(activePage() ? activePage()->caption() : hint());
  // For a control named Tabs on page 2 captioned "&Sales", the line ends in Tabs', '2', 'Sales');
  // and a trailing comment. The prefix from RecorderExecuteForm has to supply the opening quote.
  g_RecorderLines->add(RecorderExecuteForm(this) + name() + "', '" + std::to_string(activePageIndex()) + "', '" +
                       caption + "'); //ActivePageIndex");
}

// ---- TKalvMenuTabCtrl32 ------------------------------------------------------------------------------------------

TKalvMenuTabCtrl32::TKalvMenuTabCtrl32(pf::rtl::Component* AOwner) : TKalvTabCtrl32(AOwner) {
  // An empty placeholder until CreateFace runs; ApplyModernSize tests for it and leaves the layout
  // out.
  FTabCtlFace = std::make_unique<ui::Bitmap>();
  if (auto* w = dynamic_cast<TKalvMainWnd*>(AOwner)) FTipTab = static_cast<int>(w->Kind());
  // The main window's look refresh reaches its strips through this hook.
  if (auto& size = MainWndEnvironment().ApplyModernSize; !size)
    size = [](pf::rtl::Component* C) {
      if (auto* strip = dynamic_cast<TKalvMenuTabCtrl32*>(C)) strip->ApplyModernSize();
    };
  setAlign(ui::alTop);
  IsMenuTab = true;
}

bool TKalvMenuTabCtrl32::OwnerIsMainWnd() const { return dynamic_cast<TKalvMainWnd*>(owner()) != nullptr; }

void TKalvMenuTabCtrl32::SetTipTab(int v) {
  FTipTab = v;
  CreateFace();
  invalidate();
}

// Zero means the classic size is kept: before both classic heights are known, in the designer, and
// on any owner other than the main window.
int TKalvMenuTabCtrl32::ModernCut() const {
  if (FClassicHeight <= 0 || FClassicTab <= 0 || (componentState() & pf::rtl::csDesigning) || !OwnerIsMainWnd())
    return 0;
  return KalvMenuModernCut(FClassicTab, Ppi);
}

// Takes the tallest menu bar over all pages, hidden ones included, so the strip need not change
// height when another page is shown.
int TKalvMenuTabCtrl32::MenuBarRoom() const {
  int room = 0;
  for (int i = 0; i < pageCount(); ++i)
    for (ui::Control* c : pages(i)->controlList())
      if (auto* bar = dynamic_cast<TKalvActionMainMenuBar*>(c)) room = std::max(room, bar->height());
  return room;
}

int TKalvMenuTabCtrl32::KeepMenuBarRoom(int Height) const {
  const int room = MenuBarRoom();
  if (room <= 0 || !OwnerIsMainWnd()) return Height;
  // What the control takes besides its page area (tabs, insets, border) stays; the page area fits the bar.
  const int around = std::max(tabHeight(), height() - displayRect().height());
  return std::max(Height, around + room);
}

int TKalvMenuTabCtrl32::ModernTopInset() const { return OwnerIsMainWnd() ? MulDiv(15, Ppi, 96) : 0; }

// Scaled with the screen: 2 pixels at 96 dpi, 3 at 120 dpi.
int TKalvMenuTabCtrl32::ModernSideInset() const { return OwnerIsMainWnd() ? MulDiv(2, Ppi, 96) : 0; }

// The menu strip's colours come from the design scheme in CreateFace, so the tint from the middle
// colour is switched off.
void TKalvMenuTabCtrl32::TintFace(bool) {}

// Records the uncut height, from which ModernCut works. If the cut has changed, the whole control
// is resized to match. At 96 dpi a height of 80 comes back as 45 on the main window.
int TKalvMenuTabCtrl32::AdjustTabHeight(int Height) {
  FClassicTab = Height;
  if (!FSizing && ModernCut() != FAppliedCut) ApplyModernSize();
  return Height - ModernCut();
}

void TKalvMenuTabCtrl32::ApplyModernSize() {
  if (FSizing || FClassicHeight < 1 || (componentState() & pf::rtl::csDesigning)) return;
  // Without this flag UpdateTabLayout would come back here through AdjustTabHeight, and setBounds
  // would take a cut height for a new classic one.
  FSizing = true;
  try {
    if (FTabCtlFace && !FTabCtlFace->empty()) UpdateTabLayout();
    // Read after the layout, which has just refreshed the classic tab height the cut depends on.
    FAppliedCut = ModernCut();
    TKalvTabCtrl32::setBounds(left(), top(), width(), KeepMenuBarRoom(FClassicHeight - FAppliedCut));
  } catch (...) {
    // A flag left set would block every later ApplyModernSize and make setBounds stop recording
    // classic heights.
    FSizing = false;
    throw;
  }
  FSizing = false;
  invalidate();
}

// A new height from outside is taken as a classic one: 100 with a cut of 35 gives 65, or more if a
// menu bar needs it. Passing the current height leaves the classic height alone, so moves and
// width changes do not cut twice.
void TKalvMenuTabCtrl32::setBounds(int l, int t, int w, int h) {
  if (!FSizing && !(componentState() & pf::rtl::csLoading) && h != height()) {
    FClassicHeight = h;
    FAppliedCut = ModernCut();
    h = KeepMenuBarRoom(h - FAppliedCut);
  }
  TKalvTabCtrl32::setBounds(l, t, w, h);
}

void TKalvMenuTabCtrl32::loaded() {
  TKalvTabCtrl32::loaded();
  // The height read from the form is uncut, as setBounds does not reduce it while loading;
  // createWnd applies the cut.
  FClassicHeight = height();
}

void TKalvMenuTabCtrl32::createWnd() {
  TKalvTabCtrl32::createWnd();
  ApplyModernSize();
}

void TKalvMenuTabCtrl32::ChangeScale(int M, int D) {
  // Lets the already cut bounds through setBounds unchanged. The classic height is scaled
  // separately below, and the cut is then worked out afresh from it.
  FSizing = true;
  setBounds(MulDiv(left(), M, D), MulDiv(top(), M, D), MulDiv(width(), M, D), MulDiv(height(), M, D));
  FSizing = false;
  if (FClassicHeight > 0) FClassicHeight = MulDiv(FClassicHeight, M, D);
  if (handleAllocated()) ApplyModernSize();
}

void TKalvMenuTabCtrl32::CreateFace() {
  if (!ImageSource) return;
  ui::Bitmap* pic = ImageSource->FacesImg()->FacesGetImage(FTipTab == 0 ? faceMenuTabCtrl : faceMenuTabCtrlL);
  if (!pic || pic->empty()) return;
  FImageBuffer = pic;
  FTabCtlFace = std::make_unique<ui::Bitmap>();
  FTabCtlFace->assign(*pic);
  // Without a scheme the picture keeps its own colours.
  TDesignObj* D = SchemeOf(FTipTab);
  ui::Canvas& c = FTabCtlFace->canvas();
  c.brush().setStyle(ui::bsSolid);
  if (D) {
    c.brush().setColor(D->StartTabInactivColor);
    c.floodFill(0, 0, c.pixel(0, 0), ui::fsSurface);
    c.brush().setColor(D->StartTabColor);
    c.floodFill(190, 20, c.pixel(190, 20), ui::fsSurface);
  }
  if (TKalvImage* tab = ImageSource->GetGrafSource() ? ImageSource->GetGrafSource()->FindImage("Tab") : nullptr)
    if (!tab->Picture.empty()) c.draw(0, FTabCtlFace->height() - tab->Picture.height(), *tab->Picture.graphic());
}

void TKalvMenuTabCtrl32::paint() {
  if (tabIndex() < 0) return;
  ui::Canvas& c = canvas();
  const Rect C = c.clipRect().isEmpty() ? clientRect() : c.clipRect();
  // The line between strip and page colour; PaintTab uses the same tabHeight() + 2 as its base
  // line, so both must stay equal.
  const int H = tabHeight() + 2;
  TDesignObj* D = SchemeOf(FTipTab);
  const TColor back = D ? D->StartTabInactivColor : FMisterColor;
  const TColor face = D ? D->StartTabColor : FMiddleColor;
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(back);
  c.fillRect({C.left, C.top, C.right, H});
  c.brush().setColor(face);
  c.fillRect({C.left, H, C.right, C.bottom});
  // The strip's tabs are never painted hot by a full paint; the repaint of hot tracking paints the hot tab hot.
  const bool tracking = FPendingTabRepaint.contains(C);
  FPendingTabRepaint = {};
  PaintTabs(c, tracking);
}

void TKalvMenuTabCtrl32::PaintTab(ui::Canvas& c, int Index, bool Selected, bool Hot, bool Enabled) {
  TDesignObj* D = SchemeOf(FTipTab);
  const TColor back = D ? D->StartTabInactivColor : FMisterColor;
  const TColor face = D ? D->StartTabColor : FMiddleColor;
  const TColor sel = D ? D->TabFontColor : TitleFont().color();
  const TColor other = D ? D->TabInactivFontColor : TitleFont().color();
  DrawModernTab(c, Index, Selected, Hot, Enabled, back, face, sel, other, tabHeight() + 2, false, 0, ModernTopInset(),
                ModernSideInset());
}

// Dresses a menu bar in the scheme of its own Kind, and leaves it untouched when there is none. A
// font size of 0 keeps the present size.
void MakeNice(TKalvActionMainMenuBar& ActionBar, ui::FontStyles FStyle) {
  TDesignObj* D = SchemeOf(static_cast<int>(ActionBar.Kind));
  if (!D) return;
  ActionBar.font().setName(D->MainMenuFontName);
  if (D->MainMenuFontSIZE > 0) ActionBar.font().setSize(D->MainMenuFontSIZE);
  ActionBar.font().setStyle(FStyle);
  auto& map = ActionBar.colorMap();
  map.color = D->EndTabColor;
  ActionBar.setColor(D->EndTabColor);
  ActionBar.OldColor = D->EndTabColor;
  map.fontColor = D->MainMenuFontColor;
  ActionBar.font().setColor(D->MainMenuFontColor);
  map.menuColor = D->EndTabColor;
  map.disabledFontShadow = D->SubMenuColor;
  map.selectedFontColor = D->SubMenuSelFontColor;
  map.selectedColor = D->SubMenuSelColor;
  // Comes last, once the font and the colour map are complete.
  ActionBar.rebuild();
}

void ApplyMenuStripDesign(TKalvMenuTabCtrl32& Strip) {
  TDesignObj* D = SchemeOf(Strip.TipTab());
  Strip.CreateFace();
  Strip.setHeight(80);
  // Without a scheme only the face and the height have been renewed; fonts, colours and menu bars
  // stay as they were.
  if (!D) return;
  Strip.TitleFont().setColor(D->TabFontColor);
  if (!D->TabFontNAME.empty()) Strip.font().setName(D->TabFontNAME);
  if (D->TabFontSIZE > 0) {
    Strip.font().setSize(D->TabFontSIZE);
    Strip.TitleFont().setSize(D->TabFontSIZE);
  }
  Strip.font().setColor(D->MainMenuFontColor);
  Strip.TitleFont().setStyle(D->TabFontBOLD != 0 ? ui::FontStyles{ui::fsBold} : ui::FontStyles{0});
  for (int i = 0; i < Strip.pageCount(); ++i) {
    ui::TabSheet* page = Strip.pages(i);
    // Menu bars on hidden pages are passed over and keep their look until this runs again with the
    // page visible.
    if (!page->tabVisible()) continue;
    for (int k = 0; k < page->controlCount(); ++k)
      if (auto* bar = dynamic_cast<TKalvActionMainMenuBar*>(page->controls(k)))
        MakeNice(*bar, D->MainMenuFontBold != 0 ? ui::FontStyles{ui::fsBold} : ui::FontStyles{0});
  }
  // Runs after CreateFace and the font changes, because it works from the new face and passes its
  // colour on to the pages.
  Strip.UpdateTabLayout();
}

// ---------------------------------------------------------------------------------------------------------------
// Registration: the designer reads and writes the middle colour by name.

namespace {
// The initialiser runs once at program start, before any form is read. The standard classes are
// registered first because both classes here name one as their parent. A stored MiddleColor goes
// through the setter, so reading it also rebuilds the face.
const bool g_TabCtrl32Registered = [] {
  pf::ui::registerStandardClasses();
  PF_CLASS(TKalvTabSheet, ui::TabSheet);
  PF_CLASS(TKalvTabCtrl32, ui::PageControl)
      .prop("MiddleColor", pf::rtl::PropKind::Color, &TKalvTabCtrl32::MiddleColor, &TKalvTabCtrl32::SetMiddleColor);
  return true;
}();
}  // namespace

}  // namespace kvz
