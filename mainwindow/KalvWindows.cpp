/*
 * Runs a borderless main window that paints its own title band with logo, firm and month
 * selectors, module switch and system buttons. CreateWindowState builds the items, and
 * FinishCreate completes the window once its kind and size are known. WMNCHitTest marks the item
 * under the pointer and answers with its code, WMSetCursor turns a press and release into
 * RunTitleAction, and PaintTitleFrame draws the items with the values SetSiglaImage took from the
 * preset of the window's kind. The rest handles child forms, the docked menu tree, theme choice,
 * translation and pending notices, reaching other modules through the optional hooks of
 * MainWndEnvironment.
 */
#include "mainwindow/KalvWindows.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <fstream>
#include <sstream>
#include <utility>

#include "data/KalvDBCtrl32Global.h"
#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "forms/KalvMessage.h"
#include "forms/KalvPanels.h"
#include "mainwindow/KalvGraphTools.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvTourGuide.h"
#include "mainwindow/AutoClose.h"
#include "pf/os/folder_handle.h"
#include "pf/os/folders.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/files.h"
#include "pf/rtl/inifile.h"
#include "pf/rtl/strings.h"
#include "pf/ui/actions.h"
#include "pf/ui/comctrls.h"
#include "pf/ui/graphics.h"
#include "pf/ui/menus.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/messages.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/KalvPersistent.h"
#include "services/KalvTranslate.h"
#include "services/OptiuniVizualizare.h"
#include "services/Texte.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

using pf::rtl::Point;
using pf::rtl::Rect;
namespace ui = pf::ui;

namespace {

// Unit constants: the small-screen values replace them in the constructor.
struct TitleLayout {
  int labelSpaceFirma = 35, labelSpaceLuna = 65;
  // Pixels. The items stand in a row from the logo, so a change to one gap or width shifts those
  // to its right.
  int gapAfterLogo = 5, gapFirmaLuna = 15, gapLunaButtons = 2;
  int widthFirma = 285, widthLuna = 240, comboHeight = 28;
};
// Shared by all main windows; CreateWindowState resets it before applying the small-screen values.
TitleLayout g_Layout;

// A screen 1024 wide counts as small, one 1025 wide does not.
bool IsSmallScreen() { return ui::screen().width() < 1025; }

TDesignObj* PresetOf(TKalvModuleKind k) {
  const auto i = static_cast<std::size_t>(k);
  // A kind beyond the list has no preset, so callers must be ready for null.
  return i < DesignObjs.size() ? DesignObjs[i] : nullptr;
}

std::string MlText(const TmlText TMLCtrl32::*item, const char* fallback) {
  // The item comes as a pointer to member, so it can be named even while the language table does
  // not exist; the fallback serves until then.
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}

}  // namespace

void RegisterKalvMainWnd() {
  // Each main window under construction calls this, but the class may be registered just once.
  static bool done = false;
  if (done) return;
  done = true;
  using pf::rtl::PropKind;
  // The getter and setter cast between list position and enum value, so the names must stand in
  // the order of TKalvModuleKind.
  PF_CLASS(TKalvMainWnd, ui::Form)
      .enumProp("Kind", {"mDate", "mListe", "mDocument", "mService", "mRetail", "mRestaurant"},
                [](const TKalvMainWnd& w) { return static_cast<int>(w.Kind()); },
                [](TKalvMainWnd& w, int v) { w.SetKind(static_cast<TKalvModuleKind>(v)); })
      .prop("TitleBarHeight", PropKind::Integer, [](const TKalvMainWnd& w) { return w.TitleBarHeight(); },
            [](TKalvMainWnd& w, int v) { w.SetTitleBarHeight(v); })
      .prop("MarginWidth", PropKind::Integer, [](const TKalvMainWnd& w) { return w.MarginWidth(); },
            [](TKalvMainWnd& w, int v) { w.SetMarginWidth(v); })
      .prop("SiglaPoz", PropKind::Integer, [](const TKalvMainWnd& w) { return w.SiglaPoz(); },
            [](TKalvMainWnd& w, int v) { w.SetSiglaPoz(v); })
      .prop("ActiveTitleColor", PropKind::Color, [](const TKalvMainWnd& w) { return w.ActiveTitleColor(); },
            [](TKalvMainWnd& w, TColor v) { w.SetActiveTitleColor(v); })
      .prop("InactiveTitleColor", PropKind::Color, [](const TKalvMainWnd& w) { return w.InactiveTitleColor(); },
            [](TKalvMainWnd& w, TColor v) { w.SetInactiveTitleColor(v); });
}

TMainWndEnvironment& MainWndEnvironment() {
  // Created on first use and shared by all windows. Its hooks may be empty, so test each before
  // calling it.
  static TMainWndEnvironment env;
  return env;
}

// ---- title-bar items ------------------------------------------------------------------------------------------------

TKalvTitleBarCombo::TKalvTitleBarCombo(TKalvMainWnd* Parent) : FParent(Parent) {}

Rect TKalvTitleBarCombo::ChevronRect() const {
  // The box is 20 high and centred 4 pixels below the middle of the item, matching the text that
  // Draw starts 8 lower: for an item from 2 to 30 the middle is 20 and the box runs from 10 to 30.
  const int mid = (FRect.top + FRect.bottom + 8) / 2;
  return {FRect.left, mid - 10, FRect.left + FArrowWidth, mid + 10};
}

void TKalvTitleBarCombo::DrawArrow(ui::Canvas& cs) {
  DrawTitleChevron(cs, ChevronRect(), FParent->BckColor, FActive ? FParent->FLSelColor : FParent->FLColor, 1);
  cs.font().setName(FParent->ModuleFontName);
  cs.font().setSize(FParent->ModuleFontSize);
}

void TKalvTitleBarCombo::Draw(ui::Canvas& cs) {
  cs.brush().setStyle(ui::bsSolid);
  cs.brush().setColor(FParent->BckColor);
  cs.fillRect(FRect);
  cs.font().setName(FParent->FLFontName);
  cs.font().setSize(FParent->FLFontSize);
  cs.font().setStyle(FParent->FLBold == 1 ? ui::FontStyles(ui::fsBold) : ui::FontStyles(0));
  pf::rtl::Rect tr = FRect;
  tr.top += 8;
  tr.left += FArrowWidth + 6;
  // Measured after the font is set, because the width decides where the value after the label
  // begins.
  FLabelSpace = cs.textWidth(FInactiveLabel);
  // The presets' label greys were picked for the band's classic face; on every face they must still read.
  const TColor fc = ReadableOn(FActive ? FParent->FLSelColor : FParent->FLColor, FParent->BckColor, 4.5);
  cs.brush().setStyle(ui::bsClear);
  // An item no wider than its arrow gets no text: with both at 40 the text would start at 46, past
  // the right edge.
  if (tr.left < tr.right) {
    DrawTextColored(cs, tr, FInactiveLabel, ui::DT_SINGLELINE | ui::DT_VCENTER, fc);
    // The value starts FTextSpace after the measured label, so a longer translated label pushes it
    // to the right.
    pf::rtl::Rect ar{tr.left + FTextSpace + FLabelSpace, tr.top, FRect.right, tr.bottom};
    if (ar.left < ar.right) DrawTextColored(cs, ar, FActiveLabel, ui::DT_SINGLELINE | ui::DT_VCENTER, fc);
  }
  cs.brush().setStyle(ui::bsSolid);
  DrawArrow(cs);
}

TKalvTitleBarComboBtn::TKalvTitleBarComboBtn(TKalvMainWnd* Parent) : TKalvTitleBarCombo(Parent) {
  FArrowHeight = 28;
  // PlaceItems takes this width for the whole item, so the item is just its chevron.
  FArrowWidth = 40;
  FLeftMargin = 4;
  FRightMargin = 5;
}

void TKalvTitleBarComboBtn::DrawArrow(ui::Canvas& cs) {
  // A true direction gives the chevron pointing left, for the previous month, and false the one
  // pointing right.
  DrawTitleChevron(cs, ChevronRect(), FParent->BckColor, GetTextColorFor(FParent->BckColor), FDirection ? 2 : 3);
  cs.font().setName(FParent->ModuleFontName);
  cs.font().setSize(FParent->ModuleFontSize);
}

TKalvTitleBarArrow::TKalvTitleBarArrow(TKalvMainWnd* Parent, int aTip) : FParent(Parent), FTip(aTip) {}

TKalvTitleBarSys::TKalvTitleBarSys(TKalvMainWnd* Parent, int aTip) : TKalvTitleBarArrow(Parent, aTip) {
  FHeight = 26;
  // PlaceItems lines the buttons up by these widths, so a change here moves every button further
  // left as well.
  FWidth = aTip == 1 ? 40 : aTip == 2 ? 30 : 32;
}

void TKalvTitleBarSys::Draw(ui::Canvas& cs) {
  const TColor back = FParent->TitleItemBackColor();
  DrawSysGlyph(cs, WindowRect(), FTip, FActive, back, GetTextColorFor(back));
}

TKalvTitleBarModule::TKalvTitleBarModule(TKalvMainWnd* Parent) : TKalvTitleBarArrow(Parent, 0) {
  FWidth = 110;
  FHeight = 26;
}

void TKalvTitleBarModule::Draw(ui::Canvas& cs) {
  TDesignObj* scheme = PresetOf(FParent->Kind());
  const TColor fontColor = scheme ? scheme->ModulFontColor : 0;
  const TColor selColor = scheme ? scheme->ModulSelFontColor : 0;
  const TColor back = FParent->TitleItemBackColor();
  cs.font().setName(FParent->ModuleFontName);
  cs.font().setSize(FParent->ModuleFontSize);
  const Rect r1 = WindowRect();
  cs.brush().setStyle(ui::bsSolid);
  cs.brush().setColor(back);
  cs.fillRect(r1);
  // The switch is tinted with the module colour: 24 per cent under the pointer, 9 otherwise. The
  // text is then checked against this face, not against the band.
  const TColor face = MixColor(back, fontColor, FActive ? 24 : 9);
  PaintModernButtonFace(cs, r1, back, face, 0, false, 0, 7, false);
  cs.brush().setStyle(ui::bsClear);
  cs.font().setStyle(0);
  DrawTextColored(cs, r1, FLabelSpre, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_CENTER,
                  ReadableOn(FActive ? selColor : fontColor, face, 4.5));
  // DrawFix sets fonts and brushes of its own, so the switch must be finished before it.
  DrawFix(cs);
  cs.brush().setStyle(ui::bsSolid);
}

void TKalvTitleBarModule::DrawFix(ui::Canvas& cs) {
  TDesignObj* scheme = PresetOf(FParent->Kind());
  const TColor fontColor = scheme ? scheme->ModulFontColor : 0;
  const TColor back = FParent->TitleItemBackColor();
  // The module's name stands one item width left of the switch: in a window 1000 wide with
  // FRelRight 114 and FWidth 110 it runs from 666 to 776.
  const Rect r2{WindowWidth - FRelRight - 2 * FWidth, FTop, WindowWidth - FRelRight - FWidth, FTop + FHeight};
  cs.font().setName(FParent->ModuleFontName);
  cs.font().setSize(FParent->ModuleFontSize);
  cs.brush().setStyle(ui::bsSolid);
  cs.brush().setColor(back);
  cs.fillRect(r2);
  PaintModernButtonFace(cs, r2, back, fontColor, 0, false, 0, 7, false);
  cs.brush().setStyle(ui::bsClear);
  cs.font().setStyle(ui::fsBold);
  // The module's own name is white on the module colour's face, unless that face is too light for white.
  DrawTextColored(cs, {r2.left + 1, FTop, r2.right, r2.bottom}, FLabel,
                  ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_CENTER, ReadableOn(0xFFFFFF, fontColor, 4.5));
  // The bold style is taken off again so that it does not pass to what is drawn next on the same
  // canvas.
  cs.font().setStyle(0);
}

void DrawTitleChevron(ui::Canvas& cs, const Rect& r, TColor Back, TColor Color, int Kind) {
  if (r.width() < 6 || r.height() < 6) return;
  // The surface starts filled with Back and is copied whole, so Back must be the colour already
  // lying under the rectangle.
  TMdSurface s(r.width(), r.height(), Back);
  const double cx = r.width() / 2.0, cy = r.height() / 2.0;
  // In a box 20 wide the x values are 12, 8 and 12, which puts the point on the left. Kind 3
  // mirrors it and any other kind points down.
  if (Kind == 2) s.Line({cx + 2, cx - 2, cx + 2}, {cy - 3.6, cy, cy + 3.6}, Color, 1.5);
  else if (Kind == 3) s.Line({cx - 2, cx + 2, cx - 2}, {cy - 3.6, cy, cy + 3.6}, Color, 1.5);
  else s.Line({cx - 3.6, cx, cx + 3.6}, {cy - 2, cy + 2, cy - 2}, Color, 1.5);
  CommitSurface(s, cs, r.left, r.top);
}

void DrawSysGlyph(ui::Canvas& cs, const Rect& r, int Kind, bool Hot, TColor Back, TColor Glyph) {
  if (r.width() < 8 || r.height() < 8) return;
  const int w = r.width(), h = r.height();
  TMdSurface s(w, h, Back);
  TColor glyph = Glyph;
  if (Hot) {
    TColor plate = MixColor(Back, Glyph, 14);
    // The close button has a fixed plate with a white glyph; the others use a 14 per cent mix of
    // glyph and band colour.
    if (Kind == 1) {
      plate = 0x1C2BC4;
      glyph = 0xFFFFFF;
    }
    s.Fill(Rect(2, 1, w - 2, h - 1), 5, mdAllCorners, plate);
  }
  const double cx = w / 2.0, cy = h / 2.0, d = 4.5, pen = 1.2;
  switch (Kind) {
    case 1:
      s.Line({cx - d, cx + d}, {cy - d, cy + d}, glyph, pen);
      s.Line({cx + d, cx - d}, {cy - d, cy + d}, glyph, pen);
      break;
    case 2:
      // The fifth point repeats the first to close the square.
      s.Line({cx - d, cx + d, cx + d, cx - d, cx - d}, {cy - d, cy - d, cy + d, cy + d, cy - d}, glyph, pen);
      break;
    default:
      s.Line({cx - d, cx + d}, {cy + 0.5, cy + 0.5}, glyph, pen);
      break;
  }
  CommitSurface(s, cs, r.left, r.top);
}

// ---- construction ---------------------------------------------------------------------------------------------------

TKalvMainWnd::TKalvMainWnd(pf::rtl::Component* AOwner) : ui::Form(AOwner) { CreateWindowState(); }

// The kind is known only after CreateWindowState has worked with the default one, so FinishCreate
// must follow to fetch the labels, logo and colours of AKind.
TKalvMainWnd::TKalvMainWnd(pf::rtl::Component* AOwner, TKalvModuleKind AKind) : ui::Form(AOwner) {
  CreateWindowState();
  FKind = AKind;
  // A window built in code has no description to read: it takes the values a description read would leave.
  FMinTopChild = 0;
  FMinLeftChild = 0;
  FMaxRightChild = width();
  FMaxBottomChild = height();
  FMarginWidth = 1;
  FTitleBarHeight = 46;
  FinishCreate();
}

void TKalvMainWnd::CreateWindowState() {
  RegisterKalvMainWnd();
  setScaled(false);
  setBorderStyle(ui::bsNone);
  ppi = 1.0;
  // With ppi at 1.0 each size from 1 to 50 maps to itself.
  for (int n = 1; n <= 50; ++n) g_PixelSizes[n] = n;
  // Adds this window to the list behind the shared key hook; the destructor must take it off
  // again.
  ShortcutFilterInstall(this);
  InstallLastActionWriter();
  SetMainWndBackgroundAt([](const ui::Control* w, int y, TColor& colour) {
    auto* mw = dynamic_cast<const TKalvMainWnd*>(w);
    // False tells the caller that the control is no main window; the colour is then left
    // untouched.
    if (!mw) return false;
    colour = mw->BackgroundAt(y);
    return true;
  });
  // A see-through panel lying directly on a main window paints that window's gradient instead of a screen copy.
  TKalvTransparentPanel::SetMainWndProbe([](ui::WinControl* parent) {
    TKalvTransparentPanel::TMainWndInfo info;
    auto* mw = dynamic_cast<TKalvMainWnd*>(parent);
    if (!mw) return info;
    info.IsMainWnd = true;
    info.Kind = static_cast<int>(mw->Kind());
    if (TDesignObj* p = PresetOf(mw->Kind())) {
      info.StartBk = p->StartBkColor;
      info.EndBk = p->EndBkColor;
    } else {
      // Without a preset both ends are the window's colour, which gives a flat background.
      info.StartBk = info.EndBk = mw->color();
    }
    return info;
  });

  // Owned by the application so that actions still pointing at it stay valid; the window only unhooks its handler.
  pf::rtl::Component* actionOwner = ui::Application::exists() ? static_cast<pf::rtl::Component*>(&ui::application())
                                                                : static_cast<pf::rtl::Component*>(this);
  NullAction = new ui::Action(actionOwner);
  NullAction->setTag(-1);
  NullAction->setCaption("...?...");
  NullAction->onExecute = [this](pf::rtl::Component* Sender) { NothingExecute(Sender); };
  // The application may delete the action first; the notice lets notification() clear the pointer.
  if (actionOwner != this) freeNotification(NullAction);

  TDesignObj* preset = PresetOf(FKind);
  BckColor = TranslationMode() ? 0x8080FF : (preset ? preset->StartTabInactivColor : 0);
  SysColor = preset ? preset->StartTabInactivColor : 0;
  K_ChildrenLeft = 0;
  K_ChildrenIndent = 20;
  FCurrentChild = nullptr;
  // The list refers to the forms without owning them: taking one out does not delete it.
  FChilds = std::make_unique<std::vector<ui::Form*>>();
  FWhatToNCPaint = tpAll;
  LBUTTONDOWN = false;
  FActive = false;
  FMarginWidth = SystemFrameMargin;
  FTitleBarHeight = 46;
  FSiglaPoz = 0;
  // The logo comes before PlaceItems, which starts the row of items at the logo's right edge.
  InitializareSigla();
  FMarginColor.assign(FMarginWidth + 1, 0x0000FF);

  // Back to the wide values first, so that nothing stays from a window built before.
  g_Layout = TitleLayout{};
  if (IsSmallScreen()) {
    g_Layout.labelSpaceFirma = 5;
    g_Layout.labelSpaceLuna = 5;
    g_Layout.gapAfterLogo = 10;
    g_Layout.gapFirmaLuna = 10;
    g_Layout.widthFirma = 150;
    g_Layout.widthLuna = 250;
  }
  const std::string big = ReadIniBesideExe("BigFont", "Size", "9", "Defaults.Ini");
  try {
    std::size_t used = 0;
    // The text must be exactly a number equal to 10. "10pt" parses as 10 but uses two of its four
    // characters and is ignored, as is text that makes stoi throw.
    if (std::stoi(big, &used) == 10 && used == big.size()) g_BigFontSize = 10;
  } catch (...) {
  }

  FFirmaCB = std::make_unique<TKalvTitleBarCombo>(this);
  FLunaCB = std::make_unique<TKalvTitleBarCombo>(this);
  FLunaPrevCB = std::make_unique<TKalvTitleBarComboBtn>(this);
  FLunaNextCB = std::make_unique<TKalvTitleBarComboBtn>(this);
  FCloseBtn = std::make_unique<TKalvTitleBarSys>(this, 1);
  FMaximizeBtn = std::make_unique<TKalvTitleBarSys>(this, 2);
  FMinimizeBtn = std::make_unique<TKalvTitleBarSys>(this, 3);
  FModulCB = std::make_unique<TKalvTitleBarModule>(this);
  // Needs the eight items created just above and the logo width.
  PlaceItems();

  FActiveTitleColor = 0xFF9933;
  FInactiveTitleColor = 0xDBCDBF;
  FBotoane = std::make_unique<TKalvButtonList>();
  SetSiglaImage();
}

void TKalvMainWnd::PlaceItems() {
  const int M = FMarginWidth;
  const int L = LeftLogoWidth();
  // Items are 28 high: with a margin of 1 they run from 2 to 30.
  const int top = M + 1, bottom = M + 29;
  // With a logo 100 wide on a large screen the firm runs from 105 to 390, the month from 405 to
  // 645, and the two arrows from 647 to 687 and from 689 to 729.
  FFirmaCB->SetRect({L + g_Layout.gapAfterLogo, top, L + g_Layout.gapAfterLogo + g_Layout.widthFirma, bottom});
  FFirmaCB->SetActiveLabel("?");
  FFirmaCB->SetInactiveLabel(IsSmallScreen() ? "F:" : MlText(&TMLCtrl32::mlFirma, "Firma: "));
  const int lunaLeft = FFirmaCB->Rect().right + g_Layout.gapFirmaLuna;
  FLunaCB->SetRect({lunaLeft, top, lunaLeft + g_Layout.widthLuna, bottom});
  FLunaCB->SetActiveLabel("?");
  FLunaCB->SetInactiveLabel(IsSmallScreen() ? "LL:" : MlText(&TMLCtrl32::mlLunaLucru, "Luna lucru: "));
  const int prevLeft = FLunaCB->Rect().right + g_Layout.gapLunaButtons;
  FLunaPrevCB->SetRect({prevLeft, top, prevLeft + FLunaPrevCB->ArrowWidth(), bottom});
  FLunaPrevCB->SetDirection(true);
  const int nextLeft = FLunaPrevCB->Rect().right + 2;
  FLunaNextCB->SetRect({nextLeft, top, nextLeft + FLunaNextCB->ArrowWidth(), bottom});
  FLunaNextCB->SetDirection(false);
  // The right-hand items store their distance from the right edge, so a resize needs no new
  // placing. With a margin of 1 the distances are 2 for close, 42 for maximize, 72 for minimize
  // and 114 for the module switch.
  FCloseBtn->SetRelRight(M + 1);
  FCloseBtn->SetTop(top);
  FMaximizeBtn->SetDirection(false);
  FMaximizeBtn->SetRelRight(FCloseBtn->RelRight() + FCloseBtn->Width());
  FMaximizeBtn->SetTop(top);
  FMinimizeBtn->SetDirection(true);
  FMinimizeBtn->SetRelRight(FMaximizeBtn->RelRight() + FMaximizeBtn->Width());
  FMinimizeBtn->SetTop(top);
  FModulCB->SetRelRight(FMinimizeBtn->RelRight() + FMinimizeBtn->Width() + 10);
  FModulCB->SetTop(top);
}

void TKalvMainWnd::loaded() {
  // The base call comes first, as the final size is needed for the child limits below.
  ui::Form::loaded();
  FMinTopChild = 0;
  FMinLeftChild = 0;
  FMaxRightChild = width();
  FMaxBottomChild = height();
  // These two values replace whatever the description held for them.
  FMarginWidth = 1;
  FTitleBarHeight = 46;
  FinishCreate();
}

void TKalvMainWnd::FinishCreate() {
  SetModuleLabels();
  SetSiglaImage();
  // The tests below look at the pointers as this call leaves them, so it cannot move down.
  InitVariables();
  if (LabelUsers && !LabelUsers->onDblClick) {
    // The users label shows its full text on a double click unless the descendant handles it.
    LabelUsers->onDblClick = [this](pf::rtl::Component*) {
      // In the version viewer once the dialogs are installed, else through the message routine.
      if (g_DataServices.ShowInfoVer)
        g_DataServices.ShowInfoVer(LabelUsers->caption(), "Utilizatori activi", "", 0, 99);
      else
        ShowKalvMessage(LabelUsers->caption(), "Utilizatori activi", mtInformation, mbOKOnly, mbOK);
    };
  }
  // Child forms start below the button bar. On the left a tree docked in this window counts before
  // the narrow button bar.
  if (PSpeedBtns) FMinTopChild = PSpeedBtns->top() + PSpeedBtns->height();
  if (MenuTreeHolder && MenuTreeHolder->PMenuTree() && MenuTreeHolder->PMenuTree()->parent() == this)
    FMinLeftChild = MenuTreeHolder->PMenuTree()->left() + MenuTreeHolder->PMenuTree()->width();
  else if (PSpeedLeftBtns)
    FMinLeftChild = PSpeedLeftBtns->width();
  ReadSize();
  if (FKind == mDate) {
    // Once the marker is on it stays on, even if the file is not found this time.
    g_PilvoMarker = g_PilvoMarker || ExeDirFileExists("Pilvo.dat", false);
    if (ExeDirFileExists("Testare.dat", false)) g_TestMode = true;
    if (ExeDirFileExists("Generare.dat", false)) g_TestScriptMode = true;
  }
  // In test mode a form's script runs once and the scripts' alias lines are kept, across every form of the run.
  if (g_TestMode) CreateTestLists();
  if (PSuplimTest) PSuplimTest->setVisible(g_TestMode);
  // The title height is final now, so the client area is worked out again through WMNCCalcSize.
  recalcNonClient();
}

void TKalvMainWnd::SetModuleLabels() {
  // FLabel names the module the window belongs to and FLabelSpre the one the switch leads to.
  // Kinds without a case keep the labels they have.
  switch (FKind) {
    case mDate:
    case mRetail:
      FModulCB->FLabel = MlText(&TMLCtrl32::mlDate, "Date");
      FModulCB->FLabelSpre = MlText(&TMLCtrl32::mlSpreListe, "Spre LISTE");
      break;
    case mListe:
      FModulCB->FLabel = MlText(&TMLCtrl32::mlListe, "Liste");
      FModulCB->FLabelSpre = MlText(&TMLCtrl32::mlSpreDate, "Spre DATE");
      break;
    default:
      break;
  }
}

TKalvMainWnd::~TKalvMainWnd() {
  // Change notices still pending go to the messages folder; one that cannot be written is told, and the window
  // goes all the same.
  std::string noticeFile;
  try {
    if (auto& pending = MainWndEnvironment().PendingChangeNotices)
      if (auto* records = pending(); records && !records->empty()) {
        // The name is set before the write, so the handlers below can tell which file failed.
        noticeFile = ChangeNoticeFile(pf::os::dataDir());
        WritePendingChangeNotices(*records, pf::os::dataDir());
      }
  } catch (const std::exception& E) {
    ReportFailedSave(noticeFile, E);
  } catch (...) {
    ReportFailedSave(noticeFile, std::string("?"));
  }
  // A key pressed from here on must not find a window that is going away.
  ShortcutFilterRemove(this);
  // An action owned by the application outlives the window, and its handler holds a pointer to it.
  // One owned by the window goes with it and needs no unhooking.
  if (NullAction && NullAction->owner() != this) NullAction->onExecute = nullptr;
  // The field is cleared before the delete, so code that runs during the deletion sees no dying
  // form.
  delete std::exchange(FPrevGraf, nullptr);
  if (MenuTreeHolder && !(componentState() & pf::rtl::csDesigning)) {
    try {
      // The state is saved while the tree is still docked. The try block is needed because an
      // exception must not leave a destructor.
      MenuTreeHolder->SaveTree(g_ProductKind, FKind == mListe);
      // The tree's panels go back to their holder before the holder and the window go.
      MenuTreeHolder->Unhook();
    } catch (...) {
    }
    // The pointer may refer to the object FOwnedMenuTree holds, so it is cleared before that
    // object goes.
    MenuTreeHolder = nullptr;
    FOwnedMenuTree.reset();
  }
  FChilds.reset();
  delete std::exchange(ABO_Obj, nullptr);
}

void TKalvMainWnd::InitVariables() {
  CustomFRMOwner = nullptr;
  FBMenu = nullptr;
  FSplit = nullptr;
  FMenuTabCtrl = nullptr;
  BInterface = nullptr;
  LabelUsers = nullptr;
  LabelClaim = nullptr;
  LabelDepasire = nullptr;
  BTouchScreen = nullptr;
  BProt = nullptr;
  PInfo = nullptr;
  PQuickBtns = nullptr;
  PSpeedBtns = nullptr;
  PSuplimTest = nullptr;
  PSpeedLeftBtns = nullptr;
  SearchAction = nullptr;
  BSearchAction = nullptr;
  PStatusBar = nullptr;
  // Zero means not measured yet; ApplyDesign then stores the height of the status bar.
  StatusPanelHeight = 0;
}


void TKalvMainWnd::ReadSize() {
  pf::rtl::MemIniFile ini(ExeSubFolder("") + "Defaults.Ini");
  const int w = ini.readInteger("KVZSize", "MaxWidth", 0);
  const int h = ini.readInteger("KVZSize", "MaxHeight", 0);
  auto& c = constraints();
  // A limit below the smallest allowed size is ignored: with a minimum of 800 an entry of 600 has
  // no effect. A missing entry reads as 0, which WMGetMinMaxInfo takes as no limit.
  if (w >= c.minWidth) c.setMaxWidth(w);
  if (h >= c.minHeight) c.setMaxHeight(h);
}

void TKalvMainWnd::createParams(ui::CreateParams& params) {
  ui::Form::createParams(params);
  if (!(componentState() & pf::rtl::csDesigning)) {
    // The bits are cleared first, so the two styles added next are sure to be in the result.
    params.style &= ~0x00FF0000u;
    params.style |= ui::WS_POPUP | ui::WS_MINIMIZEBOX;
  }
}

void TKalvMainWnd::SetKind(TKalvModuleKind v) {
  // An unchanged kind costs no repaint. Labels, colours and logo are not fetched here;
  // SetModuleLabels and SetSiglaImage do that.
  if (v == FKind) return;
  FKind = v;
  SwitchModul();
  invalidate();
}

// Zero without a logo, so the items then begin at the left gap alone.
int TKalvMainWnd::LeftLogoWidth() const { return FSiglaKalvImgL ? FSiglaKalvImgL->width() : 0; }

// ---- band colours and logo -------------------------------------------------------------------------------------------

namespace {

// A logo piece drawn over the band colour (a 1 x 1 picture of the band without a piece).
std::unique_ptr<ui::Bitmap> LogoOverBand(const ui::Graphic* Logo, TColor Band) {
  const bool drawn = Logo && Logo->width() > 0 && Logo->height() > 0;
  auto bmp = std::make_unique<ui::Bitmap>();
  // The fallback of one pixel keeps a later read of pixel 0, 0 valid when there is no logo.
  bmp->setSize(drawn ? Logo->width() : 1, drawn ? Logo->height() : 1);
  auto& c = bmp->canvas();
  c.brush().setColor(Band);
  c.fillRect({0, 0, bmp->width(), bmp->height()});
  if (drawn) c.draw(0, 0, *Logo);
  return bmp;
}

// How well a logo picture stands out from the band colour: the best contrast of its pixels against the band.
double LogoContrast(const ui::Graphic* Logo, TColor Band) {
  // Zero lies below any real contrast ratio, so a missing picture fails the 3.0 test of
  // InitializareSigla.
  if (!Logo || Logo->width() <= 0 || Logo->height() <= 0) return 0;
  auto probe = LogoOverBand(Logo, Band);
  const TColor back = ColorToRGB(Band);
  // 1 is the lowest ratio two colours can have.
  double best = 1;
  // Every second row and column is enough for the best contrast and reads a quarter of the pixels.
  for (int y = 0; y < probe->height(); y += 2)
    for (int x = 0; x < probe->width(); x += 2)
      best = std::max(best, GetContrastRatio(probe->canvas().pixel(x, y), back));
  return best;
}

}  // namespace

int TKalvMainWnd::InitializareSigla() {
  // Reset first, so a window without an image source keeps no pictures or colours from an earlier
  // call.
  SysColor = SiglaRightColor = SiglaRightBottomColor = 0;
  FSiglaKalvImgL = FSiglaKalvImgR = FSiglaKalvImgM = nullptr;
  if (!ImageSource) return 0;
  TDesignObj* preset = PresetOf(FKind);
  static const char* const names[6][3] = {
      {"SiglaBlack100L", "SiglaBlack100R", "SiglaBlack100M"}, {"SiglaWhite100L", "SiglaWhite100R", "SiglaWhite100M"},
      {"SiglaBlack60L", "SiglaBlack60R", "SiglaBlack60M"},    {"SiglaWhite60L", "SiglaWhite60R", "SiglaWhite60M"},
      {"SiglaBlack20L", "SiglaBlack20R", "SiglaBlack20M"},    {"SiglaWhite20L", "SiglaWhite20R", "SiglaWhite20M"}};
  const int tip = preset ? preset->TipTitleBAR : 0;
  // The logo pieces are pictures of the library form.
  TKalvImageSource1* library = ImageSource->GetGrafSource();
  auto pick = [library](const char* n) -> const ui::Graphic* {
    TKalvImage* img = library ? library->FindImage(n) : nullptr;
    // A name the library lacks and an empty picture both give null, which the contrast test
    // rejects.
    return img && !img->Picture.empty() ? img->Picture.graphic() : nullptr;
  };
  // A preset value outside 1 to 5 means the first row.
  int chosen = (tip >= 1 && tip <= 5) ? tip : 0;
  // A logo of the preset that does not stand out from the band (under 3:1) gives way to the first of the stronger
  // ones that does: the mark at 60 per cent, then at full strength, white before black.
  for (int candidate : {chosen, 3, 1, 2, 0}) {
    // Only the left piece is judged. The preset's own row is tried first, and if no row passes,
    // chosen still holds it.
    if (LogoContrast(pick(names[candidate][0]), BckColor) < 3.0) continue;
    chosen = candidate;
    break;
  }
  const auto& row = names[chosen];
  FSiglaKalvImgL = pick(row[0]);
  FSiglaKalvImgR = pick(row[1]);
  FSiglaKalvImgM = pick(row[2]);
  // The band's first pixel: the left logo drawn over the band colour.
  SysColor = SiglaRightColor = SiglaRightBottomColor = LogoOverBand(FSiglaKalvImgL, BckColor)->canvas().pixel(0, 0);
  if (FSiglaKalvImgR && FSiglaKalvImgR->width() > 0 && FSiglaKalvImgR->height() > 0) {
    auto bmp = LogoOverBand(FSiglaKalvImgR, BckColor);
    // The right piece's last column gives the colours with which PaintTitleFrame carries the logo
    // on to the window's edge: one for its body, one for its bottom row.
    SiglaRightColor = bmp->canvas().pixel(bmp->width() - 1, bmp->height() / 2);
    SiglaRightBottomColor = bmp->canvas().pixel(bmp->width() - 1, bmp->height() - 1);
  }
  return 0;
}

void TKalvMainWnd::SetSiglaImage() {
  TDesignObj* p = PresetOf(FKind);
  // Set before InitializareSigla, which measures the logos against this colour.
  BckColor = TranslationMode() ? 0x8080FF : (p ? p->StartTabInactivColor : 0);
  InitializareSigla();
  // Without a preset the fonts and colours set earlier stay in force.
  if (p) {
    ModuleColor = p->ModulFontColor;
    ModuleSelColor = p->ModulSelFontColor;
    ModuleBold = p->ModulFontBold;
    FLFontName = p->FirmaLunaFontName;
    ModuleFontName = p->ModulFontName;
    FLFontSize = p->FirmaLunaFontSIZE;
    ModuleFontSize = p->ModulFontSIZE;
    FLColor = p->FirmaLunaFontColor;
    FLSelColor = p->FirmaLunaSelFontColor;
    FLBold = p->FirmaLunaFontBold;
    // This writes into the shared preset, so it reaches other windows of the same kind.
    p->MarginColor = 0;
  }
  FMarginColor.assign(FMarginWidth + 1, 0x000000);
}

// ---- title band painting --------------------------------------------------------------------------------------------

void TKalvMainWnd::NCRepaint() {
  // Before the window has a handle there is nothing to repaint; the first paint then shows the
  // current state.
  if (handleAllocated()) invalidate();
}

void TKalvMainWnd::DrawFrame() { NCRepaint(); }

void TKalvMainWnd::WMNCPaint(ui::Canvas* cs) {
  // A message without a canvas cannot be painted at once, so it turns into a request for a
  // repaint.
  if (!cs) {
    DrawFrame();
    return;
  }
  // The platform repaints the whole band on every frame, so every item is drawn whatever the mask says.
  FWhatToNCPaint = tpAll;
  PaintTitleFrame(*cs);
  // PaintTitleFrame leaves the mask at tpAll, so the border follows the band and lies over its
  // edge.
  if (FWhatToNCPaint & tpAll) PaintMarginFrame(*cs, -1);
}

void TKalvMainWnd::PaintMarginFrame(ui::Canvas& Canvas, TColor Color) {
  // -1 stands for the window's own border colour, with 0 if none has been set.
  const TColor c = Color == -1 ? (FMarginColor.empty() ? 0 : FMarginColor[0]) : Color;
  Canvas.brush().setStyle(ui::bsSolid);
  Canvas.brush().setColor(c);
  Canvas.frameRect({0, 0, width(), height()});
}

void TKalvMainWnd::PaintTitleFrame(ui::Canvas& cs) {
  const std::uint16_t mask = FWhatToNCPaint;
  // An item is due when the whole band is, or when its own bit is set.
  auto has = [mask](std::uint16_t bit) { return (mask & tpAll) || (mask & bit); };
  cs.pen().setStyle(ui::psSolid);
  cs.brush().setStyle(ui::bsSolid);
  cs.brush().setColor(BckColor);
  const TColor B = BckColor;
  cs.pen().setColor(B);
  const int W = width();
  // The fill and the logo cover the whole band, so they belong to a full paint and must come
  // before the items.
  if (mask & tpAll) {
    Rect T{FMarginWidth, FMarginWidth, W - FMarginWidth, FMarginWidth + FTitleBarHeight};
    cs.fillRect(T);
    if (FSiglaKalvImgL) cs.draw(0, FMarginWidth, *FSiglaKalvImgL);
    // The right piece follows the next-month arrow: if that ends at 729, the piece starts at 733.
    const int rx = FLunaNextCB->Rect().right + 4;
    if (FSiglaKalvImgR) {
      cs.draw(rx, FMarginWidth, *FSiglaKalvImgR);
      const int X = rx + FSiglaKalvImgR->width(), H = FSiglaKalvImgR->height();
      cs.brush().setColor(SiglaRightColor);
      // With a margin of 1 and a piece 46 high, rows 1 to 45 take the body colour and row 46 the
      // bottom colour, so the piece seems to run on to the right edge.
      cs.fillRect({X, FMarginWidth, T.right, FMarginWidth + H - 1});
      cs.brush().setColor(SiglaRightBottomColor);
      cs.fillRect({X, FMarginWidth + H - 1, T.right, FMarginWidth + H});
      cs.brush().setColor(B);
    }
  }
  const bool document = FKind == mDocument, service = FKind == mService;
  // That leaves mDate and mListe, the two kinds with month, arrows and module switch.
  const bool monthKinds = !document && !service && FKind != mRetail && FKind != mRestaurant;
  auto drawCombo = [&](TKalvTitleBarCombo& item, std::uint16_t bit, bool drawn) {
    item.TitleDisabled = !FActive;
    if (!has(bit)) return;
    cs.brush().setColor(B);
    // On a partial paint the band was not filled, so the old text must be wiped first.
    if (!(mask & tpAll)) cs.fillRect(item.Rect());
    if (drawn) item.Draw(cs);
  };
  // Retail and restaurant windows show the firm although they have no month.
  drawCombo(*FFirmaCB, tpFirma, !document && !service);
  drawCombo(*FLunaCB, tpLuna, monthKinds);
  for (auto* btn : {FLunaPrevCB.get(), FLunaNextCB.get()}) {
    const std::uint16_t bit = btn == FLunaPrevCB.get() ? tpLunaPrev : tpLunaNext;
    if (!has(bit)) continue;
    cs.brush().setColor(B);
    btn->TitleDisabled = !FActive;
    if (monthKinds) btn->Draw(cs);
  }
  if (document) FModulCB->SetRelRight(FCloseBtn->RelRight() + FCloseBtn->Width() + 10);
  FModulCB->TitleDisabled = !FActive;
  if (has(tpModul)) {
    cs.brush().setColor(B);
    FModulCB->Enabled = FActive;
    // Right-hand items work out their place from this width, so it must be current before each
    // drawing.
    FModulCB->WindowWidth = W;
    if (monthKinds) FModulCB->Draw(cs);
  }
  // Document and list windows have just the close button; WMNCHitTest uses the same rule, so the
  // two must change together.
  if (!document && FKind != mListe) {
    for (auto [btn, bit] : {std::pair{FMinimizeBtn.get(), tpMinimize}, std::pair{FMaximizeBtn.get(), tpMaximize}}) {
      if (!has(bit)) continue;
      btn->WindowWidth = W;
      btn->TitleDisabled = !FActive;
      btn->Draw(cs);
    }
  }
  // A service window has no firm or month on its band: the band shows the window's caption there.
  if (service && (mask & tpAll) && !caption().empty()) {
    const int x = LeftLogoWidth() + g_Layout.gapAfterLogo + 10;
    // The caption ends 10 pixels before the minimize button: with a width of 1000, a distance of
    // 72 and a button of 32 that is 886.
    const int right = FMinimizeBtn ? W - FMinimizeBtn->RelRight() - FMinimizeBtn->Width() - 10 : W - 150;
    cs.font().setName("Segoe UI");
    cs.font().setHeight(-15);
    cs.font().setStyle(ui::fsBold);
    const int th = cs.textHeight(caption());
    const int y = FMarginWidth + (FTitleBarHeight - th) / 2;
    // The colour is read from what has been painted, since logo pieces may lie under the text. A
    // negative answer means no pixel could be read, and the band colour stands in.
    const TColor under = cs.pixel(std::min(x + 2, W - 1), FMarginWidth + FTitleBarHeight / 2);
    cs.font().setColor(GetTextColorFor(under >= 0 ? under : ColorToRGB(B)));
    cs.brush().setStyle(ui::bsClear);
    // In a very narrow window the right limit may fall left of x; the rectangle is then empty
    // rather than reversed.
    Rect r{x, y, std::max(x, right), y + th};
    cs.drawText(caption(), r, ui::DT_SINGLELINE | ui::DT_NOPREFIX | ui::DT_END_ELLIPSIS);
    cs.brush().setStyle(ui::bsSolid);
  }
  if (has(tpClose)) {
    cs.brush().setColor(B);
    FCloseBtn->Enabled = FActive;
    FCloseBtn->WindowWidth = W;
    FCloseBtn->Draw(cs);
  }
  // A narrowed mask is good for one paint; the next one covers the whole band unless an item
  // narrows it again.
  FWhatToNCPaint = tpAll;
}

void TKalvMainWnd::paint() {
  auto& c = canvas();
  if (windowState() == ui::wsMinimized) {
    // A minimized window shows only its icon.
    if (!icon().empty()) c.draw(0, 0, icon());
    return;
  }
  // The gradient goes first, because whatever the base paint draws must lie on top of it.
  PaintClientBackground(c);
  ui::Form::paint();
}

void TKalvMainWnd::dblClick() {
  // The flag makes the next mouseDown skip its work, and that mouseDown lowers it again.
  FDblClick = true;
  ui::Form::dblClick();
}

void TKalvMainWnd::mouseDown(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  // The second press of a double click starts no band.
  if (!FDblClick) {
    if (b != ui::mbRight) {
      auto& env = MainWndEnvironment();
      // With a board object the selection is allowed at edit level 0; without one the hook
      // decides, and without a hook there is none.
      FInSelect = ABO_Obj ? ABO_Obj->EditLevel() == 0 : env.BoardSelectable && env.BoardSelectable(*this);
      // A band left from a press whose release never arrived is removed first, or it would stay on
      // the window.
      delete FResizeCursor;
      FResizeCursor = nullptr;
      if (FInSelect) {
        auto* band = new TKalvResizeCursor(this);
        band->setParent(this);
        band->Shape = tsFrame;
        band->SetColor(0);
        band->FIsShadow = false;
        band->is3D = false;
        band->SetAllowResize(true);
        band->setBounds(x, y, 1, 1);
        band->SetDown(true);
        band->OldPoint = {x, y};
        band->bringToFront();
        FResizeCursor = band;
        // The starting corner is kept apart, because the band's own left and top move when the
        // drag goes up or left.
        FBandOrigin = {x, y};
      }
    }
    ui::Form::mouseDown(b, s, x, y);
    if (!ui::inputGoesOn()) return;
  }
  FDblClick = false;
}

void TKalvMainWnd::mouseMove(ui::ShiftState s, int x, int y) {
  ui::Form::mouseMove(s, x, y);
  // No band means no selection is under way. With one begun at 100, 100 and the pointer at 40,
  // 130, the band is placed at 40, 100 with a size of 60 by 30.
  if (!FResizeCursor) return;
  // Dragged up or left, the band spans from the pointer to where the drag started.
  FResizeCursor->setBounds(std::min(x, FBandOrigin.x), std::min(y, FBandOrigin.y),
                           std::max(1, std::abs(x - FBandOrigin.x)), std::max(1, std::abs(y - FBandOrigin.y)));
  FResizeCursor->invalidate();
}

void TKalvMainWnd::mouseUp(ui::MouseButton b, ui::ShiftState s, int x, int y) {
  ui::Form::mouseUp(b, s, x, y);
  if (!ui::inputGoesOn()) return;
  if (FResizeCursor) {
    // The rectangle is copied out before the band is deleted, and the band is gone before the
    // selection code runs.
    const Rect band{FResizeCursor->left(), FResizeCursor->top(), FResizeCursor->left() + FResizeCursor->width(),
                    FResizeCursor->top() + FResizeCursor->height()};
    delete FResizeCursor;
    FResizeCursor = nullptr;
    // The board object takes a corner with width and height; the hook takes the rectangle itself.
    if (ABO_Obj) ABO_Obj->SelectItems(band.left, band.top, band.width(), band.height());
    else if (auto& select = MainWndEnvironment().SelectBoardItems) select(*this, band);
  }
  FInSelect = false;
}

namespace {
// The vertical gradient of the client background: the colour of each row, running sums of one step per row.
struct BackgroundGradient {
  TColor C1, C2;
  double v[3], step[3];
  // The span must not be zero; both users return early when the client area has no rows.
  BackgroundGradient(TColor c1, TColor c2, int span) : C1(c1), C2(c2) {
    auto ch = [](TColor col, int shift) { return static_cast<double>((col >> shift) & 0xFF); };
    for (int i = 0; i < 3; ++i) {
      v[i] = ch(C1, 8 * i);
      // A channel going from 200 to 100 over 50 rows changes by -2 a row.
      step[i] = (ch(C2, 8 * i) - v[i]) / span;
    }
  }
  TColor Next() {
    // The sums keep their fractions and are cut to whole numbers only for the colour, so slow
    // gradients still advance.
    for (int i = 0; i < 3; ++i) v[i] += step[i];
    return static_cast<TColor>(static_cast<int>(v[0]) | (static_cast<int>(v[1]) << 8) | (static_cast<int>(v[2]) << 16));
  }
};
}  // namespace

TColor TKalvMainWnd::BackgroundAt(int Y) const {
  const Rect R = clientRect();
  TDesignObj* p = PresetOf(FKind);
  const TColor C1 = p ? p->StartBkColor : color();
  const TColor C2 = p ? p->EndBkColor : color();
  if (C1 == C2 || R.bottom <= R.top) return ColorToRGB(C1);
  // A row outside the client area takes the colour of the nearest edge.
  const int y = std::clamp(Y, R.top, R.bottom - 1);
  BackgroundGradient g(C1, C2, R.bottom - R.top);
  TColor colour = C1;
  // The sums are replayed from the top instead of computed directly, so the result equals the
  // colour PaintClientBackground gives that row, rounding included.
  for (int row = R.top + 1; row <= y; ++row) colour = g.Next();
  return colour;
}

void TKalvMainWnd::PaintClientBackground(ui::Canvas& c) {
  const Rect R = clientRect();
  if (R.bottom <= R.top) return;
  TDesignObj* p = PresetOf(FKind);
  const TColor C1 = p ? p->StartBkColor : color();
  const TColor C2 = p ? p->EndBkColor : color();
  c.brush().setStyle(ui::bsSolid);
  // Equal ends need a single fill.
  if (C1 == C2) {
    c.brush().setColor(C1);
    c.fillRect(R);
    return;
  }
  BackgroundGradient g(C1, C2, R.bottom - R.top);
  TColor band = C1;
  int bandStart = R.top;
  for (int y = R.top + 1; y <= R.bottom; ++y) {
    const TColor now = g.Next();
    // Rows of one colour are gathered into one rectangle, painted when the colour changes. If that
    // happens at R.bottom, the last fill after the loop is empty.
    if (now != band) {
      c.brush().setColor(band);
      c.fillRect({R.left, bandStart, R.right, y});
      band = now;
      bandStart = y;
    }
  }
  c.brush().setColor(band);
  c.fillRect({R.left, bandStart, R.right, R.bottom});
}

// ---- item rectangles, hit test and clicks ---------------------------------------------------------------------------

Rect TKalvMainWnd::GetItemBoundRect(TItemBoundRect Index) const {
  // The result is in screen coordinates, as the hit test compares it with the pointer's screen
  // position.
  const Rect win{left(), top(), left() + width(), top() + height()};
  Rect bar{win.left + FMarginWidth, win.top + FMarginWidth, win.right - FMarginWidth, 0};
  bar.bottom = bar.top + FTitleBarHeight;
  auto moved = [&](const Rect& r) { return Rect{r.left + bar.left, r.top + bar.top, r.right + bar.left, r.bottom + bar.top}; };
  // These items count from the right edge of the window, so that edge is added instead of the left
  // one.
  auto right = [&](const TKalvTitleBarArrow& a) {
    const Rect b = a.BoundingRect();
    return Rect{b.left + win.right, b.top + win.top, b.right + win.right, b.bottom + win.top};
  };
  switch (Index) {
    case ibrTitleBar: return bar;
    case ibrFirma: return moved(FFirmaCB->Rect());
    case ibrLuna: return moved(FLunaCB->Rect());
    case ibrLunaPrev: return moved(FLunaPrevCB->Rect());
    case ibrLunaNext: return moved(FLunaNextCB->Rect());
    case ibrMin: return right(*FMinimizeBtn);
    case ibrMax: return right(*FMaximizeBtn);
    case ibrExit: return right(*FCloseBtn);
    case ibrModul: return right(*FModulCB);
  }
  return {};
}

Rect TKalvMainWnd::GetComboRect(TComboType Index) const {
  switch (Index) {
    case ctFirma: return GetItemBoundRect(ibrFirma);
    case ctLuna: return GetItemBoundRect(ibrLuna);
    case ctLunaPrev: return GetItemBoundRect(ibrLunaPrev);
    case ctLunaNext: return GetItemBoundRect(ibrLunaNext);
    case ctModul: return GetItemBoundRect(ibrModul);
  }
  return {};
}

template <class Item>
bool TKalvMainWnd::TrackItem(Item& item, const Rect& r, Point p, std::uint16_t bit) {
  // The old state is noted first, so an item asks for painting only when the pointer enters or
  // leaves it. Bits add up in the mask: one item may cool while another lights up in the same
  // move.
  const bool before = item.Active();
  item.SetActive(false);
  const bool inside = r.contains(p);
  if (inside) item.SetActive(true);
  if (item.Active() != before) FWhatToNCPaint = static_cast<std::uint16_t>((FWhatToNCPaint & ~tpAll) | bit);
  return inside;
}

void TKalvMainWnd::WMNCHitTest(ui::Message& m) {
  // The base answer comes first and holds wherever the rules below find nothing of their own.
  ui::Form::wndProc(m);
  if (windowState() == ui::wsMinimized) return;
  const Point P{ui::getXLParam(m.lParam), ui::getYLParam(m.lParam)};
  const Rect bar = GetItemBoundRect(ibrTitleBar);
  if (TranslationMode()) {
    Rect logo = bar;
    logo.right = logo.left + LeftLogoWidth();
    if (logo.contains(P)) {
      // In translation mode the logo has its own code, which WMSetCursor needs for the right click
      // that opens the translation.
      m.result = HTSigla;
      return;
    }
  }
  if (bar.contains(P)) {
    // Whatever part of the band belongs to no item counts as caption, so the window can be dragged
    // by it.
    m.result = ui::HTCAPTION;
    if (TrackItem(*FCloseBtn, GetItemBoundRect(ibrExit), P, tpClose)) m.result = HTExit;
    if (FKind == mDocument) return;
    if (FKind != mListe) {
      if (TrackItem(*FMinimizeBtn, GetItemBoundRect(ibrMin), P, tpMinimize)) m.result = HTMin;
      if (TrackItem(*FMaximizeBtn, GetItemBoundRect(ibrMax), P, tpMaximize)) m.result = HTMax;
    }
    // The selectors and the module switch answer only in the active window; the system buttons
    // above answer in an inactive one too.
    if (active()) {
      if (FKind != mService) {
        if (TrackItem(*FFirmaCB, GetItemBoundRect(ibrFirma), P, tpFirma)) m.result = HTFirma;
        if (TrackItem(*FLunaCB, GetItemBoundRect(ibrLuna), P, tpLuna)) m.result = HTLuna;
        if (TrackItem(*FLunaNextCB, GetItemBoundRect(ibrLunaNext), P, tpLunaNext)) m.result = HTLunaNext;
        if (TrackItem(*FLunaPrevCB, GetItemBoundRect(ibrLunaPrev), P, tpLunaPrev)) m.result = HTLunaPrev;
      }
      if (TrackItem(*FModulCB, GetItemBoundRect(ibrModul), P, tpModul)) m.result = HTModul;
    }
    return;
  }
  if (borderStyle() == ui::bsSizeable) {
    const Rect win{left(), top(), left() + width(), top() + height()};
    const Rect O{win.left - 7, win.top - 7, win.right + 7, win.bottom + 7};
    // The grip reaches 7 pixels to both sides of the edge. In a window from 0 to 1000 the point x
    // = 996 lies past 993 and gives HTRIGHT. The top and left edges offer no resizing here.
    const Rect I{win.left + 7, win.top + 7, win.right - 7, win.bottom - 7};
    if (O.contains(P) && !I.contains(P)) {
      const bool below = P.y >= I.bottom, right = P.x >= I.right;
      if (below && right) m.result = ui::HTBOTTOMRIGHT;
      else if (below) m.result = ui::HTBOTTOM;
      else if (right) m.result = ui::HTRIGHT;
    }
  }
}

void TKalvMainWnd::RunTitleAction(int Code) {
  auto combo = [this](TComboType t) {
    if (OnClickCombo) OnClickCombo(this, t);
  };
  switch (Code) {
    case HTFirma: combo(ctFirma); break;
    case HTLuna: combo(ctLuna); break;
    case HTLunaNext: combo(ctLunaNext); break;
    case HTLunaPrev: combo(ctLunaPrev); break;
    case HTModul: combo(ctModul); break;
    case HTExit:
      // A window of the class "TKVListeDoc" closes without closing its child forms first.
      if (className() != "TKVListeDoc") CloseAllChildren();
      // The command goes through the window's own message handling, so closing here takes the same
      // way as a system close.
      perform(ui::WM_SYSCOMMAND, ui::SC_CLOSE, 0);
      break;
    case HTMin: perform(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0); break;
    case HTMax: perform(ui::WM_SYSCOMMAND, ui::SC_MAXIMIZE, 0); break;
    default: break;
  }
}

// While this is false, WMSetCursor drops a right button release before doing anything else with
// it, the base call included.
bool g_RightClickAnswers = true;

void TKalvMainWnd::WMSetCursor(ui::Message& m) {
  // The low word is the code the hit test gave and the high word the mouse message. The cast to a
  // signed type keeps negative codes negative.
  const int code = static_cast<std::int16_t>(ui::loWord(m.lParam));
  const auto mouse = static_cast<std::uint32_t>(ui::hiWord(m.lParam));
  const bool overMe = m.wParam == handle();
  // A right click on the window answers an open message box with its default button.
  if (mouse == ui::WM_RBUTTONUP) {
    if (!g_RightClickAnswers) return;
    if (!(componentState() & pf::rtl::csDesigning)) {
      ui::Form* af = ui::screen().activeForm();
      // The window's own menu pops up only while the window itself is the active form.
      if (auto* pm = dynamic_cast<ui::PopupMenu*>(popupMenu())) pm->setAutoPopup(af == this);
      if (af && af != this && (dynamic_cast<TMessageForm*>(af) || dynamic_cast<TKalvMessageForm*>(af))) {
        // The key is posted, so the message box handles it in its own loop after this call has
        // returned.
        ui::postMessage(af, ui::WM_KEYDOWN, ui::VK_RETURN, 0);
        m.result = -1;
        return;
      }
      // ... and closes an open list dialog, unless the dialog asked to stay.
      if (af && af != this && ListDialogClosesOnOutsideClick(af, true)) {
        ui::postMessage(af, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
        m.result = -1;
        return;
      }
    }
  }
  // A left press on the window closes an open list dialog.
  if (mouse == ui::WM_LBUTTONDOWN && !(componentState() & pf::rtl::csDesigning)) {
    ui::Form* af = ui::screen().activeForm();
    if (af && af != this && ListDialogClosesOnOutsideClick(af, false)) {
      ui::postMessage(af, ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
      m.result = -1;
      return;
    }
  }
  if (TranslationMode() && mouse == ui::WM_RBUTTONUP) {
    if (overMe && active() && code == HTSigla) {
      if (auto& hook = TranslateControlHook()) hook(this);
    }
  } else if (mouse == ui::WM_LBUTTONDOWN) {
    // The range test relies on the codes of all clickable items lying between HTFirma and HTModul;
    // a new item needs a code in that range.
    LBUTTONDOWN = overMe && active() && code >= HTFirma && code <= HTModul;
  } else if (mouse == ui::WM_LBUTTONUP) {
    // The action is that of the item under the release, not the press; released on the bare
    // caption, nothing runs. The progress flag stops a second action when the first opens a loop
    // that delivers more mouse messages.
    if (overMe && LBUTTONDOWN && !WMSetCursorInProgress) {
      WMSetCursorInProgress = true;
      BlockBars(true);
      // The flags are restored even when the action fails, or the band would stay dead.
      struct Done {
        TKalvMainWnd* w;
        ~Done() {
          w->WMSetCursorInProgress = false;
          w->BlockBars(false);
        }
      };
      {
        Done done{this};
        RunTitleAction(code);
      }
    }
    // A press counts for one release, wherever that happens.
    LBUTTONDOWN = false;
  }
  ui::Form::wndProc(m);
}

void TKalvMainWnd::BlockBars(bool Block) {
  // A repeated block would store the bars as disabled and lose their real state, so it is ignored.
  if (Block == FBarsBlocked) return;
  FBarsBlocked = Block;
  if (Block) {
    FBlockedBars.clear();
    for (ui::Control* c : {FMenuTabCtrl, static_cast<ui::Control*>(PQuickBtns), static_cast<ui::Control*>(PSpeedBtns),
                           SearchAction, static_cast<ui::Control*>(PInfo), static_cast<ui::Control*>(PStatusBar)}) {
      if (!c) continue;
      // The state is stored before it is changed, so a bar that was disabled beforehand stays
      // disabled after the restore.
      FBlockedBars.emplace_back(c, c->enabled());
      c->setEnabled(false);
    }
  } else {
    for (auto& [c, was] : FBlockedBars) c->setEnabled(was);
    FBlockedBars.clear();
  }
}

void TKalvMainWnd::WMNCLButtonDblClk(ui::Message& m) {
  // The band's items have codes of their own, so a double click on one of them does not change the
  // window's size.
  if (m.wParam != ui::HTCAPTION) {
    ui::Form::wndProc(m);
    return;
  }
  setWindowState(windowState() == ui::wsMaximized ? ui::wsNormal : ui::wsMaximized);
  if (!(componentState() & pf::rtl::csDesigning)) {
    if (auto* o = dynamic_cast<TKalvMainWnd*>(owner()); o && o->left() != left()) o->setLeft(left());
  }
}

void TKalvMainWnd::WMGetMinMaxInfo(ui::Message& m) {
  auto* mmi = reinterpret_cast<ui::MinMaxInfo*>(m.lParam);
  if (!mmi) return;
  const Rect wa = ui::screen().workAreaRect();
  // A maximized window starts at 0, 0 and reaches the right and bottom edges of the work area.
  mmi->maxSize = {wa.right, wa.bottom};
  mmi->maxPosition = {0, 0};
  const int gap = IsSmallScreen() ? 10 : 15;
  mmi->minTrackSize = {2 * FMarginWidth + FModulCB->BoundingRect().right + gap + FMinimizeBtn->RelRight() +
                           FMinimizeBtn->Width(),
                       2 * FMarginWidth + FTitleBarHeight};
  // A limit of 0 means there is none, so the largest track size stands in.
  mmi->maxTrackSize = {constraints().maxWidth ? constraints().maxWidth : 32767,
                       constraints().maxHeight ? constraints().maxHeight : 32767};
  m.result = 0;
}

void TKalvMainWnd::WMNCCalcSize(ui::Message& m) {
  ui::Form::wndProc(m);
  if (windowState() == ui::wsMinimized) return;
  auto* p = reinterpret_cast<ui::NCCalcSizeParams*>(m.lParam);
  if (!p) return;
  const bool designing = componentState() & pf::rtl::csDesigning;
  // The client area begins below the band: with a height of 46 that is 47 rows down, or 20 in the
  // designer.
  p->rgrc[0].top += FTitleBarHeight + 1 - (designing ? 27 : 0);
  // One pixel on the other three sides stays outside the client area for the border that
  // PaintMarginFrame draws.
  p->rgrc[0].left += 1;
  p->rgrc[0].right -= 1;
  p->rgrc[0].bottom -= 1;
  m.result = 0;
}

void TKalvMainWnd::wndProc(ui::Message& m) {
  // During destruction the band items and lists may be gone already, so the cases below must not
  // run.
  if (componentState() & pf::rtl::csDestroying) {
    ui::Form::wndProc(m);
    return;
  }
  switch (m.msg) {
    case ui::WM_SETTINGCHANGE:
      m.result = -1;
      return;
    case ui::WM_NCHITTEST: {
      // The thin outer ring of the window's top and left edges belongs to no item.
      const int rx = ui::getXLParam(m.lParam) - left(), ry = ui::getYLParam(m.lParam) - top();
      // A maximized window has no such ring, so its items can be reached right up to the screen's
      // edge.
      if (windowState() != ui::wsMaximized && ((rx >= 0 && rx < FMarginWidth) || (ry >= 0 && ry < FMarginWidth))) {
        m.result = ui::HTERROR;
        return;
      }
      WMNCHitTest(m);
      return;
    }
    case ui::WM_NCPAINT:
      ui::Form::wndProc(m);
      // A minimized window keeps the last known state, so it does not look different when it comes
      // back.
      if (windowState() != ui::wsMinimized) FActive = active();
      // The message carries the canvas to paint on; a null one leads to a later repaint.
      WMNCPaint(reinterpret_cast<ui::Canvas*>(m.lParam));
      return;
    case ui::WM_NCACTIVATE:
      ui::Form::wndProc(m);
      if (windowState() != ui::wsMinimized) FActive = m.wParam != 0;
      DrawFrame();
      return;
    case ui::WM_SETCURSOR:
      WMSetCursor(m);
      return;
    case ui::WM_NCLBUTTONDBLCLK:
      WMNCLButtonDblClk(m);
      return;
    case ui::WM_GETMINMAXINFO:
      WMGetMinMaxInfo(m);
      return;
    case ui::WM_NCCALCSIZE:
      WMNCCalcSize(m);
      return;
    case ui::WM_MOUSEMOVE:
      // A move over the client area sends no hit test for the band, so an item left highlighted is
      // put out here.
      if (FCloseBtn->Active()) {
        FCloseBtn->SetActive(false);
        FWhatToNCPaint = static_cast<std::uint16_t>((FWhatToNCPaint & ~tpAll) | tpClose);
        NCRepaint();
      }
      if (FModulCB->Active()) {
        FModulCB->SetActive(false);
        FWhatToNCPaint = static_cast<std::uint16_t>((FWhatToNCPaint & ~tpAll) | tpModul);
        NCRepaint();
      }
      ui::Form::wndProc(m);
      return;
    case ui::WM_ENABLE: {
      TKalvButtonList* list = FBotoane.get();
      if (!list || list->Count() == 0 || SkipBotoane) return;
      for (int i = 0; i < list->Count(); ++i) {
        ui::Control* b = list->GetButton(i);
        if (!b) continue;
        // Disabling records the state of each button and then turns it off; enabling gives the
        // recorded state back, so a button that was off before stays off. The list is filled by
        // SolveComponents.
        if (m.wParam) {
          b->setEnabled(list->GetEnabled(i));
        } else {
          list->SetEnabled(i, b->enabled());
          b->setEnabled(false);
        }
      }
      ui::Form::wndProc(m);
      return;
    }
    case ui::WM_MOVE:
      // Swallowed: the children follow the window through WM_WINDOWPOSCHANGED, and nothing else may react.
      return;
    case ui::WM_SIZE:
      ui::Form::wndProc(m);
      FMaxRightChild = clientWidth();
      FMaxBottomChild = clientHeight();
      // Maximized windows have square corners, so the corners are set again whenever the size
      // state may have changed.
      if (m.wParam == ui::SIZE_RESTORED || m.wParam == ui::SIZE_MAXIMIZED) ApplyWindowCorners();
      if (IsModernLook() && !(componentState() & pf::rtl::csDesigning))
        // Child forms inside the window draw their own frames and corners: they repaint with the new size.
        for (ui::Control* c : std::vector<ui::Control*>(controlList()))
          if (auto* f = dynamic_cast<ui::Form*>(c); f && f->handleAllocated()) f->invalidate();
      return;
    case ui::WM_WINDOWPOSCHANGED:
      ui::Form::wndProc(m);
      // The forms are moved before the check below, which may change the window's state and
      // return.
      MoveFloatingChildren();
      if (top() < 0) {
        // Dragged above the screen: the window is maximized instead, and nothing more is done.
        setWindowState(ui::wsMaximized);
        return;
      }
      NCRepaint();
      return;
    case ui::WM_WINDOWPOSCHANGING:
      ui::Form::wndProc(m);
      if (FKind == mListe && visible() && FActive && ui::Application::exists()) {
        // The main form stays exactly behind a list window.
        ui::Form* mf = ui::application().mainForm();
        if (mf && mf != this) {
          // A value is set only when it differs, which spares the main form needless moves while
          // the window is dragged.
          if (mf->width() != width()) mf->setWidth(width());
          if (mf->height() != height()) mf->setHeight(height());
          if (mf->left() != left()) mf->setLeft(left());
          if (mf->top() != top()) mf->setTop(top());
        }
      }
      return;
    case ui::WM_HSCROLL:
      ui::Form::wndProc(m);
      if (FMenuTabCtrl) FMenuTabCtrl->invalidate();
      return;
    case WM_KALV_REFRESHLOOK:
      // Posted by others when the look has changed; the work is done in one place for all senders.
      RefreshModernLook();
      return;
    default:
      ui::Form::wndProc(m);
      return;
  }
}

void TKalvMainWnd::ApplyWindowCorners() {
  if ((componentState() & pf::rtl::csDesigning) || !handleAllocated()) return;
  const TColor colour = FMarginColor.empty() ? 0x808080 : FMarginColor[0];
  // Rounding applies to the modern look alone, and a maximized window has no free corners to
  // round.
  const bool on = IsModernLook() && windowState() != ui::wsMaximized;
  SetDwmRoundCorners(handle(), colour, on);
}

void TKalvMainWnd::RefreshModernLook() {
  if ((componentState() & pf::rtl::csDesigning) || !handleAllocated()) return;
  ApplyWindowCorners();
  // The hook may add or remove components, so the loop runs over a copy of the list.
  if (auto& size = MainWndEnvironment().ApplyModernSize)
    for (pf::rtl::Component* c : std::vector<pf::rtl::Component*>(componentList())) size(c);
  FWhatToNCPaint = tpAll;
  // The panel keeps a picture of what lies behind it, which no longer fits after a change of look.
  if (auto* left = dynamic_cast<TKalvTransparentPanel*>(PSpeedLeftBtns)) left->ClearBackground();
  if (MenuTreeHolder) MenuTreeHolder->ApplyModernLook();
  if (ButtonFaceResetHook) ButtonFaceResetHook(this);
  invalidate();
}

// ---- commands of the band ---------------------------------------------------------------------------------------------

void TKalvMainWnd::SetFirma(const std::string& firma) {
  FFirmaCB->SetActiveLabel(firma);
  FirmaLabel = firma;
  // The trace reads FirmaLabel, so it must follow the assignment above.
  TraceFirmaLuna();
  FWhatToNCPaint = tpFirma;
  NCRepaint();
}

void TKalvMainWnd::SetLuna(const std::string& luna) {
  FLunaCB->SetActiveLabel(luna);
  LunaLabel = luna;
  FWhatToNCPaint = tpLuna;
  NCRepaint();
}

void TKalvMainWnd::SwitchModul() {
  FWhatToNCPaint = tpModul;
  NCRepaint();
}

void TKalvMainWnd::TraceFirmaLuna() {
  std::string up = FirmaLabel;
  // The cast to unsigned char is needed: toupper is undefined for the negative values a plain char
  // may hold.
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  TraceCompanyHeader(up, LunaLabel);
}

void TKalvMainWnd::ResetLang() {
  // The month and firm labels are fetched again because they are copies, not references to the
  // language table.
  FFirmaCB->SetInactiveLabel(MlText(&TMLCtrl32::mlFirma, "Firma: "));
  FLunaCB->SetInactiveLabel(MlText(&TMLCtrl32::mlLunaLucru, "Luna lucru: "));
  SetModuleLabels();
  DrawFrame();
}

void TKalvMainWnd::ClickFirma() {
  // The item must be marked active, which TrackItem does while the pointer is on it. The keyboard
  // shortcuts come through here too.
  if (FFirmaCB->Active() && OnClickCombo) OnClickCombo(this, ctFirma);
}
void TKalvMainWnd::ClickLuna() {
  if (FLunaCB->Active() && OnClickCombo) OnClickCombo(this, ctLuna);
}
void TKalvMainWnd::ClickLunaP() {
  // For both arrows the month item's flag decides, not the flag of the arrow itself.
  if (FLunaCB->Active() && OnClickCombo) OnClickCombo(this, ctLunaPrev);
}
void TKalvMainWnd::ClickLunaU() {
  if (FLunaCB->Active() && OnClickCombo) OnClickCombo(this, ctLunaNext);
}
void TKalvMainWnd::ClickModul() {
  if (FModulCB->Active() && OnClickCombo) OnClickCombo(this, ctModul);
}

// ---- life cycle of showing ---------------------------------------------------------------------------------------------

void TKalvMainWnd::doShow() {
  // The window is shown first, as the floating child forms belong on top of it.
  ui::Form::doShow();
  ShowFloatingChildren(true);
  EnsureThemeSelector();
  if (!(componentState() & pf::rtl::csDesigning)) {
    StartTourTimer();
    // Created on the first show and then merely switched on and off, so showing the window again
    // does not add a second timer.
    if (!FIdleTimer) {
      FIdleTimer = new ui::Timer(this);
      FIdleTimer->setInterval(1000);
      FIdleTimer->onTimer = [this](pf::rtl::Component*) { CheckIdle(); };
    }
    FIdleTimer->setEnabled(true);
  }
}

void TKalvMainWnd::doHide() {
  if (FIdleTimer) FIdleTimer->setEnabled(false);
  // Child forms are hidden while the window is still there, so none is left alone on the screen.
  ShowFloatingChildren(false);
  ui::Form::doHide();
}

void TKalvMainWnd::SynchronizePos(TKalvMainWnd* Zederi) {
  if (!Zederi) return;
  setBounds(Zederi->left(), Zederi->top(), Zederi->width(), Zederi->height());
}

void TKalvMainWnd::CheckIdle() {
  if (!g_AppClosing) {
    // A hook replaces the built-in check; nothing is checked once the program is closing.
    if (auto& f = MainWndEnvironment().CheckAutoClose) f(*this);
    else CheckAutoClose(*this);
  }
}

void TKalvMainWnd::KillInterface() {
  // Not every window has all these bars, hence the test for null.
  for (ui::Control* c : {FMenuTabCtrl, static_cast<ui::Control*>(PQuickBtns), static_cast<ui::Control*>(PSpeedBtns),
                         PSpeedLeftBtns, SearchAction, static_cast<ui::Control*>(PInfo),
                         static_cast<ui::Control*>(PStatusBar)})
    if (c) c->setVisible(false);
  // As a service window the band drops the firm, month and module items and shows the caption
  // instead.
  SetKind(mService);
  DrawFrame();
  if (FChilds)
    for (ui::Form* f : *FChilds)
      if (auto* t = dynamic_cast<TKalvTitleForm*>(f)) t->BlockControls();
  // The window owns the panel, so it needs no field and goes away with the window.
  auto* p = new ui::Panel(this);
  p->setParent(this);
  p->setAlign(ui::alTop);
  p->setBounds(0, 137, 1381, 39);
  p->setBevelOuter(ui::bvNone);
  p->setParentBackground(false);
  p->setColor(0x0000FF);
  p->font().setName("Segoe UI");
  p->font().setStyle(ui::fsBold);
  p->font().setHeight(-19);
  p->font().setColor(0xFFFFFF);
  p->setCaption("Conexiunea a expirat... Ai fost deconectat automat...Programul este inactiv...Reporneste KVZ... ");
}

// ---- pending change notices ----------------------------------------------------------------------------------------------

std::string TKalvMainWnd::BuildChangeNoticeBlock(std::vector<std::vector<std::string>>& Records) {
  // No records give an empty text rather than a block without statements.
  if (Records.empty()) return {};
  // Values go into SQL literals: quotes are doubled so a value can never end its literal.
  auto q = [](const std::string& s) {
    // For example, l'an becomes l''an, which the database reads back as the original text.
    std::string out;
    for (char c : s) {
      out += c;
      if (c == '\'') out += '\'';
    }
    return out;
  };
  // A record with too few values gets empty texts for the rest instead of reading past its end.
  auto field = [&](const std::vector<std::string>& r, std::size_t i) { return i < r.size() ? r[i] : std::string(); };
  std::string block = "BEGIN\r";
  // The records are taken from the last to the first.
  for (auto it = Records.rbegin(); it != Records.rend(); ++it) {
    block += "Insert into Pass_MODIF (datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,explic)\r";
    // The first value stands outside quotes, unlike the five after the fixed -1, so it has to be a
    // number.
    block += "Values (SysDate, " + q(field(*it, 0)) + ",-1,'" + q(field(*it, 1)) + "','" + q(field(*it, 2)) + "','" +
             q(field(*it, 3)) + "','" + q(field(*it, 4)) + "','" + q(field(*it, 5)) + "');\r";
  }
  block += "Commit; END;";
  return block;
}

std::string TKalvMainWnd::ChangeNoticeFile(const std::string& Folder) {
  // The destructor asks for the same name to report a failed write, so the path is built in this
  // one place.
  return (std::filesystem::path(Folder) / "Mesaje" / "NotifyModifTable.txt").string();
}

void TKalvMainWnd::WritePendingChangeNotices(std::vector<std::vector<std::string>>& Records,
                                             const std::string& Folder) {
  // Without records neither the folder nor the file is touched.
  if (Records.empty()) return;
  const std::string block = BuildChangeNoticeBlock(Records);
  const std::filesystem::path file = ChangeNoticeFile(Folder);
  // Through the folder as opened, never through a link, and only into this user's own folder. The log is written
  // whole with its new block or stays as it was: an append in place would leave a block cut inside a statement on
  // a full disk. Other programs of the user close at the same moment: the folder stays locked from the read to the
  // rename, so no one writes back a log read before another's block went in.
  const pf::os::FolderHandle dir = pf::os::FolderHandle::openOwn(file.parent_path().string(), true);
  // Held until the function ends, so it covers the read, the write and the rename.
  const pf::os::FolderLock locked = dir.lockExclusive();
  const std::string name = file.filename().string();
  // One gibibyte is the most that is read back into memory.
  constexpr std::uint64_t kLargestLog = std::uint64_t(1) << 30;
  // The log keeps the mode its owner gave it; a new one holds old and new values for this user alone.
  const std::optional<unsigned> mode = dir.fileMode(name);
  // A log that does not exist yet has no mode and counts as empty.
  const std::string old = mode ? dir.readFile(name, kLargestLog) : std::string();
  dir.writeFile(name, old + block + "\r\n", mode.value_or(0600));
  // Reached only after the write succeeded: if it throws, the records are still there.
  Records.clear();
}

// ---- child forms ----------------------------------------------------------------------------------------------------

ui::Form* TKalvMainWnd::GetChild(int Index) const {
  // An index out of range gives null, so callers may probe without asking for the count first.
  if (!FChilds || Index < 0 || Index >= static_cast<int>(FChilds->size())) return nullptr;
  return (*FChilds)[Index];
}

void TKalvMainWnd::AddChild(TKalvTitleForm* AForm) {
  if (!FChilds || !AForm) return;
  const Rect R = GetChildrenRect();
  // A form added a second time keeps its place in the cascade, but the checks below still run for
  // it.
  if (std::find(FChilds->begin(), FChilds->end(), AForm) == FChilds->end()) {
    FChilds->push_back(AForm);
    // The position counts the forms that are not minimized: the third open one has k = 2 and, with
    // an indent of 20, stands 40 to the right and 45 below the corner of the area.
    const int k = ChildCount() - GetMinimizedCount() - 1;
    AForm->setLeft(K_ChildrenLeft + R.left + k * K_ChildrenIndent);
    AForm->setTop(K_ChildrenLeft + R.top + 5 + k * K_ChildrenIndent);
  }
  if (!(componentState() & pf::rtl::csDesigning)) {
    const int sw = ui::screen().width();
    // A form that lies on another screen than the window is moved by one screen width. With a
    // width of 1920, the window at 100 and the form at 2000, the form goes to 80.
    if (AForm->left() < 0 || AForm->left() > sw) {
      if (left() < 0 || (AForm->left() >= 0 && left() < sw)) AForm->setLeft(AForm->left() - sw);
      else AForm->setLeft(AForm->left() + sw);
    }
  }
  if (AForm->top() + AForm->height() > R.bottom) {
    // A form that reaches past the bottom is shortened. If its top already lies below the area, it
    // becomes 100 high and stands on the bottom edge.
    AForm->setHeight(R.bottom - AForm->top());
    if (R.bottom - AForm->top() < 0) {
      AForm->setHeight(100);
      AForm->setTop(R.bottom - 100);
    }
  }
  // The final position is remembered on the form, so this must follow all the corrections above.
  AForm->BufTop = AForm->top();
  AForm->BufLeft = AForm->left();
  if (AForm->height() == R.bottom - R.top && AForm->width() == R.right - R.left) {
    if (auto& f = MainWndEnvironment().MarkSearchFormMaximized) f(AForm);
  }
}

void TKalvMainWnd::RemoveChild(ui::Form* AForm) {
  if (!FChilds) return;
  FChilds->erase(std::remove(FChilds->begin(), FChilds->end(), AForm), FChilds->end());
  // The focus moves on only while other child forms are left.
  if (!FChilds->empty()) {
    // Focus goes to the next window in Z order: our next visible form.
    for (ui::Form* f : ui::screen().forms())
      if (f != AForm && f != this && f->visible()) {
        f->setFocus();
        return;
      }
  }
}

void TKalvMainWnd::CloseAllChildren() {
  if (!FChilds) return;
  // The number of attempts is fixed beforehand, so a form that refuses to close cannot keep the
  // loop going forever. The first form is taken each time because closed ones leave the list.
  const int n = ChildCount();
  for (int i = 0; i < n; ++i) {
    if (FChilds->empty()) break;
    try {
      (*FChilds)[0]->close();
    } catch (...) {
    }
  }
  // Also drops the forms that did not close, so the window counts none from here on.
  FChilds->clear();
}

void TKalvMainWnd::InvalidateAllChildren() {
  if (!FChilds) return;
  for (ui::Form* f : *FChilds) {
    try {
      // Only title forms that already have a title bar are repainted; an exception from one does
      // not stop the others.
      if (auto* t = dynamic_cast<TKalvTitleForm*>(f); t && t->TitleBar()) t->TitleBar()->invalidate();
    } catch (...) {
    }
  }
}

void TKalvMainWnd::ApplyViewsDesign() {
  if (!FChilds) return;
  auto& apply = MainWndEnvironment().ApplySearchFormDesign;
  if (!apply) return;
  for (ui::Form* f : *FChilds) {
    try {
      // The hook answers whether it changed the form, and only then is a repaint needed.
      if (apply(f)) f->invalidate();
    } catch (...) {
    }
  }
}

Rect TKalvMainWnd::GetChildrenRect() {
  Rect r;
  r.top = GetChildrenTop();
  r.left = GetChildrenLeft();
  r.right = GetChildrenRight();
  r.bottom = GetChildrenBott();
  return r;
}

int TKalvMainWnd::GetChildrenTop() { return PSpeedBtns ? PSpeedBtns->top() + PSpeedBtns->height() : 0; }

int TKalvMainWnd::GetChildrenBott() { return PStatusBar ? PStatusBar->top() : clientHeight(); }

int TKalvMainWnd::GetChildrenLeft() {
  // Besides answering, this brings FMinLeftChild and FMinTopChild up to date, since the tree can
  // be docked, resized or removed at any time.
  FMinLeftChild = 0;
  ui::Control* tree = MenuTreeHolder ? MenuTreeHolder->PMenuTree() : nullptr;
  if (tree && tree->parent() == this) {
    FMinTopChild = tree->top();
    // The extra 4 pixels leave room beside the tree: a tree at 44 that is 300 wide gives 348.
    FMinLeftChild = tree->left() + tree->width() + 4;
  } else {
    if (PSpeedBtns) FMinTopChild = PSpeedBtns->top() + PSpeedBtns->height() + 1;
    if (PSpeedLeftBtns) FMinLeftChild = PSpeedLeftBtns->width() + 1;
  }
  return FMinLeftChild;
}

int TKalvMainWnd::GetChildrenRight() { return width() - 5; }

namespace {
bool IsFloatingChild(ui::Form* f, TKalvMainWnd* host) {
  // A floating child has no parent, so the platform does not move it with the window; the popup
  // parent tells which window it belongs to.
  return f && !f->parent() && f->popupParent() == host && f->handleAllocated();
}
}  // namespace

void TKalvMainWnd::MoveFloatingChildren() {
  // While minimized the old origin is kept, so the shift after the restore is measured from the
  // last real place.
  if ((componentState() & pf::rtl::csDesigning) || !handleAllocated() || windowState() == ui::wsMinimized) return;
  const Point P = clientToScreen({0, 0});
  // The first call has no earlier origin and only records one. Later the forms move by the
  // difference: from 100 to 130 means 30 to the right.
  if (FHostOrgSet && FChilds && (P.x != FHostOrg.x || P.y != FHostOrg.y)) {
    for (ui::Form* f : *FChilds)
      if (IsFloatingChild(f, this)) f->setBounds(f->left() + P.x - FHostOrg.x, f->top() + P.y - FHostOrg.y, f->width(), f->height());
  }
  FHostOrg = P;
  FHostOrgSet = true;
}

void TKalvMainWnd::ShowFloatingChildren(bool Show) {
  if ((componentState() & (pf::rtl::csDesigning | pf::rtl::csDestroying)) || !FChilds) return;
  for (ui::Form* f : *FChilds) {
    // A form hidden on purpose is not visible() and is left alone, so it does not appear together
    // with the window.
    if (!IsFloatingChild(f, this) || !f->visible()) continue;
    // Shown without activation, so the focus stays where it is.
    if (Show && !f->showing()) f->showNoActivate();
    else if (!Show && f->showing()) f->hide();
  }
}

// ---- theme selector ---------------------------------------------------------------------------------------------------

TKalvRadioButton* TKalvMainWnd::ThemeRadio(std::uint8_t Mode) const {
  // The radios are found by component name, so the mode names and these names must agree. Null
  // means the window has no selector yet.
  return dynamic_cast<TKalvRadioButton*>(findComponent("RBTema" + GetThemeModeName(Mode)));
}

void TKalvMainWnd::EnsureThemeSelector() {
  if (componentState() & pf::rtl::csDesigning) return;
  // Radios that came with the form's description, or from an earlier show, are kept and just bound
  // again below.
  if (!ThemeRadio(0)) {
    auto* host = dynamic_cast<ui::WinControl*>(findComponent("KalvMenuTabCtrl321"));
    if (!host) {
      // Without the menu strip only the main form gets a selector, placed on the form itself.
      if (!ui::Application::exists() || ui::application().mainForm() != this) return;
      host = this;
    }
    auto* panel = new TKalvPaintedPanel(this);
    panel->setName("pGroupTheme");
    panel->setParent(host);
    panel->setBounds(0, 0, 185, 28);
    panel->SetBevelOuter(static_cast<TBevelCut>(0));
    panel->setCaption("");
    panel->setParentBackground(false);
    // Left edge and width of each radio; the last one ends at 181, inside the panel's 185.
    static const int geo[3][3] = {{20, 58, 0}, {84, 46, 0}, {136, 45, 0}};
    for (std::uint8_t i = 0; i < 3; ++i) {
      auto* rb = new TKalvRadioButton(this);
      rb->setName("RBTema" + GetThemeModeName(i));
      rb->setParent(panel);
      rb->setCaption(GetThemeModeName(i));
      rb->setParentFont(false);
      rb->font().setName("Segoe UI");
      rb->font().setHeight(-11);
      rb->setParentColor(true);
      // The tag carries the mode that ThemeSelectorClick reads.
      rb->setTag(i);
      rb->setBounds(geo[i][0], 5, geo[i][1], 17);
    }
    panel->setTop(host == this ? 4 : 16);
    // On a host 1000 wide the panel starts at 807. The right anchor is set after this, so it holds
    // the distance just made.
    panel->setLeft(host->clientWidth() - panel->width() - 8);
    panel->setAnchors(ui::akTop | ui::akRight);
  }
  BindThemeRadios();
}

void TKalvMainWnd::BindThemeRadios() {
  TKalvRadioButton* first = ThemeRadio(0);
  if (!first) return;
  auto* panel = ui::asPanel(first->parent());
  TDesignObj* preset = PresetOf(FKind);
  const TColor back = preset ? preset->StartTabInactivColor : color();
  // The inactive tab's ink of a preset may be faint on the same preset's tab colour: the switch must read.
  const TColor ink = preset ? preset->TabInactivFontColor : 0;
  // The preset's ink is used if it reaches 4.5:1 on the background, otherwise a text colour chosen
  // for that background.
  const TColor fore = GetContrastRatio(ink, back) >= 4.5 ? ink : GetTextColorFor(ColorToRGB(back));
  if (panel) {
    panel->setVisible(true);
    panel->setColor(back);
    AttachModernCorners(panel, ResolveRadiusToken(0), true, mcAll, true);
    if (auto* tab = dynamic_cast<ui::WinControl*>(findComponent("KalvMenuTabCtrl321"));
        tab && (panel->parent() == tab || panel->parent() == tab->parent())) {
      // When the panel lies beside the strip instead of inside it, the strip's own position has to
      // be added.
      const int ox = panel->parent() == tab ? 0 : tab->left(), oy = panel->parent() == tab ? 0 : tab->top();
      // Anchored left and top while it is moved, then to the right again, so the right anchor does
      // not work against the new position.
      panel->setAnchors(ui::akLeft | ui::akTop);
      panel->setTop(oy + 16);
      panel->setLeft(ox + tab->width() - panel->width() - 8);
      panel->setAnchors(ui::akTop | ui::akRight);
    }
  }
  for (std::uint8_t i = 0; i < 3; ++i) {
    TKalvRadioButton* rb = ThemeRadio(i);
    if (!rb) continue;
    if (!panel) rb->setVisible(true);
    // A radio that takes its parent's colour already has the right one from the panel; the others
    // are coloured directly.
    if (!panel || !rb->parentColor()) {
      rb->setParentColor(false);
      rb->setColor(back);
    }
    rb->font().setColor(fore);
    rb->setTag(i);
    rb->onClick = [this](pf::rtl::Component* s) { ThemeSelectorClick(s); };
  }
  SyncThemeSelector();
  if (panel) panel->bringToFront();
  else first->bringToFront();
}

void TKalvMainWnd::SyncThemeSelector() {
  // A mode without a radio changes nothing.
  if (TKalvRadioButton* rb = ThemeRadio(ThemeMode)) rb->SetChecked(true);
}

void TKalvMainWnd::ThemeSelectorClick(pf::rtl::Component* Sender) {
  auto* rb = dynamic_cast<TKalvRadioButton*>(Sender);
  if (!rb) return;
  const auto tag = rb->tag();
  // A click on the mode already in force ends here, so checking a radio to match the current mode
  // asks no question.
  if (tag < 0 || tag > 2 || tag == ThemeMode) return;
  const std::string q = "Trebuie restartata aplicatia pentru aplicarea temei. Vrei sa o restartezi acum?";
  auto& env = MainWndEnvironment();
  const int answer = env.AskRestart
                         ? env.AskRestart(q)
                         : ShowKalvMessage(q, "", mtConfirmation, MsgBtn(mbYes) | MsgBtn(mbNo), mbYes);
  // If the answer is no or the save fails, control falls through to the part that sets the radios
  // back.
  if (answer == ui::mrYes) {
    const bool saved = env.SaveThemeMode ? env.SaveThemeMode(static_cast<std::uint8_t>(tag))
                                         : SaveThemeMode(static_cast<std::uint8_t>(tag));
    // A mode that could not be stored would come back unchanged after the restart: no restart then.
    if (saved) {
      RestartForTheme();
      return;
    }
  }
  ui::Form* self = this;
  const std::intptr_t h = handle();
  // Put off until the click has been worked off, as the radio may still change its own check mark.
  // By then the window can be gone, so it is looked up by handle before the pointer is used.
  ui::application().queue([self, h] {
    if (ui::findControl(h) == self) static_cast<TKalvMainWnd*>(self)->SyncThemeSelector();
  });
}

void TKalvMainWnd::RestartForTheme() {
  // Set before anything closes, so code that runs during the closing, the tour timer among it,
  // knows of the restart.
  g_RestartRequested = true;
  g_RestartPending = true;
  if (ui::Application::exists()) {
    if (auto* other = dynamic_cast<TKalvMainWnd*>(ui::application().mainForm()); other && other != this) {
      // The main form must do the closing. There the test finds the form itself, so the call is
      // passed on once and no further.
      other->RestartForTheme();
      return;
    }
  }
  CloseAllChildren();
  close();
}

// ---- tour start ---------------------------------------------------------------------------------------------------------

void TKalvMainWnd::StartTourTimer() {
  // A window shown again does not start a second tour timer.
  if (FTourTimer) return;
  if (ui::Application::exists() && ui::application().mainForm() && ui::application().mainForm() != this) return;
  FTourTimer = new ui::Timer(this);
  // The tick repeats every two seconds until the window is free for the tour or the tour is ruled
  // out.
  FTourTimer->setInterval(2000);
  FTourTimer->onTimer = [this](pf::rtl::Component* s) { TourTimerTick(s); };
  FTourTimer->setEnabled(true);
}

void TKalvMainWnd::TourTimerTick(pf::rtl::Component*) {
  if (!FTourTimer) return;
  auto& app = ui::application();
  // Conditions that will not pass in this run stop the timer for good; the ones further down
  // merely wait for the next tick.
  if (app.mainForm() != this || g_TestMode || g_RestartRequested || g_AppClosing || app.terminated()) {
    FTourTimer->setEnabled(false);
    return;
  }
  // A modal loop (a file dialog's included, which leaves this window the active form of ours) lets the tour wait.
  if (visible() && app.active() && windowState() != ui::wsMinimized && enabled() && !app.modalLoopOpen() &&
      ui::screen().activeCustomForm() == this) {
    // Stopped before the tour starts: its balloons are modal, and ticks arriving meanwhile would
    // start it again.
    FTourTimer->setEnabled(false);
    try {
      if (auto& f = MainWndEnvironment().RunStartTour) f(*this);
      else RunStartTour(*this);
    } catch (...) {
    }
  }
}

// ---- shortcut filter ------------------------------------------------------------------------------------------------------

namespace {
struct ShortcutState {
  // -1 means the hook is not installed. One hook serves all main windows.
  int hookId = -1;
  std::vector<TKalvMainWnd*> windows;
  // Set while a command runs, so a shortcut pressed in a dialog opened by that command is not
  // answered.
  bool busy = false;
  int heldLetter = 0;  // the letter whose press already ran its command, until it is released
};
ShortcutState& Shortcuts() {
  static ShortcutState s;
  return s;
}
}  // namespace

bool MainWndShortcutFilter(int Key, ui::ShiftState Shift, bool Down, bool Repeat) {
  auto& st = Shortcuts();
  if (!Down) {
    // The release arms the letter again. Releases are noted even while a command is running.
    if (Key == st.heldLetter) st.heldLetter = 0;
    return false;
  }
  if (st.busy || !ui::Application::exists()) return false;
  static const int letters[] = {'F', 'L', 'P', 'U', 'M'};
  if (std::find(std::begin(letters), std::end(letters), Key) == std::end(letters)) return false;
  // The live modifier state of the event: a Ctrl released elsewhere never leaves the shortcuts armed.
  if (!(Shift & ui::ssCtrl) || (Shift & (ui::ssAlt | ui::ssShift))) return false;
  // The installed hook cannot tell repeats and passes false, so there the held letter is what
  // stops a key kept down from running its command over and over.
  if (Repeat || st.heldLetter == Key) return false;
  auto& app = ui::application();
  ui::Form* active = ui::screen().activeForm();
  if (!active || !app.mainForm()) return false;
  if (active->formState() & ui::fsModal) return false;
  // The active main window gets the command; if another form is active, the main form gets it.
  auto* target = dynamic_cast<TKalvMainWnd*>(active);
  if (!target) target = dynamic_cast<TKalvMainWnd*>(app.mainForm());
  // With child forms open the keys belong to them.
  if (!target || target->ChildCount() != 0) return false;
  st.busy = true;
  st.heldLetter = Key;
  // Lowers the flag even if the command throws, or the shortcuts would stay dead.
  struct Done {
    ShortcutState& s;
    ~Done() { s.busy = false; }
  } done{st};
  switch (Key) {
    case 'F': target->ClickFirma(); break;
    case 'L': target->ClickLuna(); break;
    case 'P': target->ClickLunaP(); break;
    case 'U': target->ClickLunaU(); break;
    case 'M': target->ClickModul(); break;
  }
  return true;
}

void ShortcutFilterInstall(TKalvMainWnd* Wnd) {
  if (!ui::Application::exists()) return;
  auto& st = Shortcuts();
  // The window is listed even when the hook exists already, because the hook stays until the list
  // is empty.
  st.windows.push_back(Wnd);
  if (st.hookId < 0)
    st.hookId = ui::application().addKeyHook([](int& key, ui::ShiftState shift, bool down) {
      // A shortcut that ran its command still reaches the focused control.
      MainWndShortcutFilter(key, shift, down, false);
      return false;
    });
}

void ShortcutFilterRemove(TKalvMainWnd* Wnd) {
  auto& st = Shortcuts();
  st.windows.erase(std::remove(st.windows.begin(), st.windows.end(), Wnd), st.windows.end());
  // The last window to go takes the hook with it; the id goes back to -1 so that a later window
  // installs it anew.
  if (st.windows.empty() && st.hookId >= 0 && ui::Application::exists()) {
    ui::application().removeKeyHook(st.hookId);
    st.hookId = -1;
  }
}

// ---- bars, menu tree and design ---------------------------------------------------------------------------------

namespace {

void SetFontColor(ui::Control* c, TColor color) {
  // A colour of 0 means not given, so black cannot be set this way.
  if (c && color) c->font().setColor(color);
}

void SetFont(ui::Control* c, const std::string& name, int size, bool bold) {
  // An empty name or a size of 0 keeps what the control has, while the style is replaced in any
  // case. The control must not be null.
  if (!name.empty()) c->font().setName(name);
  if (size > 0) c->font().setSize(size);
  c->font().setStyle(bold ? ui::FontStyles{ui::fsBold} : ui::FontStyles{0});
}

bool ScreenIsTall() {
  const int w = ui::screen().width();
  // 1280 by 1024 gives 0.8 and counts as tall, 1920 by 1080 gives 0.56 and does not.
  return w > 0 && static_cast<double>(ui::screen().height()) / w > 0.7;
}

}  // namespace

std::string WithoutFirstAmp(const std::string& s) {
  std::string r = s;
  // Takes off one mark only: "&File" becomes "File" and "A&&B" becomes "A&B".
  if (const auto p = r.find('&'); p != std::string::npos) r.erase(p, 1);
  return r;
}

void TKalvMainWnd::ApplyDesign(bool) {
  const bool designing = componentState() & pf::rtl::csDesigning;
  if (!designing) {
    const Rect wa = ui::screen().workAreaRect();
    setHeight(wa.bottom - wa.top);
    setWidth(wa.right - wa.left);
  }
  // Taken once, at the first design, so a later change of the bar's height does not replace the
  // stored one.
  if (StatusPanelHeight == 0 && PStatusBar) StatusPanelHeight = PStatusBar->height();
  // Comes before the bars are coloured, as it takes the band's colours and logo from the same
  // preset.
  SetSiglaImage();
  const TDesignObj* D = PresetOf(FKind);
  if (D) {
    SetFontColor(LabelUsers, D->LUsersFontColor);
    SetFontColor(LabelDepasire, D->LUsersFontColor);
    SetFontColor(LabelClaim, D->ClaimModuleFontColor);
    if (auto* strip = dynamic_cast<TKalvMenuTabCtrl32*>(FMenuTabCtrl)) {
      ApplyMenuStripDesign(*strip);
    } else if (FMenuTabCtrl) {
      FMenuTabCtrl->setHeight(80);
      SetFont(FMenuTabCtrl, D->TabFontNAME, D->TabFontSIZE, D->TabFontBOLD != 0);
      SetFontColor(FMenuTabCtrl, D->MainMenuFontColor);
    }
    if (PQuickBtns) {
      SetFontColor(PQuickBtns, D->BaraMenuFontColor);
      ApplyPanelColors(PQuickBtns, D->BaraColor, D->ButoaneBaraColor, -1, -1, -1);
      SetFont(PQuickBtns, D->BaraMenuFontName, D->BaraMenuFontSIZE, D->BaraMenuFontBold == 1);
    }
    if (PSpeedBtns)
      ApplyPanelColors(PSpeedBtns, D->StartBkColor, D->StartBkColor, D->MainMenuSelFontColor, D->MainMenuSelFontColor,
                       0);
    if (SearchAction) {
      // The ink is fitted to the lightened colour, so the colour is set first; the button beside
      // the field then copies the result.
      SearchAction->setColor(LightenColor(D->StartBkColor, 20));
      SearchAction->font().setColor(EnsureContrast(D->BaraMenuFontColor, SearchAction->color(), 0));
      SetFont(SearchAction, D->BaraMenuFontName, D->BaraMenuFontSIZE, D->BaraMenuFontBold == 1);
      if (BSearchAction) {
        BSearchAction->setTop(SearchAction->top());
        BSearchAction->setHeight(SearchAction->height());
        BSearchAction->setColor(SearchAction->color());
      }
    }
    if (PInfo) ApplyPanelColors(PInfo, D->StartBkColor, D->StartBkColor, D->UserFColor, -1, -1);
    if (PStatusBar) {
      const TColor c = DarkenColor(D->EndBkColor, 10);
      ApplyPanelColors(PStatusBar, c, c, D->SubunitFColor, -1, -1);
    }
  }
  ui::application().setHintColor(static_cast<ui::Color>(0xD0CDB3));
  if (auto* left = dynamic_cast<TKalvTransparentPanel*>(PSpeedLeftBtns)) {
    // The old picture is dropped before a new one is taken, now that the window behind the panel
    // has its new size and colours.
    left->ClearBackground();
    left->CaptureBackground();
  }
  // Runs only while no tree is docked, so applying the design again does not build a second one.
  if (auto* menuBtn = dynamic_cast<TKalvNiceSpeedButton*>(FBMenu); menuBtn && !MenuTreeHolder) {
    if (ImageSource) {
      if (TKalvImage* img = ImageSource->FindImage("bMeniuBlueYellow"); img && !img->Picture.empty())
        menuBtn->Glyph_Pict().assign(img->Picture);
    }
    // The button keeps its state: a click turns it down (tree shown) or up (tree hidden) before BMenuClick runs.
    if (menuBtn->GroupIndex == 0) menuBtn->GroupIndex = 1;
    menuBtn->AllowAllUp = true;
    menuBtn->onClick = [this](pf::rtl::Component* s) { BMenuClick(s); };
    // A portrait or nearly square screen has no room for the tree beside the work area.
    if (ScreenIsTall()) {
      menuBtn->SetDown(false);
    } else {
      // Without stored options the tree stays hidden: 2 means shown and 1 hidden, kept apart for
      // list windows and the others.
      const int tip = g_Options ? (FKind == mListe ? g_Options->TipMenuL : g_Options->TipMenuD) : 1;
      menuBtn->SetDown(tip == 2);
      // Setting the button down does not run its click handler, so the handler is called here.
      BMenuClick(menuBtn);
    }
  }
  invalidate();
}

void TKalvMainWnd::InitMenuTree() {
  if ((componentState() & pf::rtl::csDesigning) || !MenuTreeHolder) return;
  const TDesignObj* D = PresetOf(FKind);
  if (!D) return;
  if (PQuickBtns) ApplyPanelColors(PQuickBtns, D->BaraColor, D->ButoaneBaraColor, -1, -1, -1);
  // The tree is a little darker than the top of the window's gradient, which sets it apart from
  // the work area.
  MenuTreeHolder->ApplyColors(DarkenColor(D->StartBkColor, 10));
}

TMainWndMenuTree* TKalvMainWnd::MenuTreeForTranslation() {
  // A docked tree is preferred. Otherwise one is made on first need and kept, so later calls get
  // the same object.
  if (MenuTreeHolder) return MenuTreeHolder;
  if (!FTranslationMenuTree)
    if (auto& make = MainWndEnvironment().MakeMenuTreeHolder) FTranslationMenuTree = make(*this);
  return FTranslationMenuTree.get();
}

void TKalvMainWnd::BMenuClick(pf::rtl::Component*) {
  auto* menuBtn = dynamic_cast<TKalvNiceSpeedButton*>(FBMenu);
  if (!menuBtn) return;
  const bool list = FKind == mListe;
  // Down is the state the user asked for (the click has already toggled it; ApplyDesign sets the stored one):
  // down shows the tree, up hides it.
  if (!menuBtn->Down()) {
    if (MenuTreeHolder) {
      // The state has to be read from the tree before Unhook and the reset take the tree away.
      MenuTreeHolder->SaveTree(g_ProductKind, list);
      MenuTreeHolder->Unhook();
      MenuTreeHolder = nullptr;
      FOwnedMenuTree.reset();
    }
  } else {
    // Any earlier holder goes before the new one is made, so two of them never share the window.
    MenuTreeHolder = nullptr;
    FOwnedMenuTree.reset();
    if (auto& make = MainWndEnvironment().MakeMenuTreeHolder) FOwnedMenuTree = make(*this);
    if (FOwnedMenuTree) {
      MenuTreeHolder = FOwnedMenuTree.get();
      // The order counts: hooking fills the tree, then it is coloured, and only a filled tree has
      // nodes for LoadTree to open and select.
      MenuTreeHolder->HookTreeHolder(*this);
      InitMenuTree();
      MenuTreeHolder->LoadTree(g_ProductKind, list);
      const int leftW = PSpeedLeftBtns ? PSpeedLeftBtns->width() : 0;
      // Read before the bar is moved to -1 below, since the splitter is placed from the old
      // position.
      const int leftL = PSpeedLeftBtns ? PSpeedLeftBtns->left() : 0;
      if (ui::Control* tree = MenuTreeHolder->PMenuTree()) tree->setLeft(leftW);
      if (PSpeedLeftBtns) PSpeedLeftBtns->setLeft(-1);
      if (FSplit) FSplit->setLeft(leftW + leftL + 2);
    }
  }
  // Remembered per kind of window, so ApplyDesign can bring the same state back.
  if (g_Options) (list ? g_Options->TipMenuL : g_Options->TipMenuD) = menuBtn->Down() ? 2 : 1;
}

std::string TKalvMainWnd::MenuPageCaption(int Index) const {
  // Without such a page control, or beyond its last page, a made-up caption such as "Page 0"
  // serves.
  if (auto* pc = dynamic_cast<ui::PageControl*>(FMenuTabCtrl); pc && Index < pc->pageCount())
    return pc->pages(Index)->caption();
  return "Page " + std::to_string(Index);
}

void TKalvMainWnd::MakeMenuTree(pf::rtl::Component* Sender) {
  auto* tree = dynamic_cast<ui::TreeView*>(Sender);
  if (!tree || !MainActionManager) return;
  auto& nodes = tree->items();
  ui::TreeNode* first = nullptr;
  std::function<void(ui::TreeNode*, const ui::ActionClientItem&)> addSub = [&](ui::TreeNode* parent,
                                                                               const ui::ActionClientItem& it) {
    for (const auto& sub : it.items) {
      // Hidden items and separator lines have no place in the tree.
      if (!sub->visible || sub->displayCaption() == "-") continue;
      try {
        // The node carries the action itself, which the tree runs on a double click or Enter. An
        // item that throws is left out and the rest still go in.
        ui::TreeNode* n = nodes.addChildObject(parent, WithoutFirstAmp(sub->displayCaption()), sub->action);
        addSub(n, *sub);
      } catch (const std::exception&) {
      }
    }
  };
  for (int i = 0; i < MainActionManager->actionBarCount(); ++i) {
    // A page caption's accelerator mark means nothing in the tree and would show as a literal "&".
    ui::TreeNode* top = nodes.add(nullptr, pf::rtl::ansiUpperCase(WithoutFirstAmp(MenuPageCaption(i))));
    if (!first) first = top;
    for (const auto& it : MainActionManager->actionBars(i).items) {
      // Items directly under a page get no action as data, so the tree treats them as folders when
      // it saves its state.
      ui::TreeNode* n = nodes.addChild(top, WithoutFirstAmp(it->displayCaption()));
      addSub(n, *it);
    }
  }
  // With the expand buttons hidden, the pictures are the only folder marks: a folder, a leaf, the selection.
  for (ui::TreeNode* n = nodes.getFirstNode(); n; n = n->getNext()) {
    // Done after all nodes are in, because only then is it certain which ones have children.
    n->setImageIndex(n->hasChildren() ? 0 : 1);
    n->setSelectedIndex(2);
  }
  if (first) {
    tree->setTopItem(first);
    first->setSelected(true);
  }
  AddTraceLine("MakeMenuTree Out:", std::to_string(nodes.count()));
}

void TKalvMainWnd::MakeMenuTreeLexicon(ui::TreeView* Tree) {
  if (!Tree || !MainActionManager) return;
  // The tree's OK stores each text under its item's untranslated caption.
  RememberMenuOriginals();
  auto& nodes = Tree->items();
  std::function<void(ui::TreeNode*, ui::ActionClientItem&)> addSub = [&](ui::TreeNode* parent,
                                                                         ui::ActionClientItem& it) {
    for (auto& sub : it.items) {
      // The item's own caption is used, not the displayed one, since that is the text the
      // translation replaces.
      const std::string cap = sub->caption;
      if (cap == "-" || cap.empty()) continue;
      try {
        if (TranslationMode() && sub->action &&
            WithoutFirstAmp(sub->action->caption()) == WithoutFirstAmp(cap)) {
          // Its action's own caption is translated with the action: only its sub-items need a place.
          addSub(nullptr, *sub);
          continue;
        }
        // Sub-items of a skipped item have no parent node, so they become nodes at the top level.
        // The data is the menu item, not its action, because its original caption is looked up by
        // it.
        ui::TreeNode* n = parent ? nodes.addChildObject(parent, WithoutFirstAmp(cap), sub.get())
                                 : nodes.addObject(nullptr, WithoutFirstAmp(cap), sub.get());
        addSub(n, *sub);
      } catch (const std::exception&) {
      }
    }
  };
  for (int i = 0; i < MainActionManager->actionBarCount(); ++i) {
    // Page nodes carry no data, which makes the tree's OK button pass over them.
    ui::TreeNode* top = nodes.addObject(nullptr, WithoutFirstAmp(MenuPageCaption(i)), nullptr);
    for (auto& it : MainActionManager->actionBars(i).items) {
      ui::TreeNode* n = nodes.addChildObject(top, WithoutFirstAmp(it->caption), it.get());
      addSub(n, *it);
    }
  }
}

// ---- translation and PostgreSQL test captions -------------------------------------------------------------------

std::string g_PGActionsFolder = "Z:\\PostGre\\";
// RezolvaActiuniPG takes this mark off by cutting four characters, so its length must stay four.
std::string g_PGUntestedMark = "???.";

namespace {

bool ForeignLanguage() { return g_Language != "RO"; }

std::string NoAmps(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

std::string ItemKey(const ui::ActionClientItem* it) {
  // The address serves as key, so an entry is valid only as long as its item exists.
  return std::to_string(reinterpret_cast<std::uintptr_t>(it));
}

// Takes the translation reader and gives it back on every way out.
struct ReaderScope {
  ~ReaderScope() { TKalvPersistenceTrad::ReleaseReader(); }
};

}  // namespace

TPGActionLine ParsePGActionLine(const std::string& Line) {
  TPGActionLine r;
  const auto open = Line.find('[');
  // Without an opening bracket the key starts at the beginning of the line, and without a closing
  // one it runs to the end. "ok[AOpen] done" gives "ok", "AOpen" and " done".
  const std::size_t keyStart = open == std::string::npos ? 0 : open + 1;
  if (open != std::string::npos) r.Prefix = Line.substr(0, open);
  const auto close = Line.find(']', keyStart);
  r.Key = Line.substr(keyStart, close == std::string::npos ? std::string::npos : close - keyStart);
  if (close != std::string::npos) r.Suffix = Line.substr(close + 1, 255);
  return r;
}

std::string TKalvMainWnd::MenuOrigCaption(const void* Item) const {
  // Must form the key in the same way as ItemKey, or the originals would not be found.
  return MenuOrigItems.values(std::to_string(reinterpret_cast<std::uintptr_t>(Item)));
}

void TKalvMainWnd::RememberMenuOriginals() {
  // Top items and items without an action: an item with an action shows its action's caption, translated with the
  // action.
  std::function<void(const ui::ActionClientItem&)> keep = [&](const ui::ActionClientItem& it) {
    const std::string key = ItemKey(&it);
    // Kept from the first call only: later on the caption may already be translated and must not
    // replace the original.
    if (MenuOrigItems.indexOfName(key) < 0) MenuOrigItems.setValue(key, NoAmps(it.caption));
    for (const auto& sub : it.items)
      if (!sub->action) keep(*sub);
  };
  std::vector<ui::ActionManager*> managers;
  // The main manager may belong to another component, so it is added by hand and then left out of
  // the search.
  if (MainActionManager) managers.push_back(MainActionManager);
  for (pf::rtl::Component* c : componentList())
    if (auto* am = dynamic_cast<ui::ActionManager*>(c); am && am != MainActionManager) managers.push_back(am);
  for (ui::ActionManager* am : managers)
    for (int i = 0; i < am->actionBarCount(); ++i)
      for (const auto& it : am->actionBars(i).items) keep(*it);
}

void TKalvMainWnd::SolveComponents(bool ButtonsTo, pf::rtl::Component* aCompon) {
  // Before any caption is changed, as the originals are the keys of the translations.
  RememberMenuOriginals();
  IKalvReader* reader = nullptr;
  ReaderScope release;
  if (!(componentState() & pf::rtl::csDesigning) && ForeignLanguage()) {
    TKalvPersistenceTrad::SetPersistencePath(name());
    TKalvPersistenceTrad::ReleaseReader();  // a reader still open belongs to another file
    // In Romanian or in the designer the reader stays null and translate() does nothing.
    reader = TKalvPersistenceTrad::GetReader();
  }
  auto translateItem = [&](ui::ActionClientItem& it) {
    // The original is both key and fallback, so translating twice does not start from a text
    // already translated.
    const std::string orig = MenuOrigItems.values(ItemKey(&it));
    it.caption = reader->ReadValue("Item." + orig, 1, orig);
  };
  auto translate = [&](pf::rtl::Component* c) {
    if (!reader) return;
    if (auto* l = dynamic_cast<ui::Label*>(c)) {
      l->setCaption(reader->ReadValue(l->name(), 1, l->caption()));
    } else if (auto* mi = dynamic_cast<ui::MenuItem*>(c)) {
      mi->setCaption(reader->ReadValue(mi->name(), 1, mi->caption()));
    } else if (auto* b = dynamic_cast<ui::Button*>(c)) {
      b->setCaption(reader->ReadValue(b->name(), 1, b->caption()));
      b->setHint(reader->ReadValue(b->name(), 2, b->hint()));
    } else if (auto* ts = dynamic_cast<ui::TabSheet*>(c)) {
      ts->setCaption(reader->ReadValue(ts->name(), 1, ts->caption()));
    } else if (auto* a = dynamic_cast<ui::Action*>(c)) {
      a->setCaption(reader->ReadValue(a->name(), 1, a->caption()));
    } else if (auto* am = dynamic_cast<ui::ActionManager*>(c)) {
      for (int i = 0; i < am->actionBarCount(); ++i) {
        for (auto& it : am->actionBars(i).items) {
          translateItem(*it);
          for (auto& sub : it->items) {
            // An item with an action has no original of its own (reading the empty key would blank it or give
            // every such item one shared text); its action's caption is translated with the action.
            if (sub->action) continue;
            translateItem(*sub);
          }
        }
      }
    }
  };
  if (aCompon) {
    // A single component is translated on its own, without collecting buttons or calling the
    // custom step at the end.
    translate(aCompon);
    return;
  }
  for (pf::rtl::Component* c : std::vector<pf::rtl::Component*>(componentList())) {
    if (ButtonsTo) {
      // With several action managers in the window the last one found becomes the main one.
      if (auto* am = dynamic_cast<ui::ActionManager*>(c)) MainActionManager = am;
    }
    translate(c);
    if (ButtonsTo && FBotoane) {
      // The enabled state of this moment is recorded; WM_ENABLE later replaces it with the current
      // one.
      if (auto* b = dynamic_cast<ui::Button*>(c)) FBotoane->Add(b, b->enabled());
    }
  }
  CustomTransalate();
}

void TKalvMainWnd::GetButtons() {
  // The buttons are collected once; a second pass would add them to the list again.
  if (!FBotoane || !PrimaData) return;
  SolveComponents(true, nullptr);
  PrimaData = false;
}

std::string TKalvMainWnd::GetCaptionFromAction(pf::rtl::Component* Sender, const std::string& DefCaption) const {
  // In Romanian the given text stands; in another language the caption of the action or menu item
  // is preferred, as that has been translated.
  if (!ForeignLanguage()) return DefCaption;
  if (auto* a = dynamic_cast<ui::Action*>(Sender)) return a->caption();
  if (auto* mi = dynamic_cast<ui::MenuItem*>(Sender)) return mi->caption();
  return DefCaption;
}

std::string TKalvMainWnd::PGActionsFileName() const {
  return g_PGActionsFolder + (FKind == mListe ? "PGActionsLST.txt" : "PGActions.txt");
}

void TKalvMainWnd::RezolvaActiuniPG() {
  if (!g_PGTestMode || !MainActionManager) return;
  for (pf::rtl::Component* c : componentList()) {
    auto* a = dynamic_cast<ui::Action*>(c);
    if (!a) continue;
    a->setEnabled(true);
    std::string cap = a->caption();
    if (const auto p = cap.find("..."); p != std::string::npos) cap.erase(p);
    if (cap.find("?.") != std::string::npos) cap.erase(0, std::min<std::size_t>(4, cap.size()));
    a->setCaption(g_PGUntestedMark + cap);
  }
  std::ifstream in(PGActionsFileName());
  // Without the file every action keeps its mark.
  if (!in) return;
  std::string line;
  while (std::getline(in, line)) {
    // Files written with CR LF leave a CR at the end of the line, which would end up in the
    // suffix.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const TPGActionLine l = ParsePGActionLine(line);
    ui::Action* a = nullptr;
    if (FKind == mListe) {
      try {
        std::size_t used = 0;
        const int tag = std::stoi(l.Key, &used);
        // The whole key must be a number: "12a" is passed over. List windows find the action by
        // tag, the others by name.
        if (used == l.Key.size()) a = GetActionByTag(tag);
      } catch (const std::exception&) {
      }
    } else {
      a = GetActionByName(l.Key);
    }
    if (!a) continue;
    const std::string& cap = a->caption();
    a->setCaption(l.Prefix + cap.substr(std::min<std::size_t>(4, cap.size()), 255) + l.Suffix);
  }
}

}  // namespace kvz

namespace kvz {

// ---- touch buttons of a bar -----------------------------------------------------------------------------------

void TKalvMainWnd::SetButtonAction(ui::Control* Button, ui::Action* Act) {
  if (!Button) return;
  auto it = std::find_if(FButtonActions.begin(), FButtonActions.end(), [&](auto& e) { return e.first == Button; });
  if (it != FButtonActions.end()) {
    // Assigning no action removes the pair, so the button counts as unassigned.
    if (!Act) {
      FButtonActions.erase(it);
      return;
    }
    it->second = Act;
  } else if (Act) {
    FButtonActions.emplace_back(Button, Act);
  }
  // Both sides report their end, and notification() then drops the pair before a dead pointer can
  // be used.
  freeNotification(Button);
  if (Act) freeNotification(Act);
}

ui::Action* TKalvMainWnd::ButtonAction(ui::Control* Button) const {
  for (auto& e : FButtonActions)
    if (e.first == Button) return e.second;
  return nullptr;
}

void TKalvMainWnd::notification(pf::rtl::Component* c, pf::rtl::Operation op) {
  if (op == pf::rtl::opRemove) {
    // A pair goes when either its button or its action is destroyed.
    std::erase_if(FButtonActions, [c](auto& e) { return e.first == c || e.second == c; });
    if (c == NullAction) NullAction = nullptr;
    if (c == FPrevGraf) FPrevGraf = nullptr;
    if (c == FExpGraf) FExpGraf = nullptr;
  }
  ui::Form::notification(c, op);
}

void TKalvMainWnd::ArataBtnInactive(ui::PopupMenu* PopupAction) {
  auto* btn = PopupAction ? dynamic_cast<ui::Control*>(PopupAction->popupComponent()) : nullptr;
  ui::WinControl* bar = btn ? btn->parent() : nullptr;
  // The menu knows the button it was opened on, and that button's parent is the bar to work on.
  if (!bar) return;
  int R = 5, B = 5;
  for (ui::Control* c : bar->controlList()) {
    auto* tb = dynamic_cast<TKalvTouchButton*>(c);
    if (!tb) continue;
    // A tag of -1 marks buttons that need no action and keep their look.
    if (tb->tag() != -1 && !ButtonAction(tb)) {
      // The hint keeps the colour the button had, shown for the user to see which buttons are unassigned.
      tb->setHint(pf::rtl::intToStr(tb->color()));
      tb->SetColor(0xAFB1E2);
      tb->LightColor = 0;
    }
    tb->setEnabled(true);
    R = std::max(R, tb->left() + tb->width());
    B = std::max(B, tb->top() + tb->height());
  }
  // The bar grows to the farthest button edge: one at 50 that is 44 wide needs 94. A bar docked on
  // the left grows in width, any other in height.
  if (bar->align() == ui::alLeft)
    bar->setWidth(R);
  else
    bar->setHeight(B);
}

void TKalvMainWnd::AscundeBtnInactive(ui::PopupMenu* PopupAction) {
  auto* btn = PopupAction ? dynamic_cast<ui::Button*>(PopupAction->popupComponent()) : nullptr;
  if (!btn) return;
  // A button aligned left means a horizontal bar, where the width is set; otherwise the height is.
  if (auto* panel = ui::asPanel(btn->parent())) EnableSpeedBtns(panel, true, btn->align() != ui::alLeft);
}

void TKalvMainWnd::EnableSpeedBtns(ui::Panel* Panel, bool Valid, bool Tip) {
  if (!Panel) return;
  for (ui::Control* c : Panel->controlList()) {
    auto* tb = dynamic_cast<TKalvTouchButton*>(c);
    if (!tb) continue;
    ui::Action* act = ButtonAction(tb);
    // A button is usable if it has an action or is marked with -1, and only while Valid holds.
    tb->setEnabled(Valid && (tb->tag() == -1 || act));
    if (Tip)
      tb->setHeight(44);
    else
      tb->setWidth(44);
    if (tb->tag() == -1 && act) {
      tb->setShowHint(true);
      tb->setHint(act->caption());
    }
  }
}

// ---- chart forms ----------------------------------------------------------------------------------------------

namespace {
pf::ui::Form* MakeChartForm(const std::function<ui::Form*(pf::rtl::Component*)>& Make) {
  if (!Make) return nullptr;
  // The application is the owner if there is one; otherwise the form is made without an owner.
  pf::rtl::Component* owner = ui::Application::exists() ? &ui::application() : nullptr;
  return Make(owner);
}
}  // namespace

ui::Form* TKalvMainWnd::PrevGraf() {
  // Made on first use and then reused. The notice clears the field if the form is destroyed
  // elsewhere, so the next call makes a new one.
  if (!FPrevGraf && (FPrevGraf = MakeChartForm(MainWndEnvironment().MakeChartPrintPreview))) freeNotification(FPrevGraf);
  return FPrevGraf;
}

ui::Form* TKalvMainWnd::ExpGraf() {
  if (!FExpGraf && (FExpGraf = MakeChartForm(MainWndEnvironment().MakeChartExport))) freeNotification(FExpGraf);
  return FExpGraf;
}

}  // namespace kvz
