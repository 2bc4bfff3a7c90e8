#pragma once
// The pocket calculator window "SmartComputer": its line is evaluated while the user types; numbers can be added
// to it from other forms (SCAdd) with the operator of the button that is down.

#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"

class TFrmSmartComp : public pf::ui::Form {
public:
  explicit TFrmSmartComp(pf::rtl::Component* Owner);
  std::string className() const override { return "TFrmSmartComp"; }

  // Appends Value (in parentheses when negative), preceded by the operator of the button down when the line ends
  // in a number or ")".
  void SCAdd(double Value);

  void SCSCompChange();
  void SCompEnter();
  void SCompKeyPress(char32_t& Key);
  void SCSmartResultClick();
  void SCBBackClick();
  void SCBClearClick();
  void SCBPlusDblClick();
  void SCBMinusDblClick();
  void SCBOriDblClick();
  void BPeClick();
  void SCBPeDblClick();
  void SCBCifraClick(pf::rtl::Component* Sender);
  void SCSpeedButton1Click();
  void SpeedButton1Click();
  void SCBLParClick();
  void SCBRParClick();
  void SCScrollToEnd();

  // Puts the calculator in one row on Bar, a bar of another form: its buttons, then the line, the result and their
  // buttons. The calculator form itself is never shown then.
  void DockInto(pf::ui::WinControl* Bar);

  pf::ui::Panel* KalvTitleBar1;
  pf::ui::Label* FmtLabelInfo1;
  pf::ui::Panel *CompPanel, *Panel1, *Panel2, *SmartResult;
  pf::ui::Button *BClear, *BEgal, *BBack;
  pf::ui::SpeedButton *BPlus, *BMinus, *BOri, *BPe;
  pf::ui::Edit* SComp;
  bool CalcError = false;

private:
  void append(const std::string& s);
};
