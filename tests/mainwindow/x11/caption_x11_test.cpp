// The caption band of the program's windows under a window manager, driven by the X server's own pointer: a double
// click there maximizes a window and restores a maximized one (the main window, maximized by its maximize item, has no
// other way back), and a drag moves the window as far as the pointer went.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "forms/KalvForms.h"
#include "forms/KalvTitle.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "real_gestures.h"
#include "real_input.h"

using namespace kvz;
using namespace kvz::testing;
namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

// A framework dialog with its title strip, placed where the pointer reaches it.
class StripForm : public TKalvTitleForm {
public:
  explicit StripForm(pf::rtl::Component* owner) : TKalvTitleForm(owner) {
    setBorderStyle(ui::bsNone);
    setBounds(120, 140, 420, 260);
    EnsureStripAndLabel();
    setCaption("Schimbare parola");
  }
};

// A plain window whose whole face answers as its caption.
class CaptionForm : public ui::Form {
public:
  explicit CaptionForm(pf::rtl::Component* owner) : ui::Form(owner) {
    setBorderStyle(ui::bsNone);
    setBounds(150, 160, 300, 200);
  }

protected:
  void wndProc(ui::Message& m) override {
    if (m.msg == ui::WM_NCHITTEST) {
      m.result = ui::HTCAPTION;
      return;
    }
    ui::Form::wndProc(m);
  }
};

bool PlacedAt(const ui::Form& f, const Rect& r) {
  return f.windowState() == ui::wsNormal && f.boundsRect() == r && ServerPlace(f) == r.topLeft();
}

void ShowAndWait(ui::Form& f) {
  f.show();
  ASSERT_TRUE(WaitUntil("the window shown, placed and active", [&] {
    return Viewable(f) && ManagerActivated(f) && ServerPlace(f) == f.boundsRect().topLeft();
  }));
}

struct CaptionCase {
  const char* kind;
  std::function<std::unique_ptr<ui::Form>()> make;
  int bandY;  // the height of the caption band's middle, in window coordinates
};

}  // namespace

// Every kind of window: a double click on its caption band maximizes it, the next one restores it where it was.
TEST(CaptionOnX, ADoubleClickOnTheCaptionBandMaximizesAndRestores) {
  const CaptionCase cases[] = {
      {"main window", [] { auto w = std::make_unique<TKalvMainWnd>(nullptr, mDate); w->setBounds(60, 60, 900, 420);
                           return std::unique_ptr<ui::Form>(std::move(w)); }, 24},
      {"title form", [] { return std::unique_ptr<ui::Form>(new StripForm(nullptr)); }, 12},
      {"plain form", [] { return std::unique_ptr<ui::Form>(new CaptionForm(nullptr)); }, 20},
  };
  for (const CaptionCase& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<ui::Form> f = c.make();
    ShowAndWait(*f);
    if (::testing::Test::HasFatalFailure()) return;
    const Rect normal = f->boundsRect();
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      Point band = CaptionBandPoint(*f, c.bandY);
      ASSERT_GE(band.x, 0) << "no empty caption band";
      RealDoubleClick(*f, band);
      ASSERT_TRUE(WaitUntil("maximized by the double click", [&] { return Maximized(*f); }));
      band = CaptionBandPoint(*f, c.bandY);
      ASSERT_GE(band.x, 0) << "no empty caption band when maximized";
      RealDoubleClick(*f, band);
      ASSERT_TRUE(WaitUntil("restored by the double click", [&] { return PlacedAt(*f, normal); }));
    }
    f->hide();
  }
}

// The main window's maximize item maximizes it; a double click on its caption band then brings it back.
TEST(CaptionOnX, TheMainWindowMaximizedByItsItemIsRestoredByACaptionDoubleClick) {
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(60, 60, 900, 420);
  ShowAndWait(w);
  const Rect normal = w.boundsRect();
  RealClickAt(w, w.GetItemBoundRect(ibrMax).center());
  ASSERT_TRUE(WaitUntil("maximized by its item", [&] { return Maximized(w); }));
  const Point band = CaptionBandPoint(w, 24);
  ASSERT_GE(band.x, 0);
  RealDoubleClick(w, band);
  ASSERT_TRUE(WaitUntil("restored by the caption double click", [&] { return PlacedAt(w, normal); }));
  w.hide();
}

// Within a pixel of a place, as a user's eye takes it: the window manager may round the last step of a move.
bool PlacedNear(const ui::Form& f, const Rect& r) {
  const Point server = ServerPlace(f);
  const auto near = [](Point a, Point b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
  return f.windowState() == ui::wsNormal && f.width() == r.width() && f.height() == r.height() &&
         near(f.boundsRect().topLeft(), r.topLeft()) && near(server, r.topLeft());
}

// A drag by the caption band moves the window as far as the pointer went, the first pixels of the drag included,
// whether the pointer jumps or goes in small steps; a press and release without a move leaves the window where it
// was.
TEST(CaptionOnX, ADragByTheCaptionMovesTheWindowAsFarAsThePointer) {
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<ui::Form>()> make;
    int bandY;
    int dx, dy;
  };
  const Case cases[] = {
      {"title form", [] { return std::unique_ptr<ui::Form>(new StripForm(nullptr)); }, 12, 57, 33},
      {"title form, a short drag", [] { return std::unique_ptr<ui::Form>(new StripForm(nullptr)); }, 12, -12, 3},
      {"title form, along the row", [] { return std::unique_ptr<ui::Form>(new StripForm(nullptr)); }, 12, 30, 0},
      {"main window", [] { auto w = std::make_unique<TKalvMainWnd>(nullptr, mDate); w->setBounds(60, 60, 900, 420);
                           return std::unique_ptr<ui::Form>(std::move(w)); }, 24, 41, 77},
  };
  for (const Case& c : cases)
    for (const int step : {0, 1, 5}) {
      SCOPED_TRACE(std::string(c.kind) + ", steps of " + std::to_string(step) + " px");
      std::unique_ptr<ui::Form> f = c.make();
      ShowAndWait(*f);
      if (::testing::Test::HasFatalFailure()) return;
      const Rect start = f->boundsRect();
      const Point band = CaptionBandPoint(*f, c.bandY);
      ASSERT_GE(band.x, 0);
      RealDrag(*f, band, c.dx, c.dy, step);
      const Rect moved = Rect::fromBounds(start.left + c.dx, start.top + c.dy, start.width(), start.height());
      ASSERT_TRUE(WaitUntil("moved with the pointer", [&] { return PlacedNear(*f, moved); }))
          << f->left() << "," << f->top() << " on the server " << ServerPlace(*f).x << "," << ServerPlace(*f).y
          << ", not " << moved.left << "," << moved.top;
      f->hide();
    }
}

