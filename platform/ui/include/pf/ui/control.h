#pragma once
// Controls: the visual base (Control), windowless controls painted by their parent (GraphicControl),
// windowed controls (WinControl) and windowed controls that paint themselves (CustomControl).
// Layout (Align, Anchors, Margins, Constraints), the buffered paint pipeline with after-paint hooks,
// the window-procedure chain and per-control timers live here.

#include <pf/rtl/component.h>
#include <pf/ui/graphics.h>
#include <pf/ui/messages.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class WinControl;
class Form;

enum Align { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

using Anchors = unsigned;
enum Anchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

using ShiftState = unsigned;
enum Shift : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

enum MouseButton { mbLeft, mbRight, mbMiddle };

// Drag and drop between the program's controls: dmAutomatic starts a drag at a left press (it begins once the
// pointer moved a few pixels; a release before that is an ordinary click).
enum DragMode { dmManual, dmAutomatic };
enum DragState { dsDragEnter, dsDragLeave, dsDragMove };
class Control;
// (Sender, Source, X, Y, State, Accept): Accept starts true when the handler is assigned.
using DragOverEvent = rtl::Event<rtl::Component*, rtl::Component*, int, int, DragState, bool&>;
using DragDropEvent = rtl::Event<rtl::Component*, rtl::Component*, int, int>;
// (Sender, Target or nullptr when nothing took the drop, X, Y).
using EndDragEvent = rtl::Event<rtl::Component*, rtl::Component*, int, int>;
// The control a drag over this screen point would meet (the deepest enabled control of our topmost form there).
Control* findDragTarget(Point screenPt);

// A weak reference to a control: it goes empty as the control dies. Code that runs after a call that may free a
// control (a click handler that closes and deletes its own form, an item that ends its drop-down) asks alive()
// before it touches the control or anything it owned. The kernel keeps every control it remembers between events
// (the focus, the capture, a form's active and default controls, the control under the pointer, the hint's, a
// drag's source and target, the main form) in one, so a control freed while its window stays leaves nothing behind.
// It is the control's side of the watched references every component has (rtl::Watch).
class ControlWatch : public rtl::Watch {
public:
  constexpr ControlWatch() = default;
  explicit ControlWatch(Control* c);
  void set(Control* c);
  Control* get() const;
  // Called as a control starts to die: its watches go empty, and watches made from now on stay empty.
  static void controlDying(Control* c);
};

// A typed control watch, used as the pointer it holds: null once the control died.
template <class T>
using ControlRef = rtl::ComponentRef<T>;

// What the last input said about the pointer and the keys (the cursor position, the buttons and Shift
// held): controls that poll the input, such as an auto-scroll timer, read it here, and the test harness
// drives it through the same input path. swappedButtons mirrors the desktop's left-handed setting.
struct InputState {
  Point cursorPos;           // screen coordinates
  bool buttonDown[3] = {};   // indexed by MouseButton
  ShiftState shift = 0;
  bool swappedButtons = false;
};
InputState& inputState();
Point cursorPos();
// The primary button (the right one when the buttons are swapped) is held.
bool primaryButtonDown();
bool shiftKeyDown();

class WinControl;
// Key input for control as if typed while it had the focus, whether or not it has it: key hooks, the form's key
// preview, the control's own key handling and then a native editor, which takes the key as a real key press.
void sendKeyInput(WinControl& control, int vk, ShiftState shift, const std::u32string& text, bool down);
// A keyboard message sent to a control arrives as typed input: WM_KEYDOWN and WM_KEYUP carry a virtual key,
// WM_CHAR a character (pressed and released); any other message goes to the control's window procedure.
void sendKeyMessage(WinControl& control, std::uint32_t msg, std::intptr_t wParam);

using ControlStyle = unsigned;
enum : unsigned {
  csAcceptsControls = 1, csCaptureMouse = 2, csDesignInteractive = 4, csClickEvents = 8, csFramed = 0x10,
  csSetCaption = 0x20, csOpaque = 0x40, csDoubleClicks = 0x80, csFixedWidth = 0x100, csFixedHeight = 0x200,
  csNoDesignVisible = 0x400, csReplicatable = 0x800, csNoStdEvents = 0x1000, csDisplayDragImage = 0x2000,
  csReflector = 0x4000, csActionClient = 0x8000, csMenuEvents = 0x10000, csParentBackground = 0x20000,
};
using ControlStateFlags = unsigned;
enum : unsigned { csLButtonDown = 1, csClicked = 2, csPalette = 4, csReadingState = 8, csFocusing = 0x10,
                  csCreating = 0x20, csPaintCopy = 0x40, csCustomPaint = 0x80, csDestroyingHandle = 0x100 };

// Cursor ids.
using Cursor = int;
enum : int {
  crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22, crSizeNESW = -6,
  crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crDrag = -12,
  crNoDrop = -13, crHSplit = -14, crVSplit = -15, crMultiDrag = -16, crSQLWait = -17, crNo = -18,
  crAppStart = -19, crHelp = -20, crHandPoint = -21, crSizeAll = -22,
};

// Window style bits a createParams override may edit (interpreted into window flags).
enum : std::uint32_t {
  WS_OVERLAPPED = 0, WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_MINIMIZE = 0x20000000u,
  WS_VISIBLE = 0x10000000u, WS_DISABLED = 0x08000000u, WS_CLIPSIBLINGS = 0x04000000u,
  WS_CLIPCHILDREN = 0x02000000u, WS_MAXIMIZE = 0x01000000u, WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u,
  WS_DLGFRAME = 0x00400000u, WS_VSCROLL = 0x00200000u, WS_HSCROLL = 0x00100000u, WS_SYSMENU = 0x00080000u,
  WS_THICKFRAME = 0x00040000u, WS_MINIMIZEBOX = 0x00020000u, WS_MAXIMIZEBOX = 0x00010000u,
  WS_TABSTOP = 0x00010000u,
};
enum : std::uint32_t {
  WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_TRANSPARENT = 0x20, WS_EX_TOOLWINDOW = 0x80,
  WS_EX_WINDOWEDGE = 0x100, WS_EX_CLIENTEDGE = 0x200, WS_EX_APPWINDOW = 0x40000, WS_EX_LAYERED = 0x80000,
  WS_EX_COMPOSITED = 0x2000000, WS_EX_NOACTIVATE = 0x8000000,
};
enum : std::uint32_t { CS_DBLCLKS = 0x8, CS_DROPSHADOW = 0x20000 };

// Window scroll bars: bars, request codes of WM_HSCROLL / WM_VSCROLL (low word of wParam; the high word
// carries the thumb position for SB_THUMBTRACK and SB_THUMBPOSITION), scroll-info masks, metrics.
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
enum : int {
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6, SB_LEFT = 6,
  SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};
enum : unsigned { SIF_RANGE = 1, SIF_PAGE = 2, SIF_POS = 4, SIF_DISABLENOSCROLL = 8, SIF_TRACKPOS = 0x10, SIF_ALL = 0x17 };
enum : int { SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYHSCROLL_ARROW = 10 };

struct ScrollInfo {
  unsigned mask = SIF_ALL;
  int min = 0;
  int max = 0;
  unsigned page = 0;
  int pos = 0;
  int trackPos = 0;
};

struct CreateParams {
  std::string caption;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  std::uint32_t windowClassStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::intptr_t wndParent = 0;
};

// Space kept around a control aligned with margins.
class Margins : public rtl::Persistent {
public:
  Margins(int l = 3, int t = 3, int r = 3, int b = 3) : left(l), top(t), right(r), bottom(b) {}
  Margins(const Margins& o) : rtl::Persistent(), left(o.left), top(o.top), right(o.right), bottom(o.bottom) {}
  Margins& operator=(const Margins& o) {
    left = o.left, top = o.top, right = o.right, bottom = o.bottom;
    return *this;
  }
  bool operator==(const Margins& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  int left, top, right, bottom;
  // Setters for the property registry; they notify the owning control.
  int getLeft() const { return left; }
  int getTop() const { return top; }
  int getRight() const { return right; }
  int getBottom() const { return bottom; }
  void setLeft(int v) { left = v; onChange(nullptr); }
  void setTop(int v) { top = v; onChange(nullptr); }
  void setRight(int v) { right = v; onChange(nullptr); }
  void setBottom(int v) { bottom = v; onChange(nullptr); }
  NotifyEvent onChange;
};

// Size limits of a control; 0 = no limit.
class SizeConstraints : public rtl::Persistent {
public:
  SizeConstraints(int minW = 0, int minH = 0, int maxW = 0, int maxH = 0)
      : minWidth(minW), minHeight(minH), maxWidth(maxW), maxHeight(maxH) {}
  SizeConstraints(const SizeConstraints& o)
      : rtl::Persistent(), minWidth(o.minWidth), minHeight(o.minHeight), maxWidth(o.maxWidth), maxHeight(o.maxHeight) {}
  SizeConstraints& operator=(const SizeConstraints& o) {
    minWidth = o.minWidth, minHeight = o.minHeight, maxWidth = o.maxWidth, maxHeight = o.maxHeight;
    return *this;
  }
  bool operator==(const SizeConstraints& o) const {
    return minWidth == o.minWidth && minHeight == o.minHeight && maxWidth == o.maxWidth && maxHeight == o.maxHeight;
  }
  int minWidth, minHeight, maxWidth, maxHeight;
  int getMinWidth() const { return minWidth; }
  int getMinHeight() const { return minHeight; }
  int getMaxWidth() const { return maxWidth; }
  int getMaxHeight() const { return maxHeight; }
  void setMinWidth(int v) { minWidth = v; onChange(nullptr); }
  void setMinHeight(int v) { minHeight = v; onChange(nullptr); }
  void setMaxWidth(int v) { maxWidth = v; onChange(nullptr); }
  void setMaxHeight(int v) { maxHeight = v; onChange(nullptr); }
  NotifyEvent onChange;
};

enum class PaintStage { Client, NonClient };
// Runs after the control's own painting (native or custom) and its graphic children; may read and change pixels.
using PaintHook = std::function<void(Canvas& canvas, PaintStage stage, const Rect& updateRect)>;

using MouseEvent = rtl::Event<rtl::Component*, MouseButton, ShiftState, int, int>;
using MouseMoveEvent = rtl::Event<rtl::Component*, ShiftState, int, int>;
using MouseWheelEvent = rtl::Event<rtl::Component*, ShiftState, int, Point, bool&>;
using KeyEvent = rtl::Event<rtl::Component*, int&, ShiftState>;
using KeyPressEvent = rtl::Event<rtl::Component*, char32_t&>;
using ContextPopupEvent = rtl::Event<rtl::Component*, Point, bool&>;

// ---- Control -------------------------------------------------------------------------------------

class Control : public rtl::Component {
public:
  explicit Control(rtl::Component* owner);
  ~Control() override;
  std::string className() const override { return "TControl"; }

  // Parent and tree.
  WinControl* parent() const { return parent_; }
  virtual void setParent(WinControl* p);
  // The form this control sits on (the nearest Form ancestor, itself for a form), or null.
  Form* parentForm() const;
  void bringToFront();
  void sendToBack();
  virtual bool isWindowed() const { return false; }

  // Geometry (parent client coordinates).
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void setLeft(int v) { setBounds(v, top_, width_, height_); }
  void setTop(int v) { setBounds(left_, v, width_, height_); }
  void setWidth(int v) { setBounds(left_, top_, v, height_); }
  void setHeight(int v) { setBounds(left_, top_, width_, v); }
  virtual void setBounds(int l, int t, int w, int h);
  Rect boundsRect() const { return Rect::fromBounds(left_, top_, width_, height_); }
  void setBoundsRect(const Rect& r) { setBounds(r.left, r.top, r.width(), r.height()); }
  virtual Rect clientRect() const { return Rect(0, 0, width_, height_); }
  int clientWidth() const { return clientRect().width(); }
  int clientHeight() const { return clientRect().height(); }
  void setClientSize(int w, int h);
  void setClientWidth(int w) { setClientSize(w, clientHeight()); }
  void setClientHeight(int h) { setClientSize(clientWidth(), h); }
  // Screen position of the client area's top-left corner.
  virtual Point clientOrigin() const;
  Point clientToScreen(Point p) const;
  Point screenToClient(Point p) const;
  Point clientToParent(Point p, const WinControl* ancestor = nullptr) const;

  // Layout.
  Align align() const { return align_; }
  void setAlign(Align a);
  Anchors anchors() const { return anchors_; }
  void setAnchors(Anchors a);
  bool alignWithMargins() const { return alignWithMargins_; }
  void setAlignWithMargins(bool v);
  const Margins& margins() const { return margins_; }
  Margins& margins() { return margins_; }
  void setMargins(const Margins& m);
  const SizeConstraints& constraints() const { return constraints_; }
  SizeConstraints& constraints() { return constraints_; }
  void setConstraints(const SizeConstraints& c);
  bool autoSize() const { return autoSize_; }
  virtual void setAutoSize(bool v) { autoSize_ = v; }

  // Visibility and state.
  bool visible() const { return visible_; }
  virtual void setVisible(bool v);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  // Visible and every ancestor visible (and the form shown).
  virtual bool showing() const;
  bool enabled() const { return enabled_; }
  virtual void setEnabled(bool v);

  // Appearance.
  Color color() const { return color_; }
  void setColor(Color c);
  bool parentColor() const { return parentColor_; }
  void setParentColor(bool v);
  Font& font() { return font_; }
  const Font& font() const { return font_; }
  void setFont(const Font& f) { font_.assign(f); }
  bool parentFont() const { return parentFont_; }
  void setParentFont(bool v);
  bool parentBackground() const { return (controlStyle_ & csParentBackground) != 0; }
  void setParentBackground(bool v);
  bool ctl3D() const { return ctl3D_; }
  void setCtl3D(bool v) { ctl3D_ = v; }
  bool doubleBuffered() const { return doubleBuffered_; }
  void setDoubleBuffered(bool v) { doubleBuffered_ = v; }
  unsigned styleElements() const { return styleElements_; }
  void setStyleElements(unsigned v) { styleElements_ = v; }

  // Text and help.
  const std::string& caption() const { return text_; }
  void setCaption(const std::string& s) { setText(s); }
  const std::string& text() const { return text_; }
  virtual void setText(const std::string& s);
  const std::string& hint() const { return hint_; }
  void setHint(const std::string& h) { hint_ = h; }
  bool showHint() const { return showHint_; }
  void setShowHint(bool v) { showHint_ = v; parentShowHint_ = false; }
  bool parentShowHint() const { return parentShowHint_; }
  void setParentShowHint(bool v) { parentShowHint_ = v; }
  // Whether a hint is shown for this control (own flag or inherited from the parent chain).
  bool effectiveShowHint() const;
  Cursor cursor() const { return cursor_; }
  void setCursor(Cursor c);
  rtl::Component* popupMenu() const { return popupMenu_; }
  void setPopupMenu(rtl::Component* m) { popupMenu_ = m; }
  int helpContext() const { return helpContext_; }
  void setHelpContext(int v) { helpContext_ = v; }
  const std::string& helpKeyword() const { return helpKeyword_; }
  void setHelpKeyword(const std::string& k) { helpKeyword_ = k; }

  ControlStyle controlStyle() const { return controlStyle_; }
  void setControlStyle(ControlStyle s) { controlStyle_ = s; }
  ControlStateFlags controlState() const { return controlState_; }
  void setControlState(ControlStateFlags s) { controlState_ = s; }

  // Painting.
  virtual void invalidate();
  void repaint();
  void update();
  void refresh() { repaint(); }
  // Renders the control (and its children) into canvas with its top-left at (x, y).
  virtual void paintTo(Canvas& canvas, int x, int y);

  // Messages.
  std::intptr_t perform(std::uint32_t msg, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
  void dispatch(Message& m);
  int addWndProcHook(WndProcHook hook);
  // Removes a hook; other hooks (inner or outer) stay in place.
  void removeWndProcHook(int id);

  // Mouse capture.
  void setCapture();
  void releaseCapture();
  static Control* mouseCapture();

  // Events.
  NotifyEvent onClick, onDblClick, onResize, onMouseEnter, onMouseLeave;
  // Drag and drop.
  DragMode dragMode() const { return dragMode_; }
  void setDragMode(DragMode m) { dragMode_ = m; }
  // Starts dragging this control: at once, or once the pointer moved threshold pixels (-1: the default 5).
  void beginDrag(bool immediate, int threshold = -1);
  // Ends the drag this control started: with drop, the control under the pointer gets it when it accepts.
  void endDrag(bool drop);
  bool dragging() const;
  NotifyEvent onStartDrag;
  DragOverEvent onDragOver;
  DragDropEvent onDragDrop;
  EndDragEvent onEndDrag;
  // The drag reaching this control: the events above (a control without onDragOver accepts nothing).
  virtual void doStartDrag() { onStartDrag(this); }
  virtual void dragOver(Control* source, int x, int y, DragState state, bool& accept);
  virtual void dragDrop(Control* source, int x, int y) { onDragDrop(this, source, x, y); }
  virtual void doEndDrag(Control* target, int x, int y) { onEndDrag(this, target, x, y); }
  MouseEvent onMouseDown, onMouseUp;
  MouseMoveEvent onMouseMove;
  MouseWheelEvent onMouseWheel;
  ContextPopupEvent onContextPopup;

  // Operations that fire the events (callers such as buttons and tests use them).
  virtual void click();

  // Called by the message defaults; overrides that skip the base suppress the event.
  virtual void dblClick();
  virtual void mouseDown(MouseButton b, ShiftState s, int x, int y);
  virtual void mouseMove(ShiftState s, int x, int y);
  virtual void mouseUp(MouseButton b, ShiftState s, int x, int y);
  virtual bool mouseWheel(ShiftState s, int delta, Point mousePos);
  virtual void resize();

protected:
  // The window procedure: overrides handle what they need and call the base for the rest.
  virtual void wndProc(Message& m);
  // The class's default handling of a message (what "inherited" reaches at the end of the chain).
  virtual void defaultHandler(Message& m);
  virtual void changed() {}
  virtual void visibleChanging() {}
  virtual bool canResize(int& w, int& h);
  void constrain(int& w, int& h) const;
  // Sends m to every child control (windowed and graphic) until one answers non-zero.
  void notifyControls(std::uint32_t msg, std::intptr_t w = 0, std::intptr_t l = 0);
  Color effectiveColor() const;

  friend class WinControl;
  friend struct Bridge;
  WinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  // Anchor distances recorded when the control was placed: right and bottom gaps, and the parent size.
  int anchorRight_ = 0, anchorBottom_ = 0, anchorParentW_ = -1, anchorParentH_ = -1;
  Align align_ = alNone;
  Anchors anchors_ = akLeft | akTop;
  bool alignWithMargins_ = false;
  Margins margins_;
  SizeConstraints constraints_;
  bool autoSize_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  Color color_ = rtl::clBtnFace;
  bool parentColor_ = false;
  Font font_;
  bool parentFont_ = true;
  bool ctl3D_ = true;
  bool doubleBuffered_ = false;
  unsigned styleElements_ = 7;
  std::string text_, hint_, helpKeyword_;
  bool showHint_ = false, parentShowHint_ = true;
  Cursor cursor_ = crDefault;
  rtl::ComponentRef<rtl::Component> popupMenu_;
  int helpContext_ = 0;
  ControlStyle controlStyle_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
  ControlStateFlags controlState_ = 0;
  DragMode dragMode_ = dmManual;

private:
  struct HookEntry {
    int id;
    WndProcHook hook;
  };
  std::vector<HookEntry> hooks_;
  int nextHookId_ = 1;
  friend class ControlWatch;
  void runChain(Message& m, size_t index);
  void applyParentColor(Color c);
  void applyParentFont(const Font& f);
};

// ---- GraphicControl ------------------------------------------------------------------------------

// Windowless: painted and hit-tested by its parent.
class GraphicControl : public Control {
public:
  explicit GraphicControl(rtl::Component* owner);
  std::string className() const override { return "TGraphicControl"; }
  // Valid while the control paints.
  Canvas& canvas();
  void invalidate() override;
  void paintTo(Canvas& canvas, int x, int y) override;

protected:
  virtual void paint() {}
  void defaultHandler(Message& m) override;

private:
  friend struct Bridge;
  Canvas* canvas_ = nullptr;
};

// ---- WinControl ----------------------------------------------------------------------------------

class WinControl : public Control {
public:
  explicit WinControl(rtl::Component* owner);
  ~WinControl() override;
  std::string className() const override { return "TWinControl"; }
  bool isWindowed() const override { return true; }

  // A stable id for postMessage/sendMessage; creating it makes the window (createParams is applied).
  std::intptr_t handle();
  bool handleAllocated() const;

  // Children in z-order (first = bottom).
  int controlCount() const { return static_cast<int>(controls_.size()); }
  Control* controls(int i) const { return controls_[static_cast<size_t>(i)]; }
  const std::vector<Control*>& controlList() const { return controls_; }
  // Deepest visible child at a client point (graphic children included; disabled ones when allowDisabled).
  Control* controlAtPos(Point p, bool allowDisabled = false, bool allowWinControls = true) const;

  // Layout.
  // changing: the control whose change caused the realignment (it goes first among equal positions).
  void alignControls(Control* changing = nullptr);
  void disableAlign();
  void enableAlign();
  bool aligning() const { return alignLevel_ > 0; }
  virtual void adjustClientRect(Rect& r);
  Rect clientRect() const override;
  Point clientOrigin() const override;

  // Focus and keyboard.
  virtual bool canFocus() const;
  void setFocus();
  bool focused() const;
  bool containsFocus() const;
  bool tabStop() const { return tabStop_; }
  void setTabStop(bool v) { tabStop_ = v; }
  // Whether Tab stops here now: the tab stop, unless the control decides by its state (a set of radio buttons none
  // of which is checked is entered at its first).
  virtual bool isTabStop() const { return tabStop_; }
  int tabOrder() const;
  void setTabOrder(int v);
  // Tab-stop controls inside this one in tab order, depth-first.
  std::vector<WinControl*> tabList() const;
  WinControl* findNextControl(WinControl* current, bool forward, bool checkTabStop, bool checkParent) const;

  // Non-client band (client area inset set by WM_NCCALCSIZE).
  Rect ncMargins() const;
  void recalcNonClient();
  // A canvas on the whole window (non-client band included); drawing on it reaches the screen.
  Canvas& windowCanvas();
  // During a paint: the area being painted (client coordinates).
  Rect updateRect() const;
  // Marks only r (client coordinates) for repainting; the rest keeps its last frame.
  void invalidateRect(const Rect& r);

  // Window scroll bars (SB_HORZ, SB_VERT). A bar the style asks for (WS_HSCROLL, WS_VSCROLL) shows while its
  // range exceeds its page (always with SIF_DISABLENOSCROLL); it takes room from the client area. User actions
  // arrive as WM_HSCROLL / WM_VSCROLL; the control moves the position itself with setScrollInfo.
  int setScrollInfo(int bar, const ScrollInfo& info, bool redraw = true);
  bool getScrollInfo(int bar, ScrollInfo& info) const;
  int scrollPos(int bar) const;
  void showScrollBar(int bar, bool show);
  bool scrollBarVisible(int bar) const;
  // Screen rectangle of a shown bar in window coordinates (empty when hidden).
  Rect scrollBarRect(int bar) const;
  // System metrics asked through the control (so they can follow its screen): SM_CXVSCROLL, SM_CYHSCROLL.
  virtual int systemMetric(int index) const;

  // Timers by id: ticks arrive as WM_TIMER(id). Re-setting an id restarts it.
  void setTimer(int id, int ms);
  void killTimer(int id);
  bool timerActive(int id) const;

  // After-paint hooks, run in installation order.
  int addPaintHook(PaintHook hook);
  void removePaintHook(int id);

  // Window shape (null: none).
  void setWindowRgn(const Region* rgn);
  bool hasWindowRgn() const;

  void setBounds(int l, int t, int w, int h) override;
  void setVisible(bool v) override;
  void setEnabled(bool v) override;
  void setParent(WinControl* p) override;
  bool showing() const override;
  void invalidate() override;
  void paintTo(Canvas& canvas, int x, int y) override;

  // Whether input to this control is blocked by a modal form.
  bool inputBlocked() const;

  rtl::NotifyEvent onEnter, onExit;
  KeyEvent onKeyDown, onKeyUp;
  KeyPressEvent onKeyPress;

  struct Data;
  Data& data() const { return *data_; }

  virtual void keyDown(int& key, ShiftState shift);
  virtual void keyUp(int& key, ShiftState shift);
  virtual void keyPress(char32_t& ch);
  virtual void doEnter();
  virtual void doExit();

protected:
  virtual void createParams(CreateParams& params);
  // Called once the window exists (after createParams was applied).
  virtual void createWnd() {}
  void defaultHandler(Message& m) override;
  virtual void paintWindow(Canvas& canvas);
  // Controls that draw a frame in their non-client band answer WM_NCCALCSIZE; the default is no band.
  virtual void controlsAligned() {}
  virtual void alignControl(Control* c, Rect& r);

  friend class Control;
  friend struct Bridge;
  void insertControl(Control* c);
  void removeControl(Control* c);

  std::vector<Control*> controls_;
  std::vector<WinControl*> tabOrderList_;  // windowed children in tab order (independent of z-order)
  bool tabStop_ = false;
  int alignLevel_ = 0;
  bool alignPending_ = false;

private:
  // Freeing: whether c goes with this control (owned by it, directly or through its owners); a child's window let go
  // as this control dies.
  bool goesWithThis(const Control* c) const;
  void letWindowGo(WinControl* child);
  std::unique_ptr<Data> data_;
};

// ---- CustomControl -------------------------------------------------------------------------------

// Windowed and painted by its own paint() on canvas().
class CustomControl : public WinControl {
public:
  explicit CustomControl(rtl::Component* owner);
  std::string className() const override { return "TCustomControl"; }
  // Valid while the control paints.
  Canvas& canvas();

protected:
  virtual void paint() {}
  void paintWindow(Canvas& canvas) override;

private:
  Canvas* canvas_ = nullptr;
};

}  // namespace pf::ui
