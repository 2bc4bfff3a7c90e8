// What the user sees of a menu bar's drop-down on a plain X desktop (a window manager, no compositing manager): the
// screen itself grabbed after a click on the bar, not the program's own rendering of its windows.
#include <gtest/gtest.h>

#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/actnmenus.h"
#include "pf/ui/application.h"
#include "pf/ui/calendars.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvMultiLangDlg.h"
#include "real_input.h"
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

namespace {

// A main window with the program's menu bar, placed where the real pointer reaches it.
struct BarWindow {
  TKalvMainWnd w{nullptr, mDate};
  TKalvActionMainMenuBar* bar = nullptr;
  ui::Action* parteneri = nullptr;
  int runs = 0;
  BarWindow() {
    w.setBounds(60, 60, 640, 360);
    auto* am = new ui::ActionManager(&w);
    auto& b = am->addActionBar();
    auto* file = b.add("&Fisiere");
    parteneri = new ui::Action(&w);
    parteneri->setCaption("Parteneri");
    parteneri->onExecute = [this](pf::rtl::Component*) { ++runs; };
    file->add("&Parteneri", parteneri);
    file->add("&Articole", new ui::Action(&w));
    b.add("&Documente")->add("Facturi", new ui::Action(&w));
    bar = new TKalvActionMainMenuBar(&w);
    bar->setParent(&w);
    bar->setActionManager(am, 0);
    w.show();
    kvz::testing::Settle();
  }
  pf::rtl::Point BarButton(int i) const { return bar->clientToScreen(bar->buttons(i)->boundsRect().center()); }
};

}  // namespace

// A box opens from a timer while the user has a drop-down open; the user clicks where its first item was, under the
// box and again after answering it: nothing runs and nothing breaks; the bar then opens the drop-down again and its
// item runs once.
TEST(KalvMenuBarOnX, ADropDownItemClickedUnderAndAfterABoxRunsNothing) {
  using namespace kvz::testing;
  BarWindow m;
  RealClickAt(m.w, m.BarButton(0));
  Settle();
  ASSERT_EQ(m.bar->popups().size(), 1u);
  ui::CustomActionPopupMenu* drop = m.bar->popups()[0];
  const pf::rtl::Point item = drop->clientToScreen(drop->items(0)->boundsRect().center());
  bool shown = false;
  ui::test::onNextModal([&](ui::Form& box) {
    shown = true;
    Settle();
    EXPECT_FALSE(m.bar->inMenuLoop()) << "a drop-down left open under the box";
    if (!box.boundsRect().contains(item)) {
      RealClickAt(m.w, item);
      Settle();
    }
    EXPECT_EQ(m.runs, 0) << "an item ran under the box";
    EXPECT_EQ(ui::screen().activeForm(), &box);
    RealKey("Return");
    Settle();
    if (box.modalResult() == ui::mrNone) {
      ADD_FAILURE() << "the box did not get the Return";
      box.setModalResult(ui::mrOk);
    }
  });
  ui::Timer timer(&m.w);
  timer.setInterval(50);
  timer.onTimer = [&](pf::rtl::Component*) {
    timer.setEnabled(false);
    ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
  };
  timer.setEnabled(true);
  ui::test::pump(1500);
  ui::test::clearModalScripts();
  ASSERT_TRUE(shown);
  RealClickAt(m.w, item);
  Settle();
  EXPECT_EQ(m.runs, 0) << "the item's place clicked after the box";
  RealClickAt(m.w, m.BarButton(0));
  Settle();
  ASSERT_EQ(m.bar->popups().size(), 1u);
  drop = m.bar->popups()[0];
  RealClickAt(m.w, drop->clientToScreen(drop->items(0)->boundsRect().center()));
  Settle();
  EXPECT_EQ(m.runs, 1);
  EXPECT_FALSE(m.bar->inMenuLoop());
}

// An item of a combo box, or a day of a date picker's calendar, chosen by a click: the next click on a button
// clicks it, once.
TEST(KalvMenuBarOnX, TheFirstClickAfterAComboOrCalendarChoiceClicksTheButton) {
  using namespace kvz::testing;
  for (const bool calendar : {false, true}) {
    SCOPED_TRACE(calendar ? "calendar" : "combo box");
    ui::Form f(nullptr);
    f.setBounds(100, 100, 420, 360);
    f.setCaption("Alegere");
    ui::ComboBox* combo = nullptr;
    ui::DateTimePicker* picker = nullptr;
    ui::WinControl* chooser = nullptr;
    if (calendar) {
      picker = new ui::DateTimePicker(&f);
      picker->setParent(&f);
      picker->setBounds(20, 20, 160, 26);
      picker->setDate(pf::rtl::encodeDate(2026, 12, 15));
      chooser = picker;
    } else {
      combo = new ui::ComboBox(&f);
      combo->setParent(&f);
      combo->setStyle(ui::csDropDownList);
      combo->setBounds(20, 20, 160, 26);
      for (const char* s : {"Unu", "Doi", "Trei", "Patru"}) combo->items().add(s);
      combo->setItemIndex(0);
      chooser = combo;
    }
    auto* button = new ui::Button(&f);
    button->setParent(&f);
    button->setBounds(240, 300, 120, 30);
    button->setCaption("Gata");
    int clicks = 0;
    button->onClick = [&](pf::rtl::Component*) { ++clicks; };
    f.show();
    Settle();
    const pf::rtl::Point opener =
        calendar ? picker->buttonRect().center() : pf::rtl::Point{chooser->width() / 2, chooser->height() / 2};
    RealClickOn(*chooser, opener);
    Settle();
    // The toolkit's list or calendar opens under the control: a click on an item, or on a day in the middle of it.
    RealClickOn(*chooser, {calendar ? 110 : 40, chooser->height() + (calendar ? 110 : 40)});
    Settle();
    if (calendar) EXPECT_NE(picker->date().value, pf::rtl::encodeDate(2026, 12, 15).value) << "no day chosen";
    else EXPECT_NE(combo->itemIndex(), 0) << "no item chosen";
    RealClickOn(*button, {20, 10});
    Settle();
    EXPECT_EQ(clicks, 1);
    f.hide();
  }
}
