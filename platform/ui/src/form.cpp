/*
 * Implements a form as a top-level window: it turns border, state and position settings into
 * window styles and Qt widget calls, and runs the form's showing, closing and modal life. Showing
 * and hiding by show, hide, showNoActivate and showModal all pass through setVisible, which fires
 * the events, places the widget and moves activation. Window messages end in defaultHandler, which
 * sends them on to close, setWindowState or the activation events. A modal form is ended by
 * setting modalResult_, which the loop in showModal picks up and closeModal may reject. Event
 * handlers can destroy the form, so close and showModal keep its handle and look it up with
 * liveControl before touching members again. A form with a parent_ skips much of this and behaves
 * as a child window.
 */
#include "kernel_p.h"

#include <pf/rtl/exceptions.h>
#include <pf/rtl/streaming.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace pf::ui {

Form::Form(rtl::Component* owner) : CustomControl(owner) {
  formState_ = fsCreating;
  visible_ = false;
  parentFont_ = false;
  width_ = 320;
  height_ = 240;
  controlStyle_ |= csAcceptsControls;
  Bridge::placeWidget(this);
  formState_ &= ~fsCreating;
}

Form::~Form() {
  // Forgotten as the active form, the main form and any other form's popup parent before anything of it goes.
  ControlWatch::controlDying(this);
  if (Application::exists()) {
    auto& ad = Application::instance().data();
    // The list holds plain pointers, and setVisible walks it to find the next form to activate, so
    // a dying form must leave it.
    ad.zOrder.erase(std::remove(ad.zOrder.begin(), ad.zOrder.end(), this), ad.zOrder.end());
  }
  auto h = onDestroy;
  Bridge::guarded([&] { h(this); });
}

void Form::setBorderStyle(BorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  if (handleAllocated()) Bridge::applyWindowFlags(this);
}

void Form::setBorderWidth(int w) {
  borderWidth_ = std::max(0, w);
  alignControls();
}

// Once a handle exists the stored answer is used; before that the styles are built just to inspect
// them. WS_CAPTION consists of two bits, so both must be present: WS_BORDER alone doesn't count as
// a caption.
bool Form::frameless() const {
  if (handleAllocated()) return framelessWnd_;
  CreateParams p;
  const_cast<Form*>(this)->createParams(p);
  return (p.style & WS_CAPTION) != WS_CAPTION;
}

void Form::createParams(CreateParams& p) {
  WinControl::createParams(p);
  // The base class's style is replaced, not extended, so only the bits chosen below survive.
  p.style = parent_ ? (WS_CHILD | WS_CLIPSIBLINGS) : (WS_POPUP | WS_CLIPCHILDREN);
  p.exStyle = 0;
  switch (borderStyle_) {
    case bsNone: break;
    case bsSingle: p.style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: p.style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: p.style |= WS_CAPTION | WS_DLGFRAME; p.exStyle |= WS_EX_DLGMODALFRAME; break;
    case bsToolWindow: p.style |= WS_CAPTION | WS_BORDER; p.exStyle |= WS_EX_TOOLWINDOW; break;
    case bsSizeToolWin: p.style |= WS_CAPTION | WS_THICKFRAME; p.exStyle |= WS_EX_TOOLWINDOW; break;
  }
  // Caption buttons need a border. Dialogs never get a minimise box, and only bsSizeable gets a
  // maximise box, whatever borderIcons_ asks for.
  if (borderStyle_ != bsNone) {
    if (borderIcons_ & biSystemMenu) p.style |= WS_SYSMENU;
    if ((borderIcons_ & biMinimize) && borderStyle_ != bsDialog) p.style |= WS_MINIMIZEBOX;
    if ((borderIcons_ & biMaximize) && (borderStyle_ == bsSizeable)) p.style |= WS_MAXIMIZEBOX;
  }
  if (formStyle_ == fsStayOnTop) p.exStyle |= WS_EX_TOPMOST;
  if (alphaBlend_ || transparentColor_) p.exStyle |= WS_EX_LAYERED;
}

namespace {
// A frameless form maximised by our own bounds is, to an X11 window manager, an undecorated window covering the
// monitor: "old-style full screen", which the manager lifts over its stay-on-top windows whenever the form has the
// focus. Telling the manager the form is maximised keeps it in the normal layer.
void tellManagerMaximised(QWidget* w) {
  // "xcb" is Qt's X11 platform plug-in; on other platforms nothing is done.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  if (!(w->windowState() & Qt::WindowMaximized)) w->setWindowState(w->windowState() | Qt::WindowMaximized);
}
}  // namespace

void Form::setWindowState(WindowState s) {
  if (s == windowState_) return;
  QWidget* w = data().widget.data();
  // Bounds are saved only on the way from normal to maximised. Coming from minimised, they would
  // overwrite the saved ones with bounds that aren't the normal ones.
  if (s == wsMaximized && windowState_ == wsNormal) restoreBounds_ = boundsRect();
  WindowState old = windowState_;
  windowState_ = s;
  // Without a widget, or inside a parent, the state is only remembered.
  if (!w || parent_) return;
  applyWindowState(old);
  Bridge::settleTopLevel(this);
}

void Form::applyWindowState(WindowState old) {
  QWidget* w = data().widget.data();
  if (windowState_ == wsMinimized) {
    // A hidden form isn't shown by a state change; setVisible applies the recorded state when the
    // form appears.
    if (visible_) w->showMinimized();
    return;
  }
  if (windowState_ == wsMaximized && frameless()) {
    // The manager hears of the state before it sees the window cover the monitor.
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    if (visible_) tellManagerMaximised(w);
    windowState_ = wsMaximized;  // whatever the toolkit's state says, which knows no maximising by our own bounds
    // A frameless maximised form takes the size and place WM_GETMINMAXINFO gives (the work area by default).
    MinMaxInfo mmi;
    // Sent as a message so that a form's own handler can alter the size and place before they are
    // used; defaultHandler fills in the work area.
    perform(WM_GETMINMAXINFO, 0, reinterpret_cast<std::intptr_t>(&mmi));
    setBounds(mmi.maxPosition.x, mmi.maxPosition.y, mmi.maxSize.x, mmi.maxSize.y);
    return;
  }
  if (windowState_ == wsMaximized) {
    if (visible_) w->showMaximized();
    return;
  }
  // Out of the maximised state first: the manager keeps a maximised window's place against our requests.
  if (visible_) w->showNormal();
  // Bounds come back only when leaving the maximised state directly and only if some were saved.
  if (old == wsMaximized && !restoreBounds_.isEmpty()) setBoundsRect(restoreBounds_);
}

void Form::setFormStyle(FormStyle s) {
  if (s == formStyle_) return;
  formStyle_ = s;
  if (handleAllocated()) Bridge::applyWindowFlags(this);
}

void Form::setAlphaBlend(bool v) {
  alphaBlend_ = v;
  // The value is a share of 255, so 128 gives an opacity of about 0.5. Turning blending off
  // restores full opacity but keeps the value.
  if (QWidget* w = data().widget.data()) w->setWindowOpacity(v ? alphaBlendValue_ / 255.0 : 1.0);
}

// Values outside 0 to 255 are clamped. With blending off the value is just stored, and
// setAlphaBlend applies it later.
void Form::setAlphaBlendValue(int v) {
  alphaBlendValue_ = std::clamp(v, 0, 255);
  if (alphaBlend_)
    if (QWidget* w = data().widget.data()) w->setWindowOpacity(alphaBlendValue_ / 255.0);
}

void Form::setTransparentColor(bool v) {
  transparentColor_ = v;
  invalidate();
}

void Form::setTransparentColorValue(Color c) {
  transparentColorValue_ = c;
  invalidate();
}

void Form::setLayeredImage(const Bitmap& bmp) {
  QWidget* w = data().widget.data();
  if (!w) return;
  QImage img = bitmapImage(bmp).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  w->setAttribute(Qt::WA_TranslucentBackground, true);
  // The picture becomes the window's content; where no compositor blends it, the shape is alpha > 0.
  QRegion shape;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    int run = -1;
    // The loop runs one step past the last pixel so that a run touching the right edge is closed
    // too. A row with alpha 0, 255, 255, 0 adds one rectangle at x 1, 2 wide.
    for (int x = 0; x <= img.width(); ++x) {
      bool in = x < img.width() && qAlpha(row[x]) > 0;
      if (in && run < 0) run = x;
      if (!in && run >= 0) {
        shape += QRect(run, y, x - run, 1);
        run = -1;
      }
    }
  }
  setBounds(left_, top_, img.width(), img.height());
  data().buffer = img;
  w->setMask(shape);
  data().hasRgn = true;
  invalidate();
}

void Form::setVisible(bool v) {
  if (v == visible_) return;
  if (parent_) {
    // A form living inside another control behaves as a child window.
    if (v) doShow();
    else doHide();
    WinControl::setVisible(v);
    return;
  }
  QWidget* w = data().widget.data();
  if (v) {
    formState_ |= fsShowing;
    // Called for its effect of creating the handle; the result isn't needed.
    Bridge::guarded([&] { handle(); });
    // Position rules apply at the first show.
    if (position_ == poScreenCenter || position_ == poDesktopCenter ||
        ((position_ == poMainFormCenter || position_ == poOwnerFormCenter) &&
         (!Application::exists() || !Application::instance().mainForm() || Application::instance().mainForm() == this))) {
      Rect wa = screen().workAreaRect();
      // In a work area 1920 wide, a form 320 wide starts 800 from the left edge.
      placeInWorkArea(wa.left + (wa.width() - width_) / 2, wa.top + (wa.height() - height_) / 2);
      // The rule is used up here, so a later show keeps the place the form has been moved to.
      position_ = poDesigned;
    } else if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
      // An owner that isn't a form is replaced by the main form.
      Form* m = position_ == poOwnerFormCenter ? dynamic_cast<Form*>(owner()) : nullptr;
      if (!m) m = Application::instance().mainForm();
      if (m) placeInWorkArea(m->left() + (m->width() - width_) / 2, m->top() + (m->height() - height_) / 2);
      position_ = poDesigned;
    }
    // A window shown on a light surface keeps light fields while the rest of the program is dark.
    matchNativePaletteTo(this, color());
    // visible_ is set only after the show event has succeeded. If the handler throws, the form
    // stays hidden, fsShowing is cleared and the exception travels on to the caller.
    try {
      doShow();
    } catch (...) {
      formState_ &= ~fsShowing;
      throw;
    }
    visible_ = true;
    formState_ |= fsVisible;
    perform(WM_SHOWWINDOW, 1, 0);
    perform(CM_SHOWINGCHANGED);
    // Whether the window goes on top with an open modal form is known only now.
    if (w && !parent_ && Bridge::shownOverTopmostModal(this) != bool(w->windowFlags() & Qt::WindowStaysOnTopHint))
      Bridge::applyWindowFlags(this);
    if (w) {
      MinMaxInfo mmi;
      // The same message that sizes a maximised form also supplies its resize limits. A minimum of
      // 0 sets no limit, and maximums are capped at the largest size Qt accepts.
      perform(WM_GETMINMAXINFO, 0, reinterpret_cast<std::intptr_t>(&mmi));
      if (mmi.minTrackSize.x > 0 || mmi.minTrackSize.y > 0)
        w->setMinimumSize(std::max(0, mmi.minTrackSize.x), std::max(0, mmi.minTrackSize.y));
      if (mmi.maxTrackSize.x > 0 && mmi.maxTrackSize.y > 0)
        w->setMaximumSize(std::min(mmi.maxTrackSize.x, QWIDGETSIZE_MAX), std::min(mmi.maxTrackSize.y, QWIDGETSIZE_MAX));
      Bridge::placeWidget(this);
      // Told before the window is mapped: a manager that first sees it covering the monitor with the focus lifts it
      // over the stay-on-top windows, and need not take it down again once told it is maximised.
      if (windowState_ == wsMaximized && frameless()) tellManagerMaximised(w);
      // A frameless maximised form is sized by applyWindowState, not by the toolkit, so it takes
      // the plain show().
      if (windowState_ == wsMaximized && !frameless()) w->showMaximized();
      else if (windowState_ == wsMinimized) w->showMinimized();
      else w->show();
    }
    formState_ &= ~fsShowing;
    // showNoActivate sets this attribute to keep the current form active.
    if (!(w && w->testAttribute(Qt::WA_ShowWithoutActivating))) Bridge::activateForm(this, WA_ACTIVE);
  } else {
    // The mouse capture is ended before the hide event if this form or a control on it holds it.
    if (Bridge::capture && (Bridge::capture == this || Bridge::capture->parentForm() == this)) Bridge::endCapture();
    doHide();
    visible_ = false;
    formState_ &= ~fsVisible;
    perform(WM_SHOWWINDOW, 0, 0);
    perform(CM_SHOWINGCHANGED);
    if (w) w->hide();
    if (Application::exists()) {
      auto& ad = Application::instance().data();
      if (ad.activeForm == this) {
        Form* next = nullptr;
        // When the active form goes, the first other form in zOrder that is visible, not blocked
        // and still alive takes over. If there is none, no form is active.
        for (Form* f : ad.zOrder)
          if (f != this && f->visible() && !f->inputBlocked() && liveControl(f->data().handle)) {
            next = f;
            break;
          }
        if (next) Bridge::activateForm(next, WA_ACTIVE);
        else {
          ad.activeForm = nullptr;
          Bridge::deactivateForm(this);
        }
      }
      // Focus must not stay on a control of a hidden form. This is checked last, as activating
      // another form may already have moved it.
      if (WinControl* fc = Bridge::focused(); fc && fc->parentForm() == this) ad.focus = nullptr;
    }
  }
}

// Centred on a form smaller than itself near an edge, or on a screen smaller than itself, a form would start off the
// screen, where its title bar cannot be reached to move it: it stays inside the work area, its top left corner first.
void Form::placeInWorkArea(int x, int y) {
  const Rect wa = screen().workAreaRect();
  // The right and bottom limits are applied first and the left and top ones last, so the latter
  // win. In a work area from 0 to 1920, a form 320 wide asked to start at 1700 lands at 1600; one
  // 2000 wide gets -80 from the inner step and then 0.
  setBounds(std::max(wa.left, std::min(x, wa.right - width_)), std::max(wa.top, std::min(y, wa.bottom - height_)),
            width_, height_);
}

void Form::show() {
  setVisible(true);
  bringToFront();
}

void Form::hide() { setVisible(false); }

void Form::showNoActivate() {
  QWidget* w = data().widget.data();
  // The earlier setting is put back afterwards, so that a later ordinary show activates the form
  // again.
  bool keep = w && w->testAttribute(Qt::WA_ShowWithoutActivating);
  if (w) w->setAttribute(Qt::WA_ShowWithoutActivating, true);
  setVisible(true);
  if (w) w->setAttribute(Qt::WA_ShowWithoutActivating, keep);
}

void Form::bringToFront() {
  if (parent_) {
    Control::bringToFront();
    return;
  }
  if (QWidget* w = data().widget.data(); w && visible_) {
    w->raise();
    // Raising may put this window over the stay-on-top ones, so their order is restored right
    // after.
    Bridge::keepTopmostAbove(w);
  }
}

void Form::setFocus() {
  if (!visible_ || !enabled_) throw rtl::EInvalidOperation("Cannot focus a disabled or invisible window");
  Bridge::activateForm(this, WA_ACTIVE);
}

bool Form::active() const { return Application::exists() && Application::instance().data().activeForm == this; }

WinControl* Form::activeControl() const {
  // The control that really has the focus wins; the remembered one answers only while the focus is
  // elsewhere.
  WinControl* f = Bridge::focused();
  if (f && f->parentForm() == this) return f;
  return activeControl_;
}

void Form::setActiveControl(WinControl* c) {
  // A form can't be its own active control, so passing it clears the choice. On an inactive form
  // the control is only remembered and the focus is left alone.
  if (c == this) c = nullptr;
  activeControl_ = c;
  if (c && active() && c->canFocus()) Bridge::changeFocus(c);
}

bool Form::loadDescription(bool required) {
  // Alignment is held off while properties and children are read, and switched on again on the
  // failure path too. The create event comes last, so its handler finds the form loaded.
  disableAlign();
  bool found = false;
  try {
    found = rtl::readDescriptionFor(*this, required);
  } catch (...) {
    enableAlign();
    throw;
  }
  enableAlign();
  doCreate();
  return found;
}

void Form::doCreate() {
  // The event is copied before the call, here and in the similar methods below. A handler may
  // replace the event or destroy the form while it runs, and the copy being executed outlives
  // that.
  auto h = onCreate;
  h(this);
}

void Form::doShow() {
  auto h = onShow;
  h(this);
}
void Form::doHide() {
  auto h = onHide;
  h(this);
}
void Form::doClose(CloseAction& action) {
  auto h = onClose;
  h(this, action);
}
void Form::activate() {
  auto h = onActivate;
  h(this);
}
void Form::deactivate() {
  auto h = onDeactivate;
  h(this);
}
void Form::paint() {
  auto h = onPaint;
  h(this);
}
void Form::keyDown(int& key, ShiftState shift) { WinControl::keyDown(key, shift); }
void Form::keyPress(char32_t& ch) { WinControl::keyPress(ch); }

bool Form::closeQuery() {
  // Closing is allowed unless a handler says otherwise.
  bool canClose = true;
  auto h = onCloseQuery;
  h(this, canClose);
  return canClose;
}

void Form::close() {
  if (formState_ & fsModal) {
    // A modal form isn't closed here. The loop in showModal sees the result and asks closeQuery
    // through closeModal, so the question is put once.
    modalResult_ = mrCancel;
    return;
  }
  if (!closeQuery()) return;
  CloseAction action = caHide;
  // Taken before the close event, since its handler may destroy the form and members can't be read
  // afterwards.
  std::intptr_t me = data().handle;
  doClose(action);
  if (!liveControl(me) || action == caNone) return;
  // Closing the main form ends the application whichever action was chosen, apart from caNone,
  // which has already returned.
  if (Application::exists() && Application::instance().mainForm() == this) {
    Application::instance().terminate();
    hide();
    return;
  }
  switch (action) {
    case caHide: hide(); break;
    case caMinimize: setWindowState(wsMinimized); break;
    case caFree: hide(); releaseComponent(this); break;
    default: break;
  }
}

// A refused query leaves caNone, which resets modalResult_ to mrNone and so keeps the modal loop
// running. With caHide the result stands and showModal does the hiding.
void Form::closeModal() {
  CloseAction action = caNone;
  if (closeQuery()) {
    action = caHide;
    doClose(action);
  }
  switch (action) {
    case caNone: modalResult_ = mrNone; break;
    case caFree: releaseComponent(this); break;
    default: break;
  }
}

ModalResult Form::showModal() {
  if (visible_ || !enabled_ || (formState_ & fsModal) || parent_)
    throw rtl::EInvalidOperation("Cannot make a visible window modal");
  auto& app = Application::instance();
  auto& ad = app.data();
  // Whatever held the mouse lets it go (a menu bar closes its drop-downs).
  Bridge::endMouseHolds();
  Form* previous = ad.activeForm;
  // Kept as a handle because the previous form may be destroyed while the loop runs; a handle can
  // be looked up again, a pointer can't.
  std::intptr_t previousHandle = previous ? previous->data().handle : 0;
  std::intptr_t me = data().handle;
  // Every other window of ours is blocked (not greyed) until the modal form closes, drop-downs and other windows
  // never activated included.
  std::vector<std::intptr_t> blocked;
  for (Form* f : Bridge::shownTopForms()) {
    // Forms that are already disabled are left out of the list, so unblocking doesn't enable
    // something that was disabled before. With nested modal forms, each level restores only what
    // it blocked itself.
    if (f == this || !f->enabled()) continue;
    blocked.push_back(f->data().handle);
    f->setEnabled(false);
  }
  formState_ |= fsModal;
  Bridge::applyWindowFlags(this);
  // Reset before the form is shown, so a result set by the show event counts and ends the loop.
  modalResult_ = mrNone;
  auto unblock = [&] {
    for (std::intptr_t h : blocked)
      if (auto* c = liveControl(h)) c->setEnabled(true);
  };
  ModalResult result = mrNone;
  try {
    show();
    if (!ad.modalScripts.empty()) {
      auto script = std::move(ad.modalScripts.front());
      ad.modalScripts.pop_front();
      // Queued instead of called, so the script runs from within the loop below, and only if the
      // form still exists by then.
      postQueuedCall([script, me] {
        if (auto* f = dynamic_cast<Form*>(liveControl(me))) script(*f);
      });
    }
    for (;;) {
      Bridge::guarded([&] { app.handleMessage(); });
      if (!liveControl(me)) break;
      // A terminating application cancels the form, and does so again on each pass if closeModal
      // has turned the result down.
      if (app.terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        Bridge::guarded([&] { closeModal(); });
        if (!liveControl(me)) break;
        // The result is tested again because closeModal resets it when closing is refused.
        if (modalResult_ != mrNone) break;
      }
    }
    if (liveControl(me)) {
      // Read before hiding, whose event handler could change modalResult_.
      result = modalResult_;
      hide();
      formState_ &= ~fsModal;
      Bridge::applyWindowFlags(this);
    }
  } catch (...) {
    if (liveControl(me)) formState_ &= ~fsModal;
    // The other windows must be enabled again on this path too, or the program would be left
    // without usable windows.
    unblock();
    throw;
  }
  unblock();
  // Comes after unblocking, since the previous form may be among the windows that were disabled.
  if (auto* p = dynamic_cast<Form*>(liveControl(previousHandle)); p && p->visible()) Bridge::activateForm(p, WA_ACTIVE);
  return result;
}

void Form::wndProc(Message& m) { CustomControl::wndProc(m); }

void Form::defaultHandler(Message& m) {
  switch (m.msg) {
    case WM_CLOSE:
      close();
      return;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off:
      // 0xF063 is treated as 0xF060, SC_CLOSE.
      switch (m.wParam & 0xFFF0) {
        case SC_CLOSE: perform(WM_CLOSE); return;
        case SC_MINIMIZE: setWindowState(wsMinimized); return;
        case SC_MAXIMIZE: setWindowState(wsMaximized); return;
        case SC_RESTORE: setWindowState(wsNormal); return;
        default: return;
      }
    case WM_NCHITTEST: {
      WinControl::defaultHandler(m);
      // The resize border of a frameless sizeable form.
      if (framelessWnd_ && !parent_ && (borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin) &&
          windowState_ == wsNormal) {
        // The message carries screen coordinates, which are made relative to the form. With a
        // border of 4 on a form 320 wide, x from 316 up hits the right edge. Corners are tested
        // before sides, because a corner point satisfies both side tests.
        Point p{getXLParam(m.lParam) - left_, getYLParam(m.lParam) - top_};
        const int b = 4;
        bool l = p.x < b, r = p.x >= width_ - b, t = p.y < b, bo = p.y >= height_ - b;
        if (t && l) m.result = HTTOPLEFT;
        else if (t && r) m.result = HTTOPRIGHT;
        else if (bo && l) m.result = HTBOTTOMLEFT;
        else if (bo && r) m.result = HTBOTTOMRIGHT;
        else if (l) m.result = HTLEFT;
        else if (r) m.result = HTRIGHT;
        else if (t) m.result = HTTOP;
        else if (bo) m.result = HTBOTTOM;
      }
      return;
    }
    case WM_NCLBUTTONDOWN: {
      if (parent_) {
        WinControl::defaultHandler(m);
        return;
      }
      int hit = static_cast<int>(m.wParam);
      QWidget* w = data().widget.data();
      QWindow* win = w ? w->windowHandle() : nullptr;
      if (hit == HTCAPTION) {
        Bridge::beginCaptionPress(this, {getXLParam(m.lParam), getYLParam(m.lParam)});
      } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
        Application::instance().data().systemRequests.push_back({SystemRequest::Resize, hit});
        // A corner sets two edges: HTTOPLEFT gives left and top. The window manager then carries
        // out the resize.
        Qt::Edges edges;
        if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) edges |= Qt::LeftEdge;
        if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) edges |= Qt::RightEdge;
        if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) edges |= Qt::TopEdge;
        if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) edges |= Qt::BottomEdge;
        if (win) win->startSystemResize(edges);
      }
      return;
    }
    case WM_NCLBUTTONDBLCLK:
      // The double click obeys borderIcons_, so a form without biMaximize ignores it.
      if (m.wParam == HTCAPTION && (borderIcons_ & biMaximize))
        setWindowState(windowState_ == wsMaximized ? wsNormal : wsMaximized);
      return;
    case WM_GETMINMAXINFO: {
      auto* mmi = reinterpret_cast<MinMaxInfo*>(m.lParam);
      // Defaults for maximising and resizing; the pointer belongs to the sender, which reads the
      // answer from it. A maximum constraint of 0 means none and becomes 32767.
      if (!mmi) return;
      Rect wa = screen().workAreaRect();
      mmi->maxSize = {wa.width(), wa.height()};
      mmi->maxPosition = {wa.left, wa.top};
      mmi->minTrackSize = {constraints_.minWidth, constraints_.minHeight};
      mmi->maxTrackSize = {constraints_.maxWidth ? constraints_.maxWidth : 32767,
                           constraints_.maxHeight ? constraints_.maxHeight : 32767};
      return;
    }
    case CM_ACTIVATE:
      activate();
      return;
    case CM_DEACTIVATE:
      deactivate();
      return;
    case CM_TEXTCHANGED:
      // Only a widget that is a window of its own has a title to update.
      if (QWidget* w = data().widget.data(); w && w->isWindow()) w->setWindowTitle(QString::fromStdString(text_));
      return;
    default:
      break;
  }
  CustomControl::defaultHandler(m);
}

}  // namespace pf::ui
