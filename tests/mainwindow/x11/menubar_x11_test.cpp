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
#include "pf/ui/testing_windows.h"
#include "tests/support/test_output.h"
#include "tests/support/text_contrast.h"

using namespace kvz;
namespace ui = pf::ui;
using pf::rtl::Rect;

namespace {

// The bar's one drop-down, open and shown by the X server where the kernel holds it; null while not so.
ui::CustomActionPopupMenu* ShownDropDown(const TKalvActionMainMenuBar& Bar) {
  if (Bar.popups().size() != 1) return nullptr;
  ui::CustomActionPopupMenu* p = Bar.popups()[0];
  const ui::Form* f = p->parentForm();
  return f && kvz::testing::Placed(*f) ? p : nullptr;
}

// The rectangle of a drop-down item's caption, in the drop-down's client coordinates.
Rect ItemText(ui::CustomActionPopupMenu& P, int I) {
  const Rect row = P.items(I)->boundsRect();
  return Rect(row.left + ui::StandardMenuItem::GlyphColumn, row.top + 1, row.right - 2, row.bottom - 1);
}

}  // namespace

TEST(KalvMenuBarOnX, TheDropDownOfAClickedItemReadsOnTheScreen) {
  using namespace kvz::testing;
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
  ASSERT_TRUE(WaitUntil("the main window shown where asked", [&] { return Placed(w); }));
  // Opened twice: a drop-down window shown again is painted again.
  for (int round = 0; round < 2; ++round) {
    ui::test::click(*bar, bar->buttons(0)->boundsRect().center());
    // The window system maps and exposes the drop-down's window and the program paints it.
    ASSERT_TRUE(WaitUntil("the drop-down shown", [&] { return ShownDropDown(*bar) != nullptr; })) << round;
    ui::CustomActionPopupMenu* p = bar->popups()[0];
    ASSERT_EQ(p->itemCount(), 3);
    EXPECT_FALSE(p->parentForm()->active()) << "the main window keeps the keyboard";
    const pf::rtl::Point at = p->clientToScreen({0, 0});
    ui::Bitmap grab(1, 1);
    const auto painted = [&] {
      ui::screen().grab(Rect::fromBounds(at.x, at.y, p->width(), p->height()), grab);
      for (int i = 0; i < p->itemCount(); ++i)
        if (kvz::testing::PartContrast(grab, ItemText(*p, i)) <= 1) return false;
      return true;
    };
    ASSERT_TRUE(WaitUntil("every item of the drop-down painted on the screen", painted)) << round;
    ui::test::savePng(grab, kvz::testing::testOutputDir("mainwindow") + "/menubar_dropdown_x11_" +
                                std::to_string(round) + ".png");
    for (int i = 0; i < p->itemCount(); ++i)
      EXPECT_GE(kvz::testing::PartContrast(grab, ItemText(*p, i)), 4.5) << round << " " << p->items(i)->caption();
    bar->closeMenus();
    ASSERT_TRUE(WaitUntil("the drop-down closed", [&] { return bar->popups().empty() && !bar->inMenuLoop(); }));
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
  }
  // The window shown where asked and active, so a real click reaches the bar.
  ::testing::AssertionResult Shown() const {
    return kvz::testing::WaitUntil("the main window shown where asked and active",
                                   [&] { return kvz::testing::Placed(w) && kvz::testing::Active(w); });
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
  ASSERT_TRUE(m.Shown());
  RealClickAt(m.w, m.BarButton(0));
  ASSERT_TRUE(WaitUntil("the drop-down shown after the click on the bar", [&] { return ShownDropDown(*m.bar) != nullptr; }));
  ui::CustomActionPopupMenu* drop = m.bar->popups()[0];
  const pf::rtl::Point item = drop->clientToScreen(drop->items(0)->boundsRect().center());
  bool shown = false, answered = false, boxClosed = false;
  ui::test::onNextModal([&](ui::Form& box) {
    shown = true;
    ASSERT_TRUE(WaitUntil("the box shown where asked and active", [&] { return Placed(box) && Active(box); }));
    EXPECT_FALSE(m.bar->inMenuLoop()) << "a drop-down left open under the box";
    if (!box.boundsRect().contains(item)) {
      InputWatch input;
      RealClickAt(m.w, item);
      // The window manager activates the clicked main window; the program gives the activation back to the box.
      EXPECT_TRUE(WaitUntil("the click under the box taken in", [&] { return input.releases() > 0; }));
      EXPECT_TRUE(WaitUntil("the box active again after the click under it", [&] { return Active(box); }));
    }
    EXPECT_EQ(m.runs, 0) << "an item ran under the box";
    EXPECT_EQ(ui::screen().activeForm(), &box);
    RealKey("Return");
    answered = WaitUntil("the box answered by the Return", [&] { return box.modalResult() != ui::mrNone; });
    if (!answered) box.setModalResult(ui::mrOk);
  });
  ui::Timer timer(&m.w);
  timer.setInterval(50);
  timer.onTimer = [&](pf::rtl::Component*) {
    timer.setEnabled(false);
    ShowKalvMessage("Aceasta BD a fost configurata! Continuati?", "", mtConfirmation, mbYesNo, mbYes, 0);
    boxClosed = true;
  };
  timer.setEnabled(true);
  // The box's loop runs inside the timer's tick: the wait ends once the box has closed.
  ASSERT_TRUE(WaitUntil("the box opened by the timer and closed", [&] { return boxClosed; }));
  ui::test::clearModalScripts();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(answered) << "the box did not get the Return";
  ASSERT_TRUE(WaitUntil("the main window active again after the box", [&] { return Active(m.w); }));
  {
    InputWatch input;
    RealClickAt(m.w, item);
    ASSERT_TRUE(WaitUntil("the click after the box taken in", [&] { return input.releases() > 0; }));
  }
  EXPECT_EQ(m.runs, 0) << "the item's place clicked after the box";
  RealClickAt(m.w, m.BarButton(0));
  ASSERT_TRUE(WaitUntil("the drop-down shown again", [&] { return ShownDropDown(*m.bar) != nullptr; }));
  drop = m.bar->popups()[0];
  RealClickAt(m.w, drop->clientToScreen(drop->items(0)->boundsRect().center()));
  ASSERT_TRUE(WaitUntil("the item run by its click", [&] { return m.runs > 0; }));
  EXPECT_EQ(m.runs, 1);
  EXPECT_TRUE(WaitUntil("the drop-down closed after the item ran", [&] { return !m.bar->inMenuLoop(); }));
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
    ASSERT_TRUE(WaitUntil("the form shown where asked and active", [&] { return Placed(f) && Active(f); }));
    const auto open = [&] { return calendar ? picker->droppedDown() : combo->droppedDown(); };
    const pf::rtl::Point opener =
        calendar ? picker->buttonRect().center() : pf::rtl::Point{chooser->width() / 2, chooser->height() / 2};
    RealClickOn(*chooser, opener);
    // The toolkit's list or calendar opens under the control: a click on an item, or on a day in the middle of it,
    // once its window is the one under the pointer there.
    const pf::rtl::Point choice{calendar ? 110 : 40, chooser->height() + (calendar ? 110 : 40)};
    RealMoveTo(f, chooser->clientToScreen(choice));
    ASSERT_TRUE(WaitUntil(calendar ? "the calendar shown under the pointer" : "the list shown under the pointer", [&] {
      return open() && PointerWindowId() != 0 && !PointerOver(f);
    }));
    RealClickOn(*chooser, choice);
    if (calendar)
      EXPECT_TRUE(WaitUntil("a day chosen", [&] {
        return picker->date().value != pf::rtl::encodeDate(2026, 12, 15).value;
      }));
    else
      EXPECT_TRUE(WaitUntil("an item chosen", [&] { return combo->itemIndex() != 0; }));
    // The list or calendar gone: the form's window is the one under the pointer at the button.
    const pf::rtl::Point onButton = button->clientToScreen({20, 10});
    RealMoveTo(f, onButton);
    ASSERT_TRUE(WaitUntil("the choice closed and the pointer over the form at the button",
                          [&] { return !open() && PointerOver(f); }));
    InputWatch input;
    RealClickOn(*button, {20, 10});
    ASSERT_TRUE(WaitUntil("the click on the button taken in", [&] { return input.releases() > 0; }));
    EXPECT_EQ(clicks, 1);
    f.hide();
  }
}
