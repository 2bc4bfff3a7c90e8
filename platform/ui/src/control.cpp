/*
 * Implements the base behaviour of visual controls: geometry, layout, message dispatch, focus,
 * mouse capture and painting on top of Qt widgets. A message enters through perform, runs through
 * the hooks, newest first, then wndProc and defaultHandler, which turns it into virtual calls and
 * events. Input messages also open an InputDelivery on a shared stack, and code that runs after a
 * handler asks inputGoesOn before it touches the control again. Bounds changes go through
 * setBounds, which keeps anchor distances and asks the parent to lay out its aligned children.
 * Controls without a window draw in their parent's widget, while windowed ones hold their own in
 * data_.
 */
#include "kernel_p.h"

#include <pf/rtl/exceptions.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <pf/ui/input_delivery.h>

namespace pf::ui {

// ---- Control -------------------------------------------------------------------------------------

Control::Control(rtl::Component* owner) : rtl::Component(owner) {
  width_ = 100;
  height_ = 100;
  // A direct edit of the font cuts the link to the parent's font. applyParentFont takes this
  // callback off while it assigns, since otherwise following the parent would end the following.
  font_.onChange = [this](rtl::Component*) {
    parentFont_ = false;
    perform(CM_FONTCHANGED);
    invalidate();
  };
  margins_.onChange = [this](rtl::Component*) {
    if (parent_ && align_ != alNone && alignWithMargins_) parent_->alignControls(this);
  };
  // Tightened limits take effect at once: the current size is clamped again, and setBounds runs
  // only when the clamped size differs.
  constraints_.onChange = [this](rtl::Component*) {
    int w = width_, h = height_;
    constrain(w, h);
    if (w != width_ || h != height_) setBounds(left_, top_, w, h);
  };
}

ControlWatch::ControlWatch(Control* c) : rtl::Watch(c) {}
void ControlWatch::set(Control* c) { rtl::Watch::set(c); }
Control* ControlWatch::get() const { return static_cast<Control*>(rtl::Watch::get()); }
// A windowed control passes here twice, first from ~WinControl and then from ~Control, so
// forgetting must work on a control that has nothing left to forget.
void ControlWatch::controlDying(Control* c) { c->forgetWatches(); }

namespace {
// The deliveries in progress, innermost last. Nested input messages each add an entry.
std::vector<InputDelivery*>& deliveries() {
  static std::vector<InputDelivery*> list;
  return list;
}
}  // namespace

// A null target sets no watch, and goesOn then answers true for as long as the delivery lasts.
InputDelivery::InputDelivery(Control* target) {
  watch(target);
  deliveries().push_back(this);
}
// Removes this entry by value rather than popping the last one, so the list stays right even if
// deliveries do not end in strict reverse order.
InputDelivery::~InputDelivery() { std::erase(deliveries(), this); }

// A null target leaves the earlier watches as they are. The loop goes on past the first form it
// meets, so the outermost one is kept.
void InputDelivery::watch(Control* target) {
  if (!target) return;
  target_.emplace(target);
  // The window the control sits on: a form parented into another form goes with the outer one.
  Form* form = nullptr;
  for (Control* c = target; c; c = c->parent())
    if (auto* f = dynamic_cast<Form*>(c)) form = f;
  if (form) form_.emplace(form);
  else form_.reset();
}

void InputDelivery::retarget(Control* target) {
  // A delivery that lost its control stays stopped.
  if (goesOn()) watch(target);
}

// A watch that was not set counts as alive. Losing either the control or its outermost form stops
// the delivery.
bool InputDelivery::goesOn() const { return (!target_ || target_->alive()) && (!form_ || form_->alive()); }

// Only the innermost delivery is asked. Outside any delivery the answer is true, so code called
// directly, without an input message, carries on as usual.
bool inputGoesOn() { return deliveries().empty() || deliveries().back()->goesOn(); }

// Decides which messages dispatch guards with an InputDelivery. For a message not listed here,
// inputGoesOn answers for the input message around it, if there is one. A new message whose
// handlers may free the control belongs in this list.
bool isInputMessage(std::uint32_t msg) {
  switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_CHAR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: case WM_MOUSEWHEEL:
    case CM_DIALOGKEY: case CM_DIALOGCHAR: case CM_ENTER: case CM_EXIT: case WM_SETFOCUS: case WM_KILLFOCUS:
    // what the pointer and the editing keys bring with them
    case WM_MOUSEMOVE: case WM_CONTEXTMENU: case WM_CUT: case WM_PASTE:
      return true;
    default:
      return false;
  }
}

Control::~Control() {
  // What remembered the control (the focus, the capture, its form's active control...) forgets it.
  ControlWatch::controlDying(this);
  // By now the derived parts are destroyed, so the dynamic_cast in removeControl no longer sees a
  // WinControl. This call therefore only takes the pointer out of the parent's lists and leaves
  // widgets alone.
  if (parent_) parent_->removeControl(this);
  parent_ = nullptr;
}

// Leaves the old parent completely before it joins the new one: the old parent closes the gap and
// repaints, then the new one passes on colour and font and lays the control out. Setting the same
// parent again does nothing, and null just detaches.
void Control::setParent(WinControl* p) {
  if (p == parent_) return;
  if (p == this) throw rtl::EInvalidOperation("A control cannot have itself as its parent");
  if (parent_) {
    WinControl* old = parent_;
    old->removeControl(this);
    parent_ = nullptr;
    if (align_ != alNone) old->alignControls();
    old->invalidate();
  }
  if (p) {
    parent_ = p;
    p->insertControl(this);
    if (parentColor_) applyParentColor(p->color());
    if (parentFont_) applyParentFont(p->font());
    // A negative width marks the anchor distances as not recorded, and WinControl::setBounds skips
    // such a child. Distances measured in the old parent are thus not applied in the new one.
    anchorParentW_ = -1;
    if (align_ != alNone) p->alignControls(this);
    else {
      Rect cr = p->clientRect();
      // Distance from the control's right edge to the parent's client edge. With a client width of
      // 300, left 10 and width 100 it is 300 - 110 = 190.
      anchorRight_ = cr.width() - (left_ + width_);
      anchorBottom_ = cr.height() - (top_ + height_);
      anchorParentW_ = cr.width();
      anchorParentH_ = cr.height();
    }
    invalidate();
  }
}

// The search starts at the control itself, so a form returns itself. It stops at the nearest form,
// unlike InputDelivery::watch, which takes the outermost.
Form* Control::parentForm() const {
  const Control* c = this;
  while (c) {
    if (auto* f = dynamic_cast<const Form*>(c)) {
      // A form parented into another control is still the form its children belong to.
      return const_cast<Form*>(f);
    }
    c = c->parent_;
  }
  return nullptr;
}

// The end of controls_ is the top of the stack, which is where controlAtPos begins its search. The
// order of the list and of the widgets must change together. Tab order is a separate list and
// stays as it is.
void Control::bringToFront() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.push_back(this);
  if (auto* w = dynamic_cast<WinControl*>(this))
    if (w->data().widget) w->data().widget->raise();
  parent_->invalidate();
}

// Index 0 is the bottom of the stack: controlAtPos reaches it last and WinControl::paintTo paints
// it first.
void Control::sendToBack() {
  if (!parent_) return;
  auto& v = parent_->controls_;
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  v.insert(v.begin(), this);
  if (auto* w = dynamic_cast<WinControl*>(this))
    if (w->data().widget) w->data().widget->lower();
  parent_->invalidate();
}

// An override may change the size through the references or refuse the whole change, position
// included, by returning false.
bool Control::canResize(int&, int&) { return true; }

// A limit of 0 or less means no limit. The minimum is applied after the maximum and so wins when
// they conflict: with maxWidth 50 and minWidth 80, a width of 100 becomes 50 and then 80.
void Control::constrain(int& w, int& h) const {
  const auto& c = constraints_;
  if (c.maxWidth > 0 && w > c.maxWidth) w = c.maxWidth;
  if (c.minWidth > 0 && w < c.minWidth) w = c.minWidth;
  if (c.maxHeight > 0 && h > c.maxHeight) h = c.maxHeight;
  if (c.minHeight > 0 && h < c.minHeight) h = c.minHeight;
}

// Clamps, asks canResize, and stops when nothing changes, which also ends chains of layout calls
// that have settled. The new fields are stored before any notification, so the parent's layout and
// the resize handler read the new bounds.
void Control::setBounds(int l, int t, int w, int h) {
  constrain(w, h);
  if (!canResize(w, h)) return;
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  Rect old = boundsRect();
  bool sized = w != width_ || h != height_;
  left_ = l;
  top_ = t;
  width_ = w;
  height_ = h;
  if (parent_) {
    // Moves made while the parent lays out its children must not overwrite the recorded distances.
    // Otherwise each resize of the parent would measure anew and rounding or clamped sizes would
    // add up.
    if (!parent_->aligning()) {
      Rect cr = parent_->clientRect();
      anchorRight_ = cr.width() - (left_ + width_);
      anchorBottom_ = cr.height() - (top_ + height_);
      anchorParentW_ = cr.width();
      anchorParentH_ = cr.height();
    }
    if (align_ != alNone && !parent_->aligning()) parent_->alignControls(this);
    // Repaints the old and the new place in one rectangle, so nothing of the control stays behind
    // where it was. The widget's coordinates include the frame, hence the shift by the parent's
    // margins.
    if (auto* pw = parent_->data().widget.data()) {
      Rect nc = parent_->ncMargins();
      pw->update(toQRect(old.unite(boundsRect()).offset(nc.left, nc.top)));
    }
  }
  if (sized) {
    resize();
  }
}

// Adds the missing difference to the outer size. With width 100 and client width 96, asking for
// 200 gives 100 + 104 = 204, which leaves the frame its 4 pixels.
void Control::setClientSize(int w, int h) {
  Rect cr = clientRect();
  setBounds(left_, top_, width_ + (w - cr.width()), height_ + (h - cr.height()));
}

// Without a parent, left and top are taken as screen coordinates. With one, the parent's client
// origin already contains its frame.
Point Control::clientOrigin() const {
  if (!parent_) return {left_, top_};
  Point p = parent_->clientOrigin();
  return {p.x + left_, p.y + top_};
}

Point Control::clientToScreen(Point p) const {
  Point o = clientOrigin();
  return {p.x + o.x, p.y + o.y};
}

Point Control::screenToClient(Point p) const {
  Point o = clientOrigin();
  return {p.x - o.x, p.y - o.y};
}

// Adds up offsets until the ancestor is reached. Frames of the controls in between are not added.
Point Control::clientToParent(Point p, const WinControl* ancestor) const {
  const Control* c = this;
  while (c && c != ancestor) {
    p.x += c->left_;
    p.y += c->top_;
    c = c->parent_;
    // Without an ancestor only one step is made, which gives coordinates in the direct parent.
    if (!ancestor) break;
  }
  return p;
}

void Control::setAlign(Align a) {
  if (a == align_) return;
  align_ = a;
  // Passes itself as the changing control, so that it goes ahead of a sibling with the same
  // alignment and the same edge position.
  if (parent_) parent_->alignControls(this);
}

// Measures the distances again from the present position, so the next resize of the parent works
// from where the control stands now and not from where it was under the old anchors.
void Control::setAnchors(Anchors a) {
  anchors_ = a;
  if (parent_) {
    Rect cr = parent_->clientRect();
    anchorRight_ = cr.width() - (left_ + width_);
    anchorBottom_ = cr.height() - (top_ + height_);
    anchorParentW_ = cr.width();
    anchorParentH_ = cr.height();
  }
}

void Control::setAlignWithMargins(bool v) {
  if (v == alignWithMargins_) return;
  alignWithMargins_ = v;
  if (parent_ && align_ != alNone) parent_->alignControls();
}

void Control::setMargins(const Margins& m) {
  if (m == margins_) return;
  margins_ = m;
  if (parent_ && align_ != alNone && alignWithMargins_) parent_->alignControls();
}

void Control::setConstraints(const SizeConstraints& c) {
  constraints_ = c;
  int w = width_, h = height_;
  constrain(w, h);
  if (w != width_ || h != height_) setBounds(left_, top_, w, h);
}

// visibleChanging runs while the old state still holds, CM_VISIBLECHANGED after the switch. The
// parent then lays out all its children, because alignControls leaves hidden ones out and their
// space is given up or taken back.
void Control::setVisible(bool v) {
  if (v == visible_) return;
  visibleChanging();
  visible_ = v;
  perform(CM_VISIBLECHANGED, v);
  if (parent_) {
    if (align_ != alNone) parent_->alignControls();
    parent_->invalidate();
  }
}

// A control without a window and without a parent has nothing to be drawn in and so does not show.
bool Control::showing() const { return visible_ && parent_ && parent_->showing(); }

void Control::setEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  perform(CM_ENABLEDCHANGED);
  invalidate();
}

void Control::setColor(Color c) {
  // Setting the colour the control already has still counts while it follows its parent: the call
  // then fixes that colour and ends the following.
  if (c == color_ && !parentColor_) return;
  color_ = c;
  parentColor_ = false;
  perform(CM_COLORCHANGED);
  invalidate();
}

// Leaves parentColor_ alone, so the control keeps following. In a windowed control CM_COLORCHANGED
// is handed to the children as CM_PARENTCOLORCHANGED, and in this way a change travels down until
// it meets controls with a colour of their own.
void Control::applyParentColor(Color c) {
  color_ = c;
  perform(CM_COLORCHANGED);
  invalidate();
}

void Control::setParentColor(bool v) {
  parentColor_ = v;
  if (v && parent_) applyParentColor(parent_->color());
}

void Control::applyParentFont(const Font& f) {
  auto keep = font_.onChange;
  // The constructor's callback would clear parentFont_ and announce the change itself. It is muted
  // here, and the message and the repaint follow by hand once the callback is back.
  font_.onChange = nullptr;
  font_.assign(f);
  font_.onChange = keep;
  perform(CM_FONTCHANGED);
  invalidate();
}

void Control::setParentFont(bool v) {
  parentFont_ = v;
  if (v && parent_) applyParentFont(parent_->font());
}

void Control::setParentBackground(bool v) {
  if (v) controlStyle_ |= csParentBackground;
  else controlStyle_ &= ~csParentBackground;
  invalidate();
}

void Control::setText(const std::string& s) {
  if (s == text_) return;
  text_ = s;
  perform(CM_TEXTCHANGED);
  invalidate();
}

// The first control upwards that does not follow its parent decides. If all of them follow, the
// application's setting does, and without an application there are no hints.
bool Control::effectiveShowHint() const {
  const Control* c = this;
  while (c) {
    if (!c->parentShowHint_) return c->showHint_;
    c = c->parent_;
  }
  return Application::exists() && Application::instance().showHint();
}

void Control::setCursor(Cursor c) { cursor_ = c; }

Color Control::effectiveColor() const { return color_; }

// A control without a window is only a rectangle in its parent's widget, so that rectangle is
// marked there. WinControl has its own version for its own widget.
void Control::invalidate() {
  if (parent_) {
    if (auto* pw = parent_->data().widget.data()) {
      Rect nc = parent_->ncMargins();
      pw->update(toQRect(boundsRect().offset(nc.left, nc.top)));
    }
  }
}

void Control::repaint() {
  invalidate();
  update();
}

void Control::update() {
  WinControl* w = dynamic_cast<WinControl*>(this);
  // A control without a window repaints through its parent, which covers everything pending there
  // and not just this control.
  if (!w) w = parent_;
  if (!w || !w->data().widget) return;
  // Paints what is invalid now (all of it when nothing was marked, as before).
  auto& d = w->data();
  QRegion area = d.pending;
  // Emptied before the repaint, so that areas marked while painting are kept for the next time and
  // not wiped afterwards.
  d.pending = QRegion();
  if (area.isEmpty()) d.widget->repaint();
  else d.widget->repaint(area);
}

void Control::paintTo(Canvas&, int, int) {}

// Sends the message synchronously, past the system's queue, and returns what the chain left in
// result.
std::intptr_t Control::perform(std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) {
  Message m{msg, wParam, lParam, 0};
  dispatch(m);
  return m.result;
}

void Control::dispatch(Message& m) {
  if (!isInputMessage(m.msg)) return runChain(m, hooks_.size());
  // Stays on the stack for the whole chain, so the handlers and the code after them can ask
  // inputGoesOn whether the control and its form are still there. The call must end before the
  // entry is removed.
  InputDelivery delivery(this);
  runChain(m, hooks_.size());
}

// The index is the number of hooks still to run. With two hooks, index 2 runs hooks_[1], its
// continuation runs hooks_[0], and the next one reaches wndProc. A hook that does not call its
// continuation keeps the message from all that lies below.
void Control::runChain(Message& m, size_t index) {
  if (index == 0) {
    wndProc(m);
    return;
  }
  // Copy the hook: it may remove itself while it runs.
  HookEntry e = hooks_[index - 1];
  size_t below = index - 1;
  int id = e.id;
  e.hook(m, [this, id, below](Message& mm) {
    // The hooks below this one now (one may have been removed in the meantime).
    size_t pos = below;
    // The hook looks itself up by id, since positions shift. Say A, B, C are installed and C is
    // running with below = 2. If C removes A, C is found at 1 and B runs next. If C removes
    // itself, it is not found, 2 stays, and hooks_[1] is B as before.
    for (size_t i = 0; i < hooks_.size(); ++i)
      if (hooks_[i].id == id) pos = i;
    runChain(mm, std::min(pos, hooks_.size()));
  });
}

// The new hook runs before those already installed. Ids count upwards and are not handed out
// again, so an old id cannot hit a newer hook.
int Control::addWndProcHook(WndProcHook hook) {
  int id = nextHookId_++;
  hooks_.push_back({id, std::move(hook)});
  return id;
}

void Control::removeWndProcHook(int id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const HookEntry& e) { return e.id == id; }),
               hooks_.end());
}

void Control::wndProc(Message& m) { defaultHandler(m); }

namespace {
MouseButton buttonOf(std::uint32_t msg) {
  switch (msg) {
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return mbRight;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return mbMiddle;
    default: return mbLeft;
  }
}
}  // namespace

// Turns raw messages into the virtual mouse methods and events. After each call that can run a
// user's handler, no member is read until inputGoesOn has confirmed that the control still exists.
void Control::defaultHandler(Message& m) {
  const int x = getXLParam(m.lParam), y = getYLParam(m.lParam);
  const ShiftState shift = Bridge::currentShift;
  switch (m.msg) {
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: {
      // A click needs a press and a release on the same control: the flag set here is read on the
      // release. Only the left button sets it.
      if (m.msg == WM_LBUTTONDOWN && (controlStyle_ & csClickEvents)) controlState_ |= csClicked;
      try {
        mouseDown(buttonOf(m.msg), shift, x, y);
      } catch (...) {
        // A press that failed (the control that had the focus refused to give it up) is no click when the button
        // comes up.
        if (inputGoesOn()) controlState_ &= ~csClicked;
        throw;
      }
      // An automatic drag starts after the press handlers have run, and only if they left the
      // control in place.
      if (m.msg == WM_LBUTTONDOWN && inputGoesOn() && dragMode_ == dmAutomatic) beginDrag(false);
      break;
    }
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
      // A control without click events from its messages (a grid) raises its double click from the press itself:
      // one double click, one DblClick.
      // The double click's handler may free the control (a list that closes on its choice): no press then.
      if (m.msg == WM_LBUTTONDBLCLK && (controlStyle_ & csClickEvents)) dblClick();
      // The second press arrives as a double click message and does not set csClicked, so the
      // release after it raises no further click.
      if (inputGoesOn()) mouseDown(buttonOf(m.msg), shift | ssDouble, x, y);
      break;
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: {
      bool clicked = m.msg == WM_LBUTTONUP && (controlState_ & csClicked);
      // The flag is taken into a local and cleared before mouseUp runs, so a handler that fails or
      // processes further messages leaves no stale click behind.
      if (m.msg == WM_LBUTTONUP) controlState_ &= ~csClicked;
      // The release's handler may free the control (an item that closes its drop-down): no click then.
      mouseUp(buttonOf(m.msg), shift, x, y);
      // The release must land inside the client area: pressing, moving off the control and letting
      // go there is no click.
      if (clicked && inputGoesOn() && clientRect().contains({x, y})) click();
      break;
    }
    case WM_MOUSEMOVE:
      mouseMove(shift, x, y);
      break;
    case WM_MOUSEWHEEL: {
      // The distance is the signed high word. 0xFF88 read as 16 bits signed is -120, while without
      // the cast it would become 65416.
      int delta = static_cast<std::int16_t>(hiWord(m.wParam));
      m.result = mouseWheel(shift, delta, {x, y}) ? 1 : 0;
      // A wheel turn that nobody handled climbs to the parent, and from there on upwards, until a
      // control takes it or the parents end.
      if (!m.result && inputGoesOn() && parent_) m.result = parent_->perform(m.msg, m.wParam, m.lParam);
      break;
    }
    case CM_MOUSEENTER:
      // An lParam of 0 means this control itself. Otherwise it holds the address of the control
      // concerned, and a message about another one raises no event here.
      if (m.lParam == 0 || m.lParam == reinterpret_cast<std::intptr_t>(this)) onMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (m.lParam == 0 || m.lParam == reinterpret_cast<std::intptr_t>(this)) onMouseLeave(this);
      break;
    case WM_GETTEXTLENGTH:
      // The length in bytes of the stored string, which for non-ASCII text may be more than its
      // characters.
      m.result = static_cast<std::intptr_t>(text_.size());
      break;
    case WM_CONTEXTMENU: {
      // From the keyboard (the menu key, Shift+F10) the message has no point: the handler hears (-1, -1) and the
      // menu opens at the control's top left corner.
      Point sp{getXLParam(m.lParam), getYLParam(m.lParam)};
      const bool byKeys = sp.x == -1 && sp.y == -1;
      bool handled = false;
      // The handler gets client coordinates, while sp stays in screen coordinates for the menu.
      // The handler is called through a local copy, as it may free the control.
      auto h = onContextPopup;
      h(this, byKeys ? sp : screenToClient(sp), handled);
      // Must come before the check below and not after it in effect only: the position is worked
      // out for the menu, which opens only when the handler has not taken the message.
      if (byKeys) sp = clientToScreen(Point{0, 0});
      if (!inputGoesOn()) break;
      if (handled) {
        m.result = 1;
        break;
      }
      if (popupMenu_ && Application::exists() && Application::instance().popupHandler() &&
          Application::instance().popupHandler()(this, popupMenu_, sp)) {
        m.result = 1;
        break;
      }
      // The original lParam is handed on, so each parent converts the screen point for itself. A
      // keyboard request keeps its (-1, -1) and opens at the corner of the parent that has a menu.
      if (parent_) m.result = parent_->perform(WM_CONTEXTMENU, m.wParam, m.lParam);
      break;
    }
    case WM_CANCELMODE:
      if (mouseCapture() == this) releaseCapture();
      break;
    case CM_PARENTCOLORCHANGED:
      // Only controls that follow the parent react. One with its own colour ends the change for
      // everything below it.
      if (parentColor_ && parent_) applyParentColor(parent_->color());
      break;
    case CM_PARENTFONTCHANGED:
      if (parentFont_ && parent_) applyParentFont(parent_->font());
      break;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      break;
    default:
      break;
  }
}

void Control::click() {
  // Called through a copy, so that the handler can replace onClick or free the control while it
  // runs. The other event methods do the same.
  auto h = onClick;
  h(this);
}
void Control::dblClick() {
  auto h = onDblClick;
  h(this);
}
void Control::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  auto h = onMouseDown;
  h(this, b, s, x, y);
}
void Control::mouseMove(ShiftState s, int x, int y) {
  auto h = onMouseMove;
  h(this, s, x, y);
}
void Control::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  auto h = onMouseUp;
  h(this, b, s, x, y);
}
// The return value tells defaultHandler whether to offer the turn to the parent.
bool Control::mouseWheel(ShiftState s, int delta, Point pos) {
  bool handled = false;
  auto h = onMouseWheel;
  h(this, s, delta, pos, handled);
  return handled;
}
void Control::resize() {
  auto h = onResize;
  h(this);
}

// Reaches direct children only, and does nothing for a control without a window. The loop runs
// over a copy because a handler may add or remove children.
void Control::notifyControls(std::uint32_t msg, std::intptr_t w, std::intptr_t l) {
  auto* wc = dynamic_cast<WinControl*>(this);
  if (!wc) return;
  std::vector<Control*> kids = wc->controls_;
  for (Control* c : kids) c->perform(msg, w, l);
}

void Control::setCapture() {
  // The control that held the mouse hears that it lost it.
  if (Bridge::capture && Bridge::capture != this) Bridge::capture->releaseCapture();
  Bridge::capture = this;
  Bridge::autoCapture = false;
  WinControl* w = dynamic_cast<WinControl*>(this);
  // A control without a window grabs the mouse through its parent's widget, while Bridge::capture
  // still names the control itself.
  if (!w) w = parent_;
  if (w && w->data().widget) w->data().widget->grabMouse();
}

void Control::releaseCapture() {
  // Only the holder can release, so a late call from another control cannot take the capture away.
  if (Bridge::capture != this) return;
  WinControl* w = dynamic_cast<WinControl*>(this);
  if (!w) w = parent_;
  if (w && w->data().widget) w->data().widget->releaseMouse();
  // Cleared before the message goes out, so that handlers of WM_CAPTURECHANGED see no holder and a
  // second release inside them does nothing.
  Bridge::capture = nullptr;
  perform(WM_CAPTURECHANGED);
}

Control* Control::mouseCapture() { return Bridge::capture; }

// ---- GraphicControl ------------------------------------------------------------------------------

GraphicControl::GraphicControl(rtl::Component* owner) : Control(owner) {}

// The canvas is there only while WM_PAINT is being handled. At other times there is nothing to
// draw on and the call throws.
Canvas& GraphicControl::canvas() {
  if (!canvas_) throw rtl::EInvalidOperation("Canvas does not allow drawing");
  return *canvas_;
}

void GraphicControl::invalidate() { Control::invalidate(); }

void GraphicControl::defaultHandler(Message& m) {
  // The wParam carries the address of the canvas to paint on. A WM_PAINT without one goes on to
  // the base class, which draws nothing.
  if (m.msg == WM_PAINT && m.wParam) {
    // The earlier canvas is put back and not simply set to null, so that a paint nested in another
    // leaves the outer one its canvas. The catch branch does the same when paint throws.
    Canvas* keep = canvas_;
    canvas_ = reinterpret_cast<Canvas*>(m.wParam);
    try {
      paint();
    } catch (...) {
      canvas_ = keep;
      throw;
    }
    canvas_ = keep;
    return;
  }
  Control::defaultHandler(m);
}

void GraphicControl::paintTo(Canvas& canvas, int x, int y) {
  int id = canvas.saveState();
  Point o = canvas.origin();
  // The origin moves first, so that the clip rectangle and everything paint draws can count from
  // the control's own corner. Both are undone by restoreState.
  canvas.setOrigin(o.x + x, o.y + y);
  canvas.intersectClipRect(Rect(0, 0, width_, height_));
  perform(WM_PAINT, reinterpret_cast<std::intptr_t>(&canvas));
  canvas.restoreState(id);
}

// ---- WinControl ----------------------------------------------------------------------------------

WinControl::WinControl(rtl::Component* owner) : Control(owner), data_(std::make_unique<Data>()) {
  data_->self = this;
  controlStyle_ |= csAcceptsControls;
  registerHandle(this);
  // The widget exists from construction on. The handle is marked as created only later, by
  // handle() or by a parent that already has one, and until then setBounds sends no window
  // messages.
  Bridge::attachWidget(this, Bridge::createWidget(this));
}

WinControl::~WinControl() {
  // Forgotten before the window goes: nothing of the kernel reaches the control while its widget is taken down.
  ControlWatch::controlDying(this);
  // Timers are stopped while the control is still whole, so none can fire into a half destroyed
  // one.
  for (auto& [id, q] : data_->timers) stopQtTimer(q);
  data_->timers.clear();
  // Children lose their parent; their owner frees them.
  std::vector<Control*> kids = controls_;
  for (Control* c : kids) {
    // The link is cut directly and not through setParent, which would lay out and repaint a parent
    // that is going away.
    c->parent_ = nullptr;
    if (auto* w = dynamic_cast<WinControl*>(c))
      if (w->data_->widget && data_->widget && w->data_->widget->parentWidget() == data_->widget) letWindowGo(w);
  }
  controls_.clear();
  tabOrderList_.clear();
  unregisterHandle(this);
  if (data_->widget) {
    QWidget* w = data_->widget.data();
    // Cleared before the widget is deleted, so code reached during the deletion finds no widget
    // and leaves it alone.
    data_->widget = nullptr;
    Bridge::detachWidget(w);
    delete w;
  }
}

// Follows the chain of owners and not of parents: a control owned by something that this control
// owns is freed with it too.
bool WinControl::goesWithThis(const Control* c) const {
  for (const rtl::Component* o = c->owner(); o; o = o->owner())
    if (o == this) return true;
  return false;
}

void WinControl::letWindowGo(WinControl* child) {
  QWidget* w = child->data_->widget.data();
  if (!goesWithThis(child)) {
    // A control that lives on (owned elsewhere) takes its window out of ours.
    w->hide();
    w->setParent(nullptr);
    return;
  }
  // A control freed with this one: its window stays in ours and goes with it, the toolkit taking the whole tree down
  // in one pass. Moving each window out first costs a walk of every window left in ours (the toolkit splits its focus
  // chain), which made freeing a form of n controls cost n x n. Nothing of the toolkit reaches the control meanwhile;
  // controls below it that live on take their windows out.
  Bridge::detachWidget(w);
  w->blockSignals(true);
  // The recursion stays on the control being destroyed, so ownership is judged against it at every
  // depth and not against the child in between.
  for (Control* c : child->controls_)
    if (auto* k = dynamic_cast<WinControl*>(c))
      if (k->data_->widget && k->data_->widget->parentWidget() == w) letWindowGo(k);
}

// Creates the handle on first use. Code that must not cause this asks handleAllocated instead.
std::intptr_t WinControl::handle() {
  if (!data_->handleCreated) Bridge::createHandle(this);
  return data_->handle;
}

bool WinControl::handleAllocated() const { return data_->handleCreated; }

void WinControl::createParams(CreateParams& p) {
  p.caption = text_;
  p.style = WS_CHILD | WS_CLIPSIBLINGS;
  if (tabStop_) p.style |= WS_TABSTOP;
  p.x = left_;
  p.y = top_;
  p.width = width_;
  p.height = height_;
  p.windowClassStyle = CS_DBLCLKS;
}

// The newcomer goes on top of the stack and to the end of the tab order. If this window already
// has its handle, the child gets one at once, so both are at the same stage.
void WinControl::insertControl(Control* c) {
  controls_.push_back(c);
  if (auto* w = dynamic_cast<WinControl*>(c)) {
    tabOrderList_.push_back(w);
    Bridge::placeWidget(w);
    if (data_->handleCreated) Bridge::createHandle(w);
  }
}

void WinControl::removeControl(Control* c) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  tabOrderList_.erase(std::remove(tabOrderList_.begin(), tabOrderList_.end(), c), tabOrderList_.end());
  // The remembered control under the mouse must not outlive its place here, since the control may
  // be about to be freed.
  if (data_->mouseOver == c) data_->mouseOver = nullptr;
  if (auto* w = dynamic_cast<WinControl*>(c)) {
    // Taking a widget out of its parent makes it a top-level window in Qt, so it is hidden first.
    // A form's widget is left as it is here.
    if (w->data_->widget && !dynamic_cast<Form*>(w)) {
      w->data_->widget->hide();
      w->data_->widget->setParent(nullptr);
    }
  }
}

void WinControl::setParent(WinControl* p) {
  if (p == parent_) return;
  Control::setParent(p);
  // Also needed when the parent becomes null, because insertControl places the widget only for a
  // new parent.
  Bridge::placeWidget(this);
}

// Takes p in client coordinates and searches from the top of the stack down. A control that is
// skipped does not block the search: the one beneath it can be found instead.
Control* WinControl::controlAtPos(Point p, bool allowDisabled, bool allowWinControls) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    Control* c = *it;
    if (!c->visible_ || (!allowDisabled && !c->enabled_)) continue;
    if (!allowWinControls && c->isWindowed()) continue;
    if (c->boundsRect().contains(p)) return c;
  }
  return nullptr;
}

Rect WinControl::ncMargins() const { return data_->nc; }

// The outer size less the frame, starting at (0, 0). It is held at 0 or more, so a control smaller
// than its frame has an empty client area and not a negative one.
Rect WinControl::clientRect() const {
  const Rect& nc = data_->nc;
  return Rect(0, 0, std::max(0, width_ - nc.left - nc.right), std::max(0, height_ - nc.top - nc.bottom));
}

// Adds this control's own frame as well, so the result is the corner of the client area and not of
// the window.
Point WinControl::clientOrigin() const {
  Point p;
  if (!parent_) {
    p = {left_, top_};
  } else {
    p = parent_->clientOrigin();
    p.x += left_;
    p.y += top_;
  }
  return {p.x + data_->nc.left, p.y + data_->nc.top};
}

// Works out the frame from how far the WM_NCCALCSIZE handlers shrink the full rectangle. With
// width 100, a result from 2 to 98 gives margins of 2 left and 2 right. Shown scroll bars are
// added on top.
void WinControl::recalcNonClient() {
  NCCalcSizeParams params;
  params.rgrc[0] = Rect(0, 0, width_, height_);
  perform(WM_NCCALCSIZE, 1, reinterpret_cast<std::intptr_t>(&params));
  const Rect& r = params.rgrc[0];
  Rect nc(std::max(0, r.left), std::max(0, r.top), std::max(0, width_ - r.right), std::max(0, height_ - r.bottom));
  // Keeps the frame without the scroll bars, before their sizes are added to nc.
  data_->frameNc = nc;
  // Scroll bars sit inside the frame, right and below the client area.
  if (data_->bars[SB_VERT].shown) nc.right += systemMetric(SM_CXVSCROLL);
  if (data_->bars[SB_HORZ].shown) nc.bottom += systemMetric(SM_CYHSCROLL);
  Bridge::placeScrollBars(this);
  // The scroll bars are placed before this return, because their place depends on the control's
  // size too and can change while the margins stay the same.
  if (nc == data_->nc) return;
  data_->nc = nc;
  // The children's own positions count from the client corner and have not changed, but that
  // corner has moved within the widget, so their widgets must be placed again.
  for (Control* c : controls_)
    if (auto* w = dynamic_cast<WinControl*>(c)) Bridge::placeWidget(w);
  alignControls();
  WinControl::invalidate();  // the frame changed too
}

void WinControl::adjustClientRect(Rect&) {}

// Places one child at an edge of r and cuts its strip off r for those that follow. With r 200 wide
// and 100 high, an alTop child of height 20 and margins of 3 goes to (3, 3) with width 194, and
// r.top moves to 26.
void WinControl::alignControl(Control* c, Rect& r) {
  Margins m = c->alignWithMargins_ ? c->margins_ : Margins{0, 0, 0, 0};
  int w = c->width_, h = c->height_;
  int l = c->left_, t = c->top_;
  switch (c->align_) {
    case alTop:
      w = r.width() - m.left - m.right;
      // Clamped before the strip is cut off, so that r shrinks by the height the child really
      // gets. The other cases keep the same order.
      c->constrain(w, h);
      l = r.left + m.left;
      t = r.top + m.top;
      r.top += h + m.top + m.bottom;
      break;
    case alBottom:
      w = r.width() - m.left - m.right;
      c->constrain(w, h);
      l = r.left + m.left;
      t = r.bottom - m.bottom - h;
      r.bottom -= h + m.top + m.bottom;
      break;
    case alLeft:
      h = r.height() - m.top - m.bottom;
      c->constrain(w, h);
      l = r.left + m.left;
      t = r.top + m.top;
      r.left += w + m.left + m.right;
      break;
    case alRight:
      h = r.height() - m.top - m.bottom;
      c->constrain(w, h);
      l = r.right - m.right - w;
      t = r.top + m.top;
      r.right -= w + m.left + m.right;
      break;
    // Leaves r as it is, so several alClient children get the same rectangle and lie on top of
    // each other.
    case alClient:
      w = r.width() - m.left - m.right;
      h = r.height() - m.top - m.bottom;
      c->constrain(w, h);
      l = r.left + m.left;
      t = r.top + m.top;
      break;
    default:
      // An alCustom child ends up here as well: its bounds stay as they are and it takes no space.
      return;
  }
  c->setBounds(l, t, std::max(0, w), std::max(0, h));
}

// Lays out the visible aligned children. While a layout is running or disableAlign is in force,
// the request is only noted, so the setBounds calls made from here cannot start it again.
void WinControl::alignControls(Control* changing) {
  if (alignLevel_ > 0) {
    alignPending_ = true;
    return;
  }
  ++alignLevel_;
  try {
    Rect r = clientRect();
    adjustClientRect(r);
    // Top and bottom come before left and right and so get the full width, while the sides share
    // the height between them. alClient takes what is left.
    const Align order[] = {alTop, alBottom, alLeft, alRight, alClient, alCustom};
    for (Align a : order) {
      std::vector<Control*> list;
      for (Control* c : controls_)
        if (c->visible_ && c->align_ == a) list.push_back(c);
      // Within one alignment the child nearest the edge goes first. For bottom and right the far
      // edge is negated: bottoms at 300 and 280 give -300 and -280, and the one at 300 sorts
      // first.
      auto key = [a](Control* x) {
        switch (a) {
          case alTop: return x->top_;
          case alBottom: return -(x->top_ + x->height_);
          case alLeft: return x->left_;
          case alRight: return -(x->left_ + x->width_);
          default: return 0;
        }
      };
      std::stable_sort(list.begin(), list.end(), [&](Control* x, Control* y) {
        int kx = key(x), ky = key(y);
        if (kx != ky) return kx < ky;
        // On equal positions the control that caused the layout goes ahead. For other ties the
        // stable sort keeps their order in controls_.
        return x == changing && y != changing;
      });
      for (Control* c : list) alignControl(c, r);
    }
  } catch (...) {
    // The level must come down on failure too, or every later layout would only be noted and not
    // run.
    --alignLevel_;
    throw;
  }
  --alignLevel_;
  // Requests noted during this pass count as answered by it, and no second pass follows.
  alignPending_ = false;
  controlsAligned();
}

// Calls nest: each needs its own enableAlign, and the layout that was put off runs once, at the
// last of them. An extra enableAlign leaves the level at 0.
void WinControl::disableAlign() { ++alignLevel_; }

void WinControl::enableAlign() {
  if (alignLevel_ > 0) --alignLevel_;
  if (alignLevel_ == 0 && alignPending_) alignControls();
}

// Extends the base version with the widget, the frame, the children and the window messages. The
// order matters: new bounds, widget, frame, anchored children, aligned children, and then the
// messages that report the result.
void WinControl::setBounds(int l, int t, int w, int h) {
  constrain(w, h);
  if (!canResize(w, h)) return;
  if (l == left_ && t == top_ && w == width_ && h == height_) return;
  Rect oldClient = clientRect();
  bool sized = w != width_ || h != height_;
  bool moved = l != left_ || t != top_;
  if (data_->handleCreated) {
    WindowPos wp{data_->handle, l, t, w, h, 0};
    if (!sized) wp.flags |= SWP_NOSIZE;
    if (!moved) wp.flags |= SWP_NOMOVE;
    perform(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<std::intptr_t>(&wp));
  }
  // Stores the bounds and, when the size changed, calls resize. The children have not been moved
  // at that point.
  Control::setBounds(l, t, w, h);
  if (left_ != l || top_ != t || width_ != w || height_ != h) {
    // Control::setBounds constrained or refused the change.
  }
  Bridge::placeWidget(this);
  // Must run before clientRect is read below, because the anchors are measured against the new
  // client area.
  if (sized && data_->handleCreated) recalcNonClient();
  if (sized) {
    Rect cr = clientRect();
    // Anchors of unaligned children, measured against the distances recorded when they were placed.
    ++alignLevel_;
    // The raised alignLevel_ keeps each child's setBounds from starting a layout of its own and
    // from recording new distances in the middle of the move.
    for (Control* c : controls_) {
      // Aligned children are placed by alignControls afterwards, and those without recorded
      // distances have nothing to be measured by.
      if (c->align_ != alNone || c->anchorParentW_ < 0) continue;
      int cl = c->left_, ct = c->top_, cw = c->width_, ch = c->height_;
      bool hl = c->anchors_ & akLeft, hr = c->anchors_ & akRight;
      bool vt = c->anchors_ & akTop, vb = c->anchors_ & akBottom;
      // Take left 10, width 100 and a recorded right distance of 190, with the client width
      // growing from 300 to 400. Anchored on both sides, the width becomes 400 - 10 - 190 = 200.
      // Anchored only on the right, the left edge becomes 400 - 190 - 100 = 110. Anchored only on
      // the left, nothing changes.
      if (hl && hr) cw = cr.width() - cl - c->anchorRight_;
      else if (hr) cl = cr.width() - c->anchorRight_ - cw;
      else if (!hl && c->anchorParentW_ > 0) {
        // Without either anchor the centre keeps its share of the width. In the same example it
        // was 300 - 190 - 50 = 60, becomes 60 * 400 / 300 = 80, and the left edge moves to 30.
        double centre = c->anchorParentW_ - c->anchorRight_ - cw / 2.0;
        cl = static_cast<int>(std::lround(centre * cr.width() / c->anchorParentW_ - cw / 2.0));
      }
      // The same three cases for the height, decided independently of the horizontal anchors.
      if (vt && vb) ch = cr.height() - ct - c->anchorBottom_;
      else if (vb) ct = cr.height() - c->anchorBottom_ - ch;
      else if (!vt && c->anchorParentH_ > 0) {
        double centre = c->anchorParentH_ - c->anchorBottom_ - ch / 2.0;
        ct = static_cast<int>(std::lround(centre * cr.height() / c->anchorParentH_ - ch / 2.0));
      }
      c->setBounds(cl, ct, std::max(0, cw), std::max(0, ch));
    }
    --alignLevel_;
    (void)oldClient;
    alignControls();
  }
  if (data_->handleCreated) {
    WindowPos wp{data_->handle, left_, top_, width_, height_, 0};
    if (!sized) wp.flags |= SWP_NOSIZE;
    if (!moved) wp.flags |= SWP_NOMOVE;
    perform(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<std::intptr_t>(&wp));
    if (sized) {
      Rect cr = clientRect();
      int kind = SIZE_RESTORED;
      if (auto* f = dynamic_cast<Form*>(this)) {
        if (f->windowState() == wsMaximized) kind = SIZE_MAXIMIZED;
        if (f->windowState() == wsMinimized) kind = SIZE_MINIMIZED;
      }
      // WM_SIZE carries the client size and not the outer size. It is sent after the layout, so
      // its handlers find the children in their new places.
      perform(WM_SIZE, kind, makeLParam(cr.width(), cr.height()));
    }
    if (moved) perform(WM_MOVE, 0, makeLParam(left_, top_));
  }
}

void WinControl::setVisible(bool v) {
  if (v == visible_) return;
  Control::setVisible(v);
  Bridge::updateWidgetVisibility(this);
  // Sent after the widget has been shown or hidden, so handlers find it in its new state.
  perform(CM_SHOWINGCHANGED);
}

// A control without a parent asks its widget. Otherwise every parent up to the top must be visible
// too.
bool WinControl::showing() const {
  if (!visible_) return false;
  if (!parent_) return data_->widget && data_->widget->isVisible();
  return parent_->showing();
}

void WinControl::setEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  // A leaf native widget greys itself; containers and forms block input and leave their children alone.
  if (data_->native && data_->widget) data_->widget->setEnabled(v);
  perform(WM_ENABLE, v ? 1 : 0);
  perform(CM_ENABLEDCHANGED);
  // A disabled control must not keep the focus, nor may a child inside it, so the form's active
  // control is cleared. A form that disables itself is left out.
  if (!v && containsFocus()) {
    if (Form* f = parentForm(); f && f != this) f->setActiveControl(nullptr);
  }
  invalidate();
}

// Disabling a container does not touch its children's own flags, so the whole chain of parents has
// to be looked at.
bool WinControl::inputBlocked() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return true;
  return false;
}

namespace {
// A form whose show handlers run is already shown to them: the focus they place is where its user starts.
bool beingShown(const Control* c) {
  auto* f = dynamic_cast<const Form*>(c);
  return f && (f->formState() & fsShowing);
}
}  // namespace

bool WinControl::canFocus() const {
  // One hidden or disabled parent is enough to refuse the focus, except that a form running its
  // show handlers counts as visible. A control that sits on no form cannot take the focus either.
  for (const Control* c = this; c; c = c->parent_)
    if ((!c->visible_ && !beingShown(c)) || !c->enabled_) return false;
  Form* f = parentForm();
  return f && (f->visible() || beingShown(f));
}

void WinControl::setFocus() {
  if (!canFocus()) throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Form* f = parentForm(); f && f != this && beingShown(f)) {
    // the form's activation at the end of its show gives the focus to its active control
    f->setActiveControl(this);
    return;
  }
  Bridge::changeFocus(this);
}

bool WinControl::focused() const { return Bridge::focused() == this; }

bool WinControl::containsFocus() const {
  // Starts at the focused control and climbs, so the answer is also true when this control itself
  // has the focus.
  for (const Control* c = Bridge::focused(); c; c = c->parent_)
    if (c == this) return true;
  return false;
}

int WinControl::tabOrder() const {
  if (!parent_) return -1;
  const auto& v = parent_->tabOrderList_;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void WinControl::setTabOrder(int v) {
  if (!parent_) return;
  auto& list = parent_->tabOrderList_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Clamped after the control has been taken out. In a list of three, asking for 5 leaves two
  // others and gives position 2, the last.
  v = std::clamp(v, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + v, this);
}

// Lists each windowed control followed by everything inside it, depth first. A form parented in
// here is left out with all its contents, as it keeps a tab order of its own.
std::vector<WinControl*> WinControl::tabList() const {
  std::vector<WinControl*> out;
  for (WinControl* w : tabOrderList_) {
    if (dynamic_cast<Form*>(w)) continue;
    out.push_back(w);
    auto sub = w->tabList();
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

WinControl* WinControl::findNextControl(WinControl* current, bool forward, bool checkTabStop, bool checkParent) const {
  auto list = tabList();
  if (list.empty()) return nullptr;
  int n = static_cast<int>(list.size());
  // If current is not in the list, the search starts before the first entry going forward and at
  // the last going back: from -1, forward gives 0 and backward gives n - 1.
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[i] == current) start = i;
  int i = start;
  for (int step = 0; step < n; ++step) {
    // Wraps round at both ends. With n = 3, forward from 2 gives 0 and backward from 0 gives 2.
    // The loop makes at most n steps and ends on meeting current again, so null means that no
    // other control qualifies.
    if (forward) i = (i + 1) % n;
    else i = (i <= 0 ? n : i) - 1;
    WinControl* c = list[i];
    if (c == current) break;
    if (checkTabStop && !c->isTabStop()) continue;
    if (checkParent && c->parent_ != this && !c->canFocus()) continue;
    if (c->canFocus()) return c;
  }
  return nullptr;
}

Canvas& WinControl::windowCanvas() {
  auto& d = *data_;
  // The drawing is kept in an image the size of the control. A new size brings a fresh image in
  // the control's colour, and what was drawn before is gone. The canvas holds the address of
  // d.buffer, which stays the same when the image is replaced.
  if (d.buffer.size() != QSize(width_, height_)) {
    QImage fresh(std::max(1, width_), std::max(1, height_), QImage::Format_ARGB32_Premultiplied);
    fresh.fill(toQColor(color_));
    d.buffer = std::move(fresh);
  }
  if (!d.windowCanvas) d.windowCanvas = makeCanvas(&d.buffer);
  // Asks for a repaint so that what the caller draws gets to the screen. During painting this is
  // left out, since each paint would otherwise request the next.
  if (d.widget && !d.painting) d.widget->update();
  return *d.windowCanvas;
}

Rect WinControl::updateRect() const { return data_->updateRect; }

void WinControl::setTimer(int id, int ms) {
  // Setting an id that is already running replaces its timer. Without this the old one would keep
  // running with nothing left to stop it by.
  killTimer(id);
  data_->timers[id] = startControlTimer(this, id, ms);
}

void WinControl::killTimer(int id) {
  auto it = data_->timers.find(id);
  if (it == data_->timers.end()) return;
  stopQtTimer(it->second);
  data_->timers.erase(it);
}

bool WinControl::timerActive(int id) const { return data_->timers.count(id) > 0; }

int WinControl::addPaintHook(PaintHook hook) {
  int id = data_->nextPaintHook++;
  data_->paintHooks.emplace_back(id, std::move(hook));
  invalidate();
  return id;
}

void WinControl::removePaintHook(int id) {
  auto& v = data_->paintHooks;
  v.erase(std::remove_if(v.begin(), v.end(), [id](const auto& p) { return p.first == id; }), v.end());
  invalidate();
}

void WinControl::setWindowRgn(const Region* rgn) {
  // The region is stored even when there is no widget. Null takes the region off again and clears
  // the widget's mask.
  data_->hasRgn = rgn != nullptr;
  if (rgn) data_->windowRgn = rgn->impl().rgn;
  else data_->windowRgn.reset();
  if (!data_->widget) return;
  if (rgn) Bridge::applyWindowRgn(this);
  else data_->widget->clearMask();
}

bool WinControl::hasWindowRgn() const { return data_->hasRgn; }

void WinControl::invalidate() {
  if (!data_->widget) return;
  // The whole widget, frame included, replaces whatever smaller areas were pending. update() uses
  // this record to paint at once.
  data_->pending = QRegion(data_->widget->rect());
  data_->widget->update();
}

// Takes client coordinates. The part outside the client area is cut off, the rest is shifted by
// the frame into widget coordinates and added to what is already pending.
void WinControl::invalidateRect(const Rect& r) {
  if (!data_->widget || r.isEmpty()) return;
  const Rect& nc = data_->nc;
  Rect c = r.intersect(clientRect());
  if (c.isEmpty()) return;
  const QRect q = toQRect(c.offset(nc.left, nc.top));
  data_->pending += q;
  data_->widget->update(q);
}

void WinControl::paintWindow(Canvas& canvas) {
  auto& d = *data_;
  if (d.native && d.widget) {
    // The native control paints itself into our buffer; the guard lets its paint event through.
    // Never called from inside the widget's own paint event (Qt refuses a nested render there).
    QWidget* w = d.widget.data();
    d.renderingNative = true;
    QImage& img = canvasImage(canvas);
    Point o = canvas.origin();
    // Moved back by the frame, so that the client corner of the widget lands on the canvas origin
    // and its frame falls outside.
    w->render(&img, QPoint(o.x - d.nc.left, o.y - d.nc.top), QRegion(), QWidget::DrawChildren);
    d.renderingNative = false;
  }
}

// Paints the control with its frame into an image of its own, copies that to the target under the
// canvas's clip and the window region, and then lets the windowed children paint on top.
void WinControl::paintTo(Canvas& canvas, int x, int y) {
  QImage img(std::max(1, width_), std::max(1, height_), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  Bridge::paintWindow(this, img, clientRect());
  QImage& target = canvasImage(canvas);
  {
    // The painter lives only in this block. Qt allows one active painter on an image, and the
    // children draw on the same target afterwards.
    QPainter p(&target);
    const auto& ci = canvas.impl();
    if (ci.clip) p.setClipRegion(*ci.clip);
    p.translate(ci.origin.x, ci.origin.y);
    if (data_->hasRgn && data_->widget) p.setClipRegion(data_->widget->mask().translated(x, y), Qt::IntersectClip);
    p.drawImage(x, y, img);
  }
  // Windowed children paint themselves on top, clipped to our client area.
  int id = canvas.saveState();
  Point o = canvas.origin();
  // The children's positions count from the client corner, so the frame is added to the origin.
  canvas.setOrigin(o.x + x + data_->nc.left, o.y + y + data_->nc.top);
  canvas.intersectClipRect(clientRect());
  for (Control* c : controls_) {
    auto* w = dynamic_cast<WinControl*>(c);
    if (!w || !w->visible_) continue;
    w->paintTo(canvas, w->left_, w->top_);
  }
  canvas.restoreState(id);
}

// Messages that return in this switch are finished here. Those that leave it go on to
// Control::defaultHandler, and afterwards mouse and clipboard messages are also let through to a
// native widget.
void WinControl::defaultHandler(Message& m) {
  switch (m.msg) {
    case WM_NCHITTEST: {
      Point p = screenToClient({getXLParam(m.lParam), getYLParam(m.lParam)});
      m.result = clientRect().contains(p) ? HTCLIENT : HTNOWHERE;
      Rect nc = data_->nc;
      // A point outside the client area counts as border as soon as the control has a frame on any
      // side.
      if (m.result == HTNOWHERE && (nc.left || nc.top || nc.right || nc.bottom)) m.result = HTBORDER;
      return;
    }
    case WM_SETCURSOR: {
      int hitCode = static_cast<std::int16_t>(loWord(m.lParam));
      // A cursor set for the whole screen takes precedence, so the controls' own cursors are
      // looked at only while it is the default.
      if (hitCode == HTCLIENT && screen().cursor() == crDefault) {
        // The cursor of the control under the mouse (a graphic child included) wins when it has one.
        Control* over = this;
        if (Control* g = controlAtPos(screenToClient(Bridge::lastMouse), false, false)) over = g;
        if (over->cursor() != crDefault) {
          if (data_->widget) data_->widget->setCursor(QCursor(qtCursorShape(screen().cursorMapping(over->cursor()))));
          m.result = 1;
          return;
        }
      }
      if (parent_) {
        // The parent is asked before the sizing cursors below are considered, and a result other
        // than 0 from it ends the search.
        m.result = parent_->perform(WM_SETCURSOR, m.wParam, m.lParam);
        if (m.result) return;
      }
      int hit = static_cast<std::int16_t>(loWord(m.lParam));
      Cursor cur = crDefault;
      switch (hit) {
        case HTLEFT: case HTRIGHT: cur = crSizeWE; break;
        case HTTOP: case HTBOTTOM: cur = crSizeNS; break;
        case HTTOPLEFT: case HTBOTTOMRIGHT: cur = crSizeNWSE; break;
        case HTTOPRIGHT: case HTBOTTOMLEFT: cur = crSizeNESW; break;
        default: break;
      }
      if (cur != crDefault) {
        if (data_->widget) data_->widget->setCursor(QCursor(hit == HTLEFT || hit == HTRIGHT ? Qt::SizeHorCursor
                                                            : hit == HTTOP || hit == HTBOTTOM ? Qt::SizeVerCursor
                                                            : hit == HTTOPLEFT || hit == HTBOTTOMRIGHT ? Qt::SizeFDiagCursor
                                                                                                   : Qt::SizeBDiagCursor));
        m.result = 1;
      } else if (hit == HTCLIENT && data_->widget && !data_->native) {
        // Drops a cursor set earlier, so the widget shows its parent's again. A native widget
        // keeps the one it manages itself.
        data_->widget->unsetCursor();
      }
      return;
    }
    case WM_NCLBUTTONDOWN: {
      // A child answering its caption or a sizing edge is moved or sized within its parent by the mouse.
      const int hit = static_cast<int>(m.wParam);
      if (parent_ && (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT)))
        Bridge::beginChildTracking(this, hit, {getXLParam(m.lParam), getYLParam(m.lParam)});
      return;
    }
    case WM_NCCALCSIZE:
      return;  // no band by default
    case WM_ERASEBKGND: {
      auto* canvas = reinterpret_cast<Canvas*>(m.wParam);
      if (!canvas) return;
      if (parentBackground() && parent_) {
        // What lies behind us in the parent, then our own painting on top.
        Point o = canvas->origin();
        int id = canvas->saveState();
        // Moves the origin to where the parent's client corner lies as seen from here, so that
        // what the parent paints lines up with its surroundings.
        canvas->setOrigin(o.x - left_, o.y - top_);
        Bridge::paintWindow(parent_, canvasImage(*canvas), clientRect());
        canvas->restoreState(id);
      } else if (!(controlStyle_ & csOpaque) || true) {
        // The brush belongs to the caller's canvas, so it is put back after the fill.
        Brush keep = canvas->brush();
        canvas->brush().setStyle(bsSolid);
        canvas->brush().setColor(color_);
        canvas->fillRect(clientRect());
        canvas->brush() = keep;
      }
      m.result = 1;
      return;
    }
    case WM_PAINT:
      if (m.wParam) paintWindow(*reinterpret_cast<Canvas*>(m.wParam));
      return;
    case WM_PRINTCLIENT:
      if (m.wParam) paintTo(*reinterpret_cast<Canvas*>(m.wParam), 0, 0);
      return;
    case WM_KEYDOWN: case WM_SYSKEYDOWN: {
      int key = static_cast<int>(m.wParam);
      keyDown(key, Bridge::currentShift);
      // The handler gets the key by reference and can set it to 0 to swallow it. A control that
      // did not survive the handler reports 0 as well, and the next line then stops at its first
      // test without reading data_.
      m.wParam = inputGoesOn() ? key : 0;
      if (m.wParam != 0 && data_->native) Bridge::passToNative = true;
      return;
    }
    case WM_KEYUP: case WM_SYSKEYUP: {
      int key = static_cast<int>(m.wParam);
      keyUp(key, Bridge::currentShift);
      m.wParam = inputGoesOn() ? key : 0;
      if (m.wParam != 0 && data_->native) Bridge::passToNative = true;
      return;
    }
    case WM_CHAR: {
      char32_t ch = static_cast<char32_t>(m.wParam);
      keyPress(ch);
      // Written back for the same reason as a key: 0 means the character was used up, and a native
      // editor is not given it.
      m.wParam = inputGoesOn() ? static_cast<std::intptr_t>(ch) : 0;
      if (m.wParam != 0 && data_->native) Bridge::passToNative = true;
      return;
    }
    case WM_GETDLGCODE:
      m.result = 0;
      return;
    case CM_ENTER:
      doEnter();
      return;
    case CM_EXIT:
      doExit();
      return;
    case CM_COLORCHANGED:
      // Loops over a copy, because a handler may add or remove children. The same holds for the
      // font message and the dialog keys.
      for (Control* c : std::vector<Control*>(controls_)) c->perform(CM_PARENTCOLORCHANGED);
      return;
    case CM_FONTCHANGED:
      for (Control* c : std::vector<Control*>(controls_)) c->perform(CM_PARENTFONTCHANGED);
      return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
      // Offered to the children, depth-first, until one takes it.
      for (Control* c : std::vector<Control*>(controls_)) {
        // A hidden or disabled child is passed over with everything inside it, so a shortcut in
        // there does not respond.
        if (!c->visible_ || !c->enabled_) continue;
        m.result = c->perform(m.msg, m.wParam, m.lParam);
        if (m.result || !inputGoesOn()) return;
      }
      return;
    case WM_SETFOCUS: case WM_KILLFOCUS:
      return;
    default:
      break;
  }
  // A click's handler may free the control with its window: nothing of it is read afterwards.
  Control::defaultHandler(m);
  if (!inputGoesOn()) return;
  switch (m.msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK: case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
    // a native editor whose control has no clipboard handler pastes and cuts by itself
    case WM_CUT: case WM_PASTE:
      if (data_->native) Bridge::passToNative = true;
      break;
    default:
      break;
  }
}

// The handlers fire here, at the end of whatever chain of classes hands the key on: once per key event.
void WinControl::keyDown(int& key, ShiftState shift) {
  if (!Bridge::firstHearing(data_->keyDownHeard)) return;
  auto h = onKeyDown;
  h(this, key, shift);
}
void WinControl::keyUp(int& key, ShiftState shift) {
  if (!Bridge::firstHearing(data_->keyUpHeard)) return;
  auto h = onKeyUp;
  h(this, key, shift);
}
void WinControl::keyPress(char32_t& ch) {
  if (!Bridge::firstHearing(data_->keyPressHeard)) return;
  auto h = onKeyPress;
  h(this, ch);
}
void WinControl::doEnter() {
  auto h = onEnter;
  h(this);
}
void WinControl::doExit() {
  auto h = onExit;
  h(this);
}

// ---- CustomControl -------------------------------------------------------------------------------

CustomControl::CustomControl(rtl::Component* owner) : WinControl(owner) {}

Canvas& CustomControl::canvas() {
  if (!canvas_) throw rtl::EInvalidOperation("Canvas does not allow drawing");
  return *canvas_;
}

void CustomControl::paintWindow(Canvas& c) {
  // The native widget paints first, so what paint draws lies on top of it.
  WinControl::paintWindow(c);
  // The canvas is valid only during paint. The earlier one is put back, also on failure, so that a
  // nested paint does not take the canvas from the outer one.
  Canvas* keep = canvas_;
  canvas_ = &c;
  try {
    paint();
  } catch (...) {
    canvas_ = keep;
    throw;
  }
  canvas_ = keep;
}

}  // namespace pf::ui
