#include "mainwindow/KalvTourGuide.h"

#include "pf/os/folders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "mainwindow/KalvWindows.h"
#include "pf/os/folders.h"
#include "pf/rtl/format.h"
#include "pf/rtl/inifile.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "pf/ui/messages.h"
#include "services/KalvCtrl32Global.h"
#include "services/Texte.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {
constexpr std::uint32_t WM_TOUR_SHIELD = ui::WM_APP + 1;

void SetTourFont(ui::Canvas& c, int size, ui::FontStyles style) {
  c.font().setName("Segoe UI");
  c.font().setSize(size);
  c.font().setStyle(style);
}

int MeasureTextHeight(ui::Canvas& c, const std::string& text, int width) {
  Rect r{0, 0, width, 0};
  c.drawText(text, r, ui::DT_CALCRECT | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
  return r.height();
}

std::string Ml(const TmlText TMLCtrl32::*item, const char* fallback) {
  return MLCtrl32 ? (MLCtrl32->*item).Text() : std::string(fallback);
}
}  // namespace

// ---- seen record -----------------------------------------------------------------------------------------------------

std::string TourIniPath() {
  // The per-user settings folder ($APPDATA where set, else the user's configuration folder).
  const std::string dir = pf::os::userAppDataDir();
  if (dir.empty() || dir == "/.config/") return {};
  return dir + "Kalvorbin/KalvTur.ini";
}

bool TourForced() {
  const char* v = std::getenv("KVZ_TUR");
  return v && std::string(v) == "1";
}

bool TourStepSeen(const std::string& Id) {
  if (TourForced()) return false;
  const std::string path = TourIniPath();
  if (path.empty()) return true;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  try {
    pf::rtl::MemIniFile ini(path);
    return !ini.readString("Tur", Id, "").empty();
  } catch (...) {
    return true;
  }
}

void MarkTourStepSeen(const std::string& Id) {
  if (TourForced()) return;
  const std::string path = TourIniPath();
  if (path.empty()) return;
  try {
    // The user's programs mark their steps in one file: read again and written under the folder's lock.
    UpdateSharedFile(path, [&] {
      pf::rtl::MemIniFile ini(path);
      ini.writeString("Tur", Id, pf::rtl::formatDateTime("yyyy-mm-dd hh:nn", pf::rtl::now()));
      ini.updateFile();
    });
  } catch (...) {
  }
}

// ---- helpers -----------------------------------------------------------------------------------------------------------

std::string FormatTourText(const std::string& Text) {
  std::string s;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text.compare(i, 3, "#* ") == 0) {
      s += "#  \xE2\x80\xA2 ";
      i += 2;
    } else {
      s += Text[i];
    }
  }
  std::string out;
  for (char c : s) {
    if (c == '#') out += "\r\n";
    else out += c;
  }
  return out;
}

void ApplySoftShadow(ui::Bitmap& Bmp, const Rect& R, int Radius, int Blur, int Offset, int Strength) {
  auto& c = Bmp.canvas();
  const double cx = (R.left + R.right) / 2.0, cy = (R.top + R.bottom) / 2.0 + Offset;
  const double hw = (R.right - R.left) / 2.0, hh = (R.bottom - R.top) / 2.0;
  for (int y = 0; y < Bmp.height(); ++y)
    for (int x = 0; x < Bmp.width(); ++x) {
      const double dx = std::fabs(x + 0.5 - cx) - (hw - Radius), dy = std::fabs(y + 0.5 - cy) - (hh - Radius);
      const double d = std::sqrt(std::pow(std::max(dx, 0.0), 2) + std::pow(std::max(dy, 0.0), 2)) +
                       std::min(std::max(dx, dy), 0.0) - Radius;
      if (d >= Blur) continue;
      const double g = std::min(1.0 - d / Blur, 1.0);
      const double k = Strength / 100.0 * g * g;
      const TColor p = c.pixel(x, y);
      auto ch = [&](int shift) {
        return static_cast<TColor>(std::lround(((p >> shift) & 0xFF) * (1.0 - k))) << shift;
      };
      c.setPixel(x, y, ch(0) | ch(8) | ch(16));
    }
}

bool StepTargetVisible(const ui::Control* Target) {
  if (!Target || !Target->visible() || Target->width() <= 0 || Target->height() <= 0) return false;
  const ui::WinControl* p = Target->parent();
  if (!p && dynamic_cast<const ui::WinControl*>(Target)) p = static_cast<const ui::WinControl*>(Target);
  return p && p->showing();
}

TTourPlacement PlaceTourBalloon(const Rect& TR, const Rect& WA, int H) {
  TTourPlacement pl;
  const int W = TourBodyWidth;
  const int cx = (TR.left + TR.right) / 2;
  if (TR.bottom + 4 + 14 + H + 14 <= WA.bottom) pl.Below = true;
  else if (TR.top - 4 - 14 - H - 14 >= WA.top) pl.Below = false;
  else pl.Below = true;
  pl.Anchor = pl.Below ? TR.bottom + 4 : TR.top - 4;
  pl.BodyTop = pl.Below ? pl.Anchor + 14 : pl.Anchor - 14 - H;
  pl.SpaceAbove = pl.Below ? 18 : 14;
  pl.SpaceUnder = pl.Below ? 14 : 18;
  pl.BodyLeft = cx - W / 2;
  if (pl.BodyLeft + W + 14 > WA.right) pl.BodyLeft = WA.right - 14 - W;
  if (pl.BodyLeft - 14 < WA.left) pl.BodyLeft = WA.left + 14;
  const int top = pl.BodyTop - pl.SpaceAbove;
  pl.FormBounds = {pl.BodyLeft - 14, top, pl.BodyLeft - 14 + W + 28, top + pl.SpaceAbove + H + pl.SpaceUnder};
  pl.Xb = std::clamp(cx - pl.BodyLeft, 27, W - 27);
  pl.Xt = std::clamp(cx - pl.BodyLeft, 12, W - 12);
  return pl;
}

// ---- balloon ------------------------------------------------------------------------------------------------------------

TKalvTourForm::TKalvTourForm(pf::rtl::Component* AOwner) : ui::Form(AOwner) {
  setBorderStyle(ui::bsNone);
  setPopupMode(ui::pmAuto);
  setPosition(ui::poDesigned);
}

TKalvTourForm::~TKalvTourForm() { FreeShield(); }

void TKalvTourForm::Compose(ui::Control* Target, const std::string& ATitle, const std::string& AText, int Nr,
                            int Total) {
  FOwnerForm = Target ? Target->parentForm() : nullptr;
  while (FOwnerForm && FOwnerForm->parent()) FOwnerForm = FOwnerForm->parent()->parentForm();
  FTitle = ATitle;
  FText = FormatTourText(AText);
  try {
    FCounter = pf::rtl::format(Ml(&TMLCtrl32::mlTurNoutate, "Noutate %s din %s"), std::to_string(Nr),
                               std::to_string(Total));
  } catch (...) {
    FCounter = std::to_string(Nr) + " / " + std::to_string(Total);  // a translation with a broken format
  }
  FCaption = Ml(&TMLCtrl32::mlOk, "O&K");
  FCaption.erase(std::remove(FCaption.begin(), FCaption.end(), '&'), FCaption.end());
  {
    ui::Bitmap scratch(8, 8);
    auto& c = scratch.canvas();
    SetTourFont(c, 12, ui::fsBold);
    FHt = MeasureTextHeight(c, FTitle, 400);
    SetTourFont(c, 11, 0);
    FHx = MeasureTextHeight(c, FText, 400);
    SetTourFont(c, 10, ui::fsBold);
    FBtnW = std::max(110, c.textWidth(FCaption) + 56);
  }
  FH = 22 + FHt + 6 + FHx + 16 + 36 + 22;
  Rect TR{0, 0, 0, 0};
  if (Target) {
    const Point o = Target->clientToScreen({0, 0});
    TR = {o.x, o.y, o.x + Target->clientWidth(), o.y + Target->clientHeight()};
  }
  const Point centre{(TR.left + TR.right) / 2, (TR.top + TR.bottom) / 2};
  const Rect WA = ui::screen().monitorWorkArea(centre);
  FPlace = PlaceTourBalloon(TR, WA, FH);
  const Rect& fb = FPlace.FormBounds;
  setBounds(fb.left, fb.top, fb.width(), fb.height());

  FBackColor = TransformThemeColor(0xFFFFFF);
  FTextColor = EnsureContrast(0x000000, FBackColor, 7);
  FCounterColor = MixColor(FBackColor, FTextColor, 62);
  FFaceColor = MixColor(FBackColor, FTextColor, 86);
  const int btnTop = FPlace.SpaceAbove + 22 + FHt + 6 + FHx + 16;
  FBtnRect = {436 - FBtnW, btnTop, 436, btnTop + 36};

  FBack = std::make_unique<ui::Bitmap>(fb.width(), fb.height());
  ui::screen().grab(fb, *FBack);
  ApplySoftShadow(*FBack, {14, FPlace.SpaceAbove, 14 + TourBodyWidth, FPlace.SpaceAbove + FH}, 12, 12, 2, 22);
  FBase = std::make_unique<ui::Bitmap>();
  PaintBalloon(*FBase, 2, 0xEDAC00);
  FFlash = std::make_unique<ui::Bitmap>();
  PaintBalloon(*FFlash, 5, 0x008CFF);
  for (int s = 0; s < 3; ++s) {
    const TColor face = s == 0 ? FFaceColor : MixColor(FFaceColor, FBackColor, s == 1 ? 16 : 32);
    FBtn[s] = std::make_unique<ui::Bitmap>(FBtnRect.width(), FBtnRect.height());
    auto& c = FBtn[s]->canvas();
    c.copyRect({0, 0, FBtnRect.width(), FBtnRect.height()}, FBase->canvas(), FBtnRect);
    PaintSmoothRoundRect(c, {0, 0, FBtnRect.width(), FBtnRect.height()}, face, FBackColor, 8);
    SetTourFont(c, 10, ui::fsBold);
    c.brush().setStyle(ui::bsClear);
    Rect r{0, 0, FBtnRect.width(), FBtnRect.height()};
    DrawTextColored(c, r, FCaption, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX, FBackColor);
  }
}

void TKalvTourForm::PaintBalloon(ui::Bitmap& Out, int B, TColor C) {
  Out.setSize(FBack->width(), FBack->height());
  auto& c = Out.canvas();
  c.copyRect({0, 0, Out.width(), Out.height()}, FBack->canvas(), {0, 0, FBack->width(), FBack->height()});
  const int W = TourBodyWidth, top = FPlace.SpaceAbove;
  const Rect body{14, top, 14 + W, top + FH};
  c.brush().setStyle(ui::bsSolid);
  c.brush().setColor(FBackColor);
  c.pen().setColor(C);
  c.pen().setWidth(B);
  c.roundRect(body.left + B / 2, body.top + B / 2, body.right - (B - 1) / 2, body.bottom - (B - 1) / 2, 24, 24);
  const int dir = FPlace.Below ? 1 : -1;
  const int y0 = FPlace.Below ? body.top + B / 2 : body.bottom - B / 2;
  const int tip = FPlace.Below ? body.top - 14 : body.bottom + 14;
  const int xb = 14 + FPlace.Xb, xt = 14 + FPlace.Xt;
  c.pen().setColor(FBackColor);
  c.pen().setWidth(1);
  c.polygon({{xb - 13, y0 + (B + 1) * dir}, {xb - 13, y0}, {xt, tip}, {xb + 13, y0}, {xb + 13, y0 + (B + 1) * dir}});
  c.pen().setColor(C);
  c.pen().setWidth(B);
  c.polyline({{xb - 13, y0}, {xt, tip}, {xb + 13, y0}});
  c.pen().setWidth(1);
  c.brush().setStyle(ui::bsClear);
  SetTourFont(c, 12, ui::fsBold);
  DrawTextColored(c, {36, top + 22, 436, top + 22 + FHt}, FTitle, ui::DT_WORDBREAK | ui::DT_NOPREFIX, FTextColor);
  const int textTop = top + 22 + FHt + 6;
  SetTourFont(c, 11, 0);
  DrawTextColored(c, {36, textTop, 436, textTop + FHx}, FText, ui::DT_WORDBREAK | ui::DT_NOPREFIX, FTextColor);
  SetTourFont(c, 9, 0);
  DrawTextColored(c, {36, FBtnRect.top, FBtnRect.left - 8, FBtnRect.top + 36}, FCounter,
                  ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX, FCounterColor);
}

void TKalvTourForm::paint() {
  auto& c = canvas();
  ui::Bitmap* img = (FFlashOn && FFlash) ? FFlash.get() : FBase.get();
  if (img) c.draw(0, 0, *img);
  if (FBtn[FBtnState]) c.draw(FBtnRect.left, FBtnRect.top, *FBtn[FBtnState]);
}

void TKalvTourForm::SetBtnState(TTourBtn s) {
  if (s == FBtnState) return;
  FBtnState = s;
  invalidate();
}

void TKalvTourForm::keyDown(int& key, ui::ShiftState shift) {
  if (key == ui::VK_RETURN || key == ui::VK_ESCAPE || key == ui::VK_SPACE) {
    setModalResult(ui::mrOk);
    key = 0;
    return;
  }
  ui::Form::keyDown(key, shift);
}

void TKalvTourForm::wndProc(ui::Message& m) {
  switch (m.msg) {
    case WM_TOUR_SHIELD:
      if (!FShield && FOwnerForm && visible()) {
        FShield = new TKalvTourShield(nullptr);
        FShield->setPopupParent(FOwnerForm);
        FShield->OnShieldClick = [this](pf::rtl::Component*) { ShieldClick(); };
        FShield->ShowOver(FOwnerForm->boundsRect());
        bringToFront();
      }
      return;
    case ui::WM_MOUSEMOVE: {
      const Point p{ui::getXLParam(m.lParam), ui::getYLParam(m.lParam)};
      const bool in = FBtnRect.contains(p);
      setCursor(in ? ui::crHandPoint : ui::crDefault);
      SetBtnState(in ? ((m.wParam & ui::MK_LBUTTON) ? tbDown : tbHot) : tbNormal);
      return;
    }
    case ui::WM_LBUTTONDOWN:
      if (FBtnRect.contains({ui::getXLParam(m.lParam), ui::getYLParam(m.lParam)})) SetBtnState(tbDown);
      return;
    case ui::WM_LBUTTONUP:
      if (FBtnState == tbDown) {
        if (FBtnRect.contains({ui::getXLParam(m.lParam), ui::getYLParam(m.lParam)})) setModalResult(ui::mrOk);
        else SetBtnState(tbNormal);
      }
      return;
    case ui::CM_MOUSELEAVE:
      setCursor(ui::crDefault);
      SetBtnState(tbNormal);
      break;
    default:
      break;
  }
  ui::Form::wndProc(m);
}

void TKalvTourForm::doShow() {
  ui::Form::doShow();
  ui::postMessage(this, WM_TOUR_SHIELD);
}

void TKalvTourForm::doHide() {
  FreeShield();
  ui::Form::doHide();
}

void TKalvTourForm::FreeShield() {
  if (!FShield) return;
  FShield->OnShieldClick = nullptr;
  delete FShield;
  FShield = nullptr;
}

void TKalvTourForm::ShieldClick() {
  ui::messageBeep();
  if (!FFlashTimer) {
    FFlashTimer = new ui::Timer(this);
    FFlashTimer->setInterval(100);
    FFlashTimer->onTimer = [this](pf::rtl::Component*) {
      --FFlashLeft;
      if (FFlashLeft > 0) FFlashOn = FFlashLeft % 2 == 0;
      else {
        FFlashOn = false;
        FFlashTimer->setEnabled(false);
      }
      invalidate();
    };
  }
  FFlashLeft = 6;
  FFlashOn = true;
  FFlashTimer->setEnabled(false);
  FFlashTimer->setEnabled(true);
  invalidate();
}

// ---- shield ------------------------------------------------------------------------------------------------------------

TKalvTourShield::TKalvTourShield(pf::rtl::Component* AOwner) : ui::Form(AOwner) {
  setBorderStyle(ui::bsNone);
  setPopupMode(ui::pmExplicit);
  setPosition(ui::poDesigned);
  setColor(0x000000);
  setAlphaBlend(true);
  setAlphaBlendValue(1);
  setCursor(ui::crNo);
}

TKalvTourShield::~TKalvTourShield() = default;

void TKalvTourShield::ShowOver(const pf::rtl::Rect& Bounds) {
  setBounds(Bounds.left, Bounds.top, Bounds.width(), Bounds.height());
  if (!ui::dwm::isCompositionEnabled()) {
    FBackdrop = std::make_unique<ui::Bitmap>();
    // The form beneath is painted by us, not read back from the screen: right after the program starts the window
    // system may not have shown it yet, and a grab would be black.
    if (ui::Form* beneath = popupParent()) {
      FBackdrop->setPixelFormat(ui::pf24bit);
      FBackdrop->setSize(Bounds.width(), Bounds.height());
      beneath->paintTo(FBackdrop->canvas(), beneath->left() - Bounds.left, beneath->top() - Bounds.top);
    } else {
      ui::screen().grab(Bounds, *FBackdrop);
    }
    setAlphaBlend(false);
  }
  showNoActivate();
}

void TKalvTourShield::paint() {
  if (FBackdrop) canvas().draw(0, 0, *FBackdrop);
  else ui::Form::paint();
}

void TKalvTourShield::createParams(ui::CreateParams& params) {
  ui::Form::createParams(params);
  params.style = ui::WS_POPUP;
  params.exStyle |= ui::WS_EX_NOACTIVATE | ui::WS_EX_TOOLWINDOW;
}

void TKalvTourShield::wndProc(ui::Message& m) {
  switch (m.msg) {
    case ui::WM_ERASEBKGND:
      if (FBackdrop) {
        m.result = 1;  // the backdrop covers every pixel
        return;
      }
      break;
    case ui::WM_MOUSEACTIVATE:
      m.result = ui::MA_NOACTIVATE;
      return;
    case ui::WM_LBUTTONDOWN:
    case ui::WM_RBUTTONDOWN:
    case ui::WM_MBUTTONDOWN:
      if (OnShieldClick) OnShieldClick(this);
      return;
    default:
      ui::Form::wndProc(m);
  }
}

// ---- running ---------------------------------------------------------------------------------------------------------------

bool RunTour(const std::vector<TKalvTourStep>& Steps) {
  int total = 0;
  for (const auto& s : Steps)
    if (StepTargetVisible(s.Target) && !TourStepSeen(s.Id)) ++total;
  if (total == 0) return false;
  bool shown = false;
  int nr = 0;
  auto& app = ui::application();
  for (const auto& s : Steps) {
    if (app.terminated()) break;
    if (!StepTargetVisible(s.Target) || TourStepSeen(s.Id)) continue;
    ++nr;
    {
      std::unique_ptr<TKalvTourForm> f(new TKalvTourForm(&app));
      f->Compose(s.Target, s.Title, s.Text, nr, total);
      f->showModal();
    }
    app.processMessages();
    MarkTourStepSeen(s.Id);
    shown = true;
  }
  return shown;
}

void RunStartTour(TKalvMainWnd& Wnd) {
  try {
    std::vector<TKalvTourStep> steps(2);
    steps[0] = {"Meniu_2026_10", Wnd.FBMenu, Ml(&TMLCtrl32::mlTurMeniuTitlu, ""), Ml(&TMLCtrl32::mlTurMeniuText, "")};
    steps[1] = {"Tema_2026_10", dynamic_cast<ui::Control*>(Wnd.findComponent("pGroupTheme")),
                Ml(&TMLCtrl32::mlTurTemaTitlu, ""), Ml(&TMLCtrl32::mlTurTemaText, "")};
    RunTour(steps);
  } catch (...) {
  }
}

}  // namespace kvz
