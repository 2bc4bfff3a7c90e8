#pragma once
// The application object (event loop, main form, exception routing, hints, cursors), the screen, timers,
// and the desktop-composition services, which are honest no-ops where the system has none.

#include <pf/ui/form.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

using ExceptionEvent = rtl::Event<rtl::Component*, const std::exception&>;
using ShowHintEvent = rtl::Event<std::string&, bool&, Control*>;

class Application : public rtl::Component {
public:
  // Creates the application object (and the Qt application behind it); call once, first.
  static Application& initialize(int& argc, char** argv);
  static Application& instance();
  static bool exists();
  ~Application() override;
  std::string className() const override { return "TApplication"; }

  const std::string& title() const { return title_; }
  void setTitle(const std::string& t) { title_ = t; }
  std::string exeName() const;
  // A per-process id (the process id).
  std::intptr_t handle() const;

  // Creates a form from its class's form description; the first one created this way becomes the main form.
  template <class T>
  T* createForm() {
    T* f = Form::create<T>(this);
    if (!mainForm_) mainForm_ = f;
    return f;
  }
  Form* mainForm() const { return mainForm_; }
  void setMainForm(Form* f) { mainForm_ = f; }
  // Shows the main form and runs the loop until it closes or terminate() is called.
  void run();
  void terminate();
  bool terminated() const { return terminated_; }
  bool active() const;
  // A modal loop is running: a modal form's, or a toolkit dialog's the program opened (a file dialog).
  bool modalLoopOpen() const;

  // The language of the toolkit's own dialogs (file dialog, message boxes): "RO" for Romanian, anything else
  // leaves the toolkit's English.
  void setToolkitLanguage(const std::string& code);
  // A text of the toolkit as it is shown now (context and source text as the toolkit names them).
  static std::string toolkitText(const std::string& context, const std::string& source);

  // Processes every pending event and posted message (re-entrant).
  void processMessages();
  // Waits for and processes events once.
  void handleMessage();
  // Runs fn later on the UI thread (callable from any thread).
  void queue(std::function<void()> fn);
  // From a worker thread: runs fn on the UI thread and waits; its exception is rethrown here.
  // On the UI thread it simply runs fn.
  void synchronize(const std::function<void()>& fn);
  // Removes queued posted messages for a handle (msg 0: any) matching pred; returns how many.
  int removePosted(std::intptr_t handle, std::uint32_t msg, const std::function<bool(const Message&)>& pred = {});
  // Drops the character that a key still being handled would produce.
  void suppressPendingChar();

  // Every exception that leaves an event handler comes here: EAbort is silent; others go to onException,
  // or when it is unassigned to showException.
  void handleException(const std::exception& e);
  void handleCurrentException();
  void showException(const std::exception& e);
  ExceptionEvent onException;

  // Hints.
  Color hintColor() const { return hintColor_; }
  void setHintColor(Color c) { hintColor_ = c; }
  int hintPause() const { return hintPause_; }
  void setHintPause(int ms) { hintPause_ = ms; }
  int hintHidePause() const { return hintHidePause_; }
  void setHintHidePause(int ms) { hintHidePause_ = ms; }
  bool showHint() const { return showHint_; }
  void setShowHint(bool v) { showHint_ = v; }
  ShowHintEvent onShowHint;
  // The hint text of a control: the part before the first "|".
  static std::string getShortHint(const std::string& hint);
  static std::string getLongHint(const std::string& hint);
  // Shows the hint of control at a screen point now (what the hint timer does); returns the text shown.
  std::string activateHint(Control* control, Point screenPos);
  void cancelHint();

  // Application-wide key filter, run before any form sees the key; a hook returns true to eat it.
  using KeyHook = std::function<bool(int& key, ShiftState shift, bool down)>;
  int addKeyHook(KeyHook hook);
  void removeKeyHook(int id);
  // Application-wide mouse watcher: told of every press, release, move and wheel turn (it cannot eat them).
  using MouseHook = std::function<void()>;
  int addMouseHook(MouseHook hook);
  void removeMouseHook(int id);
  // Application-wide activation watcher: told after each change of the active form (it cannot undo it).
  using ActivationHook = std::function<void()>;
  int addActivationHook(ActivationHook hook);
  void removeActivationHook(int id);

  rtl::NotifyEvent onActivate, onDeactivate, onIdle;

  // Shows a control's popup menu at a screen point; installed by the menu classes. Returns true when shown.
  using PopupHandler = std::function<bool(Control* control, rtl::Component* menu, Point screenPos)>;
  void setPopupHandler(PopupHandler h) { popupHandler_ = std::move(h); }
  const PopupHandler& popupHandler() const { return popupHandler_; }

  // Finds a component the application owns by name.
  rtl::Component* findGlobalComponent(const std::string& name) const;

  struct Data;
  Data& data() const { return *data_; }

private:
  Application();
  friend class Screen;
  friend struct Bridge;
  std::string title_;
  ControlRef<Form> mainForm_;
  bool terminated_ = false;
  Color hintColor_ = rtl::clInfoBk;
  int hintPause_ = 250, hintHidePause_ = 2500;
  bool showHint_ = true;
  PopupHandler popupHandler_;
  std::unique_ptr<Data> data_;
};

inline Application& application() { return Application::instance(); }

class Screen {
public:
  static Screen& instance();
  int width() const;
  int height() const;
  Rect desktopRect() const;
  Rect workAreaRect() const;
  Rect monitorWorkArea(Point p) const;
  Rect monitorWorkArea(const Rect& r) const;
  int monitorCount() const;
  // Logical pixels per inch: 96 (tests may change it).
  int pixelsPerInch() const { return ppi_; }
  // Also the value new fonts convert points with.
  void setPixelsPerInchForTests(int ppi);

  Form* activeForm() const;
  Form* activeCustomForm() const { return activeForm(); }
  WinControl* activeControl() const;
  // Visible forms of ours, last activated first.
  std::vector<Form*> forms() const;
  int formCount() const { return static_cast<int>(forms().size()); }
  // Deepest windowed control at a screen point (disabled ones included).
  WinControl* findControl(Point screenPoint) const;

  // Override cursor for the whole application; crDefault restores.
  Cursor cursor() const { return cursor_; }
  void setCursor(Cursor c);
  // Remaps a cursor id to another (cursors[crHourGlass] = crAppStart).
  void setCursorMapping(Cursor id, Cursor shownAs);
  Cursor cursorMapping(Cursor id) const;

  // Best effort: the screen contents of r; where the system gives none, our own windows rendered.
  void grab(const Rect& r, Bitmap& out) const;

private:
  Screen() = default;
  friend class Application;
  friend struct Bridge;
  int ppi_ = 96;
  Cursor cursor_ = crDefault;
  std::map<Cursor, Cursor> cursorMap_;
};

inline Screen& screen() { return Screen::instance(); }

// ---- Timer component -----------------------------------------------------------------------------

// Intervals below 15 ms run at 15 ms. A timer may be disabled or deleted inside its own tick.
class Timer : public rtl::Component {
public:
  explicit Timer(rtl::Component* owner);
  ~Timer() override;
  std::string className() const override { return "TTimer"; }
  int interval() const { return interval_; }
  void setInterval(int ms);
  bool enabled() const { return enabled_; }
  void setEnabled(bool v);
  NotifyEvent onTimer;
  // One tick now (what the clock does).
  void fire();

  struct Data;

private:
  void restart();
  int interval_ = 1000;
  bool enabled_ = true;
  std::unique_ptr<Data> data_;
};

// ---- desktop composition (Windows-only services) ----------------------------------------------------

namespace dwm {
// Window attributes of the desktop compositor: not available here, every call reports failure.
bool setWindowAttribute(WinControl& window, int attribute, int value);
// Whether a compositing manager draws windows' transparency (on X11, the owner of _NET_WM_CM_S0); false where
// no such manager runs (offscreen, VNC, a bare X server).
bool isCompositionEnabled();
// Switches the system's non-client rendering off; no system frame renderer here, so false.
bool disableNcRendering(WinControl& window);
// Dark title bars and dark control themes of the system: none here.
bool allowDarkMode(bool allow);
bool setWindowTheme(WinControl& window, const std::string& subAppName);
}  // namespace dwm

// Raises and activates the top-level windows of another running process through the window manager (on X11 the
// _NET_ACTIVE_WINDOW request for each managed window whose _NET_WM_PID is pid); false when no window of it is
// known, as on a display without a window manager or offscreen.
bool raiseProcessWindows(int pid);

// Registers the kernel's classes and published properties (TControl, TWinControl, TGraphicControl,
// TCustomControl, TForm, TFont, TMargins, TSizeConstraints, TTimer) for form descriptions; done by initialize().
void registerKernelClasses();

// Deferred delete of a component (after the current event has been handled).
void releaseComponent(rtl::Component* c);

// Native parts (edit fields, lists, scroll bars, the toolkit's dialogs) in dark colours, or back to the desktop's.
void setNativeDarkMode(bool on);
bool nativeDarkMode();
// The native parts inside c keep the desktop's colours while the dark ones are on (false: the application's again).
void useDesktopPalette(WinControl* c, bool on);
// While the dark colours are on, the native parts inside c follow its surface: the desktop's on a light one.
void matchNativePaletteTo(WinControl* c, Color back);
// A native control shows its enabled colours also while disabled (or, with on false, the usual disabled ones).
void keepEnabledLook(WinControl* c, bool on);

}  // namespace pf::ui
