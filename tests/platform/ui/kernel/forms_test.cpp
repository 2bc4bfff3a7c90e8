#include <pf/rtl/exceptions.h>
#include <pf/ui/testing.h>
#include "wait_until.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pf::ui;

namespace {

// The button rule: the form's modal result is set before the click handler runs; CM_DIALOGKEY clicks the
// default button on Enter and the cancel button on Esc.
class TestButton : public CustomControl {
public:
  explicit TestButton(pf::rtl::Component* owner) : CustomControl(owner) { setTabStop(true); }
  ModalResult modalResult = mrNone;
  bool isDefault = false, isCancel = false;
  void click() override {
    if (Form* f = parentForm()) f->setModalResult(modalResult);
    CustomControl::click();
  }

protected:
  void defaultHandler(Message& m) override {
    if (m.msg == CM_DIALOGKEY && ((m.wParam == VK_RETURN && isDefault) || (m.wParam == VK_ESCAPE && isCancel))) {
      click();
      m.result = 1;
      return;
    }
    CustomControl::defaultHandler(m);
  }
};

struct Dialog {
  std::unique_ptr<Form> form{new Form(nullptr)};
  TestButton* ok;
  TestButton* cancel;
  CustomControl* edit;
  Dialog() {
    form->setBounds(200, 200, 240, 120);
    edit = new CustomControl(form.get());
    edit->setTabStop(true);
    edit->setBounds(10, 10, 100, 20);
    edit->setParent(form.get());
    ok = new TestButton(form.get());
    ok->modalResult = mrOk;
    ok->isDefault = true;
    ok->setBounds(10, 80, 60, 24);
    ok->setParent(form.get());
    cancel = new TestButton(form.get());
    cancel->modalResult = mrCancel;
    cancel->isCancel = true;
    cancel->setBounds(80, 80, 60, 24);
    cancel->setParent(form.get());
  }
};

}  // namespace

TEST(Modal, ShowModalReturnsTheClickedButtonsResult) {
  Dialog d;
  test::onNextModal([&](Form&) { test::click(*d.ok, {5, 5}); });
  EXPECT_EQ(d.form->showModal(), mrOk);
  EXPECT_FALSE(d.form->visible());
  EXPECT_FALSE(d.form->formState() & fsModal);
}

TEST(Modal, ClickHandlerSeesTheResultAndCanKeepTheFormOpen) {
  Dialog d;
  int seen = -1, clicks = 0;
  d.ok->onClick = [&](pf::rtl::Component*) {
    seen = d.form->modalResult();
    if (++clicks == 1) d.form->setModalResult(mrNone);
  };
  test::onNextModal([&](Form&) {
    test::click(*d.ok, {5, 5});
    Application::instance().queue([&] { test::click(*d.ok, {5, 5}); });
  });
  EXPECT_EQ(d.form->showModal(), mrOk);
  EXPECT_EQ(seen, mrOk);
  EXPECT_EQ(clicks, 2);
}

TEST(Modal, CloseQueryVetoKeepsTheLoopGoing) {
  Dialog d;
  int asked = 0;
  d.form->onCloseQuery = [&](pf::rtl::Component*, bool& canClose) {
    canClose = ++asked > 1;
    if (asked == 1)
      Application::instance().queue([&] {
        EXPECT_TRUE(d.form->visible());
        EXPECT_EQ(d.form->modalResult(), mrNone);
        d.form->setModalResult(mrYes);
      });
  };
  test::answerNextModal(mrOk);
  EXPECT_EQ(d.form->showModal(), mrYes);
  EXPECT_EQ(asked, 2);
}

TEST(Modal, CloseGivesCancel) {
  Dialog d;
  test::onNextModal([](Form& f) { f.close(); });
  EXPECT_EQ(d.form->showModal(), mrCancel);
}

TEST(Modal, OtherFormsAreBlockedButTheirChildrenStayEnabled) {
  Dialog main;
  main.form->show();
  Dialog modal;
  std::vector<std::intptr_t> enables;
  main.form->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_ENABLE) enables.push_back(m.wParam);
    next(m);
  });
  bool clicked = false;
  main.ok->onClick = [&](pf::rtl::Component*) { clicked = true; };
  test::onNextModal([&](Form& f) {
    EXPECT_FALSE(main.form->enabled());
    EXPECT_TRUE(main.edit->enabled());
    EXPECT_TRUE(main.ok->inputBlocked());
    test::click(*main.ok, {5, 5});
    f.setModalResult(mrOk);
  });
  modal.form->showModal();
  EXPECT_FALSE(clicked);
  EXPECT_EQ(enables, (std::vector<std::intptr_t>{0, 1}));
  EXPECT_TRUE(main.form->enabled());
  EXPECT_EQ(Screen::instance().activeForm(), main.form.get());
}

TEST(Modal, EnterAndEscapeReachTheDefaultAndCancelButtons) {
  for (int vk : {VK_RETURN, VK_ESCAPE}) {
    Dialog d;
    test::onNextModal([&](Form&) { test::key(*d.edit, vk); });
    EXPECT_EQ(d.form->showModal(), vk == VK_RETURN ? mrOk : mrCancel);
  }
}

TEST(Keys, KeyPreviewZeroingTheKeyHidesItFromTheControl) {
  Dialog d;
  d.form->show();
  int controlSaw = 0;
  d.edit->onKeyDown = [&](pf::rtl::Component*, int& key, ShiftState) { controlSaw = key; };
  d.form->setKeyPreview(true);
  d.form->onKeyDown = [](pf::rtl::Component*, int& key, ShiftState) {
    if (key == VK_F5) key = 0;
  };
  test::key(*d.edit, VK_F5);
  EXPECT_EQ(controlSaw, 0);
  test::key(*d.edit, VK_F6);
  EXPECT_EQ(controlSaw, VK_F6);
}

TEST(Keys, KeyPressCanSwallowACharacter) {
  Dialog d;
  d.form->show();
  std::u32string got;
  d.edit->onKeyPress = [&](pf::rtl::Component*, char32_t& ch) {
    if (ch == U'x') ch = 0;
    else got.push_back(ch);
  };
  test::typeText(*d.edit, "axb");
  EXPECT_EQ(got, U"ab");
}

TEST(Keys, TabMovesToTheNextTabStopAndFiresEnterExit) {
  Dialog d;
  d.form->show();
  d.edit->setFocus();
  std::string trace;
  d.edit->onExit = [&](pf::rtl::Component*) { trace += "exit-edit "; };
  d.ok->onEnter = [&](pf::rtl::Component*) { trace += "enter-ok "; };
  test::key(*d.edit, VK_TAB);
  EXPECT_TRUE(d.ok->focused());
  EXPECT_EQ(trace, "exit-edit enter-ok ");
  test::key(*d.ok, VK_TAB, ssShift);
  EXPECT_TRUE(d.edit->focused());
  EXPECT_EQ(d.form->activeControl(), d.edit);
}

TEST(Keys, TabOrderIsIndependentOfZOrder) {
  Dialog d;
  d.form->show();
  d.cancel->setTabOrder(0);
  EXPECT_EQ(d.cancel->tabOrder(), 0);
  EXPECT_EQ(d.edit->tabOrder(), 1);
  EXPECT_EQ(d.form->controls(2), d.cancel);  // z-order unchanged
  d.cancel->setFocus();
  test::key(*d.cancel, VK_TAB);
  EXPECT_TRUE(d.edit->focused());
}

TEST(Keys, ApplicationKeyHookRunsFirst) {
  Dialog d;
  d.form->show();
  bool controlSaw = false;
  d.edit->onKeyDown = [&](pf::rtl::Component*, int&, ShiftState) { controlSaw = true; };
  int id = Application::instance().addKeyHook([](int& key, ShiftState s, bool down) {
    return down && key == VK_F12 && (s & ssCtrl);
  });
  test::key(*d.edit, VK_F12, ssCtrl);
  EXPECT_FALSE(controlSaw);
  test::key(*d.edit, VK_F11, ssCtrl);
  EXPECT_TRUE(controlSaw);
  Application::instance().removeKeyHook(id);
}

TEST(Keys, FocusingAHiddenControlRaises) {
  Dialog d;
  EXPECT_THROW(d.edit->setFocus(), pf::rtl::EInvalidOperation);
}

TEST(Timers, FireTimerDeliversTheId) {
  std::unique_ptr<Form> f(new Form(nullptr));
  std::vector<std::intptr_t> ids;
  f->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_TIMER) ids.push_back(m.wParam);
    next(m);
  });
  f->setTimer(4, 1000);
  EXPECT_TRUE(f->timerActive(4));
  test::fireTimer(*f, 4);
  EXPECT_EQ(ids, (std::vector<std::intptr_t>{4}));
  f->killTimer(4);
  EXPECT_FALSE(f->timerActive(4));
}

TEST(Timers, ControlTimerTicksByItself) {
  std::unique_ptr<Form> f(new Form(nullptr));
  int ticks = 0;
  f->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_TIMER && m.wParam == 7 && ++ticks == 2) f->killTimer(7);
    next(m);
  });
  f->setTimer(7, 1);
  EXPECT_TRUE(kvz::testing::WaitUntil("two ticks of the timer", [&] { return ticks >= 2; }));
  EXPECT_EQ(ticks, 2);
}

TEST(Timers, TimerDeletedInItsOwnTickIsSafe) {
  auto* t = new Timer(nullptr);
  t->setInterval(5);
  int ticks = 0;
  t->onTimer = [&](pf::rtl::Component* sender) {
    ++ticks;
    delete static_cast<Timer*>(sender);
  };
  EXPECT_TRUE(kvz::testing::WaitUntil("the timer's tick", [&] { return ticks >= 1; }));
  EXPECT_EQ(ticks, 1);
}

TEST(Timers, TimerReleasedInItsOwnTickIsSafe) {
  auto* t = new Timer(nullptr);
  t->setInterval(5);
  int ticks = 0;
  t->onTimer = [&](pf::rtl::Component* sender) {
    ++ticks;
    auto* me = static_cast<Timer*>(sender);
    me->setEnabled(false);
    me->release();
  };
  EXPECT_TRUE(kvz::testing::WaitUntil("the timer's tick", [&] { return ticks >= 1; }));
  EXPECT_EQ(ticks, 1);
}

TEST(Forms, CloseOnFreeReleasesTheForm) {
  auto* f = new Form(nullptr);
  bool destroyed = false;
  f->onDestroy = [&](pf::rtl::Component*) { destroyed = true; };
  f->onClose = [](pf::rtl::Component*, CloseAction& a) { a = caFree; };
  f->show();
  f->close();
  EXPECT_FALSE(destroyed);
  test::pump(10);
  EXPECT_TRUE(destroyed);
}

TEST(Forms, AlphaAndStayOnTopValuesRoundTrip) {
  std::unique_ptr<Form> f(new Form(nullptr));
  f->setAlphaBlend(true);
  f->setAlphaBlendValue(200);
  f->setTransparentColorValue(999);
  f->setFormStyle(fsStayOnTop);
  f->show();
  EXPECT_EQ(f->alphaBlendValue(), 200);
  EXPECT_EQ(f->transparentColorValue(), 999);
  EXPECT_EQ(f->formStyle(), fsStayOnTop);
  EXPECT_FALSE(dwm::setWindowAttribute(*f, 20, 1));
}

TEST(Forms, NonClientBandInsetsTheClientArea) {
  class Banded : public Form {
  public:
    explicit Banded(pf::rtl::Component* o) : Form(o) {
      setBorderStyle(bsNone);
      setBounds(0, 0, 200, 150);
    }

  protected:
    void wndProc(Message& m) override {
      Form::wndProc(m);
      if (m.msg == WM_NCCALCSIZE) {
        auto* p = reinterpret_cast<NCCalcSizeParams*>(m.lParam);
        p->rgrc[0].top += 47;
        p->rgrc[0].left += 1;
        p->rgrc[0].right -= 1;
        p->rgrc[0].bottom -= 1;
      }
    }
  };
  std::unique_ptr<Banded> f(new Banded(nullptr));
  f->show();
  EXPECT_EQ(f->clientRect(), Rect(0, 0, 198, 102));
  EXPECT_EQ(f->clientOrigin(), Point(1, 47));
  auto* c = new CustomControl(f.get());
  c->setParent(f.get());
  c->setAlign(alClient);
  EXPECT_EQ(c->boundsRect(), Rect(0, 0, 198, 102));
  EXPECT_EQ(c->clientToScreen({0, 0}), Point(1, 47));
}

TEST(Forms, FramelessMaximiseUsesTheMinMaxAnswer) {
  class Maxi : public Form {
  public:
    explicit Maxi(pf::rtl::Component* o) : Form(o) {
      setBorderStyle(bsNone);
      setBounds(50, 50, 100, 80);
    }

  protected:
    void wndProc(Message& m) override {
      Form::wndProc(m);
      if (m.msg == WM_GETMINMAXINFO) {
        auto* mmi = reinterpret_cast<MinMaxInfo*>(m.lParam);
        mmi->maxPosition = {0, 0};
        mmi->maxSize = {400, 300};
      }
    }
  };
  std::unique_ptr<Maxi> f(new Maxi(nullptr));
  f->show();
  f->perform(WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_EQ(f->windowState(), wsMaximized);
  EXPECT_EQ(f->boundsRect(), Rect(0, 0, 400, 300));
  f->perform(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_EQ(f->boundsRect(), Rect(50, 50, 150, 130));
}

TEST(Forms, CaptionDoubleClickMaximisesUnlessHandled) {
  class Captioned : public Form {
  public:
    explicit Captioned(pf::rtl::Component* o) : Form(o) {
      setBorderStyle(bsNone);
      setBounds(50, 50, 100, 80);
    }
    bool swallow = false;

  protected:
    void wndProc(Message& m) override {
      if (m.msg == WM_NCHITTEST) {
        m.result = HTCAPTION;
        return;
      }
      if (m.msg == WM_NCLBUTTONDBLCLK && swallow) {
        m.result = 0;
        return;
      }
      Form::wndProc(m);
    }
  };
  std::unique_ptr<Captioned> f(new Captioned(nullptr));
  f->show();
  f->swallow = true;
  test::dblClick(*f, {10, 10});
  EXPECT_EQ(f->windowState(), wsNormal);
  f->swallow = false;
  test::dblClick(*f, {10, 10});
  EXPECT_EQ(f->windowState(), wsMaximized);
  test::takeSystemRequests();
}

namespace {
// A control that runs an action when clicked (the action may open a modal form from inside the click).
class ClickAction : public CustomControl {
public:
  explicit ClickAction(pf::rtl::Component* owner) : CustomControl(owner) {}
  std::function<void()> action;
  void click() override { action(); }
};
}  // namespace

// Window systems without a manager ignore the stay-on-top hint: the platform keeps such forms above ones
// shown later, and a modal form opened by a click above both.
TEST(Forms, StayOnTopFormStaysAboveLaterFormsAndBelowAModalOne) {
  std::unique_ptr<Form> stack(new Form(nullptr)), main(new Form(nullptr));
  stack->setFormStyle(fsStayOnTop);
  stack->setBounds(300, 300, 200, 100);
  main->setBounds(0, 0, 800, 600);
  auto* start = new ClickAction(main.get());
  start->setBounds(10, 10, 80, 30);
  start->setParent(main.get());
  Dialog d;
  test::RaiseLog log;
  stack->show();
  main->show();
  EXPECT_EQ(log.topmostOf({stack.get(), main.get()}), stack.get());

  const Form* topDuringModal = nullptr;
  start->action = [&] {
    test::onNextModal([&](Form& f) {
      topDuringModal = log.topmostOf({stack.get(), main.get(), d.form.get()});
      f.close();
    });
    d.form->showModal();
  };
  test::click(*start, {5, 5});
  EXPECT_EQ(topDuringModal, d.form.get());
  EXPECT_EQ(log.topmostOf({stack.get(), main.get()}), stack.get());
}
