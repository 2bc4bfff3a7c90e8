// Actions, action lists, shortcuts and the action-bar model.

#include <pf/rtl/strings.h>
#include <pf/ui/actions.h>
#include <pf/ui/control.h>
#include <pf/ui/imaging.h>
#include <pf/ui/messages.h>

#include <algorithm>
#include <vector>

namespace pf::ui {

namespace {
std::vector<Action*> g_executing;

struct KeyName {
  int key;
  const char* name;
};
const KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"}, {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"}, {VK_HOME, "Home"}, {VK_LEFT, "Left"},
    {VK_UP, "Up"}, {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"}, {VK_DELETE, "Del"},
};
}  // namespace

ShortCut makeShortCut(int key, unsigned shiftState) {
  ShortCut s = static_cast<ShortCut>(key) & 0xFF;
  if (shiftState & ssShift) s |= scShift;
  if (shiftState & ssCtrl) s |= scCtrl;
  if (shiftState & ssAlt) s |= scAlt;
  return s;
}

std::string shortCutToText(ShortCut s) {
  int key = static_cast<int>(s & 0xFF);
  if (key == 0) return {};
  std::string name;
  for (auto& k : kKeyNames)
    if (k.key == key) name = k.name;
  if (name.empty()) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) name = std::string(1, static_cast<char>(key));
    else if (key >= VK_F1 && key <= VK_F12) name = "F" + rtl::intToStr(key - VK_F1 + 1);
    else return {};
  }
  std::string out;
  if (s & scShift) out += "Shift+";
  if (s & scCtrl) out += "Ctrl+";
  if (s & scAlt) out += "Alt+";
  return out + name;
}

ShortCut textToShortCut(const std::string& text) {
  for (ShortCut mods = 0; mods <= (scShift | scCtrl | scAlt); mods += scShift)
    for (int key = 1; key < 256; ++key) {
      ShortCut s = mods | static_cast<ShortCut>(key);
      std::string t = shortCutToText(s);
      if (!t.empty() && rtl::sameText(t, text)) return s;
    }
  return 0;
}

// ---- Action --------------------------------------------------------------------------------------

Action::Action(rtl::Component* owner) : rtl::Component(owner) {}

Action::~Action() { g_executing.erase(std::remove(g_executing.begin(), g_executing.end(), this), g_executing.end()); }

Action* Action::current() { return g_executing.empty() ? nullptr : g_executing.back(); }

bool Action::update() {
  bool handled = false;
  if (auto* list = dynamic_cast<ActionList*>(owner())) {
    auto h = list->onUpdate;
    h(this, handled);
  }
  if (!handled && onUpdate) {
    auto h = onUpdate;
    h(this);
    handled = true;
  }
  return handled;
}

bool Action::execute() {
  update();
  if (!enabled_) return false;
  g_executing.push_back(this);
  struct Pop {
    Action* a;
    ~Pop() {
      auto it = std::find(g_executing.rbegin(), g_executing.rend(), a);
      if (it != g_executing.rend()) g_executing.erase(std::next(it).base());
    }
  } pop{this};
  bool handled = false;
  if (auto* list = dynamic_cast<ActionList*>(owner())) {
    auto h = list->onExecute;
    h(this, handled);
  }
  if (handled) return true;
  if (!onExecute) return false;
  auto h = onExecute;
  h(this);
  return true;
}

// ---- ActionList ----------------------------------------------------------------------------------

std::vector<Action*> ActionList::actions() const {
  std::vector<Action*> out;
  for (rtl::Component* c : componentList())
    if (auto* a = dynamic_cast<Action*>(c)) out.push_back(a);
  return out;
}

Action* ActionList::findAction(const std::string& name) const { return dynamic_cast<Action*>(findComponent(name)); }

bool ActionList::isShortCut(ShortCut s) {
  if (s == 0) return false;
  for (Action* a : actions())
    if (a->shortCut() == s) {
      a->update();
      return a->enabled() && a->execute();
    }
  return false;
}

// ---- action bars ---------------------------------------------------------------------------------

ActionClientItem* ActionClientItem::add(const std::string& text, Action* a) {
  items.push_back(std::make_unique<ActionClientItem>());
  items.back()->caption = text;
  items.back()->action = a;
  return items.back().get();
}

std::string ActionClientItem::displayCaption() const {
  if (!caption.empty() || !action) return caption;
  return action->caption();
}

ActionClientItem* ActionBarItem::add(const std::string& text, Action* a) {
  items.push_back(std::make_unique<ActionClientItem>());
  items.back()->caption = text;
  items.back()->action = a;
  return items.back().get();
}

ImageList* ActionList::images() const { return images_; }
void ActionList::setImages(ImageList* l) { images_ = l; }
ImageList* ActionManager::images() const { return images_; }
void ActionManager::setImages(ImageList* l) { images_ = l; }

ActionBarItem& ActionManager::addActionBar() {
  bars_.push_back(std::make_unique<ActionBarItem>());
  return *bars_.back();
}

}  // namespace pf::ui
