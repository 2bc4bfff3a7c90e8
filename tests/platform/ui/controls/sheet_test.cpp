// A sheet of the basic controls rendered to a PNG for a look.
#include <pf/ui/comctrls.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/testing.h>

#include "test_output.h"

#include <gtest/gtest.h>

using namespace pf::ui;
using pf::rtl::clBlack;
using pf::rtl::clRed;
using pf::rtl::clYellow;

// Two tests each build a borderless form, hang controls on it, show it and save the rendering as a
// PNG. A local lambda sets a control's parent before its bounds, and the form is passed as owner,
// so the raw pointers are not deleted here. The message pump runs between showing and rendering.
// The first test also checks two pixels of the bitmap, while the second fails only when the
// picture can't be saved.
TEST(Sheet, BasicControlsRender) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 460, 300);
  // Returns the plain Control pointer so that setCaption can be chained onto it. A control that
  // needs setters of its own type is first kept in a typed variable.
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
  // The pixel check at (15, 230) expects this same value. The point lies 5 pixels in from the
  // gauge's left edge and halfway down its 20 pixels, so moving the gauge or changing this colour
  // means changing the check too.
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
  // The shape covers x 300 to 360 and y 80 to 120, so (330, 100) is its centre, away from the
  // outline and the rounded corners.
  EXPECT_EQ(test::pixel(*bmp, 330, 100), clYellow);
}

TEST(Sheet, ListsTreesAndPagesRender) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 520, 330);
  auto put = [&](Control* c, int x, int y, int w, int h) {
    c->setParent(f.get());
    c->setBounds(x, y, w, h);
  };
  auto* cb = new ComboBox(f.get());
  put(cb, 10, 10, 150, 24);
  cb->items().add("Oracle");
  cb->items().add("PostgreSQL");
  cb->setItemIndex(1);
  auto* lb = new ListBox(f.get());
  put(lb, 10, 45, 150, 90);
  for (const char* s : {"First", "Second", "Third"}) lb->items().add(s);
  lb->setItemIndex(1);
  auto* tv = new TreeView(f.get());
  put(tv, 170, 10, 160, 125);
  TreeNode* root = tv->items().add(nullptr, "Server");
  tv->items().addChild(root, "Tablespaces");
  // Users gets a child of its own, which makes the tree three levels deep.
  TreeNode* users = tv->items().addChild(root, "Users");
  tv->items().addChild(users, "KVZ");
  tv->items().add(nullptr, "Archive");
  // Expanding comes after the last node is added, so that the nested rows are open in the picture.
  tv->fullExpand();
  tv->setSelected(users);
  auto* rg = new RadioGroup(f.get());
  put(rg, 340, 10, 170, 80);
  rg->setCaption("Database");
  rg->items().add("Oracle");
  rg->items().add("PostgreSQL");
  rg->setItemIndex(0);
  auto* sb1 = new SpeedButton(f.get());
  put(sb1, 340, 100, 60, 24);
  sb1->setCaption("Up");
  auto* sb2 = new SpeedButton(f.get());
  put(sb2, 405, 100, 60, 24);
  sb2->setCaption("Down");
  sb2->setGroupIndex(1);
  sb2->setDown(true);
  auto* pc = new PageControl(f.get());
  put(pc, 10, 145, 320, 170);
  for (const char* s : {"General", "Server", "Options"}) {
    auto* t = new TabSheet(f.get());
    t->setCaption(s);
    t->setPageControl(pc);
  }
  auto* inPage = new Label(f.get());
  // The loop attaches the sheets in the order of their captions, so page 0 is General. The label's
  // parent is that page and not the form, so its position counts from the page's corner.
  inPage->setParent(pc->pages(0));
  inPage->setBounds(10, 10, 0, 0);
  inPage->setCaption("Page content");
  auto* sbx = new ScrollBox(f.get());
  put(sbx, 340, 145, 170, 170);
  auto* far = new Panel(f.get());
  far->setParent(sbx);
  // The scroll box is 170 high and this panel starts at 200, so it lies wholly below the part in
  // view and gives the box something to scroll to.
  far->setBounds(10, 200, 80, 40);
  far->setCaption("Below");
  f->show();
  test::pump();
  auto bmp = test::renderToBitmap(*f);
  ASSERT_TRUE(test::savePng(*bmp, kvz::testing::testOutputDir("ui-controls") + "sheet2.png"));
}
