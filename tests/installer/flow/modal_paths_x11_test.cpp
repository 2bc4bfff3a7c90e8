// What stays on top, what keeps the keys and when the tour starts while modal forms and dialogs are open, after the
// user's real clicks and keys under a window manager (tests/support/with-window-manager): the stacking is read back
// from the manager's own list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/MainInstallFrm.h"
#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvTourGuide.h"
#include "mainwindow/KalvWindows.h"
#include "pf/os/folders.h"
#include "pf/ui/actions.h"
#include "pf/ui/actnmenus.h"
#include "pf/ui/application.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "real_input.h"
#include "start_tour.h"

namespace fs = std::filesystem;
namespace ui = pf::ui;
using namespace kvz;
using namespace kvz::testing;

namespace {

ui::Form* Stack() {
  for (ui::Form* f : ui::screen().forms())
    if (f->name() == "MsgHolder" && f->visible()) return f;
  return nullptr;
}

ui::Form* ShownTour() {
  for (ui::Form* f : ui::screen().forms())
    if (dynamic_cast<kvz::TKalvTourForm*>(f) && f->visible()) return f;
  return nullptr;
}

// A point of the form's window that none of the other forms covers, for a click that must land on the form.
ui::Point FreePoint(const ui::Form& F, std::initializer_list<const ui::Form*> Over) {
  for (int y = F.height() - 20; y > 30; y -= 15)
    for (int x = 20; x < F.width() - 20; x += 15) {
      const ui::Point sp{F.left() + x, F.top() + y};
      if (std::none_of(Over.begin(), Over.end(),
                       [&](const ui::Form* o) { return o && o->boundsRect().inflate(8, 8).contains(sp); }))
        return {x, y};
    }
  ADD_FAILURE() << F.className() << " is covered all over";
  return {F.width() / 2, F.height() / 2};
}

// The clicks the kernel refused to a window an open modal form blocks (its cursor answer is the error one).
int RefusedClicks(const ui::test::MessageLog& Log) {
  return static_cast<int>(std::count_if(Log.messages().begin(), Log.messages().end(), [](const ui::Message& m) {
    return m.msg == ui::WM_SETCURSOR && static_cast<std::int16_t>(ui::loWord(m.lParam)) == ui::HTERROR;
  }));
}

bool Shown(const ui::Form& F) { return Viewable(F) && Level(ManagerStacking(), F) >= 0; }

struct ModalPathsOnX : ::testing::Test {
  void SetUp() override {
    if (!OnManagedDisplay())
      GTEST_SKIP() << "needs a display with a window manager (run through tests/support/with-window-manager)";
    CreateTextModules();
    Dir = fs::temp_directory_path() / ("kvz-modal-paths-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    // The start tour already taken: it opens 2 s after the main window, and only the test that forces it (KVZ_TUR)
    // answers it.
    StartTourTaken();
    g_PostgreSQL = true;
  }
  void TearDown() override {
    if (Main) ui::Application::instance().setMainForm(nullptr);
    CloseMsgHolder();
    ui::test::clearModalScripts();
    ui::test::pump();
    Main.reset();
    FrmMainInstall = nullptr;
    g_PostgreSQL = false;
    ::unsetenv("KVZ_TUR");
    pf::os::setProgramDir("");
    pf::os::setDataDir("");
    fs::remove_all(Dir);
  }
  // The installer's main window as the start-up shows it, the message stack over it.
  void ShowMain(bool MainForm) {
    Main.reset(new TFrmMainInstall(nullptr));
    FrmMainInstall = Main.get();
    if (MainForm) ui::Application::instance().setMainForm(Main.get());
    Main->show();
    ASSERT_TRUE(WaitUntil("the main window and the stack shown", [&] {
      return Shown(*Main) && Stack() && Shown(*Stack());
    }));
  }
  fs::path Dir;
  std::unique_ptr<TFrmMainInstall> Main;
};

}  // namespace

// A box opened from a modal form, the stack shown or closed: a click on the main window both block leaves the modal
// form over the main window and the box over the modal form, the box with the keys.
TEST_F(ModalPathsOnX, AClickOnTheMainWindowLeavesTheWholeModalChainOverIt) {
  ShowMain(false);
  for (const bool stack : {false, true}) {
    SCOPED_TRACE(stack ? "stack shown" : "stack closed");
    if (!stack) CloseMsgHolder();
    else ShowMsgHolder();
    ASSERT_TRUE(WaitUntil("the stack as asked", [&] { return (Stack() != nullptr) == stack; }));
    std::unique_ptr<ui::Form> outer(ui::Form::createNew(nullptr));
    outer->setName("Outer");
    outer->setCaption("Parametri");
    outer->setBounds(Main->left() + 40, Main->top() + 60, 360, 220);
    bool checked = false;
    ui::test::onNextModal([&](ui::Form& a) {
      EXPECT_TRUE(WaitUntil("the modal form shown with the keys", [&] { return Shown(a) && ManagerActivated(a); }));
      ui::test::onNextModal([&](ui::Form& box) {
        EXPECT_TRUE(WaitUntil("the box shown with the keys", [&] { return Shown(box) && ManagerActivated(box); }));
        ui::test::MessageLog log(*Main);
        // Each round clicks elsewhere: a pointer already at its point would wait for a move that never comes.
        const ui::Point free = FreePoint(*Main, {&a, &box, Stack()});
        RealClick(*Main, {free.x + (stack ? 30 : 0), free.y});
        EXPECT_TRUE(WaitUntil("the click refused by the main window", [&] { return RefusedClicks(log) > 0; }));
        EXPECT_TRUE(WaitUntil("the modal form over the main window, the box over it, with the keys", [&] {
          const auto s = ManagerStacking();
          return Level(s, a) > Level(s, *Main) && Level(s, box) > Level(s, a) && ManagerActivated(box);
        })) << Describe(ManagerStacking());
        checked = true;
        box.setModalResult(ui::mrOk);
      });
      ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
      a.setModalResult(ui::mrCancel);
    });
    outer->showModal();
    ui::test::clearModalScripts();
    EXPECT_TRUE(checked);
  }
}

// A close request of the window manager (a taskbar's Close) for the program's main window while a modal form holds
// typed work, alone or under a message box: the main window takes none, the program goes on, and the work is still
// there when the modal form's own close request asks its close query. The manager hands the program its requests in
// the order they were made, so the later one to the modal form (or the box) is the sign the first one was handled.
TEST_F(ModalPathsOnX, AManagersCloseOfTheBlockedMainWindowLeavesTheModalWorkAlone) {
  ShowMain(true);
  int mainQueries = 0;
  Main->onCloseQuery = [&](pf::rtl::Component*, bool&) { ++mainQueries; };
  for (const bool box : {false, true}) {
    SCOPED_TRACE(box ? "a box open over the modal form" : "the modal form alone");
    std::unique_ptr<ui::Form> person(ui::Form::createNew(nullptr));
    person->setName("Persoana");
    person->setCaption("Persoana");
    person->setBounds(Main->left() + 60, Main->top() + 80, 380, 200);
    auto* name = new ui::Edit(person.get());
    name->setParent(person.get());
    name->setBounds(20, 40, 300, 24);
    std::vector<std::string> asked;  // what the modal form's close query found typed
    person->onCloseQuery = [&](pf::rtl::Component*, bool& CanClose) {
      asked.push_back(name->text());
      CanClose = true;
    };
    // Sends the two requests and waits until the second one reached the form it is for.
    auto closeMainThen = [&](ui::Form& Own) {
      ASSERT_TRUE(ui::test::askManagerToClose(*Main));
      ASSERT_TRUE(ui::test::askManagerToClose(Own));
      EXPECT_TRUE(WaitUntil(Own.caption() + " answered by its own close request",
                            [&] { return Own.modalResult() != ui::mrNone; }));
    };
    std::optional<int> boxAnswer;
    ui::test::onNextModal([&](ui::Form& a) {
      ASSERT_TRUE(WaitUntil("the modal form shown with the keys", [&] { return Shown(a) && ManagerActivated(a); }));
      RealClickOn(*name, {10, 10});
      RealType("Ionescu Maria");
      ASSERT_TRUE(WaitUntil("the name typed", [&] { return name->text() == "Ionescu Maria"; })) << name->text();
      if (box) {
        ui::test::onNextModal([&](ui::Form& b) {
          ASSERT_TRUE(WaitUntil("the box shown with the keys", [&] { return Shown(b) && ManagerActivated(b); }));
          closeMainThen(b);
        });
        boxAnswer = ShowKalvMessage("Salvati persoana?", "", mtConfirmation, mbOKCancel, mbOK, 0);
        EXPECT_TRUE(Main->visible());
        EXPECT_FALSE(ui::Application::instance().terminated());
        EXPECT_EQ(name->text(), "Ionescu Maria");
        ASSERT_TRUE(ui::test::askManagerToClose(a));
        EXPECT_TRUE(WaitUntil("the modal form answered by its own close request",
                              [&] { return a.modalResult() != ui::mrNone; }));
      } else {
        closeMainThen(a);
      }
    });
    EXPECT_EQ(person->showModal(), ui::mrCancel);
    ui::test::clearModalScripts();
    if (box) { EXPECT_EQ(boxAnswer, std::optional<int>(ui::mrCancel)); }
    EXPECT_EQ(asked, std::vector<std::string>{"Ionescu Maria"});
    EXPECT_FALSE(ui::Application::instance().terminated());
    EXPECT_TRUE(Main->visible());
    EXPECT_EQ(mainQueries, 0);
  }
}

// The start tour, due two seconds after the main window shows, waits while a file dialog is open and starts once it
// has closed.
TEST_F(ModalPathsOnX, TheStartTourWaitsForAnOpenFileDialog) {
  ::setenv("KVZ_TUR", "1", 1);
  bool dialogChecked = false;
  int balloons = 0;
  ShowMain(true);
  ui::test::onNextToolkitDialog([&](const std::vector<std::string>&) {
    // A sign that comes after the tour's due time: a timer started later, with a longer wait than the tour's.
    bool past = false;
    ui::Timer sign(nullptr);
    sign.setInterval(4500);
    sign.onTimer = [&](pf::rtl::Component*) {
      sign.setEnabled(false);
      past = true;
    };
    sign.setEnabled(true);
    EXPECT_TRUE(WaitUntil("a tick past the tour's due time", [&] { return past; }));
    EXPECT_EQ(balloons, 0) << "the tour opened inside the dialog's loop";
    EXPECT_EQ(ShownTour(), nullptr) << "the tour opened inside the dialog's loop";
    dialogChecked = true;
  });
  for (int i = 0; i < 2; ++i)
    ui::test::onNextModal([&](ui::Form& f) {
      if (!dynamic_cast<kvz::TKalvTourForm*>(&f)) return;
      ++balloons;
      f.setModalResult(ui::mrOk);
    });
  ui::OpenDialog open(nullptr);
  open.setTitle("Deschidere");
  open.execute();
  EXPECT_TRUE(dialogChecked);
  EXPECT_TRUE(WaitUntil("the tour after the dialog", [&] { return balloons >= 1; }));
}

namespace {

// A main window with the program's menu bar, placed where the real pointer reaches it.
struct BarWindow {
  TKalvMainWnd w{nullptr, mDate};
  TKalvActionMainMenuBar* bar = nullptr;
  int runs = 0;  // of the first drop-down's first item
  BarWindow() {
    w.setBounds(60, 60, 640, 360);
    auto* am = new ui::ActionManager(&w);
    auto& b = am->addActionBar();
    auto* file = b.add("&Fisiere");
    auto* parteneri = new ui::Action(&w);
    parteneri->onExecute = [this](pf::rtl::Component*) { ++runs; };
    file->add("&Parteneri", parteneri);
    file->add("&Articole", new ui::Action(&w));
    b.add("&Documente")->add("Facturi", new ui::Action(&w));
    bar = new TKalvActionMainMenuBar(&w);
    bar->setParent(&w);
    bar->setActionManager(am, 0);
    w.show();
  }
  pf::rtl::Point BarButton(int i) const { return bar->clientToScreen(bar->buttons(i)->boundsRect().center()); }
};

}  // namespace

// After Escape closed a drop-down the bar keeps its loop for the keys; a click outside the bar, or another window
// taking the activation, ends it, and no drop-down opens again from a later key.
TEST_F(ModalPathsOnX, TheBarsKeyLoopEndsAtAClickElsewhereAndAtAnActivationChange) {
  for (const bool byBox : {false, true}) {
    SCOPED_TRACE(byBox ? "a box takes the activation" : "a click outside the bar");
    BarWindow m;
    ASSERT_TRUE(WaitUntil("the window shown with the keys", [&] { return Shown(m.w) && ManagerActivated(m.w); }));
    RealClickAt(m.w, m.BarButton(0));
    ASSERT_TRUE(WaitUntil("the drop-down open", [&] { return m.bar->popups().size() == 1; }));
    RealKey("Escape");
    ASSERT_TRUE(WaitUntil("the drop-down closed, the bar's loop on", [&] {
      return m.bar->popups().empty() && m.bar->keyboardButton() == 0;
    }));
    if (byBox) {
      bool answered = false;
      ui::test::onNextModal([&](ui::Form& box) {
        EXPECT_TRUE(WaitUntil("the box with the keys", [&] { return Shown(box) && ManagerActivated(box); }));
        EXPECT_FALSE(m.bar->inMenuLoop()) << "the loop kept under the box";
        RealKey("Return");
        answered = WaitUntil("the box answered", [&] { return box.modalResult() != ui::mrNone; });
        if (!answered) box.setModalResult(ui::mrCancel);
      });
      ui::Timer timer(&m.w);
      timer.setInterval(50);
      timer.onTimer = [&](pf::rtl::Component*) {
        timer.setEnabled(false);
        ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
      };
      timer.setEnabled(true);
      ASSERT_TRUE(WaitUntil("the box answered and gone", [&] { return answered && ManagerActivated(m.w); }));
      ui::test::clearModalScripts();
    } else {
      RealClick(m.w, {m.w.width() / 2, m.w.height() - 60});
      ASSERT_TRUE(WaitUntil("the bar's loop ended", [&] { return !m.bar->inMenuLoop(); }));
    }
    EXPECT_FALSE(m.bar->inMenuLoop());
    // The keys that went on in the loop: its first item's letter, then Return, which would run that drop-down's
    // first item. The sign after them: a click on the bar's second item, whose drop-down opens.
    RealKey("f");
    RealKey("Return");
    RealClickAt(m.w, m.BarButton(1));
    ASSERT_TRUE(WaitUntil("the second drop-down open", [&] { return m.bar->openButton() == 1; }));
    EXPECT_EQ(m.runs, 0) << "the keys reopened the first drop-down and ran its item";
    m.bar->closeMenus();
    m.w.hide();
  }
}
