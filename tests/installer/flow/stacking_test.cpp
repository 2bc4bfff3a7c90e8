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
#include "mainwindow/KalvTourGuide.h"
#include "pf/os/folders.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "services/Texte.h"
#include "program_message_host.h"

namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& Command) {
  std::string out;
  if (FILE* p = ::popen(Command.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The client windows as the window manager stacks them, bottom first.
std::vector<std::uint64_t> ManagerStacking() {
  const std::string text = Output("xprop -root -notype _NET_CLIENT_LIST_STACKING 2>/dev/null");
  std::vector<std::uint64_t> ids;
  for (std::size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2))
    ids.push_back(std::stoull(text.substr(at), nullptr, 16));
  return ids;
}

// Position of the form's window in the manager's stacking (higher is nearer the top); -1 when not listed.
int Level(const std::vector<std::uint64_t>& Stacking, const pf::ui::Form& F) {
  const auto it = std::find(Stacking.begin(), Stacking.end(), pf::ui::test::nativeWindowId(F));
  return it == Stacking.end() ? -1 : static_cast<int>(it - Stacking.begin());
}

std::string Describe(const std::vector<std::uint64_t>& Stacking) {
  std::ostringstream s;
  for (std::uint64_t id : Stacking) {
    std::string name = "?";
    for (pf::ui::Form* f : pf::ui::screen().forms())
      if (pf::ui::test::nativeWindowId(*f) == id) name = f->name().empty() ? f->className() : f->name();
    s << name << " ";
  }
  return s.str();
}

// A real click of the X server's pointer at a point of the form's window, as the user's mouse makes it: the
// window manager sees it as it sees any click.
void RealClick(const pf::ui::Form& F, pf::ui::Point P) {
  const std::string cmd = "xdotool mousemove --sync --window " + std::to_string(pf::ui::test::nativeWindowId(F)) +
                          " " + std::to_string(P.x) + " " + std::to_string(P.y) + " click 1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

pf::ui::Form* Stack() {
  for (pf::ui::Form* f : pf::ui::screen().forms())
    if (f->name() == "MsgHolder" && f->visible()) return f;
  return nullptr;
}

// A real key press of the X server's keyboard: it goes where the window system sends the keys.
void RealKey(const std::string& Key) {
  const std::string cmd = "xdotool key --clearmodifiers " + Key;
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// Waits for the window manager to settle what it does with the windows.
void Settle() { pf::ui::test::pump(400); }

struct ManagedStacking : ::testing::Test {
  void SetUp() override {
    if (std::string(std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "") != "xcb")
      GTEST_SKIP() << "needs a display with a window manager (run through tests/support/with-window-manager)";
    CreateTextModules();
    Dir = fs::temp_directory_path() / ("kvz-stacking-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    pf::os::setProgramDir(Dir.string() + "/");
    pf::os::setDataDir(Dir.string() + "/");
    g_PostgreSQL = true;
  }
  void TearDown() override {
    // No longer the program's main window first: its start tour, due two seconds after it became active, must not
    // open over the closing stack while the loop runs.
    if (Main) pf::ui::Application::instance().setMainForm(nullptr);
    StopProgres();
    CloseMsgHolder();
    pf::ui::test::pump();
    Main.reset();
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
    Settle();
    ASSERT_NE(Stack(), nullptr);
  }
  fs::path Dir;
  std::unique_ptr<TFrmMainInstall> Main;
};

TEST_F(ManagedStacking, TheProgressWindowAndItsCancelStayAboveTheStackAfterEveryClickInIt) {
  ShowMain();
  StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", true);
  Settle();
  ASSERT_NE(g_ProgresForm, nullptr);
  const pf::ui::Form& progress = *g_ProgresForm;
  pf::ui::Form& stack = *Stack();
  auto s = ManagerStacking();
  EXPECT_GT(Level(s, progress), Level(s, stack)) << Describe(s);
  EXPECT_GT(Level(s, stack), Level(s, *Main)) << Describe(s);
  // Two clicks in the stack's text (the second one meets the stack already active), then on its toolbar and its
  // side memos.
  for (const pf::ui::Point p : {pf::ui::Point{60, 120}, pf::ui::Point{90, 150}, pf::ui::Point{300, 15},
                                pf::ui::Point{stack.width() - 40, 80}}) {
    RealClick(stack, p);
    Settle();
    s = ManagerStacking();
    EXPECT_GT(Level(s, progress), Level(s, stack)) << p.x << "," << p.y << ": " << Describe(s);
    EXPECT_GT(Level(s, stack), Level(s, *Main)) << p.x << "," << p.y << ": " << Describe(s);
  }
  // A click on the progress window's cancel picture reaches it.
  RealClick(progress, {g_ProgresForm->oBtCancel->left() + 10, g_ProgresForm->oBtCancel->top() + 10 +
                                                                   g_ProgresForm->TitleBar1->height()});
  Settle();
  EXPECT_TRUE(ProgresCancelled());
}

// A box the user must answer stays above the stack after a click in the stack's text, and the user's Return
// answers it: the activation the window manager gives the stack goes back to the box.
TEST_F(ManagedStacking, AnOpenBoxStaysAboveTheStackAndKeepsTheKeyboardAfterAClickInIt) {
  ShowMain();
  pf::ui::Form& stack = *Stack();
  bool answered = false;
  pf::ui::test::onNextModal([&](pf::ui::Form& box) {
    Settle();
    RealClick(stack, {60, 120});
    Settle();
    const auto s = ManagerStacking();
    EXPECT_GT(Level(s, box), Level(s, stack)) << Describe(s);
    EXPECT_GT(Level(s, stack), Level(s, *Main)) << Describe(s);
    EXPECT_EQ(pf::ui::screen().activeForm(), &box);
    RealKey("Return");
    Settle();
    answered = box.modalResult() != pf::ui::mrNone;
    if (!answered) box.setModalResult(pf::ui::mrCancel);  // the Return went to another window
  });
  const TMsgResult r =
      ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
  pf::ui::test::clearModalScripts();
  EXPECT_TRUE(answered);
  EXPECT_EQ(r, pf::ui::mrYes);
}

TEST_F(ManagedStacking, TheStackStaysAboveTheMainWindowAfterTheTour) {
  ::setenv("KVZ_TUR", "1", 1);
  int balloons = 0;
  for (int i = 0; i < 2; ++i)
    pf::ui::test::onNextModal([&](pf::ui::Form& F) {
      auto* tour = dynamic_cast<kvz::TKalvTourForm*>(&F);
      if (!tour) return;
      ++balloons;
      pf::ui::test::pump(300);
      const pf::rtl::Rect b = tour->BtnRect();
      RealClick(*tour, {(b.left + b.right) / 2, (b.top + b.bottom) / 2});
    });
  ShowMain();
  {
    const auto before = ManagerStacking();
    EXPECT_GT(Level(before, *Stack()), Level(before, *Main)) << "before the tour: " << Describe(before);
  }
  // The tour starts two seconds after the window shows; its balloons are answered by their OK.
  pf::ui::test::pump(4000);
  pf::ui::test::clearModalScripts();
  EXPECT_GE(balloons, 1);
  Settle();
  pf::ui::Form* stack = Stack();
  ASSERT_NE(stack, nullptr);
  const auto s = ManagerStacking();
  EXPECT_GT(Level(s, *stack), Level(s, *Main)) << Describe(s);
  // A click on the main window leaves the stack above it.
  RealClick(*Main, {Main->width() / 2, Main->height() / 2});
  Settle();
  const auto after = ManagerStacking();
  EXPECT_GT(Level(after, *stack), Level(after, *Main)) << Describe(after);
}

}  // namespace
