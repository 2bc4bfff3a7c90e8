#include "pf/ui/actnmenus.h"

#include <algorithm>
#include <cctype>

#include "pf/ui/application.h"
#include "pf/ui/form.h"
#include "pf/ui/stdctrls.h"
#include <pf/ui/input_delivery.h>

namespace pf::ui {

char accelOf(const std::string& caption) {
  for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
  }
  return 0;
}

namespace {

bool itemEnabled(const ActionClientItem& it) { return !it.action || it.action->enabled(); }

bool itemShown(const ActionClientItem& it) { return it.visible && (!it.action || it.action->visible()); }

int measureText(const Font& f, const std::string& s, bool height) {
  Bitmap probe(1, 1);
  probe.canvas().font().assign(f);
  return height ? probe.canvas().textHeight(s.empty() ? "Ag" : s) : probe.canvas().textWidth(s);
}

// Runs paint with the canvas clipped to r and its origin at r's top-left corner.
template <class F>
void paintAt(Canvas& c, const Rect& r, F paint) {
  const int id = c.saveState();
  c.intersectClipRect(r);
  const Point o = c.origin();
  c.setOrigin(o.x + r.left, o.y + r.top);
  paint();
  c.restoreState(id);
}

}  // namespace

// ---- CustomMenuButton ----------------------------------------------------------------------------------------------

CustomMenuButton::CustomMenuButton(ActionMainMenuBar& bar, ActionClientItem& item) : bar_(bar), item_(item) {
  font.assign(bar.font());
}

bool CustomMenuButton::enabled() const { return itemEnabled(item_); }

int indexOfButton(const ActionMainMenuBar& bar, const CustomMenuButton* b) {
  for (int i = 0; i < bar.buttonCount(); ++i)
    if (bar.buttons(i) == b) return i;
  return -1;
}

bool CustomMenuButton::mouseInControl() const {
  const int i = indexOfButton(bar_, this);
  return i >= 0 && bar_.hotButton() == i && bar_.openButton() != i;
}

bool CustomMenuButton::pressed() const {
  const int i = indexOfButton(bar_, this);
  return i >= 0 && bar_.openButton() == i;
}

bool CustomMenuButton::selected() const {
  const int i = indexOfButton(bar_, this);
  return i >= 0 && bar_.keyboardButton() == i;
}

void CustomMenuButton::paint(Canvas& c) {
  Rect r(0, 0, bounds_.width(), bounds_.height());
  drawBackground(c, r);
  if (separator()) {
    drawSeparator(c, Rect(0, 0, bounds_.width(), bounds_.height()));
    return;
  }
  c.font().assign(font);
  Rect tr = r;
  drawText(c, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  drawFrame(c, r, pressed());
}

void CustomMenuButton::drawBackground(Canvas& c, Rect& paintRect) {
  c.brush().setStyle(bsSolid);
  c.brush().setColor(bar_.colorMap().color);
  c.fillRect(paintRect);
  if (enabled() && (pressed() || mouseInControl() || selected())) {
    c.brush().setColor(bar_.colorMap().selectedColor);
    Rect h = paintRect;
    h.inflateBy(-1, -2);
    c.fillRect(h);
  }
}

void CustomMenuButton::drawText(Canvas& c, Rect& r, unsigned flags) {
  c.brush().setStyle(bsClear);
  if (!enabled()) c.font().setColor(bar_.colorMap().disabledFontColor);
  c.drawText(caption(), r, flags);
}

void CustomMenuButton::drawFrame(Canvas&, const Rect&, bool) {}

void CustomMenuButton::drawSeparator(Canvas& c, const Rect& r) {
  c.pen().setColor(bar_.colorMap().disabledFontColor);
  const int x = (r.left + r.right) / 2;
  c.moveTo(x, r.top + 4);
  c.lineTo(x, r.bottom - 4);
}

// ---- StandardMenuItem ----------------------------------------------------------------------------------------------

StandardMenuItem::StandardMenuItem(CustomActionPopupMenu& menu, ActionClientItem& item) : menu_(menu), item_(item) {
  font.assign(menu.bar().font());
  color = menu.color();
}

bool StandardMenuItem::enabled() const { return itemEnabled(item_); }

bool StandardMenuItem::selected() const {
  const int sel = menu_.selectedIndex();
  return sel >= 0 && sel < menu_.itemCount() && menu_.items(sel) == this;
}

bool StandardMenuItem::hasItems() const {
  return std::any_of(item_.items.begin(), item_.items.end(), [](const auto& i) { return itemShown(*i); });
}

void StandardMenuItem::paint(Canvas& c) {
  Rect r(0, 0, width(), height());
  drawBackground(c, r);
  if (separator()) {
    drawSeparator(c, Rect(0, 0, width(), height()));
    return;
  }
  drawGlyph(c, {2, 0});
  c.font().assign(font);
  Rect tr(GlyphColumn, 0, width() - 16, height());
  drawText(c, tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  if (hasItems()) {
    // The sub-menu arrow.
    const int x = width() - 10, y = height() / 2;
    c.pen().setColor(c.font().color());
    c.moveTo(x - 3, y - 4);
    c.lineTo(x + 1, y);
    c.lineTo(x - 4, y + 5);
  }
  if (unused()) drawUnusedEdges(c, Rect(0, 0, width(), height()));
}

void StandardMenuItem::drawBackground(Canvas& c, Rect& paintRect) {
  c.brush().setStyle(bsSolid);
  c.brush().setColor(selected() ? menu_.bar().colorMap().selectedColor : color);
  c.fillRect(paintRect);
}

void StandardMenuItem::drawGlyph(Canvas& c, Point location) {
  if (!checked()) return;
  // A check mark in the glyph column.
  c.pen().setColor(c.font().color());
  const int cy = height() / 2;
  c.moveTo(location.x + 5, cy);
  c.lineTo(location.x + 8, cy + 3);
  c.lineTo(location.x + 14, cy - 4);
}

void StandardMenuItem::drawText(Canvas& c, Rect& r, unsigned flags) {
  c.brush().setStyle(bsClear);
  const auto& map = menu_.bar().colorMap();
  if (!enabled()) c.font().setColor(map.disabledFontColor);
  else if (selected()) c.font().setColor(map.selectedFontColor);
  c.drawText(caption(), r, flags);
  if (item_.action && item_.action->shortCut()) {
    Rect sr = r;
    sr.right = width() - 18;
    c.drawText(shortCutToText(item_.action->shortCut()), sr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

void StandardMenuItem::drawSeparator(Canvas& c, const Rect& r) {
  c.pen().setColor(menu_.bar().colorMap().disabledFontColor);
  const int y = (r.top + r.bottom) / 2;
  c.moveTo(1, y);
  c.lineTo(r.width() - 1, y);
}

void StandardMenuItem::drawUnusedEdges(Canvas&, const Rect&) {}

// ---- drop-down windows --------------------------------------------------------------------------------------------

namespace {

// The window of one drop-down: frameless, above every other window, never taking the activation from the window
// of the bar (which keeps the keyboard while the menus track).
class DropDownWindow : public Form {
public:
  DropDownWindow() : Form(nullptr) { setBorderStyle(bsNone); }
  std::string className() const override { return "TDropDownWindow"; }

protected:
  void createParams(CreateParams& p) override {
    Form::createParams(p);
    p.exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  }
};

// The usable screen: the drop-down stays inside it.
Rect screenArea() { return Rect::fromBounds(0, 0, screen().width(), screen().height()); }

}  // namespace

void CustomActionPopupMenu::showAt(Point screenTopLeft) {
  if (!host_) host_ = std::make_unique<DropDownWindow>();
  host_->setBounds(screenTopLeft.x, screenTopLeft.y, width(), height());
  setParent(host_.get());
  setBounds(0, 0, width(), height());
  setVisible(true);
  host_->showNoActivate();
}

// ---- CustomActionPopupMenu -----------------------------------------------------------------------------------------

CustomActionPopupMenu::CustomActionPopupMenu(ActionMainMenuBar& bar, ActionClientItem& parentItem, int level)
    : CustomControl(nullptr), bar_(bar), parentItem_(parentItem), level_(level) {
  setColor(bar.colorMap().menuColor);
  setVisible(false);
}

CustomActionPopupMenu::~CustomActionPopupMenu() {
  // Leave the drop-down window before it goes.
  if (host_) setParent(nullptr);
}

std::unique_ptr<StandardMenuItem> CustomActionPopupMenu::createItem(ActionClientItem& item) {
  return std::make_unique<StandardMenuItem>(*this, item);
}

void CustomActionPopupMenu::buildItems() {
  items_.clear();
  int y = FrameWidth, w = 80;
  const int textH = measureText(bar_.font(), "", true);
  for (auto& it : parentItem_.items) {
    if (!itemShown(*it)) continue;
    auto item = createItem(*it);
    const int h = item->separator() ? 7 : std::max(20, textH + 6);
    int tw = measureText(item->font, stripAccel(item->caption()), false) + StandardMenuItem::GlyphColumn + 40;
    if (it->action && it->action->shortCut())
      tw += measureText(item->font, shortCutToText(it->action->shortCut()), false) + 16;
    w = std::max(w, tw);
    item->setBoundsRect(Rect::fromBounds(FrameWidth, y, 0, h));
    y += h;
    items_.push_back(std::move(item));
  }
  for (auto& i : items_) i->setBoundsRect(Rect::fromBounds(FrameWidth, i->boundsRect().top, w, i->height()));
  setBounds(left(), top(), w + 2 * FrameWidth, y + FrameWidth);
}

void CustomActionPopupMenu::setSelectedIndex(int i) {
  if (i == selected_) return;
  selected_ = i;
  invalidate();
}

int CustomActionPopupMenu::itemAt(Point p) const {
  for (int i = 0; i < itemCount(); ++i)
    if (items_[static_cast<std::size_t>(i)]->boundsRect().contains(p))
      return items_[static_cast<std::size_t>(i)]->separator() ? -1 : i;
  return -1;
}

void CustomActionPopupMenu::ncPaint(Canvas& c, const Rect& frame) {
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(frame);
  c.brush().setColor(bar_.colorMap().disabledFontColor);
  c.frameRect(frame);
}

void CustomActionPopupMenu::paint() {
  Canvas& c = canvas();
  ncPaint(c, clientRect());
  for (auto& item : items_) paintAt(c, item->boundsRect(), [&] { item->paint(c); });
}

void CustomActionPopupMenu::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  const Point p = bar_.screenToClient(clientToScreen({x, y}));
  bar_.mouseDown(b, s, p.x, p.y);
}

void CustomActionPopupMenu::mouseMove(ShiftState s, int x, int y) {
  const Point p = bar_.screenToClient(clientToScreen({x, y}));
  bar_.mouseMove(s, p.x, p.y);
}

void CustomActionPopupMenu::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  const Point p = bar_.screenToClient(clientToScreen({x, y}));
  bar_.mouseUp(b, s, p.x, p.y);
}

// ---- ActionMainMenuBar ---------------------------------------------------------------------------------------------

ActionMainMenuBar::ActionMainMenuBar(rtl::Component* owner) : CustomControl(owner) {
  setAlign(alTop);
  setHeight(24);
  installKeyHook();
  installLoopEnds();
}

ActionMainMenuBar::~ActionMainMenuBar() {
  removeKeyHook();
  for (CustomActionPopupMenu* p : popups_) delete p;
  popups_.clear();
}

void ActionMainMenuBar::installKeyHook() {
  keyHook_ = application().addKeyHook([this](int& key, ShiftState shift, bool down) {
    if (!showing() || !enabled()) return false;
    Form* f = parentForm();
    if (f && screen().activeForm() && screen().activeForm() != f) return false;
    if (key == VK_MENU) {
      // Alt pressed and released alone enters the bar from the keyboard.
      if (down) altAlone_ = true;
      else if (altAlone_) {
        altAlone_ = false;
        if (inMenuLoop()) closeMenus();
        else if (buttonCount() > 0) {
          keyButton_ = 0;
          invalidate();
        }
        return true;
      }
      return false;
    }
    altAlone_ = false;
    if (!down) return false;
    return handleKey(key, shift);
  });
}

void ActionMainMenuBar::removeKeyHook() {
  if (keyHook_) application().removeKeyHook(keyHook_);
  keyHook_ = 0;
  if (mouseHook_) application().removeMouseHook(mouseHook_);
  mouseHook_ = 0;
  if (activationHook_) application().removeActivationHook(activationHook_);
  activationHook_ = 0;
}

// The loop the keys keep after Escape closed the drop-down (the bar holds no mouse then) ends as the user goes
// elsewhere: at a press outside the bar and when another window, or none of ours, takes the activation.
void ActionMainMenuBar::installLoopEnds() {
  mouseHook_ = application().addMouseHook([this] {
    if (!inMenuLoop() || !popups_.empty()) return;
    const InputState& in = inputState();
    if (!in.buttonDown[mbLeft] && !in.buttonDown[mbRight] && !in.buttonDown[mbMiddle]) return;
    if (showing() && clientRect().contains(screenToClient(in.cursorPos))) return;
    closeMenus();
  });
  activationHook_ = application().addActivationHook([this] {
    if (inMenuLoop()) closeMenus();
  });
}

void ActionMainMenuBar::setActionManager(ActionManager* m, int index) {
  closeMenus();
  if (manager_) manager_->removeFreeNotification(this);
  manager_ = m;
  if (m) m->freeNotification(this);
  barIndex_ = index;
  rebuild();
}

void ActionMainMenuBar::notification(rtl::Component* c, rtl::Operation op) {
  CustomControl::notification(c, op);
  // The manager is going (its watch already empty): its items go with it, and so do the buttons showing them.
  if (op == rtl::opRemove && !manager_ && !buttons_.empty()) rebuild();
}

std::unique_ptr<CustomMenuButton> ActionMainMenuBar::createControl(ActionClientItem& item) {
  return std::make_unique<CustomMenuButton>(*this, item);
}

CustomActionPopupMenu* ActionMainMenuBar::createPopup(ActionClientItem& parentItem, int level) {
  return new CustomActionPopupMenu(*this, parentItem, level);
}

void ActionMainMenuBar::rebuild() {
  closeMenus();
  buttons_.clear();
  hot_ = keyButton_ = -1;
  if (manager_ && barIndex_ >= 0 && barIndex_ < manager_->actionBarCount()) {
    for (auto& it : manager_->actionBars(barIndex_).items)
      if (itemShown(*it)) buttons_.push_back(createControl(*it));
  }
  layoutButtons();
  invalidate();
}

void ActionMainMenuBar::layoutButtons() {
  int x = 2;
  for (auto& b : buttons_) {
    const int w = b->separator() ? CustomMenuButton::SeparatorWidth
                                 : measureText(b->font, stripAccel(b->caption()), false) + 18;
    b->setBoundsRect(Rect(x, 0, x + w, height()));
    x += w;
  }
}

int ActionMainMenuBar::buttonAt(Point p) const {
  for (int i = 0; i < buttonCount(); ++i)
    if (buttons_[static_cast<std::size_t>(i)]->boundsRect().contains(p))
      return buttons_[static_cast<std::size_t>(i)]->separator() ? -1 : i;
  return -1;
}

void ActionMainMenuBar::invalidateButton(int i) {
  if (i >= 0 && i < buttonCount()) invalidateRect(buttons_[static_cast<std::size_t>(i)]->boundsRect());
}

void ActionMainMenuBar::paint() {
  Canvas& c = canvas();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(colorMap_.color);
  c.fillRect(clientRect());
  if (buttons_.empty() || buttons_.front()->boundsRect().height() != height()) layoutButtons();
  for (auto& b : buttons_) paintAt(c, b->boundsRect(), [&] { b->paint(c); });
}

void ActionMainMenuBar::wndProc(Message& m) {
  if (m.msg == WM_SIZE) layoutButtons();
  // The mouse taken away (another window activated, a modal form opened): the drop-downs close, none of their
  // items left to be clicked under what came.
  if (m.msg == WM_CAPTURECHANGED && inMenuLoop()) closeMenus();
  CustomControl::wndProc(m);
}

void ActionMainMenuBar::openMenu(int i, bool fromKeyboard) {
  for (CustomActionPopupMenu* p : popups_) delete p;
  popups_.clear();
  const int old = open_;
  open_ = i;
  keyButton_ = fromKeyboard ? i : -1;
  invalidateButton(old);
  invalidateButton(i);
  Form* f = parentForm();
  if (i < 0 || i >= buttonCount() || !f) {
    open_ = -1;
    return;
  }
  CustomMenuButton& b = *buttons_[static_cast<std::size_t>(i)];
  if (b.separator()) {
    open_ = keyButton_ = -1;
    return;
  }
  if (!b.enabled()) return;
  CustomActionPopupMenu* p = createPopup(b.actionClient(), 0);
  p->setParent(f);  // measured with the bar's window, then shown in a window of its own
  p->buildItems();
  const Rect area = screenArea();
  Point at = clientToScreen({b.boundsRect().left, b.boundsRect().bottom});
  at.x = std::max(area.left, std::min(at.x, area.right - p->width()));
  // Without room below the bar it opens above it.
  if (at.y + p->height() > area.bottom) at.y = std::max(area.top, clientToScreen({0, 0}).y - p->height());
  p->showAt(at);
  popups_.push_back(p);
  if (fromKeyboard) {
    for (int k = 0; k < p->itemCount(); ++k)
      if (!p->items(k)->separator()) {
        p->setSelectedIndex(k);
        break;
      }
  }
  // The bar holds the mouse while its drop-downs are open, past the release of the press that opened them.
  setCapture();
}

bool ActionMainMenuBar::openSubMenu(bool fromKeyboard) {
  if (popups_.empty()) return false;
  CustomActionPopupMenu* inner = popups_.back();
  const int sel = inner->selectedIndex();
  if (sel < 0 || !inner->items(sel)->hasItems() || !inner->items(sel)->enabled()) return false;
  Form* f = parentForm();
  CustomActionPopupMenu* p = createPopup(inner->items(sel)->actionClient(), inner->level() + 1);
  p->setParent(f);
  p->buildItems();
  const Rect area = screenArea();
  const Point origin = inner->clientToScreen({0, 0});
  int x = origin.x + inner->width() - CustomActionPopupMenu::FrameWidth;
  if (x + p->width() > area.right) x = std::max(area.left, origin.x - p->width());
  int y = origin.y + inner->items(sel)->boundsRect().top - CustomActionPopupMenu::FrameWidth;
  y = std::max(area.top, std::min(y, area.bottom - p->height()));
  p->showAt({x, y});
  popups_.push_back(p);
  if (fromKeyboard && p->itemCount() > 0) p->setSelectedIndex(0);
  return true;
}

void ActionMainMenuBar::closeInnermost() {
  if (popups_.size() <= 1) {
    closeMenus();
    return;
  }
  delete popups_.back();
  popups_.pop_back();
}

void ActionMainMenuBar::closeMenus() {
  for (CustomActionPopupMenu* p : popups_) delete p;
  popups_.clear();
  const int old = open_, oldKey = keyButton_;
  open_ = keyButton_ = -1;
  invalidateButton(old);
  invalidateButton(oldKey);
  if (Control::mouseCapture() == this) releaseCapture();
}

void ActionMainMenuBar::chooseItem(ActionClientItem& item) {
  if (!itemEnabled(item)) return;
  if (std::any_of(item.items.begin(), item.items.end(), [](const auto& i) { return itemShown(*i); })) return;
  closeMenus();
  // The action runs once every drop-down has gone.
  if (item.action) item.action->execute();
}

bool ActionMainMenuBar::popupAt(Point barPoint, int& popupIndex, int& itemIndex) const {
  popupIndex = itemIndex = -1;
  for (int k = static_cast<int>(popups_.size()) - 1; k >= 0; --k) {
    CustomActionPopupMenu* p = popups_[static_cast<std::size_t>(k)];
    const Point pp = p->screenToClient(clientToScreen(barPoint));
    if (p->clientRect().contains(pp)) {
      popupIndex = k;
      itemIndex = p->itemAt(pp);
      return true;
    }
  }
  return false;
}

void ActionMainMenuBar::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  CustomControl::mouseDown(b, s, x, y);
  if (!inputGoesOn()) return;
  pressOpened_ = false;
  if (b != mbLeft) return;
  int pi, ii;
  if (popupAt({x, y}, pi, ii)) return;
  const int i = buttonAt({x, y});
  if (i >= 0) {
    if (open_ == i) {
      closeMenus();
    } else {
      openMenu(i, false);
      pressOpened_ = true;
    }
    return;
  }
  if (inMenuLoop()) closeMenus();
}

void ActionMainMenuBar::mouseMove(ShiftState s, int x, int y) {
  CustomControl::mouseMove(s, x, y);
  const int i = buttonAt({x, y});
  if (i != hot_) {
    const int old = hot_;
    hot_ = i;
    invalidateButton(old);
    invalidateButton(i);
  }
  if (open_ < 0) return;
  if (i >= 0 && i != open_) {
    openMenu(i, false);
    return;
  }
  int pi, ii;
  if (!popupAt({x, y}, pi, ii)) return;
  // Moving into an outer drop-down closes the sub-menus beyond it.
  while (static_cast<int>(popups_.size()) > pi + 1) closeInnermost();
  CustomActionPopupMenu* p = popups_[static_cast<std::size_t>(pi)];
  if (ii != p->selectedIndex()) {
    p->setSelectedIndex(ii);
    if (ii >= 0) openSubMenu(false);
  }
}

void ActionMainMenuBar::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  CustomControl::mouseUp(b, s, x, y);
  if (b != mbLeft || !inputGoesOn()) return;
  int pi, ii;
  if (popupAt({x, y}, pi, ii)) {
    if (ii >= 0) chooseItem(popups_[static_cast<std::size_t>(pi)]->items(ii)->actionClient());
    return;
  }
  if (pressOpened_) {
    // The press that opened the drop-down keeps it open; tracking goes on with the capture.
    pressOpened_ = false;
    if (open_ >= 0) setCapture();
  }
}

int ActionMainMenuBar::nextButton(int from, int dir) const {
  const int n = buttonCount();
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = ((i + dir) % n + n) % n;
    if (!buttons_[static_cast<std::size_t>(i)]->separator()) return i;
  }
  return from;
}

bool ActionMainMenuBar::handleKey(int key, ShiftState shift) {
  if (!inMenuLoop()) {
    // Alt + the accelerator of a top item opens its drop-down.
    if (!(shift & ssAlt)) return false;
    for (int i = 0; i < buttonCount(); ++i) {
      if (accelOf(buttons_[static_cast<std::size_t>(i)]->caption()) == static_cast<char>(std::toupper(key))) {
        openMenu(i, true);
        return true;
      }
    }
    return false;
  }
  const int top = open_ >= 0 ? open_ : keyButton_;
  const int n = buttonCount();
  CustomActionPopupMenu* inner = popups_.empty() ? nullptr : popups_.back();
  auto moveSel = [&](int dir) {
    if (!inner || inner->itemCount() == 0) return;
    int i = inner->selectedIndex();
    for (int k = 0; k < inner->itemCount(); ++k) {
      i = (i + dir + inner->itemCount()) % inner->itemCount();
      if (i < 0) i = 0;
      if (!inner->items(i)->separator()) break;
    }
    inner->setSelectedIndex(i);
  };
  switch (key) {
    case VK_ESCAPE:
      if (popups_.size() > 1) closeInnermost();
      else if (!popups_.empty()) {
        // The drop-down closes; the button stays selected for the keys.
        const int b = open_;
        closeMenus();
        keyButton_ = b;
        invalidateButton(b);
      } else {
        closeMenus();
      }
      return true;
    case VK_LEFT:
      if (popups_.size() > 1) closeInnermost();
      else if (n > 0) {
        const int to = nextButton(top, -1);
        if (open_ >= 0) openMenu(to, true);
        else keyButton_ = to, invalidate();
      }
      return true;
    case VK_RIGHT:
      if (openSubMenu(true)) return true;
      if (n > 0) {
        const int to = nextButton(top, 1);
        if (open_ >= 0) openMenu(to, true);
        else keyButton_ = to, invalidate();
      }
      return true;
    case VK_DOWN:
      if (!inner) openMenu(top, true);
      else moveSel(1);
      return true;
    case VK_UP:
      if (inner) moveSel(-1);
      return true;
    case VK_RETURN:
      if (!inner) {
        openMenu(top, true);
      } else if (inner->selectedIndex() >= 0) {
        if (!openSubMenu(true)) chooseItem(inner->items(inner->selectedIndex())->actionClient());
      }
      return true;
    default:
      break;
  }
  // An accelerator letter: the item of the innermost drop-down, else the top item.
  const char ch = static_cast<char>(std::toupper(key));
  if (inner) {
    for (int i = 0; i < inner->itemCount(); ++i) {
      if (accelOf(inner->items(i)->caption()) != ch) continue;
      inner->setSelectedIndex(i);
      if (!openSubMenu(true)) chooseItem(inner->items(i)->actionClient());
      return true;
    }
    return true;
  }
  for (int i = 0; i < n; ++i)
    if (accelOf(buttons_[static_cast<std::size_t>(i)]->caption()) == ch) {
      openMenu(i, true);
      return true;
    }
  return true;
}

}  // namespace pf::ui
