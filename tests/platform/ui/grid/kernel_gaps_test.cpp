// Kernel pieces the grid needs: batched canvases paint the same pixels, partial repaints, window scroll bars
// and the input state.
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;

namespace {
// Draws one fixed sequence that mixes lines, text, fills and clipping and changes pen and brush
// between them, so a batch that reorders calls or keeps stale state gives different pixels.
void scene(Canvas& c) {
  c.brush().setColor(0xF0F0F0);
  c.fillRect(Rect(0, 0, 200, 100));
  c.pen().setColor(0x808080);
  for (int i = 0; i < 10; ++i) {
    c.moveTo(0, i * 10);
    c.lineTo(200, i * 10);
    c.moveTo(i * 20, 0);
    c.lineTo(i * 20, 100);
  }
  c.moveTo(5, 5);
  c.lineTo(120, 77);
  c.pen().setStyle(psDot);
  c.moveTo(3, 95);
  c.lineTo(190, 95);
  c.pen().setStyle(psSolid);
  c.font().setColor(0x202020);
  // With a clear brush the text leaves the lines behind it visible.
  c.brush().setStyle(bsClear);
  c.textOut(22, 12, "Grid text");
  Rect r(40, 40, 160, 60);
  c.drawText("Centred", r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The clip stays for the rest of the scene: the fill below spans x 0 to 200 but colours only 50
  // to 100.
  c.intersectClipRect(Rect(50, 0, 100, 100));
  // The brush must be solid again, or the fill would paint nothing.
  c.brush().setStyle(bsSolid);
  c.brush().setColor(0x3366CC);
  c.fillRect(Rect(0, 80, 200, 90));
  c.setPixel(60, 30, 0x0000FF);
  c.drawFocusRect(Rect(55, 20, 90, 35));
}
}  // namespace

TEST(CanvasBatch, PaintsTheSamePixelsAsSingleCalls) {
  Bitmap a(200, 100), b(200, 100);
  scene(a.canvas());
  {
    // The inner scope ends the batch before any pixel of b is read.
    CanvasBatch batch(b.canvas());
    scene(b.canvas());
  }
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(a.canvas().pixel(x, y), b.canvas().pixel(x, y)) << x << "," << y;
}

namespace {
class Counter : public CustomControl {
public:
  explicit Counter(pf::rtl::Component* o) : CustomControl(o) {}
  int paints = 0;
  Rect clip;

protected:
  void paint() override {
    ++paints;
    // The clip is taken during the paint, since it tells which area this repaint was limited to;
    // the fill asks for the whole client area regardless.
    clip = canvas().clipRect();
    canvas().brush().setColor(0x00FF00);
    canvas().fillRect(clientRect());
  }
};

class Scrolled : public CustomControl {
public:
  explicit Scrolled(pf::rtl::Component* o) : CustomControl(o) {}
  std::vector<std::pair<int, int>> got;

protected:
  void createParams(CreateParams& p) override {
    CustomControl::createParams(p);
    // The style gives the window a vertical bar of its own, which appears once there is a range to
    // scroll.
    p.style |= WS_VSCROLL;
  }
  void wndProc(Message& m) override {
    if (m.msg == WM_VSCROLL) {
      got.emplace_back(static_cast<int>(m.wParam & 0xFFFF), static_cast<int>(m.wParam >> 16));
      return;
    }
    CustomControl::wndProc(m);
  }
};
}  // namespace

TEST(PartialPaint, InvalidateRectPaintsOnlyThatArea) {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  form->setBorderStyle(bsNone);
  form->setBounds(0, 0, 300, 200);
  auto* c = new Counter(form.get());
  c->setParent(form.get());
  c->setBounds(0, 0, 200, 100);
  form->show();
  test::pump(20);
  // The first showing has painted the whole control by now, so counting starts from here.
  c->paints = 0;
  c->invalidateRect(Rect(10, 20, 30, 40));
  test::pump(20);
  EXPECT_EQ(c->paints, 1);
  // The clip matches the invalidated rectangle exactly, so the update did not grow to the whole
  // control.
  EXPECT_EQ(c->clip, Rect(10, 20, 30, 40));
  form.reset();
  test::pump();
}

TEST(WindowScrollBars, StyleShowsBarAndActionsArriveAsMessages) {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  form->setBorderStyle(bsNone);
  form->setBounds(0, 0, 300, 200);
  auto* c = new Scrolled(form.get());
  c->setParent(form.get());
  c->setBounds(0, 0, 200, 100);
  c->handle();
  EXPECT_FALSE(c->scrollBarVisible(SB_VERT));  // nothing to scroll yet
  EXPECT_EQ(c->clientWidth(), 200);
  ScrollInfo si;
  si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.max = 99;
  si.page = 10;
  si.pos = 95;
  // The range 0 to 99 with a page of 10 allows positions up to 99 - 10 + 1 = 90, so the requested
  // 95 is cut to 90.
  EXPECT_EQ(c->setScrollInfo(SB_VERT, si), 90);  // the thumb stops a page before the end
  EXPECT_TRUE(c->scrollBarVisible(SB_VERT));
  EXPECT_EQ(c->clientWidth(), 200 - c->systemMetric(SM_CXVSCROLL));
  EXPECT_EQ(c->scrollBarRect(SB_VERT).left, c->clientWidth());
  // The bar is painted in the control's frame, its thumb at the end of the track (position 90 of 90).
  form->show();
  test::pump(10);
  auto bmp = test::renderToBitmap(*c);
  const int sb = c->systemMetric(SM_CXVSCROLL);
  // At the last position the thumb reaches down to the lower arrow, while the point just below the
  // upper arrow shows another colour.
  EXPECT_EQ(test::pixel(*bmp, 200 - sb / 2, 100 - sb - 3), 0xC2C2C2);
  EXPECT_NE(test::pixel(*bmp, 200 - sb / 2, sb + 3), 0xC2C2C2);
  // Only the range is sent, so the page of 10 set before still holds; 0 to 5 fits in it, the bar
  // goes and the client area gets its width back.
  si.mask = SIF_RANGE;
  si.max = 5;
  c->setScrollInfo(SB_VERT, si);
  EXPECT_FALSE(c->scrollBarVisible(SB_VERT));
  EXPECT_EQ(c->clientWidth(), 200);
  form.reset();
  test::pump();
}

TEST(InputState, FollowsTheLastInput) {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  form->setBorderStyle(bsNone);
  form->setBounds(0, 0, 300, 200);
  auto* c = new Counter(form.get());
  c->setParent(form.get());
  c->setBounds(0, 0, 200, 100);
  form->show();
  test::pump(10);
  test::press(*c, {20, 30}, mbLeft, ssShift);
  EXPECT_TRUE(primaryButtonDown());
  EXPECT_TRUE(shiftKeyDown());
  EXPECT_EQ(cursorPos(), c->clientToScreen({20, 30}));
  // With the buttons swapped, the left button that is still held no longer counts as the primary
  // one.
  inputState().swappedButtons = true;
  EXPECT_FALSE(primaryButtonDown());
  // The input state is shared by the whole process, so the flag is put back for later tests.
  inputState().swappedButtons = false;
  // The release passes no shift state, and the state follows it, so Shift reads as up too.
  test::release(*c, {25, 30});
  EXPECT_FALSE(primaryButtonDown());
  EXPECT_FALSE(shiftKeyDown());
  form.reset();
  test::pump();
}
