// A sheet of the basic controls rendered to a PNG for a look.
#include <pf/ui/extctrls.h>
#include <pf/ui/testing.h>

#include "test_output.h"

#include <gtest/gtest.h>

using namespace pf::ui;
using pf::rtl::clBlack;
using pf::rtl::clRed;
using pf::rtl::clYellow;

TEST(Sheet, BasicControlsRender) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 460, 300);
  auto add = [&](Control* c, int x, int y, int w, int h) {
    c->setParent(f.get());
    c->setBounds(x, y, w, h);
    return c;
  };
  auto* l = new Label(f.get());
  add(l, 10, 10, 0, 0);
  l->setCaption("&Label with accelerator");
  auto* b = new Button(f.get());
  add(b, 10, 35, 90, 25)->setCaption("Default");
  b->setDefault(true);
  add(new Button(f.get()), 110, 35, 90, 25)->setCaption("Cancel");
  auto* cb1 = new CheckBox(f.get());
  add(cb1, 10, 70, 120, 18)->setCaption("Checked");
  cb1->setChecked(true);
  auto* cb2 = new CheckBox(f.get());
  add(cb2, 140, 70, 120, 18)->setCaption("Grayed");
  cb2->setAllowGrayed(true);
  cb2->setState(cbGrayed);
  auto* r1 = new RadioButton(f.get());
  add(r1, 10, 95, 120, 18)->setCaption("Radio on");
  r1->setChecked(true);
  add(new RadioButton(f.get()), 140, 95, 120, 18)->setCaption("Radio off");
  auto* e = new Edit(f.get());
  add(e, 10, 120, 150, 22);
  e->setText("Edit text");
  auto* pw = new Edit(f.get());
  add(pw, 170, 120, 120, 22);
  pw->setPasswordChar(U'*');
  pw->setText("secret");
  auto* m = new Memo(f.get());
  add(m, 10, 150, 150, 60);
  m->setText("Memo line 1\nMemo line 2");
  auto* p = new Panel(f.get());
  add(p, 170, 150, 120, 60)->setCaption("Panel");
  p->setBevelInner(bvLowered);
  auto* g = new Gauge(f.get());
  add(g, 10, 220, 280, 20);
  g->setForeColor(0x0071C10F);
  g->setProgress(40);
  auto* bev = new Bevel(f.get());
  add(bev, 300, 10, 150, 60);
  auto* sh = new Shape(f.get());
  add(sh, 300, 80, 60, 40);
  sh->setShape(stRoundRect);
  sh->brush().setColor(clYellow);
  auto* circle = new Shape(f.get());
  add(circle, 370, 80, 60, 40);
  circle->setShape(stCircle);
  f->show();
  test::pump();
  auto bmp = test::renderToBitmap(*f);
  ASSERT_TRUE(test::savePng(*bmp, kvz::testing::testOutputDir("ui-controls") + "sheet.png"));
  // The gauge's done part and the shape's fill are where they were put.
  EXPECT_EQ(test::pixel(*bmp, 15, 230), static_cast<Color>(0x0071C10F));
  EXPECT_EQ(test::pixel(*bmp, 330, 100), clYellow);
}
