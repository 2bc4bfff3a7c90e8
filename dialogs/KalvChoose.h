#pragma once
// The shared chooser: a modal check list through which the user ticks the lines to act on. One dialog at a time,
// driven by three routines: CreateChooseFrm, lines added with NewLine, ExecuteChooseFrm (any number of times), the
// ticks and codes read back, FreeChooseFrm.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "forms/KalvForms.h"
#include "pf/ui/checklst.h"
#include "pf/ui/extctrls.h"

// The codes a caller attaches to a line; NewLine fills the first four.
struct TChooseRec {
  std::int64_t Cod1 = 0, Cod2 = 0, Cod3 = 0, Cod4 = 0, Cod5 = 0;
};
using PChooseRec = TChooseRec*;

class TChooseFrm : public TKalvTitleForm {
public:
  explicit TChooseFrm(pf::rtl::Component* AOwner);
  ~TChooseFrm() override;
  std::string className() const override { return "TChooseFrm"; }

  TKalvTitleBar* KalvTitleBar1 = nullptr;
  pf::ui::Panel* Panel1 = nullptr;
  pf::ui::Panel* Panel2 = nullptr;
  kvz::TKalvActiveCheckBox* xToate = nullptr;
  kvz::TKalvGlassButton* KalvTouchButton3 = nullptr;  // OK
  kvz::TKalvGlassButton* KalvTouchButton2 = nullptr;  // cancel
  pf::ui::Panel* PClona = nullptr;
  pf::ui::CheckListBox* Optiuni = nullptr;

  // Adds Den at its sorted place with a new code record; a ticked line is scrolled into view.
  void NewLine(const std::string& Den, bool Chk, std::int64_t Cod1, std::int64_t Cod2, std::int64_t Cod3,
               std::int64_t Cod4);
  int Count() const;
  PChooseRec Optiunea(int i) const;
  std::string Denumirea(int i) const;
  bool Selectat(int i) const;

  bool CustomCheckbox() const { return FCustomCheckbox; }
  void SetCustomCheckbox(bool Value);
  // Frees the code records and empties the list.
  void ClearLines();

  void KalvTitleFormCreate();
  void xToateAfterChange(pf::rtl::Component* Sender);

  std::string XToateCaption;

private:
  bool FCustomCheckbox = false;
  std::vector<std::unique_ptr<TChooseRec>> FRecs;
};

// The dialog of the last CreateChooseFrm; null when none exists.
extern TChooseFrm* g_ChooseFrm;

void CreateChooseFrm(const std::string& Caption);
// False without a dialog; otherwise the all box is ticked exactly when AllFlag is false, the dialog is placed by the
// anchor (centred without one) and shown modally; true when closed with OK.
bool ExecuteChooseFrm(pf::ui::Control* Anchor, bool AllFlag);
void FreeChooseFrm();

// Where the dialog goes: centred on the screen without an anchor, else below the anchor (above when it does not fit
// and there is room), shortened or narrowed to the larger side when neither fits. P is the screen position of the
// anchor's client origin; the screen margins are 28 and 5 pixels at 96 pixels per inch, rounded half to even.
struct TChoosePlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TChoosePlace&) const = default;
};
TChoosePlace ChooseFrmPlace(bool HasAnchor, pf::rtl::Point P, int AnchorWidth, int AnchorHeight, int Width, int Height,
                            int ScreenWidth, int ScreenHeight, int PPI);

// The chooser as the edit-form base's settings chooser uses it: every line ticked, centred; false when cancelled,
// else Ticked tells which lines (in the order given) stay ticked.
bool ChooseLines(const std::string& Caption, const std::vector<std::string>& Lines, std::vector<bool>& Ticked);
