// The main window: title band geometry, hit codes, the press / release protocol, minimum size, child placement,
// the theme selector's restart flow, the Ctrl shortcuts and the pending change notices.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "forms/KalvActives.h"
#include "forms/KalvForms.h"
#include "mainwindow/KalvWindows.h"
#include "pf/os/folders.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/value.h"
#include "pf/ui/messages.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvHolder.h"
#include "services/KalvMultiLangDlg.h"
#include "tests/support/message_boxes.h"
#include "tests/support/test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

constexpr TColor kBand = 0x8A4507;
constexpr TColor kBackTop = 0xF0E0D0;
constexpr TColor kBackBottom = 0x806040;

void SetPreset(TKalvModuleKind k) {
  TDesignObj* p = DesignObjs[k];
  ASSERT_NE(p, nullptr);
  p->StartTabInactivColor = kBand;
  p->StartBkColor = kBackTop;
  p->EndBkColor = kBackBottom;
}

struct Wnd {
  std::unique_ptr<TKalvMainWnd> w;
  explicit Wnd(TKalvModuleKind k, bool show = false, int width = 1000, int height = 600) {
    SetPreset(k);
    w = std::make_unique<TKalvMainWnd>(nullptr, k);
    w->setBounds(0, 0, width, height);
    if (show) {
      w->show();
      ui::test::pump();
    }
  }
  ~Wnd() {
    if (w && w->visible()) w->hide();
    ui::test::pump();
  }
  int hit(Point p) { return static_cast<int>(w->perform(ui::WM_NCHITTEST, 0, ui::makeLParam(p.x, p.y))); }
  // One title-bar mouse message as the platform delivers it: the hit code and the client message.
  void mouse(int code, std::uint32_t msg) {
    w->perform(ui::WM_SETCURSOR, w->handle(), ui::makeLParam(code, static_cast<int>(msg)));
  }
};

Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Screens narrower than 1025 pixels take the small-screen widths and gaps.
bool SmallScreen() { return ui::screen().width() < 1025; }

}  // namespace

TEST(MainWndItems, RightAnchoredItemsFollowTheWindowsRightEdge) {
  Wnd x(mService);
  const Rect close = x.w->GetItemBoundRect(ibrExit);
  // Placed with the system frame margin 4: the close button ends 5 pixels from the right edge, 40 wide.
  EXPECT_EQ(close.left, 955);
  EXPECT_EQ(close.right, 995);
  EXPECT_EQ(x.w->GetItemBoundRect(ibrMax).right, 955);
  EXPECT_EQ(x.w->GetItemBoundRect(ibrMin).right, 925);
  EXPECT_EQ(x.w->GetItemBoundRect(ibrModul).right, 1000 - (75 + 32 + 10));
  EXPECT_EQ(x.w->FirmaCB()->Width(), (SmallScreen() ? 150 : 285) + 1);  // one more than the rectangle's width
  x.w->FirmaCB()->SetArrowWidth(99);         // fixed at construction
  EXPECT_EQ(x.w->FirmaCB()->ArrowWidth(), 28);
}

TEST(MainWndItems, BandAndMarginsAfterCreation) {
  Wnd x(mService);
  EXPECT_EQ(x.w->TitleBarHeight(), 46);
  EXPECT_EQ(x.w->MarginWidth(), 1);
  x.w->SetTitleBarHeight(80);
  EXPECT_EQ(x.w->TitleBarHeight(), 46);
  EXPECT_EQ(x.w->clientOrigin().y - x.w->top(), 47);
  EXPECT_EQ(x.w->clientWidth(), 998);
}

TEST(MainWndHitTest, CodesByKindAndActivation) {
  struct Case {
    TKalvModuleKind kind;
    bool shown;
    TItemBoundRect item;
    int expected;
  };
  const Case cases[] = {
      {mService, false, ibrExit, HTExit},       {mService, false, ibrMin, HTMin},
      {mService, false, ibrMax, HTMax},         {mService, true, ibrFirma, ui::HTCAPTION},
      {mService, true, ibrLuna, ui::HTCAPTION}, {mService, true, ibrModul, HTModul},
      {mService, false, ibrModul, ui::HTCAPTION}, {mDate, true, ibrFirma, HTFirma},
      {mDate, true, ibrLuna, HTLuna},           {mDate, true, ibrLunaPrev, HTLunaPrev},
      {mDate, true, ibrLunaNext, HTLunaNext},   {mDate, false, ibrFirma, ui::HTCAPTION},
      {mDocument, true, ibrMin, ui::HTCAPTION}, {mDocument, true, ibrExit, HTExit},
      {mListe, true, ibrMax, ui::HTCAPTION},    {mListe, true, ibrModul, HTModul},
  };
  for (const Case& c : cases) {
    Wnd x(c.kind, c.shown);
    if (c.shown) {
      ASSERT_TRUE(x.w->active());
    }
    EXPECT_EQ(x.hit(Centre(x.w->GetItemBoundRect(c.item))), c.expected)
        << "kind " << int(c.kind) << " item " << int(c.item) << " shown " << c.shown;
  }
}

TEST(MainWndHitTest, HotItemMarksOnlyItselfForPainting) {
  Wnd x(mService);
  x.hit(Centre(x.w->GetItemBoundRect(ibrExit)));
  EXPECT_TRUE(x.w->CloseBtn()->Active());
  EXPECT_EQ(x.w->WhatToNCPaint(), tpClose);
  x.hit(Centre(x.w->GetItemBoundRect(ibrTitleBar)));
  EXPECT_FALSE(x.w->CloseBtn()->Active());
}

TEST(MainWndHitTest, OutsideTheBandBottomRightEdgesOfASizeableWindow) {
  Wnd x(mService);
  x.w->setBorderStyle(ui::bsSizeable);
  EXPECT_EQ(x.hit({997, 597}), ui::HTBOTTOMRIGHT);
  EXPECT_EQ(x.hit({500, 597}), ui::HTBOTTOM);
  EXPECT_EQ(x.hit({997, 300}), ui::HTRIGHT);
}

TEST(MainWndClicks, PressOnAnItemReleaseOnAnotherRunsTheSecond) {
  Wnd x(mDate, true);
  std::vector<TComboType> got;
  x.w->OnClickCombo = [&](TKalvMainWnd* s, TComboType t) {
    EXPECT_EQ(s, x.w.get());
    got.push_back(t);
  };
  x.mouse(HTFirma, ui::WM_LBUTTONDOWN);
  x.mouse(HTLuna, ui::WM_LBUTTONUP);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], ctLuna);
  // A second release without a press does nothing.
  x.mouse(HTLuna, ui::WM_LBUTTONUP);
  EXPECT_EQ(got.size(), 1u);
}

TEST(MainWndClicks, PressOnTheCaptionThenReleaseOnCloseDoesNothing) {
  Wnd x(mService, true);
  x.mouse(ui::HTCAPTION, ui::WM_LBUTTONDOWN);
  x.mouse(HTExit, ui::WM_LBUTTONUP);
  ui::test::pump();
  EXPECT_TRUE(x.w->visible());
  x.mouse(HTExit, ui::WM_LBUTTONDOWN);
  x.mouse(HTExit, ui::WM_LBUTTONUP);
  ui::test::pump();
  EXPECT_FALSE(x.w->visible());
}

// Right after a box answered by Return, another window of the program is the active one: a single click on the
// main window's close button, which reads its presses only while active, closes it.
TEST(MainWndClicks, OneClickOnTheCloseButtonOfTheInactiveWindowAfterABoxClosesIt) {
  Wnd x(mService, true);
  std::unique_ptr<ui::Form> other(ui::Form::createNew(nullptr));
  other->setBounds(300, 300, 240, 120);
  other->show();
  ui::test::pump();
  kvz::testing::AnswerNextBox();
  EXPECT_EQ(ShowKalvMessage("Operatie terminata.", "", mtInformation, mbOKOnly, mbOK, 0), ui::mrOk);
  ui::test::clearModalScripts();
  ui::test::pump();
  ASSERT_FALSE(x.w->active());
  const Point close = Centre(x.w->GetItemBoundRect(ibrExit));  // on the screen
  const Point origin = x.w->clientOrigin();
  ui::test::click(*x.w, {close.x - origin.x, close.y - origin.y});
  ui::test::pump();
  EXPECT_FALSE(x.w->visible());
}

TEST(MainWndClicks, AClickArrivingWhileAnActionRunsIsIgnored) {
  Wnd x(mDate, true);
  int calls = 0;
  x.w->OnClickCombo = [&](TKalvMainWnd*, TComboType) {
    ++calls;
    x.mouse(HTModul, ui::WM_LBUTTONDOWN);
    x.mouse(HTModul, ui::WM_LBUTTONUP);
  };
  x.mouse(HTFirma, ui::WM_LBUTTONDOWN);
  x.mouse(HTFirma, ui::WM_LBUTTONUP);
  EXPECT_EQ(calls, 1);
}

TEST(MainWndClicks, MinimizeAndMaximizeButtons) {
  Wnd x(mService, true);
  x.mouse(HTMax, ui::WM_LBUTTONDOWN);
  x.mouse(HTMax, ui::WM_LBUTTONUP);
  EXPECT_EQ(x.w->windowState(), ui::wsMaximized);
  x.w->perform(ui::WM_NCLBUTTONDBLCLK, ui::HTCAPTION, 0);
  EXPECT_EQ(x.w->windowState(), ui::wsNormal);
  x.w->perform(ui::WM_NCLBUTTONDBLCLK, ui::HTCAPTION, 0);
  EXPECT_EQ(x.w->windowState(), ui::wsMaximized);
}

TEST(MainWndSize, MinimumTrackingSize) {
  Wnd x(mService);
  ui::MinMaxInfo mmi{};
  x.w->perform(ui::WM_GETMINMAXINFO, 0, reinterpret_cast<std::intptr_t>(&mmi));
  // 2 x margin + module switch's right-relative Right + gap 15 + minimize RelRight + minimize width.
  EXPECT_EQ(mmi.minTrackSize.x, 2 * 1 + (-117) + (SmallScreen() ? 10 : 15) + 75 + 32);
  EXPECT_EQ(mmi.minTrackSize.y, 2 * 1 + 46);
  EXPECT_EQ(mmi.maxPosition.x, 0);
  EXPECT_EQ(mmi.maxPosition.y, 0);
}

// ---- children -----------------------------------------------------------------------------------------------------

TEST(MainWndChildren, CascadeClampAndFallback) {
  Wnd x(mService);
  EXPECT_EQ(x.w->ChildCount(), 0);
  const Rect R = x.w->GetChildrenRect();
  EXPECT_EQ(R.bottom, x.w->clientHeight());  // no status bar
  auto* a = new TKalvTitleForm(x.w.get());
  a->setBounds(0, 0, 300, 200);
  auto* b = new TKalvTitleForm(x.w.get());
  b->setBounds(0, 0, 300, 200);
  x.w->AddChild(a);
  x.w->AddChild(b);
  EXPECT_EQ(a->left(), R.left);
  EXPECT_EQ(a->top(), R.top + 5);
  EXPECT_EQ(b->left(), R.left + 20);
  EXPECT_EQ(b->top(), R.top + 25);
  EXPECT_EQ(b->BufTop, b->top());
  // The same form again keeps one entry and its place.
  x.w->AddChild(a);
  EXPECT_EQ(x.w->ChildCount(), 2);
  EXPECT_EQ(a->left(), R.left);
  // Taller than the area: shortened to end at its bottom.
  auto* tall = new TKalvTitleForm(x.w.get());
  tall->setBounds(0, 0, 300, 5000);
  x.w->AddChild(tall);
  EXPECT_EQ(tall->top() + tall->height(), R.bottom);
  // Already below the bottom: height 100, moved up to end at the bottom.
  tall->setTop(R.bottom + 50);
  x.w->AddChild(tall);
  EXPECT_EQ(tall->height(), 100);
  EXPECT_EQ(tall->top(), R.bottom - 100);
  EXPECT_EQ(x.w->GetChild(5), nullptr);
  EXPECT_EQ(x.w->GetChild(-1), nullptr);
}

TEST(MainWndChildren, OffScreenChildComesBackByOneScreenWidth) {
  Wnd x(mService);
  const int sw = ui::screen().width();
  auto* a = new TKalvTitleForm(x.w.get());
  a->setBounds(0, 0, 100, 100);
  x.w->AddChild(a);
  a->setLeft(-50);
  x.w->AddChild(a);
  EXPECT_EQ(a->left(), -50 + sw);
  x.w->setLeft(-10);  // the main window itself is left of the screen: the child moves towards it
  a->setLeft(sw + 30);
  x.w->AddChild(a);
  EXPECT_EQ(a->left(), 30);
}

TEST(MainWndChildren, CloseAllChildrenEmptiesTheListEvenWhenAChildRefuses) {
  Wnd x(mService);
  auto* a = new TKalvTitleForm(x.w.get());
  int asked = 0;
  a->onCloseQuery = [&](pf::rtl::Component*, bool& can) {
    ++asked;
    can = false;
  };
  auto* b = new TKalvTitleForm(x.w.get());
  x.w->AddChild(a);
  x.w->AddChild(b);
  x.w->CloseAllChildren();
  EXPECT_EQ(asked, 2);  // the first form is asked N times
  EXPECT_EQ(x.w->ChildCount(), 0);
}

// ---- theme selector -------------------------------------------------------------------------------------------------

struct ThemeFixture : ::testing::Test {
  int asks = 0;
  int answer = ui::mrNo;
  bool saveOk = true;
  std::vector<int> saved;
  std::uint8_t oldMode = ThemeMode;
  void SetUp() override {
    ThemeMode = 0;
    g_RestartRequested = g_RestartPending = false;
    auto& env = MainWndEnvironment();
    env.AskRestart = [this](const std::string& q) {
      ++asks;
      EXPECT_EQ(q, "Trebuie restartata aplicatia pentru aplicarea temei. Vrei sa o restartezi acum?");
      return answer;
    };
    env.SaveThemeMode = [this](std::uint8_t m) {
      saved.push_back(m);
      return saveOk;
    };
    env.RunStartTour = [](TKalvMainWnd&) {};
  }
  void TearDown() override {
    MainWndEnvironment() = TMainWndEnvironment{};
    ThemeMode = oldMode;
    g_RestartRequested = g_RestartPending = false;
    ui::application().setMainForm(nullptr);
    ui::test::clearTerminated();  // closing the main form ended the application's loop
  }
  void Click(TKalvRadioButton* rb) {
    rb->SetChecked(true);
    rb->onClick(rb);
    ui::test::pump();
  }
};

TEST_F(ThemeFixture, SelectorOnlyOnTheMainFormWithoutATabControl) {
  Wnd other(mService, true);
  EXPECT_EQ(other.w->findComponent("pGroupTheme"), nullptr);
  SetPreset(mService);
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  w->setBounds(0, 0, 1000, 600);
  ui::application().setMainForm(w.get());
  w->show();
  ui::test::pump();
  auto* panel = dynamic_cast<ui::Control*>(w->findComponent("pGroupTheme"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->top(), 4);
  EXPECT_EQ(panel->left(), w->clientWidth() - 185 - 8);
  EXPECT_EQ(panel->width(), 185);
  ASSERT_NE(w->ThemeRadio(2), nullptr);
  EXPECT_EQ(w->ThemeRadio(2)->caption(), "Dark");
  EXPECT_TRUE(w->ThemeRadio(0)->Checked());
  auto bmp = ui::test::renderToBitmap(*w);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/service_main_form.png");
  w->hide();
  ui::test::pump();
}

TEST_F(ThemeFixture, CurrentModeAsksNothingNoRestoresYesRestarts) {
  SetPreset(mService);
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  w->setBounds(0, 0, 1000, 600);
  ui::application().setMainForm(w.get());
  w->show();
  ui::test::pump();
  Click(w->ThemeRadio(0));
  EXPECT_EQ(asks, 0);

  answer = ui::mrNo;
  Click(w->ThemeRadio(2));
  EXPECT_EQ(asks, 1);
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(w->ThemeRadio(0)->Checked());
  EXPECT_FALSE(w->ThemeRadio(2)->Checked());

  // A failed store: no restart, the old mode checked again.
  answer = ui::mrYes;
  saveOk = false;
  Click(w->ThemeRadio(1));
  EXPECT_EQ(saved, std::vector<int>{1});
  EXPECT_FALSE(g_RestartRequested);
  EXPECT_TRUE(w->ThemeRadio(0)->Checked());
  EXPECT_TRUE(w->visible());

  saveOk = true;
  Click(w->ThemeRadio(2));
  EXPECT_EQ(saved.back(), 2);
  EXPECT_TRUE(g_RestartRequested);
  EXPECT_TRUE(g_RestartPending);
  EXPECT_FALSE(w->visible());
}

TEST_F(ThemeFixture, TourTimerWaitsAndStopsInTestMode) {
  int tours = 0;
  MainWndEnvironment().RunStartTour = [&](TKalvMainWnd&) { ++tours; };
  SetPreset(mService);
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  w->setBounds(0, 0, 1000, 600);
  ui::application().setMainForm(w.get());
  w->show();
  ui::test::pump();
  ASSERT_NE(w->TourTimer(), nullptr);
  EXPECT_EQ(w->TourTimer()->interval(), 2000);
  g_TestMode = true;
  ui::test::fire(*w->TourTimer());
  EXPECT_FALSE(w->TourTimer()->enabled());
  EXPECT_EQ(tours, 0);
  g_TestMode = false;
  w->setFocus();
  ui::test::pump();
  ASSERT_EQ(ui::screen().activeCustomForm(), w.get());
  w->TourTimer()->setEnabled(true);
  ui::test::fire(*w->TourTimer());
  // The tour starts only while the application is active; otherwise the timer keeps ticking.
  const bool appActive = ui::application().active();
  EXPECT_EQ(tours, appActive ? 1 : 0);
  EXPECT_EQ(w->TourTimer()->enabled(), !appActive);
  w->hide();
  ui::test::pump();
}

// ---- shortcuts ------------------------------------------------------------------------------------------------------

TEST(MainWndShortcuts, OncePerPressOnlyWithCtrlAndNoChildren) {
  SetPreset(mDate);
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mDate);
  w->setBounds(0, 0, 1000, 600);
  ui::application().setMainForm(w.get());
  w->show();
  ui::test::pump();
  std::vector<TComboType> got;
  w->OnClickCombo = [&](TKalvMainWnd*, TComboType t) { got.push_back(t); };
  // The selector's command needs its hot state, set by the hit test.
  const Rect f = w->GetItemBoundRect(ibrFirma);
  w->perform(ui::WM_NCHITTEST, 0, ui::makeLParam((f.left + f.right) / 2, (f.top + f.bottom) / 2));
  ASSERT_TRUE(w->FirmaCB()->Active());

  EXPECT_TRUE(MainWndShortcutFilter('F', ui::ssCtrl, true, false));
  EXPECT_FALSE(MainWndShortcutFilter('F', ui::ssCtrl, true, false));  // auto-repeat
  EXPECT_FALSE(MainWndShortcutFilter('F', ui::ssCtrl, false, false)); // release
  EXPECT_EQ(got.size(), 1u);
  EXPECT_FALSE(MainWndShortcutFilter('F', 0, true, false));  // no Ctrl
  EXPECT_TRUE(MainWndShortcutFilter('F', ui::ssCtrl, true, false));
  MainWndShortcutFilter('F', ui::ssCtrl, false, false);
  EXPECT_EQ(got.size(), 2u);

  // Through the application's key path as well, pressed where the focus is.
  ui::WinControl* focus = w->activeControl();
  ui::test::key(focus ? *focus : *w, 'F', ui::ssCtrl);
  EXPECT_EQ(got.size(), 3u);

  auto* child = new TKalvTitleForm(w.get());
  w->AddChild(child);
  EXPECT_FALSE(MainWndShortcutFilter('F', ui::ssCtrl, true, false));
  EXPECT_EQ(got.size(), 3u);
  w->RemoveChild(child);
  w->hide();
  ui::test::pump();
  ui::application().setMainForm(nullptr);
}

// ---- change notices -------------------------------------------------------------------------------------------------

TEST(MainWndNotices, BlockTextQuotesDoubled) {
  std::vector<std::vector<std::string>> recs = {{"ION", "T1", "F1", "a", "b", "x"},
                                                {"ANA", "T2", "F2", "o'ld", "n", "e"}};
  EXPECT_EQ(TKalvMainWnd::BuildChangeNoticeBlock(recs),
            "BEGIN\r"
            "Insert into Pass_MODIF (datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,explic)\r"
            "Values (SysDate, ANA,-1,'T2','F2','o''ld','n','e');\r"
            "Insert into Pass_MODIF (datamodif,persmodif,codmaster,tablename,fieldname,oldvalue,newvalue,explic)\r"
            "Values (SysDate, ION,-1,'T1','F1','a','b','x');\r"
            "Commit; END;");
}

namespace {

// Mesaje on a file system of its own: root mounts a 64 KiB tmpfs there, which Fill() fills to its last block.
class SmallMesajeDisk {
public:
  explicit SmallMesajeDisk(const std::filesystem::path& Folder) : dir_(Folder / "Mesaje") {
    std::filesystem::create_directories(dir_);
    mounted_ = ::mount("kvz-notices", dir_.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  ~SmallMesajeDisk() {
    if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  void Fill() const {
    std::ofstream fill((dir_ / "fill").string(), std::ios::binary);
    const std::string block(4096, 'x');
    for (int i = 0; i < 64 && fill.write(block.data(), block.size()); ++i) fill.flush();
  }
  void Empty() const { std::filesystem::remove(dir_ / "fill"); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path dir_;
  bool mounted_ = false;
};

std::string FileText(const std::filesystem::path& P) {
  std::ifstream in(P, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A main window runs the program's main loop; the user closes it with the close button of its title band (once
// Ready has returned, when given), and the program's end destroys it.
void RunMainWindowClosedByClick(const std::function<void()>& Ready = {}) {
  auto* w = new TKalvMainWnd(nullptr, mService);
  w->setBounds(0, 0, 1000, 600);
  ui::Application& app = ui::application();
  app.setMainForm(w);
  ui::Timer once(nullptr);
  once.setInterval(50);
  once.onTimer = [&](pf::rtl::Component*) {
    if (!w->visible()) return;
    once.setEnabled(false);
    const Rect r = w->GetItemBoundRect(ibrExit);
    const ui::Point origin = w->clientToScreen({0, 0});
    const ui::Point p = {(r.left + r.right) / 2 - (origin.x - w->left()), (r.top + r.bottom) / 2 - (origin.y - w->top())};
    ui::test::click(*w, {5, w->clientHeight() - 5});
    ui::test::pump();
    ui::test::moveMouse(*w, p);
    ui::test::pump();
    if (Ready) Ready();
    ui::test::click(*w, p);
    ui::test::pump();
    // A first click right after the activation is not always taken by the band; the user clicks again.
    if (!app.terminated()) {
      ui::test::click(*w, p);
      ui::test::pump();
    }
    if (!app.terminated()) {
      ADD_FAILURE() << "the close button did not end the main loop";
      app.terminate();
    }
  };
  once.setEnabled(true);
  app.run();
  delete w;
  ui::test::clearTerminated();
  app.setMainForm(nullptr);
  ui::test::pump();
}

// The two programs of the notices test: where they write, who each is and how many notices each holds, and the
// files by which each says it is ready and both are told to close.
constexpr const char* kNoticesDirVar = "KVZ_TEST_NOTICES_DIR";
constexpr const char* kNoticesWhoVar = "KVZ_TEST_NOTICES_WHO";
constexpr int kNoticesEach = 40;

std::vector<std::vector<std::string>> NoticesOf(const std::string& Who) {
  std::vector<std::vector<std::string>> records;
  for (int i = 0; i < kNoticesEach; ++i)
    records.push_back({"ADMIN", "CLIENTI", "NUME", "vechi", "nou", Who + "-" + std::to_string(i)});
  return records;
}

bool WaitForFile(const std::filesystem::path& P) {
  for (int waited = 0; waited < 120000; ++waited) {
    if (std::filesystem::exists(P)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// This test program once more, running the one test named, with Env added; its output goes to Out.
pid_t StartThisProgram(const std::string& Test, const std::vector<std::string>& Env, const std::string& Out) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string filter = "--gtest_filter=" + Test;
  std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()),
                             const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
  std::vector<std::string> env(Env);
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, Out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, self.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  return spawned == 0 ? child : -1;
}

// The child's exit status once it ended; it is killed when it does not end in time.
int WaitForProgram(pid_t Child) {
  int status = 0;
  for (int waited = 0; waited < 2400; ++waited) {
    if (::waitpid(Child, &status, WNOHANG) == Child) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(Child, SIGKILL);
  ::waitpid(Child, &status, 0);
  return -1;
}

}  // namespace

// One of the two programs of the test below: its own pending notices, its main window closed by its close button at
// the moment the other program closes its own.
TEST(MainWndNotices, DISABLED_OneOfTwoProgramsClosingAtOnce) {
  const char* dir = std::getenv(kNoticesDirVar);
  const char* who = std::getenv(kNoticesWhoVar);
  ASSERT_TRUE(dir && who);
  const std::filesystem::path folder(dir);
  std::vector<std::vector<std::string>> pending = NoticesOf(who);
  pf::os::setDataDir(folder.string() + "/");
  MainWndEnvironment().PendingChangeNotices = [&pending] { return &pending; };
  RunMainWindowClosedByClick([&] {
    std::ofstream(folder / (std::string("ready-") + who)) << "1";
    ASSERT_TRUE(WaitForFile(folder / "go"));
  });
  EXPECT_TRUE(pending.empty());
  MainWndEnvironment().PendingChangeNotices = nullptr;
}

// Pending change notices, the main window closed by its close button. In a folder without Mesaje the close makes it,
// and the log in it, for this user alone (0700 and 0600 whatever the umask lets through). Over an existing log: on a
// full disk the log stays byte for byte and the failure is told (no one can see a box past the main loop: the error
// output and the trace name the log) while the notices are kept; with room, the log is the old text and one whole
// block more, in the mode it had.
TEST(MainWndNotices, AtTheCloseTheLogIsWrittenWholeOrLeftAsItWasAndAFailureIsTold) {
  namespace fs = std::filesystem;
  // Scratch in the entry's own temporary folder: another run of the same build tree has its own.
  const fs::path dir = fs::path(kvz::testing::scratchDir("notices")) / "notices-close";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const SmallMesajeDisk disk(dir);
  ASSERT_TRUE(disk.Mounted()) << "mounting a tmpfs needs root";
  const fs::path log = dir / "Mesaje" / "NotifyModifTable.txt";
  const std::string old = "BEGIN\rInsert into Pass_MODIF (datamodif) Values (SysDate);\rCommit; END;\r\n";
  { std::ofstream(log, std::ios::binary) << old; }
  fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::vector<std::string>> pending = {{"ADMIN", "CLIENTI", "NUME", "A", "B'", "corectie"}};
  std::vector<std::vector<std::string>> copy = pending;
  const std::string block = TKalvMainWnd::BuildChangeNoticeBlock(copy);
  {
    const fs::path fresh = dir.parent_path() / "notices-fresh";
    fs::remove_all(fresh);
    fs::create_directories(fresh);
    pf::os::setDataDir(fresh.string() + "/");
    std::vector<std::vector<std::string>> first = pending;
    MainWndEnvironment().PendingChangeNotices = [&first] { return &first; };
    const mode_t mask = ::umask(0);
    RunMainWindowClosedByClick();
    ::umask(mask);
    const fs::path made = fresh / "Mesaje" / "NotifyModifTable.txt";
    EXPECT_EQ(FileText(made), block + "\r\n");
    EXPECT_EQ(fs::status(fresh / "Mesaje").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(first.empty());
    fs::remove_all(fresh);
  }
  pf::os::setDataDir(dir.string() + "/");
  MainWndEnvironment().PendingChangeNotices = [&pending] { return &pending; };
  std::vector<std::string> traced;
  g_TraceListener = std::make_unique<TKalvTraceListener>();
  g_TraceListener->OnTraceMessage = [&](const std::string& L) { traced.push_back(L); };

  disk.Fill();
  RunMainWindowClosedByClick();
  EXPECT_EQ(FileText(log), old);
  EXPECT_EQ(disk.Names(), (std::vector<std::string>{"NotifyModifTable.txt", "fill"}));
  EXPECT_EQ(pending.size(), 1u);
  const auto told = std::find_if(traced.begin(), traced.end(), [&](const std::string& L) {
    return L.rfind("Nesalvat " + log.string() + ": ", 0) == 0;
  });
  EXPECT_NE(told, traced.end()) << ::testing::PrintToString(traced);

  disk.Empty();
  traced.clear();
  RunMainWindowClosedByClick();
  EXPECT_EQ(FileText(log), old + block + "\r\n");
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(pending.empty());
  EXPECT_TRUE(traced.empty()) << ::testing::PrintToString(traced);

  // Two programs of the user, each with notices of its own, closed at the same moment, round after round over a
  // log that grows: every block of each is in the log once and whole, and the log keeps its mode.
  {
    const fs::path two = dir.parent_path() / "notices-two";
    fs::remove_all(two);
    fs::create_directories(two / "Mesaje");
    fs::permissions(two / "Mesaje", fs::perms::owner_all);
    const fs::path twoLog = two / "Mesaje" / "NotifyModifTable.txt";
    std::string before;
    for (int i = 0; i < 20000; ++i) before += old;  // a log of years: reading and writing it takes a while
    { std::ofstream(twoLog, std::ios::binary) << before; }
    fs::permissions(twoLog, fs::perms::owner_read | fs::perms::owner_write);
    constexpr int kRounds = 6;
    std::vector<std::pair<std::string, std::string>> expected;  // each program's block, by the program's name
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      std::vector<pid_t> children;
      for (const char* who : {"A", "B"}) {
        const std::string name = who + std::to_string(round);
        auto records = NoticesOf(name);
        expected.emplace_back(name, TKalvMainWnd::BuildChangeNoticeBlock(records));
        children.push_back(StartThisProgram("MainWndNotices.DISABLED_OneOfTwoProgramsClosingAtOnce",
                                            {std::string(kNoticesDirVar) + "=" + two.string(),
                                             std::string(kNoticesWhoVar) + "=" + name},
                                            (two / (name + ".out")).string()));
        ASSERT_GT(children.back(), 0);
      }
      for (const char* who : {"A", "B"})
        EXPECT_TRUE(WaitForFile(two / ("ready-" + std::string(who) + std::to_string(round)))) << who;
      { std::ofstream(two / "go") << "1"; }
      for (std::size_t i = 0; i < children.size(); ++i) {
        const int status = WaitForProgram(children[i]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "program " << i << " (status " << status << ")\n"
            << FileText(two / (std::string(i == 0 ? "A" : "B") + std::to_string(round) + ".out"));
      }
      fs::remove(two / "go");
    }
    const std::string text = FileText(twoLog);
    ASSERT_EQ(text.rfind(before, 0), 0u) << "the old log is no longer whole at its start";
    std::vector<std::string> found;
    for (std::size_t at = before.size(); at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << "a block cut off at the end of the log";
      found.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    EXPECT_EQ(found.size(), 2u * kRounds);
    for (const auto& [name, block] : expected)
      EXPECT_EQ(std::count(found.begin(), found.end(), block), 1) << "the block of program " << name;
    EXPECT_EQ(fs::status(twoLog).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(two);
  }

  // A Mesaje someone else left as a link: nothing is written where it points, the notices are kept and it is told.
  const fs::path linkedRun = dir.parent_path() / "notices-linked";
  const fs::path elsewhere = dir.parent_path() / "notices-elsewhere";
  fs::remove_all(linkedRun);
  fs::remove_all(elsewhere);
  fs::create_directories(linkedRun);
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, linkedRun / "Mesaje");
  pf::os::setDataDir(linkedRun.string() + "/");
  pending = {{"ADMIN", "CLIENTI", "NUME", "A", "B", "legatura"}};
  traced.clear();
  RunMainWindowClosedByClick();
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_EQ(pending.size(), 1u);
  const std::string linkedLog = (linkedRun / "Mesaje" / "NotifyModifTable.txt").string();
  EXPECT_NE(std::find_if(traced.begin(), traced.end(),
                         [&](const std::string& L) { return L.rfind("Nesalvat " + linkedLog + ": ", 0) == 0; }),
            traced.end())
      << ::testing::PrintToString(traced);
  fs::remove_all(linkedRun);
  fs::remove_all(elsewhere);

  g_TraceListener.reset();
  MainWndEnvironment().PendingChangeNotices = nullptr;
  pf::os::setDataDir("");
}

// ---- rendering ------------------------------------------------------------------------------------------------------

TEST(MainWndRender, ServiceWindowBandFrameAndGradient) {
  Wnd x(mService, true, 900, 500);
  auto bmp = ui::test::renderToBitmap(*x.w);
  ASSERT_TRUE(bmp);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/service_window.png");
  EXPECT_EQ(ui::test::pixel(*bmp, 0, 0), 0x000000);      // one-pixel black frame
  EXPECT_EQ(ui::test::pixel(*bmp, 899, 499), 0x000000);
  EXPECT_EQ(ui::test::pixel(*bmp, 300, 20), kBand);      // band background (no selectors for mService)
  EXPECT_EQ(ui::test::pixel(*bmp, 300, 47), kBackTop);   // first client row
  const TColor last = ui::test::pixel(*bmp, 300, 498);
  EXPECT_NEAR(double(last & 0xFF), double(kBackBottom & 0xFF), 2.0);
}

TEST(MainWndEnable, ButtonsDisabledWithTheWindowAndRestored) {
  Wnd x(mService);
  auto* a = new ui::Button(x.w.get());
  a->setParent(x.w.get());
  auto* b = new ui::Button(x.w.get());
  b->setParent(x.w.get());
  b->setEnabled(false);
  x.w->Botoane()->Add(a, true);
  x.w->Botoane()->Add(b, false);
  x.w->perform(ui::WM_ENABLE, 0, 0);
  EXPECT_FALSE(a->enabled());
  EXPECT_FALSE(b->enabled());
  x.w->perform(ui::WM_ENABLE, 1, 0);
  EXPECT_TRUE(a->enabled());
  EXPECT_FALSE(b->enabled());  // it was disabled before: it stays so
}

TEST(MainWndRegistry, PublishedKindAndIgnoredBandSizes) {
  RegisterKalvMainWnd();
  const auto* info = &pf::rtl::findClass("TKalvMainWnd");
  Wnd x(mDate);
  const auto* kind = info->findProp("Kind");
  ASSERT_NE(kind, nullptr);
  kind->set(*x.w, pf::rtl::Value(3));
  EXPECT_EQ(x.w->Kind(), mService);
  info->findProp("TitleBarHeight")->set(*x.w, pf::rtl::Value(80));
  EXPECT_EQ(x.w->TitleBarHeight(), 46);
}

// ---- title-bar items, logo, messages ---------------------------------------------------------------------------------

namespace {
// Colours of a picture other than the two given: the shades an anti-aliased edge leaves.
int Blends(ui::Bitmap& b, TColor back, TColor ink) {
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const TColor c = b.canvas().pixel(x, y);
      if (c != back && c != ink) ++n;
    }
  return n;
}
}  // namespace

TEST(MainWndItems, GlyphsAndChevronsAreAntiAliased) {
  struct Case {
    const char* what;
    int kind;
    bool hot;
  };
  for (const Case& k : {Case{"close", 1, false}, Case{"maximize", 2, false}, Case{"minimize", 3, false}}) {
    ui::Bitmap b(40, 26);
    DrawSysGlyph(b.canvas(), Rect(0, 0, 40, 26), k.kind, k.hot, kBand, 0xFFFFFF);
    EXPECT_GT(Blends(b, kBand, 0xFFFFFF), 0) << k.what;
    EXPECT_EQ(b.canvas().pixel(0, 0), kBand) << k.what;
  }
  for (int dir : {1, 2, 3}) {
    ui::Bitmap b(28, 20);
    DrawTitleChevron(b.canvas(), Rect(0, 0, 28, 20), kBand, 0xFFFFFF, dir);
    EXPECT_GT(Blends(b, kBand, 0xFFFFFF), 0) << dir;
  }
  // The hot close button: a red plate with rounded, blended corners and a white cross.
  ui::Bitmap hot(40, 26);
  DrawSysGlyph(hot.canvas(), Rect(0, 0, 40, 26), 1, true, kBand, 0xFFFFFF);
  EXPECT_EQ(hot.canvas().pixel(8, 13), 0x1C2BC4);
  EXPECT_EQ(hot.canvas().pixel(0, 13), kBand);
  EXPECT_NE(hot.canvas().pixel(2, 1), 0x1C2BC4);  // the plate's corner is rounded
}

TEST(MainWndItems, TheBandShowsItsLogoPictures) {
  for (const char* n : {"SiglaBlack100L", "SiglaBlack100R", "SiglaBlack100M", "SiglaWhite20L", "SiglaWhite60R"}) {
    TKalvImage* img = ImageSource->GetGrafSource()->FindImage(n);
    ASSERT_NE(img, nullptr) << n;
    EXPECT_FALSE(img->Picture.empty()) << n;
  }
  Wnd x(mDate, true);
  EXPECT_GT(x.w->LeftLogoWidth(), 0);
  auto bmp = ui::test::renderToBitmap(*x.w);
  ASSERT_TRUE(bmp);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/date_window.png");
  // The logo's plate sits in the band's left part, in another colour than the band.
  int marked = 0;
  for (int y = 10; y < 40; ++y)
    for (int x0 = 16; x0 < 44; ++x0)
      if (ui::test::pixel(*bmp, x0, y) != kBand) ++marked;
  EXPECT_GT(marked, 200);
  // The company selector starts after the logo.
  EXPECT_GE(x.w->FirmaCB()->Rect().left, x.w->LeftLogoWidth());
}

TEST(MainWndMessages, NegativeTopMaximizesTheWindow) {
  Wnd x(mService, true, 900, 500);
  x.w->setBounds(50, -30, 900, 500);
  ui::test::pump();
  EXPECT_EQ(x.w->windowState(), ui::wsMaximized);
}

namespace {
struct LookTree : TMainWndMenuTree {
  int looks = 0;
  ui::Control* PMenuTree() override { return nullptr; }
  void SaveTree(int, bool) override {}
  void LoadTree(int, bool) override {}
  void HookTreeHolder(TKalvMainWnd&) override {}
  void Unhook() override {}
  void ApplyColors(TColor) override {}
  void ApplyModernLook() override { ++looks; }
};
}  // namespace

TEST(MainWndMessages, LookRefreshReachesTabControlsAndTree) {
  Wnd x(mService, true, 900, 500);
  std::vector<pf::rtl::Component*> sized;
  MainWndEnvironment().ApplyModernSize = [&](pf::rtl::Component* c) { sized.push_back(c); };
  LookTree tree;
  x.w->MenuTreeHolder = &tree;
  auto* tabs = new ui::Panel(x.w.get());
  tabs->setParent(x.w.get());
  x.w->perform(WM_KALV_REFRESHLOOK, 0, 0);
  EXPECT_EQ(tree.looks, 1);
  EXPECT_NE(std::find(sized.begin(), sized.end(), tabs), sized.end());
  EXPECT_EQ(x.w->WhatToNCPaint(), tpAll);
  x.w->MenuTreeHolder = nullptr;
  MainWndEnvironment().ApplyModernSize = nullptr;
}

TEST(MainWndMessages, ClientBackgroundRowsAsPainted) {
  Wnd x(mService, true, 900, 500);
  auto bmp = ui::test::renderToBitmap(*x.w);
  ASSERT_TRUE(bmp);
  const Rect client = x.w->clientRect();
  const int top = x.w->ncMargins().top;
  for (int y : {0, 1, 57, 200, client.bottom - 1})
    EXPECT_EQ(ParentBackgroundAt(x.w.get(), y), ui::test::pixel(*bmp, 300, top + y)) << y;
  EXPECT_EQ(ParentBackgroundAt(x.w.get(), -40), ParentBackgroundAt(x.w.get(), 0));  // clamped
}

TEST(MainWndShortcuts, AShortcutStillReachesTheFocusedControl) {
  SetPreset(mDate);
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mDate);
  w->setBounds(0, 0, 1000, 600);
  ui::application().setMainForm(w.get());
  auto* edit = new ui::Edit(w.get());
  edit->setParent(w.get());
  edit->setBounds(100, 100, 200, 24);
  w->show();
  ui::test::pump();
  edit->setFocus();
  std::vector<TComboType> got;
  w->OnClickCombo = [&](TKalvMainWnd*, TComboType t) { got.push_back(t); };
  const Rect f = w->GetItemBoundRect(ibrFirma);
  w->perform(ui::WM_NCHITTEST, 0, ui::makeLParam((f.left + f.right) / 2, (f.top + f.bottom) / 2));
  ui::test::keyUp(*edit, 'F', ui::ssCtrl);  // no letter left held by an earlier press
  std::vector<int> keys;
  edit->onKeyDown = [&](pf::rtl::Component*, int& key, ui::ShiftState) { keys.push_back(key); };
  ui::test::key(*edit, 'F', ui::ssCtrl);
  EXPECT_EQ(got, (std::vector<TComboType>{ctFirma}));
  EXPECT_EQ(keys, (std::vector<int>{'F'}));
  w->hide();
  ui::application().setMainForm(nullptr);
  ui::test::pump();
}
