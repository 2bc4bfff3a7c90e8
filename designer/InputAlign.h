#pragma once
// The designer's alignment picker: six panels laid out as the alignments they stand for.

#include <string>

#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"

class TEInputAlign : public TKalvTitleForm {
public:
  explicit TEInputAlign(pf::rtl::Component* AOwner);
  std::string className() const override { return "TEInputAlign"; }

  // Places the form below Anchor (above it when the screen ends first); centred on the screen without one.
  void PlaceAt(pf::ui::Control* Anchor, int ScreenWidth, int ScreenHeight);
  void ShowChoice();
  void Panel1Click(pf::rtl::Component* Sender);
  void BOkClick(pf::rtl::Component* Sender);

  TKalvPanel *PAlign = nullptr, *PNone = nullptr, *PBottomBar = nullptr;
  TKalvPanel *Panel1 = nullptr, *Panel4 = nullptr, *Panel7 = nullptr, *Panel6 = nullptr, *Panel5 = nullptr;
  pf::ui::Button *BOk = nullptr, *KalvGlassButton1 = nullptr;
  pf::ui::Align LocalAl = pf::ui::alNone, Al = pf::ui::alNone;
};

// The alignment picker below Anchor (or centred); true and Align changed on OK.
bool ExecuteInputAlign(pf::ui::Control* Anchor, pf::ui::Align& Align);
extern TEInputAlign* g_EInputAlign;
