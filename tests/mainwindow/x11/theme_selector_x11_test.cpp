// The theme selector of the program's main window as the X server holds it, under a window manager: what the
// program's painting left in the window itself (what a capture of the window reads), not a fresh render, after every
// way the user changes the window's size: first shown, maximized by its item, restored by a caption double click,
// shrunk by the window manager in small steps, maximized again; with the pointer over each radio and away.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "forms/KalvActives.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "pf/ui/testing_windows.h"
#include "real_gestures.h"
#include "real_input.h"
#include "start_tour.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
using namespace kvz::testing;
namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

// A control's rectangle in its form's window.
Rect InWindow(const ui::Control& c, const ui::Form& f) {
  const Point p = c.clientToScreen({0, 0});
  return Rect::fromBounds(p.x - f.left(), p.y - f.top(), c.width(), c.height());
}

// The share of a part's pixels the window shows otherwise than the program paints them (beyond a soft edge's
// rounding), and the share it shows black where the program paints no black.
struct PartCompare {
  double differ = 0, black = 0;
};
PartCompare Compare(ui::Bitmap& shown, ui::Bitmap& painted, const Rect& part) {
  int differ = 0, black = 0, all = 0;
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) {
      const pf::rtl::Color a = ui::test::pixel(shown, x, y), b = ui::test::pixel(painted, x, y);
      const int d = std::abs(int(GetRValue(a)) - int(GetRValue(b))) + std::abs(int(GetGValue(a)) - int(GetGValue(b))) +
                    std::abs(int(GetBValue(a)) - int(GetBValue(b)));
      differ += d > 24;
      black += (a & 0xFFFFFF) == 0 && (b & 0xFFFFFF) != 0;
      ++all;
    }
  return {all ? double(differ) / all : 1, all ? double(black) / all : 1};
}

// What the window shows of each radio against the program's own render of the window: each radio's pixels as the
// program paints them, no black box, its caption as readable as painted. Why not, in words, when not.
::testing::AssertionResult RadiosShownAsPainted(TKalvMainWnd& w) {
  auto shown = ui::test::windowSystemPixels(w);
  auto painted = ui::test::renderToBitmap(w);
  if (!shown || !painted) return ::testing::AssertionFailure() << "no capture of the window";
  if (shown->width() != painted->width() || shown->height() != painted->height())
    return ::testing::AssertionFailure() << "the window is " << shown->width() << "x" << shown->height()
                                         << " on the server, " << painted->width() << "x" << painted->height()
                                         << " in the program";
  bool ok = true;
  std::string text;
  for (std::uint8_t m = 0; m < 3; ++m) {
    TKalvRadioButton* rb = w.ThemeRadio(m);
    if (!rb) return ::testing::AssertionFailure() << "no radio " << GetThemeModeName(m);
    const Rect r = InWindow(*rb, w);
    const PartCompare c = Compare(*shown, *painted, r);
    const double shownContrast = PartContrast(*shown, r), paintedContrast = PartContrast(*painted, r);
    text += GetThemeModeName(m) + ": " + std::to_string(int(c.differ * 100)) + "% otherwise than painted, " +
            std::to_string(int(c.black * 100)) + "% black, contrast " + std::to_string(shownContrast) + " shown, " +
            std::to_string(paintedContrast) + " painted; ";
    if (c.differ > 0.02 || c.black > 0 || shownContrast < paintedContrast - 0.1) ok = false;
  }
  if (ok) return ::testing::AssertionSuccess();
  static int failures = 0;
  const std::string base = testOutputDir("mainwindow") + "/theme_selector_x11_" + std::to_string(++failures);
  ui::test::savePng(*shown, base + "_shown.png");
  ui::test::savePng(*painted, base + "_painted.png");
  return ::testing::AssertionFailure() << text << "(" << base << "_shown.png)";
}

// The paint settled: the loop runs until the window shows the radios as the program paints them. Past the deadline,
// what the window shows instead.
::testing::AssertionResult RadiosSettled(TKalvMainWnd& w, const std::string& After) {
  if (WaitUntil("the radios shown as painted " + After, [&] { return bool(RadiosShownAsPainted(w)); }))
    return ::testing::AssertionSuccess();
  return RadiosShownAsPainted(w) << " " << After;
}

// The window sized by the window manager in steps of at most Step pixels each way, as the manager's sizing drag sizes
// a window without a border of its own; the loop runs between the steps until the program holds each new size.
void ManagerSizesInSteps(const ui::Form& F, int Dx, int Dy, int Step) {
  const std::string id = std::to_string(ui::test::nativeWindowId(F));
  const int w0 = F.width(), h0 = F.height();
  for (int x = 0, y = 0; x != Dx || y != Dy;) {
    x += std::clamp(Dx - x, -Step, Step);
    y += std::clamp(Dy - y, -Step, Step);
    const std::string cmd = "xdotool windowsize " + id + " " + std::to_string(w0 + x) + " " + std::to_string(h0 + y);
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ASSERT_TRUE(WaitUntil("the window sized by " + std::to_string(x) + "," + std::to_string(y),
                          [&] { return F.width() == w0 + x && F.height() == h0 + y && Placed(F); }))
        << F.width() << "x" << F.height();
  }
}

}  // namespace

TEST(ThemeSelectorOnX, TheRadiosShowAsPaintedAfterEverySizeChange) {
  auto& app = ui::application();
  // A user who has taken the start tour: it would open, modal, over the window two seconds after it became active.
  StartTourTaken();
  auto w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  w->setBounds(60, 60, 1000, 560);
  app.setMainForm(w.get());
  w->show();
  ASSERT_TRUE(WaitUntil("the main window shown and active", [&] { return Placed(*w) && ManagerActivated(*w); }));
  ASSERT_NE(w->ThemeRadio(0), nullptr);
  EXPECT_TRUE(RadiosSettled(*w, "at the first show"));

  RealClickAt(*w, w->GetItemBoundRect(ibrMax).center());
  ASSERT_TRUE(WaitUntil("maximized by its item", [&] { return Maximized(*w); }));
  EXPECT_TRUE(RadiosSettled(*w, "once maximized"));

  const Point band = CaptionBandPoint(*w, 24);
  ASSERT_GE(band.x, 0);
  RealDoubleClick(*w, band);
  ASSERT_TRUE(WaitUntil("restored by the caption double click", [&] {
    return w->windowState() == ui::wsNormal && w->width() == 1000 && Placed(*w);
  }));
  EXPECT_TRUE(RadiosSettled(*w, "once restored"));

  ManagerSizesInSteps(*w, -150, -60, 10);
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(RadiosSettled(*w, "once shrunk"));

  RealClickAt(*w, w->GetItemBoundRect(ibrMax).center());
  ASSERT_TRUE(WaitUntil("maximized again", [&] { return Maximized(*w); }));
  EXPECT_TRUE(RadiosSettled(*w, "once maximized again"));

  for (std::uint8_t m = 0; m < 3; ++m) {
    TKalvRadioButton* rb = w->ThemeRadio(m);
    const Point over = rb->clientToScreen({rb->width() / 2, rb->height() / 2});
    RealMoveTo(*w, over);
    ASSERT_TRUE(WaitUntil("the pointer over " + GetThemeModeName(m), [&] { return ProgramPointerAt(over); }));
    EXPECT_TRUE(RadiosSettled(*w, "with the pointer over " + GetThemeModeName(m)));
  }
  const Point away{w->left() + w->width() / 2, w->top() + w->height() / 2};
  RealMoveTo(*w, away);
  ASSERT_TRUE(WaitUntil("the pointer away", [&] { return ProgramPointerAt(away); }));
  EXPECT_TRUE(RadiosSettled(*w, "with the pointer away"));


  app.setMainForm(nullptr);
  w->hide();
}
