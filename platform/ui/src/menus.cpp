// Menu items, menus and popup menus (a native menu built at popup time).

#include "kernel_p.h"

#include <pf/rtl/strings.h>
#include <pf/ui/application.h>
#include <pf/ui/imaging.h>
#include <pf/ui/menus.h>
#include <pf/ui/stdctrls.h>

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>
#include <map>

namespace pf::ui {

// ---- MenuItem ------------------------------------------------------------------------------------

MenuItem::MenuItem(rtl::Component* owner) : rtl::Component(owner) {}

// Deletes the sub-items from the last to the first, then leaves its own parent's list so that no
// pointer to it stays there.
MenuItem::~MenuItem() {
  // Sub-items go with their item, as a menu's branches do.
  while (!items_.empty()) {
    MenuItem* child = items_.back();
    items_.pop_back();
    // Cleared before the delete, so the child's destructor does not call remove() on this
    // half-destroyed item.
    child->parent_ = nullptr;
    delete child;
  }
  if (parent_) parent_->remove(this);
  if (action_) action_->removeFreeNotification(this);
}

// The item's own caption wins over the action's, as does a nonzero shortcut; for enabled, visible
// and checked a linked action always decides.
const std::string& MenuItem::caption() const {
  return (caption_.empty() && action_) ? action_->caption() : caption_;
}
bool MenuItem::enabled() const { return action_ ? action_->enabled() : enabled_; }
bool MenuItem::visible() const { return action_ ? action_->visible() : visible_; }
bool MenuItem::checked() const { return action_ ? action_->checked() : checked_; }
ShortCut MenuItem::shortCut() const { return (shortCut_ == 0 && action_) ? action_->shortCut() : shortCut_; }

// With an action linked, the state is stored there and checked_ is left alone. Checking a radio
// item also unchecks its siblings with the same group index; those calls pass false, so they go no
// further.
void MenuItem::setChecked(bool v) {
  if (action_) action_->setChecked(v);
  else checked_ = v;
  if (v && radioItem_ && parent_)
    for (MenuItem* s : parent_->items_)
      if (s != this && s->radioItem_ && s->groupIndex_ == groupIndex_) s->setChecked(false);
}

void MenuItem::setAction(Action* a) { action_ = a; }

// For an item already in this list, count() is one too high once insert() has unlinked it; the
// clamp there corrects it.
void MenuItem::add(MenuItem* item) { insert(count(), item); }

// Moves the item if it already has a parent, so an item stands in one list at a time. Null and the
// item itself are ignored.
void MenuItem::insert(int index, MenuItem* item) {
  if (!item || item == this) return;
  if (item->parent_) item->parent_->remove(item);
  // Clamped after the removal, since a move within one list shortens it: the first of three items
  // sent to index 3 ends at 2, the last place.
  index = std::clamp(index, 0, count());
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

// Only unlinks the item; deleting it is left to the caller.
void MenuItem::remove(MenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

// The loop ends because each item's destructor takes it out of this list.
void MenuItem::clear() {
  while (!items_.empty()) delete items_.back();
}

int MenuItem::indexOf(const MenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void MenuItem::setMenuIndex(int i) {
  if (!parent_) return;
  // Kept in a local because remove() clears parent_. The index counts places in the list without
  // this item.
  MenuItem* p = parent_;
  p->remove(this);
  p->insert(i, this);
}

// Looks at direct sub-items only, not deeper ones.
MenuItem* MenuItem::find(const std::string& caption) const {
  std::string want = stripAccel(caption);
  for (MenuItem* m : items_)
    if (rtl::sameText(stripAccel(m->caption()), want)) return m;
  return nullptr;
}

// A linked action runs in place of onClick, and automatic checking is then left to the action.
void MenuItem::click() {
  if (!enabled()) return;
  if (autoCheck_ && !action_) setChecked(!checked());
  if (action_) {
    action_->execute();
    return;
  }
  // The handler is called through a copy, so it may replace onClick or free the item while it
  // runs.
  auto h = onClick;
  h(this);
}

// ---- Menu ----------------------------------------------------------------------------------------

Menu::Menu(rtl::Component* owner) : rtl::Component(owner), items_(new MenuItem(this)) {}
Menu::~Menu() = default;

ImageList* Menu::images() const { return images_; }
void Menu::setImages(ImageList* l) { images_ = l; }

namespace {
// Searches depth first, an item before its sub-items; the root passed in is not itself compared.
MenuItem* findByName(MenuItem& m, const std::string& name) {
  for (int i = 0; i < m.count(); ++i) {
    MenuItem* c = m.items(i);
    if (rtl::sameText(c->name(), name)) return c;
    if (MenuItem* d = findByName(*c, name)) return d;
  }
  return nullptr;
}
MenuItem* findByShortCut(MenuItem& m, ShortCut s) {
  for (int i = 0; i < m.count(); ++i) {
    MenuItem* c = m.items(i);
    // A hidden item cannot match, but its sub-items are still searched.
    if (c->shortCut() == s && c->visible()) return c;
    if (MenuItem* d = findByShortCut(*c, s)) return d;
  }
  return nullptr;
}
}  // namespace

MenuItem* Menu::findItemByName(const std::string& name) const { return findByName(*items_, name); }

bool Menu::isShortCut(ShortCut s) {
  // Items without a shortcut hold 0, so a search for 0 would hit the first of them.
  if (s == 0) return false;
  MenuItem* m = findByShortCut(*items_, s);
  // Only the first match counts: if it is disabled the key is not consumed, even when a later item
  // has the same shortcut.
  if (!m || !m->enabled()) return false;
  m->click();
  return true;
}

// ---- PopupMenu -----------------------------------------------------------------------------------

namespace {
// These hooks serve every popup menu of the process. popup() asks the button tracker first, then
// the plain one, and builds a native menu only when neither is set.
PopupMenu::Tracker g_tracker;
PopupMenu::ButtonTracker g_buttonTracker;
PopupMenu::ItemRightPress g_itemRightPress;

// Notes how the item of a native menu or its submenus was chosen: the button of the last release, or a key (which
// counts as the left button, whatever release came before it).
class ReleaseButtonWatch : public QObject {
public:
  MouseButton button = mbLeft;

protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonRelease)
      button = static_cast<QMouseEvent*>(e)->button() == Qt::RightButton ? mbRight : mbLeft;
    else if (e->type() == QEvent::KeyPress)
      button = mbLeft;
    // Only observes: the event still goes on to the menu.
    return QObject::eventFilter(watched, e);
  }
};

// Builds the native menu; the map remembers which item each entry stands for (by id, checked live later).
void buildMenu(QMenu& qm, MenuItem& m, std::map<QAction*, rtl::Tag>& map, QObject* watch) {
  qm.installEventFilter(watch);
  for (int i = 0; i < m.count(); ++i) {
    MenuItem* c = m.items(i);
    // Skips the whole branch below a hidden item too.
    if (!c->visible()) continue;
    if (c->isLine()) {
      qm.addSeparator();
      continue;
    }
    QString text = QString::fromStdString(c->caption());
    // An item with sub-items gets no map entry, so only the leaves of the tree can be chosen.
    if (c->count() > 0) {
      QMenu* sub = qm.addMenu(text);
      sub->setEnabled(c->enabled());
      buildMenu(*sub, *c, map, watch);
      continue;
    }
    QAction* a = qm.addAction(text);
    a->setEnabled(c->enabled());
    // Qt toggles only its own entry when chosen. The item's state changes later in click(), and
    // the next popup builds the entries afresh from it.
    if (c->checked() || c->autoCheck() || c->radioItem()) {
      a->setCheckable(true);
      a->setChecked(c->checked());
    }
    if (ShortCut s = c->shortCut()) a->setShortcut(QKeySequence(QString::fromStdString(shortCutToText(s))));
    if (c->isDefault()) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    map[a] = c->id();
  }
}
}  // namespace

// Each PopupMenu constructor calls this, and it does nothing before the application exists or once
// a handler is set.
void installPopupMenuHandler() {
  if (!Application::exists() || Application::instance().popupHandler()) return;
  Application::instance().setPopupHandler([](Control* control, rtl::Component* menu, Point screenPos) {
    auto* pm = dynamic_cast<PopupMenu*>(menu);
    if (!pm || !pm->autoPopup()) return false;
    // Set before popup() so that the onPopup handler can already see which control was clicked.
    pm->setPopupComponent(control);
    pm->popup(screenPos.x, screenPos.y);
    return true;
  });
}

PopupMenu::PopupMenu(rtl::Component* owner) : Menu(owner) { installPopupMenuHandler(); }

PopupMenu::~PopupMenu() = default;


void PopupMenu::setTracker(Tracker t) { g_tracker = std::move(t); }
void PopupMenu::setButtonTracker(ButtonTracker t) { g_buttonTracker = std::move(t); }
void PopupMenu::setItemRightPress(ItemRightPress h) { g_itemRightPress = std::move(h); }


// Fires onPopup, lets the user choose, fires onClose, then runs the chosen item. Handlers and the
// menu's nested event loop may free the menu or its items, so both are held by id and looked up
// again after each such step.
void PopupMenu::popup(int x, int y) {
  rtl::Tag self = id();
  {
    auto h = onPopup;
    h(this);
  }
  if (!rtl::Component::fromId(self)) return;
  rtl::Tag chosen = 0;
  MouseButton chosenWith = mbLeft;
  if (g_buttonTracker) {
    const Choice c = g_buttonTracker(*this, {x, y});
    if (c.item) chosen = c.item->id();
    chosenWith = c.button;
  } else if (g_tracker) {
    if (MenuItem* m = g_tracker(*this, {x, y})) chosen = m->id();
  } else {
    QMenu qm;
    std::map<QAction*, rtl::Tag> map;
    ReleaseButtonWatch watch;
    buildMenu(qm, items(), map, &watch);
    // With nothing to show it leaves here, and onClose does not fire.
    if (qm.isEmpty()) return;
    QPoint at(x, y);
    // Shifts the menu left of x by its width or half of it: at x 500 and width 120, right
    // alignment starts at 380 and centring at 440.
    if (alignment_ != paLeft) {
      int w = qm.sizeHint().width();
      at.rx() -= alignment_ == paRight ? w : w / 2;
    }
    QAction* a = qm.exec(at);
    if (a && map.count(a)) chosen = map[a];
    chosenWith = watch.button;
  }
  if (rtl::Component::fromId(self)) {
    auto h = onClose;
    h(this);
  }
  // The item runs after the menu is gone (it may free the menu or the form).
  auto* m = dynamic_cast<MenuItem*>(rtl::Component::fromId(chosen));
  // Nothing was chosen, or the item has been freed since.
  if (!m) return;
  // An item chosen with the right button is offered to the hook first; if that returns true, the
  // click is dropped.
  if (chosenWith == mbRight && g_itemRightPress && g_itemRightPress(*m)) return;
  m->click();
}

}  // namespace pf::ui
