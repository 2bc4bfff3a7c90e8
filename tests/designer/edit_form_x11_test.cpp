// A data-editing form's caption strip under a window manager, double-clicked by the X server's own pointer: the form
// takes the screen's width (between its main window's bars when a main window owns it) and the next double click
// puts it back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "designer/KalvDBEditForm.h"
#include "edit_form_settings.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "real_gestures.h"
#include "real_input.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvPersistent.h"
#include "temp_program_folder.h"

using namespace kvz;
using namespace kvz::testing;
namespace ui = pf::ui;
using pf::rtl::Point;
using pf::rtl::Rect;

namespace {

class DocumentForm : public TKalvDBEditForm {
public:
  using TKalvDBEditForm::TKalvDBEditForm;
  std::string className() const override { return "DocumentForm"; }
};

using EditFormOnX = EditFormSettingsTest;

// A point of the form's title strip that answers as its caption, in window coordinates.
Point StripPoint(ui::Form& f) {
  for (int x = f.width() / 2; x > 40; x -= 7)
    if (f.perform(ui::WM_NCHITTEST, 0, ui::makeLParam(f.left() + x, f.top() + 12)) == ui::HTCAPTION) return {x, 12};
  return {-1, -1};
}

bool PlacedAt(const ui::Form& f, const Rect& r) { return f.boundsRect() == r && ServerPlace(f) == r.topLeft(); }

}  // namespace

TEST_F(EditFormOnX, AStripDoubleClickEnlargesAndTheNextRestores) {
  const Rect screen(0, 0, ui::screen().width(), ui::screen().height());
  for (bool byMain : {false, true}) {
    SCOPED_TRACE(byMain ? "owned by a main window" : "without a main window");
    std::unique_ptr<TKalvMainWnd> main;
    if (byMain) {
      main = std::make_unique<TKalvMainWnd>(nullptr, mDate);
      main->setBounds(20, 30, 1200, 800);
      main->show();
      ASSERT_TRUE(WaitUntil("the main window shown", [&] { return Viewable(*main); }));
    }
    std::unique_ptr<DocumentForm> f(new DocumentForm(main.get()));
    f->setName(byMain ? "DocOwned" : "DocAlone");
    f->setBorderStyle(ui::bsSizeable);
    f->SetDynamicWidth(true);
    f->setBounds(100, 120, 640, 420);
    f->loaded();
    f->show();
    ASSERT_TRUE(WaitUntil("the form shown, placed and active", [&] {
      return Viewable(*f) && ManagerActivated(*f) && ServerPlace(*f) == f->boundsRect().topLeft();
    }));
    const Rect normal = f->boundsRect();
    const Rect enlarged = byMain ? Rect(0, main->top() + 45, screen.right, main->top() + main->height() - 22) : screen;
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      Point strip = StripPoint(*f);
      ASSERT_GE(strip.x, 0) << "no caption on the strip";
      RealDoubleClick(*f, strip);
      ASSERT_TRUE(WaitUntil("enlarged by the double click", [&] { return PlacedAt(*f, enlarged); }))
          << f->boundsRect().left << "," << f->boundsRect().top << " " << f->width() << "x" << f->height();
      strip = StripPoint(*f);
      ASSERT_GE(strip.x, 0) << "no caption on the enlarged strip";
      RealDoubleClick(*f, strip);
      ASSERT_TRUE(WaitUntil("restored by the double click", [&] { return PlacedAt(*f, normal); }));
    }
    f->hide();
    if (main) main->hide();
  }
}
