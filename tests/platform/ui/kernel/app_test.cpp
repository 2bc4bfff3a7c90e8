// Application services: hints, popups, focus and activation order, screen lookups, threads.
#include <pf/rtl/exceptions.h>
#include <pf/ui/testing.h>
#include "wait_until.h"

#include <gtest/gtest.h>

#include <thread>

using namespace pf::ui;

namespace {
// A borderless form with two tab stops side by side and, below them, a graphic control that has no
// window of its own. Without a border, form coordinates are screen coordinates less (x, 100). The
// form owns all three controls.
struct Win {
  std::unique_ptr<Form> form{new Form(nullptr)};
  CustomControl* a;
  CustomControl* b;
  GraphicControl* g;
  explicit Win(int x = 300) {
    form->setBorderStyle(bsNone);
    form->setBounds(x, 100, 200, 120);
    a = new CustomControl(form.get());
    a->setTabStop(true);
    a->setBounds(10, 10, 80, 30);
    a->setParent(form.get());
    b = new CustomControl(form.get());
    b->setTabStop(true);
    b->setBounds(100, 10, 80, 30);
    b->setParent(form.get());
    g = new GraphicControl(form.get());
    g->setBounds(10, 60, 50, 20);
    g->setParent(form.get());
  }
};
}  // namespace

TEST(Hints, ShortHintShowsAfterThePauseAndOnShowHintCanEditIt) {
  Win w;
  w.form->show();
  w.a->setHint("Short text|long text");
  w.a->setShowHint(true);
  auto& app = Application::instance();
  // A short pause keeps the test quick; the application object is shared, so 250 is set again at
  // the end.
  app.setHintPause(20);
  std::string shown;
  // The text arrives by reference with the long part already cut off, and what the handler writes
  // into it is what gets shown.
  app.onShowHint = [&](std::string& text, bool& canShow, Control* c) {
    EXPECT_EQ(c, w.a);
    text = "[" + text + "]";
    canShow = true;
    shown = text;
  };
  test::moveMouse(*w.a, {5, 5});
  // The move only starts the pause; nothing may be shown within the same call.
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(kvz::testing::WaitUntil("the hint shown after its pause", [&] { return !shown.empty(); }));
  EXPECT_EQ(shown, "[Short text]");
  // The handler refers to locals of this test and must not outlive them.
  app.onShowHint = nullptr;
  app.setHintPause(250);
  EXPECT_EQ(Application::getLongHint("Short text|long text"), "long text");
}

// A very long hint stays on the screen: its window fits in the work area, however long the text.
TEST(Hints, AVeryLongHintStaysOnTheScreen) {
  Win w;
  w.form->show();
  // The running length in each piece keeps the words from being identical, and the text ends at
  // 4900 characters or more.
  std::string text;
  while (text.size() < 4900) text += "Cuvant lung de ajutor " + std::to_string(text.size()) + " ";
  w.a->setHint(text);
  w.a->setShowHint(true);
  auto& app = Application::instance();
  app.setHintPause(20);
  test::moveMouse(*w.a, {5, 5});
  ASSERT_TRUE(kvz::testing::WaitUntil("the hint shown", [] { return !test::shownHintRect().isEmpty(); }));
  const Rect r = test::shownHintRect();
  // The work area is that of the monitor the hint is on, so the check also holds with several
  // monitors.
  const Rect area = screen().monitorWorkArea(r);
  EXPECT_GE(r.top, area.top);
  EXPECT_LE(r.bottom, area.bottom);
  EXPECT_GE(r.left, area.left);
  EXPECT_LE(r.right, area.right);
  app.cancelHint();
  app.setHintPause(250);
}

TEST(Mouse, EnterAndLeaveFollowTheControlUnderTheMouse) {
  Win w;
  w.form->show();
  std::string trace;
  w.g->onMouseEnter = [&](pf::rtl::Component*) { trace += "enter-g "; };
  w.g->onMouseLeave = [&](pf::rtl::Component*) { trace += "leave-g "; };
  // The pointer starts on bare form, enters g, moves within it and leaves; the step from (15, 65)
  // to (20, 66) must not raise a second enter.
  test::moveMouse(*w.form, {150, 100});
  test::moveMouse(*w.form, {15, 65});
  test::moveMouse(*w.form, {20, 66});
  test::moveMouse(*w.form, {150, 100});
  EXPECT_EQ(trace, "enter-g leave-g ");
}

TEST(Mouse, RightClickAsksOnContextPopupThenThePopupHandler) {
  Win w;
  w.form->show();
  pf::rtl::Component menu(nullptr);
  w.a->setPopupMenu(&menu);
  Point at;
  pf::rtl::Component* shownMenu = nullptr;
  Application::instance().setPopupHandler([&](Control* c, pf::rtl::Component* m, Point sp) {
    EXPECT_EQ(c, w.a);
    shownMenu = m;
    at = sp;
    return true;
  });
  test::click(*w.a, {4, 5}, mbRight);
  EXPECT_EQ(shownMenu, &menu);
  EXPECT_EQ(at, w.a->clientToScreen({4, 5}));
  // Cleared so that a second call of the popup handler would show.
  shownMenu = nullptr;
  // Setting handled ends the matter, and the popup handler is not asked.
  w.a->onContextPopup = [](pf::rtl::Component*, Point, bool& handled) { handled = true; };
  test::click(*w.a, {4, 5}, mbRight);
  EXPECT_EQ(shownMenu, nullptr);
  // The handler captures locals by reference, so it is taken off the shared application object.
  Application::instance().setPopupHandler(nullptr);
}

TEST(Focus, MessagesInOrderWhenFocusMoves) {
  Win w;
  w.form->show();
  // Focus is given before the hooks go in, so the trace holds just the move from a to b.
  w.a->setFocus();
  std::vector<std::string> trace;
  auto rec = [&](Control* c, const char* name) {
    // Each message is noted before it is passed on, so the trace gives the order of arrival. The
    // name is captured by value because rec returns before the hook runs.
    c->addWndProcHook([&trace, name](Message& m, const WndProcNext& next) {
      if (m.msg == CM_EXIT) trace.push_back(std::string(name) + ":exit");
      if (m.msg == CM_ENTER) trace.push_back(std::string(name) + ":enter");
      if (m.msg == WM_KILLFOCUS) trace.push_back(std::string(name) + ":kill");
      if (m.msg == WM_SETFOCUS) trace.push_back(std::string(name) + ":set");
      next(m);
    });
  };
  rec(w.a, "a");
  rec(w.b, "b");
  w.b->setFocus();
  // The old control hears of the exit before it loses the focus, and the new one gets the focus
  // before it hears of the entry.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:exit", "a:kill", "b:set", "b:enter"}));
  EXPECT_EQ(Screen::instance().activeControl(), w.b);
  EXPECT_EQ(w.form->activeControl(), w.b);
}

TEST(Activation, ShowingAFormActivatesItAndDeactivatesThePrevious) {
  // The forms span x 100 to 300 and 400 to 600, so neither covers the other and the later click
  // reaches the first one.
  Win first(100), second(400);
  std::string trace;
  first.form->onActivate = [&](pf::rtl::Component*) { trace += "first+ "; };
  first.form->onDeactivate = [&](pf::rtl::Component*) { trace += "first- "; };
  second.form->onActivate = [&](pf::rtl::Component*) { trace += "second+ "; };
  first.form->show();
  second.form->show();
  EXPECT_EQ(trace, "first+ first- second+ ");
  EXPECT_EQ(Screen::instance().activeForm(), second.form.get());
  EXPECT_EQ(Screen::instance().forms().front(), second.form.get());
  // The first form gets its first tab stop focused when it is activated by a click.
  test::click(*first.form, {150, 100});
  EXPECT_EQ(Screen::instance().activeForm(), first.form.get());
  EXPECT_TRUE(first.a->focused());
  second.form->hide();
}

TEST(Screen, FindControlReturnsTheDeepestWindowedControl) {
  Win w;
  w.form->show();
  EXPECT_EQ(Screen::instance().findControl(w.a->clientToScreen({2, 2})), w.a);
  // A graphic control has no window, so the form that paints it is found instead.
  EXPECT_EQ(Screen::instance().findControl(w.g->clientToScreen({2, 2})), w.form.get());
  EXPECT_EQ(Screen::instance().findControl({5000, 5000}), nullptr);
}

TEST(Forms, AFormCanLiveInsideAnotherControl) {
  Win host;
  host.form->show();
  auto* child = new Form(host.form.get());
  child->setBorderStyle(bsNone);
  child->setParent(host.a);
  child->setBounds(0, 0, 40, 20);
  child->setColor(pf::rtl::clRed);
  child->show();
  EXPECT_TRUE(child->showing());
  EXPECT_EQ(child->clientToScreen({0, 0}), host.a->clientToScreen({0, 0}));
  auto bmp = test::renderToBitmap(*host.form);
  // The point (5, 5) in a, which sits at (10, 10), is (15, 15) in the form's picture, inside the
  // 40 by 20 child.
  Point p = host.a->clientToParent({5, 5}, host.form.get());
  EXPECT_EQ(test::pixel(*bmp, p.x, p.y), pf::rtl::clRed);
}

TEST(Forms, ClosingTheMainFormTerminatesTheApplication) {
  auto& app = Application::instance();
  Win w;
  // The previous main form is kept and put back, and the terminated flag is cleared, because later
  // tests use the same application object.
  Form* keep = app.mainForm();
  app.setMainForm(w.form.get());
  w.form->show();
  w.form->perform(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_TRUE(app.terminated());
  EXPECT_FALSE(w.form->visible());
  app.setMainForm(keep);
  test::clearTerminated();
}

TEST(Threads, SynchronizeRunsOnTheUiThreadAndCarriesExceptionsBack) {
  auto& app = Application::instance();
  std::thread::id uiThread = std::this_thread::get_id(), ranOn;
  bool caught = false, finished = false;
  // The worker hands both calls to the UI thread and waits for each. They run while the UI thread
  // pumps, so joining straight away would hang. The exception thrown there comes up again in the
  // worker, at its own call.
  std::thread worker([&] {
    app.synchronize([&] { ranOn = std::this_thread::get_id(); });
    try {
      app.synchronize([] { throw pf::rtl::EConvertError("from the UI thread"); });
    } catch (const pf::rtl::EConvertError&) {
      caught = true;
    }
    finished = true;
  });
  while (!finished) test::pump(5);
  worker.join();
  EXPECT_EQ(ranOn, uiThread);
  EXPECT_TRUE(caught);
}

TEST(Fonts, TestPixelsPerInchChangesTheSizeConversion) {
  Screen::instance().setPixelsPerInchForTests(120);
  Font f;
  f.setSize(9);
  // 9 points at 120 pixels per inch are 9 * 120 / 72 = 15 pixels; at 96 they are 12. The minus
  // sign marks a character height.
  EXPECT_EQ(f.height(), -15);
  Screen::instance().setPixelsPerInchForTests(96);
  Font g;
  g.setSize(9);
  EXPECT_EQ(g.height(), -12);
}
