// Panels, images, bevels, shapes, paint boxes, splitters and gauges.

#include <pf/rtl/exceptions.h>
#include <pf/rtl/strings.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/input_delivery.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace pf::ui {

// Draws and drives the simple visual controls, from framed panels and pictures to a splitter and a
// gauge. Property setters store a value and ask for a repaint, and the paint methods work out the
// picture from the stored fields. Frames go through frame3D, which shrinks the rectangle it is
// given, so callers can nest frames and then fill what is left. The splitter also carries state
// between mouse events: the press records the start of the drag, moves compute a new size from it,
// and the release applies the size and reports it.
void frame3D(Canvas& c, Rect& r, Color topLeft, Color bottomRight, int width) {
  Pen keep = c.pen();
  c.pen().setWidth(1);
  c.pen().setStyle(psSolid);
  // Each pass draws a one-pixel ring and shrinks r, so the caller gets the interior back: a 10x10
  // rectangle with width 2 comes back as 6x6. A rectangle used up early ends the loop.
  for (int i = 0; i < width && !r.isEmpty(); ++i) {
    int right = r.right - 1, bottom = r.bottom - 1;
    c.pen().setColor(topLeft);
    c.moveTo(r.left, bottom);
    c.lineTo(r.left, r.top);
    c.lineTo(right, r.top);
    c.pen().setColor(bottomRight);
    c.lineTo(right, bottom);
    // Running past the left edge gives the bottom left corner pixel to bottomRight, over the
    // topLeft line drawn before.
    c.lineTo(r.left - 1, bottom);
    r.inflateBy(-1, -1);
  }
  c.pen() = keep;
}

namespace {
// Every cut but bvLowered gets the raised colours, so callers test for bvNone themselves.
void bevelColors(BevelCut b, Color& top, Color& bottom) {
  top = b == bvLowered ? rtl::clBtnShadow : rtl::clBtnHighlight;
  bottom = b == bvLowered ? rtl::clBtnHighlight : rtl::clBtnShadow;
}
}  // namespace

// ---- Panel ---------------------------------------------------------------------------------------

Panel::Panel(rtl::Component* owner) : CustomControl(owner) {
  controlStyle_ |= csAcceptsControls | csOpaque | csSetCaption;
  setBounds(0, 0, 185, 41);
}

// Bevels and borders change the client area as well as the look, so the children are laid out
// again. The caption setters need only a repaint.
void Panel::realign() {
  invalidate();
  alignControls();
}

void Panel::setBevelOuter(BevelCut b) { bevelOuter_ = b; realign(); }
void Panel::setBevelInner(BevelCut b) { bevelInner_ = b; realign(); }
void Panel::setBevelWidth(int w) { bevelWidth_ = std::max(1, w); realign(); }
void Panel::setBorderWidth(int w) { borderWidth_ = std::max(0, w); realign(); }
void Panel::setBorderStyle(BorderStyle b) { borderStyle_ = b; realign(); }
void Panel::setShowCaption(bool v) { showCaption_ = v; invalidate(); }
void Panel::setShowAccelChar(bool v) { showAccelChar_ = v; invalidate(); }
void Panel::setAlignment(Alignment a) { alignment_ = a; invalidate(); }
void Panel::setVerticalAlignment(VerticalAlignment a) { verticalAlignment_ = a; invalidate(); }

// The inset must equal the thickness paintFrame draws, or children would cover the frame or stand
// off from it. With a single border, borderWidth_ 2 and one bevel of width 1 it is 1 + 2 + 1 = 4
// on each side.
void Panel::adjustClientRect(Rect& r) {
  CustomControl::adjustClientRect(r);
  int inset = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  r.inflateBy(-inset, -inset);
}

// Draws from the outside in: border line, outer bevel, a band of borderWidth_ in the panel's own
// colour, inner bevel. On return r is the area left for background and caption.
void Panel::paintFrame(Canvas& c, Rect& r) {
  Color top, bottom;
  if (borderStyle_ == bsSingle) frame3D(c, r, rtl::clWindowFrame, rtl::clWindowFrame, 1);
  if (bevelOuter_ != bvNone) {
    bevelColors(bevelOuter_, top, bottom);
    frame3D(c, r, top, bottom, bevelWidth_);
  }
  frame3D(c, r, color(), color(), borderWidth_);
  if (bevelInner_ != bvNone) {
    bevelColors(bevelInner_, top, bottom);
    frame3D(c, r, top, bottom, bevelWidth_);
  }
}

void Panel::paint() {
  Canvas& c = canvas();
  Rect r = clientRect();
  paintFrame(c, r);
  if (!parentBackground()) {
    c.brush().setStyle(bsSolid);
    c.brush().setColor(color());
    c.fillRect(r);
  }
  if (showCaption_ && !text_.empty()) {
    c.brush().setStyle(bsClear);
    c.font().assign(font());
    unsigned flags = DT_EXPANDTABS | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE);
    flags |= alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
    flags |= verticalAlignment_ == taVerticalCenter ? DT_VCENTER : verticalAlignment_ == taAlignBottom ? DT_BOTTOM : DT_TOP;
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    // Must come after the font is assigned, which would otherwise bring the normal text colour
    // back.
    if (!enabled_) c.font().setColor(rtl::clGrayText);
    if (wordWrap_ && verticalAlignment_ != taAlignTop) {
      // Lines broken between words are placed as a block: measured first, then centred or put at the bottom.
      Rect block = r;
      // Measures into a copy, so r keeps the full width and height available for the text.
      c.drawText(text_, block, flags | DT_CALCRECT);
      // In a height of 100, a block of 40 leaves 60 spare: the text moves down 30 when centred, 60
      // at the bottom. A block taller than the panel starts at the top, so its first lines stay
      // visible.
      const int spare = std::max(0, r.height() - block.height());
      r.top += verticalAlignment_ == taVerticalCenter ? spare / 2 : spare;
    }
    c.drawText(text_, r, flags);
  }
}

void Panel::setWordWrap(bool v) {
  if (wordWrap_ == v) return;
  wordWrap_ = v;
  invalidate();
}

void Panel::wndProc(Message& m) {
  if (m.msg == CM_TEXTCHANGED) invalidate();
  CustomControl::wndProc(m);
}

// Also accepts controls that only report a panel class name through inheritsFrom. For those
// asPanel returns null, so a true result here doesn't make its pointer usable unchecked. Null
// gives false.
bool isPanel(const Control* c) {
  return c && (dynamic_cast<const Panel*>(c) || c->inheritsFrom("TPanel") || c->inheritsFrom("TCustomPanel"));
}
Panel* asPanel(Control* c) { return dynamic_cast<Panel*>(c); }
const Panel* asPanel(const Control* c) { return dynamic_cast<const Panel*>(c); }

// ---- Image ---------------------------------------------------------------------------------------

Image::Image(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ |= csReplicatable;
  setBounds(0, 0, 105, 105);
  picture_.onChange = [this](rtl::Component*) { pictureChanged(); };
}

// The handler holds this, so it is detached before the members are torn down.
Image::~Image() { picture_.onChange = nullptr; }

void Image::setTransparent(bool v) {
  transparent_ = v;
  if (picture_.graphic()) picture_.graphic()->setTransparent(v);
  invalidate();
}

void Image::setAutoSize(bool v) {
  GraphicControl::setAutoSize(v);
  pictureChanged();
}

// Runs on each change of the picture and from setAutoSize. Transparency is passed on only when
// set, so a new graphic otherwise keeps its own setting; an empty picture leaves the control's
// size alone.
void Image::pictureChanged() {
  if (picture_.graphic() && transparent_) picture_.graphic()->setTransparent(true);
  if (autoSize_ && !picture_.empty()) setBounds(left_, top_, picture_.width(), picture_.height());
  invalidate();
}

// Gives access to the picture's pixels, not to the control's surface. Without a graphic it first
// creates a bitmap of the control's size, at least 1x1; a graphic of another kind throws.
Canvas& Image::canvas() {
  if (!picture_.graphic()) {
    picture_.setGraphic(std::make_unique<Bitmap>(std::max(1, width_), std::max(1, height_)));
  }
  auto* bmp = dynamic_cast<Bitmap*>(picture_.graphic());
  if (!bmp) throw rtl::EInvalidOperation("Can only modify an image if it contains a bitmap");
  return bmp->canvas();
}

Rect Image::destRect() const {
  int pw = picture_.width(), ph = picture_.height();
  int cw = width_, ch = height_;
  int w = pw, h = ph;
  // proportional_ alone only shrinks a picture that is too large; with stretch_ it enlarges small
  // ones too.
  if (stretch_ || (proportional_ && (pw > cw || ph > ch))) {
    // The cross products compare cw/pw with ch/ph without rounding, in 64 bits against overflow. A
    // 400x200 picture in a 100x100 control gives 20000 < 40000, so the width limits: w = 100, h =
    // 200 * 100 / 400 = 50. A picture with a zero side skips the division and takes the control's
    // size.
    if (proportional_ && pw > 0 && ph > 0) {
      // Largest size of the picture's proportions inside the control.
      if (static_cast<std::int64_t>(cw) * ph < static_cast<std::int64_t>(ch) * pw) {
        w = cw;
        h = static_cast<int>(static_cast<std::int64_t>(ph) * cw / pw);
      } else {
        h = ch;
        w = static_cast<int>(static_cast<std::int64_t>(pw) * ch / ph);
      }
    } else {
      w = cw;
      h = ch;
    }
  }
  int x = 0, y = 0;
  if (center_) {
    // Negative when the picture is larger than the control, which then shows its middle: 160 in
    // 100 starts at -30.
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return Rect::fromBounds(x, y, w, h);
}

void Image::paint() {
  // The base canvas is named explicitly because Image::canvas() would draw into the picture
  // itself.
  Canvas& c = GraphicControl::canvas();
  if (Graphic* g = picture_.graphic(); g && !g->empty()) c.stretchDraw(destRect(), *g);
}

// ---- Bevel, Shape, PaintBox ----------------------------------------------------------------------

Bevel::Bevel(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ |= csReplicatable;
  setBounds(0, 0, 50, 50);
}

void Bevel::paint() {
  Canvas& c = GraphicControl::canvas();
  Color a = style_ == bsLowered ? rtl::clBtnShadow : rtl::clBtnHighlight;
  Color b = style_ == bsLowered ? rtl::clBtnHighlight : rtl::clBtnShadow;
  Rect r = clientRect();
  auto line = [&](Color col, int x1, int y1, int x2, int y2) {
    c.pen().setColor(col);
    c.moveTo(x1, y1);
    c.lineTo(x2, y2);
  };
  int w = width_, h = height_;
  switch (shape_) {
    case bsBox: frame3D(c, r, a, b, 1); break;
    case bsFrame: {
      // Two rings offset by one pixel down and to the right make an etched frame; the second is
      // drawn over the first where they cross.
      Rect o = r;
      o.right--;
      o.bottom--;
      frame3D(c, o, a, a, 1);
      Rect i = r;
      i.left++;
      i.top++;
      frame3D(c, i, b, b, 1);
      break;
    }
    case bsTopLine: line(a, 0, 0, w, 0); line(b, 0, 1, w, 1); break;
    case bsBottomLine: line(a, 0, h - 2, w, h - 2); line(b, 0, h - 1, w, h - 1); break;
    case bsLeftLine: line(a, 0, 0, 0, h); line(b, 1, 0, 1, h); break;
    case bsRightLine: line(a, w - 2, 0, w - 2, h); line(b, w - 1, 0, w - 1, h); break;
    case bsSpacer: break;
  }
}

Shape::Shape(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ |= csReplicatable;
  setBounds(0, 0, 65, 65);
}

void Shape::paint() {
  Canvas& c = GraphicControl::canvas();
  c.pen() = pen_;
  c.brush() = brush_;
  int pw = pen_.width();
  // The outline is inset by half the pen width so that a thick pen stays inside the control.
  int x = pw / 2, y = pw / 2;
  int w = width_ - pw + 1, h = height_ - pw + 1;
  // A pen of width 0 gets the same box as one of width 1: for a width of 65, 65 - 0 + 1 = 66, less
  // one is 65.
  if (pw == 0) {
    w--;
    h--;
  }
  // The square kinds take the shorter side and are centred along the longer: 65x45 with a pen of 1
  // becomes 45x45, starting at x = 10.
  if (w < h && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
    y += (h - w) / 2;
    h = w;
  } else if (h < w && (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle)) {
    x += (w - h) / 2;
    w = h;
  }
  switch (shape_) {
    case stRectangle: case stSquare: c.rectangle(x, y, x + w, y + h); break;
    case stRoundRect: case stRoundSquare: c.roundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4); break;
    case stEllipse: case stCircle: c.ellipse(x, y, x + w, y + h); break;
  }
}

PaintBox::PaintBox(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ |= csReplicatable;
  setBounds(0, 0, 105, 105);
}

void PaintBox::paint() {
  Canvas& c = canvas();
  c.font().assign(font());
  c.brush().setColor(color());
  // Calls a copy, so the handler stays intact while it runs even if it replaces onPaint.
  auto h = onPaint;
  h(this);
}

// ---- Splitter ------------------------------------------------------------------------------------

Splitter::Splitter(rtl::Component* owner) : GraphicControl(owner) {
  autoSnap_ = true;
  setAlign(alLeft);
  setBounds(0, 0, 3, 100);
  setCursor(crHSplit);
}

// Finds the control to resize: a visible, enabled sibling with the splitter's own alignment that
// contains the point just outside the splitter, on the side it is aligned to. Returns null when
// there is none or the alignment has no such side.
Control* Splitter::findControl() const {
  if (!parent_ || align_ == alNone || align_ == alClient || align_ == alCustom) return nullptr;
  Point p;
  switch (align_) {
    case alLeft: p = {left_ - 1, top_}; break;
    case alRight: p = {left_ + width_, top_}; break;
    case alTop: p = {left_, top_ - 1}; break;
    case alBottom: p = {left_, top_ + height_}; break;
    default: break;
  }
  for (Control* c : parent_->controlList()) {
    if (c == this || !c->visible() || !c->enabled() || c->align() != align_) continue;
    Rect r = c->boundsRect();
    // A neighbour collapsed to zero size contains no point; one extra pixel towards its docked
    // edge lets it be found and dragged open again.
    if (r.width() == 0) {
      if (align_ == alTop || align_ == alLeft) r.left--;
      else r.right++;
    }
    if (r.height() == 0) {
      if (align_ == alTop || align_ == alLeft) r.top--;
      else r.bottom++;
    }
    if (r.contains(p)) return c;
  }
  return nullptr;
}

void Splitter::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  GraphicControl::mouseDown(b, s, x, y);
  if (b != mbLeft || !inputGoesOn()) return;
  control_ = findControl();
  if (!control_) return;
  dragging_ = true;
  // Kept in screen coordinates, because the splitter itself may move during the drag and shift its
  // client coordinates.
  downPos_ = clientToScreen({x, y});
  bool horz = align_ == alLeft || align_ == alRight;
  oldSize_ = horz ? control_->width() : control_->height();
  newSize_ = oldSize_;
  // Adds up everything else docked along the same axis, this splitter included.
  int used = 0;
  for (Control* c : parent_->controlList()) {
    if (c == control_ || !c->visible()) continue;
    if (horz && (c->align() == alLeft || c->align() == alRight)) used += c->width();
    if (!horz && (c->align() == alTop || c->align() == alBottom)) used += c->height();
  }
  int total = horz ? parent_->clientWidth() : parent_->clientHeight();
  // Leaves minSize_ free for the remaining area: a client width of 500 with 103 used and a minimum
  // of 30 allows 367. Measured once, at the press.
  maxSize_ = std::max(0, total - used - minSize_);
}

void Splitter::mouseMove(ShiftState s, int x, int y) {
  GraphicControl::mouseMove(s, x, y);
  if (!dragging_) return;
  updateSize(x, y);
  // Only rsUpdate resizes during the drag; the other styles wait for the release.
  if (resizeStyle_ == rsUpdate) applySize();
}

void Splitter::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  GraphicControl::mouseUp(b, s, x, y);
  if (!inputGoesOn() || !dragging_) return;
  updateSize(x, y);
  dragging_ = false;
  // With rsNone nothing is resized, yet onMoved is still called.
  if (resizeStyle_ != rsNone) applySize();
  control_ = nullptr;
  auto h = onMoved;
  h(this);
}

// Computes the size from the position and size at the press, not from the previous move, so
// rounding and snapping don't build up. For right and bottom alignment the sign is turned, as
// dragging towards the middle enlarges the control.
void Splitter::updateSize(int x, int y) {
  Point sp = clientToScreen({x, y});
  int delta = 0;
  switch (align_) {
    case alLeft: delta = sp.x - downPos_.x; break;
    case alRight: delta = downPos_.x - sp.x; break;
    case alTop: delta = sp.y - downPos_.y; break;
    case alBottom: delta = downPos_.y - sp.y; break;
    default: break;
  }
  int size = oldSize_ + delta;
  // With a minimum of 30 and autoSnap_, 20 becomes 30 and 10 collapses to 0; without it both
  // become 30.
  if (size < minSize_) size = autoSnap_ ? (size < minSize_ / 2 ? 0 : minSize_) : minSize_;
  // The upper limit is ignored when the parent has too little room for even the minimum.
  if (size > maxSize_ && maxSize_ >= minSize_) size = maxSize_;
  bool accept = true;
  auto h = onCanResize;
  h(this, size, accept);
  // A refused size leaves the last accepted one in force.
  if (accept) newSize_ = size;
}

void Splitter::applySize() {
  if (!control_) return;
  switch (align_) {
    case alLeft: control_->setWidth(newSize_); break;
    case alTop: control_->setHeight(newSize_); break;
    case alRight:
      // Keeps the right edge in place: left 300 and width 100, resized to 150, gives left 250. The
      // bottom case does the same vertically.
      control_->setBounds(control_->left() + control_->width() - newSize_, control_->top(), newSize_, control_->height());
      break;
    case alBottom:
      control_->setBounds(control_->left(), control_->top() + control_->height() - newSize_, control_->width(), newSize_);
      break;
    default: break;
  }
  // Lays out the siblings again, so that the splitter follows the edge of the resized control.
  if (parent_) parent_->alignControls(control_);
}

void Splitter::paint() {
  Canvas& c = canvas();
  Rect r = clientRect();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(r);
  if (beveled_) {
    // Stretched by 2 along its length, the frame has its short ends outside the control, and only
    // the long edges show.
    if (align_ == alLeft || align_ == alRight) r.inflateBy(-1, 2);
    else r.inflateBy(2, -1);
    frame3D(c, r, rtl::clBtnHighlight, rtl::clBtnShadow, 1);
  }
}

void Splitter::wndProc(Message& m) {
  if (m.msg == WM_SETCURSOR || m.msg == CM_MOUSEENTER) {
    Cursor want = (align_ == alTop || align_ == alBottom) ? crVSplit : crHSplit;
    // Matches the split cursor to the present alignment before the base class handles the message.
    // Any other cursor was chosen on purpose and stays.
    if (cursor_ != want && (cursor_ == crHSplit || cursor_ == crVSplit)) cursor_ = want;
  }
  GraphicControl::wndProc(m);
}

// ---- Gauge ---------------------------------------------------------------------------------------

Gauge::Gauge(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ |= csFramed | csOpaque;
  setBounds(0, 0, 100, 100);
}

void Gauge::setMinValue(int v) {
  if (v == minValue_) return;
  // minValue_ may not pass maxValue_, an order std::clamp in setProgress depends on. To go from
  // 0..100 to 200..300, set the maximum first; to move the range down, the minimum.
  if (v > maxValue_)
    throw rtl::EInvalidOperation("Value must be between " + rtl::intToStr(INT_MIN) + " and " + rtl::intToStr(maxValue_ - 1));
  minValue_ = v;
  if (progress_ < v) progress_ = v;
  invalidate();
}

void Gauge::setMaxValue(int v) {
  if (v == maxValue_) return;
  if (v < minValue_)
    throw rtl::EInvalidOperation("Value must be between " + rtl::intToStr(minValue_ + 1) + " and " + rtl::intToStr(INT_MAX));
  maxValue_ = v;
  if (progress_ > v) progress_ = v;
  invalidate();
}

void Gauge::setProgress(int v) {
  // Values out of range are pulled to the nearer bound, not rejected.
  v = std::clamp(v, minValue_, maxValue_);
  if (v == progress_) return;
  progress_ = v;
  invalidate();
}

// Rounds down, so 2 of 3 gives 66 and 100 appears only at the maximum. The 64-bit range holds even
// INT_MIN to INT_MAX; an empty range gives 0.
int Gauge::percentDone() const {
  std::int64_t range = static_cast<std::int64_t>(maxValue_) - minValue_;
  if (range <= 0) return 0;
  return static_cast<int>((static_cast<std::int64_t>(progress_) - minValue_) * 100 / range);
}

void Gauge::paint() {
  Canvas& c = canvas();
  Rect r = clientRect();
  if (borderStyle_ == bsSingle) frame3D(c, r, rtl::clBlack, rtl::clBlack, 1);
  c.brush().setStyle(bsSolid);
  c.brush().setColor(backColor_);
  c.fillRect(r);
  std::int64_t range = static_cast<std::int64_t>(maxValue_) - minValue_;
  std::int64_t done = static_cast<std::int64_t>(progress_) - minValue_;
  if (range > 0 && done > 0) {
    Rect bar = r;
    // The vertical bar grows from the bottom; every other kind fills from the left. At 25 of
    // 0..100, a width of 200 gives a bar of 50 pixels.
    if (kind_ == gkVerticalBar) bar.top = r.bottom - static_cast<int>(r.height() * done / range);
    else bar.right = r.left + static_cast<int>(r.width() * done / range);
    c.brush().setColor(foreColor_);
    c.fillRect(bar);
  }
  // Comes last, with a clear brush, so that the text lies over both the bar and the background.
  if (showText_) {
    c.brush().setStyle(bsClear);
    c.font().assign(font());
    Rect tr = r;
    c.drawText(rtl::intToStr(percentDone()) + "%", tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

}  // namespace pf::ui
