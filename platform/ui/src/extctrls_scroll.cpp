// Speed buttons and scroll boxes.

#include "stdctrls_p.h"

#include <pf/ui/extctrls.h>
#include <pf/ui/input_delivery.h>

#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace pf::ui {

// ---- SpeedButton ---------------------------------------------------------------------------------

SpeedButton::SpeedButton(rtl::Component* owner) : GraphicControl(owner) {
  controlStyle_ = (controlStyle_ | csCaptureMouse | csDoubleClicks) & ~csSetCaption;
  setBounds(0, 0, 23, 22);
}

// Group 0 can't hold a button down, so the request is forced to false there. A button that is down
// refuses to go up while allowAllUp_ is false; it is released only when another button of its
// group goes down.
void SpeedButton::setDown(bool v) {
  if (groupIndex_ == 0) v = false;
  if (v == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = v;
  if (v && parent_)
    for (Control* c : std::vector<Control*>(parent_->controlList()))
      if (auto* b = dynamic_cast<SpeedButton*>(c); b && b != this && b->groupIndex_ == groupIndex_ && b->down_) {
        // The field is written directly because setDown(false) on the sibling would return early
        // when its allowAllUp_ is false, leaving two buttons of the group down.
        b->down_ = false;
        b->invalidate();
      }
  invalidate();
}

// Leaving a group clears down_ directly, since setDown(false) would be refused for a down button
// whose allowAllUp_ is false.
void SpeedButton::setGroupIndex(int g) {
  groupIndex_ = g;
  if (g == 0) {
    down_ = false;
    invalidate();
  }
}

// The flag belongs to the group as a whole, so it is copied to the siblings with the same nonzero
// group. In group 0 or without a parent only this button changes.
void SpeedButton::setAllowAllUp(bool v) {
  allowAllUp_ = v;
  if (parent_ && groupIndex_)
    for (Control* c : parent_->controlList())
      if (auto* b = dynamic_cast<SpeedButton*>(c); b && b->groupIndex_ == groupIndex_) b->allowAllUp_ = v;
}

void SpeedButton::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft && enabled_) {
    pressed_ = true;
    invalidate();
  }
  GraphicControl::mouseDown(b, s, x, y);
}

// While the button is held, dragging off it raises it and dragging back lowers it again. mouseUp
// reads the resulting pressed_, and repaints happen only when the state flips.
void SpeedButton::mouseMove(ShiftState s, int x, int y) {
  if (controlState_ & csClicked) {
    bool inside = clientRect().contains({x, y});
    if (inside != pressed_) {
      pressed_ = inside;
      invalidate();
    }
  }
  GraphicControl::mouseMove(s, x, y);
}

// Only a left release inside the button, while it is still drawn pressed, counts as a click.
// Clicking a down button asks setDown for false, which is refused when allowAllUp_ is false, so
// the button stays down.
void SpeedButton::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  bool clicked = b == mbLeft && pressed_ && clientRect().contains({x, y});
  pressed_ = false;
  // A group button changes its state before the click event sees it.
  if (clicked && groupIndex_ != 0) setDown(!down_);
  invalidate();
  GraphicControl::mouseUp(b, s, x, y);
}

void SpeedButton::wndProc(Message& m) {
  if (clickByAccelerator(*this, m)) return;
  if (m.msg == CM_MOUSEENTER || m.msg == CM_MOUSELEAVE) {
    mouseIn_ = m.msg == CM_MOUSEENTER;
    invalidate();
  }
  GraphicControl::wndProc(m);
}

// The strip's frames are ordered normal, disabled, pressed, down, and disabled wins over the rest.
// A state whose frame is absent falls through: with numGlyphs_ of 2, a pressed button still shows
// frame 0.
int SpeedButton::glyphIndex() const {
  if (!enabled_ && numGlyphs_ > 1) return 1;
  if (pressed_ && numGlyphs_ > 2) return 2;
  if (down_ && numGlyphs_ > 3) return 3;
  return 0;
}

void SpeedButton::paint() {
  Canvas& c = canvas();
  Rect r = clientRect();
  bool sunken = pressed_ || down_;
  // A flat button gets its panel only while the mouse is over it or it is sunken.
  if (!flat_ || mouseIn_ || sunken) {
    CanvasPainter p(c);
    QStyleOptionToolButton opt;
    initStyleOption(opt, *this, r, false);
    opt.state |= QStyle::State_AutoRaise;
    if (sunken) opt.state |= QStyle::State_Sunken | QStyle::State_On;
    else opt.state |= QStyle::State_Raised;
    if (mouseIn_) opt.state |= QStyle::State_MouseOver;
    QApplication::style()->drawPrimitive(flat_ ? QStyle::PE_PanelButtonTool : QStyle::PE_PanelButtonBevel, &opt, &p,
                                         nullptr);
  }
  // The strip's width is split evenly, so 64 pixels with 4 glyphs gives frames 16 wide. The lower
  // bound of 1 prevents a division by zero.
  int gw = glyph_.width() / std::max(1, numGlyphs_), gh = glyph_.height();
  std::string text = caption();
  c.font().assign(font());
  if (!enabled_) c.font().setColor(rtl::clGrayText);
  Rect tr(0, 0, 0, 0);
  // DT_CALCRECT only measures: it fills tr with the text's size and draws nothing.
  if (!text.empty()) c.drawText(text, tr, DT_SINGLELINE | DT_CALCRECT);
  int tw = tr.width(), th = tr.height();
  int gap = (gw > 0 && tw > 0) ? spacing_ : 0;
  bool horz = layout_ == blGlyphLeft || layout_ == blGlyphRight;
  int totalW = horz ? gw + gap + tw : std::max(gw, tw);
  int totalH = horz ? std::max(gh, th) : gh + gap + th;
  // Glyph, gap and text are centred as one block, shifted a pixel right and down when sunken. On
  // the left layout, a 16 pixel glyph, a gap of 4 and text 30 wide make 50, so in a width of 100 x
  // is 25, or 26 when sunken.
  int x = (r.width() - totalW) / 2 + (sunken ? 1 : 0);
  int y = (r.height() - totalH) / 2 + (sunken ? 1 : 0);
  Point gp, tp;
  switch (layout_) {
    case blGlyphLeft: gp = {x, y + (totalH - gh) / 2}; tp = {x + gw + gap, y + (totalH - th) / 2}; break;
    case blGlyphRight: tp = {x, y + (totalH - th) / 2}; gp = {x + tw + gap, y + (totalH - gh) / 2}; break;
    case blGlyphTop: gp = {x + (totalW - gw) / 2, y}; tp = {x + (totalW - tw) / 2, y + gh + gap}; break;
    case blGlyphBottom: tp = {x + (totalW - tw) / 2, y}; gp = {x + (totalW - gw) / 2, y + th + gap}; break;
  }
  if (gw > 0 && gh > 0) {
    // One frame of the strip; its bottom-left pixel colour is see-through.
    Bitmap frame(gw, gh);
    frame.canvas().copyRect(Rect(0, 0, gw, gh), glyph_.canvas(), Rect::fromBounds(glyphIndex() * gw, 0, gw, gh));
    frame.setTransparent(true);
    // The key colour is read from the strip's first frame, whichever frame is being drawn, so all
    // frames must share the same background colour.
    frame.setTransparentColor(glyph_.canvas().pixel(0, gh - 1));
    c.draw(gp.x, gp.y, frame);
  }
  if (!text.empty()) {
    c.brush().setStyle(bsClear);
    Rect t = Rect::fromBounds(tp.x, tp.y, tw, th);
    c.drawText(text, t, DT_SINGLELINE);
  }
}

// ---- ScrollBox -----------------------------------------------------------------------------------

int ControlScrollBar::maxPosition() const {
  if (!box_) return 0;
  Size content = box_->contentSize();
  Rect view = box_->clientRect();
  // The qualified call bypasses virtual dispatch, so the view is always measured with this class's
  // own border rule.
  box_->ScrollBox::adjustClientRect(view);
  // A positive range_ overrides the measured content. An extent of 300 in a view of 100 gives a
  // maximum of 200; content smaller than the view gives 0.
  int extent = range_ > 0 ? range_ : (horizontal_ ? content.cx : content.cy);
  return std::max(0, extent - (horizontal_ ? view.width() : view.height()));
}

// A bar that is already scrolled stays visible even when the content now fits, so the user can
// scroll back.
bool ControlScrollBar::isScrollBarVisible() const { return visible_ && (position_ > 0 || maxPosition() > 0); }

void ControlScrollBar::setPosition(int p) {
  // The current position also counts as an upper limit: at position 80 with a maximum shrunk to
  // 50, a request for 70 is honoured instead of jumping to 50.
  p = std::clamp(p, 0, std::max(position_, maxPosition()));
  if (p < 0) p = 0;
  if (p == position_) return;
  int old = position_;
  // Stored before the box is told, because positionChanged works out the distance from the bar's
  // new position.
  position_ = p;
  if (box_) box_->positionChanged(*this, old);
}

void ControlScrollBar::setRange(int r) {
  // Zero means no fixed range, which makes maxPosition measure the children instead.
  range_ = std::max(0, r);
  if (box_) box_->invalidate();
}

void ControlScrollBar::setVisible(bool v) {
  visible_ = v;
  if (box_) box_->invalidate();
}

ScrollBox::ScrollBox(rtl::Component* owner) : CustomControl(owner) {
  controlStyle_ |= csAcceptsControls;
  vert_.box_ = this;
  horz_.box_ = this;
  horz_.horizontal_ = true;
  setBounds(0, 0, 185, 41);
}

// Children are physically moved when scrolling, so the scroll position is added back to get their
// unscrolled extent. A child 100 high at top -30 with position 30 still ends at 100. Hidden
// children don't count.
Size ScrollBox::contentSize() const {
  int w = 0, h = 0;
  for (Control* c : controls_) {
    if (!c->visible()) continue;
    w = std::max(w, c->left() + c->width() + horz_.position_);
    h = std::max(h, c->top() + c->height() + vert_.position_);
  }
  return {w, h};
}

void ScrollBox::adjustClientRect(Rect& r) {
  CustomControl::adjustClientRect(r);
  if (borderStyle_ == bsSingle) r.inflateBy(-1, -1);
}

// Each bar gives up the corner when the other one shows. In a borderless 200 by 100 box with bars
// 16 thick, both visible, the vertical one spans 0 to 84 and the horizontal one 0 to 184.
Rect ScrollBox::barRect(bool horizontal) const {
  Rect r = clientRect();
  if (borderStyle_ == bsSingle) r.inflateBy(-1, -1);
  int s = scrollBarSize();
  if (horizontal) return Rect(r.left, r.bottom - s, r.right - (vert_.isScrollBarVisible() ? s : 0), r.bottom);
  return Rect(r.right - s, r.top, r.right, r.bottom - (horz_.isScrollBarVisible() ? s : 0));
}

void ScrollBox::positionChanged(ControlScrollBar& bar, int oldPos) {
  // Children move against the position: going from 10 to 30 shifts them by -20.
  int delta = oldPos - bar.position_;
  if (&bar == &horz_) scrollBy(delta, 0);
  else scrollBy(0, delta);
}

void ScrollBox::scrollBy(int dx, int dy) {
  // Alignment is held off until all children have moved, so it can't rearrange them halfway. The
  // loop runs over a copy in case a setBounds call changes the list.
  disableAlign();
  for (Control* c : std::vector<Control*>(controls_)) c->setBounds(c->left() + dx, c->top() + dy, c->width(), c->height());
  enableAlign();
  invalidate();
}

// Only direct children are handled. Their coordinates are already scrolled, so the overshoot is
// the distance to move. In a view 0 to 100, a child at 130 that is 20 high moves the position by
// min(130, 50) = 50. One taller than the view is lined up by its top, so its start stays visible.
void ScrollBox::scrollInView(Control* c) {
  if (!c || c->parent() != this) return;
  Rect view = clientRect();
  adjustClientRect(view);
  if (vert_.isScrollBarVisible()) view.right -= scrollBarSize();
  if (horz_.isScrollBarVisible()) view.bottom -= scrollBarSize();
  if (c->top() < view.top) vert_.setPosition(vert_.position() - (view.top - c->top()));
  else if (c->top() + c->height() > view.bottom)
    vert_.setPosition(vert_.position() + std::min(c->top() - view.top, c->top() + c->height() - view.bottom));
  if (c->left() < view.left) horz_.setPosition(horz_.position() - (view.left - c->left()));
  else if (c->left() + c->width() > view.right)
    horz_.setPosition(horz_.position() + std::min(c->left() - view.left, c->left() + c->width() - view.right));
}

bool ScrollBox::mouseWheel(ShiftState s, int delta, Point mousePos) {
  if (CustomControl::mouseWheel(s, delta, mousePos) || !inputGoesOn()) return true;
  ControlScrollBar& bar = (s & ssShift) ? horz_ : vert_;
  // Turning the wheel away from the user (positive delta) scrolls back. From position 100 with an
  // increment of 8, a delta of 120 goes to 76.
  bar.setPosition(bar.position() - delta / 120 * bar.increment() * 3);
  return true;
}

void ScrollBox::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  // A click on a bar's track pages towards it.
  for (bool horizontal : {false, true}) {
    ControlScrollBar& bar = horizontal ? horz_ : vert_;
    Rect br = barRect(horizontal);
    if (b != mbLeft || !bar.isScrollBarVisible() || !br.contains({x, y})) continue;
    int page = horizontal ? br.width() : br.height();
    int along = horizontal ? x - br.left : y - br.top;
    int maxPos = bar.maxPosition();
    // The thumb's start is estimated in proportion to the track. With a page of 100, a maximum of
    // 300 and position 150 it is 37, so a click at 20 pages back to 50 and one at 60 pages on to
    // 250; setPosition does the limiting.
    int thumbPos = maxPos > 0 ? bar.position() * page / (maxPos + page) : 0;
    bar.setPosition(bar.position() + (along < thumbPos ? -page : page));
    // A press on a bar ends here and doesn't reach the base class as a press on the box.
    return;
  }
  CustomControl::mouseDown(b, s, x, y);
}

void ScrollBox::paint() {
  Canvas& c = canvas();
  Rect all = clientRect();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(all);
  if (borderStyle_ == bsSingle) {
    c.brush().setColor(rtl::clBtnShadow);
    c.frameRect(all);
  }
  for (bool horizontal : {false, true}) {
    ControlScrollBar& bar = horizontal ? horz_ : vert_;
    if (!bar.isScrollBarVisible()) continue;
    Rect br = barRect(horizontal);
    CanvasPainter p(c);
    // The style lays the bar's parts out from the origin of its rectangle.
    p.translate(br.left, br.top);
    QStyleOptionSlider opt;
    initStyleOption(opt, *this, Rect(0, 0, br.width(), br.height()), false);
    opt.orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
    if (horizontal) opt.state |= QStyle::State_Horizontal;
    opt.minimum = 0;
    opt.maximum = bar.maxPosition();
    opt.sliderPosition = opt.sliderValue = bar.position();
    // The same page size as in mouseDown, so the drawn thumb and the paging agree.
    opt.pageStep = horizontal ? br.width() : br.height();
    opt.singleStep = bar.increment();
    opt.subControls = QStyle::SC_All;
    QApplication::style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, nullptr);
  }
}

}  // namespace pf::ui
