#pragma once
// The action board's property form ("DivuviRavev Inspector"): shows the manager's last icon and writes every change
// straight into it, or in multi-select mode into every selected icon; in that mode it also aligns, spaces and moves
// the selected icons as a group.

#include <array>
#include <string>
#include <vector>

#include "forms/KalvForms.h"
#include "theme/KalvColor.h"

namespace pf::ui {
class Panel;
class Label;
}  // namespace pf::ui

namespace kvz {

class TKalvActiveEdit;
class TKalvActiveMemo;
class TKalvActiveCombo;
class TKalvActiveCheckBox;
class TKalvRadioGroup;
class TKalvTouchButton;
class TKalvNiceSpeedButton;

class TABO_Obj;
class TKalvGraph;

// The nine colours of the palette column, top to bottom.
std::array<TColor, 9> ActiveBrdPalette();
// A position or size shown in the form: rounded toward zero to a multiple of 10.
int ActiveBrdShownValue(int v);
// An arrow step of 10: up adds, down subtracts but gives 0 below 10.
int ActiveBrdStep(int v, bool Up);
// The caption a command proposes: its file name up to the first occurrence of its extension.
std::string CommandCaption(const std::string& Command);

class TFrmActiveBrd : public TKalvTitleForm {
public:
  explicit TFrmActiveBrd(pf::rtl::Component* AOwner);
  // The form from its description, its controls wired, for the board's manager.
  static TFrmActiveBrd* Build(pf::ui::Form* AOwner, TABO_Obj* Board);
  std::string className() const override { return "TFrmActiveBrd"; }

  void Init(TKalvGraph* aNod, std::vector<TKalvGraph*>* aColl);
  void SetPCountCaption(int Cate);
  // Multi-select mode (BMulti down) or single-object mode (BUnic down).
  void SetMultiMode(bool Multi);
  bool MultiMode() const;
  void BUnicClick();
  void BMultiClick();
  void ValueChanged(pf::rtl::Component* Sender);
  // The texts the action setter of an icon shows here.
  void ShowIconTexts(const std::string& ActionName, const std::string& Text, const std::string& Command);
  void MoveBy(int Dx, int Dy);
  // The group rules of PAll by tag: 1, 2, 3, 11, 12, 13 align; 4 and 14 space equally.
  void AlignGroup(int Tag);
  void SpaceEqually(bool Horizontal);
  void StepEdit(TKalvActiveEdit* Edit, bool Up);
  void ChooseColor(TColor c);
  void BDelClick();
  void BActClick();
  // The close picture and Esc: the form forgets the icon it showed and closes.
  void BCloseClick();
  // KalvButton13: a file chosen in the open dialog becomes the command.
  void BrowseCommand();

  bool DoUpdate = false;
  TKalvGraph* FirstSelected = nullptr;
  TKalvGraph* Nod = nullptr;
  std::vector<TKalvGraph*>* Coll = nullptr;

  TKalvActiveEdit *eActiune = nullptr, *eComanda = nullptr;
  TKalvActiveEdit *eLeft = nullptr, *eTop = nullptr, *eWidth = nullptr, *eHeight = nullptr;
  TKalvActiveMemo* eText = nullptr;
  TKalvActiveCombo* eShape = nullptr;
  TKalvActiveCheckBox *eIs3D = nullptr, *eUmbra = nullptr;
  TKalvRadioGroup* eAlign = nullptr;
  TKalvTouchButton *BAct = nullptr, *KalvButton13 = nullptr, *BDel = nullptr, *BFont = nullptr, *eColor = nullptr;
  TKalvTouchButton* BClose = nullptr;
  pf::ui::Panel* PSystem = nullptr;
  TKalvNiceSpeedButton *BUnic = nullptr, *BMulti = nullptr;
  pf::ui::Panel *PTop = nullptr, *PMidle = nullptr, *PBott = nullptr, *PCount = nullptr, *Ptext = nullptr;
  pf::ui::Panel *PPos = nullptr, *Panel13 = nullptr, *Panel1 = nullptr, *PAll = nullptr, *Panel2 = nullptr;

protected:
  void doShow() override;
  void activate() override;

private:
  void Wire();
  void ApplyToIcon(TKalvGraph* g, pf::rtl::Component* Sender);
  void ForTargets(const std::function<void(TKalvGraph*)>& f);
  void ShowIcon();
  void RefreshCount();
  TABO_Obj* FBoard = nullptr;
};

}  // namespace kvz
