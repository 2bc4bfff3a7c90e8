// What the user sees of a menu bar's drop-down on a plain X desktop (a window manager, no compositing manager): the
// screen itself grabbed after a click on the bar, not the program's own rendering of its windows.
#include <gtest/gtest.h>

#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/actnmenus.h"
#include "pf/ui/application.h"
#include "pf/ui/graphics.h"
#include "pf/ui/testing.h"
#include "tests/support/test_output.h"
#include "tests/support/text_contrast.h"

using namespace kvz;
namespace ui = pf::ui;
using pf::rtl::Rect;

TEST(KalvMenuBarOnX, TheDropDownOfAClickedItemReadsOnTheScreen) {
  EXPECT_FALSE(ui::dwm::isCompositionEnabled()) << "a bare X server: no compositing manager";
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(60, 60, 640, 360);
  auto* am = new ui::ActionManager(&w);
  auto& b = am->addActionBar();
  auto* file = b.add("&Fisiere");
  for (const char* cap : {"Parteneri", "Articole", "Balanta de verificare"}) {
    auto* a = new ui::Action(&w);
    a->setCaption(cap);
    file->add(cap, a);
  }
  b.add("&Documente")->add("Facturi", new ui::Action(&w));
  auto* bar = new TKalvActionMainMenuBar(&w);
  bar->setParent(&w);
  bar->setActionManager(am, 0);
  w.show();
  ui::test::pump(300);
  // Opened twice: a drop-down window shown again is painted again.
  for (int round = 0; round < 2; ++round) {
    ui::test::click(*bar, bar->buttons(0)->boundsRect().center());
    // The window system maps and exposes the drop-down's window and the program paints it.
    ui::test::pump(300);
    ASSERT_EQ(bar->popups().size(), 1u) << round;
    ui::CustomActionPopupMenu* p = bar->popups()[0];
    EXPECT_FALSE(p->parentForm()->active()) << "the main window keeps the keyboard";
    const pf::rtl::Point at = p->clientToScreen({0, 0});
    ui::Bitmap grab(1, 1);
    ui::screen().grab(Rect::fromBounds(at.x, at.y, p->width(), p->height()), grab);
    ui::test::savePng(grab, kvz::testing::testOutputDir("mainwindow") + "/menubar_dropdown_x11_" +
                                std::to_string(round) + ".png");
    ASSERT_EQ(p->itemCount(), 3);
    for (int i = 0; i < p->itemCount(); ++i) {
      const Rect row = p->items(i)->boundsRect();
      const Rect text(row.left + ui::StandardMenuItem::GlyphColumn, row.top + 1, row.right - 2, row.bottom - 1);
      EXPECT_GE(kvz::testing::PartContrast(grab, text), 4.5) << round << " " << p->items(i)->caption();
    }
    bar->closeMenus();
    ui::test::pump(100);
  }
}
