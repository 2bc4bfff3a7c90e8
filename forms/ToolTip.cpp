#include "forms/ToolTip.h"

#include <algorithm>
#include <cmath>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/format.h"
#include "pf/rtl/startup.h"
#include "services/KalvHolder.h"
#include "theme/KalvModernDraw.h"

namespace ui = pf::ui;
using pf::rtl::Component;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

void RegisterToolTipUnit() {
  RegisterKalvForms();
  PF_CLASS(TToolTipFrm, TKalvTitleForm).description();
  PF_CLASS(TClock, TKalvTitleForm).description();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tooltip

TToolTipFrm::TToolTipFrm(Component* AOwner) : TKalvTitleForm(AOwner) {
  static const bool registered = (RegisterToolTipUnit(), true);
  (void)registered;
}

void TToolTipFrm::loaded() {
  TKalvTitleForm::loaded();
  Panel1 = dynamic_cast<TKalvPanel*>(findComponent("Panel1"));
  TClose = dynamic_cast<ui::Timer*>(findComponent("TClose"));
  MsgLabel = new ui::Label(this);
  MsgLabel->setName("MsgLabel");
  MsgLabel->setParent(Panel1);
  MsgLabel->setBounds(1, 2, 300, 16);
  MsgLabel->font().setName("Segoe UI");
  MsgLabel->font().setHeight(-11);
  MsgLabel->font().setStyle(ui::fsBold);
  MsgLabel->font().setColor(0xFFFFFF);
  MsgLabel->setParentFont(false);
  MsgLabel->setTransparent(true);
  MsgLabel->setAutoSize(false);
  if (TClose) TClose->onTimer = [this](Component* s) { TCloseTimer(s); };
  onShow = [this](Component* s) { KalvTitleFormShow(s); };
  onClose = [this](Component* s, ui::CloseAction& a) { KalvTitleFormClose(s, a); };
  onKeyDown = [this](Component* s, int& k, ui::ShiftState sh) { KalvTitleFormKeyDown(s, k, sh); };
  onKeyPress = [this](Component* s, char32_t& k) { KalvTitleFormKeyPress(s, k); };
  constraints().setMinHeight(8);
  KalvTitleFormCreate(this);
}

void TToolTipFrm::KalvTitleFormCreate(Component*) {
  // Through the form's flag: the window's creation applies it to the strip again.
  SetVisibleTitleBar(false);
}

void TToolTipFrm::KalvTitleFormShow(Component*) {
  if (TClose) TClose->setEnabled(true);
}

void TToolTipFrm::TCloseTimer(Component*) {
  // Closing hides the form; stopping the timer inside its own tick is allowed.
  close();
}

void TToolTipFrm::KalvTitleFormClose(Component*, ui::CloseAction&) {
  if (TClose) TClose->setEnabled(false);
  if (visible() && Master && Master->canFocus()) Master->setFocus();
}

void TToolTipFrm::KalvTitleFormKeyDown(Component*, int& Key, ui::ShiftState) {
  if (Key != ui::VK_RETURN && Master) ui::sendMessage(Master->handle(), ui::WM_KEYDOWN, Key, 1);
}

void TToolTipFrm::KalvTitleFormKeyPress(Component*, char32_t& Key) {
  if (Key == 13 && Master) ui::sendMessage(Master->handle(), ui::WM_CHAR, 13, 1);
}

Point PlaceTip(int W, int H, Point P, const Rect& A) {
  int x = P.x, y = P.y;
  if (x + W > A.right) x = A.right - W;
  if (y + H > A.bottom) y = A.bottom - H;
  if (x < A.left) x = A.left;
  if (y < A.top) y = A.top;
  return {x, y};
}

void TToolTipFrm::ShowFor(ui::WinControl* AMaster, const std::string& Text, Point ScreenPos) {
  Master = AMaster;
  MsgLabel->setCaption(Text);
  ui::Bitmap probe(1, 1);
  probe.canvas().font().assign(MsgLabel->font());
  pf::rtl::Size ext{probe.canvas().textWidth(Text), probe.canvas().textHeight(Text)};
  const Rect area = ui::screen().monitorWorkArea(ScreenPos);
  // A text wider than the work area wraps at its width; one still taller is cut at its bottom: the tip stays on
  // the screen.
  const bool wrap = ext.cx + 8 > area.width();
  MsgLabel->setAutoSize(false);
  MsgLabel->setWordWrap(wrap);
  if (wrap) {
    Rect r(0, 0, std::max(1, area.width() - 8), 0);
    probe.canvas().drawText(Text, r, ui::DT_CALCRECT | ui::DT_WORDBREAK);
    ext = {std::min(r.width(), area.width() - 8), r.height()};
  }
  ext.cy = std::min(ext.cy, std::max(1, area.height() - 6));
  MsgLabel->setBounds(4, 3, ext.cx, ext.cy);
  const int w = ext.cx + 8, h = std::max(ext.cy + 6, 8);
  const Point at = PlaceTip(w, h, ScreenPos, area);
  setBounds(at.x, at.y, w, h);
  show();
}

// ---------------------------------------------------------------------------------------------------------------
// Busy clock

TBusyClockState& BusyClock() {
  static TBusyClockState s;
  return s;
}

TClock::TClock(Component* AOwner) : TKalvTitleForm(AOwner) {
  static const bool registered = (RegisterToolTipUnit(), true);
  (void)registered;
}

void TClock::loaded() {
  TKalvTitleForm::loaded();
  Timer1 = dynamic_cast<ui::Timer*>(findComponent("Timer1"));
  if (Timer1) Timer1->onTimer = [this](Component* s) { Timer1Timer(s); };
  if (auto* p = dynamic_cast<TKalvPanel*>(findComponent("PClock")))
    p->OnPaint = [this, p](Component*) {
      // A clock gauge: dial, twelve marks and the seconds hand of the time spent waiting.
      ui::Canvas& c = p->canvas();
      const int w = p->width(), h = p->height();
      const int d = std::min(w, h) - 16;
      if (d < 20) return;
      kvz::TMdSurface s(w, h, ui::toRGB(p->color()));
      kvz::GrabSurface(s, c, 0, 0);
      const double cx = w / 2.0, cy = h / 2.0, r = d / 2.0;
      s.Dot(cx, cy, r, 0x5A5A5A);
      s.Dot(cx, cy, r - 3, 0x2B2B2B);
      for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        s.Line({cx + std::sin(a) * (r - 10), cx + std::sin(a) * (r - 5)},
               {cy - std::cos(a) * (r - 10), cy - std::cos(a) * (r - 5)}, 0xBDBDBD, 2);
      }
      const double secs = (pf::rtl::now() - ShowStart) * 86400.0;
      const double a = std::fmod(secs, 60.0) * M_PI / 30;
      s.Line({cx, cx + std::sin(a) * (r - 14)}, {cy, cy - std::cos(a) * (r - 14)}, 0x19B1FF, 3);
      s.Dot(cx, cy, 4, 0x19B1FF);
      kvz::CommitSurface(s, c, 0, 0);
    };
}

void TClock::Timer1Timer(Component*) {
  if (auto* p = dynamic_cast<ui::Control*>(findComponent("PClock"))) p->invalidate();
}

void TClock::paint() { TKalvTitleForm::paint(); }

void ShowClock(int Mode, ui::Control* C1, ui::Control* C2, ui::Control* C3) {
  TBusyClockState& s = BusyClock();
  if (IsClockShown()) return;
  s.Mode = Mode;
  const std::array<ui::Control*, 3> cs{C1, C2, C3};
  for (size_t i = 0; i < 3; ++i) {
    s.Controls[i] = cs[i];
    s.Enabled[i] = cs[i] ? cs[i]->enabled() : false;
    if (cs[i]) cs[i]->setEnabled(false);
  }
  if (Mode == 0) {
    auto* f = TKalvTitleForm::Create<TClock>(nullptr);
    s.Window = f;
    s.WindowTimer = f->Timer1;
    f->show();
    s.ShownAt = f->ShowStart;
  } else {
    s.SavedCursor = ui::screen().cursor();
    s.Busy = true;
    ui::screen().setCursor(ui::crHourGlass);
  }
}

bool IsClockShown() {
  const TBusyClockState& s = BusyClock();
  if (s.Mode == 0) return s.Window != nullptr;
  if (s.Mode == 1) return s.Busy;
  return false;
}

namespace {

void restoreControls(TBusyClockState& s) {
  for (size_t i = 0; i < 3; ++i) {
    ui::Control* c = s.Controls[i];
    s.Controls[i] = nullptr;
    if (!c || !Component::fromId(pf::rtl::objectId(c))) continue;
    if (c->enabled() != s.Enabled[i]) c->setEnabled(s.Enabled[i]);
  }
}

}  // namespace

void HideClock() {
  TBusyClockState& s = BusyClock();
  if (s.Suppress || !IsClockShown()) return;
  if (s.Mode == 0) {
    if (s.WindowTimer) s.WindowTimer->setEnabled(false);
    ui::Form* w = s.Window;
    w->hide();
    const double elapsed = pf::rtl::now() - s.ShownAt;
    AddTraceLine("HideClock -", " Elapsed time=" + pf::rtl::formatDateTime("nn:ss:zzz", pf::rtl::DateTime(elapsed)));
    s.Window = nullptr;
    s.WindowTimer = nullptr;
    delete w;
    if (ui::Application::exists()) ui::application().processMessages();
    restoreControls(s);
    if (ui::Application::exists()) ui::application().processMessages();
  } else {
    ui::screen().setCursor(s.SavedCursor);
    s.Busy = false;
    restoreControls(s);
    if (ui::Application::exists()) ui::application().processMessages();
  }
}

void BusyClockUnitStart() {
  ui::screen().setCursorMapping(ui::crSQLWait, ui::crAppStart);
  ui::screen().setCursorMapping(ui::crHourGlass, ui::crAppStart);
}

void RegisterBusyClockUnit() { pf::rtl::Startup::add(600, "BusyClock", BusyClockUnitStart); }

namespace {
[[maybe_unused]] const bool kUnitRegistered = (RegisterBusyClockUnit(), true);
}
