// The idle check with an injected clock, and the sliding-tile engine of the auto-close screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>

#include "mainwindow/AutoClose.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/datetime.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "wait_until.h"

using namespace kvz;
using pf::rtl::DateTime;

namespace {

constexpr double kSec = 1.0 / 86400.0;

struct IdleFixture : ::testing::Test {
  DateTime clock = pf::rtl::encodeDateTime(2026, 3, 1, 10, 0, 0, 0);
  int screens = 0;
  std::unique_ptr<TKalvMainWnd> w;
  std::function<void(TKalvMainWnd&)> oldRunner;
  void SetUp() override {
    AutoCloseClock() = [this] { return clock; };
    oldRunner = AutoCloseScreenRunner();
    AutoCloseScreenRunner() = [this](TKalvMainWnd&) {
      ++screens;
      EXPECT_TRUE(AutoCloseShowing);
    };
    AutoCloseStopMinutes = 0;
    AutoCloseWarnMinutes = 5;
    g_TestMode = false;
    g_NoAutoClose = false;
    g_AppClosing = false;
    w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  }
  void TearDown() override {
    AutoCloseClock() = [] { return pf::rtl::now(); };
    AutoCloseScreenRunner() = oldRunner;
    w.reset();
  }
  void IdleFor(double seconds) { g_LastAction = clock - seconds * kSec; }
};

}  // namespace

TEST_F(IdleFixture, MouseWorkAloneKeepsTheProgramAwake) {
  InstallLastActionWriter();
  w->setBounds(0, 0, 300, 200);
  w->show();
  IdleFor(400);
  pf::ui::test::moveMouse(*w, {50, 50});
  EXPECT_EQ(g_LastAction, clock);
  w->CheckIdle();
  EXPECT_EQ(screens, 0);
  IdleFor(400);
  pf::ui::test::click(*w, {60, 60});
  EXPECT_EQ(g_LastAction, clock);
  w->hide();
}

// The shown main window drives the idle check itself, once a second: the screen opens by the window's own clock
// after the limit passed, and a hidden window no longer checks.
TEST_F(IdleFixture, TheShownMainWindowDrivesTheIdleCheck) {
  w->setBounds(0, 0, 300, 200);
  w->show();
  ASSERT_NE(w->IdleTimer(), nullptr);
  IdleFor(301);
  ASSERT_TRUE(kvz::testing::WaitUntil("the idle screen opened by the window's own check", [&] { return screens > 0; }));
  EXPECT_EQ(screens, 1);
  w->hide();
  EXPECT_FALSE(w->IdleTimer()->enabled());
}

TEST_F(IdleFixture, ExactlyAtTheLimitNothingOneSecondMoreTheScreen) {
  IdleFor(300);
  w->CheckIdle();
  EXPECT_EQ(screens, 0);
  IdleFor(301);
  w->CheckIdle();
  EXPECT_EQ(screens, 1);
  EXPECT_FALSE(AutoCloseShowing);
}

TEST_F(IdleFixture, IdlenessOfMoreThanADayDoesNotWrap) {
  IdleFor(86400 + 5);
  w->CheckIdle();
  EXPECT_EQ(screens, 1);
  EXPECT_EQ(IdleSeconds(clock, clock - (86400 + 5) * kSec), 86405);
}

TEST_F(IdleFixture, SwitchedOffInTestModeOrWhenExpired) {
  IdleFor(10000);
  g_TestMode = true;
  w->CheckIdle();
  g_TestMode = false;
  g_NoAutoClose = true;
  w->CheckIdle();
  g_NoAutoClose = false;
  g_AppClosing = true;  // the program already expired
  w->CheckIdle();
  g_AppClosing = false;
  EXPECT_EQ(screens, 0);
}

TEST_F(IdleFixture, WarningRaisedAboveAConfiguredStop) {
  AutoCloseStopMinutes = 2;
  AutoCloseWarnMinutes = 1;
  IdleFor(170);
  w->CheckIdle();
  EXPECT_EQ(AutoCloseWarnMinutes, 3);
  EXPECT_EQ(AutoCloseLimitSeconds(), 180);
  EXPECT_EQ(screens, 0);
  IdleFor(181);
  w->CheckIdle();
  EXPECT_EQ(screens, 1);
}

TEST(AutoCloseTiles, MovesTakeTheTileSizeAndTheGapStaysOnTheGrid) {
  TAutoCloseTiles t(30, 20);
  EXPECT_EQ(t.TileAt(4, 4), -1);
  // The first move: the tile left of the gap slides right, one pixel per tick.
  const int id = t.TileAt(3, 4);
  const auto start = t.TilePos(id);
  auto always = [](int v) { return [v](int) { return v; }; };
  for (int k = 0; k < 30; ++k) t.Tick(always(1));  // "up" picks, not opposite to the previous one
  EXPECT_EQ(t.TilePos(id).x, start.x + 30);
  EXPECT_EQ(t.TileAt(3, 4), id);  // still in its cell: the completing tick follows
  t.Tick(always(1));
  EXPECT_EQ(t.TileAt(3, 4), -1);
  EXPECT_EQ(t.TileAt(4, 4), id);
  EXPECT_EQ(t.iC, 3);
  EXPECT_EQ(t.jC, 4);
  EXPECT_EQ(t.dj, -1);  // the next move goes up as picked
  // Random walk: the gap never leaves the grid, and exactly one cell is empty.
  std::mt19937 gen(7);
  auto rnd = [&gen](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  for (int k = 0; k < 20000; ++k) {
    t.Tick(rnd);
    ASSERT_GE(t.iC, 0);
    ASSERT_LE(t.iC, 10);
    ASSERT_GE(t.jC, 0);
    ASSERT_LE(t.jC, 10);
    ASSERT_GE(t.iC + t.di, 0);
    ASSERT_LE(t.iC + t.di, 10);
    ASSERT_GE(t.jC + t.dj, 0);
    ASSERT_LE(t.jC + t.dj, 10);
  }
  int empty = 0;
  std::set<int> ids;
  for (int i = 0; i < 11; ++i)
    for (int j = 0; j < 11; ++j) {
      if (t.TileAt(i, j) < 0) ++empty;
      else ids.insert(t.TileAt(i, j));
    }
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(ids.size(), 120u);
}

TEST(AutoCloseTiles, BouncesAtTheEdges) {
  TAutoCloseTiles t(2, 2);
  auto left = [](int) { return 0; };
  // Always "left": the gap walks to column 0 and then bounces to the right.
  for (int k = 0; k < 40; ++k) t.Tick(left);
  EXPECT_GE(t.iC, 0);
  EXPECT_TRUE(t.iC > 0 || t.di == 1);
}

TEST_F(IdleFixture, TheScreenExpiresTheProgramAtTheStopAndClosesOnActivity) {
  AutoCloseScreenRunner() = oldRunner;  // the real screen
  w->setBounds(0, 0, 550, 330);
  auto tick = [](pf::ui::Form& f) {
    for (int i = 0; i < f.componentCount(); ++i)
      if (auto* t = dynamic_cast<pf::ui::Timer*>(f.components(i))) pf::ui::test::fire(*t);
  };
  // Activity after the screen started closes it without expiring anything.
  AutoCloseStopMinutes = 0;
  AutoCloseWarnMinutes = 5;
  IdleFor(400);
  int labels = 0;
  pf::ui::test::onNextModal([&](pf::ui::Form& f) {
    EXPECT_EQ(f.width(), 550);
    EXPECT_EQ(f.height(), 330);
    for (int i = 0; i < f.componentCount(); ++i)
      if (auto* l = dynamic_cast<pf::ui::Label*>(f.components(i))) {
        ++labels;
        EXPECT_EQ(l->caption().find("Stop la"), std::string::npos);
      }
    tick(f);  // idle: the tiles move, the screen stays
    EXPECT_TRUE(f.visible());
    g_LastAction = clock + 5 * kSec;
    tick(f);
  });
  w->CheckIdle();
  EXPECT_EQ(labels, 9);
  EXPECT_FALSE(g_AppClosing);
  // An armed stop at the screen's own start: the next tick past it expires the program.
  AutoCloseStopMinutes = 3;
  AutoCloseWarnMinutes = 4;
  IdleFor(400);
  pf::ui::test::onNextModal([&](pf::ui::Form& f) {
    clock = clock + 3 * kSec;
    tick(f);
  });
  w->CheckIdle();
  EXPECT_TRUE(g_AppClosing);
  EXPECT_TRUE(g_AutoCloseFlag3);
  EXPECT_EQ(g_ExpireKind, 1);
  g_AppClosing = g_AutoCloseFlag2 = g_AutoCloseFlag3 = false;
  g_ExpireKind = 0;
}
