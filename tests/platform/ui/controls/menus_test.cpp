// Popup menus, menu items, actions, speed buttons, scroll boxes and the kernel's imaging seams.
#include <pf/ui/extctrls.h>
#include <pf/ui/menus.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/testing.h>

#include <gtest/gtest.h>

using namespace pf::ui;

// The handler adds an item while the popup is under way, and the tracker must already see it. That
// holds only if the menu is put together after onPopup returns.
TEST(PopupMenu, OnPopupRunsBeforeTheMenuIsBuiltAndAnItemFoundByNameClicks) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* pm = new PopupMenu(f.get());
  auto* open = new MenuItem(f.get());
  open->setName("Open1");
  open->setCaption("&Open");
  pm->items().add(open);
  std::vector<std::string> order;
  open->onClick = [&](pf::rtl::Component*) { order.push_back("click"); };
  pm->onPopup = [&](pf::rtl::Component*) {
    order.push_back("popup");
    auto* late = new MenuItem(f.get());
    late->setName("Late1");
    late->setCaption("Late");
    pm->items().add(late);
  };
  std::vector<std::string> offered;
  // The tracker stands in for the user: it gets the menu about to be shown and returns the item
  // chosen. It is static and refers to locals of this test, so it has to be cleared before they go
  // out of scope.
  PopupMenu::setTracker([&](PopupMenu& m, Point) {
    order.push_back("shown");
    for (int i = 0; i < m.items().count(); ++i) offered.push_back(m.items().items(i)->caption());
    return m.findItemByName("Open1");
  });
  pm->popup(10, 10);
  PopupMenu::setTracker(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"popup", "shown", "click"}));
  EXPECT_EQ(offered, (std::vector<std::string>{"&Open", "Late"}));
  // The lookup by caption ignores the ampersand and the case, so "open" finds "&Open".
  EXPECT_EQ(pm->items().find("open"), open);
}

TEST(PopupMenu, RightClickOnAControlPopsItsMenu) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBounds(0, 0, 200, 200);
  auto* pm = new PopupMenu(f.get());
  auto* p = new Panel(f.get());
  p->setParent(f.get());
  p->setBounds(10, 10, 100, 100);
  p->setPopupMenu(pm);
  f->show();
  pf::rtl::Component* shownFor = nullptr;
  PopupMenu::setTracker([&](PopupMenu& m, Point) {
    shownFor = m.popupComponent();
    // Returning null means that nothing was chosen; the test only needs to know which control the
    // menu was popped for.
    return nullptr;
  });
  test::click(*p, {20, 20}, mbRight);
  PopupMenu::setTracker(nullptr);
  EXPECT_EQ(shownFor, p);
}

// The menu key and Shift+F10 pop the focused control's menu as a right click does, at the control's top left corner,
// whether the control is a native editor or draws itself; its OnContextPopup hears the keyboard's point (-1, -1).
TEST(PopupMenu, TheMenuKeyAndShiftF10PopTheFocusedControlsMenu) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBounds(0, 0, 300, 200);
  auto* pm = new PopupMenu(f.get());
  auto* edit = new Edit(f.get());
  edit->setParent(f.get());
  edit->setBounds(10, 10, 120, 24);
  auto* list = new ListBox(f.get());
  list->setParent(f.get());
  list->setBounds(10, 50, 120, 100);
  list->items().add("unu");
  f->show();
  test::pump();
  struct Shown {
    pf::rtl::Component* control;
    Point at;
  };
  std::vector<Shown> shown;
  PopupMenu::setTracker([&](PopupMenu& m, Point at) {
    shown.push_back({m.popupComponent(), at});
    return nullptr;
  });
  // Both controls go through the same steps with one shared menu, which is taken off the first
  // before the second gets it.
  for (WinControl* c : std::initializer_list<WinControl*>{edit, list}) {
    SCOPED_TRACE(c->className());
    c->setPopupMenu(pm);
    std::vector<Point> heard;
    // The handled flag is left alone, so the menu still pops after the handler has heard the
    // point.
    c->onContextPopup = [&](pf::rtl::Component*, Point p, bool&) { heard.push_back(p); };
    // The left click gives the control the focus. The check after it stops the test if that
    // failed, since the keys below are meant for the focused control.
    test::click(*c, {4, 4});
    ASSERT_EQ(f->activeControl(), c);
    shown.clear();
    test::key(*c, VK_APPS);
    test::keyUp(*c, VK_APPS);
    ASSERT_EQ(shown.size(), 1u) << "the menu key";
    test::key(*c, VK_F10, ssShift);
    test::keyUp(*c, VK_F10, ssShift);
    // Neither F10 alone nor with Ctrl pops it.
    test::key(*c, VK_F10);
    test::keyUp(*c, VK_F10);
    test::key(*c, VK_F10, ssShift | ssCtrl);
    test::keyUp(*c, VK_F10, ssShift | ssCtrl);
    // One popup from the menu key and one from Shift+F10 make two; a third would mean that F10
    // alone or with Ctrl popped it as well.
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) {
      EXPECT_EQ(s.control, c);
      // The tracker gets screen coordinates, so the control's corner has to be converted before
      // the two are compared.
      EXPECT_EQ(s.at, c->clientToScreen({0, 0}));
    }
    EXPECT_EQ(heard, (std::vector<Point>{{-1, -1}, {-1, -1}}));
    // A right click still gives its own point.
    heard.clear();
    shown.clear();
    // The same click is seen in two systems: onContextPopup hears (6, 7) inside the control, the
    // tracker the matching screen point.
    test::click(*c, {6, 7}, mbRight);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].at, c->clientToScreen({6, 7}));
    EXPECT_EQ(heard, (std::vector<Point>{{6, 7}}));
    c->setPopupMenu(nullptr);
  }
  PopupMenu::setTracker(nullptr);
}

// An item chosen with the right button goes to the right-press handler when it takes it; otherwise it runs.
TEST(PopupMenu, AnItemChosenWithTheRightButtonGoesToTheRightPressHandler) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  auto* pm = new PopupMenu(f.get());
  auto* item = new MenuItem(f.get());
  item->setName("Del1");
  pm->items().add(item);
  int runs = 0;
  item->onClick = [&](pf::rtl::Component*) { ++runs; };
  std::vector<std::string> handled;
  bool take = true;
  // The return value tells whether the handler took the press: true keeps the item's onClick from
  // running, false lets it run.
  PopupMenu::setItemRightPress([&](MenuItem& m) {
    handled.push_back(m.name());
    return take;
  });
  MouseButton with = mbRight;
  // This tracker also reports the button used. It reads the button variable by reference, so
  // changing that variable is enough to make the next popup a left choice.
  PopupMenu::setButtonTracker([&](PopupMenu& m, Point) { return PopupMenu::Choice{m.findItemByName("Del1"), with}; });
  pm->popup(10, 10);
  EXPECT_EQ(runs, 0);
  take = false;
  pm->popup(10, 10);
  EXPECT_EQ(runs, 1);
  with = mbLeft;
  pm->popup(10, 10);
  EXPECT_EQ(runs, 2);
  PopupMenu::setButtonTracker(nullptr);
  PopupMenu::setItemRightPress(nullptr);
  // Three popups but two entries: the choice made with the left button goes straight to onClick
  // without asking the right-press handler.
  EXPECT_EQ(handled, (std::vector<std::string>{"Del1", "Del1"}));
}

TEST(MenuItem, RadioItemsAndActions) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  // Stands on the stack although the form is its owner, so it is declared after the form in order
  // to be destroyed first.
  MainMenu menu(f.get());
  auto* view = new MenuItem(f.get());
  view->setCaption("View");
  menu.items().add(view);
  auto* r1 = new MenuItem(f.get());
  auto* r2 = new MenuItem(f.get());
  // Both items share group 1 under the same parent, so checking the second clears the first.
  for (auto* r : {r1, r2}) {
    r->setRadioItem(true);
    r->setGroupIndex(1);
    view->add(r);
  }
  r1->setChecked(true);
  r2->setChecked(true);
  EXPECT_FALSE(r1->checked());
  auto* list = new ActionList(f.get());
  auto* act = new Action(list);
  act->setName("actSave");
  act->setCaption("Save");
  act->setShortCut(textToShortCut("Ctrl+S"));
  Action* running = nullptr;
  // Action::current() names the action only while its handler runs; it is null again once click()
  // returns.
  act->onExecute = [&](pf::rtl::Component*) { running = Action::current(); };
  auto* save = new MenuItem(f.get());
  // The item takes its caption, shortcut and enabled state from the action, which is why none of
  // them is set on the item below.
  save->setAction(act);
  view->add(save);
  EXPECT_EQ(save->caption(), "Save");
  save->click();
  EXPECT_EQ(running, act);
  EXPECT_EQ(Action::current(), nullptr);
  running = nullptr;
  // The call does more than answer: it finds the item inside the View submenu and runs its action.
  // The variable was reset just before, so its new value can only come from here.
  EXPECT_TRUE(menu.isShortCut(makeShortCut('S', ssCtrl)));
  EXPECT_EQ(running, act);
  act->setEnabled(false);
  running = nullptr;
  save->click();
  EXPECT_EQ(running, nullptr);
  EXPECT_EQ(shortCutToText(act->shortCut()), "Ctrl+S");
  // Deleting the action must also clear the item's link, or the item would keep a dangling
  // pointer.
  delete act;
  EXPECT_EQ(save->action(), nullptr);
}

TEST(SpeedButton, GroupButtonsStayDownAndReleaseEachOther) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setBounds(0, 0, 200, 50);
  auto* b1 = new SpeedButton(f.get());
  auto* b2 = new SpeedButton(f.get());
  b1->setParent(f.get());
  b2->setParent(f.get());
  b2->setLeft(30);
  b1->setGroupIndex(1);
  b2->setGroupIndex(1);
  f->show();
  int clicks = 0;
  bool downInHandler = false;
  // Reads the state inside the handler, as the button has to be down before its onClick runs.
  b2->onClick = [&](pf::rtl::Component*) {
    ++clicks;
    downInHandler = b2->down();
  };
  // Clicks are sent to the form, which hands them to the button under the point: x = 5 is the
  // first, x = 35 the second, moved to 30.
  test::click(*f, {5, 5});
  EXPECT_TRUE(b1->down());
  test::click(*f, {35, 5});
  EXPECT_TRUE(b2->down());
  EXPECT_FALSE(b1->down());
  EXPECT_TRUE(downInHandler);
  test::click(*f, {35, 5});
  EXPECT_TRUE(b2->down());  // not all up without allowAllUp
  b2->setAllowAllUp(true);
  test::click(*f, {35, 5});
  EXPECT_FALSE(b2->down());
  // All three clicks on the second button raise onClick, including the one that left it down.
  EXPECT_EQ(clicks, 3);
}

TEST(ScrollBox, PositionsMoveTheChildrenAndTheWheelScrolls) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBounds(0, 0, 300, 300);
  auto* sb = new ScrollBox(f.get());
  sb->setParent(f.get());
  sb->setBounds(0, 0, 200, 100);
  auto* child = new Panel(f.get());
  child->setParent(sb);
  // The child ends at y = 300 in a box 100 high, which brings up the vertical bar. Scrolling
  // lowers the child's own top: position 100 turns 250 into 150.
  child->setBounds(10, 250, 50, 50);
  EXPECT_TRUE(sb->vertScrollBar().isScrollBarVisible());
  sb->vertScrollBar().setPosition(100);
  EXPECT_EQ(child->top(), 150);
  // A position beyond the end is cut to the largest one allowed.
  sb->vertScrollBar().setPosition(10000);
  EXPECT_EQ(sb->vertScrollBar().position(), sb->vertScrollBar().maxPosition());
  sb->vertScrollBar().setPosition(0);
  EXPECT_EQ(child->top(), 250);
  sb->scrollInView(child);
  EXPECT_GE(child->top(), 0);
  EXPECT_LE(child->top() + child->height(), 100);
  int before = sb->horzScrollBar().position();
  // Shift turns the wheel sideways, but the child ends at x = 60 in a box 200 wide.
  sb->mouseWheel(ssShift, -120, {});
  EXPECT_EQ(sb->horzScrollBar().position(), before);  // nothing to scroll sideways
}

TEST(ImageList, MaskedImagesDrawOnlyTheirPixels) {
  Bitmap strip(32, 16);
  strip.canvas().brush().setColor(pf::rtl::clWhite);
  strip.canvas().fillRect(Rect(0, 0, 32, 16));
  strip.canvas().brush().setColor(pf::rtl::clRed);
  strip.canvas().fillRect(Rect(4, 4, 8, 8));
  ImageList il(16, 16);
  // The strip is 32 wide, so it is cut into two images of 16, with white as the transparent
  // colour. Of the first, only the red square from 4 to 8 is drawn; (1, 1) keeps the target's
  // blue.
  il.add(strip, pf::rtl::clWhite);
  ASSERT_EQ(il.count(), 2);
  Bitmap target(16, 16);
  target.canvas().brush().setColor(pf::rtl::clBlue);
  target.canvas().fillRect(Rect(0, 0, 16, 16));
  il.draw(target.canvas(), 0, 0, 0);
  EXPECT_EQ(target.canvas().pixel(5, 5), pf::rtl::clRed);
  EXPECT_EQ(target.canvas().pixel(1, 1), pf::rtl::clBlue);
}

TEST(ScreenGrab, ReturnsOurWindowsPixels) {
  std::unique_ptr<Form> f(Form::createNew(nullptr));
  f->setBorderStyle(bsNone);
  f->setColor(pf::rtl::clLime);
  f->setBounds(40, 40, 60, 60);
  f->show();
  // Lets the window paint before its pixels are read from the screen.
  test::pump();
  Bitmap out;
  // The area lies wholly inside the form, which covers 40 to 100 both ways, so each grabbed pixel
  // has its colour.
  screen().grab(Rect(50, 50, 70, 70), out);
  ASSERT_EQ(out.width(), 20);
  EXPECT_EQ(out.canvas().pixel(5, 5), pf::rtl::clLime);
}
