// Messages produced from input, in the order window procedures expect them.
#include <pf/rtl/exceptions.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/testing.h>
#include <pf/ui/stdctrls.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

using namespace pf::ui;

namespace {

// Without a border its client area starts at screen (100, 100), so a client point plus 100 gives
// the screen point. That lets the tests work out expected coordinates by hand.
class FramelessForm : public Form {
public:
  explicit FramelessForm(pf::rtl::Component* owner) : Form(owner) {
    setBorderStyle(bsNone);
    setBounds(100, 100, 300, 200);
  }
  // The fixed answer counts once answerSet is true; until then the form does its own hit testing.
  int answer = HTCLIENT;
  bool answerSet = false;

protected:
  void wndProc(Message& m) override {
    if (m.msg == WM_NCHITTEST && answerSet) {
      // Returning here keeps the base class from replacing the answer.
      m.result = answer;
      return;
    }
    Form::wndProc(m);
  }
};

struct Fixture : ::testing::Test {
  std::unique_ptr<FramelessForm> form{new FramelessForm(nullptr)};
  void SetUp() override {
    form->show();
    test::pump();
    // Empties the list of system requests, so each test finds just its own.
    test::takeSystemRequests();
  }
  void TearDown() override {
    form.reset();
    test::pump();
  }
};

// Keeps the input messages in their order and drops the rest, such as painting, which could come
// in between.
std::vector<std::uint32_t> inputOnly(const test::MessageLog& log) {
  return log.ids({WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCLBUTTONDOWN, WM_RBUTTONDOWN,
                  WM_MOUSEMOVE, WM_NCMOUSEMOVE});
}

}  // namespace

using Bridge = Fixture;

TEST_F(Bridge, PressOnFramelessFormGivesHitTestSetCursorThenButtonDown) {
  test::MessageLog log(*form);
  test::press(*form, {10, 10});
  ASSERT_EQ(inputOnly(log), (std::vector<std::uint32_t>{WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN}));
  // These indexes go into the unfiltered log, so they also require that the hit test and the
  // cursor message are the first two messages of the press.
  const Message& sc = log.messages()[1];
  EXPECT_EQ(loWord(sc.lParam), HTCLIENT);
  // The cursor message carries the hit code in its low word and the mouse message that caused it
  // in its high word.
  EXPECT_EQ(hiWord(sc.lParam), static_cast<int>(WM_LBUTTONDOWN));
  const Message& hit = log.messages()[0];
  // Hit test coordinates are screen coordinates: 100 + 10 = 110.
  EXPECT_EQ(getXLParam(hit.lParam), 110);
  EXPECT_EQ(getYLParam(hit.lParam), 110);
  test::release(*form, {10, 10});
}

// The window system is asked to move the window only once the pressed pointer has gone the drag distance (a second
// press before may still make a double click); the window first goes as far as the pointer went.
TEST_F(Bridge, CaptionAnswerRequestsASystemMoveAndNoClientMessage) {
  form->answerSet = true;
  form->answer = HTCAPTION;
  test::MessageLog log(*form);
  test::press(*form, {10, 10});
  EXPECT_EQ(inputOnly(log), (std::vector<std::uint32_t>{WM_NCHITTEST, WM_SETCURSOR, WM_NCLBUTTONDOWN}));
  EXPECT_TRUE(test::takeSystemRequests().empty()) << "a press alone moves nothing";
  // One pixel each way is still within the drag distance, so the press is not yet a move.
  test::moveMouse(*form, {11, 11}, ssLeft);
  EXPECT_TRUE(test::takeSystemRequests().empty()) << "within the drag distance";
  test::moveMouse(*form, {40, 25}, ssLeft);
  auto req = test::takeSystemRequests();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].kind, Form::SystemRequest::Move);
  // The pointer went from (10, 10) to (40, 25), so the window moves from (100, 100) by (30, 15).
  EXPECT_EQ(form->boundsRect().topLeft(), Point(130, 115));
  test::release(*form, {10, 10});
  // A caption answer makes the whole gesture non-client, so the form gets no client button or move
  // messages.
  EXPECT_EQ(log.ids({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE}), std::vector<std::uint32_t>{});
  // Pressed and released where it was: no move.
  test::press(*form, {10, 10});
  test::release(*form, {10, 10});
  EXPECT_TRUE(test::takeSystemRequests().empty());
}

TEST_F(Bridge, ResizeEdgeAnswerRequestsASystemResize) {
  form->answerSet = true;
  form->answer = HTBOTTOMRIGHT;
  // The last pixel of the 300 by 200 form. Unlike a move, the resize is requested by the press
  // itself, with no drag distance, and the hit code is passed on as the edges.
  test::press(*form, {299, 199});
  auto req = test::takeSystemRequests();
  ASSERT_EQ(req.size(), 1u);
  EXPECT_EQ(req[0].kind, Form::SystemRequest::Resize);
  EXPECT_EQ(req[0].edges, HTBOTTOMRIGHT);
}

TEST_F(Bridge, PrivateHitCodeGivesNonClientButtonDown) {
  form->answerSet = true;
  form->answer = 130;
  test::MessageLog log(*form);
  test::press(*form, {50, 5});
  ASSERT_EQ(inputOnly(log), (std::vector<std::uint32_t>{WM_NCHITTEST, WM_SETCURSOR, WM_NCLBUTTONDOWN}));
  // A hit code with no built-in action is handed to the window in wParam and starts neither a move
  // nor a resize.
  EXPECT_EQ(log.messages().back().wParam, 130);
  EXPECT_TRUE(test::takeSystemRequests().empty());
}

TEST_F(Bridge, NowhereAndErrorAnswersDropThePress) {
  for (int code : {HTNOWHERE, HTERROR, HTTRANSPARENT}) {
    form->answerSet = true;
    form->answer = code;
    // A new log for each code keeps the messages of the previous pass out of the comparison.
    test::MessageLog log(*form);
    bool pressed = false;
    form->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int, int) { pressed = true; };
    test::press(*form, {10, 10});
    EXPECT_FALSE(pressed) << code;
    // The hit test and the cursor message still arrive; the press ends there, with neither a
    // client nor a non-client button message.
    EXPECT_EQ(inputOnly(log), (std::vector<std::uint32_t>{WM_NCHITTEST, WM_SETCURSOR})) << code;
  }
}

TEST_F(Bridge, RightPressOnBlockedFormStillDeliversSetCursor) {
  std::unique_ptr<Form> modal(new Form(nullptr));
  // Beside the blocked form: the press lands on the blocked form, not on the modal one above it.
  modal->setBounds(450, 100, 200, 150);
  int seenHigh = 0;
  test::MessageLog* log = nullptr;
  // The script runs inside showModal, while the first form is blocked.
  test::onNextModal([&](Form& f) {
    test::MessageLog l(*form);
    log = &l;
    test::press(*form, {20, 20}, mbRight);
    for (auto& m : l.messages())
      if (m.msg == WM_SETCURSOR) seenHigh = hiWord(m.lParam);
    // The blocked form learns of the press through the cursor message alone; the button message is
    // held back.
    EXPECT_EQ(l.ids({WM_RBUTTONDOWN}).size(), 0u);
    log = nullptr;
    // Without a modal result showModal would not return.
    f.setModalResult(mrOk);
  });
  EXPECT_EQ(modal->showModal(), mrOk);
  EXPECT_EQ(seenHigh, static_cast<int>(WM_RBUTTONDOWN));
}

TEST_F(Bridge, PostedMessagesKeepOrderAndVanishWithTheTarget) {
  std::vector<std::intptr_t> got;
  int hook = form->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_USER + 1) got.push_back(m.wParam);
    next(m);
  });
  for (int i = 0; i < 5; ++i) postMessage(form.get(), WM_USER + 1, i);
  // It has no owner, so the test can delete it itself while a message to it is still queued.
  auto* doomed = new CustomControl(nullptr);
  doomed->setParent(form.get());
  bool doomedGot = false;
  doomed->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_USER + 2) doomedGot = true;
    next(m);
  });
  // The handle is a plain number, so it can still be used for posting after the control is gone.
  std::intptr_t h = doomed->handle();
  EXPECT_TRUE(postMessage(h, WM_USER + 2));
  delete doomed;
  // The handle no longer names a window, so posting reports failure. The message queued before the
  // delete is dropped too, as doomedGot shows after the pump.
  EXPECT_FALSE(postMessage(h, WM_USER + 2));
  test::pump(20);
  EXPECT_EQ(got, (std::vector<std::intptr_t>{0, 1, 2, 3, 4}));
  EXPECT_FALSE(doomedGot);
  // The hook writes to a local vector and the form outlives this body, so it is removed here.
  form->removeWndProcHook(hook);
}

TEST_F(Bridge, RemovePostedDropsMatchingMessages) {
  int seen = 0;
  form->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_USER + 3) ++seen;
    next(m);
  });
  postMessage(form.get(), WM_USER + 3, 1);
  postMessage(form.get(), WM_USER + 3, 2);
  // The predicate picks the message with wParam 1; the count of removed messages is returned and
  // the other one is still delivered.
  EXPECT_EQ(Application::instance().removePosted(form->handle(), WM_USER + 3,
                                                 [](const Message& m) { return m.wParam == 1; }),
            1);
  test::pump(20);
  EXPECT_EQ(seen, 1);
}

TEST_F(Bridge, HooksRunLastInstalledFirstAndRemovingTheInnerKeepsTheOuter) {
  std::string trace;
  int outer = form->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_USER + 9) trace += "outer ";
    next(m);
  });
  int inner = form->addWndProcHook([&](Message& m, const WndProcNext& next) {
    if (m.msg == WM_USER + 9) trace += "inner ";
    next(m);
  });
  form->perform(WM_USER + 9);
  // The hook installed last runs first, and its call to next leads to the one installed before it.
  EXPECT_EQ(trace, "inner outer ");
  trace.clear();
  form->removeWndProcHook(inner);
  form->perform(WM_USER + 9);
  EXPECT_EQ(trace, "outer ");
  form->removeWndProcHook(outer);
}

TEST_F(Bridge, AHookThatDoesNotCallNextSwallowsTheMessage) {
  bool reachedDefault = false;
  form->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int, int) { reachedDefault = true; };
  int id = form->addWndProcHook([](Message& m, const WndProcNext& next) {
    // Leaving without next ends the chain, so the form's own handling, which raises onMouseDown,
    // does not run.
    if (m.msg == WM_LBUTTONDOWN) return;
    next(m);
  });
  test::press(*form, {30, 30});
  EXPECT_FALSE(reachedDefault);
  // Taken out before the release, so the rest of the gesture is handled normally.
  form->removeWndProcHook(id);
  test::release(*form, {30, 30});
}

TEST_F(Bridge, ClickOnGraphicChildGoesToTheChild) {
  auto* g = new GraphicControl(form.get());
  g->setParent(form.get());
  g->setBounds(50, 50, 40, 20);
  int clicks = 0;
  Point at;
  g->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int x, int y) { at = {x, y}; };
  g->onClick = [&](pf::rtl::Component*) { ++clicks; };
  // The click is aimed at the form, but (55, 57) lies in the child at (50, 50), which gets it in
  // its own coordinates: (5, 7).
  test::click(*form, {55, 57});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(at, Point(5, 7));
}

TEST_F(Bridge, ExceptionsFromHandlersGoToTheApplicationAndAbortIsSilent) {
  test::ExceptionLog log;
  // EAbort stops the handler without being reported, so the log stays empty; the next exception
  // must be reported once with its text.
  form->onClick = [](pf::rtl::Component*) { throw pf::rtl::EAbort(); };
  test::click(*form, {5, 5});
  EXPECT_TRUE(log.messages().empty());
  form->onClick = [](pf::rtl::Component*) { throw pf::rtl::EConvertError("bad value"); };
  test::click(*form, {5, 5});
  ASSERT_EQ(log.messages().size(), 1u);
  EXPECT_EQ(log.messages()[0], "bad value");
}

TEST_F(Bridge, EnableMessageReachesTheControl) {
  test::MessageLog log(*form);
  form->setEnabled(false);
  form->setEnabled(true);
  auto en = log.ids({WM_ENABLE});
  // One message for disabling and one for enabling, and the first is also the first entry of the
  // whole log.
  ASSERT_EQ(en.size(), 2u);
  EXPECT_EQ(log.messages()[0].msg, static_cast<std::uint32_t>(WM_ENABLE));
}

// ---- a child moved and sized by its non-client answer -----------------------------------------------

namespace {

// A child panel that answers a fixed hit code, as a selected control of the designer does.
class AnsweringPanel : public Panel {
public:
  using Panel::Panel;
  int answer = HTCLIENT;
  // Counted separately so that a test can tell a pure move, which changes the position, from a
  // change of size.
  int sizes = 0, posChanges = 0;

protected:
  // The hit test is answered here for any point, so a press anywhere on the panel acts as if on
  // the chosen edge or caption. The size and position messages are counted and then passed on.
  void wndProc(Message& m) override {
    if (m.msg == WM_NCHITTEST) {
      m.result = answer;
      return;
    }
    if (m.msg == WM_SIZE) ++sizes;
    if (m.msg == WM_WINDOWPOSCHANGED) ++posChanges;
    Panel::wndProc(m);
  }
};

// Adds a child that covers (50, 40) to (130, 70) in the form. Presses are given in child
// coordinates and moves in form coordinates, so (10, 10) in the child is (60, 50) in the form.
struct ChildTrack : Fixture {
  AnsweringPanel* child = nullptr;
  void SetUp() override {
    Fixture::SetUp();
    child = new AnsweringPanel(form.get());
    child->setParent(form.get());
    child->setBounds(50, 40, 80, 30);
    test::pump();
  }
};

}  // namespace

TEST_F(ChildTrack, CaptionAnswerMovesTheChildWithTheMouseAndReportsEachStep) {
  child->answer = HTCAPTION;
  // Placing the child in SetUp may already have counted, so both start from zero.
  child->sizes = child->posChanges = 0;
  test::press(*child, {10, 10});
  test::moveMouse(*form, {70, 55});   // +10, +5 from the press at (60, 50)
  EXPECT_EQ(child->boundsRect(), Rect(60, 45, 140, 75));
  test::moveMouse(*form, {80, 70});
  test::release(*form, {80, 70});
  // Offsets are taken from the press, not added up: (80, 70) less (60, 50) is (20, 20), which
  // moves the child from (50, 40) to (70, 60) with its size unchanged.
  EXPECT_EQ(child->boundsRect(), Rect(70, 60, 150, 90));
  EXPECT_GT(child->posChanges, 0);
  EXPECT_EQ(child->sizes, 0);
  // After the release the mouse moves nothing.
  test::moveMouse(*form, {150, 150});
  EXPECT_EQ(child->boundsRect(), Rect(70, 60, 150, 90));
}

TEST_F(ChildTrack, SizingAnswersMoveOnlyTheirEdges) {
  struct Case {
    int hit;
    Rect expected;  // after a drag by (+10, +6) from the original bounds (50, 40, 130, 70)
  };
  const Case cases[] = {
      {HTRIGHT, Rect(50, 40, 140, 70)},       {HTBOTTOM, Rect(50, 40, 130, 76)},
      {HTBOTTOMRIGHT, Rect(50, 40, 140, 76)}, {HTLEFT, Rect(60, 40, 130, 70)},
      {HTTOPLEFT, Rect(60, 46, 130, 70)},     {HTTOPRIGHT, Rect(50, 46, 140, 70)},
      {HTBOTTOMLEFT, Rect(60, 40, 130, 76)},  {HTTOP, Rect(50, 46, 130, 70)},
  };
  for (const Case& c : cases) {
    child->setBounds(50, 40, 80, 30);
    child->answer = c.hit;
    child->sizes = 0;
    // The press is at (70, 55) in the form and the drag ends at (80, 61), hence (+10, +6). The
    // point is well inside the child, as the answer and not the position picks the edges.
    test::press(*child, {20, 15});
    test::moveMouse(*form, {80, 61});
    test::release(*form, {80, 61});
    // HTLEFT, for example, moves the left side from 50 to 60 and keeps the right at 130, while
    // HTRIGHT moves the right to 140 and keeps the left.
    EXPECT_EQ(child->boundsRect(), c.expected) << "hit " << c.hit;
    EXPECT_GT(child->sizes, 0) << "hit " << c.hit;
  }
}

TEST_F(ChildTrack, MovesAndSizesStayInsideTheParent) {
  child->answer = HTCAPTION;
  test::press(*child, {10, 10});
  test::moveMouse(*form, {-500, -500});
  test::release(*form, {-500, -500});
  // The move stops at the parent's corner and keeps the 80 by 30 size.
  EXPECT_EQ(child->boundsRect(), Rect(0, 0, 80, 30));
  child->answer = HTBOTTOMRIGHT;
  test::press(*child, {70, 25});
  test::moveMouse(*form, {2000, 2000});
  test::release(*form, {2000, 2000});
  // When sizing, the dragged corner stops at the parent's client edge.
  EXPECT_EQ(child->boundsRect().right, form->clientWidth());
  EXPECT_EQ(child->boundsRect().bottom, form->clientHeight());
  // A size never turns the control inside out.
  child->setBounds(50, 40, 80, 30);
  child->answer = HTLEFT;
  test::press(*child, {2, 10});
  test::moveMouse(*form, {400, 50});
  test::release(*form, {400, 50});
  // The press is at x = 52 and the drag ends at 400, which would put the left side at 398, past
  // the right one at 130. It stops at 129 and leaves a width of 1.
  EXPECT_EQ(child->boundsRect(), Rect(129, 40, 130, 70));
}

TEST_F(ChildTrack, TopLevelFormsStillAskTheWindowSystem) {
  form->answerSet = true;
  form->answer = HTCAPTION;
  test::press(*form, {5, 5});
  test::moveMouse(*form, {45, 5}, ssLeft);
  test::release(*form, {5, 5});
  // The same caption answer on a form without a parent goes to the window system, as one request
  // for the whole drag.
  EXPECT_EQ(test::takeSystemRequests().size(), 1u);
}

namespace {
// A form that its pressed control opens modally: it records every press it sees and closes on Esc. The user
// types into its edit first, so a native editor has taken keys inside the nested loop.
struct PressOpenedForm {
  std::unique_ptr<Form> form{new Form(nullptr)};
  Edit* edit = nullptr;
  int presses = 0;
  PressOpenedForm() {
    form->setBounds(150, 150, 200, 120);
    // With key preview the form sees Esc before the focused edit does.
    form->setKeyPreview(true);
    edit = new Edit(form.get());
    edit->setParent(form.get());
    edit->setBounds(10, 10, 120, 22);
    // Form and edit share one counter, because a stray press could land on either.
    auto countPress = [this](pf::rtl::Component*, MouseButton, ShiftState, int, int) { ++presses; };
    form->onMouseDown = countPress;
    edit->onMouseDown = countPress;
    form->onKeyDown = [this](pf::rtl::Component*, int& key, ShiftState) {
      if (key == VK_ESCAPE) form->setModalResult(mrCancel);
    };
  }
};
}  // namespace

TEST_F(Bridge, AModalFormOpenedByAPressNeverSeesThatPressAndTheClickCountsOnce) {
  auto* panel = new Panel(form.get());
  panel->setParent(form.get());
  panel->setBounds(20, 20, 100, 40);
  auto* combo = new ComboBox(form.get());
  combo->setParent(form.get());
  combo->setBounds(20, 80, 120, 22);
  // The panel's centre is at screen (170, 140), above the modal form that starts at y = 150; the
  // combo's centre (180, 191) lies under it. A repeated press would therefore find the modal form
  // in the second case.
  for (Control* pressed : std::initializer_list<Control*>{panel, combo}) {
    SCOPED_TRACE(pressed->className());
    PressOpenedForm modal;
    int opened = 0, downs = 0, clicks = 0, outerPresses = 0;
    form->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int, int) { ++outerPresses; };
    std::string typed;
    pressed->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int, int) {
      ++downs;
      // The call returns after the modal form has closed, so the nested loop runs in the middle of
      // the press.
      modal.form->showModal();
    };
    pressed->onClick = [&](pf::rtl::Component*) { ++clicks; };
    // Opens the first script in the queue: it types into the edit, closes the form with Esc and
    // returns control to the pressed control's handler.
    test::onNextModal([&](Form& f) {
      ++opened;
      modal.edit->setFocus();
      test::key(*modal.edit, 'A');
      test::key(*modal.edit, 'B');
      typed = modal.edit->text();
      test::key(*modal.edit, VK_ESCAPE);
      EXPECT_EQ(f.modalResult(), mrCancel) << "Esc closes the form";
    });
    // A second opening would be the same press delivered again: it closes at once and is counted.
    test::onNextModal([&](Form& f) {
      ++opened;
      f.setModalResult(mrCancel);
    });
    test::click(*pressed, test::centre(*pressed));
    test::pump(2);
    // The second script is normally left over and would otherwise answer the next modal form that
    // opens.
    test::clearModalScripts();
    // The keys are sent without Shift, so the edit holds small letters.
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(outerPresses, 0) << "the press reached the form under the pressed control";
    EXPECT_EQ(modal.presses, 0) << "the form opened by the press saw a press";
    EXPECT_FALSE(modal.form->visible());
    // The click count is checked for the panel alone.
    if (pressed == panel) { EXPECT_EQ(clicks, 1); }
    // The handlers refer to locals of this pass, while the controls and the form live on, so they
    // are cleared before those locals go.
    pressed->onMouseDown = nullptr;
    pressed->onClick = nullptr;
    form->onMouseDown = nullptr;
  }
}

// A click goes to the window on top at its screen point: a form shown later over the aimed control takes it, and
// the aimed control gets it again once that form is gone.
TEST_F(Bridge, AClickWhosePointAnotherWindowCoversGoesToThatWindow) {
  auto* panel = new Panel(form.get());
  panel->setParent(form.get());
  panel->setBounds(20, 20, 100, 60);
  int panelPresses = 0, coverPresses = 0;
  panel->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int, int) { ++panelPresses; };
  struct Case {
    const char* name;
    bool modal;
  };
  for (const Case& c : {Case{"plain", false}, Case{"modal", true}}) {
    SCOPED_TRACE(c.name);
    // Both counters start again, so the plain and the modal case are judged separately.
    panelPresses = coverPresses = 0;
    std::unique_ptr<Form> cover(new Form(nullptr));
    cover->setBounds(150, 150, 200, 100);  // over the panel's centre at (170, 170)
    cover->onMouseDown = [&](pf::rtl::Component*, MouseButton, ShiftState, int, int) { ++coverPresses; };
    if (c.modal) {
      test::onNextModal([&](Form& f) {
        // The click has to come from the script, because showModal does not return until the form
        // closes.
        test::click(*panel, test::centre(*panel));
        f.setModalResult(mrOk);
      });
      cover->showModal();
    } else {
      cover->show();
      test::pump();
      test::click(*panel, test::centre(*panel));
      cover->hide();
    }
    EXPECT_EQ(coverPresses, 1);
    EXPECT_EQ(panelPresses, 0);
    // Aimed at the same point as before; the cover is hidden by now, so the panel gets the press
    // and the cover's count stays at 1.
    test::click(*panel, test::centre(*panel));
    EXPECT_EQ(panelPresses, 1) << "uncovered, the panel takes the click";
    EXPECT_EQ(coverPresses, 1);
  }
}
