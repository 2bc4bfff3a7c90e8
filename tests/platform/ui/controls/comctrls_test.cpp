// Tree view node API, custom drawing and hit tests; page control veto and disabled tabs.
#include <pf/ui/comctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;

namespace {
struct TreeForm : ::testing::Test {
  std::unique_ptr<Form> form{Form::createNew(nullptr)};
  TreeView* tree = new TreeView(form.get());
  TreeNode *a = nullptr, *a1 = nullptr, *a2 = nullptr, *b = nullptr;
  void SetUp() override {
    form->setBorderStyle(bsNone);
    form->setBounds(0, 0, 300, 300);
    tree->setParent(form.get());
    tree->setBounds(0, 0, 200, 200);
    tree->setItemHeight(18);
    a = tree->items().add(nullptr, "A");
    a1 = tree->items().addChild(a, "A1");
    static int tag = 7;
    a2 = tree->items().addChildObject(a, "A2", &tag);
    b = tree->items().add(nullptr, "B");
  }
  void TearDown() override {
    form.reset();
    test::pump();
  }
};
}  // namespace

TEST_F(TreeForm, NodeNavigation) {
  EXPECT_EQ(a->level(), 0);
  EXPECT_EQ(a2->level(), 1);
  EXPECT_TRUE(a->hasChildren());
  EXPECT_EQ(a1->getNextSibling(), a2);
  EXPECT_EQ(a2->getNextSibling(), nullptr);
  EXPECT_EQ(a->getNextSibling(), b);
  EXPECT_EQ(a2->absoluteIndex(), 2);
  EXPECT_EQ(tree->items().count(), 4);
  EXPECT_EQ(tree->items().item(3), b);
  EXPECT_EQ(*static_cast<int*>(a2->data()), 7);
  EXPECT_FALSE(a1->isVisible());
  EXPECT_EQ(a->getNextVisible(), b);
  a->expand(false);
  EXPECT_TRUE(a1->isVisible());
  EXPECT_EQ(a->getNextVisible(), a1);
  EXPECT_EQ(b->getPrevVisible(), a2);
  EXPECT_EQ(a1->getPrevVisible(), a);
}

TEST_F(TreeForm, CollapseMovesTheSelectionToTheBranchAndVetoesHold) {
  a->expand(true);
  tree->setSelected(a2);
  a->collapse(false);
  EXPECT_EQ(tree->selected(), a);
  tree->onChanging = [](pf::rtl::Component*, TreeNode*, bool& allow) { allow = false; };
  tree->setSelected(b);
  EXPECT_EQ(tree->selected(), a);
  tree->onChanging = nullptr;
  tree->onExpanding = [](pf::rtl::Component*, TreeNode*, bool& allow) { allow = false; };
  a->expand(false);
  EXPECT_FALSE(a->expanded());
}

TEST_F(TreeForm, MakeVisibleExpandsAncestorsAndDeletingTheSelectionClearsIt) {
  a1->makeVisible();
  EXPECT_TRUE(a->expanded());
  tree->setSelected(a1);
  TreeNode* changedTo = a1;
  tree->onChange = [&](pf::rtl::Component*, TreeNode* n) { changedTo = n; };
  a->deleteChildren();
  EXPECT_EQ(tree->selected(), nullptr);
  EXPECT_EQ(changedTo, nullptr);
  EXPECT_FALSE(a->hasChildren());
  EXPECT_EQ(tree->items().count(), 2);
}

TEST_F(TreeForm, HitTestsByPart) {
  a->expand(false);
  Rect row = a1->displayRect(false);
  Rect text = a1->displayRect(true);
  Rect button = tree->buttonRect(a);
  ASSERT_FALSE(row.isEmpty());
  EXPECT_EQ(row.top, 18);  // the border lies in the frame, outside the client area
  EXPECT_EQ(tree->getHitTestInfoAt(text.left + 2, text.top + 5), static_cast<HitTests>(htOnLabel));
  EXPECT_EQ(tree->getHitTestInfoAt(text.right + 10, text.top + 5), static_cast<HitTests>(htOnRight));
  EXPECT_EQ(tree->getHitTestInfoAt(button.left + 3, button.top + 5), static_cast<HitTests>(htOnButton));
  EXPECT_EQ(tree->getHitTestInfoAt(2, text.top + 5), static_cast<HitTests>(htOnIndent));
  EXPECT_EQ(tree->getHitTestInfoAt(10, 150), static_cast<HitTests>(htNowhere));
  EXPECT_EQ(tree->getHitTestInfoAt(10, -5), static_cast<HitTests>(htAbove));
  EXPECT_EQ(tree->getNodeAt(text.left + 2, text.top + 5), a1);
  form->show();
  test::click(*tree, {button.left + 9, button.top + 9});
  EXPECT_FALSE(a->expanded());
}

TEST_F(TreeForm, CustomDrawStagesAndDefaultDrawOff) {
  std::vector<std::pair<std::string, CustomDrawStage>> seen;
  tree->onAdvancedCustomDrawItem = [&](pf::rtl::Component*, TreeNode* n, CustomDrawState, CustomDrawStage stage,
                                       bool&, bool& defaultDraw) {
    seen.push_back({n->text(), stage});
    if (n == b && stage == cdPrePaint) {
      defaultDraw = false;
      Rect r = n->displayRect(false);
      tree->canvas().brush().setColor(pf::rtl::clRed);
      tree->canvas().fillRect(r);
    }
  };
  auto bmp = test::renderToBitmap(*tree);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], (std::pair<std::string, CustomDrawStage>{"A", cdPrePaint}));
  EXPECT_EQ(seen[1], (std::pair<std::string, CustomDrawStage>{"A", cdPostPaint}));
  EXPECT_EQ(seen[2].first, "B");
  Rect rb = b->displayRect(false);
  EXPECT_EQ(test::pixel(*bmp, rb.left + 100, rb.top + 3), pf::rtl::clRed);
}

TEST(PageControl, VetoAndDisabledTabsRefuseTheUsersChange) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 400, 300);
  auto* pc = new PageControl(f.get());
  pc->setParent(f.get());
  pc->setBounds(0, 0, 300, 200);
  auto* p1 = new TabSheet(f.get());
  auto* p2 = new TabSheet(f.get());
  auto* p3 = new TabSheet(f.get());
  p1->setCaption("General");
  p2->setCaption("Server");
  p3->setCaption("Hidden");
  p1->setPageControl(pc);
  p2->setPageControl(pc);
  p3->setPageControl(pc);
  p3->setTabVisible(false);
  f->show();
  EXPECT_EQ(pc->activePage(), p1);
  EXPECT_TRUE(p1->visible());
  EXPECT_FALSE(p2->visible());
  EXPECT_EQ(pc->tabCount(), 2);
  EXPECT_EQ(p3->tabIndex(), -1);
  Rect d = pc->displayRect();
  EXPECT_EQ(p1->boundsRect(), d);
  int changes = 0;
  pc->onChange = [&](pf::rtl::Component*) { ++changes; };
  bool allow = false;
  pc->onChanging = [&](pf::rtl::Component*, bool& ok) { ok = allow; };
  Point tab2 = pc->tabRect(1).center();
  test::click(*pc, tab2);
  EXPECT_EQ(pc->activePage(), p1);
  allow = true;
  p2->setEnabled(false);
  test::click(*pc, tab2);
  EXPECT_EQ(pc->activePage(), p1);
  p2->setEnabled(true);
  test::click(*pc, tab2);
  EXPECT_EQ(pc->activePage(), p2);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(p2->visible());
  EXPECT_FALSE(p1->visible());
  pc->setActivePage(p3);  // from code: no veto, hidden tab allowed
  EXPECT_EQ(pc->activePageIndex(), 2);
  EXPECT_EQ(changes, 1);
  delete p3;
  EXPECT_EQ(pc->pageCount(), 2);
  EXPECT_NE(pc->activePage(), nullptr);
}

namespace {
// Refuses program selections of one page and counts the hooks it is told about.
class GuardedPages : public PageControl {
public:
  using PageControl::PageControl;
  TabSheet* refused = nullptr;
  std::vector<std::string> log;

protected:
  bool canProgramSelect(TabSheet* p) override { return p && p != refused; }
  void programSelected() override { log.push_back("selected " + activePage()->caption()); }
  void pageInserted(TabSheet* p) override { log.push_back("inserted " + p->caption() + " of " + std::to_string(pageCount())); }
  void pageRemoved(TabSheet* p) override { log.push_back("removed " + p->caption() + " of " + std::to_string(pageCount())); }
};
}  // namespace

TEST(PageControl, DescendantsRefuseProgramSelectionsAndHearOfPages) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBounds(0, 0, 400, 300);
  auto* pc = new GuardedPages(f.get());
  pc->setParent(f.get());
  pc->setBounds(0, 0, 300, 200);
  auto* p1 = new TabSheet(f.get());
  auto* p2 = new TabSheet(f.get());
  p1->setCaption("A");
  p2->setCaption("B");
  p1->setPageControl(pc);
  p2->setPageControl(pc);
  pc->refused = p2;
  pc->setActivePageIndex(1);
  EXPECT_EQ(pc->activePage(), p1);
  pc->setActivePageIndex(-1);
  EXPECT_EQ(pc->activePage(), p1);
  pc->refused = nullptr;
  pc->setTabIndex(1);
  EXPECT_EQ(pc->activePage(), p2);
  delete p1;
  const std::vector<std::string> expected{"inserted A of 1", "inserted B of 2", "selected B", "removed A of 1"};
  EXPECT_EQ(pc->log, expected);
}

TEST_F(TreeForm, ManyRowsScrollAndNeverPaintOverTheBorder) {
  for (int i = 0; i < 40; ++i) tree->items().add(nullptr, "Node " + std::to_string(i));
  tree->handle();
  EXPECT_TRUE(tree->scrollBarVisible(SB_VERT));
  tree->perform(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(tree->scrollY(), tree->clientHeight() / 18);
  tree->setSelected(b);
  form->show();
  test::pump(10);
  auto bmp = test::renderToBitmap(*tree);
  // The frame stays one line of the border colour all round, under the last (partly shown) row too.
  const Color border = test::pixel(*bmp, 0, 100);
  for (int x = 0; x < 200; x += 7) EXPECT_EQ(test::pixel(*bmp, x, 199), border) << x;
  for (int y = 0; y < 200; y += 7) EXPECT_EQ(test::pixel(*bmp, 199, y), border) << y;
}
