// What stays on top, what keeps the keys and when the tour starts while modal forms and dialogs are open, after the
// user's real clicks and keys under a window manager (tests/support/with-window-manager): the stacking is read back
// from the manager's own list.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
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
