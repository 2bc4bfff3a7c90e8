#pragma once
// The shared, modeless progress window of long operations and its four routines: StartProgres opens it and
// disables up to three controls of the caller, InitProgres starts a phase, StepProgres advances the counter and
// answers whether to go on, StopProgres closes it and gives the controls their enabled state back.

#include <string>

#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"

class TKalvProgres : public TKalvTitleForm {
public:
  explicit TKalvProgres(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvProgres"; }

  TKalvTitleBar* TitleBar1 = nullptr;
  pf::ui::Gauge* gauge = nullptr;
  kvz::TKalvGlassButton* oBtCancel = nullptr;
  kvz::TKalvGlassButton* KalvNiceButton1 = nullptr;
  pf::ui::Panel* PBack = nullptr;
  pf::ui::Label* Mesaj = nullptr;

  std::string OrigMess;
  bool CancelPressed = false;
  double ProgressStep = 0;
  int ProgressCounter = 0;
  bool OldEnabled[3] = {false, false, false};
  pf::ui::Control* Ctrl[3] = {nullptr, nullptr, nullptr};

  void oBtCancelClick(pf::rtl::Component* Sender);
  void KalvNiceButton1Click(pf::rtl::Component* Sender);
  void KalvTitleFormShow(pf::rtl::Component* Sender);

  // Gives every caller control whose enabled state changed its saved state back.
  void RestoreControls();
};

// The open window, null when none is open.
extern TKalvProgres* g_ProgresForm;

void StartProgres(pf::ui::Control* C1, pf::ui::Control* C2, pf::ui::Control* C3, const std::string& Caption,
                  bool ShowCancel);
void InitProgres(const std::string& Msg, int Min, int Max, const std::string& Caption);
bool StepProgres(const std::string& Msg);
// Whether the open window's cancel button was pressed (false when none is open).
bool ProgresCancelled();
void StopProgres();
