/*
 * Supplies a bordered caption panel and its movable, see-through, painted and collapsible
 * variants, plus the marks and the rubber band used on a design surface. Functions that other code
 * installs (button factory, main window probe, tree menu rectangle, designer hooks) live in
 * function statics and are tested before they are called. Marks and handles are siblings of the
 * control they decorate and are made without an owner, so the code that shows them must also hide
 * them. Clipping children to rounded corners runs from a message that paint posts, not inside
 * paint.
 */
#include "forms/KalvPanels.h"

#include <algorithm>
#include <cmath>

#include "forms/KalvButtons.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/strings.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/input_delivery.h"
#include "services/KalvMultiLangDlg.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

using namespace pf::ui;
using pf::rtl::Color;
using pf::rtl::Component;
using pf::rtl::Point;
using pf::rtl::Rect;
using pf::rtl::clGrayText;
using pf::rtl::clRed;
using pf::rtl::clBlack;

// While this is set, a press on a move panel leaves Down false, so the moves that follow do not
// drag the window.
bool g_TouchMode = false;

namespace {

// A function static is constructed on first use, so a factory may be installed while other globals
// are still being initialised. The two accessors below work the same way.
TKalvButtonFactory& buttonFactory() {
  static TKalvButtonFactory fn;
  return fn;
}

TKalvMovePanel::TTreeMenuRectFn& treeMenuRectFn() {
  static TKalvMovePanel::TTreeMenuRectFn fn;
  return fn;
}

TKalvTransparentPanel::TMainWndProbe& mainWndProbe() {
  static TKalvTransparentPanel::TMainWndProbe fn;
  return fn;
}

Color shade(Color c, int pct) { return kvz::MixBlack(toRGB(c), pct); }

}  // namespace

void SetKalvButtonFactory(TKalvButtonFactory fn) { buttonFactory() = std::move(fn); }

// Without an installed factory the result is a plain Button and Kind is dropped. Code that relies
// on kinds has to check for them, as SetToggleKind does.
Button* CreateKalvButton(Component* Owner, TKalvButtonKind Kind) {
  if (buttonFactory()) return buttonFactory()(Owner, Kind);
  return new Button(Owner);
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvPanel

TKalvPanel::TKalvPanel(Component* AOwner) : Panel(AOwner) {
  bevelOuter_ = bvNone;
  font().setName("Segoe UI");
  font().setHeight(-11);
  setParentFont(false);
}

void TKalvPanel::realignAndPaint() {
  alignControls();
  invalidate();
}

// Takes the same frame off the client area that TextRect takes off the caption box, so a change to
// one inset needs the same change in the other. A single border with a border width of 1 and no
// bevels gives 1 + 1 = 2 pixels per side.
void TKalvPanel::adjustClientRect(Rect& r) {
  CustomControl::adjustClientRect(r);
  int inset = borderWidth_ + (BorderSingle() ? 1 : 0);
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  r = Rect(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset);
}

Rect TKalvPanel::TextRect() const {
  Rect r(0, 0, width(), height());
  int inset = borderWidth_ + (BorderSingle() ? 1 : 0);
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  return Rect(r.left + inset, r.top + inset, r.right - inset, r.bottom - inset);
}

// Paints from the outside in, with r shrinking after each layer: fill, single border, outer bevel,
// border width, inner bevel. With withCaption false it stops before the text, which lets
// TKalvPaintedPanel draw its own multi-line caption on the same frame.
void TKalvPanel::PaintPanel(bool withCaption) {
  Canvas& c = canvas();
  Rect r(0, 0, width(), height());
  const Color back = toRGB(color());
  c.brush().setColor(back);
  c.fillRect(r);
  if (BorderSingle()) {
    c.brush().setColor(0x000000);
    c.frameRect(r);
    r = Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
  }
  // Draws bevelWidth_ nested rings. The pen goes up the left side and along the top in one shade,
  // then down the right side and back along the bottom in the other; a raised cut has the light
  // shade first, a lowered one the dark shade. The rectangle then shrinks for the next layer.
  auto bevel = [&](TBevelCut cut) {
    if (cut == bvNone || cut == bvSpace) return;
    const Color hi = kvz::MixWhite(back, 60), lo = shade(back, 35);
    for (int i = 0; i < bevelWidth_; ++i) {
      c.pen().setColor(cut == bvRaised ? hi : lo);
      c.moveTo(r.left + i, r.bottom - 1 - i);
      c.lineTo(r.left + i, r.top + i);
      c.lineTo(r.right - 1 - i, r.top + i);
      c.pen().setColor(cut == bvRaised ? lo : hi);
      c.lineTo(r.right - 1 - i, r.bottom - 1 - i);
      c.lineTo(r.left + i, r.bottom - 1 - i);
    }
    r = Rect(r.left + bevelWidth_, r.top + bevelWidth_, r.right - bevelWidth_, r.bottom - bevelWidth_);
  };
  bevel(bevelOuter_);
  r = Rect(r.left + borderWidth_, r.top + borderWidth_, r.right - borderWidth_, r.bottom - borderWidth_);
  bevel(bevelInner_);
  if (!withCaption || !showCaption_ || caption().empty()) return;
  c.font().assign(font());
  if (!enabled()) c.font().setColor(clGrayText);
  c.brush().setStyle(bsClear);
  // DT_VCENTER and DT_BOTTOM take effect only together with DT_SINGLELINE, so this base caption
  // stays on one line. Top alignment needs no flag and adds 0.
  unsigned flags = DT_SINGLELINE | DT_EXPANDTABS;
  flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
  flags |= verticalAlignment_ == taVerticalCenter ? unsigned(DT_VCENTER) : verticalAlignment_ == taAlignBottom ? unsigned(DT_BOTTOM) : 0u;
  Rect tr = TextRect();
  c.drawText(caption(), tr, flags);
}

void TKalvPanel::paint() {
  PaintPanel(true);
  // Runs last, so whatever the handler draws lies over the frame and the caption.
  if (OnPaint) OnPaint(this);
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvMovePanel

TKalvMovePanel::TKalvMovePanel(Component* AOwner) : TKalvPanel(AOwner) {
  kvz::AttachModernCorners(this, -2, true, kvz::mcAll, true);
}

void TKalvMovePanel::SetTreeMenuRectFn(TTreeMenuRectFn fn) { treeMenuRectFn() = std::move(fn); }

// Picks the side of Area from the direction of the drag. With Area from 0 to 1000, W = 200 and a
// start at 500, an end at 480 has moved 20 to the left and gives 0; an end at 495 has moved 5 and
// gives 800. A move to the right gives 800 too.
int TKalvMovePanel::SnapLeft(const Rect& Area, int StartLeft, int Left, int W) {
  return StartLeft - Left > 10 ? Area.left : Area.right - W;
}

Form* TKalvMovePanel::ParentForm() const { return parentForm(); }

void TKalvMovePanel::wndProc(Message& m) {
  TKalvPanel::wndProc(m);
  // The drag goes on outside the panel: the press captures the mouse. A press on a child control (a button on the
  // strip) reaches the panel too, with the child's window in wParam: that one stays the child's.
  if (m.msg == WM_SETCURSOR && !hasState(pf::rtl::csDesigning) && m.wParam == handle() &&
      static_cast<std::uint32_t>(hiWord(m.lParam)) == WM_LBUTTONDOWN)
    setCapture();
}

void TKalvMovePanel::mouseDown(MouseButton, ShiftState, int x, int y) {
  // The press is the start of a drag only: OnMouseDown does not fire.
  Moved = false;
  // Moves drag the window only while Down is set, and mouseUp snaps only if it is still set.
  Down = !g_TouchMode;
  Orig = {x, y};
  // Remembered for mouseUp, which compares it with the form's final left to find out whether and
  // in which direction the form has travelled.
  if (Form* f = ParentForm()) StartMoving = f->left();
}

void TKalvMovePanel::mouseMove(ShiftState s, int x, int y) {
  TKalvPanel::mouseMove(s, x, y);
  Moved = true;
  if (!Down) return;
  MoveToTheLeft = Orig.x >= x;
  // x and y are relative to the panel, which travels with the window it drags. Orig can therefore
  // stay fixed: with a press at x = 10 and the pointer now at 17, the window moves by 7 and the
  // pointer is at 10 again.
  const int dx = x - Orig.x, dy = y - Orig.y;
  // An owner that is a window control is what gets moved; the parent form is moved only when the
  // owner is not one.
  if (auto* w = dynamic_cast<WinControl*>(owner())) {
    w->setLeft(w->left() + dx);
    w->setTop(w->top() + dy);
  } else if (Form* f = ParentForm()) {
    f->setLeft(f->left() + dx);
    f->setTop(f->top() + dy);
  }
}

void TKalvMovePanel::mouseUp(MouseButton, ShiftState, int, int) {
  Form* f = ParentForm();
  // Snapping needs a real drag that changed the form's left position, so a click or a purely
  // vertical drag leaves the form where it is.
  if (AutoArange && Down && Moved && f && f->left() != StartMoving) {
    auto* mainWnd = dynamic_cast<Form*>(f->owner());
    // With no installed function, or a form not owned by another form, the rectangle stays empty
    // and the form remains where it was dropped.
    const Rect r = mainWnd && treeMenuRectFn() ? treeMenuRectFn()(mainWnd) : Rect{};
    if (!r.isEmpty()) {
      MoveToTheLeft = StartMoving - f->left() > 10;
      const int newLeft = SnapLeft(r, StartMoving, f->left(), f->width());
      f->setTop(MinY);
      // MinY and MaxY set the vertical span of the docked form: 40 and 640 give a height of 600.
      // When MaxY is not above MinY the height stays unchanged.
      if (MaxY > MinY) f->setHeight(MaxY - MinY);
      f->setLeft(newLeft);
    }
  }
  // The drag state is reset whether or not the form was snapped. The capture is released only if
  // this panel holds it, so that of another control is left alone.
  Down = false;
  Moved = false;
  if (mouseCapture() == this) releaseCapture();
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvTransparentPanel

TKalvTransparentPanel::TKalvTransparentPanel(Component* AOwner) : TKalvPanel(AOwner) {
  controlStyle_ &= ~csSetCaption;
  BmpTop = top();
}

TKalvTransparentPanel::~TKalvTransparentPanel() = default;

void TKalvTransparentPanel::SetMainWndProbe(TMainWndProbe fn) { mainWndProbe() = std::move(fn); }

void TKalvTransparentPanel::SetBlendColor(Color c) {
  FBlendColor = c;
  invalidate();
}

// Values outside the range are pulled to its ends: 300 becomes 255 and -5 becomes 0. Zero makes
// PaintSnapshot skip the blend.
void TKalvTransparentPanel::SetBlendAlpha(int a) {
  FBlendAlpha = std::clamp(a, 0, 255);
  invalidate();
}

// Drops the snapshot without repainting. The next PaintSnapshot or GetColor finds none and
// captures a new one.
void TKalvTransparentPanel::ClearBackground() { FBackground.reset(); }

void TKalvTransparentPanel::CaptureBackground() {
  CaptureSnapshot();
  // Glass buttons on the panel built their faces on the old snapshot: they rebuild them on the new one.
  for (Control* c : controlList())
    if (auto* g = dynamic_cast<kvz::TKalvGlassButton*>(c)) {
      g->ForceRedraw = true;
      g->invalidate();
    }
}

// Fills FBackground in one of three ways: a grab of the screen when the parent is not the main
// window, a plain fill when the main window has one colour, or a recomputed part of its gradient.
// The colours stored here are also what setBounds compares to notice a change of theme.
void TKalvTransparentPanel::CaptureSnapshot() {
  // The bitmap is at least 1 by 1, even for a panel that has been sized down to nothing.
  const int w = std::max(1, clientWidth()), h = std::max(1, clientHeight());
  FBackground = std::make_unique<Bitmap>(w, h);
  TMainWndInfo info;
  if (mainWndProbe() && parent()) info = mainWndProbe()(parent());
  if (!info.IsMainWnd) {
    UniColor = false;
    MainWndParent = false;
    // What lies behind: the screen there (our own windows rendered where the system gives no copy), with the
    // panel itself left out.
    const Point o = clientToScreen({0, 0});
    // The field is set directly, not through setVisible, so hiding the panel for the grab runs
    // none of the setter's work. It must be put back straight after the grab.
    const bool wasVisible = visible_;
    visible_ = false;
    screen().grab(Rect::fromBounds(o.x, o.y, w, h), *FBackground);
    visible_ = wasVisible;
    return;
  }
  MainWndParent = true;
  Kind = info.Kind;
  AStartColor = info.StartBk;
  AEndColor = info.EndBk;
  UniColor = AEndColor == AStartColor;
  Canvas& c = FBackground->canvas();
  // In this case PaintSnapshot fills the panel with AStartColor and does not draw the bitmap.
  if (UniColor) {
    c.brush().setColor(clRed);
    c.fillRect(Rect(0, 0, w, h));
    return;
  }
  // The main window's vertical gradient, recomputed for the panel's rows.
  const Color s = toRGB(AStartColor), e = toRGB(AEndColor);
  // The gradient spans the parent's client height, not the panel's. The loop has to start at the
  // parent's first row because the channels are summed up step by step: a channel going from 0 to
  // 100 over 200 rows grows by 0.5 a row and is 25 at row 50.
  const int ph = std::max(1, parent()->clientHeight());
  double rr = s & 0xFF, gg = (s >> 8) & 0xFF, bb = (s >> 16) & 0xFF;
  const double dr = (double(e & 0xFF) - rr) / ph, dg = (double((e >> 8) & 0xFF) - gg) / ph,
               db = (double((e >> 16) & 0xFF) - bb) / ph;
  for (int y = 0; y < ph; ++y) {
    const Color row = pf::rtl::rgb(int(rr), int(gg), int(bb));
    // Turns a parent row into a panel row: for a panel at top 40, parent row 40 fills panel row 0.
    // Rows above or below the panel only advance the sums.
    const int py = y - top();
    if (py >= 0 && py < h) {
      c.brush().setColor(row);
      c.fillRect(Rect(0, py, w, py + 1));
    }
    rr += dr, gg += dg, bb += db;
  }
}

// Returns the snapshot's colour at a point after blending. The blend goes onto a copy, since
// painting it into FBackground would tint the stored snapshot again with each call.
Color TKalvTransparentPanel::GetColor(int X, int Y) {
  if (!FBackground) CaptureBackground();
  Bitmap copy(FBackground->width(), FBackground->height());
  copy.canvas().draw(0, 0, *FBackground);
  Bitmap blend(copy.width(), copy.height());
  blend.canvas().brush().setColor(FBlendColor);
  blend.canvas().fillRect(Rect(0, 0, copy.width(), copy.height()));
  copy.canvas().draw(0, 0, blend, FBlendAlpha);
  return copy.canvas().pixel(X, Y);
}

void TKalvTransparentPanel::PaintSnapshot(Canvas& c) {
  if (!FBackground) CaptureBackground();
  const Rect r(0, 0, width(), height());
  if (MainWndParent && UniColor) {
    c.brush().setColor(AStartColor);
    c.fillRect(r);
    return;
  }
  c.draw(0, 0, *FBackground);
  if (FBlendAlpha > 0) {
    // A bitmap of the blend colour is drawn over the snapshot with FBlendAlpha as its opacity, so
    // the snapshot itself stays untouched and the colour or alpha can change without a new
    // capture.
    Bitmap blend(std::max(1, r.width()), std::max(1, r.height()));
    blend.canvas().brush().setColor(FBlendColor);
    blend.canvas().fillRect(Rect(0, 0, blend.width(), blend.height()));
    c.draw(0, 0, blend, FBlendAlpha);
  }
}

void TKalvTransparentPanel::paint() {
  // All drawing happens with the background: the snapshot and the blend.
  PaintSnapshot(canvas());
  if (OnPaint) OnPaint(this);
}

void TKalvTransparentPanel::wndProc(Message& m) {
  switch (m.msg) {
    // Reports the background as erased without drawing, because paint covers the panel with the
    // snapshot; a separate erase would flash in between.
    case WM_ERASEBKGND:
      m.result = 1;
      return;
    case WM_MOVE:
    case WM_PARENTNOTIFY:
      // The base handler goes first so that the capture below works with the panel's new position.
      // The old snapshot shows what lay behind the former place.
      TKalvPanel::wndProc(m);
      ClearBackground();
      CaptureBackground();
      return;
    default:
      TKalvPanel::wndProc(m);
  }
}

// Handles a move or resize after the main window's colours have changed. The stale snapshot is
// dropped and the bounds change while the panel's visible flag is off; the flag is then restored
// and the panel repainted, and painting captures again if no snapshot exists by then.
void TKalvTransparentPanel::setBounds(int l, int t, int w, int h) {
  if (visible() && parent() && mainWndProbe()) {
    const TMainWndInfo info = mainWndProbe()(parent());
    if (info.IsMainWnd && (AStartColor != info.StartBk || AEndColor != info.EndBk)) {
      ClearBackground();
      visible_ = false;
      TKalvPanel::setBounds(l, t, w, h);
      visible_ = true;
      invalidate();
      return;
    }
  }
  TKalvPanel::setBounds(l, t, w, h);
}

// ---------------------------------------------------------------------------------------------------------------
// Designer marks

namespace {

// A mark is disabled only so that it never takes the mouse: its "!" keeps the ink of its font, not the platform's
// grey of a disabled caption, which reads below 4.5:1 on the marker's yellow.
class TKalvMarkPanel : public TKalvPanel {
public:
  using TKalvPanel::TKalvPanel;

protected:
  void paint() override {
    // The base panel draws frame and caption first, the caption in grey because the mark is
    // disabled. The inside is then filled again and the text redrawn in the font's own colour.
    TKalvPanel::paint();
    if (caption().empty()) return;
    Canvas& c = canvas();
    c.brush().setStyle(bsSolid);
    c.brush().setColor(color());
    Rect r = clientRect();
    // Inside the single border and the border width.
    r.inflateBy(-2, -2);
    c.fillRect(r);
    c.brush().setStyle(bsClear);
    c.font().assign(font());
    c.drawText(caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
};

// A selection handle: a mark like the others, except that a press on it sizes its control from the handle's corner
// or edge exactly as a press on the control's own resize border would. Where the border would not size (no single
// selection in design mode) the handle lets the mouse through to what lies beneath, as a disabled mark did.
class TKalvSizeHandle : public TKalvMarkPanel {
public:
  // Asks to be told when the sized control goes away. The handle is a sibling of that control, so
  // either may be destroyed first.
  TKalvSizeHandle(Control* Sized, int Hit) : TKalvMarkPanel(nullptr), FSized(Sized), FHit(Hit) {
    FSized->freeNotification(this);
  }
  ~TKalvSizeHandle() override {
    if (FSized) FSized->removeFreeNotification(this);
  }

protected:
  // Forgets a control that is being removed. With FSized null the handle no longer sizes and its
  // destructor has nothing to unregister.
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override {
    TKalvMarkPanel::notification(c, op);
    if (op == pf::rtl::opRemove && c == FSized) FSized = nullptr;
  }
  // Sizing is worked out anew for each message, so a change of design mode or selection mode takes
  // effect on handles that already exist.
  void wndProc(Message& m) override {
    auto* sized = dynamic_cast<WinControl*>(FSized);
    const bool sizing = sized && g_DesignMode && g_SingleSelect;
    if (m.msg == WM_NCHITTEST) {
      m.result = sizing ? FHit : HTTRANSPARENT;
      return;
    }
    if (m.msg == WM_NCLBUTTONDOWN && sizing) {
      // The press is passed on with the handle's own hit code, so the sized control sees a press
      // on its own border and runs the resize itself.
      sized->perform(WM_NCLBUTTONDOWN, FHit, m.lParam);
      return;
    }
    TKalvMarkPanel::wndProc(m);
  }

private:
  Control* FSized;
  int FHit;
};

// The zone each handle sizes from, in the order of the handles: the corners and edge midpoints, row by row.
constexpr int kHandleHits[8] = {HTTOPLEFT, HTTOP,        HTTOPRIGHT, HTLEFT,
                                HTRIGHT,   HTBOTTOMLEFT, HTBOTTOM,   HTBOTTOMRIGHT};

// Gives a mark the settings shared by the "!" mark and the handles. It gets the control's parent,
// so it can overhang the control's edges, and it starts hidden so that it does not show before the
// caller has placed it.
void SetUpMarkPanel(TKalvPanel* p, Control* control, const std::string& name) {
  p->setVisible(false);
  p->setName(name);
  p->setParent(control->parent());
  p->bringToFront();
  p->setParentBackground(false);
  p->setCtl3D(false);
  p->SetBevelInner(bvNone);
  p->SetBevelOuter(bvNone);
  p->SetBorderSingle(true);
  p->SetBorderWidth(1);
  p->setTag(MarkPanelTag);
}

TKalvPanel* NewMarkPanel(Control* control, const std::string& name) {
  auto* p = new TKalvMarkPanel(nullptr);
  SetUpMarkPanel(p, control, name);
  p->setEnabled(false);
  return p;
}

}  // namespace

// Only forgets the pointer and deletes nothing. It suits a pointer that holds no live mark;
// HideInvisibleMark is the one that destroys a mark.
void ClearInvisibleMark(TKalvPanel*& Marker) { Marker = nullptr; }

// Creates the mark on the first call and afterwards just moves and shows the existing one, so it
// can be called again whenever the control has moved. A control without a parent gets no mark.
void ShowInvisibleMark(Control* Control, TKalvPanel*& Marker) {
  if (!Control || !Control->parent()) return;
  if (!Marker) {
    Marker = NewMarkPanel(Control, Control->name() + "PInvisible");
    Marker->setEnabled(true);
    Marker->setBounds(0, 0, 18, 18);
    Marker->font().setColor(clBlack);
    Marker->font().setHeight(-13);
    Marker->font().setName("Segoe UI");
    Marker->font().setStyle(fsBold);
    Marker->setColor(0x6FE0FD);
    Marker->setCaption("!");
    Marker->setEnabled(false);
  }
  Marker->setLeft(Control->left() - 2);
  Marker->setTop(Control->top() - 2);
  Marker->setVisible(true);
}

// Detaches the mark from its parent before deleting it. An exception on the way is swallowed, and
// the caller's pointer is null afterwards in either case.
void HideInvisibleMark(TKalvPanel*& Marker) {
  if (!Marker) return;
  try {
    Marker->setVisible(false);
    Marker->setParent(nullptr);
    delete Marker;
  } catch (...) {
  }
  Marker = nullptr;
}

void ClearSelectors(TSelectArray& Handles) { Handles.fill(nullptr); }

void ShowSelectors(Control* Control, TSelectArray& Handles, TKalvPanel*& Marker) {
  if (!Control || !Control->parent()) return;
  // Testing the first entry is enough, because the eight handles are created together here and
  // removed together in HideSelectors.
  if (!Handles[0]) {
    for (int i = 0; i < 8; ++i) {
      TKalvPanel* p = new TKalvSizeHandle(Control, kHandleHits[i]);
      SetUpMarkPanel(p, Control, Control->name() + "PSelector" + std::to_string(i));
      p->setColor(clRed);
      p->setBounds(0, 0, 2 * SelectorHalfSize, 2 * SelectorHalfSize);
      p->setCaption("");
      Handles[static_cast<size_t>(i)] = p;
    }
  }
  // Handles are twice SelectorHalfSize wide, so shifting by one half centres them on the corners
  // and edge midpoints. For a control at left 100 and 60 wide, the top middle handle is centred on
  // x = 130.
  const int L = Control->left() - SelectorHalfSize, T = Control->top() - SelectorHalfSize;
  const int W = Control->width(), H = Control->height();
  // The order of the points must match kHandleHits, or a handle would size from a different edge
  // than the one it sits on.
  const Point at[8] = {{L, T},         {L + W / 2, T},     {L + W, T},         {L, T + H / 2},
                       {L + W, T + H / 2}, {L, T + H}, {L + W / 2, T + H}, {L + W, T + H}};
  for (int i = 0; i < 8; ++i) {
    TKalvPanel* p = Handles[static_cast<size_t>(i)];
    p->setLeft(at[i].x);
    p->setTop(at[i].y);
  }
  for (TKalvPanel* p : Handles) p->setVisible(true);
  // The top left handle overlaps the "!" mark, so an existing mark is placed again and raised
  // above the handles.
  if (Marker) {
    ShowInvisibleMark(Control, Marker);
    Marker->bringToFront();
  }
}

void HideSelectors(TSelectArray& Handles) {
  // Hides the whole set before deleting anything, so the handles vanish together. Empty entries
  // are skipped, which makes a second call harmless.
  for (TKalvPanel* p : Handles)
    if (p) p->setVisible(false);
  for (TKalvPanel*& p : Handles) {
    if (!p) continue;
    p->setParent(nullptr);
    delete p;
    p = nullptr;
  }
}

// Returns true only when the value changed, which callers use to decide on a repaint. Flag is
// raised after the handles have been made and lowered before they are deleted, so message handlers
// that test it do not rebuild handles during removal.
bool SetDesignSelected(pf::ui::Control* Control, bool& Flag, bool Value, TSelectArray& Handles, TKalvPanel*& Marker) {
  if (Value == Flag) return false;
  if (Value) {
    ShowSelectors(Control, Handles, Marker);
    Flag = true;
  } else {
    Flag = false;
    HideSelectors(Handles);
  }
  return true;
}

// Follows the same pattern as SetDesignSelected for the "!" mark: an unchanged value does nothing
// and returns false.
bool SetDesignInvisible(pf::ui::Control* Control, bool& Flag, bool Value, TKalvPanel*& Marker) {
  if (Value == Flag) return false;
  if (Value) {
    ShowInvisibleMark(Control, Marker);
    Flag = true;
  } else {
    Flag = false;
    HideInvisibleMark(Marker);
  }
  return true;
}

// The marks have no owner to delete them, so they go here together with the object that holds the
// pointers.
TKalvDesignMarks::~TKalvDesignMarks() {
  HideSelectors(FSelPanels);
  HideInvisibleMark(PInvisible);
}

void TKalvDesignMarks::DesignSelect(Control* Self, bool Value) {
  if (SetDesignSelected(Self, FSelectat, Value, FSelPanels, PInvisible)) Self->invalidate();
}

void TKalvDesignMarks::DesignInvisible(Control* Self, bool Value) {
  if (SetDesignInvisible(Self, FInvisible, Value, PInvisible)) Self->invalidate();
}

// To be called before a control's own message handling; true means that M.result is already set
// and the control should stop there. The message carries screen coordinates, so the control's
// origin is converted to the screen as well.
bool TKalvDesignMarks::DesignBefore(Control* Self, Message& M) {
  if (M.msg != WM_NCHITTEST || !(g_DesignMode && g_SingleSelect && FSelectat)) return false;
  M.result = ResizeHitTestCode(Self->width(), Self->height(), Self->clientToScreen({0, 0}),
                               {getXLParam(M.lParam), getYLParam(M.lParam)});
  return true;
}

// To be called after a control's own handling, when its new size is in place. The handles are
// rebuilt around the new bounds, and the active form is told by a posted message, which it
// receives after the current one is done.
void TKalvDesignMarks::DesignAfter(Control* Self, const Message& M) {
  if (M.msg != WM_SIZE && M.msg != WM_WINDOWPOSCHANGED) return;
  if (!(g_DesignMode && g_SingleSelect && FSelectat)) return;
  HideSelectors(FSelPanels);
  ShowSelectors(Self, FSelPanels, PInvisible);
  if (Application::exists())
    if (Form* f = screen().activeForm()) postMessage(f, WM_KALV_DESIGNMOVED, 0, 0);
}

// Replaces a control's normal mouse handling and returns true for the messages it swallows.
// Presses go to onMouseDown if that is set; otherwise a single left press calls onClick. Releases,
// the wheel and a middle double click are swallowed without calling a handler.
bool DesignComboMouse(Control* Self, Message& M) {
  switch (M.msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: {
      const MouseButton b = (M.msg == WM_LBUTTONDOWN || M.msg == WM_LBUTTONDBLCLK) ? mbLeft
                            : M.msg == WM_MBUTTONDOWN                            ? mbMiddle
                                                                                 : mbRight;
      if (Self->onMouseDown) {
        // The handler is called through a copy, so it may replace or clear onMouseDown while it is
        // running. The onClick call below does the same.
        auto h = Self->onMouseDown;
        h(Self, b, M.msg == WM_LBUTTONDBLCLK ? ShiftState(ssDouble) : ShiftState(0), getXLParam(M.lParam),
          getYLParam(M.lParam));
      } else if (b == mbLeft && M.msg == WM_LBUTTONDOWN && Self->onClick) {
        auto h = Self->onClick;
        h(Self);
      }
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

TKalvDesignerHooks& KalvDesignerHooks() {
  static TKalvDesignerHooks hooks;
  return hooks;
}

// ---------------------------------------------------------------------------------------------------------------
// Control utilities

bool AskYesNo(const std::string& Text) {
  // Any answer other than Yes counts as no.
  return ShowKalvMessage(Text, "", ::mtConfirmation, ::mbYesNo, ::mbYes, 0) == mrYes;
}

void ShowErrorMsg(const std::string& Text) { ShowKalvMessage(Text, "", ::mtError, MsgBtn(::mbCancel), ::mbCancel, 0); }

void ShowMsgAndAbort(const std::string& Text) {
  showMessagePos(Text, -1, -1);
  pf::rtl::abort();
}

// Looks up a property without letting an exception out: a null component and a failing lookup both
// give nullptr, so callers have a single case to test.
const pf::rtl::PropInfo* FindPublishedProp(pf::rtl::Component* Component, const std::string& Name) {
  if (!Component) return nullptr;
  try {
    return pf::rtl::findProp(*Component, Name);
  } catch (...) {
    return nullptr;
  }
}

// A component that lacks the property counts as success, since there is nothing to connect. False
// means that the property exists but is not an object property, has no setter, or that the setter
// threw. A null Connection writes a null value and so disconnects.
bool SetConnectionProp(pf::rtl::Component* Component, const std::string& PropName, pf::rtl::Component* Connection) {
  const pf::rtl::PropInfo* p = FindPublishedProp(Component, PropName);
  if (!p) return true;
  try {
    if (p->kind != pf::rtl::PropKind::Object || !p->set) return false;
    p->set(*Component, Connection ? pf::rtl::Value(pf::rtl::objectId(Connection)) : pf::rtl::Value::null());
    return true;
  } catch (...) {
    return false;
  }
}

// Instance is dereferenced without a test and must not be null.
std::string GetPropText(pf::rtl::Persistent* Instance, const std::string& PropName) {
  return pf::rtl::getPropText(*Instance, PropName);
}

void SetBusyCursor() { screen().setCursor(crHourGlass); }
void SetNormalCursor() { screen().setCursor(crDefault); }
void ShowStatusText(const std::string&) {}
void EndStatusText() {}

// ---------------------------------------------------------------------------------------------------------------
// TKalvPaintedPanel

TKalvPaintedPanel::TKalvPaintedPanel(Component* AOwner) : TKalvPanel(AOwner) {
  setParentBackground(false);
  ClearSelectors(FSelPanels);
  ClearInvisibleMark(PInvisible);
  kvz::AttachModernCorners(this, -2, true, kvz::mcAll, true);
}

TKalvPaintedPanel::~TKalvPaintedPanel() {
  // The band's edge panels may sit on this panel, so the band is destroyed first, while its parent
  // still exists.
  delete FResizeCursor;
  FResizeCursor = nullptr;
  HideSelectors(FSelPanels);
  HideInvisibleMark(PInvisible);
}

void TKalvPaintedPanel::loaded() {
  TKalvPanel::loaded();
  // Repeated after loading, because a loaded property value may have replaced the one set in the
  // constructor.
  setParentBackground(false);
}

// Returns the radius to use now, or 0 for square corners: the modern look is off, the panel is
// aligned without RoundCorners, or it is too small. A radius of 8, doubled to 16 by the theme
// token, needs a panel at least 64 wide and 36 high.
int TKalvPaintedPanel::CornerRadius() const {
  if (!kvz::IsModernLook()) return 0;
  if (align() != alNone && !FRoundCorners) return 0;
  int r = kvz::ResolveRadiusToken(-2);
  if (kvz::IsThemeTokenOn()) r *= 2;
  if (r < 2 || width() < 4 * r || height() < 2 * r + 4) return 0;
  return r;
}

// Gives the distance that keeps a child's square corner inside the arc: 0.293 of the radius,
// rounded up, plus one. A radius of 8 gives (2344 + 999) / 1000 = 3, plus 1 = 4.
int TKalvPaintedPanel::CornerInset() const {
  const int r = CornerRadius();
  return r == 0 ? 0 : (r * 293 + 999) / 1000 + 1;
}

void TKalvPaintedPanel::SetRoundCorners(bool v) {
  if (v == FRoundCorners) return;
  FRoundCorners = v;
  kvz::AttachModernCorners(this, -2, !v, kvz::mcAll, true);
  // While the panel is loading, the new value is just stored. Later the children are realigned
  // only if the inset differs from the one used in the last alignment.
  if (!hasState(pf::rtl::csLoading)) {
    if (CornerInset() != FCornerInset) alignControls();
    invalidate();
  }
}

void TKalvPaintedPanel::adjustClientRect(Rect& r) {
  TKalvPanel::adjustClientRect(r);
  // Remembers the inset the children were aligned with. Paint and UpdateChildCornerRegions compare
  // it with a fresh value to notice a change of look or size.
  FCornerInset = CornerInset();
  if (FCornerInset > 0)
    r = Rect(r.left + FCornerInset, r.top + FCornerInset, r.right - FCornerInset, r.bottom - FCornerInset);
}

void TKalvPaintedPanel::paint() {
  // Posted rather than done here, because realigning children and changing their window regions
  // during a paint would cause more painting. The last test covers regions left over from a time
  // when the corners were still round.
  if (CornerInset() != FCornerInset || CornerRadius() > 0 || !FCornerRgns.empty())
    postMessage(this, WM_KALV_CORNERREGIONS);
  const std::string& cap = caption();
  // A "#" in the caption marks a line break, so "One#Two" gives two lines. A caption that is just
  // "#" is shown as it is, through the single-line path.
  if (cap.find('#') != std::string::npos && cap != "#" && showCaption_) {
    // While this flag is set, wndProc answers requests for the window text with length 0, so the
    // frame is painted without the raw caption.
    FMultiCaption = true;
    PaintPanel(false);
    FMultiCaption = false;
    Canvas& c = canvas();
    const std::string text = pf::rtl::stringReplace(cap, "#", "\n");
    c.font().assign(font());
    if (!enabled()) c.font().setColor(clGrayText);
    c.brush().setStyle(bsClear);
    unsigned flags = DT_WORDBREAK | DT_EXPANDTABS;
    flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    const Rect box = TextRect();
    Rect calc = box;
    // DT_CALCRECT measures the wrapped text and draws nothing. It changes the rectangle, so box
    // keeps the full area for the placing below.
    c.drawText(text, calc, flags | DT_CALCRECT);
    Rect r = calc;
    if (verticalAlignment_ == taAlignBottom) {
      r.top += box.bottom - calc.bottom;
      r.bottom += box.bottom - calc.bottom;
    } else if (verticalAlignment_ == taVerticalCenter) {
      // The measured block is shifted by half of the free height: text 40 high in a box of 100
      // moves down by 30.
      const int d = (box.height() - calc.height()) / 2;
      r.top += d;
      r.bottom += d;
    }
    // Measuring may have narrowed the rectangle. The full width is restored so that centred and
    // right-aligned lines refer to the box and not to the longest line.
    r.left = box.left;
    r.right = box.right;
    c.drawText(text, r, flags);
  } else {
    PaintPanel(true);
  }
  if (OnPaint) OnPaint(this);
}

// Clips child windows that reach into the rounded corners, since a child window would otherwise
// paint over the arc. The list in FCornerRgns is rebuilt on each run, and children that no longer
// touch a corner lose their region.
void TKalvPaintedPanel::UpdateChildCornerRegions() {
  // Realigning comes first because it can change the children's bounds, which the corner test
  // below depends on.
  if (CornerInset() != FCornerInset) alignControls();
  if (!handleAllocated() || hasState(pf::rtl::csDesigning)) return;
  const int r = CornerRadius();
  if (r == 0 && FCornerRgns.empty()) return;
  // Takes the previous list aside while the new one is built. Its control pointers are only
  // compared and not followed, so an entry for a child that has since been destroyed does no harm
  // and simply drops out.
  TKalvChildCornerRgns old;
  old.swap(FCornerRgns);
  const int W = width(), H = height();
  const Rect corners[4] = {Rect(0, 0, r, r), Rect(W - r, 0, W, r), Rect(0, H - r, r, H), Rect(W - r, H - r, W, H)};
  for (Control* c : controls_) {
    auto* w = dynamic_cast<WinControl*>(c);
    if (!w || !w->handleAllocated()) continue;
    const Rect b = w->boundsRect();
    bool touches = false;
    if (r > 0 && w->visible())
      for (const Rect& k : corners)
        if (b.left < k.right && k.left < b.right && b.top < k.bottom && k.top < b.bottom) touches = true;
    auto it = std::find_if(old.begin(), old.end(), [&](const TKalvChildCornerRgn& e) { return e.Ctl == w; });
    if (touches) {
      // A child with unchanged bounds and radius keeps its region. Paint posts this work whenever
      // the corners are round, so setting the region each time could lead to repaint after
      // repaint.
      if (it != old.end() && it->Bounds == b && it->Rad == r && w->hasWindowRgn()) {
        FCornerRgns.push_back(*it);
        continue;
      }
      // Builds the outline of the whole panel and moves it into the child's coordinates: for a
      // child at (5, 3) the offset is (-5, -3). The extra pixel makes up for the right and bottom
      // edges, which a region leaves out.
      Region rgn = Region::roundRect(Rect(0, 0, W + 1, H + 1), 2 * r, 2 * r);
      rgn.offset(-w->left(), -w->top());
      w->setWindowRgn(&rgn);
      FCornerRgns.push_back({w, b, r});
    } else if (it != old.end()) {
      w->setWindowRgn(nullptr);
    }
  }
}

void TKalvPaintedPanel::wndProc(Message& m) {
  switch (m.msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      // True only while paint draws the frame of a multi-line caption; at other times the base
      // handler returns the text.
      if (FMultiCaption) {
        m.result = 0;
        return;
      }
      break;
    case WM_KALV_CORNERREGIONS:
      UpdateChildCornerRegions();
      return;
    case WM_NCHITTEST:
      if (g_DesignMode && g_SingleSelect && fSelectat) {
        m.result = ResizeHitTestCode(width(), height(), clientToScreen({0, 0}),
                                     {getXLParam(m.lParam), getYLParam(m.lParam)});
        return;
      }
      break;
    case WM_MOUSEMOVE:
      TKalvPanel::wndProc(m);
      // The rubber band follows the pointer after the base handler and the events it raises have
      // run.
      if (FResizeCursor) FResizeCursor->PaintAt(getXLParam(m.lParam), getYLParam(m.lParam));
      return;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
      TKalvPanel::wndProc(m);
      if (g_DesignMode && g_SingleSelect && fSelectat) {
        // The handles are made again so that they sit on the new edges. As in DesignAfter, the
        // form gets a posted message and handles it later.
        HideSelectors(FSelPanels);
        ShowSelectors(this, FSelPanels, PInvisible);
        if (Form* f = screen().activeForm()) postMessage(f, WM_KALV_DESIGNMOVED, 0, 0);
      }
      return;
    default:
      break;
  }
  TKalvPanel::wndProc(m);
}

void TKalvPaintedPanel::SetSelectat(bool v) {
  if (SetDesignSelected(this, fSelectat, v, FSelPanels, PInvisible)) invalidate();
}

void TKalvPaintedPanel::SetInvisible(bool v) {
  if (SetDesignInvisible(this, FInvisible, v, PInvisible)) invalidate();
}

void TKalvPaintedPanel::dblClick() {
  // Tells the next mouseDown that it belongs to a double click. That call then does nothing but
  // clear the flag, so a double click neither starts a second band nor drops an object.
  FDblClick = true;
  TKalvPanel::dblClick();
}

void TKalvPaintedPanel::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (!FDblClick) {
    // Ctrl with the left button starts a rubber band, but only in design mode without single
    // selection. An earlier band is deleted first; if no new one is due the pointer becomes null.
    if (b == mbLeft && (s & ssCtrl)) {
      FInSelect = g_DesignMode && !g_SingleSelect;
      delete FResizeCursor;
      FResizeCursor = FInSelect ? new TKalvResizePanels(this, x, y) : nullptr;
    }
    TKalvPanel::mouseDown(b, s, x, y);
    // The event handler has run by now. When input does not go on, the method leaves without
    // touching another field.
    if (!inputGoesOn()) return;
    if (g_NextObjectKind > 0 && KalvDesignerHooks().DropNewObject)
      KalvDesignerHooks().DropNewObject(parentForm(), this, x, y);
  }
  FDblClick = false;
}

void TKalvPaintedPanel::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  TKalvPanel::mouseUp(b, s, x, y);
  if (!inputGoesOn()) return;
  EndDesignerRubberBand(this, FResizeCursor);
  FInSelect = false;
}

// Hands the band's final rectangle to the designer, then deletes the band and clears the caller's
// pointer. A null band returns at once, so a mouse release without a drag needs no test. An unset
// HasDesignForm counts as yes.
void EndDesignerRubberBand(WinControl* Container, TKalvResizePanels*& Band) {
  if (!Band) return;
  auto& hooks = KalvDesignerHooks();
  if (hooks.SelectItems && (!hooks.HasDesignForm || hooks.HasDesignForm())) {
    try {
      hooks.SelectItems(Container, Band->LastLeft, Band->LastTop, Band->Width, Band->Height, 0);
    } catch (...) {
      // A selection the designer cannot make leaves the surface as it was; the band goes in every case.
    }
  }
  delete Band;
  Band = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvResizePanels

TKalvResizePanels::TKalvResizePanels(WinControl* aParent, int L, int t)
    : LastLeft(L), LastTop(t), Left(L), Top(t) {
  // The band consists of four red panels, one pixel thick. They are disabled so that the mouse
  // does not stop at them and the container keeps getting the moves. L and t stay as the fixed
  // corner in Left and Top.
  auto edge = [&]() {
    auto* p = new TKalvPanel(nullptr);
    p->setParent(aParent);
    p->setParentBackground(false);
    p->setCtl3D(false);
    p->setBounds(L, t, 1, 1);
    p->setColor(clRed);
    p->setEnabled(false);
    p->setCaption("");
    p->setTag(MarkPanelTag);
    p->bringToFront();
    return p;
  };
  PLeft = edge();
  PTop = edge();
  PRight = edge();
  PBott = edge();
}

TKalvResizePanels::~TKalvResizePanels() {
  for (TKalvPanel* p : {PLeft, PTop, PRight, PBott}) {
    if (p) p->setParent(nullptr);
    delete p;
  }
}

// Accepts a pointer on any side of the start point. From (50, 40) to (20, 70) the width and height
// are 30 and the top left corner is (20, 40). LastLeft, LastTop, Width and Height are what
// EndDesignerRubberBand reads afterwards.
void TKalvResizePanels::PaintAt(int X, int Y) {
  Width = std::abs(X - Left);
  Height = std::abs(Y - Top);
  LastLeft = std::min(X, Left);
  LastTop = std::min(Y, Top);
  PLeft->setBounds(LastLeft, LastTop, 1, Height + 1);
  PTop->setBounds(LastLeft, LastTop, Width + 1, 1);
  PRight->setBounds(LastLeft + Width + 1, LastTop, 1, Height + 1);
  PBott->setBounds(LastLeft, LastTop + Height + 1, Width + 1, 1);
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvCollapsibleBar

namespace {
// The toggle is made by the button factory; a plain button (no framework buttons linked in) has no kind to switch.
void SetToggleKind(Button& Toggle, TKalvButtonKind Kind) {
  if (pf::rtl::findProp(Toggle, "Kind")) pf::rtl::setPropValue(Toggle, "Kind", pf::rtl::Value(int(Kind)));
}
}  // namespace

TKalvCollapsibleBar::TKalvCollapsibleBar(Component* AOwner) : TKalvPanel(AOwner) {
  setAlign(alTop);
  setHeight(38);
  setCaption("");
  // Made without an owner, so the destructor deletes it. The click handler holds this bar's
  // pointer, and the button does not outlive the bar.
  FButton = CreateKalvButton(nullptr, mkToolbVert);
  FButton->setTag(-999);
  FButton->setParent(this);
  FButton->setAlign(alLeft);
  FButton->setWidth(8);
  FButton->onClick = [this](Component* s) { ToggleBar(s); };
  FButton->setModalResult(mrNone);
  FButton->setCaption("");
  FButton->setTabStop(false);
  FButton->setShowHint(true);
  FButton->setHint("Ascunde#bara de butoane");
  kvz::AttachModernCorners(this, -2, true, kvz::mcAll, true);
}

TKalvCollapsibleBar::~TKalvCollapsibleBar() {
  delete FButton;
  FButton = nullptr;
}

// In the designer only the flag changes, and the bar keeps its height and its children. OnShowHide
// is raised even when v equals the current value.
void TKalvCollapsibleBar::SetHidden(bool v) {
  if (v != FHidden) {
    if (hasState(pf::rtl::csDesigning)) FHidden = v;
    else if (v) HideBar();
    else ShowBar();
  }
  if (OnShowHide) OnShowHide(this);
}

void TKalvCollapsibleBar::ToggleBar(Component*) {
  SetHidden(!FHidden);
  // The main form learns how much height was freed or taken: a bar 38 high gives 38 - 15 = 23,
  // with 1 for hidden and 0 for shown. sendMessage waits, so the form has finished before the
  // handler below runs.
  if (Application::exists())
    if (Form* mf = application().mainForm())
      sendMessage(mf->handle(), WM_KALV_BARSHOWHIDE, FFullHeight - 15, FHidden ? 1 : 0);
  if (OnShowHide) OnShowHide(this);
}

void TKalvCollapsibleBar::HideBar() {
  if (FHidden) return;
  FButton->setHint("Arata#bara de butoane");
  FHidden = true;
  // Saved before shrinking, because ShowBar restores the bar from this value.
  FFullHeight = height();
  const int oldTop = top();
  setHeight(15);
  // Keeps the lower edge of a bottom bar in place: a bar at top 500 and 38 high moves to 523, and
  // 523 + 15 is the former 538.
  if (align() == alBottom) setTop(oldTop + FFullHeight - 15);
  SetToggleKind(*FButton, mkToolbOriz);
  FButton->setWidth(40);
  // Remembers which children were visible, so that ShowBar does not reveal those that were hidden
  // before the bar collapsed.
  FShownBefore.clear();
  // Walks a copy of the list, because changing visibility may run code that alters controls_.
  // ShowBar does the same.
  for (Control* c : std::vector<Control*>(controls_)) {
    if (c == FButton) continue;
    if (c->visible()) FShownBefore.push_back(c);
    c->setVisible(false);
  }
}

void TKalvCollapsibleBar::ShowBar() {
  if (!FHidden) return;
  FButton->setHint("Ascunde#bara de butoane");
  FHidden = false;
  FButton->setTag(-999);
  SetToggleKind(*FButton, mkToolbVert);
  FButton->setColor(color());
  // Reverses the shift made in HideBar, so the lower edge of a bottom bar stays put while it grows
  // back.
  if (align() == alBottom) setTop(top() - (FFullHeight - 15));
  setHeight(FFullHeight);
  FButton->setWidth(8);
  // Goes through the present children and looks them up in the saved list, not the other way
  // round. A child removed while the bar was hidden is thus not reached through its old pointer,
  // and one added meanwhile keeps its own visibility.
  for (Control* c : std::vector<Control*>(controls_))
    if (c != FButton && std::find(FShownBefore.begin(), FShownBefore.end(), c) != FShownBefore.end())
      c->setVisible(true);
  FShownBefore.clear();
}

// ---------------------------------------------------------------------------------------------------------------

void RegisterKalvPanels() {
  using pf::rtl::PropKind;
  // Bevels, border, caption and alignments are the platform panel's published properties.
  PF_CLASS(TKalvPanel, Panel).event("OnPaint", &TKalvPanel::OnPaint);
  PF_CLASS(TKalvMovePanel, TKalvPanel);
  PF_CLASS(TKalvTitleMovePanel, TKalvMovePanel);
  // Values written through these properties pass through the setters, so a loaded BlendAlpha is
  // limited to 0 to 255 as well.
  PF_CLASS(TKalvTransparentPanel, TKalvPanel)
      .prop("BlendColor", PropKind::Color, &TKalvTransparentPanel::BlendColor, &TKalvTransparentPanel::SetBlendColor)
      .prop("BlendAlpha", PropKind::Integer, &TKalvTransparentPanel::BlendAlpha, &TKalvTransparentPanel::SetBlendAlpha);
  PF_CLASS(TKalvPaintedPanel, TKalvPanel)
      .prop("RoundCorners", PropKind::Bool, &TKalvPaintedPanel::RoundCorners, &TKalvPaintedPanel::SetRoundCorners);
  // Setting Hidden goes through SetHidden, so outside the designer it collapses or expands the bar
  // and does not just store the value.
  PF_CLASS(TKalvCollapsibleBar, TKalvPanel)
      .prop("Hidden", PropKind::Bool, &TKalvCollapsibleBar::Hidden, &TKalvCollapsibleBar::SetHidden)
      .event("OnShowHide", &TKalvCollapsibleBar::OnShowHide);
}
