/*
 * Builds one process-wide application on top of Qt and keeps its state in a shared data block that
 * the screen, the forms and the hooks also use. Control starts in initialize, or in the first call
 * of instance, and then stays in run, where each turn waits for events, deletes the components
 * released meanwhile and raises the idle event. Worker threads hand calls to the Qt thread, and
 * exceptions from handlers end in one routing path. Screen answers from Qt's monitors and the
 * application's form order, while Timer wraps a toolkit timer. The remaining functions talk to the
 * X11 server directly and return false when there is no X11 connection.
 */
#include "kernel_p.h"

#include <pf/rtl/exceptions.h>

#include <xcb/xcb.h>

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QToolTip>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

namespace pf::ui {

namespace {
Application* g_app = nullptr;
QApplication* g_qapp = nullptr;
// QApplication keeps a reference to argc and the argv pointer for its whole life, so this fallback
// pair must have static storage.
int g_argc = 1;
char* g_argvStore[2] = {const_cast<char*>("app"), nullptr};
}  // namespace

Application::Application() : rtl::Component(nullptr), data_(std::make_unique<Data>()) {}

// Only the first call builds anything; later ones return the existing object and ignore their
// arguments. The QApplication has to exist before the component object and kernel objects that
// follow. If the host has already made one, it is used and g_qapp stays null.
Application& Application::initialize(int& argc, char** argv) {
  if (g_app) return *g_app;
  if (!QApplication::instance()) {
    if (argc > 0 && argv) {
      g_qapp = new QApplication(argc, argv);
    } else {
      g_qapp = new QApplication(g_argc, g_argvStore);
    }
  }
  // Closing the last window must not make Qt quit: the program's life is decided by terminated_,
  // which run() tests.
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setDoubleClickInterval(500);
  g_app = new Application();
  // From here on a released component is queued by releaseComponent and deleted by flushReleased,
  // not inside the code that released it.
  rtl::Component::setReleaseHook([](rtl::Component* c) { releaseComponent(c); });
  initKernelObjects();
  registerKernelClasses();
  // The title is the file name without directory or last extension: "/opt/tools/demo.bin" gives
  // "demo".
  if (argc > 0 && argv && argv[0]) g_app->title_ = std::filesystem::path(argv[0]).stem().string();
  return *g_app;
}

Application& Application::instance() {
  if (!g_app) {
    // A zero argc makes initialize give Qt the static fallback arguments, so no reference to this
    // local outlives the call. The title is not set on this path.
    int argc = 0;
    return initialize(argc, nullptr);
  }
  return *g_app;
}

bool Application::exists() { return g_app != nullptr; }

Application::~Application() {
  // Makes exists() false, after which releaseComponent and flushReleased return without touching
  // the application's data.
  if (g_app == this) g_app = nullptr;
}

std::string Application::exeName() const {
  std::error_code ec;
  // The link names the running binary on Linux; the error_code overload turns a failed read into
  // an empty string instead of an exception.
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::intptr_t Application::handle() const { return static_cast<std::intptr_t>(::getpid()); }

// The flag is tested only between turns, so a handler that calls terminate() still sees the rest
// of its turn run, including the pending deletes and onIdle.
void Application::run() {
  if (mainForm_ && !mainForm_->visible()) Bridge::guarded([&] { mainForm_->show(); });
  while (!terminated_) {
    handleMessage();
    if (mainForm_ && !mainForm_->visible() && !terminated_) {
      // The main form was hidden without closing: the program keeps running until it closes.
    }
  }
}

void Application::terminate() { terminated_ = true; }

bool Application::active() const { return data_->activeForm != nullptr; }

// Handles what is pending and returns without waiting. Unlike handleMessage it neither calls
// flushReleased nor raises onIdle itself, so a handler that pumps events here does not trigger
// those steps directly.
void Application::processMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Application::handleMessage() {
  // Blocks until something arrives (input, a timer, a posted message, a queued call).
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  // Comes after event dispatch so that a component released in its own handler is deleted once the
  // handlers of this turn have returned.
  flushReleased();
  onIdle(this);
}

void Application::queue(std::function<void()> fn) { postQueuedCall(std::move(fn)); }

// Runs fn on the Qt thread and blocks the caller until it is done; an exception from fn comes out
// in the caller. The caller must not hold a lock that the Qt thread needs to reach the call, or
// both wait forever.
void Application::synchronize(const std::function<void()>& fn) {
  // On the Qt thread itself, posting and then waiting would block the very thread that has to run
  // the call.
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    fn();
    return;
  }
  // A promise can only be moved, so sharing it keeps the lambda copyable. It also keeps the
  // promise alive until set_value has returned, even if the waiting thread wakes and leaves first.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> f = done->get_future();
  // Posted directly: the queued call's own exception routing must not swallow the worker's exception.
  postRawCall([fn, done] {
    try {
      fn();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  // Waits for the result and rethrows whatever the catch block stored.
  f.get();
}

// Drops posted messages of one handle and returns how many went. A msg of 0 matches every message
// and an empty pred accepts all, so handle 7 with msg 0 and no pred clears the whole queue for 7.
int Application::removePosted(std::intptr_t handle, std::uint32_t msg, const std::function<bool(const Message&)>& pred) {
  auto& q = data_->posted;
  int n = 0;
  for (auto it = q.begin(); it != q.end();) {
    if (it->handle == handle && (msg == 0 || it->m.msg == msg) && (!pred || pred(it->m))) {
      // erase returns the element after the removed one, so the iterator advances only in the
      // other branch.
      it = q.erase(it);
      ++n;
    } else {
      ++it;
    }
  }
  return n;
}

void Application::suppressPendingChar() { data_->suppressChar = true; }

// EAbort ends silently. Otherwise onException replaces the message box when it is set.
void Application::handleException(const std::exception& e) {
  if (dynamic_cast<const rtl::EAbort*>(&e)) return;
  if (onException) {
    // Works on a copy, so the handler may reassign or clear onException while it runs.
    auto h = onException;
    try {
      h(this, e);
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& inner) {
      // A failure inside the handler is shown directly instead of going back to the handler, which
      // could otherwise recurse without end.
      showException(inner);
    }
    return;
  }
  showException(e);
}

// Call this only from within a catch block: a bare throw with no exception in flight ends the
// process. It rethrows to learn the type, and wraps anything not derived from std::exception so
// that handlers still receive an object.
void Application::handleCurrentException() {
  try {
    throw;
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    handleException(e);
  } catch (...) {
    rtl::Exception unknown("Unknown exception");
    handleException(unknown);
  }
}

void Application::showException(const std::exception& e) {
  // These platforms have no visible screen, so nobody could close a modal box; the text goes to
  // stderr instead.
  if (QGuiApplication::platformName() == "offscreen" || QGuiApplication::platformName() == "minimal") {
    std::fprintf(stderr, "%s\n", e.what());
    return;
  }
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(title_), QString::fromUtf8(e.what()), QMessageBox::Ok);
  runToolkitDialog(box);
}

// The part before the first '|': "Save|Save the file" gives "Save" here and "Save the file" from
// getLongHint. Without a '|' both return the whole text.
std::string Application::getShortHint(const std::string& hint) {
  auto p = hint.find('|');
  return p == std::string::npos ? hint : hint.substr(0, p);
}

std::string Application::getLongHint(const std::string& hint) {
  // Only the first '|' splits, so "a|b|c" has the long hint "b|c".
  auto p = hint.find('|');
  return p == std::string::npos ? hint : hint.substr(p + 1);
}

namespace {
// A hint as the screen can hold it: cut into lines no wider than half the work area, and no more lines than fit in
// most of its height, the last one ending in "…" when the text goes on. The toolkit keeps a hint that fits on the
// screen; one taller than the screen would start above it.
QString hintFitting(const QString& text, const QRect& area) {
  const QFontMetrics fm(QToolTip::font());
  // A 1920 pixel wide area allows lines of 960; the floor of 200 keeps hints readable on very
  // narrow ones.
  const int maxWidth = std::max(200, area.width() / 2);
  // With a height of 1080 and a line spacing of 18, 864 / 18 allows 48 lines. The inner max
  // prevents a division by zero, the outer one keeps at least one line.
  const int maxLines = std::max(1, (area.height() * 4 / 5) / std::max(1, fm.lineSpacing()));
  QStringList lines;
  // The lines the text makes at that width, up to one past the most that fit.
  for (const QString& para : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : para.split(QLatin1Char(' '))) {
      const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      // Breaks before the word that would overflow. The first word of a line is accepted whatever
      // its width, since an empty line cannot be broken any earlier; it is elided when the line is
      // stored.
      if (!line.isEmpty() && fm.horizontalAdvance(tried) > maxWidth) {
        lines << fm.elidedText(line, Qt::ElideRight, maxWidth);
        line = word;
        if (lines.size() > maxLines) break;
      } else {
        line = tried;
      }
    }
    // The break above leaves only the loop over words; this one leaves the loop over paragraphs.
    if (lines.size() > maxLines) break;
    // A single word wider than the line is cut where it reaches the edge.
    lines << fm.elidedText(line, Qt::ElideRight, maxWidth);
    if (lines.size() > maxLines) break;
  }
  // Collecting one line beyond the limit is what tells a cut text from one that fits exactly.
  if (lines.size() > maxLines) {
    const QString more = QStringLiteral("\u2026");
    lines = lines.mid(0, maxLines);
    // Reserves room for the mark before eliding, so adding it afterwards keeps the line within
    // maxWidth. If eliding has already put one at the end, no second is added.
    QString last = fm.elidedText(lines.last(), Qt::ElideRight, maxWidth - fm.horizontalAdvance(more));
    if (!last.endsWith(more)) last += more;
    lines.last() = last;
  }
  return lines.join(QLatin1Char('\n'));
}
}  // namespace

// Shows the short hint at a screen position and returns its text, or an empty string when nothing
// is shown.
std::string Application::activateHint(Control* control, Point screenPos) {
  if (!control || !showHint_) return {};
  std::string text = getShortHint(control->hint());
  bool canShow = true;
  // The handler gets the text and the flag before either is used, so the checks that follow act on
  // its answer.
  onShowHint(text, canShow, control);
  if (!canShow || text.empty()) return {};
  // The record and the return value hold the text before it is broken into lines for the screen.
  data_->hintsShown.push_back(text);
  data_->hintsVisible = true;
  const QPoint at(screenPos.x, screenPos.y);
  const QScreen* sc = QGuiApplication::screenAt(at);
  // A point in a gap between monitors belongs to no screen; the primary one then sets the limits.
  // With no screen at all the text is shown uncut.
  if (!sc) sc = QGuiApplication::primaryScreen();
  const QString full = QString::fromStdString(text);
  QToolTip::showText(at, sc ? hintFitting(full, sc->availableGeometry()) : full);
  return text;
}

void Application::cancelHint() {
  // Hides only after activateHint has shown something, so a tooltip raised by other code is left
  // alone.
  if (!data_->hintsVisible) return;
  data_->hintsVisible = false;
  QToolTip::hideText();
}

int Application::addKeyHook(KeyHook hook) {
  // Key, mouse and activation hooks draw from this one counter, so an id is unique across the
  // three maps and is not given out again after removal. Removing an id with the wrong kind's
  // function erases nothing.
  int id = data_->nextKeyHook++;
  data_->keyHooks[id] = std::move(hook);
  return id;
}

void Application::removeKeyHook(int id) { data_->keyHooks.erase(id); }

int Application::addMouseHook(MouseHook hook) {
  int id = data_->nextKeyHook++;
  data_->mouseHooks[id] = std::move(hook);
  return id;
}

void Application::removeMouseHook(int id) { data_->mouseHooks.erase(id); }

int Application::addActivationHook(ActivationHook hook) {
  int id = data_->nextKeyHook++;
  data_->activationHooks[id] = std::move(hook);
  return id;
}

void Application::removeActivationHook(int id) { data_->activationHooks.erase(id); }

// Covers both kinds of modality: widgets Qt itself runs as modal, and visible forms of ours that
// carry fsModal.
bool Application::modalLoopOpen() const {
  if (QApplication::activeModalWidget()) return true;
  for (Form* f : screen().forms())
    if ((f->formState() & fsModal) && f->visible()) return true;
  return false;
}

// Looks only at components owned directly by the application and ignores case, so "mainform" finds
// "MainForm". Returns null when none matches.
rtl::Component* Application::findGlobalComponent(const std::string& name) const {
  for (int i = 0; i < componentCount(); ++i) {
    rtl::Component* c = components(i);
    const std::string& n = c->name();
    // The lengths must be compared first, because this form of std::equal reads as many characters
    // from name as n has.
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return c;
  }
  return nullptr;
}

// ---- deferred deletes ----------------------------------------------------------------------------

void releaseComponent(rtl::Component* c) {
  if (!c || !Application::exists()) return;
  auto& v = Application::instance().data().released;
  // A component released twice must be listed once, or flushReleased would delete it twice.
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
  postQueuedCall([] {});  // wakes a waiting loop
}

void flushReleased() {
  if (!Application::exists()) return;
  auto& v = Application::instance().data().released;
  while (!v.empty()) {
    rtl::Component* c = v.front();
    // Taken off the list before the delete, because the destructor may release further components
    // and so change the vector. Those are appended and deleted in this same loop.
    v.erase(v.begin());
    Bridge::guarded([&] { delete c; });
  }
}


namespace detail {
void pushModalScript(std::function<void(Form&)> fn) { Application::instance().data().modalScripts.push_back(std::move(fn)); }
void clearModalScripts() { Application::instance().data().modalScripts.clear(); }
std::vector<Form::SystemRequest> takeSystemRequests() {
  auto v = std::move(Application::instance().data().systemRequests);
  // A moved-from vector is valid but its content is unspecified; the clear guarantees that
  // requests are handed out once.
  Application::instance().data().systemRequests.clear();
  return v;
}
}  // namespace detail

// ---- Screen --------------------------------------------------------------------------------------

Screen& Screen::instance() {
  static Screen s;
  return s;
}

namespace {
QScreen* primary() { return QGuiApplication::primaryScreen(); }
}  // namespace

// Without a primary screen, sizes fall back to 1024 by 768.
int Screen::width() const { return primary() ? primary()->geometry().width() : 1024; }
int Screen::height() const { return primary() ? primary()->geometry().height() : 768; }
// The bounding box of all monitors: two of 1920 by 1080 side by side give a width of 3840. Its
// left or top can be negative when a monitor lies left of or above the origin.
Rect Screen::desktopRect() const {
  QRect r;
  for (QScreen* s : QGuiApplication::screens()) r = r.united(s->geometry());
  return r.isNull() ? Rect(0, 0, width(), height()) : fromQRect(r);
}
Rect Screen::workAreaRect() const {
  return primary() ? fromQRect(primary()->availableGeometry()) : Rect(0, 0, width(), height());
}
Rect Screen::monitorWorkArea(Point p) const {
  // The point is tested against the full monitor, panels included, while the result leaves the
  // panels out. A point on no monitor gets the primary work area.
  for (QScreen* s : QGuiApplication::screens())
    if (s->geometry().contains(QPoint(p.x, p.y))) return fromQRect(s->availableGeometry());
  return workAreaRect();
}
// Picks the monitor that shows most of r. An 800 by 600 window with 300 columns on the left
// monitor and 500 on the right covers 180000 and 300000 pixels, so the right one wins; on a tie
// the first listed stays.
Rect Screen::monitorWorkArea(const Rect& r) const {
  QScreen* best = nullptr;
  int bestArea = -1;
  for (QScreen* s : QGuiApplication::screens()) {
    QRect x = s->geometry().intersected(toQRect(r));
    int a = x.isEmpty() ? 0 : x.width() * x.height();
    if (a > bestArea) {
      bestArea = a;
      best = s;
    }
  }
  // With no overlap, as for an empty or off-screen rectangle, the centre point decides instead.
  return best && bestArea > 0 ? fromQRect(best->availableGeometry()) : monitorWorkArea(r.center());
}
void Screen::setPixelsPerInchForTests(int ppi) {
  ppi_ = ppi;
  setLogicalPixelsPerInch(ppi);
}

int Screen::monitorCount() const { return static_cast<int>(QGuiApplication::screens().size()); }

Form* Screen::activeForm() const {
  if (!Application::exists()) return nullptr;
  Form* f = Application::instance().data().activeForm;
  return f && liveControl(f->data().handle) ? f : nullptr;
}

WinControl* Screen::activeControl() const { return Bridge::focused(); }

// Visible forms, top-most first: findControl relies on that order and grab walks it backwards.
// Forms taken from zOrder are not checked for a parent, so callers that want only top-level ones
// test parent() themselves.
std::vector<Form*> Screen::forms() const {
  std::vector<Form*> out;
  if (!Application::exists()) return out;
  auto& ad = Application::instance().data();
  for (Form* f : ad.zOrder)
    if (liveControl(f->data().handle) && f->visible()) out.push_back(f);
  // Visible forms never activated come last, in creation order.
  std::function<void(rtl::Component*)> walk = [&](rtl::Component* c) {
    // Follows ownership through the whole tree, so a form owned by another form is found too. The
    // search in out keeps a form already taken from zOrder from appearing twice.
    for (int i = 0; i < c->componentCount(); ++i) {
      rtl::Component* k = c->components(i);
      if (auto* f = dynamic_cast<Form*>(k); f && f->visible() && !f->parent() &&
                                           std::find(out.begin(), out.end(), f) == out.end())
        out.push_back(f);
      walk(k);
    }
  };
  walk(&Application::instance());
  return out;
}

// Starts at the first top-level form containing the point and descends until no child contains it,
// so the form itself is the answer over its empty area. Children that are not WinControls are
// passed over, and null means no form was hit.
WinControl* Screen::findControl(Point sp) const {
  for (Form* f : forms()) {
    if (!f->boundsRect().contains(sp) || f->parent()) continue;
    WinControl* c = f;
    for (;;) {
      // Child bounds are relative to the parent's client area, so the screen point is converted
      // afresh at each level.
      Point cp = c->screenToClient(sp);
      WinControl* next = nullptr;
      const auto& kids = c->controlList();
      // Searched from the end, so of two overlapping siblings the later one in the list is found.
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* w = dynamic_cast<WinControl*>(*it);
        if (w && w->visible() && w->boundsRect().contains(cp)) {
          next = w;
          break;
        }
      }
      if (!next) return c;
      c = next;
    }
  }
  return nullptr;
}

namespace {
}  // namespace

Qt::CursorShape qtCursorShape(Cursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    // crDefault and ids without a case of their own get the arrow.
    default: return Qt::ArrowCursor;
  }
}

namespace {
// Qt stacks override cursors. This records whether our single entry is on the stack, so that it is
// restored exactly once.
bool g_overrideActive = false;
}  // namespace

void Screen::setCursor(Cursor c) {
  cursor_ = c;
  if (c == crDefault) {
    if (g_overrideActive) QGuiApplication::restoreOverrideCursor();
    g_overrideActive = false;
    return;
  }
  QCursor q(qtCursorShape(cursorMapping(c)));
  // Replaces the current entry instead of pushing another: crHourGlass, then crHandPoint, then
  // crDefault needs just one restore.
  if (g_overrideActive) QGuiApplication::changeOverrideCursor(q);
  else QGuiApplication::setOverrideCursor(q);
  g_overrideActive = true;
}

// Takes effect at the next setCursor; a cursor already on display is not updated.
void Screen::setCursorMapping(Cursor id, Cursor shownAs) { cursorMap_[id] = shownAs; }
// A single lookup, not a chain: if A is shown as B and B as C, A gives B. An unmapped id stands
// for itself.
Cursor Screen::cursorMapping(Cursor id) const {
  auto it = cursorMap_.find(id);
  return it == cursorMap_.end() ? id : it->second;
}

void Screen::grab(const Rect& r, Bitmap& out) const {
  out.setPixelFormat(pf24bit);
  out.setSize(r.width(), r.height());
  QImage& img = bitmapImage(out);
  bool real = false;
  // Real screen contents are read only under X11. A null pixmap falls through to painting our own
  // forms.
  if (QGuiApplication::platformName() == "xcb" && primary()) {
    QPixmap px = primary()->grabWindow(0, r.left, r.top, r.width(), r.height());
    if (!px.isNull()) {
      // Three bytes per pixel, to agree with the pf24bit format set above.
      img = px.toImage().convertToFormat(QImage::Format_BGR888);
      real = true;
    }
  }
  if (real) return;
  // No screen contents available: our own windows, bottom-most first.
  img.fill(Qt::black);
  auto fs = forms();
  // Reversed so that upper forms paint over the lower ones.
  for (auto it = fs.rbegin(); it != fs.rend(); ++it) {
    Form* f = *it;
    if (f->parent()) continue;
    // Shifts the form into the bitmap's coordinates: a form at left 300 with r.left 100 is drawn
    // at x 200.
    f->paintTo(out.canvas(), f->left() - r.left, f->top() - r.top);
  }
}

// ---- Timer ---------------------------------------------------------------------------------------

struct Timer::Data {
  // 0 means that no toolkit timer is running.
  int qtId = 0;
  // The callback holds only a weak reference to this flag, so it can tell that the timer is gone
  // without touching the object.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

Timer::Timer(rtl::Component* owner) : rtl::Component(owner), data_(std::make_unique<Data>()) { restart(); }

Timer::~Timer() {
  *data_->alive = false;
  stopQtTimer(data_->qtId);
}

void Timer::setInterval(int ms) {
  // Setting the same value leaves the current period running; a new value starts a full period
  // from now.
  if (ms == interval_) return;
  interval_ = ms;
  restart();
}

void Timer::setEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  restart();
}

void Timer::restart() {
  // The old timer is stopped first, so there is never more than one callback per object.
  stopQtTimer(data_->qtId);
  data_->qtId = 0;
  if (!enabled_ || interval_ <= 0 || !onTimer) {
    if (enabled_ && interval_ > 0) {
      // Started without a handler yet: tick anyway so a handler assigned later runs.
    } else {
      return;
    }
  }
  std::weak_ptr<bool> alive = data_->alive;
  data_->qtId = startCallbackTimer(interval_, [this, alive] {
    // Checks the flag before using this, which a late tick could otherwise reach after deletion.
    if (auto a = alive.lock(); a && *a) fire();
  });
}

void Timer::fire() {
  // Drops a tick that arrives after the timer was disabled.
  if (!enabled_) return;
  // Copy the handler: the timer may be deleted inside it.
  auto h = onTimer;
  // Has to stay the last statement, since the object may no longer exist when the handler returns.
  h(this);
}

// ---- desktop composition -------------------------------------------------------------------------

namespace dwm {
bool setWindowAttribute(WinControl&, int, int) { return false; }
// On X11 a compositing manager owns the selection _NET_WM_CM_S<screen>; elsewhere (offscreen, VNC) there is
// none, and a window's transparency is not drawn.
bool isCompositionEnabled() {
  // The interface is null on platforms other than X11, and qGuiApp is null before the application
  // is created; both lead to false.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  // The trailing 0 is the screen number, so only the first X screen is asked about.
  const std::string name = "_NET_WM_CM_S0";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  // xcb allocates replies with malloc and leaves freeing them to the caller.
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  if (!owner) return false;
  const bool owned = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return owned;
}
bool disableNcRendering(WinControl&) { return false; }
bool allowDarkMode(bool) { return false; }
bool setWindowTheme(WinControl&, const std::string&) { return false; }
}  // namespace dwm

namespace {

// The 1 asks for the atom only if it already exists, so XCB_ATOM_NONE covers both an unknown name
// and a failed request.
xcb_atom_t internAtom(xcb_connection_t* c, const std::string& name) {
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
  if (!r) return XCB_ATOM_NONE;
  const xcb_atom_t atom = r->atom;
  std::free(r);
  return atom;
}

// The 32-bit values of a window's property (at most 4096 of them).
std::vector<std::uint32_t> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  std::vector<std::uint32_t> out;
  xcb_get_property_reply_t* r =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr);
  if (!r) return out;
  // A missing property is reported with format 0 and gives an empty list.
  if (r->format == 32) {
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    // The length is in bytes: 12 bytes make 3 values.
    out.assign(v, v + xcb_get_property_value_length(r) / 4);
  }
  std::free(r);
  return out;
}

}  // namespace

// Asks the window manager to activate each managed window whose _NET_WM_PID equals pid. True means
// that at least one request was sent, not that the manager obeyed.
bool raiseProcessWindows(int pid) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || pid <= 0) return false;
  const xcb_screen_t* scr = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!scr) return false;
  const xcb_atom_t clients = internAtom(c, "_NET_CLIENT_LIST"), wmPid = internAtom(c, "_NET_WM_PID"),
                   active = internAtom(c, "_NET_ACTIVE_WINDOW");
  if (clients == XCB_ATOM_NONE || wmPid == XCB_ATOM_NONE || active == XCB_ATOM_NONE) return false;
  bool raised = false;
  for (std::uint32_t w : cardinals(c, scr->root, clients, XCB_ATOM_WINDOW)) {
    const std::vector<std::uint32_t> owner = cardinals(c, w, wmPid, XCB_ATOM_CARDINAL);
    // Windows that do not publish a process id are skipped.
    if (owner.empty() || owner[0] != static_cast<std::uint32_t>(pid)) continue;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = active;
    ev.data.data32[0] = 1;  // a request from an application
    ev.data.data32[1] = XCB_CURRENT_TIME;
    // Goes to the root window with the two substructure masks, which is where a window manager
    // listens for such requests.
    xcb_send_event(c, 0, scr->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ev));
    raised = true;
  }
  // xcb buffers requests, so without the flush they could sit unsent until later traffic.
  xcb_flush(c);
  return raised;
}

// The manager moves the window by the pointer's way from the point it is given; the toolkit's own request names the
// last pointer event's point in the window's new place, which is off by as far as the window was just moved.
bool startManagerMove(QWindow* window, Point pointer) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || !window) return false;
  const xcb_screen_t* scr = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t moveResize = internAtom(c, "_NET_WM_MOVERESIZE");
  if (!scr || moveResize == XCB_ATOM_NONE) return false;
  // A manager without support would ignore the message and the window would stay put; checking its
  // published list lets the function return false instead.
  const std::vector<std::uint32_t> supported =
      cardinals(c, scr->root, internAtom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
  if (std::find(supported.begin(), supported.end(), moveResize) == supported.end()) return false;
  xcb_client_message_event_t ev{};
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = static_cast<xcb_window_t>(window->winId());
  ev.type = moveResize;
  // Root window coordinates, from which the manager measures the drag.
  ev.data.data32[0] = static_cast<std::uint32_t>(pointer.x);
  ev.data.data32[1] = static_cast<std::uint32_t>(pointer.y);
  ev.data.data32[2] = 8;  // move
  ev.data.data32[3] = 1;  // by the left button
  ev.data.data32[4] = 1;  // asked by an application
  // The press's own grab would keep the pointer from the manager.
  xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  // Requests on one connection are handled in order, so the pointer is already released when the
  // manager gets this message.
  xcb_send_event(c, 0, scr->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&ev));
  xcb_flush(c);
  return true;
}

}  // namespace pf::ui
