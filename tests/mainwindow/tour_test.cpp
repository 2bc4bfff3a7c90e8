// The guided tour: the seen rule, text formatting, balloon placement, the soft shadow and the border flash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "mainwindow/KalvTourGuide.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "tests/support/test_output.h"

using namespace kvz;
namespace fs = std::filesystem;
using pf::rtl::Rect;

namespace {
struct EnvGuard {
  ~EnvGuard() {
    unsetenv("APPDATA");
    unsetenv("KVZ_TUR");
  }
};
}  // namespace

// The record of seen steps lies in the user's configuration folder (the entry's own, tests/support/run-test), or in
// the settings folder APPDATA names where it is set.
TEST(TourSeen, RuleTable) {
  EnvGuard g;
  unsetenv("APPDATA");
  unsetenv("KVZ_TUR");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  ASSERT_NE(config, nullptr) << "run through tests/support/run-test";
  EXPECT_EQ(TourIniPath(), std::string(config) + "/Kalvorbin/KalvTur.ini");
  fs::remove(TourIniPath());
  EXPECT_FALSE(TourStepSeen("A"));
  MarkTourStepSeen("A");
  EXPECT_TRUE(TourStepSeen("A"));
  setenv("KVZ_TUR", "1", 1);
  EXPECT_FALSE(TourStepSeen("A"));  // forced
  unsetenv("KVZ_TUR");
  const fs::path dir = fs::temp_directory_path() / "appdata";
  fs::remove_all(dir);
  setenv("APPDATA", dir.c_str(), 1);
  EXPECT_EQ(TourIniPath(), dir.string() + "/Kalvorbin/KalvTur.ini");
  EXPECT_FALSE(TourStepSeen("A"));  // no file yet
  MarkTourStepSeen("A");
  EXPECT_TRUE(TourStepSeen("A"));
  EXPECT_FALSE(TourStepSeen("B"));
  {
    std::ofstream(TourIniPath(), std::ios::app) << "B=\n";
  }
  EXPECT_FALSE(TourStepSeen("B"));  // an empty value is not seen
  setenv("KVZ_TUR", "1", 1);
  MarkTourStepSeen("C");  // forced: nothing recorded
  unsetenv("KVZ_TUR");
  EXPECT_FALSE(TourStepSeen("C"));
  unsetenv("APPDATA");
  fs::remove(TourIniPath());
}

TEST(TourText, BulletsAndLineBreaks) {
  EXPECT_EQ(FormatTourText("a##b"), "a\r\n\r\nb");
  EXPECT_EQ(FormatTourText("x:#* Light#* Dark"), "x:\r\n  \xE2\x80\xA2 Light\r\n  \xE2\x80\xA2 Dark");
  EXPECT_EQ(FormatTourText("plain"), "plain");
}

TEST(TourPlacement, BelowAboveFallbackAndEdges) {
  const Rect WA{0, 0, 1280, 1000};
  const int H = 200;
  // Room below.
  auto p = PlaceTourBalloon({600, 100, 700, 130}, WA, H);
  EXPECT_TRUE(p.Below);
  EXPECT_EQ(p.Anchor, 134);
  EXPECT_EQ(p.BodyTop, 148);
  EXPECT_EQ(p.BodyLeft, 650 - 222);
  EXPECT_EQ(p.FormBounds.top, 148 - 18);
  EXPECT_EQ(p.FormBounds.height(), 18 + H + 14);
  EXPECT_EQ(p.FormBounds.width(), 444 + 28);
  EXPECT_EQ(p.Xb, 222);
  // Near the bottom: above.
  p = PlaceTourBalloon({600, 900, 700, 930}, WA, H);
  EXPECT_FALSE(p.Below);
  EXPECT_EQ(p.Anchor, 896);
  EXPECT_EQ(p.BodyTop, 896 - 14 - H);
  EXPECT_EQ(p.SpaceAbove, 14);
  // No room either way: below anyway.
  p = PlaceTourBalloon({600, 150, 700, 900}, {0, 0, 1280, 1000}, 300);
  EXPECT_TRUE(p.Below);
  // Right edge: the body stays 14 pixels inside; the tail's tip and base clamp.
  p = PlaceTourBalloon({1270, 100, 1278, 110}, WA, H);
  EXPECT_EQ(p.BodyLeft, 1280 - 14 - 444);
  EXPECT_EQ(p.Xt, 444 - 12);
  EXPECT_EQ(p.Xb, 444 - 27);
  // Left edge.
  p = PlaceTourBalloon({0, 100, 4, 110}, WA, H);
  EXPECT_EQ(p.BodyLeft, 14);
  EXPECT_EQ(p.Xt, 12);
  EXPECT_EQ(p.Xb, 27);
}

TEST(TourShadow, FalloffAroundTheRoundedRectangle) {
  pf::ui::Bitmap bmp(100, 100);
  auto& c = bmp.canvas();
  c.brush().setColor(0xC8C8C8);
  c.fillRect({0, 0, 100, 100});
  ApplySoftShadow(bmp, {20, 20, 80, 80}, 12, 12, 0, 22);
  // Inside (d <= 0): g = 1, k = 0.22.
  EXPECT_EQ(c.pixel(50, 50), pf::rtl::Color(0x9C9C9C));  // 200 * 0.78 = 156
  // At d = blur and beyond: untouched.
  EXPECT_EQ(c.pixel(50, 92), pf::rtl::Color(0xC8C8C8));
  EXPECT_EQ(c.pixel(2, 2), pf::rtl::Color(0xC8C8C8));
  // Row 85: d = 85.5 - 80 = 5.5 outside the edge.
  const int v = static_cast<int>(c.pixel(50, 85) & 0xFF);
  EXPECT_EQ(v, static_cast<int>(std::lround(200 * (1 - 0.22 * std::pow(1 - 5.5 / 12, 2)))));
}

// Without a compositor (here: the offscreen platform) the nearly transparent shield would be drawn black over the
// whole form; it shows what lay under it instead.
TEST(TourBalloon, WithoutACompositorTheShieldShowsTheFormBeneath) {
  ASSERT_FALSE(pf::ui::dwm::isCompositionEnabled());
  auto owner = std::unique_ptr<pf::ui::Form>(pf::ui::Form::createNew(nullptr));
  owner->setBounds(100, 100, 600, 400);
  owner->setColor(0xF0E0D0);
  owner->show();
  pf::ui::test::pump();
  TKalvTourShield shield(nullptr);
  shield.setPopupParent(owner.get());
  shield.ShowOver(owner->boundsRect());
  pf::ui::test::pump();
  EXPECT_TRUE(shield.ShowsBackdrop());
  auto bmp = pf::ui::test::renderToBitmap(shield);
  ASSERT_TRUE(bmp);
  pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/tour_shield_uncomposited.png");
  for (const pf::rtl::Point p : {pf::rtl::Point{50, 50}, pf::rtl::Point{300, 200}, pf::rtl::Point{590, 390}})
    EXPECT_EQ(pf::ui::test::pixel(*bmp, p.x, p.y), pf::rtl::Color(0xF0E0D0)) << p.x << "," << p.y;
  shield.hide();
}

TEST(TourBalloon, ShieldClickFlashesThreeTimes) {
  auto owner = std::unique_ptr<pf::ui::Form>(pf::ui::Form::createNew(nullptr));
  owner->setBounds(100, 100, 600, 400);
  auto* target = new pf::ui::Panel(owner.get());
  target->setParent(owner.get());
  target->setBounds(20, 20, 100, 30);
  owner->show();
  pf::ui::test::pump();
  TKalvTourForm f(nullptr);
  f.Compose(target, "Titlu", "Text#* unu", 1, 2);
  EXPECT_TRUE(f.Placement().Below);
  EXPECT_EQ(f.BtnRect().right, 436);
  auto bmp = pf::ui::test::renderToBitmap(f);
  pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/tour_balloon.png");
  // The balloon up as the tour shows it; the user clicks the owner form where the shield lies over it.
  std::vector<bool> seq;
  bool clicked = false;
  pf::ui::test::onNextModal([&](pf::ui::Form&) {
    pf::ui::test::pump();
    if (f.Shield()) {
      pf::rtl::Point at{owner->width() - 10, owner->height() - 10};
      for (int y = owner->height() - 10; y > 10 && f.boundsRect().contains(owner->clientToScreen(at)); y -= 10)
        at = {10, y};
      pf::ui::test::click(*owner, at);
      pf::ui::test::pump();
      clicked = true;
      for (int i = 0; i < 6 && f.FlashTimer(); ++i) {
        seq.push_back(f.FlashOn());
        pf::ui::test::fire(*f.FlashTimer());
      }
    }
    f.setModalResult(pf::ui::mrOk);
  });
  f.showModal();
  pf::ui::test::clearModalScripts();
  ASSERT_TRUE(clicked) << "no shield over the owner form";
  EXPECT_EQ(seq, (std::vector<bool>{true, false, true, false, true, false}));
  EXPECT_FALSE(f.FlashOn());
  ASSERT_NE(f.FlashTimer(), nullptr);
  EXPECT_FALSE(f.FlashTimer()->enabled());
  owner->hide();
}

TEST(TourRun, NothingApplicableShowsNothing) {
  std::vector<TKalvTourStep> steps{{"X", nullptr, "t", "x"}};
  EXPECT_FALSE(RunTour(steps));
}
