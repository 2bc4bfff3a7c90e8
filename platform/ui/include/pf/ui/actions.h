#pragma once
// Actions (a command with its caption, state and handler, shared by menu items and buttons), action
// lists, and the data model of action bars (menu bars painted by the framework).

#include <pf/rtl/component.h>
#include <pf/ui/uitypes.h>

#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class ImageList;

// Shortcut values: a virtual key plus modifier bits.
using ShortCut = unsigned;
enum : unsigned { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };
ShortCut makeShortCut(int key, unsigned shiftState);
// "Ctrl+S", "Shift+F5", "Alt+Enter"; empty for none.
std::string shortCutToText(ShortCut s);
// The reverse; 0 for text that is no shortcut.
ShortCut textToShortCut(const std::string& text);

using ActionEvent = rtl::Event<rtl::Component*, bool&>;

class Action : public rtl::Component {
public:
  explicit Action(rtl::Component* owner);
  ~Action() override;
  std::string className() const override { return "TAction"; }

  const std::string& caption() const { return caption_; }
  void setCaption(const std::string& c) { caption_ = c; }
  const std::string& hint() const { return hint_; }
  void setHint(const std::string& h) { hint_ = h; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  bool checked() const { return checked_; }
  void setChecked(bool v) { checked_ = v; }
  bool visible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  int imageIndex() const { return imageIndex_; }
  void setImageIndex(int i) { imageIndex_ = i; }
  ShortCut shortCut() const { return shortCut_; }
  void setShortCut(ShortCut s) { shortCut_ = s; }
  const std::string& category() const { return category_; }
  void setCategory(const std::string& c) { category_ = c; }

  // Runs onExecute (the action list's onExecute first may handle it); false when nothing ran or disabled.
  virtual bool execute();
  // Lets onUpdate refresh the state.
  virtual bool update();
  // The action whose execute() is running (innermost), or null.
  static Action* current();

  rtl::NotifyEvent onExecute, onUpdate;

private:
  std::string caption_, hint_, category_;
  bool enabled_ = true, checked_ = false, visible_ = true;
  int imageIndex_ = -1;
  ShortCut shortCut_ = 0;
};

// (action, handled)
using ActionListEvent = rtl::Event<Action*, bool&>;

class ActionList : public rtl::Component {
public:
  explicit ActionList(rtl::Component* owner) : rtl::Component(owner) {}
  std::string className() const override { return "TActionList"; }
  // The actions it owns, in order.
  std::vector<Action*> actions() const;
  int actionCount() const { return static_cast<int>(actions().size()); }
  Action* findAction(const std::string& name) const;
  ImageList* images() const;
  void setImages(ImageList* l);
  // Executes the action with this shortcut; false when none took it.
  bool isShortCut(ShortCut s);
  ActionListEvent onExecute, onUpdate;

private:
  rtl::WatchedRef<ImageList> images_;
};

// ---- action bars (data model) --------------------------------------------------------------------

struct ActionClientItem {
  std::string caption;
  rtl::ComponentRef<Action> action;
  bool visible = true;
  std::vector<std::unique_ptr<ActionClientItem>> items;
  ActionClientItem* add(const std::string& text, Action* a = nullptr);
  // The caption shown: its own, or the action's when empty.
  std::string displayCaption() const;
};

struct ActionBarItem {
  std::vector<std::unique_ptr<ActionClientItem>> items;
  ActionClientItem* add(const std::string& text, Action* a = nullptr);
};

class ActionManager : public rtl::Component {
public:
  explicit ActionManager(rtl::Component* owner) : rtl::Component(owner) {}
  // The bars showing its items let them go before the items do.
  ~ActionManager() override { announceRemoval(); }
  std::string className() const override { return "TActionManager"; }
  int actionBarCount() const { return static_cast<int>(bars_.size()); }
  ActionBarItem& actionBars(int i) { return *bars_.at(static_cast<size_t>(i)); }
  ActionBarItem& addActionBar();
  ImageList* images() const;
  void setImages(ImageList* l);

private:
  std::vector<std::unique_ptr<ActionBarItem>> bars_;
  rtl::WatchedRef<ImageList> images_;
};

}  // namespace pf::ui
