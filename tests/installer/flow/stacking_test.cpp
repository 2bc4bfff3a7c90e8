// What a real window manager stacks on top of the installer's windows after the user's clicks: run on a private
// virtual display with openbox (tests/support/with-window-manager), real pointer input through the X server and
// the stacking read back from the manager's own list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs/KalvProgres.h"
#include "installer/MainInstallFrm.h"
#include "mainwindow/KalvWindows.h"
#include "mainwindow/KalvTourGuide.h"
#include "pf/os/folders.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "program_message_host.h"
#include "real_gestures.h"
#include "real_input.h"
#include "start_tour.h"

namespace fs = std::filesystem;
using namespace kvz::testing;

namespace {

// True when the window is one of our forms' (not a toolkit dialog's).
bool Ours(std::uint64_t Id) {
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (pf::ui::test::nativeWindowId(*f) == Id) return true;
  return false;
}

pf::ui::Form* Stack() {
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (f->name() == "MsgHolder" && f->visible()) return f;
  return nullptr;
}

// True when the X server shows the form's window where the kernel holds it, the window manager stacking it above
// Lower.
bool ShownAbove(const pf::ui::Form& F, const pf::ui::Form& Lower) { return Placed(F) && StackedAbove(F, Lower); }

// A real click at a point of the form's window, and the loop run until the program has taken it in.
::testing::AssertionResult ClickTaken(const pf::ui::Form& F, pf::ui::Point P) {
  InputWatch input;
  RealClick(F, P);
  return WaitUntil("the click at " + std::to_string(P.x) + "," + std::to_string(P.y) + " of " + F.className() +
                       " taken in",
                   [&] { return input.releases() > 0; });
}

// A point of the form's window that none of the other forms covers, for a click that must land on the form.
pf::ui::Point FreePoint(const pf::ui::Form& F, std::initializer_list<const pf::ui::Form*> Over) {
  for (int y = F.height() - 20; y > 30; y -= 15)
    for (int x = 20; x < F.width() - 20; x += 15) {
      const pf::ui::Point sp{F.left() + x, F.top() + y};
      if (std::none_of(Over.begin(), Over.end(), [&](const pf::ui::Form* o) {
            return o && o->boundsRect().inflate(8, 8).contains(sp);
          }))
        return {x, y};
    }
  ADD_FAILURE() << F.className() << " is covered all over";
  return {F.width() / 2, F.height() / 2};
}

// What the user does to the main window's state, and the state it leaves.
enum class StateStep { CaptionDoubleClick, MaximizeItem, MinimizeItem, BackFromTheManager, Click, LineAdded };

std::string Named(StateStep Step) {
  switch (Step) {
    case StateStep::CaptionDoubleClick: return "a double click on the caption band";
    case StateStep::MaximizeItem: return "the maximize item";
    case StateStep::MinimizeItem: return "the minimize item";
    case StateStep::BackFromTheManager: return "back from the window manager's list";
    case StateStep::Click: return "a click on the main window";
    case StateStep::LineAdded: return "a line written to the stack";
  }
  return "?";
}

struct ManagedStacking : ::testing::Test {
  void SetUp() override {
    if (std::string(std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "") != "xcb")
      GTEST_SKIP() << "needs a display with a window manager (run through tests/support/with-window-manager)";
    CreateTextModules();
    Dir = fs::temp_directory_path() / ("kvz-stacking-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    // The start tour already taken: it opens 2 s after the main window, and only the tests that force it (KVZ_TUR)
    // answer it.
    StartTourTaken();
    g_PostgreSQL = true;
  }
  void TearDown() override {
    // No longer the program's main window first: its start tour, due two seconds after it became active, must not
    // open over the closing stack while the loop runs.
    if (Main || Plain) pf::ui::Application::instance().setMainForm(nullptr);
    StopProgres();
    CloseMsgHolder();
    pf::ui::test::pump();
    Main.reset();
    Plain.reset();
    FrmMainInstall = nullptr;
    g_PostgreSQL = false;
    ::unsetenv("KVZ_TUR");
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  void ShowMain() {
    Main.reset(new TFrmMainInstall(nullptr));
    FrmMainInstall = Main.get();
    // the program's main window, as the start-up makes it
    pf::ui::Application::instance().setMainForm(Main.get());
    Main->show();
    ASSERT_TRUE(WaitUntil("the main window and the stack shown, the stack above it", [&] {
      return Stack() && Placed(*Main) && ShownAbove(*Stack(), *Main);
    })) << Describe(ManagerStacking()) << "; the stack's states: "
        << (Stack() ? CommandOutput("xprop -id " + std::to_string(pf::ui::test::nativeWindowId(*Stack())) +
                                    " _NET_WM_STATE WM_STATE 2>&1")
                    : std::string("no stack"))
        << "; the main window's: "
        << CommandOutput("xprop -id " + std::to_string(pf::ui::test::nativeWindowId(*Main)) +
                         " _NET_WM_STATE WM_STATE _NET_WM_WINDOW_TYPE 2>&1");
  }
  // A main window of the framework's own, the program's main window, with the stack open over it.
  void ShowPlainMain() {
    Plain.reset(new kvz::TKalvMainWnd(nullptr, mDate));
    Plain->setBounds(80, 60, 1100, 640);
    pf::ui::Application::instance().setMainForm(Plain.get());
    Plain->show();
    ShowMsgHolder();
    ASSERT_TRUE(WaitUntil("the main window and the stack shown, the stack above it", [&] {
      return Stack() && Placed(*Plain) && ShownAbove(*Stack(), *Plain);
    })) << Describe(ManagerStacking());
  }
  // The user's steps on the main window W, each followed by the check that the stack and a window kept on top,
  // shown beside the stack, are above W once the window manager has done with the step.
  void KeptAboveAfterEachStep(kvz::TKalvMainWnd& W, std::initializer_list<StateStep> Steps) {
    std::unique_ptr<pf::ui::Form> tool(pf::ui::Form::createNew(nullptr));
    tool->setBorderStyle(pf::ui::bsToolWindow);
    tool->setFormStyle(pf::ui::fsStayOnTop);
    tool->setCaption("Unelte");
    tool->setBounds(1200, 120, 220, 120);
    tool->show();
    pf::ui::Form* stack = Stack();
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(WaitUntil("the window kept on top shown above the main window, and active", [&] {
      return ShownAbove(*tool, W) && Active(*tool);
    })) << Describe(ManagerStacking());
    pf::ui::WindowState shown = W.windowState();
    for (const StateStep step : Steps) {
      SCOPED_TRACE(Named(step));
      pf::ui::WindowState expected = W.windowState();
      const std::uint64_t id = pf::ui::test::nativeWindowId(W);
      switch (step) {
        case StateStep::CaptionDoubleClick: {
          const pf::ui::Point band = CaptionBandPoint(W, 24);
          ASSERT_GE(band.x, 0) << "no empty caption band";
          RealDoubleClick(W, band);
          expected = expected == pf::ui::wsMaximized ? pf::ui::wsNormal : pf::ui::wsMaximized;
          break;
        }
        case StateStep::MaximizeItem:
          RealClickAt(W, W.GetItemBoundRect(kvz::ibrMax).center());
          expected = pf::ui::wsMaximized;
          break;
        case StateStep::MinimizeItem:
          RealClickAt(W, W.GetItemBoundRect(kvz::ibrMin).center());
          expected = pf::ui::wsMinimized;
          break;
        case StateStep::BackFromTheManager: {
          // As a taskbar brings a window back: the manager is asked to activate it.
          const std::string cmd = "xdotool windowactivate " + std::to_string(id);
          ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
          expected = shown;
          break;
        }
        case StateStep::Click:
          ASSERT_TRUE(ClickTaken(W, FreePoint(W, {stack, tool.get()})));
          break;
        case StateStep::LineAdded:
          AddTraceLineForced("", "Linie noua in stiva");
          break;
      }
      if (expected != pf::ui::wsMinimized) shown = expected;
      ASSERT_TRUE(WaitUntil("the main window in its new state", [&] {
        return W.windowState() == expected &&
               (expected == pf::ui::wsMinimized ? !Viewable(W) : Placed(W) && Active(W));
      })) << "state " << int(W.windowState()) << "; the window's states: "
          << CommandOutput("xprop -id " + std::to_string(id) + " _NET_WM_STATE WM_STATE 2>&1");
      if (expected == pf::ui::wsMinimized) continue;
      ASSERT_TRUE(ManagerCaughtUp(W));
      EXPECT_TRUE(WaitUntil("the stack and the window kept on top above the main window", [&] {
        return StackedAbove(*stack, W) && StackedAbove(*tool, W);
      })) << Describe(ManagerStacking()) << "; the main window's states: "
          << CommandOutput("xprop -id " + std::to_string(id) + " _NET_WM_STATE 2>&1");
      const auto s = ManagerStacking();
      EXPECT_GT(Level(s, *stack), Level(s, W)) << Describe(s);
      EXPECT_GT(Level(s, *tool), Level(s, W)) << Describe(s);
    }
  }
  fs::path Dir;
  std::unique_ptr<TFrmMainInstall> Main;
  std::unique_ptr<kvz::TKalvMainWnd> Plain;
};

TEST_F(ManagedStacking, TheProgressWindowAndItsCancelStayAboveTheStackAfterEveryClickInIt) {
  ShowMain();
  StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", true);
  ASSERT_NE(g_ProgresForm, nullptr);
  const pf::ui::Form& progress = *g_ProgresForm;
  pf::ui::Form& stack = *Stack();
  EXPECT_TRUE(WaitUntil("the progress window shown above the stack", [&] { return ShownAbove(progress, stack); }))
      << Describe(ManagerStacking());
  auto s = ManagerStacking();
  EXPECT_GT(Level(s, progress), Level(s, stack)) << Describe(s);
  EXPECT_GT(Level(s, stack), Level(s, *Main)) << Describe(s);
  // Two clicks in the stack's text (the second one meets the stack already active), then on its toolbar and its
  // side memos.
  for (const pf::ui::Point p : {pf::ui::Point{60, 120}, pf::ui::Point{90, 150}, pf::ui::Point{300, 15},
                                pf::ui::Point{stack.width() - 40, 80}}) {
    ASSERT_TRUE(ClickTaken(stack, p));
    // The window manager raised the clicked stack before the program saw the click; the program answers by
    // raising the progress window again.
    EXPECT_TRUE(WaitUntil("the progress window above the stack again, the stack above the main window",
                          [&] { return StackedAbove(progress, stack) && StackedAbove(stack, *Main); }))
        << p.x << "," << p.y << ": " << Describe(ManagerStacking());
    s = ManagerStacking();
    EXPECT_GT(Level(s, progress), Level(s, stack)) << p.x << "," << p.y << ": " << Describe(s);
    EXPECT_GT(Level(s, stack), Level(s, *Main)) << p.x << "," << p.y << ": " << Describe(s);
  }
  // A click on the progress window's cancel picture reaches it.
  RealClick(progress, {g_ProgresForm->oBtCancel->left() + 10, g_ProgresForm->oBtCancel->top() + 10 +
                                                                   g_ProgresForm->TitleBar1->height()});
  EXPECT_TRUE(WaitUntil("the progress cancelled by its cancel picture", [] { return ProgresCancelled(); }));
}

// A box the user must answer stays above the stack after a click in the stack's text, and the user's Return
// answers it: the activation the window manager gives the stack goes back to the box.
TEST_F(ManagedStacking, AnOpenBoxStaysAboveTheStackAndKeepsTheKeyboardAfterAClickInIt) {
  ShowMain();
  pf::ui::Form& stack = *Stack();
  bool answered = false;
  pf::ui::test::onNextModal([&](pf::ui::Form& box) {
    EXPECT_TRUE(WaitUntil("the box shown above the stack and active",
                          [&] { return ShownAbove(box, stack) && Active(box); }))
        << Describe(ManagerStacking());
    EXPECT_TRUE(ClickTaken(stack, {60, 120}));
    EXPECT_TRUE(WaitUntil("the box above the stack and active again after the click in the stack", [&] {
      return StackedAbove(box, stack) && StackedAbove(stack, *Main) && Active(box);
    })) << Describe(ManagerStacking());
    const auto s = ManagerStacking();
    EXPECT_GT(Level(s, box), Level(s, stack)) << Describe(s);
    EXPECT_GT(Level(s, stack), Level(s, *Main)) << Describe(s);
    EXPECT_EQ(pf::ui::screen().activeForm(), &box);
    RealKey("Return");
    answered = WaitUntil("the box answered by the Return", [&] { return box.modalResult() != pf::ui::mrNone; });
    if (!answered) box.setModalResult(pf::ui::mrCancel);  // the Return went to another window
  });
  const TMsgResult r =
      ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
  pf::ui::test::clearModalScripts();
  EXPECT_TRUE(answered);
  EXPECT_EQ(r, pf::ui::mrYes);
  // A window shown over the box keeps the keyboard after a click on the main window the box blocks: the activation
  // goes back to it, raised, and the main window rises over neither; what the user types lands, Esc cancels.
  for (const bool progress : {false, true}) {
    SCOPED_TRACE(progress ? "progress window" : "tool window");
    bool ran = false;
    pf::ui::test::onNextModal([&](pf::ui::Form& box) {
      EXPECT_TRUE(WaitUntil("the box shown and active", [&] { return Placed(box) && Active(box); }));
      std::unique_ptr<pf::ui::Form> tool;
      pf::ui::Edit* edit = nullptr;
      pf::ui::Form* over = nullptr;
      if (progress) {
        StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", true);
        over = g_ProgresForm;
      } else {
        tool.reset(pf::ui::Form::createNew(nullptr));
        tool->setBorderStyle(pf::ui::bsToolWindow);
        // kept on top as the box is while the stack shows, or the window manager would stack it under the box
        tool->setFormStyle(pf::ui::fsStayOnTop);
        tool->setCaption("Unelte");
        tool->setBounds(box.left() + box.width() + 20, box.top(), 220, 120);
        edit = new pf::ui::Edit(tool.get());
        edit->setParent(tool.get());
        edit->setBounds(10, 10, 180, 24);
        tool->show();
        over = tool.get();
      }
      if (over) {
        EXPECT_TRUE(WaitUntil("the window shown over the box", [&] { return ShownAbove(*over, box); }))
            << Describe(ManagerStacking());
        if (edit) {
          EXPECT_TRUE(WaitUntil("the tool window active", [&] { return Active(*over); }));
          RealType("t1");
          EXPECT_TRUE(WaitUntil("t1 typed in the tool window", [&] { return edit->text() == "t1"; }))
              << edit->text();
        }
        EXPECT_TRUE(ClickTaken(*Main, FreePoint(*Main, {&box, over, Stack()})));
        EXPECT_TRUE(WaitUntil("the window over the box on top and active again, the box above the main window", [&] {
          return StackedAbove(*over, box) && StackedAbove(box, *Main) && Active(*over);
        })) << Describe(ManagerStacking());
        const auto s = ManagerStacking();
        EXPECT_GT(Level(s, *over), Level(s, box)) << Describe(s);
        EXPECT_GT(Level(s, box), Level(s, *Main)) << Describe(s);
        EXPECT_EQ(pf::ui::screen().activeForm(), over);
        EXPECT_EQ(ActiveWindowId(), pf::ui::test::nativeWindowId(*over));
        if (edit) {
          RealType("t2");
          EXPECT_TRUE(WaitUntil("t2 typed after t1", [&] { return edit->text() == "t1t2"; })) << edit->text();
        } else {
          RealKey("Escape");
          EXPECT_TRUE(WaitUntil("the progress cancelled by Esc", [] { return ProgresCancelled(); }));
        }
      } else {
        ADD_FAILURE() << "nothing shown over the box";
      }
      StopProgres();
      tool.reset();
      ran = true;
      box.setModalResult(pf::ui::mrCancel);
    });
    ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
    pf::ui::test::clearModalScripts();
    EXPECT_TRUE(ran);
  }
}

// A click on the main window under the tour's shield (which never takes the activation) leaves the balloon above
// the shield and the shield above the main window.
TEST_F(ManagedStacking, AClickUnderTheTourLeavesItsBalloonAboveItsShield) {
  ::setenv("KVZ_TUR", "1", 1);
  int clicked = 0;
  for (int i = 0; i < 2; ++i)
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      auto* tour = dynamic_cast<kvz::TKalvTourForm*>(&F);
      if (!tour) return;
      if (clicked++ == 0) {
        EXPECT_TRUE(WaitUntil("the balloon shown above its shield, the shield above the main window", [&] {
          pf::ui::Form* shield = tour->Shield();
          return shield && Placed(*tour) && ShownAbove(*shield, *Main) && StackedAbove(*tour, *shield);
        })) << Describe(ManagerStacking());
        pf::ui::Form* shield = tour->Shield();
        if (shield) {
          EXPECT_TRUE(ClickTaken(*Main, FreePoint(*Main, {tour, Stack()})));
          EXPECT_TRUE(WaitUntil("the balloon above its shield and active after the click under it", [&] {
            return StackedAbove(*tour, *shield) && StackedAbove(*shield, *Main) &&
                   pf::ui::screen().activeForm() == tour;
          })) << Describe(ManagerStacking());
          const auto s = ManagerStacking();
          EXPECT_GT(Level(s, *tour), Level(s, *shield)) << Describe(s);
          EXPECT_GT(Level(s, *shield), Level(s, *Main)) << Describe(s);
          EXPECT_EQ(pf::ui::screen().activeForm(), tour);
        }
      }
      tour->setModalResult(pf::ui::mrOk);
    });
  ShowMain();
  // Without the stack no window kept on top is shown: the balloon shares the shield's layer of the manager's stack.
  CloseMsgHolder();
  // The tour starts two seconds after the window shows and runs its balloons inside that loop run.
  EXPECT_TRUE(WaitUntil("the tour shown and answered", [&] { return clicked >= 1; }));
  pf::ui::test::clearModalScripts();
}

// A click in the stack, kept on top, leaves a file dialog the program opened over it, with the keyboard.
TEST_F(ManagedStacking, AClickInTheStackLeavesAnOpenFileDialogOnTop) {
  ShowMain();
  // No longer the program's main window: its start tour, due two seconds after it became active, must not open
  // inside the dialog's loop.
  pf::ui::Application::instance().setMainForm(nullptr);
  pf::ui::Form& stack = *Stack();
  bool checked = false;
  pf::ui::test::onNextToolkitDialog([&](const std::vector<std::string>&) {
    std::uint64_t dialog = 0;
    ASSERT_TRUE(WaitUntil("the file dialog shown on top and active", [&] {
      const auto s = ManagerStacking();
      dialog = s.empty() || Ours(s.back()) ? 0 : s.back();
      return dialog && ActiveWindowId() == dialog && KeyboardWindowId() == dialog;
    })) << Describe(ManagerStacking());
    // A toolkit dialog blocks the stack's input: the program never sees the click, only the window manager's
    // answer to it.
    RealClick(stack, {60, 120});
    ASSERT_TRUE(ManagerCaughtUp(stack));
    EXPECT_TRUE(WaitUntil("the file dialog on top and active again after the click in the stack", [&] {
      return StackedAbove(dialog, pf::ui::test::nativeWindowId(stack)) && ActiveWindowId() == dialog &&
             KeyboardWindowId() == dialog;
    })) << Describe(ManagerStacking());
    const auto s = ManagerStacking();
    EXPECT_GT(Level(s, dialog), Level(s, stack)) << Describe(s);
    EXPECT_EQ(ActiveWindowId(), dialog);
    checked = true;
  });
  pf::ui::OpenDialog open(nullptr);
  open.setTitle("Deschidere");
  open.execute();
  EXPECT_TRUE(checked);
}

TEST_F(ManagedStacking, TheStackStaysAboveTheMainWindowAfterTheTour) {
  ::setenv("KVZ_TUR", "1", 1);
  int balloons = 0;
  for (int i = 0; i < 2; ++i)
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      auto* tour = dynamic_cast<kvz::TKalvTourForm*>(&F);
      if (!tour) return;
      ++balloons;
      const pf::rtl::Rect b = tour->BtnRect();
      const pf::ui::Point ok{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
      RealMove(*tour, ok);
      EXPECT_TRUE(WaitUntil("the balloon shown under the pointer at its OK",
                            [&] { return Placed(*tour) && PointerOver(*tour); }))
          << Describe(ManagerStacking());
      RealClick(*tour, ok);
      if (!WaitUntil("the balloon answered by its OK", [&] { return tour->modalResult() != pf::ui::mrNone; })) {
        ADD_FAILURE() << "the balloon's OK did not answer it";
        tour->setModalResult(pf::ui::mrOk);
      }
    });
  ShowMain();
  {
    const auto before = ManagerStacking();
    EXPECT_GT(Level(before, *Stack()), Level(before, *Main)) << "before the tour: " << Describe(before);
  }
  // The tour starts two seconds after the window shows and runs its balloons, answered by their OK, inside that
  // loop run.
  EXPECT_TRUE(WaitUntil("the tour shown and answered", [&] { return balloons >= 1; }));
  pf::ui::test::clearModalScripts();
  pf::ui::Form* stack = Stack();
  ASSERT_NE(stack, nullptr);
  // The activation back on the main window is the window manager's last word on the tour's end.
  EXPECT_TRUE(WaitUntil("the main window active after the tour, the stack above it",
                        [&] { return Active(*Main) && StackedAbove(*stack, *Main); }))
      << Describe(ManagerStacking());
  const auto s = ManagerStacking();
  EXPECT_GT(Level(s, *stack), Level(s, *Main)) << Describe(s);
  // A click on the main window leaves the stack above it.
  EXPECT_TRUE(ClickTaken(*Main, FreePoint(*Main, {stack})));
  EXPECT_TRUE(WaitUntil("the main window active after the click on it, the stack above it",
                        [&] { return Active(*Main) && StackedAbove(*stack, *Main); }))
      << Describe(ManagerStacking());
  const auto after = ManagerStacking();
  EXPECT_GT(Level(after, *stack), Level(after, *Main)) << Describe(after);
}

// The installer starts maximized with the stack above: whatever the user then does to its main window's state, the
// stack and a window kept on top stay above it.
TEST_F(ManagedStacking, TheWindowsKeptOnTopStayAboveTheInstallersMainWindowWhateverItsState) {
  ShowMain();
  ASSERT_EQ(Main->windowState(), pf::ui::wsMaximized);
  KeptAboveAfterEachStep(*Main, {StateStep::CaptionDoubleClick, StateStep::MaximizeItem,
                                 StateStep::CaptionDoubleClick, StateStep::CaptionDoubleClick, StateStep::Click,
                                 StateStep::LineAdded, StateStep::MinimizeItem, StateStep::BackFromTheManager,
                                 StateStep::CaptionDoubleClick, StateStep::Click});
}

TEST_F(ManagedStacking, TheWindowsKeptOnTopStayAboveAMainWindowWhateverItsState) {
  ShowPlainMain();
  KeptAboveAfterEachStep(*Plain, {StateStep::MaximizeItem, StateStep::Click, StateStep::CaptionDoubleClick,
                                  StateStep::CaptionDoubleClick, StateStep::LineAdded, StateStep::MinimizeItem,
                                  StateStep::BackFromTheManager, StateStep::CaptionDoubleClick,
                                  StateStep::MaximizeItem});
}

}  // namespace
