#pragma once
// On touch screens a popup menu is shown as a modal column of large buttons: every leaf of the menu becomes a button,
// the items of sub-menus flattened into the same column behind their parents' captions. Choosing a button chooses the
// item as the popup would have.

#include <map>
#include <string>

#include "designer/KalvDBEditForm.h"

namespace pf::ui {
class MenuItem;
class PopupMenu;
}  // namespace pf::ui

namespace kvz {

class TKalvTouchButton;

class TFrmTouchMenu : public TKalvDBEditForm {
public:
  explicit TFrmTouchMenu(pf::rtl::Component* AOwner);
  std::string className() const override { return "TFrmTouchMenu"; }
  // The form from its description, its controls wired.
  static TFrmTouchMenu* Build(pf::rtl::Component* AOwner);

  // Shows the menu at the screen point and carries out the choice; true when the menu was shown this way.
  static bool ExecuteMenu(int X, int Y, pf::ui::PopupMenu& aMenu);
  // The buttons of one menu level.
  void MakeButtons(pf::ui::MenuItem& aMenu, const std::string& aParentCaption);
  void PButResize(pf::rtl::Component* Sender);
  void BCloseClick(pf::rtl::Component* Sender);
  void KalvDBEditFormShow(pf::rtl::Component* Sender);
  // The buttons made, in order.
  std::vector<TKalvTouchButton*> Buttons() const;

  int TIndex = 0;
  int xTop = 0;
  int xLeft = 0;
  std::string ClickName;
  // The item of the button chosen (the item itself, so unnamed items are chosen too).
  pf::ui::MenuItem* ClickItem = nullptr;

  pf::ui::Panel* PBut = nullptr;
  pf::ui::Panel* Psystem = nullptr;
  pf::ui::Button* Button1 = nullptr;

protected:
  void doShow() override;

private:
  std::map<pf::rtl::Component*, pf::ui::MenuItem*> FItems;
};

// The form shown by ExecuteMenu while it runs, null otherwise.
extern TFrmTouchMenu* FrmTouchMenu;

// Installs the touch menu as the popup of menus shown under controls in touch-screen or test mode.
void InstallTouchMenu();

}  // namespace kvz
