#pragma once
// Private kernel state shared by the ui sources: the Qt widget behind each windowed control, the
// event bridge, the posted-message queue, timers and the application's bookkeeping.
// Sources of platform/ui (the standard controls included) use it to host native Qt widgets.

#include "qt_p.h"

#include <pf/ui/application.h>
#include <pf/ui/control.h>
#include <pf/ui/form.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <unordered_map>
#include <optional>
#include <vector>

class QMouseEvent;
class QKeyEvent;
class QWindow;

namespace pf::ui {

struct WinControl::Data {
  WinControl* self = nullptr;
  QPointer<QWidget> widget;
  bool native = false;          // widget is a Qt control hosted by this WinControl
  std::intptr_t handle = 0;
  bool handleCreated = false;
  Rect nc;                      // non-client margins: left, top, right, bottom
  QImage buffer;                // the last painted frame (whole window)
  std::unique_ptr<Canvas> windowCanvas;
  bool painting = false;
  bool renderingNative = false;
  Rect updateRect;
  std::map<int, int> timers;    // our id -> Qt timer id
  std::vector<std::pair<int, PaintHook>> paintHooks;
  int nextPaintHook = 1;
  bool hasRgn = false;
  // The window region as the control set it, in its own coordinates; it may reach past the window (a child cut to
  // its parent's rounded corner gets the parent's shape). Only its part inside the window is the window's shape.
  std::optional<QRegion> windowRgn;
  bool settingGeometry = false;
  ControlRef<Control> mouseOver;
  bool paintFromCache = false;   // native widgets: the next paint shows the hooked frame
  bool refreshQueued = false;
  // Window scroll bars (SB_HORZ, SB_VERT): the state the control sets, and the widget that takes the mouse.
  struct Bar {
    bool wanted = false;       // WS_HSCROLL / WS_VSCROLL or showScrollBar
    bool shown = false;        // wanted and (scrollable or disabled-no-scroll)
    bool keepWhenFits = false; // SIF_DISABLENOSCROLL
    int min = 0, max = 0, pos = 0, trackPos = 0;
    unsigned page = 0;
    bool tracking = false;
    QPointer<QWidget> widget;
  };
  Bar bars[2];
  Rect frameNc;                  // the band the control asked for, without scroll bars
  QRegion pending;               // invalid area not painted yet (widget coordinates)
  // The key events whose handlers this control fired last (a key down, a key up, a character).
  std::uint64_t keyDownHeard = 0, keyUpHeard = 0, keyPressHeard = 0;
};

struct Bridge {
  // ---- widgets ----
  static QWidget* createWidget(WinControl* c);
  // The widget stops reporting to its control (before either goes away).
  static void detachWidget(QWidget* w);
  static void attachWidget(WinControl* c, QWidget* w);
  static void placeWidget(WinControl* c);
  static void updateWidgetVisibility(WinControl* c);
  // Gives the widget the part of the control's window region inside its rectangle, after either changed.
  static void applyWindowRgn(WinControl* c);
  // Makes the toolkit count again the area a window's opaque children cover, after the window system sized it.
  static void forgetOpaqueChildren(QWidget* w);
  static void createHandle(WinControl* c);
  static void applyWindowFlags(Form* f);
  // A visible top-level window that stays on top (other than except): a modal window shown while one exists is
  // kept above it too, or the window manager would let it hide the modal window's buttons.
  static bool topmostWindowShown(const QWidget* except = nullptr);
  // A window shown over an open modal form kept on top, so kept on top as well.
  static bool shownOverTopmostModal(Form* f);
  // Raises the shown stay-on-top windows over a window just brought to front (modal forms last).
  static void keepTopmostAbove(const QWidget* raised);
  // Run after every change of a top-level window's state or place in the stacking (maximized, restored, minimized
  // and back, raised, activated): the windows kept on top (stay-on-top forms, an open modal chain) go back over it.
  static void settleTopLevel(Form* changed);

  // ---- events ----
  static bool event(WinControl* c, QWidget* w, QEvent* e);
  static bool routeMouse(WinControl* c, QMouseEvent* me);
  static bool mouseInput(WinControl* c, int kind, MouseButton b, Point screenPt, ShiftState shift);
  static bool keyInput(WinControl* focus, int vk, ShiftState shift, const std::u32string& text, bool down);
  static bool typeChars(WinControl* focus, Form* form, const std::u32string& text, bool native);
  // Types characters into the focused control's native editor as if its keys had brought them.
  static void typeNatively(WinControl* focus, const std::u32string& chars);
  static void changeFocus(WinControl* to);
  static void activateForm(Form* f, int how);
  // The open modal form nothing blocks (nullptr when none is open).
  static Form* openModalForm();
  static void returnActivationToModal();
  // The open modal form (ours, else a toolkit dialog we opened) goes back over every window it blocks, the windows
  // shown over it back over it, the one given the activation last on top.
  static void keepModalOnTop(Form* modal, Form* activeOverModal);
  static Form* activeOverModal(Form* modal);
  static void keepModalAbovePressed(Form* pressed);
  // Puts an open toolkit dialog of ours (a file dialog) back on top, activated; false when none is open.
  static bool raiseToolkitModal();
  // The top-level windows of ours that are shown, drop-downs and other never activated ones included.
  static std::vector<Form*> shownTopForms();
  static void notifyParentsOfPress(WinControl* pressed, std::uint32_t downMsg, Point screenPt);
  static bool refusesActivation(Form* f);
  static void deactivateForm(Form* f);
  static void syncGeometryFromWidget(WinControl* c);

  // ---- painting ----
  static void paintWindow(WinControl* c, QImage& img, const Rect& update);
  // Scroll bars of windowed controls: places their widgets and paints them into a frame.
  static void placeScrollBars(WinControl* c);
  static void paintScrollBars(WinControl* c, QImage& img);
  static void paintEvent(WinControl* c, QWidget* w, const QRect& r);
  static bool nativePaintEvent(WinControl* c, QWidget* w, const QRect& r);

  // ---- dispatch with exception routing ----
  template <class F>
  static void guarded(F&& f) {
    try {
      f();
    } catch (...) {
      if (Application::exists()) Application::instance().handleCurrentException();
    }
  }

  static ShiftState currentShift;
  static bool passToNative;
  // The lParam of a WM_PASTE that announces a change a native editor makes by itself (a middle-click paste, a drop):
  // a control that lets it through leaves it to the editor (passToNative), one that refuses it returns.
  static constexpr std::intptr_t nativeEditorPaste = 1;
  // Asks the control before its native editor pastes or drops on its own; true when the editor may go on.
  static bool nativePasteAllowed(WinControl* c);
  // The pass-to-native answer belongs to one input event: an event handled inside a nested loop (a modal form a
  // handler opened) answers for itself and leaves the answer of the event that opened it as it was.
  struct NativePassScope {
    bool saved = passToNative;
    NativePassScope() { passToNative = false; }
    ~NativePassScope() { passToNative = saved; }
    NativePassScope(const NativePassScope&) = delete;
    NativePassScope& operator=(const NativePassScope&) = delete;
  };
  // Each key event the kernel delivers (a key down, a key up, one character) has its number while it goes (0
  // between events): a control's key handler fires once for it, however many classes on the control's chain, or
  // controls relaying to it, hand it the key.
  static std::uint64_t keyEvent;
  struct KeyEventScope {
    std::uint64_t saved = keyEvent;
    KeyEventScope();
    ~KeyEventScope() { keyEvent = saved; }
    KeyEventScope(const KeyEventScope&) = delete;
    KeyEventScope& operator=(const KeyEventScope&) = delete;
  };
  // True the first time a control's handler asks within the current key event (every time outside one).
  static bool firstHearing(std::uint64_t& heard) {
    if (keyEvent && heard == keyEvent) return false;
    heard = keyEvent;
    return true;
  }
  static WinControl* focused();
  // A control that kept the focus as the window system took it to another of our windows (leaving it was refused,
  // and the user told, a value it holds among the causes) keeps it for the rest of that gesture: the same click's or
  // activation's later attempts (the other window's activation, its focus, its press) are not put to it again, and
  // its window gets the activation back. The gesture ends at the next key or button release, or once the focus is
  // elsewhere (a message box telling the refusal took it).
  static ControlRef<WinControl> keptFocus;
  // True when the window system's attempt to take the focus to c's window is dropped for the control that kept it.
  static bool keepsFocusFrom(Control* c);
  static void returnKeptActivation();
  static ControlRef<Control> capture;
  static bool autoCapture;
  static ControlRef<Control> hintControl;
  static int hintTimer;
  static Point lastMouse;
  // A drag between controls: consumes the pointer input that belongs to it.
  static bool dragInput(int kind, MouseButton b, Point screenPt);
  // A child control moved (HTCAPTION) or sized (HTLEFT..HTBOTTOMRIGHT) by the mouse within its parent, from a
  // press on its non-client answer until the left button goes up.
  static void beginChildTracking(WinControl* c, int hit, Point screenPt);
  static bool childTrackingInput(int kind, MouseButton b, Point screenPt);
  // A press on a window's caption: the window moves only once the pressed pointer has gone the drag distance, so a
  // second press can still make a double click; the move then takes the window as far as the pointer went.
  static void beginCaptionPress(Form* f, Point screenPt);
  static bool captionPressInput(int kind, MouseButton b, Point screenPt);
  static void endCaptionPress();
  // Ends what holds the mouse: the capture (its owner hears WM_CAPTURECHANGED), a child's tracking and a drag
  // between controls (cancelled). Run at each activation change and modal start.
  static void endCapture();
  static void endMouseHolds();
  static void endChildTracking();
  static void clearTerminated() { Application::instance().terminated_ = false; }
};

Qt::CursorShape qtCursorShape(Cursor c);
// Asks the window manager to move the window with the pointer, the pointer held at Pointer (screen) when the move
// began; false when no manager that takes such a request runs.
bool startManagerMove(QWindow* window, Point pointer);
// Creates the loop's helper objects on the UI thread.
void initKernelObjects();

// Registry of live windowed controls by handle.
WinControl* liveControl(std::intptr_t handle);
void registerHandle(WinControl* c);
void unregisterHandle(WinControl* c);

// Timers (one Qt object serves every control timer and every Timer component).
int startControlTimer(WinControl* c, int id, int ms);
void stopQtTimer(int qtId);
int startCallbackTimer(int ms, std::function<void()> tick);
void postQueuedCall(std::function<void()> fn);
// Same, without exception routing (the call handles its own).
void postRawCall(std::function<void()> fn);

struct Application::Data {
  std::map<int, KeyHook> keyHooks;
  int nextKeyHook = 1;
  std::map<int, Application::MouseHook> mouseHooks;
  std::map<int, Application::ActivationHook> activationHooks;
  struct Posted {
    std::intptr_t handle;
    Message m;
  };
  std::deque<Posted> posted;
  std::vector<rtl::Component*> released;
  std::vector<Form*> zOrder;  // last activated first
  ControlRef<Form> activeForm;
  ControlRef<WinControl> focus;
  bool suppressChar = false;
  std::deque<std::function<void(Form&)>> modalScripts;
  std::vector<Form::SystemRequest> systemRequests;
  std::vector<std::function<void()>> queued;
  std::vector<std::string> hintsShown;
  bool hintsVisible = false;
};

// Deferred deletes requested with release(); run by the loops.
void flushReleased();
// Test seams used by the harness.
namespace detail {
void pushModalScript(std::function<void(Form&)> fn);
void clearModalScripts();
std::vector<Form::SystemRequest> takeSystemRequests();
void setNativeWidget(WinControl* c, QWidget* w);
}  // namespace detail
// A native field's own text and face colours over its palette (clNone: the palette's own).
void setNativeFieldColors(WinControl* c, Color text, Color back);
namespace detail {
QWidget* widgetOf(const WinControl* c);
// Places a control read from a description into the windowed control that encloses it there (the reader's
// parent hook; the standard controls' hook extends it for menu items).
void placeReadChild(rtl::Component* child, rtl::Component* enclosing);
}  // namespace detail

}  // namespace pf::ui
