#pragma once
// The action-band menu bar: a bar over one of an ActionManager's action bars with a button per top item and
// drop-down menus of items and sub-menus, drawn by us on the form that holds the bar. Menus are tracked with the
// mouse and the keys (Alt, Alt + accelerator, arrows, Enter, Esc); a chosen item's action runs after every drop-down
// has closed. Every paint step of the button, the drop-down and the item is a virtual on our canvas, so descendants
// draw the whole bar in their own colours.

#include <pf/ui/actions.h>
#include <pf/ui/control.h>

#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class ActionMainMenuBar;
class CustomActionPopupMenu;

// The colours of a bar and its menus.
struct ActionBarColorMap {
  Color color = 0xF0F0F0;
  Color fontColor = 0x000000;
  Color selectedColor = 0xD77800;
  Color selectedFontColor = 0xFFFFFF;
  Color disabledFontColor = 0x808080;
  Color disabledFontShadow = 0xFFFFFF;
  Color menuColor = 0xFFFFFF;
};

// A button of the bar (one top item).
class CustomMenuButton {
public:
  CustomMenuButton(ActionMainMenuBar& bar, ActionClientItem& item);
  virtual ~CustomMenuButton() = default;
  ActionMainMenuBar& bar() const { return bar_; }
  ActionClientItem& actionClient() const { return item_; }
  // Bounds in the bar's client coordinates.
  const Rect& boundsRect() const { return bounds_; }
  void setBoundsRect(const Rect& r) { bounds_ = r; }
  std::string caption() const { return item_.displayCaption(); }
  bool enabled() const;
  // Pointer over it and not pressed / its drop-down is open / chosen from the keyboard.
  bool mouseInControl() const;
  bool pressed() const;
  bool selected() const;
  bool checked() const { return item_.action && item_.action->checked(); }
  // A top item captioned "-": a narrow divider that never opens, is never hot and is passed over by the keys.
  bool separator() const { return item_.caption == "-"; }
  static constexpr int SeparatorWidth = 9;
  Color color = 0;
  Font font;

  // The button's painting: background, then text, then frame; a separator paints its background and its line.
  virtual void paint(Canvas& c);
  virtual void drawBackground(Canvas& c, Rect& paintRect);
  virtual void drawText(Canvas& c, Rect& r, unsigned flags);
  virtual void drawFrame(Canvas& c, const Rect& r, bool down);
  // A vertical line through the middle of r.
  virtual void drawSeparator(Canvas& c, const Rect& r);

private:
  ActionMainMenuBar& bar_;
  ActionClientItem& item_;
  Rect bounds_;
};

// One row of a drop-down.
class StandardMenuItem {
public:
  StandardMenuItem(CustomActionPopupMenu& menu, ActionClientItem& item);
  virtual ~StandardMenuItem() = default;
  CustomActionPopupMenu& menu() const { return menu_; }
  ActionClientItem& actionClient() const { return item_; }
  const Rect& boundsRect() const { return bounds_; }
  void setBoundsRect(const Rect& r) { bounds_ = r; }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  std::string caption() const { return item_.displayCaption(); }
  bool separator() const { return caption() == "-"; }
  bool enabled() const;
  bool selected() const;
  bool checked() const { return item_.action && item_.action->checked(); }
  bool hasItems() const;
  // Usage tracking is not kept: no item is ever hidden as unused.
  bool unused() const { return false; }
  bool transparent() const { return false; }
  Color color = 0xFFFFFF;
  Font font;
  // Room left of the text for the glyph column.
  static constexpr int GlyphColumn = 24;

  // The item's painting (origin at the item's top-left corner): background, glyph, text, separator or edges.
  virtual void paint(Canvas& c);
  virtual void drawBackground(Canvas& c, Rect& paintRect);
  virtual void drawGlyph(Canvas& c, Point location);
  virtual void drawText(Canvas& c, Rect& r, unsigned flags);
  virtual void drawSeparator(Canvas& c, const Rect& r);
  virtual void drawUnusedEdges(Canvas& c, const Rect& r);

private:
  CustomActionPopupMenu& menu_;
  ActionClientItem& item_;
  Rect bounds_;
};

// A drop-down: shown in a window of its own over every other window, below its button or beside its parent item.
class CustomActionPopupMenu : public CustomControl {
public:
  CustomActionPopupMenu(ActionMainMenuBar& bar, ActionClientItem& parentItem, int level);
  ~CustomActionPopupMenu() override;
  std::string className() const override { return "TCustomActionPopupMenu"; }
  ActionMainMenuBar& bar() const { return bar_; }
  ActionClientItem& parentItem() const { return parentItem_; }
  int level() const { return level_; }
  int itemCount() const { return static_cast<int>(items_.size()); }
  StandardMenuItem* items(int i) const { return items_.at(static_cast<std::size_t>(i)).get(); }
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int i);
  // The item under a client point, -1 when none (or a separator).
  int itemAt(Point p) const;
  // Builds the items (once the control exists, before it is shown) and sizes the drop-down.
  void buildItems();
  // Shows the drop-down in a window of its own at a screen point, over every other window.
  void showAt(Point screenTopLeft);
  // The drop-down's window (null before it is shown).
  Form* window() const { return host_.get(); }

  // The frame around the items (the client area is not painted here).
  virtual void ncPaint(Canvas& c, const Rect& frame);
  // The class of the items.
  virtual std::unique_ptr<StandardMenuItem> createItem(ActionClientItem& item);
  static constexpr int FrameWidth = 3;

  // The bar tracks the menus: pointer input over a drop-down goes to it.
  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;

protected:
  void paint() override;

private:
  ActionMainMenuBar& bar_;
  ActionClientItem& parentItem_;
  int level_;
  int selected_ = -1;
  std::vector<std::unique_ptr<StandardMenuItem>> items_;
  std::unique_ptr<Form> host_;
};

class ActionMainMenuBar : public CustomControl {
public:
  explicit ActionMainMenuBar(rtl::Component* owner);
  ~ActionMainMenuBar() override;
  std::string className() const override { return "TActionMainMenuBar"; }

  ActionManager* actionManager() const { return manager_; }
  // The bar shows action bar `index` of the manager; null shows nothing.
  void setActionManager(ActionManager* m, int index = 0);
  int actionBarIndex() const { return barIndex_; }
  ActionBarColorMap& colorMap() { return colorMap_; }
  // Rebuilds the buttons from the action bar (after its items changed).
  void rebuild();

  int buttonCount() const { return static_cast<int>(buttons_.size()); }
  CustomMenuButton* buttons(int i) const { return buttons_.at(static_cast<std::size_t>(i)).get(); }
  // The button under a point; -1 for none or a separator.
  int buttonAt(Point p) const;
  // Tracking state: the button whose drop-down is open (-1: none), the hot and the keyboard-selected button.
  int openButton() const { return open_; }
  int hotButton() const { return hot_; }
  int keyboardButton() const { return keyButton_; }
  bool inMenuLoop() const { return open_ >= 0 || keyButton_ >= 0; }
  // The open drop-downs, outermost first.
  const std::vector<CustomActionPopupMenu*>& popups() const { return popups_; }

  // Opens the drop-down of button i (closing any other); fromKeyboard selects its first item.
  void openMenu(int i, bool fromKeyboard);
  // Opens the sub-menu of the selected item of the innermost drop-down.
  bool openSubMenu(bool fromKeyboard);
  // Closes every drop-down and leaves the menu loop.
  void closeMenus();
  // Closes the innermost drop-down (the last one closes the loop).
  void closeInnermost();
  // Chooses an item: every drop-down closes, then its action runs (a disabled item or a sub-menu runs nothing).
  void chooseItem(ActionClientItem& item);
  // A key while tracking or an Alt accelerator of the bar; true when the bar took it.
  bool handleKey(int key, ShiftState shift);

  // The classes of the buttons and drop-downs.
  virtual std::unique_ptr<CustomMenuButton> createControl(ActionClientItem& item);
  virtual CustomActionPopupMenu* createPopup(ActionClientItem& parentItem, int level);

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(Message& m) override;
  void notification(rtl::Component* c, rtl::Operation op) override;
  // The drop-down and item under a point of the bar's client area (-1 when none).
  bool popupAt(Point barPoint, int& popupIndex, int& itemIndex) const;
  void layoutButtons();
  void invalidateButton(int i);
  // The next button from `from` in direction dir (+1 or -1), round the bar, passing over separators.
  int nextButton(int from, int dir) const;

private:
  void installKeyHook();
  void installLoopEnds();
  // Removes the key hook and the watchers installLoopEnds set.
  void removeKeyHook();
  rtl::ComponentRef<ActionManager> manager_;
  int barIndex_ = 0;
  ActionBarColorMap colorMap_;
  std::vector<std::unique_ptr<CustomMenuButton>> buttons_;
  std::vector<CustomActionPopupMenu*> popups_;
  int open_ = -1, hot_ = -1, keyButton_ = -1;
  int keyHook_ = 0, mouseHook_ = 0, activationHook_ = 0;
  bool altAlone_ = false;
  bool pressOpened_ = false;
};

// The accelerator letter of a caption ("&File" -> 'F'), upper case; 0 without one.
char accelOf(const std::string& caption);

}  // namespace pf::ui
