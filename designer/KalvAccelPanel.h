#pragma once
// The replay wizard: a small modal window that borrows the control of one recorded step, shows it alone under
// the step's label with the recorded value preset, and lets the user go on ("Continua"), go back ("Inapoi") or
// stop. The control always goes back to its parent, place and alignment, errors included.

#include <functional>
#include <memory>
#include <string>

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"

class TRecordObj;
class TKalvDBEditForm;

// What the wizard reaches of controls of units above this one (data-aware controls, lookups, grids).
struct TKalvAccelPanelHooks {
  // Puts a recorded default into a data-aware control or lookup; true when the hook knew the control.
  std::function<bool(pf::rtl::Component* C, int Kind, const std::string& Value)> PresetValue;
  // A lookup's "come back" event: the lookup's own event is to run first and Replacement after it; returns a
  // routine that puts the lookup's own event back alone.
  std::function<std::function<void()>(pf::rtl::Component* Lookup, std::function<void()> Replacement)> SwapComeback;
  // Opens a lookup's choice (its click).
  std::function<void(pf::rtl::Component* Lookup)> ClickLookup;
  // Spreads a grid's columns over its width.
  std::function<void(pf::rtl::Component* Grid)> ExpandGrid;
  // Whether a button sits on a navigator toolbar (such buttons are clicked without the wizard).
  std::function<bool(pf::rtl::Component* Button)> OnNavigatorToolbar;
};
TKalvAccelPanelHooks& AccelPanelHooks();

class TKalvAccelPanelFrm : public TKalvTitleForm {
public:
  explicit TKalvAccelPanelFrm(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvAccelPanelFrm"; }
  static TKalvAccelPanelFrm* CreateFor(pf::rtl::Component* Owner);

  // Plays one step: 1 to go on, -1 to go back one.
  static int Execute(TRecordObj* Step);
  // Shows one control in a wizard of its own, without presetting values; always 1.
  static int ExecuteSingle(TRecordObj* Step, const std::function<void(pf::rtl::Component*)>& BeforeShow);

  void KillWizard() override;
  void LocalComeback();
  void BStopClick(pf::rtl::Component* Sender);
  void PDataDblClick(pf::rtl::Component* Sender);

  pf::ui::Panel *PData = nullptr, *Pbuttons = nullptr, *BLabel = nullptr;
  pf::ui::Edit* Fenta = nullptr;
  kvz::TKalvGlassButton *BNext = nullptr, *BStop = nullptr, *BBack = nullptr, *BClose = nullptr;
  bool OldEnabled = true;
  std::function<void()> OldComeBack;  // puts the lookup's own event back
  TRecordObj* RecObj = nullptr;

  std::weak_ptr<bool> Alive() const { return FAlive; }

  static constexpr pf::rtl::Color WaitColor = 0xC9DFE4;
  static constexpr pf::rtl::Color DoneColor = 0x80C27C;

protected:
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void doShow() override;
  void resize() override;

private:
  void Activated();
  void PostClick(pf::ui::Button* B);
  void LayOut(pf::ui::Control* C);
  void Prepare(bool Preset);
  bool FActedOnce = false;
  void FadeStep(pf::rtl::Component* Sender);
  pf::ui::Timer* MsgTimer = nullptr;
  bool Arata = false;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
