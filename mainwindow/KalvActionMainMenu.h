#pragma once
// The main window's classic menu: the platform's action-band menu bar, its buttons, drop-downs and items painted in
// the colour scheme of the owner window's module kind, with rounded, anti-aliased highlights; a right press on the
// bar in translation mode opens the translation editor instead of a menu.

#include <memory>
#include <string>

#include "pf/ui/actnmenus.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvColor.h"

namespace kvz {

struct TDesignObj;

// The framework's named colour of a tracked menu button.
constexpr TColor clMenuTracking = 0x3686FE;
// The scheme of a module kind (null when the design presets are not loaded).
TDesignObj* MenuScheme(TKalvModuleKind Kind);

class TKalvActionMainMenuBar : public pf::ui::ActionMainMenuBar {
public:
  explicit TKalvActionMainMenuBar(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvActionMainMenuBar"; }
  std::unique_ptr<pf::ui::CustomMenuButton> createControl(pf::ui::ActionClientItem& item) override;
  pf::ui::CustomActionPopupMenu* createPopup(pf::ui::ActionClientItem& parentItem, int level) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;

  TKalvModuleKind Kind = mDate;
  TColor OldColor = 0;
};

class TKalvCustomMenuButton : public pf::ui::CustomMenuButton {
public:
  TKalvCustomMenuButton(pf::ui::ActionMainMenuBar& bar, pf::ui::ActionClientItem& item);
  void drawBackground(pf::ui::Canvas& c, pf::rtl::Rect& paintRect) override;
  void drawText(pf::ui::Canvas& c, pf::rtl::Rect& r, unsigned flags) override;
  void drawFrame(pf::ui::Canvas& c, const pf::rtl::Rect& r, bool down) override;
  // A separator on the bar: the menu items' separator line, vertical, in the bar colour's separator shade.
  void drawSeparator(pf::ui::Canvas& c, const pf::rtl::Rect& r) override;
  TColor FMenuTrackingColor = clMenuTracking;
  TKalvModuleKind Kind = mDate;
};

class TKalvCustomActionPopupMenu : public pf::ui::CustomActionPopupMenu {
public:
  TKalvCustomActionPopupMenu(pf::ui::ActionMainMenuBar& bar, pf::ui::ActionClientItem& parentItem, int level);
  std::string className() const override { return "TKalvCustomActionPopupMenu"; }
  void ncPaint(pf::ui::Canvas& c, const pf::rtl::Rect& frame) override;
  std::unique_ptr<pf::ui::StandardMenuItem> createItem(pf::ui::ActionClientItem& item) override;
  TKalvModuleKind Kind = mDate;

protected:
  // The desktop's rounded corners and border colour are not offered by this platform: nothing to ask for.
  void createWnd() override {}
};

class TKalvMenuItem : public pf::ui::StandardMenuItem {
public:
  TKalvMenuItem(pf::ui::CustomActionPopupMenu& menu, pf::ui::ActionClientItem& item);
  void paint(pf::ui::Canvas& c) override;
  void drawBackground(pf::ui::Canvas& c, pf::rtl::Rect& paintRect) override;
  void drawGlyph(pf::ui::Canvas& c, pf::rtl::Point location) override;
  void drawText(pf::ui::Canvas& c, pf::rtl::Rect& r, unsigned flags) override;
  void drawSeparator(pf::ui::Canvas& c, const pf::rtl::Rect& r) override;
  void drawUnusedEdges(pf::ui::Canvas&, const pf::rtl::Rect&) override {}
  TColor fSepColor = 0;
  TKalvModuleKind Kind = mDate;
};

}  // namespace kvz
