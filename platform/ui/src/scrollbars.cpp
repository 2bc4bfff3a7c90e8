// Scroll bars of windowed controls: the state set through setScrollInfo, a QScrollBar child that takes
// the mouse and reports its actions as WM_HSCROLL / WM_VSCROLL, and the bars painted into the control's
// frame (so rendered pictures of a control show them too).
#include "kernel_p.h"

#include <QApplication>
#include <QMetaObject>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QPolygonF>

#include <algorithm>

namespace pf::ui {

namespace {

using Bar = WinControl::Data::Bar;

// Keeps the state of a control's two bars in Bar records, which setScrollInfo and showScrollBar
// change. When a bar comes or goes the non-client area is recalculated; placeScrollBars then sets
// up the QScrollBar children, and paintScrollBars draws the same state into the frame's picture. A
// user's action on a child does not alter the stored position here: it goes to the control as a
// scroll message, and the control answers by calling setScrollInfo. A queued syncWidget afterwards
// puts the child back in line with the stored state, whatever the control made of the message.
bool scrollable(const Bar& b) {
  // Range 0 to 99 holds 100 positions: a page of 100 leaves nothing to scroll, a page of 99 does.
  return b.page == 0 ? b.max > b.min : b.max - b.min + 1 > static_cast<int>(b.page);
}

// Highest position the thumb can reach (Windows: max - page + 1 once a page is set).
int maxPos(const Bar& b) {
  // Range 0 to 99 with a page of 10 gives 90, so the last page ends exactly at 99.
  int top = b.page == 0 ? b.max : b.max - static_cast<int>(b.page) + 1;
  // A range set without a page can become smaller than the old page. The floor at min also gives
  // clampPos the ordered limits std::clamp requires.
  return std::max(b.min, top);
}

int clampPos(const Bar& b, int p) { return std::clamp(p, b.min, maxPos(b)); }

void syncWidget(Bar& b) {
  auto* sb = qobject_cast<QScrollBar*>(b.widget.data());
  if (!sb) return;
  // Updates coming from the program must not be reported as if the user had moved the bar.
  QSignalBlocker block(sb);
  sb->setRange(b.min, maxPos(b));
  sb->setPageStep(std::max(1, static_cast<int>(b.page)));
  sb->setSingleStep(1);
  // During a drag the thumb stays under the mouse; resyncLater corrects it after the release.
  if (!sb->isSliderDown()) sb->setValue(b.pos);
}

void sendScroll(WinControl* c, int which, int code, int pos) {
  const std::uint32_t msg = which == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  // The code goes into the low word and the position into the high one, so only 16 bits of it
  // arrive: 70000 becomes 4464. During a drag getScrollInfo gives the full value in trackPos.
  const std::intptr_t w = (code & 0xFFFF) | (static_cast<std::intptr_t>(pos & 0xFFFF) << 16);
  Bridge::guarded([&] { c->perform(msg, w, 0); });
}

QScrollBar* makeWidget(WinControl* c, int which) {
  auto* sb = new QScrollBar(which == SB_VERT ? Qt::Vertical : Qt::Horizontal, c->data().widget.data());
  sb->setFocusPolicy(Qt::NoFocus);
  // The handlers keep the handle and look the control up each time, because it may be gone when a
  // signal or queued call arrives.
  const std::intptr_t h = c->data().handle;
  // Queued so that it runs after the scroll bar has finished its own handling of the action. If
  // the control moved less than asked, or not at all, the thumb returns to the stored position.
  auto resyncLater = [sb, h, which] {
    QMetaObject::invokeMethod(sb, [h, which] {
      if (WinControl* k = findControl(h)) syncWidget(k->data().bars[which]);
    }, Qt::QueuedConnection);
  };
  QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [sb, h, which, resyncLater](int action) {
    WinControl* k = findControl(h);
    if (!k) return;
    int code = -1;
    switch (action) {
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove:
        if (sb->isSliderDown()) {
          Bar& b = k->data().bars[which];
          // Recorded before the message is sent, so that a control asking getScrollInfo from its
          // handler already sees the drag position.
          b.tracking = true;
          b.trackPos = sb->sliderPosition();
          sendScroll(k, which, SB_THUMBTRACK, b.trackPos);
        } else {
          // The wheel over the bar: three lines per notch, as the list controls scroll.
          int delta = sb->sliderPosition() - k->data().bars[which].pos;
          // With the stored position at 10 and the slider at 13, the control gets three
          // SB_LINEDOWN messages.
          for (int i = 0; i < std::abs(delta); ++i) sendScroll(k, which, delta > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
          sendScroll(k, which, SB_ENDSCROLL, 0);
        }
        resyncLater();
        return;
      default: return;
    }
    sendScroll(k, which, code, 0);
    sendScroll(k, which, SB_ENDSCROLL, 0);
    resyncLater();
  });
  QObject::connect(sb, &QAbstractSlider::sliderReleased, sb, [sb, h, which, resyncLater] {
    WinControl* k = findControl(h);
    if (!k) return;
    Bar& b = k->data().bars[which];
    // Cleared first, so that from here on the state reports and paints the stored position, not
    // the drag's.
    b.tracking = false;
    sendScroll(k, which, SB_THUMBPOSITION, sb->sliderPosition());
    sendScroll(k, which, SB_ENDSCROLL, 0);
    resyncLater();
  });
  return sb;
}

}  // namespace

int WinControl::systemMetric(int index) const {
  QWidget* w = data_->widget.data();
  QStyle* st = w ? w->style() : QApplication::style();
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return st ? st->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w) : 17;
    default:
      return 0;
  }
}

// In window coordinates. At width 200, with a frame of 2 and a bar of 17, the client area ends at
// 181 and the vertical bar covers 181 to 198, inside the frame. With both bars shown neither
// covers the corner where they meet.
Rect WinControl::scrollBarRect(int which) const {
  if (which != SB_HORZ && which != SB_VERT) return {};
  const Data& d = *data_;
  if (!d.bars[which].shown) return {};
  const Rect& f = d.frameNc;
  const int right = width_ - d.nc.right;  // the client area's right edge in window coordinates
  const int bottom = height_ - d.nc.bottom;
  if (which == SB_VERT) return Rect(right, f.top, right + systemMetric(SM_CXVSCROLL), bottom);
  return Rect(f.left, bottom, right, bottom + systemMetric(SM_CYHSCROLL));
}

// Only the fields named in the mask are taken, in the order range, page, position, since each
// limits the next. Returns the position actually in force, which may differ from the one asked
// for.
int WinControl::setScrollInfo(int which, const ScrollInfo& info, bool redraw) {
  if (which != SB_HORZ && which != SB_VERT) return 0;
  Bar& b = data_->bars[which];
  if (info.mask & SIF_RANGE) {
    b.min = info.min;
    b.max = std::max(info.min, info.max);
  }
  if (info.mask & SIF_PAGE) b.page = std::min<unsigned>(info.page, static_cast<unsigned>(b.max - b.min + 1));
  // Taken anew on every call: leaving the flag out lets the bar disappear again once everything
  // fits.
  b.keepWhenFits = (info.mask & SIF_DISABLENOSCROLL) != 0;
  if (info.mask & SIF_POS) b.pos = info.pos;
  // Done even when no position was given: at 90, a range cut to 0 to 49 with a page of 10 moves it
  // to 40.
  b.pos = clampPos(b, b.pos);
  const bool shown = b.wanted && (b.keepWhenFits || scrollable(b));
  if (shown != b.shown) {
    b.shown = shown;
    recalcNonClient();
  }
  syncWidget(b);
  if (redraw && b.shown && data_->widget) {
    Rect r = scrollBarRect(which);
    data_->widget->update(toQRect(r));
  }
  return b.pos;
}

// Fills all the fields whatever the mask says. For an unknown bar it returns false and leaves info
// untouched.
bool WinControl::getScrollInfo(int which, ScrollInfo& info) const {
  if (which != SB_HORZ && which != SB_VERT) return false;
  const Bar& b = data_->bars[which];
  info.min = b.min;
  info.max = b.max;
  info.page = b.page;
  info.pos = b.pos;
  info.trackPos = b.tracking ? b.trackPos : b.pos;
  return true;
}

int WinControl::scrollPos(int which) const {
  ScrollInfo si;
  return getScrollInfo(which, si) ? si.pos : 0;
}

void WinControl::showScrollBar(int which, bool show) {
  for (int k : {SB_HORZ, SB_VERT}) {
    if (which != k && which != SB_BOTH) continue;
    Bar& b = data_->bars[k];
    b.wanted = show;
    // A bar that is wanted but has nothing to scroll stays hidden until setScrollInfo gives it a
    // range.
    b.shown = show && (b.keepWhenFits || scrollable(b));
  }
  recalcNonClient();
}

bool WinControl::scrollBarVisible(int which) const {
  return (which == SB_HORZ || which == SB_VERT) && data_->bars[which].shown;
}

void Bridge::placeScrollBars(WinControl* c) {
  auto& d = c->data();
  for (int which : {SB_HORZ, SB_VERT}) {
    Bar& b = d.bars[which];
    if (!b.shown) {
      if (b.widget) b.widget->hide();
      continue;
    }
    if (!d.widget || d.native) continue;
    // The child is made when its bar is first shown and only hidden later, so it is reused.
    if (!b.widget) b.widget = makeWidget(c, which);
    // Place it where the frame leaves room for it (the frame band is known, the bars come after it).
    const Rect& f = d.frameNc;
    const int vw = d.bars[SB_VERT].shown ? c->systemMetric(SM_CXVSCROLL) : 0;
    const int hh = d.bars[SB_HORZ].shown ? c->systemMetric(SM_CYHSCROLL) : 0;
    const int right = c->width() - f.right - vw, bottom = c->height() - f.bottom - hh;
    QRect g = which == SB_VERT ? QRect(right, f.top, vw, std::max(0, bottom - f.top))
                               : QRect(f.left, bottom, std::max(0, right - f.left), hh);
    b.widget->setGeometry(g);
    syncWidget(b);
    b.widget->show();
    b.widget->raise();
  }
}

// The bars are drawn here rather than by the widget style, so that a rendered picture of a control shows the
// same plain bar whatever style the desktop uses: a groove, two arrow buttons and the thumb.
void Bridge::paintScrollBars(WinControl* c, QImage& img) {
  auto& d = c->data();
  if (!d.bars[SB_VERT].shown && !d.bars[SB_HORZ].shown) return;
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor groove(0xF0, 0xF0, 0xF0), button(0xE3, 0xE3, 0xE3), ink(0x60, 0x60, 0x60), thumb(0xC2, 0xC2, 0xC2);
  for (int which : {SB_HORZ, SB_VERT}) {
    const Bar& b = d.bars[which];
    if (!b.shown) continue;
    const QRect r = toQRect(c->scrollBarRect(which));
    const bool vert = which == SB_VERT;
    const int thick = vert ? r.width() : r.height();
    const int length = vert ? r.height() : r.width();
    p.fillRect(r, groove);
    // On a bar shorter than two full buttons they share the length: 20 long and 17 thick gives two
    // of 10 and no track.
    const int arrow = std::min(thick, length / 2);
    QRect first = vert ? QRect(r.left(), r.top(), r.width(), arrow) : QRect(r.left(), r.top(), arrow, r.height());
    QRect last = vert ? QRect(r.left(), r.bottom() - arrow + 1, r.width(), arrow)
                      : QRect(r.right() - arrow + 1, r.top(), arrow, r.height());
    for (const QRect& a : {first, last}) {
      p.fillRect(a.adjusted(1, 1, -1, -1), button);
      const QPointF m = QRectF(a).center();
      const double s = std::max(2.0, arrow / 5.0);
      const bool back = a == first;
      QPolygonF tri;
      if (vert) tri << QPointF(m.x() - s, m.y() + (back ? s / 2 : -s / 2)) << QPointF(m.x() + s, m.y() + (back ? s / 2 : -s / 2))
                    << QPointF(m.x(), m.y() + (back ? -s / 2 : s / 2));
      else tri << QPointF(m.x() + (back ? s / 2 : -s / 2), m.y() - s) << QPointF(m.x() + (back ? s / 2 : -s / 2), m.y() + s)
               << QPointF(m.x() + (back ? -s / 2 : s / 2), m.y());
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      p.drawPolygon(tri);
    }
    const int track = length - 2 * arrow;
    const long long range = static_cast<long long>(b.max) - b.min + 1;
    if (track > 4 && range > 0) {
      const int page = static_cast<int>(b.page == 0 ? 1 : b.page);
      // The thumb's share of the track is the page's share of the range, but at least the bar's
      // thickness. A track of 166 with 10 of 100 gives 16, raised to 17.
      int len = static_cast<int>(std::max<long long>(std::min(thick, track), track * page / std::max<long long>(range, 1)));
      len = std::min(len, track);
      const int posMax = std::max(1, maxPos(b) - b.min);
      // Scaled over the reachable positions, so the last one puts the thumb at the track's end:
      // with 149 free pixels and a highest position of 90, 45 gives 74 and 90 gives 149. The
      // product is formed in 64 bits so that large ranges do not overflow.
      const int at = static_cast<int>(static_cast<long long>(track - len) * ((b.tracking ? b.trackPos : b.pos) - b.min) / posMax);
      QRectF t = vert ? QRectF(r.left() + 2, r.top() + arrow + at, r.width() - 4, len)
                      : QRectF(r.left() + arrow + at, r.top() + 2, len, r.height() - 4);
      p.setPen(Qt::NoPen);
      p.setBrush(thumb);
      p.drawRoundedRect(t, 2, 2);
    }
  }
  // Fills the corner that neither bar's rectangle covers.
  if (d.bars[SB_VERT].shown && d.bars[SB_HORZ].shown) {
    Rect v = c->scrollBarRect(SB_VERT), h = c->scrollBarRect(SB_HORZ);
    p.fillRect(QRect(v.left, h.top, v.width(), h.height()), groove);
  }
}

}  // namespace pf::ui
