#pragma once
// Menu items, popup menus (shown as native menus built when they pop up) and main menus (a model the
// program's own menu bar paints).

#include <pf/rtl/component.h>
#include <pf/ui/actions.h>
#include <pf/ui/control.h>
#include <pf/ui/uitypes.h>

#include <functional>
#include <string>
#include <vector>

namespace pf::ui {

class ImageList;
class Control;

class MenuItem : public rtl::Component {
public:
  explicit MenuItem(rtl::Component* owner);
  ~MenuItem() override;
  std::string className() const override { return "TMenuItem"; }

  // "-" is a separator; "&" marks the accelerator.
  const std::string& caption() const;
  void setCaption(const std::string& c) { caption_ = c; }
  bool isLine() const { return caption() == "-"; }
  bool enabled() const;
  void setEnabled(bool v) { enabled_ = v; }
  bool visible() const;
  void setVisible(bool v) { visible_ = v; }
  bool checked() const;
  // A checked radio item unchecks the other radio items of its group index.
  void setChecked(bool v);
  bool radioItem() const { return radioItem_; }
  void setRadioItem(bool v) { radioItem_ = v; }
  bool autoCheck() const { return autoCheck_; }
  void setAutoCheck(bool v) { autoCheck_ = v; }
  int groupIndex() const { return groupIndex_; }
  void setGroupIndex(int g) { groupIndex_ = g; }
  ShortCut shortCut() const;
  void setShortCut(ShortCut s) { shortCut_ = s; }
  const std::string& hint() const { return hint_; }
  void setHint(const std::string& h) { hint_ = h; }
  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int i) { imageIndex_ = i; }
  bool isDefault() const { return default_; }
  void setDefault(bool v) { default_ = v; }
  // A linked action gives caption, state and the click.
  Action* action() const { return action_; }
  void setAction(Action* a);

  // Children.
  int count() const { return static_cast<int>(items_.size()); }
  MenuItem* items(int i) const { return items_.at(static_cast<size_t>(i)); }
  MenuItem* parentItem() const { return parent_; }
  void add(MenuItem* item);
  void insert(int index, MenuItem* item);
  // Detaches the item (it stays owned by its owner).
  void remove(MenuItem* item);
  // Frees every child.
  void clear();
  int indexOf(const MenuItem* item) const;
  int menuIndex() const { return parent_ ? parent_->indexOf(this) : -1; }
  void setMenuIndex(int i);
  // Child found by caption (accelerator marks ignored), or null.
  MenuItem* find(const std::string& caption) const;

  // The action's execute, otherwise onClick; auto-check toggles first.
  virtual void click();
  rtl::NotifyEvent onClick;

private:
  std::string caption_, hint_;
  bool enabled_ = true, visible_ = true, checked_ = false, radioItem_ = false, autoCheck_ = false, default_ = false;
  int groupIndex_ = 0, imageIndex_ = -1;
  ShortCut shortCut_ = 0;
  rtl::ComponentRef<Action> action_;
  MenuItem* parent_ = nullptr;
  std::vector<MenuItem*> items_;
};

class Menu : public rtl::Component {
public:
  explicit Menu(rtl::Component* owner);
  ~Menu() override;
  // The root item; the menu's entries are its children.
  MenuItem& items() { return *items_; }
  ImageList* images() const;
  void setImages(ImageList* l);
  // Item anywhere in the menu by component name, or null.
  MenuItem* findItemByName(const std::string& name) const;
  // Runs the item whose shortcut this is; false when none.
  bool isShortCut(ShortCut s);

private:
  MenuItem* items_;
  rtl::WatchedRef<ImageList> images_;
};

class MainMenu : public Menu {
public:
  explicit MainMenu(rtl::Component* owner) : Menu(owner) {}
  std::string className() const override { return "TMainMenu"; }
};

enum PopupAlignment { paLeft, paRight, paCenter };

class PopupMenu : public Menu {
public:
  explicit PopupMenu(rtl::Component* owner);
  ~PopupMenu() override;
  std::string className() const override { return "TPopupMenu"; }

  bool autoPopup() const { return autoPopup_; }
  void setAutoPopup(bool v) { autoPopup_ = v; }
  PopupAlignment alignment() const { return alignment_; }
  void setAlignment(PopupAlignment a) { alignment_ = a; }
  // The control the menu popped up for (set by a right click), or null.
  rtl::Component* popupComponent() const { return popupComponent_; }
  void setPopupComponent(rtl::Component* c) { popupComponent_ = c; }
  // onPopup runs first (it may change the items), then the menu is built and shown at a screen point;
  // the item chosen is clicked after the menu closed.
  virtual void popup(int x, int y);

  rtl::NotifyEvent onPopup, onClose;

  // Replaces showing the native menu: the tracker returns the item to click (or null). Null restores
  // the native menu. Tests use it to choose an item without a window.
  using Tracker = std::function<MenuItem*(PopupMenu& menu, Point screenPos)>;
  static void setTracker(Tracker t);
  // The same with the mouse button the item was chosen with (a right press goes to the right-press handler).
  struct Choice {
    MenuItem* item = nullptr;
    MouseButton button = mbLeft;
  };
  using ButtonTracker = std::function<Choice(PopupMenu& menu, Point screenPos)>;
  static void setButtonTracker(ButtonTracker t);
  // An item chosen with the right button goes here first, after the menu closed; true when it took the item (it is
  // then not clicked).
  using ItemRightPress = std::function<bool(MenuItem& item)>;
  static void setItemRightPress(ItemRightPress h);

private:
  bool autoPopup_ = true;
  PopupAlignment alignment_ = paLeft;
  rtl::ComponentRef<rtl::Component> popupComponent_;
};

// Makes right clicks on controls with a popup menu show it (done once by the first popup menu created).
void installPopupMenuHandler();

}  // namespace pf::ui
