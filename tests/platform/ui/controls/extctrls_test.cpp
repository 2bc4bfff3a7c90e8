// Labels, panels, images, gauges and splitters.
#include <pf/rtl/exceptions.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;
using pf::rtl::clBlack;
using pf::rtl::clRed;
using pf::rtl::clYellow;

// Progress is held inside the limits rather than refused: with 0 to 666, a progress of 1000
// becomes 666 and -5 becomes 0. 333 of 666 then gives 50 percent.
TEST(Gauge, RangeRefusesMaxBelowMinAndClampsProgress) {
  Gauge g(nullptr);
  g.setMinValue(0);
  g.setMaxValue(666);
  g.setProgress(1000);
  EXPECT_EQ(g.progress(), 666);
  g.setProgress(-5);
  EXPECT_EQ(g.progress(), 0);
  g.setProgress(333);
  EXPECT_EQ(g.percentDone(), 50);
  // A limit that would cross the other one throws and leaves the range as it was: -1 lies under
  // the minimum 0, 667 over the maximum 666.
  EXPECT_THROW(g.setMaxValue(-1), pf::rtl::EInvalidOperation);
  EXPECT_THROW(g.setMinValue(667), pf::rtl::EInvalidOperation);
  EXPECT_EQ(g.maxValue(), 666);
  // Lowering the maximum pulls the progress down with it, here from 333 to 100.
  g.setMaxValue(100);
  EXPECT_EQ(g.progress(), 100);
}

TEST(Gauge, PaintsTheDonePartInForeColor) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 120, 40);
  auto* g = new Gauge(f.get());
  g->setParent(f.get());
  // The gauge covers x = 10 to 109 without a border, so each percent is one pixel wide. A progress
  // of 25 fills columns 10 to 34; column 35 is the first in the back colour.
  g->setBounds(10, 10, 100, 5);
  g->setBorderStyle(bsNone);
  g->setShowText(false);
  g->setBackColor(clBlack);
  g->setForeColor(0x0071C10F);
  g->setProgress(25);
  auto bmp = test::renderToBitmap(*f);
  EXPECT_EQ(test::pixel(*bmp, 10, 12), static_cast<Color>(0x0071C10F));
  EXPECT_EQ(test::pixel(*bmp, 34, 12), static_cast<Color>(0x0071C10F));
  EXPECT_EQ(test::pixel(*bmp, 35, 12), clBlack);
  EXPECT_EQ(test::pixel(*bmp, 109, 12), clBlack);
}

TEST(Splitter, DraggingResizesTheNeighbouringAlignedControl) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 400, 200);
  auto* left = new Panel(f.get());
  left->setParent(f.get());
  left->setAlign(alLeft);
  left->setWidth(100);
  auto* split = new Splitter(f.get());
  split->setParent(f.get());
  // Placed at the panel's right edge, so the panel is the neighbour that findControl returns and
  // the drag resizes.
  split->setLeft(100);
  auto* rest = new Panel(f.get());
  rest->setParent(f.get());
  rest->setAlign(alClient);
  f->show();
  ASSERT_EQ(split->findControl(), left);
  ASSERT_EQ(split->left(), 100);
  int moved = 0;
  split->onMoved = [&](pf::rtl::Component*) { ++moved; };
  // The drag covers 50 pixels, so the panel grows from 100 to 150 and the splitter follows. The
  // client panel starts at 153, after the splitter's own 3 pixels.
  test::press(*f, {101, 50});
  test::moveMouse(*f, {151, 50});
  test::release(*f, {151, 50});
  EXPECT_EQ(left->width(), 150);
  EXPECT_EQ(split->left(), 150);
  EXPECT_EQ(rest->left(), 153);
  EXPECT_EQ(moved, 1);
  // Never below the minimum size (without snapping shut) nor past what the parent holds.
  split->setAutoSnap(false);
  // The release at x = 20 asks for 131 pixels less than 150, which is 19; the panel stops at 30
  // instead.
  test::press(*f, {151, 50});
  test::release(*f, {20, 50});
  EXPECT_EQ(left->width(), 30);
}

TEST(Label, AutoSizeFollowsTheText) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* l = new Label(f.get());
  l->setParent(f.get());
  l->setCaption("A");
  int narrow = l->width();
  l->setCaption("A much longer caption");
  EXPECT_GT(l->width(), narrow * 5);
  int h = l->height();
  EXPECT_GT(h, 8);
  l->setWordWrap(true);
  l->setWidth(60);
  // With word wrap on, the width stays at the 60 that was set and automatic sizing works on the
  // height alone.
  l->adjustBounds();
  EXPECT_EQ(l->width(), 60);
  EXPECT_GT(l->height(), h);
  l->setAutoSize(false);
  l->setBounds(0, 0, 10, 10);
  l->setCaption("Longer still and longer");
  EXPECT_EQ(l->width(), 10);
}

TEST(Label, AcceleratorFocusesTheFocusControl) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* l = new Label(f.get());
  auto* e = new Edit(f.get());
  auto* other = new Edit(f.get());
  l->setParent(f.get());
  e->setParent(f.get());
  other->setParent(f.get());
  e->setTop(30);
  other->setTop(60);
  l->setCaption("&Name");
  l->setFocusControl(e);
  f->show();
  other->setFocus();
  // The key goes to the edit that has the focus, not to the label: the form has to find the label
  // whose caption marks N with an ampersand.
  test::key(*other, 'N', ssAlt);
  EXPECT_TRUE(e->focused());
}

TEST(Panel, ClientAreaExcludesBevelsAndBorder) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* p = new Panel(f.get());
  p->setParent(f.get());
  // Each side loses two bevels of 2 and a border of 3, together 7, so a child filling the 100 by
  // 60 panel spans 7 to 93 and 7 to 53.
  p->setBounds(0, 0, 100, 60);
  p->setBevelOuter(bvRaised);
  p->setBevelInner(bvLowered);
  p->setBevelWidth(2);
  p->setBorderWidth(3);
  auto* child = new Panel(f.get());
  child->setParent(p);
  child->setAlign(alClient);
  EXPECT_EQ(child->boundsRect(), Rect(7, 7, 93, 53));
}

TEST(Image, CanvasDrawsOnTheBitmapAndRefusesOtherPictures) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 50, 50);
  auto* img = new Image(f.get());
  img->setParent(f.get());
  img->setBounds(0, 0, 20, 20);
  img->canvas().brush().setColor(clRed);
  img->canvas().fillRect(Rect(0, 0, 20, 20));
  auto bmp = test::renderToBitmap(*f);
  EXPECT_EQ(test::pixel(*bmp, 5, 5), clRed);
  // The canvas belongs to a bitmap picture, so once a PNG takes its place canvas() throws.
  img->picture().setGraphic(std::make_unique<PngImage>());
  EXPECT_THROW(img->canvas(), pf::rtl::EInvalidOperation);
}
