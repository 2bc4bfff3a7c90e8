#pragma once
// The tooltip form (one line of text next to its master control, closed after two seconds, keys passed back to the
// master) and the busy clock, the framework's wait indicator for long operations.

#include <array>
#include <string>

#include "forms/KalvForms.h"
#include "pf/ui/application.h"

class TToolTipFrm : public TKalvTitleForm {
public:
  explicit TToolTipFrm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TToolTipFrm"; }
  static TToolTipFrm* Create(pf::rtl::Component* AOwner) { return TKalvTitleForm::Create<TToolTipFrm>(AOwner); }

  pf::ui::WinControl* Master = nullptr;
  TKalvPanel* Panel1 = nullptr;
  pf::ui::Label* MsgLabel = nullptr;
  pf::ui::Timer* TClose = nullptr;

  void KalvTitleFormCreate(pf::rtl::Component* Sender);
  void KalvTitleFormShow(pf::rtl::Component* Sender);
  void TCloseTimer(pf::rtl::Component* Sender);
  void KalvTitleFormClose(pf::rtl::Component* Sender, pf::ui::CloseAction& Action);
  void KalvTitleFormKeyDown(pf::rtl::Component* Sender, int& Key, pf::ui::ShiftState Shift);
  void KalvTitleFormKeyPress(pf::rtl::Component* Sender, char32_t& Key);
  // Shows the text beside the master: sized to the label and kept inside the work area of the master's monitor.
  void ShowFor(pf::ui::WinControl* AMaster, const std::string& Text, pf::rtl::Point ScreenPos);

  void loaded() override;
};

// Where a tip of size W x H shown at screen point P goes: P moved inside the work area A.
pf::rtl::Point PlaceTip(int W, int H, pf::rtl::Point P, const pf::rtl::Rect& A);

// ---------------------------------------------------------------------------------------------------------------
// Busy clock

struct TBusyClockState {
  int Mode = 0;                       // 0 clock window, 1 busy cursor
  pf::ui::Form* Window = nullptr;     // the clock window while shown (mode 0)
  pf::ui::Timer* WindowTimer = nullptr;
  pf::rtl::DateTime ShownAt{};
  bool Busy = false;                  // mode 1
  pf::ui::Cursor SavedCursor = pf::ui::crDefault;
  std::array<pf::ui::Control*, 3> Controls{};
  std::array<bool, 3> Enabled{};
  bool Suppress = false;
};
TBusyClockState& BusyClock();

// Shows the wait indication (the clock window from its form description, or the busy cursor) and disables up to
// three controls until HideClock.
void ShowClock(int Mode, pf::ui::Control* C1 = nullptr, pf::ui::Control* C2 = nullptr, pf::ui::Control* C3 = nullptr);
bool IsClockShown();
void HideClock();
// Start-up of the busy-clock unit: the wait cursors show as working in background.
void BusyClockUnitStart();
// The busy clock's cursors, set in the ordered start (the start-up registers it).
void RegisterBusyClockUnit();

class TClock : public TKalvTitleForm {
public:
  explicit TClock(pf::rtl::Component* AOwner);
  std::string className() const override { return "TClock"; }
  pf::ui::Timer* Timer1 = nullptr;
  void loaded() override;
  void Timer1Timer(pf::rtl::Component* Sender);

protected:
  void paint() override;
};
