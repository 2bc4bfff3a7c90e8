// The bridge: Qt input and platform events become window messages sent to our controls, in the order
// the handlers expect; paint events run the buffered paint pipeline.

#include "kernel_p.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyleHints>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <cstdlib>
#include <optional>
#include <pf/ui/input_delivery.h>

namespace pf::ui {

ShiftState Bridge::currentShift = 0;
bool Bridge::passToNative = false;
ControlRef<Control> Bridge::capture;
bool Bridge::autoCapture = false;
ControlRef<Control> Bridge::hintControl;
std::uint64_t Bridge::keyEvent = 0;
namespace {
std::uint64_t lastKeyEvent = 0;
}
Bridge::KeyEventScope::KeyEventScope() { keyEvent = ++lastKeyEvent; }
int Bridge::hintTimer = 0;
Point Bridge::lastMouse;

// ---- handles -------------------------------------------------------------------------------------

namespace {
std::unordered_map<std::intptr_t, WinControl*>& handles() {
  static std::unordered_map<std::intptr_t, WinControl*> map;
  return map;
}
std::intptr_t nextHandle = 0x10000;
// The control the toolkit gave the focus to for a press of the window system's pointer, before the press itself
// arrives: that press already asked for the focus once (and may have been refused it, a refused text keeping it
// where it was), so it does not ask again.
std::intptr_t focusAskedByPress = 0;
}  // namespace

void registerHandle(WinControl* c) {
  c->data().handle = nextHandle;
  nextHandle += 4;
  handles()[c->data().handle] = c;
}
void unregisterHandle(WinControl* c) { handles().erase(c->data().handle); }
WinControl* liveControl(std::intptr_t h) {
  auto it = handles().find(h);
  return it == handles().end() ? nullptr : it->second;
}
WinControl* findControl(std::intptr_t handle) { return liveControl(handle); }

WinControl* Bridge::focused() {
  if (!Application::exists()) return nullptr;
  return Application::instance().data().focus;
}

// ---- widgets -------------------------------------------------------------------------------------

namespace {

class PfWidget : public QWidget {
public:
  explicit PfWidget(WinControl* c) : control_(c) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
  }
  void detach() { control_ = nullptr; }

protected:
  bool event(QEvent* e) override {
    if (control_ && e->type() != QEvent::Paint && Bridge::event(control_, this, e)) return true;
    return QWidget::event(e);
  }
  void paintEvent(QPaintEvent* e) override {
    if (control_) Bridge::paintEvent(control_, this, e->rect());
  }

private:
  WinControl* control_;
};

void filterInnerEditor(WinControl* c, QWidget* host, QObject* child);

// Watches a hosted native widget: its input goes through the bridge, its painting through the pipeline.
class NativeFilter : public QObject {
public:
  NativeFilter(WinControl* c, QObject* parent) : QObject(parent), control_(c) {}
  void detach() { control_ = nullptr; }
  bool eventFilter(QObject* obj, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(obj);
    if (!w || !control_ || w != control_->data().widget) return false;
    if (e->type() == QEvent::ChildPolished) {
      filterInnerEditor(control_, w, static_cast<QChildEvent*>(e)->child());
      return false;
    }
    if (e->type() == QEvent::Paint) {
      if (control_->data().renderingNative) return false;
      return Bridge::nativePaintEvent(control_, w, static_cast<QPaintEvent*>(e)->rect());
    }
    return Bridge::event(control_, w, e);
  }

private:
  WinControl* control_;
};

// A scrolling native widget (a memo, a list) gets its mouse input in its viewport, and a combo box in its editor:
// the inner widget's mouse events reach the bridge as the widget's own, in the widget's coordinates, so the control
// sees clicks and double clicks in its text area too. Owned by the widget, so detaching the widget finds it.
class ViewportFilter : public QObject {
public:
  ViewportFilter(WinControl* c, QWidget* host, QWidget* inner) : QObject(host), control_(c), host_(host), inner_(inner) {}
  void detach() { control_ = nullptr; }
  bool filters(const QObject* inner) const { return inner_ == inner; }
  bool eventFilter(QObject* obj, QEvent* e) override {
    if (!control_ || obj != inner_) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        const QPointF at = inner_->mapTo(host_, me->position().toPoint());
        QMouseEvent translated(me->type(), at, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        return Bridge::event(control_, host_, &translated);
      }
      case QEvent::Drop:
        return Bridge::event(control_, host_, e);
      default:
        return false;
    }
  }

private:
  WinControl* control_;
  QWidget* host_;
  QPointer<QWidget> inner_;
};

// A native widget's own editor (a combo box's text field) is part of the control: its presses are the control's.
void filterInnerEditor(WinControl* c, QWidget* host, QObject* child) {
  auto* edit = qobject_cast<QLineEdit*>(child);
  if (!edit || edit->parentWidget() != host) return;
  for (QObject* o : host->children())
    if (auto* f = dynamic_cast<ViewportFilter*>(o); f && f->filters(edit)) return;
  edit->installEventFilter(new ViewportFilter(c, host, edit));
}

}  // namespace

QWidget* Bridge::createWidget(WinControl* c) { return new PfWidget(c); }

void Bridge::detachWidget(QWidget* w) {
  if (!w) return;
  if (auto* pf = dynamic_cast<PfWidget*>(w)) pf->detach();
  for (QObject* o : w->children()) {
    if (auto* f = dynamic_cast<NativeFilter*>(o)) f->detach();
    if (auto* f = dynamic_cast<ViewportFilter*>(o)) f->detach();
  }
}

void Bridge::attachWidget(WinControl* c, QWidget* w) {
  auto& d = c->data();
  d.widget = w;
  // As with child windows, a press a child leaves unhandled never reaches its parent as a second press: the
  // bridge routed it once, through the control under the pointer.
  w->setAttribute(Qt::WA_NoMousePropagation);
  if (!dynamic_cast<PfWidget*>(w)) {
    d.native = true;
    w->installEventFilter(new NativeFilter(c, w));
    w->setMouseTracking(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
      area->viewport()->installEventFilter(new ViewportFilter(c, area, area->viewport()));
    for (QObject* child : w->children()) filterInnerEditor(c, w, child);
  }
  placeWidget(c);
}

namespace detail {
void setNativeWidget(WinControl* c, QWidget* w) {
  auto& d = c->data();
  QWidget* old = d.widget.data();
  QWidget* parentW = old ? old->parentWidget() : nullptr;
  bool wasVisible = old && old->isVisibleTo(parentW ? parentW : old);
  if (old) {
    Bridge::detachWidget(old);
    // Children of ours move to the new widget.
    for (Control* k : c->controlList())
      if (auto* wk = dynamic_cast<WinControl*>(k))
        if (wk->data().widget && wk->data().widget->parentWidget() == old) wk->data().widget->setParent(w);
    old->deleteLater();
    old->hide();
  }
  d.widget = nullptr;
  if (parentW) w->setParent(parentW);
  Bridge::attachWidget(c, w);
  if (wasVisible) w->show();
  Bridge::updateWidgetVisibility(c);
}
QWidget* widgetOf(const WinControl* c) { return c->data().widget.data(); }
}  // namespace detail

namespace {
bool heldMaximisedByManager(const QWidget* w) {
  return w->isVisible() && (w->windowState() & Qt::WindowMaximized) &&
         QGuiApplication::platformName() == QLatin1String("xcb");
}
}  // namespace

void Bridge::placeWidget(WinControl* c) {
  auto& d = c->data();
  QWidget* w = d.widget.data();
  if (!w) return;
  Form* f = dynamic_cast<Form*>(c);
  d.settingGeometry = true;
  if (c->parent_) {
    QWidget* pw = c->parent_->data().widget.data();
    if (w->parentWidget() != pw) {
      bool top = f != nullptr;
      w->setParent(pw, top ? Qt::Widget : w->windowFlags() & ~Qt::Window);
    }
    Rect nc = c->parent_->ncMargins();
    w->setGeometry(nc.left + c->left_, nc.top + c->top_, std::max(0, c->width_), std::max(0, c->height_));
    applyWindowRgn(c);
    updateWidgetVisibility(c);
  } else if (f) {
    if (w->parentWidget()) {
      w->setParent(nullptr);
      d.handleCreated = false;
    }
    // A shown window the manager holds maximised keeps the place the manager gave it: a request of ours would
    // take it out of that state, and a frameless one left covering the monitor counts as full screen.
    if (!heldMaximisedByManager(w))
      w->setGeometry(c->left_, c->top_, std::max(1, c->width_), std::max(1, c->height_));
  } else {
    w->setGeometry(c->left_, c->top_, std::max(0, c->width_), std::max(0, c->height_));
  }
  d.settingGeometry = false;
}

// A window region is the window's shape only inside the window. The toolkit, though, takes a child's mask for the
// part of its siblings below that the child covers, wherever the mask reaches: a child cut to its parent's rounded
// corner, given the parent's whole shape, hid the siblings beside it from every repaint, and the window kept what its
// buffer last held there (black after a resize). A child's mask is therefore its region's part inside it, cut again
// whenever its size changes; a top-level window has no siblings to hide and keeps the region whole.
void Bridge::applyWindowRgn(WinControl* c) {
  auto& d = c->data();
  QWidget* w = d.widget.data();
  if (!w || !d.windowRgn) return;
  const QRegion shape =
      w->isWindow() ? *d.windowRgn : *d.windowRgn & QRect(0, 0, std::max(0, c->width_), std::max(0, c->height_));
  if (w->mask() != shape) w->setMask(shape);
}

// The toolkit keeps, per widget, the area its opaque children cover (it paints the widget around them and leaves
// them be), cut to the widget's size when counted. A window the manager sizes (maximized, restored, sized by its
// drag) has its children placed at the new size before the toolkit hears of it: a child placed past the old edge (the
// selector anchored right, once maximized) was left out of that area, which nothing counted again, so the window
// painted its background over the child, never repainting it. A window's new size counts them again; changing the
// attribute is the toolkit's one public way to make it so.
void Bridge::forgetOpaqueChildren(QWidget* w) {
  if (!w->testAttribute(Qt::WA_OpaquePaintEvent)) return;
  w->setAttribute(Qt::WA_OpaquePaintEvent, false);
  w->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void Bridge::updateWidgetVisibility(WinControl* c) {
  QWidget* w = c->data().widget.data();
  if (!w) return;
  if (dynamic_cast<Form*>(c) && !c->parent_) return;  // forms show themselves
  bool v = c->visible_ && c->parent_ != nullptr;
  if (w->isVisibleTo(w->parentWidget() ? w->parentWidget() : w) != v || w->isHidden() == v) w->setVisible(v);
}

void Bridge::applyWindowFlags(Form* f) {
  CreateParams p;
  f->createParams(p);
  QWidget* w = f->data().widget.data();
  if (!w) return;
  f->data().nc = Rect();
  if (f->parent_) return;
  Qt::WindowFlags flags = Qt::Window;
  bool frameless = (p.style & WS_CAPTION) != WS_CAPTION;
  if (frameless) flags |= Qt::FramelessWindowHint;
  if (p.exStyle & WS_EX_TOOLWINDOW) flags = (flags & ~Qt::Window) | Qt::Tool;
  if ((p.exStyle & WS_EX_TOPMOST) || f->formStyle_ == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  else if ((f->formState_ & fsModal) && topmostWindowShown(w)) flags |= Qt::WindowStaysOnTopHint;
  else if (shownOverTopmostModal(f)) flags |= Qt::WindowStaysOnTopHint;
  if (!frameless) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (p.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (p.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (p.style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (p.exStyle & WS_EX_NOACTIVATE) {
    flags |= Qt::WindowDoesNotAcceptFocus;
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
  }
  bool wasVisible = w->isVisible();
  if (w->windowFlags() != flags) w->setWindowFlags(flags);
  w->setWindowTitle(QString::fromStdString(f->caption()));
  f->framelessWnd_ = frameless;
  if (wasVisible) w->show();
}

// A window the user opens from a modal form the window manager keeps on top (while the stack shows) is kept on top
// as well, as any window activated over a modal form goes over it: else the manager keeps it under that form and
// the stack, though it has the keys.
bool Bridge::shownOverTopmostModal(Form* f) {
  if (!f || f->parent_ || (f->formState_ & fsModal) || refusesActivation(f) || f->inputBlocked()) return false;
  Form* modal = openModalForm();
  QWidget* mw = modal && modal != f ? modal->data().widget.data() : nullptr;
  return mw && (mw->windowFlags() & Qt::WindowStaysOnTopHint);
}

bool Bridge::topmostWindowShown(const QWidget* except) {
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t != except && t->isVisible() && (t->windowFlags() & Qt::WindowStaysOnTopHint)) return true;
  return false;
}

// Without a window manager nobody honours the stay-on-top hint: a window shown later covers the
// topmost ones (a stay-on-top tool window opened first stayed hidden, black in window captures, under
// the main window). Restacking them ourselves is harmless under a manager, which keeps them there anyway.
void Bridge::keepTopmostAbove(const QWidget* raised) {
  if (!raised || (raised->windowFlags() & Qt::WindowStaysOnTopHint)) return;
  std::vector<QWidget*> plain, modal, overModal;
  for (Form* f : screen().forms()) {
    QWidget* t = f->data().widget.data();
    if (!t || t == raised || !t->isWindow() || !t->isVisible() || !(t->windowFlags() & Qt::WindowStaysOnTopHint))
      continue;
    ((f->formState() & fsModal) ? modal : shownOverTopmostModal(f) ? overModal : plain).push_back(t);
  }
  if (plain.empty() && modal.empty() && overModal.empty()) return;
  // Modal forms go over everything, the one activated last on top, and the windows opened over them over them.
  const auto& z = Application::instance().data().zOrder;
  auto rank = [&](QWidget* t) {
    for (std::size_t i = 0; i < z.size(); ++i)
      if (z[i]->data().widget.data() == t) return z.size() - i;
    return std::size_t{0};
  };
  std::stable_sort(modal.begin(), modal.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  std::stable_sort(overModal.begin(), overModal.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
  for (QWidget* t : plain) t->raise();
  for (QWidget* t : modal) t->raise();
  for (QWidget* t : overModal) t->raise();
}

void Bridge::settleTopLevel(Form* changed) {
  if (!changed || changed->parent_ || !changed->visible() || !Application::exists()) return;
  QWidget* w = changed->data().widget.data();
  if (!w || !w->isWindow()) return;
  // A window an open modal form blocks stays under the modal chain; one shown over it stays as it was placed.
  if (Form* modal = openModalForm(); modal && modal != changed && changed->inputBlocked())
    keepModalOnTop(modal, activeOverModal(modal));
  else keepTopmostAbove(w);
}

void Bridge::createHandle(WinControl* c) {
  auto& d = c->data();
  if (d.handleCreated) return;
  d.handleCreated = true;
  if (auto* f = dynamic_cast<Form*>(c)) {
    applyWindowFlags(f);
  } else {
    CreateParams p;
    c->createParams(p);
    if (p.style & WS_VSCROLL) d.bars[SB_VERT].wanted = true;
    if (p.style & WS_HSCROLL) d.bars[SB_HORZ].wanted = true;
    for (auto& bar : d.bars)
      bar.shown = bar.wanted && (bar.keepWhenFits || (bar.page == 0 ? bar.max > bar.min
                                                                      : bar.max - bar.min + 1 > static_cast<int>(bar.page)));
  }
  c->perform(WM_NCCREATE);
  c->recalcNonClient();
  c->perform(WM_CREATE);
  c->createWnd();
  for (Control* k : std::vector<Control*>(c->controls_))
    if (auto* w = dynamic_cast<WinControl*>(k)) createHandle(w);
}

void Bridge::syncGeometryFromWidget(WinControl* c) {
  QWidget* w = c->data().widget.data();
  if (!w || c->data().settingGeometry || !w->isWindow()) return;
  QRect g = w->geometry();
  if (g.x() == c->left_ && g.y() == c->top_ && g.width() == c->width_ && g.height() == c->height_) return;
  guarded([&] {
    c->data().settingGeometry = true;
    c->setBounds(g.x(), g.y(), g.width(), g.height());
    c->data().settingGeometry = false;
  });
  c->data().settingGeometry = false;
}

// ---- painting ------------------------------------------------------------------------------------

namespace {
void runHooks(WinControl* c, Canvas& canvas, PaintStage stage, const Rect& update) {
  auto hooks = c->data().paintHooks;  // a hook may remove itself
  for (auto& [id, hook] : hooks) {
    int state = canvas.saveState();
    hook(canvas, stage, update);
    canvas.restoreState(state);
  }
}
}  // namespace

void Bridge::paintWindow(WinControl* c, QImage& img, const Rect& update) {
  auto& d = c->data();
  bool wasPainting = d.painting;
  Rect keepUpdate = d.updateRect;
  d.painting = true;
  d.updateRect = update;
  struct Restore {
    WinControl::Data& d;
    bool p;
    Rect u;
    ~Restore() {
      d.painting = p;
      d.updateRect = u;
    }
  } restore{d, wasPainting, keepUpdate};

  const Rect nc = d.nc;
  if (nc.left || nc.top || nc.right || nc.bottom) {
    auto win = makeCanvas(&img);
    win->font().assign(c->font());
    win->brush().setColor(c->color());
    c->perform(WM_NCPAINT, 1, reinterpret_cast<std::intptr_t>(win.get()));
    paintScrollBars(c, canvasImage(*win));
    runHooks(c, *win, PaintStage::NonClient, Rect(0, 0, c->width_, c->height_));
  }
  auto cc = makeCanvas(&img);
  CanvasBatch batch(*cc);
  cc->setOrigin(nc.left, nc.top);
  cc->intersectClipRect(c->clientRect());
  // Only the invalid part is painted; the rest of the buffer keeps the last frame.
  if (!update.isEmpty()) cc->intersectClipRect(update);
  cc->font().assign(c->font());
  cc->brush().setColor(c->color());
  c->perform(WM_ERASEBKGND, reinterpret_cast<std::intptr_t>(cc.get()));
  c->perform(WM_PAINT, reinterpret_cast<std::intptr_t>(cc.get()));
  for (Control* k : std::vector<Control*>(c->controls_)) {
    if (k->isWindowed() || !k->visible_) continue;
    int st = cc->saveState();
    cc->setOrigin(nc.left + k->left_, nc.top + k->top_);
    cc->intersectClipRect(Rect(0, 0, k->width_, k->height_));
    cc->font().assign(k->font());
    cc->brush().setColor(k->color());
    cc->brush().setStyle(bsSolid);
    cc->pen() = Pen();
    k->perform(WM_PAINT, reinterpret_cast<std::intptr_t>(cc.get()));
    cc->restoreState(st);
  }
  runHooks(c, *cc, PaintStage::Client, update);
}

void Bridge::paintEvent(WinControl* c, QWidget* w, const QRect& r) {
  auto& d = c->data();
  if (d.painting) return;
  QSize size(std::max(1, w->width()), std::max(1, w->height()));
  QRect area = r;
  if (d.buffer.size() != size) {
    d.buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    area = QRect(QPoint(0, 0), size);
  }
  if (c->controlStyle() & csOpaque) {
    // An opaque control paints every pixel of the area itself.
  } else if (area == QRect(QPoint(0, 0), size)) {
    d.buffer.fill(Qt::transparent);
  } else {
    QPainter clear(&d.buffer);
    clear.setCompositionMode(QPainter::CompositionMode_Source);
    clear.fillRect(area, Qt::transparent);
  }
  d.pending -= area;
  guarded([&] { paintWindow(c, d.buffer, fromQRect(area).offset(-d.nc.left, -d.nc.top)); });
  if (auto* f = dynamic_cast<Form*>(c); f && f->transparentColor_ && w->isWindow()) {
    // Colour key: pixels of the transparent colour are cut out of the window.
    const QRgb key = toQColor(f->transparentColorValue_).rgb() & 0xFFFFFF;
    QRegion shape;
    for (int y = 0; y < d.buffer.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(d.buffer.constScanLine(y));
      int run = -1;
      for (int x = 0; x <= d.buffer.width(); ++x) {
        bool in = x < d.buffer.width() && (qUnpremultiply(row[x]) & 0xFFFFFF) != key;
        if (in && run < 0) run = x;
        if (!in && run >= 0) {
          shape += QRect(run, y, x - run, 1);
          run = -1;
        }
      }
    }
    if (w->mask() != shape) w->setMask(shape);
    d.hasRgn = true;
  }
  QPainter p(w);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(area, d.buffer, area);
}

// A native widget paints itself on screen; when after-paint hooks or graphic children must add to it,
// the frame is rebuilt outside the paint event (Qt cannot render a widget from inside its own paint)
// and shown by the paint that follows.
bool Bridge::nativePaintEvent(WinControl* c, QWidget* w, const QRect& r) {
  auto& d = c->data();
  bool extras = !d.paintHooks.empty();
  for (Control* k : c->controls_) extras |= !k->isWindowed() && k->visible_;
  if (!extras) return false;
  if (d.paintFromCache && d.buffer.size() == w->size()) {
    d.paintFromCache = false;
    QPainter p(w);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(r, d.buffer, r);
    return true;
  }
  if (!d.refreshQueued) {
    d.refreshQueued = true;
    std::intptr_t h = d.handle;
    postQueuedCall([h] {
      WinControl* c = liveControl(h);
      if (!c || !c->data().widget) return;
      auto& d = c->data();
      d.refreshQueued = false;
      QWidget* w = d.widget.data();
      QSize size(std::max(1, w->width()), std::max(1, w->height()));
      if (d.buffer.size() != size) d.buffer = QImage(size, QImage::Format_ARGB32_Premultiplied);
      d.buffer.fill(Qt::transparent);
      paintWindow(c, d.buffer, c->clientRect());
      d.paintFromCache = true;
      w->update();
    });
  }
  return false;
}

// ---- keys ----------------------------------------------------------------------------------------

namespace {

int vkFromQt(int key, const QString& text) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Slash: return VK_OEM_2;
    case Qt::Key_Semicolon: return VK_OEM_1;
    // Punctuation whose character code is also a key's code ("(" is 0x28, the Down key's; "[" the Windows key's;
    // "{" F12's) comes as the key that types it on a US keyboard, so no key handler takes it for that other key.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_QuoteDbl: case Qt::Key_Apostrophe: return VK_OEM_7;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash: case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return VK_OEM_3;
    default: break;
  }
  (void)text;
  return key & 0xFFFF;
}

// The key events routed at the focused control's own widget, known by what they carry as well as by their address (a
// later event may be made at the same address): the same event offered again to a parent widget is the toolkit
// passing on what a native editor ignored. It was routed once already, through the control that had the focus, also
// when its handler has given the focus to that parent meanwhile (a dialog it opened and closed hands the focus back
// to the grid, not to the grid's editor) or freed the editor, and though the keys typed into that dialog were routed
// meanwhile.
struct RoutedKey {
  const QEvent* event = nullptr;
  QEvent::Type type = QEvent::None;
  int key = 0;
  quint64 timestamp = 0;
  QPointer<QWidget> widget;
};
std::vector<RoutedKey> routedKeys;

void forgetRoutedKey(const QEvent* e) {
  std::erase_if(routedKeys, [e](const RoutedKey& r) { return r.event == e; });
}

void rememberRoutedKey(QKeyEvent* e, QWidget* w) {
  forgetRoutedKey(e);
  routedKeys.push_back({e, e->type(), e->key(), e->timestamp(), w});
  // The window system's own events end unseen; an event is kept while the keys of the dialogs its handler opens
  // come and go, and the oldest are long over.
  if (routedKeys.size() > 256) routedKeys.erase(routedKeys.begin());
}

bool routedAgain(QKeyEvent* e, QWidget* w) {
  for (const RoutedKey& r : routedKeys)
    if (r.event == e && r.type == e->type() && r.key == e->key() && r.timestamp == e->timestamp())
      return !r.widget || (w != r.widget && w->isAncestorOf(r.widget));
  return false;
}

ShiftState shiftFrom(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
  ShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

Form* topForm(Control* c) {
  Form* f = nullptr;
  for (Control* k = c; k; k = k->parent()) {
    if (auto* kf = dynamic_cast<Form*>(k)) f = kf;
  }
  return f;
}

// The keys with which a native editor pastes or cuts, as the message the control receives for them; 0 for others.
std::uint32_t clipboardEditMessage(int key, ShiftState shift) {
  const ShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  if ((key == 'V' && mods == ssCtrl) || (key == VK_INSERT && mods == ssShift)) return WM_PASTE;
  if ((key == 'X' && mods == ssCtrl) || (key == VK_DELETE && mods == ssShift)) return WM_CUT;
  return 0;
}

}  // namespace

bool Bridge::keyInput(WinControl* focus, int vk, ShiftState shift, const std::u32string& text, bool down) {
  if (!focus) return false;
  auto& app = Application::instance();
  bool consumed = false;
  inputState().shift = shift & (ssShift | ssCtrl | ssAlt);
  guarded([&] {
    // A key whose handling raised (a refused value on leaving by Tab, on Enter) was the program's: the native
    // editor must not act on it too, and move the focus or type a second time.
    struct ConsumedOnRaise {
      bool& consumed;
      const int raising = std::uncaught_exceptions();
      ~ConsumedOnRaise() {
        if (std::uncaught_exceptions() > raising) consumed = true;
      }
    } consumedOnRaise{consumed};
    std::intptr_t focusHandle = focus->data().handle;
    KeyEventScope keyEvent;
    keptFocus = nullptr;
    // A handler anywhere on the key's road may free the focused control or its form: the key goes no further then.
    InputDelivery delivery(focus);
    auto gone = [&] { return !delivery.goesOn() || !liveControl(focusHandle); };
    currentShift = shift;
    NativePassScope pass;
    int key = vk;
    // A character that comes without a key of its own (composed, or from an input method) has no key to report:
    // only its character is typed, so nothing mistakes the missing key for a key a handler swallowed.
    if (key == 0) {
      if (down && !text.empty()) consumed = typeChars(focus, focus->parentForm(), text, true);
      return;
    }
    for (auto& [id, hook] : std::map<int, Application::KeyHook>(app.data().keyHooks)) {
      if (hook(key, shift, down) || key == 0 || gone()) {
        consumed = true;
        return;
      }
    }
    // A previewing form sees the key through its own (virtual) handler first: a form class that overrides it
    // (recorder keys, design-surface keys, a wizard's Enter) acts even while one of its controls has the focus.
    Form* form = focus->parentForm();
    if (!down) {
      if (form && form != focus && form->keyPreview()) {
        form->keyUp(key, shift);
        if (key == 0 || gone()) {
          consumed = true;
          return;
        }
      }
      Message m{WM_KEYUP, key, 0, 0};
      focus->dispatch(m);
      consumed = !passToNative;
      return;
    }
    if (form && form != focus && form->keyPreview()) {
      form->keyDown(key, shift);
      if (key == 0 || gone()) {
        consumed = true;
        return;
      }
    }
    std::intptr_t dlg = focus->perform(WM_GETDLGCODE, key, 0);
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages of the page control holding the focus: a dialog key of their own,
    // offered before the focused control hears it (an editor wanting every key included).
    if (form && key == VK_TAB && (shift & ssCtrl) && !(shift & ssAlt)) {
      if (form->perform(CM_DIALOGKEY, key, shift) || gone()) {
        consumed = true;
        return;
      }
    }
    if (form && !(shift & (ssCtrl | ssAlt))) {
      // Only a control that asks for Tab keeps it: one that wants every other key (a memo taking Enter, a rich
      // text, an open list) still leaves Tab to move the focus, and hears nothing of it.
      if (key == VK_TAB && !(dlg & DLGC_WANTTAB)) {
        WinControl* root = form;
        if (WinControl* next = root->findNextControl(focus, !(shift & ssShift), true, false)) changeFocus(next);
        consumed = true;
        return;
      }
      bool dialogKey = (key == VK_RETURN || key == VK_ESCAPE) && !(dlg & DLGC_WANTALLKEYS);
      bool arrowKey = (key >= VK_LEFT && key <= VK_DOWN) && !(dlg & (DLGC_WANTARROWS | DLGC_WANTALLKEYS));
      if (dialogKey || arrowKey) {
        if (form->perform(CM_DIALOGKEY, key, shift) || gone()) {
          consumed = true;
          return;
        }
      }
    }
    if (form && (shift & ssAlt) && !text.empty()) {
      if (form->perform(CM_DIALOGCHAR, static_cast<std::intptr_t>(text[0]), shift) || gone()) {
        consumed = true;
        return;
      }
    }
    Message m{WM_KEYDOWN, key, 0, 0};
    focus->dispatch(m);
    bool native = passToNative;
    if (m.wParam == 0 || gone()) {
      consumed = true;
      return;
    }
    if (app.data().suppressChar) {
      app.data().suppressChar = false;
      consumed = true;
      return;
    }
    // The menu key and Shift+F10 ask the focused control for its context menu, as a right click does; the
    // message carries no point (the control places the menu).
    const ShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
    if ((key == VK_APPS && !(mods & (ssCtrl | ssAlt))) || (key == VK_F10 && mods == ssShift)) {
      focus->perform(WM_CONTEXTMENU, focusHandle, makeLParam(-1, -1));
      consumed = true;
      return;
    }
    if (std::uint32_t clip = native ? clipboardEditMessage(key, shift) : 0) {
      // The native editor would paste or cut by itself: the control hears of it first, as a message it may refuse
      // or act on (a data-aware edit starts the edit); only a control with no handler leaves it to the editor.
      passToNative = false;
      Message cm{clip, 0, 0, 0};
      focus->dispatch(cm);
      consumed = !passToNative || gone();
      return;
    }
    consumed = typeChars(focus, form, text, native);
  });
  return consumed;
}

// The characters of a key, each offered to a previewing form first, then to the focused control; true when
// none is left for a native editor to type. A character a handler changed is typed here, once: the native editor
// would type the key's own character, and a control that typed the change itself answers 0.
bool Bridge::typeChars(WinControl* focus, Form* form, const std::u32string& text, bool native) {
  std::intptr_t focusHandle = focus->data().handle;
  bool asBrought = true;
  std::u32string left;
  for (char32_t ch0 : text) {
    if (ch0 < 0x20 && ch0 != '\r' && ch0 != '\b' && ch0 != 0x1B && ch0 != '\t') continue;
    char32_t ch = ch0;
    KeyEventScope charEvent;
    if (form && form != focus && form->keyPreview()) {
      form->keyPress(ch);
      if (ch == 0 || !inputGoesOn() || !liveControl(focusHandle)) return true;
    }
    passToNative = false;
    Message cm{WM_CHAR, static_cast<std::intptr_t>(ch), 0, 0};
    focus->dispatch(cm);
    if (!inputGoesOn() || !liveControl(focusHandle)) return true;
    const auto out = static_cast<char32_t>(cm.wParam);
    if (out != ch0 || !passToNative) asBrought = false;
    if (out != 0 && passToNative) left.push_back(out);
  }
  if (native && asBrought) return false;
  if (native && !left.empty()) typeNatively(focus, left);
  return true;
}

namespace {
// The key event the kernel sends a native editor to type a changed character: it goes straight to the editor.
const QEvent* kernelTypedKey = nullptr;
}  // namespace

void Bridge::typeNatively(WinControl* focus, const std::u32string& chars) {
  QWidget* w = focus->data().widget.data();
  if (!w) return;
  QKeyEvent ev(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
               QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size())));
  const QEvent* outer = kernelTypedKey;
  kernelTypedKey = &ev;
  QApplication::sendEvent(w, &ev);
  kernelTypedKey = outer;
}

namespace {
// The toolkit's key code for a virtual key (a typed character without a key of its own uses its upper case).
int qtKeyFromVk(int vk, char32_t ch) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
  switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_APPS: return Qt::Key_Menu;
    default: break;
  }
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  return Qt::Key_unknown;
}

Qt::KeyboardModifiers qtModifiers(ShiftState s) {
  Qt::KeyboardModifiers m;
  if (s & ssShift) m |= Qt::ShiftModifier;
  if (s & ssCtrl) m |= Qt::ControlModifier;
  if (s & ssAlt) m |= Qt::AltModifier;
  return m;
}
}  // namespace

void sendKeyInput(WinControl& c, int vk, ShiftState shift, const std::u32string& text, bool down) {
  if (c.data().native && c.data().widget) {
    // A native editor gets a real key event: the bridge routes it through the control first, as typed keys.
    QString t = QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
    QKeyEvent ev(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKeyFromVk(vk, text.empty() ? 0 : text[0]),
                 qtModifiers(shift), t);
    QApplication::sendEvent(c.data().widget.data(), &ev);
    forgetRoutedKey(&ev);
    return;
  }
  Bridge::keyInput(&c, vk, shift, text, down);
}

void sendKeyMessage(WinControl& c, std::uint32_t msg, std::intptr_t wParam) {
  if (msg == WM_CHAR) {
    char32_t ch = static_cast<char32_t>(wParam);
    int vk = 0;
    ShiftState s = 0;
    if (ch >= 'a' && ch <= 'z') vk = 'A' + static_cast<int>(ch - 'a');
    else if (ch >= 'A' && ch <= 'Z') {
      vk = static_cast<int>(ch);
      s = ssShift;
    } else if (ch >= '0' && ch <= '9') vk = static_cast<int>(ch);
    else if (ch == ' ') vk = VK_SPACE;
    else if (ch == '\r') vk = VK_RETURN;
    else if (ch == '\b') vk = VK_BACK;
    else if (ch == 0x1B) vk = VK_ESCAPE;
    // Other printable characters come with the key that types them, as the toolkit reports it.
    else if (ch > ' ' && ch < 0x7F) vk = vkFromQt(qtKeyFromVk(0, ch), {});
    std::intptr_t h = c.handle();
    sendKeyInput(c, vk, s, std::u32string(1, ch), true);
    if (WinControl* live = findControl(h)) sendKeyInput(*live, vk, s, {}, false);
    return;
  }
  if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
    sendKeyInput(c, static_cast<int>(wParam), 0, {}, msg == WM_KEYDOWN);
    return;
  }
  c.perform(msg, wParam, 0);
}

// ---- focus and activation ------------------------------------------------------------------------

ControlRef<WinControl> Bridge::keptFocus;

bool Bridge::keepsFocusFrom(Control* c) {
  WinControl* kept = keptFocus;
  if (!kept) return false;
  if (focused() != kept) {
    keptFocus = nullptr;
    return false;
  }
  return topForm(c) != topForm(kept);
}

void Bridge::returnKeptActivation() {
  // The gesture may end (its release) before the call runs: the control is the one that kept the focus now.
  postQueuedCall([keeping = ControlRef<WinControl>(keptFocus)] {
    WinControl* kept = keeping;
    Form* f = kept ? topForm(kept) : nullptr;
    if (!f || !f->visible() || focused() != kept) return;
    QWidget* w = f->data().widget.data();
    if (w && w->isWindow()) {
      w->raise();
      keepTopmostAbove(w);
      if (!w->isActiveWindow()) w->activateWindow();
    }
    activateForm(f, WA_ACTIVE);
  });
}

void Bridge::changeFocus(WinControl* to) {
  auto& ad = Application::instance().data();
  WinControl* old = focused();
  if (old == to) {
    if (to && to->data().widget && !to->data().widget->hasFocus()) to->data().widget->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A control left for another window that takes the focus back on the way (its exit refused) keeps it for the rest
  // of the gesture, and its window the activation.
  struct RefusalCheck {
    ControlRef<WinControl> leaving;
    const Form* toWindow;
    ~RefusalCheck() {
      WinControl* l = leaving;
      if (!l || focused() != l || topForm(l) == toWindow) return;
      keptFocus = l;
      returnKeptActivation();
    }
  } refusal{old, to ? topForm(to) : nullptr};
  ad.focus = to;
  std::intptr_t toHandle = to ? to->data().handle : 0;
  // Common ancestor of the two chains.
  std::vector<WinControl*> oldChain, newChain;
  for (WinControl* c = old; c; c = c->parent()) oldChain.push_back(c);
  for (WinControl* c = to; c; c = c->parent()) newChain.push_back(c);
  WinControl* common = nullptr;
  for (WinControl* c : newChain)
    if (std::find(oldChain.begin(), oldChain.end(), c) != oldChain.end()) {
      common = c;
      break;
    }
  // OnExit or OnEnter may free the control taking the focus, or its form: the focus change ends there.
  InputDelivery delivery(to);
  auto gone = [&] { return !delivery.goesOn() || !liveControl(toHandle); };
  const std::intptr_t oldHandle = old ? old->data().handle : 0;
  if (old) {
    std::intptr_t oh = oldHandle;
    for (WinControl* c : oldChain) {
      if (c == common) break;
      if (!liveControl(oh)) break;
      c->perform(CM_EXIT);
    }
    if (liveControl(oh)) old->perform(WM_KILLFOCUS, toHandle);
  }
  if (!to || gone()) return;
  to->perform(WM_SETFOCUS, old && liveControl(oldHandle) ? oldHandle : 0);
  if (gone()) return;
  std::vector<WinControl*> enter;
  for (WinControl* c : newChain) {
    if (c == common) break;
    enter.push_back(c);
  }
  for (auto it = enter.rbegin(); it != enter.rend(); ++it) {
    if (gone()) return;
    (*it)->perform(CM_ENTER);
  }
  if (gone()) return;
  if (Form* f = to->parentForm()) {
    if (f != to) f->activeControl_ = to;
  }
  if (to->data().widget && !to->data().widget->hasFocus()) to->data().widget->setFocus(Qt::OtherFocusReason);
}

void Bridge::deactivateForm(Form* f) {
  f->perform(WM_ACTIVATE, WA_INACTIVE, 0);
  f->perform(WM_NCACTIVATE, 0, 0);
  f->perform(CM_DEACTIVATE);
}

// A window made not to take the activation (a drop-down, a tooltip-like strip) never becomes the active form, whoever
// asks: the form that had the keyboard keeps it while the window is shown, clicked or raised.
bool Bridge::refusesActivation(Form* f) {
  if (!f || f->parent_) return false;
  CreateParams p;
  f->createParams(p);
  return (p.exStyle & WS_EX_NOACTIVATE) != 0;
}

// The open modal form the user must answer: the one activated last that nothing blocks.
Form* Bridge::openModalForm() {
  if (!Application::exists()) return nullptr;
  for (Form* f : Application::instance().data().zOrder)
    if (liveControl(f->data().handle) && (f->formState() & fsModal) && f->visible() && !f->inputBlocked()) return f;
  for (Form* f : screen().forms())
    if ((f->formState() & fsModal) && f->visible() && !f->inputBlocked()) return f;
  return nullptr;
}

// The window system gave the activation to a window an open modal form blocks (a click on it, a window manager's
// choice): as the platform does, the activation goes back, raised, to the window over the modal form that had it,
// else to the modal form, so that the modal form stays in sight and the keys go on where the user typed them.
void Bridge::returnActivationToModal() {
  postQueuedCall([] {
    Form* modal = openModalForm();
    Form* to = modal ? activeOverModal(modal) : nullptr;
    if (modal) keepModalOnTop(modal, to);
    // A toolkit dialog over them keeps the activation (raised again by the restacking).
    if (raiseToolkitModal() || !to) return;
    QWidget* tw = to->data().widget.data();
    if (!tw || !tw->isVisible()) return;
    if (!tw->isActiveWindow()) tw->activateWindow();
    activateForm(to, WA_ACTIVE);
  });
}

// The window shown over the open modal form that has the activation; else the modal form.
Form* Bridge::activeOverModal(Form* modal) {
  Form* active = Application::instance().data().activeForm;
  if (active && active != modal && liveControl(active->data().handle) && active->visible() &&
      !active->inputBlocked() && !active->parent() && !refusesActivation(active))
    return active;
  return modal;
}

// A press on a window that never takes the activation (a shield under a balloon) leaves the open modal form above
// it, though the window manager raises what is clicked; a window kept on top (a drop-down) stays where it is.
void Bridge::keepModalAbovePressed(Form* pressed) {
  if (!pressed || !refusesActivation(pressed)) return;
  QWidget* pw = pressed->data().widget.data();
  if (!pw || (pw->windowFlags() & Qt::WindowStaysOnTopHint)) return;
  if (!openModalForm() && !QApplication::activeModalWidget()) return;
  postQueuedCall([] {
    if (Form* modal = openModalForm()) keepModalOnTop(modal, activeOverModal(modal));
    else raiseToolkitModal();
  });
}

void Bridge::keepModalOnTop(Form* modal, Form* activeOverModal) {
  QWidget* mw = modal ? modal->data().widget.data() : nullptr;
  if (!mw || !mw->isVisible()) return;
  // The modal forms it was opened from stay over what they block too, each over the one it came from: the chain
  // goes up as it was opened, the form opened first lowest.
  const std::vector<Form*> z = Application::instance().data().zOrder;
  for (auto it = z.rbegin(); it != z.rend(); ++it) {
    Form* f = *it;
    if (f == modal || !(f->formState() & fsModal) || !liveControl(f->data().handle) || !f->visible() || f->parent())
      continue;
    if (QWidget* w = f->data().widget.data(); w && w->isWindow() && w->isVisible()) w->raise();
  }
  mw->raise();
  // The windows the modal form leaves unblocked were shown over it: they go back over it, the ones activated
  // last nearest the top.
  for (auto it = z.rbegin(); it != z.rend(); ++it) {
    Form* f = *it;
    if (f == modal || f == activeOverModal || !liveControl(f->data().handle) || !f->visible() || f->parent() ||
        f->inputBlocked())
      continue;
    if (QWidget* w = f->data().widget.data(); w && w->isWindow() && w->isVisible()) w->raise();
  }
  QWidget* top = mw;
  if (activeOverModal && activeOverModal != modal)
    if (QWidget* w = activeOverModal->data().widget.data(); w && w->isWindow() && w->isVisible()) top = w, w->raise();
  keepTopmostAbove(top);
  raiseToolkitModal();
}

// A toolkit dialog the program opened (a file dialog) is modal for every window of ours: it goes back on top.
bool Bridge::raiseToolkitModal() {
  QWidget* dlg = QApplication::activeModalWidget();
  if (!dlg || !dlg->isVisible()) return false;
  for (Form* f : shownTopForms())
    if (f->data().widget.data() == dlg) return false;
  dlg->raise();
  if (!dlg->isActiveWindow()) dlg->activateWindow();
  return true;
}

std::vector<Form*> Bridge::shownTopForms() {
  std::vector<Form*> out = screen().forms();
  for (const auto& [h, c] : handles()) {
    auto* f = dynamic_cast<Form*>(c);
    if (f && !f->parent_ && f->visible() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  }
  return out;
}

void Bridge::activateForm(Form* f, int how) {
  if (refusesActivation(f)) return;
  auto& ad = Application::instance().data();
  Form* old = ad.activeForm;
  if (old && !liveControl(old->data().handle)) old = nullptr;
  if (old == f) return;
  // What held the mouse for the window that had the activation lets it go.
  endMouseHolds();
  ad.activeForm = f;
  auto& z = ad.zOrder;
  z.erase(std::remove(z.begin(), z.end(), f), z.end());
  if (f) z.insert(z.begin(), f);
  if (old) deactivateForm(old);
  for (auto& [id, hook] : std::map<int, Application::ActivationHook>(ad.activationHooks)) hook();
  if (!f) return;
  std::intptr_t fh = f->data().handle;
  f->perform(WM_NCACTIVATE, 1, 0);
  f->perform(WM_ACTIVATE, how, old ? old->data().handle : 0);
  if (!liveControl(fh)) return;
  f->perform(CM_ACTIVATE);
  if (!liveControl(fh) || !f->visible()) return;
  WinControl* target = f->activeControl_;
  if (target && !target->canFocus()) target = nullptr;
  if (!target) target = f->findNextControl(nullptr, true, true, false);
  if (target) changeFocus(target);
  else if (WinControl* cur = focused(); cur && cur->parentForm() != f) changeFocus(nullptr);
  if (QWidget* w = f->data().widget.data(); w && w->isWindow() && w->isVisible() && !w->isActiveWindow())
    w->activateWindow();
}

// ---- mouse ---------------------------------------------------------------------------------------

namespace {
enum MouseKind { mkMove, mkPress, mkRelease, mkDouble };

std::uint32_t clientMsg(int kind, MouseButton b) {
  static const std::uint32_t down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const std::uint32_t up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const std::uint32_t dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  switch (kind) {
    case mkPress: return down[b];
    case mkRelease: return up[b];
    case mkDouble: return dbl[b];
    default: return WM_MOUSEMOVE;
  }
}
std::uint32_t ncMsg(int kind, MouseButton b) {
  switch (kind) {
    case mkPress: return b == mbLeft ? WM_NCLBUTTONDOWN : b == mbRight ? WM_NCRBUTTONDOWN : WM_NCMBUTTONDOWN;
    case mkRelease: return b == mbLeft ? WM_NCLBUTTONUP : b == mbRight ? WM_NCRBUTTONUP : WM_NCMBUTTONUP;
    case mkDouble: return b == mbLeft ? WM_NCLBUTTONDBLCLK : WM_NCRBUTTONDBLCLK;
    default: return WM_NCMOUSEMOVE;
  }
}
std::intptr_t mkFlags(ShiftState s) {
  std::intptr_t k = 0;
  if (s & ssLeft) k |= MK_LBUTTON;
  if (s & ssRight) k |= MK_RBUTTON;
  if (s & ssMiddle) k |= MK_MBUTTON;
  if (s & ssShift) k |= MK_SHIFT;
  if (s & ssCtrl) k |= MK_CONTROL;
  return k;
}
}  // namespace

bool Bridge::routeMouse(WinControl* c, QMouseEvent* me) {
  int kind = mkMove;
  switch (me->type()) {
    case QEvent::MouseButtonPress: kind = mkPress; break;
    case QEvent::MouseButtonRelease: kind = mkRelease; break;
    case QEvent::MouseButtonDblClick: kind = mkDouble; break;
    default: kind = mkMove; break;
  }
  MouseButton b = me->button() == Qt::RightButton ? mbRight : me->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
  if (kind != mkMove && me->button() != Qt::LeftButton && me->button() != Qt::RightButton &&
      me->button() != Qt::MiddleButton)
    return false;
  QPoint g = me->globalPosition().toPoint();
  return mouseInput(c, kind, b, {g.x(), g.y()}, shiftFrom(me->modifiers(), me->buttons()));
}

InputState& inputState() {
  static InputState state;
  return state;
}
Point cursorPos() { return inputState().cursorPos; }
bool primaryButtonDown() {
  const InputState& s = inputState();
  return s.buttonDown[s.swappedButtons ? mbRight : mbLeft];
}
bool shiftKeyDown() { return (inputState().shift & ssShift) != 0; }

// ---- drag and drop between controls -------------------------------------------------------------

namespace {
struct DragInfo {
  ControlRef<Control> source;
  Point start{};
  int threshold = 5;
  bool started = false;
  ControlRef<Control> target;
  bool accepted = false;
};
DragInfo g_drag;

void dragMoveTo(Point sp) {
  DragInfo& d = g_drag;
  Control* t = findDragTarget(sp);
  DragState state = dsDragMove;
  if (t != d.target) {
    if (d.target) {
      Point lp = d.target->screenToClient(sp);
      bool ignored = false;
      d.target->dragOver(d.source, lp.x, lp.y, dsDragLeave, ignored);
    }
    d.target = t;
    d.accepted = false;
    state = dsDragEnter;
  }
  if (!t) return;
  Point cp = t->screenToClient(sp);
  bool accept = false;
  t->dragOver(d.source, cp.x, cp.y, state, accept);
  d.accepted = accept;
}

void finishDrag(bool drop, Point sp) {
  DragInfo d = g_drag;
  g_drag = {};
  if (!d.source) return;
  Control* target = drop && d.started && d.accepted ? d.target : nullptr;
  Point cp = target ? target->screenToClient(sp) : d.source->screenToClient(sp);
  if (target) target->dragDrop(d.source, cp.x, cp.y);
  d.source->doEndDrag(target, cp.x, cp.y);
}
}  // namespace

Control* findDragTarget(Point sp) {
  for (Form* f : Screen::instance().forms()) {
    if (!f->visible()) continue;
    Point cp = f->screenToClient(sp);
    if (!f->clientRect().contains(cp)) continue;
    Control* c = f;
    for (;;) {
      auto* w = dynamic_cast<WinControl*>(c);
      Control* child = w ? w->controlAtPos(cp, false, true) : nullptr;
      if (!child) break;
      cp = {cp.x - child->left(), cp.y - child->top()};
      c = child;
    }
    return c;
  }
  return nullptr;
}

void Control::beginDrag(bool immediate, int threshold) {
  g_drag = {};
  g_drag.source = this;
  g_drag.start = cursorPos();
  g_drag.threshold = threshold < 0 ? 5 : threshold;
  if (immediate) {
    g_drag.started = true;
    doStartDrag();
  }
}

void Control::endDrag(bool drop) {
  if (g_drag.source == this) finishDrag(drop, cursorPos());
}

bool Control::dragging() const { return g_drag.source == this && g_drag.started; }

void Control::dragOver(Control* source, int x, int y, DragState state, bool& accept) {
  accept = static_cast<bool>(onDragOver);
  onDragOver(this, source, x, y, state, accept);
}

bool Bridge::dragInput(int kind, MouseButton b, Point sp) {
  DragInfo& d = g_drag;
  if (!d.source) return false;
  if (kind == mkMove) {
    if (!d.started) {
      if (std::abs(sp.x - d.start.x) < d.threshold && std::abs(sp.y - d.start.y) < d.threshold) return false;
      d.started = true;
      d.source->doStartDrag();
      if (!g_drag.source) return true;
    }
    dragMoveTo(sp);
    return true;
  }
  if (kind == mkRelease && b == mbLeft) {
    if (!d.started) {
      // Released before the drag began: an ordinary click.
      g_drag = {};
      return false;
    }
    if (autoCapture) capture = nullptr;
    finishDrag(true, sp);
    return true;
  }
  return false;
}

// ---- moving a window by its caption ----------------------------------------------------------------

namespace {
struct CaptionPress {
  std::intptr_t handle = 0;
  Point start{};
  Point windowAt{};
};
CaptionPress g_caption;
}  // namespace

void Bridge::beginCaptionPress(Form* f, Point sp) {
  g_caption = {};
  if (!f || f->parent()) return;
  g_caption.handle = f->handle();
  g_caption.start = sp;
  g_caption.windowAt = {f->left(), f->top()};
}

void Bridge::endCaptionPress() { g_caption = {}; }

bool Bridge::captionPressInput(int kind, MouseButton b, Point sp) {
  if (!g_caption.handle) return false;
  if (kind != mkMove) {
    // A release, or a press that makes a double click, goes its own way; the window stays where it is.
    if (b == mbLeft) endCaptionPress();
    return false;
  }
  auto* f = dynamic_cast<Form*>(liveControl(g_caption.handle));
  if (!f || !f->showing()) {
    endCaptionPress();
    return false;
  }
  const int dx = sp.x - g_caption.start.x, dy = sp.y - g_caption.start.y;
  const int distance = QGuiApplication::styleHints() ? QGuiApplication::styleHints()->startDragDistance() : 4;
  if (std::abs(dx) < distance && std::abs(dy) < distance) return true;
  const CaptionPress pressed = g_caption;
  endCaptionPress();
  // The window manager moves the window from where the pointer is now: first the window goes the way the pointer
  // went since the press, so the window keeps the place under the pointer it was pressed at; the manager is then
  // told the pointer's true place, which the window's new place does not shift.
  if (f->windowState() == wsNormal)
    f->setBounds(pressed.windowAt.x + dx, pressed.windowAt.y + dy, f->width(), f->height());
  Application::instance().data().systemRequests.push_back({Form::SystemRequest::Move, HTCAPTION});
  QWidget* w = f->data().widget.data();
  if (QWindow* win = w ? w->windowHandle() : nullptr; win && !startManagerMove(win, sp)) win->startSystemMove();
  return true;
}

// ---- moving and sizing a child control by its non-client answer ------------------------------------

namespace {
struct ChildTracking {
  std::intptr_t handle = 0;
  int hit = HTNOWHERE;
  Point start{};
  Rect bounds{};
  QPointer<QWidget> grabber;
};
ChildTracking g_track;

// The bounds a move or size by (dx, dy) gives, kept inside the parent's client area (W x H); a size never goes
// below one pixel and the dragged edge stops at the parent's edge.
Rect trackedBounds(const ChildTracking& t, int dx, int dy, int W, int H) {
  Rect r = t.bounds;
  if (t.hit == HTCAPTION) {
    const int w = r.width(), h = r.height();
    const int l = std::max(0, std::min(r.left + dx, W - w));
    const int tp = std::max(0, std::min(r.top + dy, H - h));
    return Rect(l, tp, l + w, tp + h);
  }
  const bool left = t.hit == HTLEFT || t.hit == HTTOPLEFT || t.hit == HTBOTTOMLEFT;
  const bool right = t.hit == HTRIGHT || t.hit == HTTOPRIGHT || t.hit == HTBOTTOMRIGHT;
  const bool top = t.hit == HTTOP || t.hit == HTTOPLEFT || t.hit == HTTOPRIGHT;
  const bool bottom = t.hit == HTBOTTOM || t.hit == HTBOTTOMLEFT || t.hit == HTBOTTOMRIGHT;
  if (left) r.left = std::max(std::min(r.left, 0), std::min(r.left + dx, r.right - 1));
  if (right) r.right = std::min(std::max(r.right, W), std::max(r.right + dx, r.left + 1));
  if (top) r.top = std::max(std::min(r.top, 0), std::min(r.top + dy, r.bottom - 1));
  if (bottom) r.bottom = std::min(std::max(r.bottom, H), std::max(r.bottom + dy, r.top + 1));
  return r;
}
}  // namespace

// The tracking holds the mouse for the tracked control's window: the pressed control may go (a selection handle
// rebuilt at the first step) and the rest of the drag, the release included, still comes here.
void Bridge::beginChildTracking(WinControl* c, int hit, Point sp) {
  endChildTracking();
  if (!c || !c->parent()) return;
  g_track.handle = c->handle();
  g_track.hit = hit;
  g_track.start = sp;
  g_track.bounds = c->boundsRect();
  if (Form* f = topForm(c))
    if (QWidget* w = f->data().widget.data(); w && w->isVisible()) {
      g_track.grabber = w;
      w->grabMouse();
    }
}

void Bridge::endChildTracking() {
  QPointer<QWidget> w = g_track.grabber;
  g_track = {};
  if (w && QWidget::mouseGrabber() == w.data()) w->releaseMouse();
}

bool Bridge::childTrackingInput(int kind, MouseButton b, Point sp) {
  if (!g_track.handle) return false;
  WinControl* c = liveControl(g_track.handle);
  if (!c || !c->parent() || !c->showing()) {
    endChildTracking();
    return false;
  }
  if (kind == mkMove) {
    const Rect pc = c->parent()->clientRect();
    const Rect r = trackedBounds(g_track, sp.x - g_track.start.x, sp.y - g_track.start.y, pc.width(), pc.height());
    c->setBounds(r.left, r.top, r.width(), r.height());
    return true;
  }
  if (kind == mkPress || kind == mkDouble) {
    // A press without the release of the last one (released outside our windows) starts afresh.
    endChildTracking();
    return false;
  }
  if (b == mbLeft) endChildTracking();
  return true;
}

void Bridge::endCapture() {
  Control* c = capture;
  if (!c) return;
  c->releaseCapture();
  capture = nullptr;
  autoCapture = false;
}

void Bridge::endMouseHolds() {
  endCaptionPress();
  endChildTracking();
  if (g_drag.source) finishDrag(false, cursorPos());
  endCapture();
}

// Every window above the pressed one hears of the press (WM_PARENTNOTIFY), nearest first, at the point in its own
// client coordinates: a form learns of each press on any of its controls.
void Bridge::notifyParentsOfPress(WinControl* pressed, std::uint32_t downMsg, Point sp) {
  std::vector<std::intptr_t> chain;
  for (WinControl* p = pressed->parent(); p; p = p->parent()) chain.push_back(p->handle());
  for (std::intptr_t h : chain) {
    WinControl* p = liveControl(h);
    if (!p) return;
    const Point cp = p->screenToClient(sp);
    p->perform(WM_PARENTNOTIFY, downMsg, makeLParam(cp.x, cp.y));
  }
}

bool Bridge::mouseInput(WinControl* c, int kind, MouseButton b, Point sp, ShiftState shift) {
  bool handled = true;
  InputState& input = inputState();
  input.cursorPos = sp;
  input.shift = shift & (ssShift | ssCtrl | ssAlt);
  if (kind == mkPress || kind == mkDouble) input.buttonDown[b] = true;
  else if (kind == mkRelease) input.buttonDown[b] = false;
  const std::intptr_t pressFocusAsked = kind == mkPress || kind == mkDouble ? std::exchange(focusAskedByPress, 0) : 0;
  // The press of a gesture whose focus change was refused goes no further in another window, nor its release.
  if (kind != mkMove && keepsFocusFrom(c)) {
    if (kind == mkRelease) keptFocus = nullptr;
    return true;
  }
  if (kind == mkRelease) keptFocus = nullptr;
  guarded([&] {
    // A handler on the press's road (the activation, the window's press notice, the control's own) may free the
    // control or its form: the press goes no further then.
    InputDelivery delivery(c);
    for (auto& [id, hook] : std::map<int, Application::MouseHook>(Application::instance().data().mouseHooks)) hook();
    if (!delivery.goesOn()) return;
    currentShift = shift;
    NativePassScope pass;
    lastMouse = sp;
    const std::uint32_t cmsg = clientMsg(kind, b);
    if (kind != mkMove) {
      stopQtTimer(hintTimer);
      hintTimer = 0;
      Application::instance().cancelHint();
    }
    const std::intptr_t screenL = makeLParam(sp.x, sp.y);

    // What the left button holds (an automatic capture, a child's tracking, a drag) ends where the event shows the
    // button up, or pressed anew: its release went where the kernel never saw it (a toolkit popup took it).
    const bool leftReleased =
        kind == mkMove ? !(shift & ssLeft) : (kind == mkPress || kind == mkDouble) && b == mbLeft;
    if (leftReleased) {
      endCaptionPress();
      if (capture && autoCapture) endCapture();
      if (g_track.handle) endChildTracking();
      if (g_drag.source) finishDrag(false, sp);
    }

    Form* top = topForm(c);
    // A window an open modal form blocks gets nothing, whatever held the mouse for it; the modal form stays above.
    auto windowBlocked = [](Control* k) {
      Form* f = k ? topForm(k) : nullptr;
      return f && f->inputBlocked();
    };
    // Blocked or disabled windows still hear about the click (a right click answers a message box).
    auto refuseClick = [&] {
      WinControl* target = top ? static_cast<WinControl*>(top) : c;
      target->perform(WM_SETCURSOR, target->handle(), makeLParam(HTERROR, static_cast<int>(cmsg)));
      handled = true;
    };
    const WinControl* tracked = g_track.handle ? liveControl(g_track.handle) : nullptr;
    if (windowBlocked(c) || windowBlocked(capture) || windowBlocked(const_cast<WinControl*>(tracked))) {
      endMouseHolds();
      refuseClick();
      if (kind == mkPress || kind == mkDouble) returnActivationToModal();
      return;
    }

    if (dragInput(kind, b, sp)) return;
    if (childTrackingInput(kind, b, sp)) return;
    if (captionPressInput(kind, b, sp)) return;

    // A capture held by a control hidden since lets the mouse go.
    if (capture && !capture->showing()) endCapture();
    if (capture) {
      Control* t = capture;
      ControlWatch held(t);
      delivery.retarget(t);
      Point cp = t->screenToClient(sp);
      t->perform(kind == mkDouble ? clientMsg(mkPress, b) : cmsg, mkFlags(shift), makeLParam(cp.x, cp.y));
      handled = !passToNative;
      if (held.alive() && kind == mkRelease && autoCapture && capture == t && b == mbLeft) endCapture();
      return;
    }

    if (c->inputBlocked()) return refuseClick();

    WinControl* target = c;
    std::intptr_t targetHandle = target->handle();
    int hit = static_cast<int>(target->perform(WM_NCHITTEST, 0, screenL));
    while (hit == HTTRANSPARENT && target->parent()) {
      target = target->parent();
      targetHandle = target->handle();
      hit = static_cast<int>(target->perform(WM_NCHITTEST, 0, screenL));
    }
    delivery.retarget(target);
    auto gone = [&] { return !delivery.goesOn() || !liveControl(targetHandle); };
    if (gone()) return;
    // A press activates its window before the window hears of it, as on the platform: a window that reads its
    // presses only while active takes the very click that activates it.
    if ((kind == mkPress || kind == mkDouble) && top && Application::instance().data().activeForm != top &&
        top->visible())
      activateForm(top, WA_CLICKACTIVE);
    if (kind == mkPress || kind == mkDouble) keepModalAbovePressed(top);
    if (gone()) return;
    if (kind == mkPress || kind == mkDouble) {
      notifyParentsOfPress(target, clientMsg(mkPress, b), sp);
      if (gone()) return;
    }
    target->perform(WM_SETCURSOR, targetHandle, makeLParam(hit, static_cast<int>(cmsg)));
    if (gone()) return;

    if (hit == HTCLIENT) {
      Point cp = target->screenToClient(sp);
      Control* tc = target;
      if (Control* g = target->controlAtPos(cp, false, false)) {
        tc = g;
        cp = {cp.x - g->left(), cp.y - g->top()};
      }
      auto& d = target->data();
      if (kind == mkMove && d.mouseOver != tc) {
        if (d.mouseOver) d.mouseOver->perform(CM_MOUSELEAVE);
        d.mouseOver = tc;
        tc->perform(CM_MOUSEENTER);
        if (gone()) return;
      }
      if (kind == mkMove && hintControl != tc) {
        // The hint of the control under the mouse shows after the hint pause.
        stopQtTimer(hintTimer);
        hintTimer = 0;
        Application::instance().cancelHint();
        hintControl = tc;
        if (tc->effectiveShowHint() && !tc->hint().empty()) {
          hintTimer = startCallbackTimer(Application::instance().hintPause(), [] {
            stopQtTimer(hintTimer);
            hintTimer = 0;
            if (hintControl) Application::instance().activateHint(hintControl, lastMouse);
          });
        }
      }
      const bool focusAsked = (kind == mkPress || kind == mkDouble) && pressFocusAsked == targetHandle;
      if ((kind == mkPress || kind == mkDouble) && tc == target && d.native && d.widget &&
          (d.widget->focusPolicy() & Qt::ClickFocus) && focused() != target && target->canFocus() && !focusAsked) {
        // A native editor (an edit, a grid's cell editor, a combo box) takes the focus when pressed, before it
        // sees the press, whether the press came from the window system or was sent to it.
        changeFocus(target);
        if (gone()) return;
      }
      std::uint32_t msg = cmsg;
      if (kind == mkDouble && !(tc->controlStyle() & csDoubleClicks)) msg = clientMsg(mkPress, b);
      delivery.retarget(tc);
      tc->perform(msg, mkFlags(shift), makeLParam(cp.x, cp.y));
      handled = !passToNative;
      if (gone()) return;
      if ((kind == mkPress || kind == mkDouble) && b == mbLeft && (tc->controlStyle() & csCaptureMouse) && !capture &&
          tc->showing() && !windowBlocked(tc)) {
        capture = tc;
        autoCapture = true;
      }
      if (kind == mkRelease && b == mbRight) {
        tc->perform(WM_CONTEXTMENU, targetHandle, screenL);
      }
      return;
    }
    if (hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) return;  // press dropped
    target->perform(ncMsg(kind, b), hit, screenL);
  });
  return handled;
}

// ---- event entry ---------------------------------------------------------------------------------

namespace {
// Whether the control's native editor changes its text by itself on a middle-button release (it pastes the
// window system's selection) or a drop: an editable text editor.
bool editsOnItsOwn(WinControl* c, bool middleRelease) {
  QWidget* w = c->data().native ? c->data().widget.data() : nullptr;
  if (!w) return false;
  if (middleRelease && (!QGuiApplication::clipboard() || !QGuiApplication::clipboard()->supportsSelection()))
    return false;
  if (auto* le = qobject_cast<QLineEdit*>(w)) return !le->isReadOnly();
  if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return !pe->isReadOnly();
  if (auto* te = qobject_cast<QTextEdit*>(w)) return !te->isReadOnly();
  if (auto* cb = qobject_cast<QComboBox*>(w)) return cb->isEditable() && cb->lineEdit() && !cb->lineEdit()->isReadOnly();
  return false;
}
}  // namespace

bool Bridge::nativePasteAllowed(WinControl* c) {
  bool allowed = false;
  guarded([&] {
    NativePassScope pass;
    const std::intptr_t h = c->data().handle;
    c->perform(WM_PASTE, 0, nativeEditorPaste);
    allowed = passToNative && liveControl(h);
  });
  return allowed;
}

bool Bridge::event(WinControl* c, QWidget* w, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return routeMouse(c, static_cast<QMouseEvent*>(e));
    case QEvent::MouseButtonRelease: {
      // A middle release the control leaves to its native editor pastes there: the control hears of it first, as
      // of a paste by keys, and may refuse it or start the edit it makes.
      auto* me = static_cast<QMouseEvent*>(e);
      const std::intptr_t h = c->data().handle;
      const bool handled = routeMouse(c, me);
      if (handled || me->button() != Qt::MiddleButton || !liveControl(h) || !editsOnItsOwn(c, true)) return handled;
      return !nativePasteAllowed(c);
    }
    case QEvent::Drop:
      // A drop inserts text as a paste does.
      if (editsOnItsOwn(c, false) && !nativePasteAllowed(c)) {
        e->ignore();
        return true;
      }
      return false;
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(e);
      bool handled = true;
      guarded([&] {
        currentShift = shiftFrom(we->modifiers(), we->buttons());
        NativePassScope pass;
        QPoint g = we->globalPosition().toPoint();
        int delta = we->angleDelta().y();
        c->perform(WM_MOUSEWHEEL, makeWParam(static_cast<int>(mkFlags(currentShift)), delta), makeLParam(g.x(), g.y()));
        handled = !passToNative;
      });
      return handled;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (e == kernelTypedKey) return false;
      auto* ke = static_cast<QKeyEvent*>(e);
      if (routedAgain(ke, w)) return true;
      WinControl* target = focused();
      if (target && target->data().widget == w) rememberRoutedKey(ke, w);
      if (!target || target->data().widget != w) target = c;
      std::u32string text;
      if (e->type() == QEvent::KeyPress)
        for (char32_t ch : ke->text().toUcs4()) text.push_back(ch);
      int vk = vkFromQt(ke->key(), ke->text());
      if (c->inputBlocked()) return true;
      return keyInput(target, vk, shiftFrom(ke->modifiers()), text, e->type() == QEvent::KeyPress);
    }
    case QEvent::ShortcutOverride:
      return false;
    case QEvent::FocusIn: {
      const std::intptr_t h = c->data().handle;
      if (focused() != c && keepsFocusFrom(c)) {
        // The toolkit gives the focus to the window it activates: the control that kept it has it again.
        if (QWidget* kw = keptFocus->data().widget.data()) kw->setFocus(Qt::OtherFocusReason);
        return false;
      }
      if (focused() != c && c->canFocus()) guarded([&] { changeFocus(c); });
      // Set after the change: a refusal gives the focus back on the way, through a focus-in of its own.
      if (static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason) focusAskedByPress = h;
      return false;
    }
    case QEvent::Leave: {
      auto& d = c->data();
      if (d.mouseOver) {
        Control* o = d.mouseOver;
        d.mouseOver = nullptr;
        guarded([&] { o->perform(CM_MOUSELEAVE); });
      }
      if (Application::exists()) Application::instance().cancelHint();
      return false;
    }
    case QEvent::Move:
    case QEvent::Resize:
      if (!w->isWindow()) return false;
      syncGeometryFromWidget(c);
      if (e->type() == QEvent::Resize) forgetOpaqueChildren(w);
      return false;
    case QEvent::Close:
      if (auto* f = dynamic_cast<Form*>(c); f && w->isWindow()) {
        e->ignore();
        // A window an open modal form (a message box among them) blocks takes no close request from the window
        // manager, a taskbar's Close: its close query and the end of the program would pass over what the user typed
        // in the modal form. The request is refused and the modal form brought back to the user, as after a click
        // on the blocked window.
        if (e->spontaneous() && f->inputBlocked()) {
          returnActivationToModal();
          return true;
        }
        guarded([&] { f->perform(WM_SYSCOMMAND, SC_CLOSE, 0); });
        return true;
      }
      return false;
    case QEvent::WindowActivate:
      if (auto* f = dynamic_cast<Form*>(c); f && w->isWindow() && f->visible()) {
        if (f->windowState_ == wsMinimized) {
          // Only a shown window takes the activation: the manager brought it back (from a taskbar) though the
          // toolkit may not have heard of it.
          const Qt::WindowStates back = w->windowState() & ~Qt::WindowMinimized;
          f->windowState_ = (back & Qt::WindowMaximized) ? wsMaximized : wsNormal;
          if (w->windowState() != back) w->setWindowState(back);
        }
        QWidget* toolkitModal = QApplication::activeModalWidget();
        if (toolkitModal && toolkitModal != w && !w->isAncestorOf(toolkitModal)) returnActivationToModal();
        else if (keepsFocusFrom(f)) returnKeptActivation();
        else if (!f->inputBlocked()) guarded([&] {
          activateForm(f, WA_ACTIVE);
          settleTopLevel(f);
        });
        else returnActivationToModal();
      }
      return false;
    case QEvent::WindowStateChange:
      if (auto* f = dynamic_cast<Form*>(c); f && w->isWindow()) {
        Qt::WindowStates s = w->windowState();
        f->windowState_ = (s & Qt::WindowMinimized) ? wsMinimized : (s & Qt::WindowMaximized) ? wsMaximized : wsNormal;
        // The manager changes a window's state on its own too (back from the taskbar).
        guarded([&] { settleTopLevel(f); });
      }
      return false;
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}

// ---- posted messages -----------------------------------------------------------------------------

namespace {
const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::User + 101);
const QEvent::Type kQueuedEvent = static_cast<QEvent::Type>(QEvent::User + 102);
const QEvent::Type kRawEvent = static_cast<QEvent::Type>(QEvent::User + 103);

class QueuedCall : public QEvent {
public:
  explicit QueuedCall(std::function<void()> f, QEvent::Type t = kQueuedEvent) : QEvent(t), fn(std::move(f)) {}
  std::function<void()> fn;
};

class Dispatcher : public QObject {
public:
  void customEvent(QEvent* e) override {
    if (e->type() == kPostedEvent) {
      if (!Application::exists()) return;
      auto& q = Application::instance().data().posted;
      if (q.empty()) return;
      auto p = q.front();
      q.pop_front();
      WinControl* c = liveControl(p.handle);
      if (!c) return;  // the target died: the message is dropped
      Bridge::guarded([&] { c->perform(p.m.msg, p.m.wParam, p.m.lParam); });
    } else if (e->type() == kQueuedEvent) {
      auto fn = std::move(static_cast<QueuedCall*>(e)->fn);
      Bridge::guarded([&] { fn(); });
    } else if (e->type() == kRawEvent) {
      auto fn = std::move(static_cast<QueuedCall*>(e)->fn);
      fn();
    }
  }
};

Dispatcher& dispatcher() {
  static Dispatcher* d = new Dispatcher;
  return *d;
}

// All control timers and Timer components tick through one object.
class TimerHub : public QObject {
public:
  struct Entry {
    std::intptr_t handle = 0;
    int id = 0;
    std::function<void()> tick;
  };
  std::unordered_map<int, Entry> entries;
  void timerEvent(QTimerEvent* e) override {
    auto it = entries.find(e->timerId());
    if (it == entries.end()) {
      killTimer(e->timerId());
      return;
    }
    Entry en = it->second;
    if (en.tick) {
      Bridge::guarded([&] { en.tick(); });
      return;
    }
    WinControl* c = liveControl(en.handle);
    if (!c) {
      killTimer(e->timerId());
      entries.erase(e->timerId());
      return;
    }
    Bridge::guarded([&] { c->perform(WM_TIMER, en.id, 0); });
  }
};

TimerHub& hub() {
  static TimerHub* h = new TimerHub;
  return *h;
}
}  // namespace

int startControlTimer(WinControl* c, int id, int ms) {
  int q = hub().startTimer(std::max(15, ms), Qt::PreciseTimer);
  hub().entries[q] = {c->data().handle, id, {}};
  return q;
}

int startCallbackTimer(int ms, std::function<void()> tick) {
  int q = hub().startTimer(std::max(15, ms), Qt::PreciseTimer);
  hub().entries[q] = {0, 0, std::move(tick)};
  return q;
}

void stopQtTimer(int q) {
  if (q <= 0) return;
  hub().killTimer(q);
  hub().entries.erase(q);
}

bool postMessage(std::intptr_t handle, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (!Application::exists() || !liveControl(handle)) return false;
  Application::instance().data().posted.push_back({handle, Message{msg, wParam, lParam, 0}});
  QCoreApplication::postEvent(&dispatcher(), new QEvent(kPostedEvent));
  return true;
}

bool postMessage(WinControl* target, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) {
  if (!target) return false;
  return postMessage(target->handle(), msg, wParam, lParam);
}

std::intptr_t sendMessage(std::intptr_t handle, std::uint32_t msg, std::intptr_t wParam, std::intptr_t lParam) {
  WinControl* c = liveControl(handle);
  return c ? c->perform(msg, wParam, lParam) : 0;
}

void initKernelObjects() {
  (void)dispatcher();
  (void)hub();
}

void postQueuedCall(std::function<void()> fn) { QCoreApplication::postEvent(&dispatcher(), new QueuedCall(std::move(fn))); }
void postRawCall(std::function<void()> fn) {
  QCoreApplication::postEvent(&dispatcher(), new QueuedCall(std::move(fn), kRawEvent));
}

}  // namespace pf::ui
