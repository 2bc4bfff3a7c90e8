// The framework's menu bar on a main window: a drop-down open in two module schemes, the scheme of a bar outside a
// main window, and a right press in translation mode that opens the translation and no menu.
#include <gtest/gtest.h>

#include <memory>

#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "program_language.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTranslateControl.h"
#include "tests/support/test_output.h"
#include "tests/support/text_contrast.h"
#include "tests/support/wait_until.h"
#include "theme/KalvThemeApply.h"
#include "theme/KalvImageSource.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

struct MenuWindow {
  std::unique_ptr<TKalvMainWnd> w;
  ui::ActionManager* am;
  TKalvActionMainMenuBar* bar;
  explicit MenuWindow(TKalvModuleKind kind) : w(std::make_unique<TKalvMainWnd>(nullptr, kind)) {
    w->setBounds(0, 0, 640, 360);
    am = new ui::ActionManager(w.get());
    auto& b = am->addActionBar();
    auto* file = b.add("&Fisiere");
    auto mk = [&](const char* cap, bool enabled = true) {
      auto* a = new ui::Action(w.get());
      a->setCaption(cap);
      a->setEnabled(enabled);
      return a;
    };
    file->add("&Parteneri", mk("Parteneri"));
    file->add("&Articole", mk("Articole"));
    file->add("-");
    auto* rap = file->add("&Rapoarte");
    rap->add("Balanta", mk("Balanta"));
    file->add("Arhivare", mk("Arhivare", false));
    b.add("&Documente")->add("Facturi", mk("Facturi"));
    b.add("&Setari")->add("Tema", mk("Tema"));
    bar = new TKalvActionMainMenuBar(w.get());
    bar->setParent(w.get());
    bar->setActionManager(am, 0);
    w->show();
  }
};

}  // namespace

TEST(KalvMenuBar, KindFollowsTheOwner) {
  MenuWindow m(mListe);
  EXPECT_EQ(m.bar->Kind, mListe);
  ui::Form plain(nullptr);
  TKalvActionMainMenuBar other(&plain);
  EXPECT_EQ(other.Kind, mDate);
  EXPECT_EQ(other.colorMap().color, 0x727272u);
}

TEST(KalvMenuBar, DropDownInTwoSchemes) {
  for (TKalvModuleKind kind : {mDate, mListe}) {
    MenuWindow m(kind);
    m.bar->openMenu(0, true);
    m.bar->handleKey(ui::VK_DOWN, 0);
    ASSERT_EQ(m.bar->popups().size(), 1u);
    auto* p = m.bar->popups()[0];
    EXPECT_EQ(p->selectedIndex(), 1);
    // The drop-down has a window of its own above the main window: the render lays it where it shows.
    ASSERT_NE(p->window(), nullptr);
    EXPECT_TRUE(p->window()->visible());
    EXPECT_EQ(p->clientToScreen({0, 0}), m.bar->clientToScreen({m.bar->buttons(0)->boundsRect().left,
                                                                 m.bar->buttons(0)->boundsRect().bottom}));
    auto bmp = ui::test::renderToBitmap(*m.w);
    {
      auto drop = ui::test::renderToBitmap(*p);
      const auto at = p->clientToScreen({0, 0});
      const pf::rtl::Point origin{m.w->left(), m.w->top()};  // the render holds the window's frame
      bmp->canvas().draw(at.x - origin.x, at.y - origin.y, *drop);
    }
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/menubar_kind" +
                                std::to_string(static_cast<int>(kind)) + ".png");
    if (TDesignObj* d = MenuScheme(kind)) {
      // An unselected row shows the scheme's menu colour.
      const auto r = p->items(0)->boundsRect();
      auto pb = ui::test::renderToBitmap(*p);
      EXPECT_EQ(ui::test::pixel(*pb, r.right - 4, r.top + 2), d->SubMenuColor);
      EXPECT_EQ(ui::test::pixel(*pb, 1, 1), d->SubMenuSelColor);
      // The selected row's glyph column is filled in the selection colour (the pointer mark on it).
      const auto s = p->items(1)->boundsRect();
      EXPECT_EQ(ui::test::pixel(*pb, s.left + 2, s.top + 2), d->SubMenuSelColor);
      EXPECT_EQ(ui::test::pixel(*pb, s.left + 18, s.top + 2), d->SubMenuSelColor);
    }
    m.bar->closeMenus();
  }
}

// The user clicks a top item, then moves down the drop-down with the keyboard and takes the item with Return: the
// drop-down never takes the activation, so the keys keep going to the main window, and the item runs.
TEST(KalvMenuBar, AClickedDropDownLeavesTheWindowActiveAndItsKeysRunTheItem) {
  MenuWindow m(mDate);
  ui::test::pump(5);
  ASSERT_EQ(ui::screen().activeForm(), m.w.get());
  ui::test::click(*m.bar, m.bar->buttons(0)->boundsRect().center());
  ui::test::pump(5);
  ASSERT_EQ(m.bar->popups().size(), 1u);
  ui::Form* drop = m.bar->popups()[0]->parentForm();
  ASSERT_NE(drop, nullptr);
  EXPECT_TRUE(drop->visible());
  EXPECT_EQ(ui::screen().activeForm(), m.w.get());
  EXPECT_FALSE(drop->active());
  ASSERT_NE(ui::screen().activeForm(), nullptr);
  ui::test::key(*ui::screen().activeForm(), ui::VK_DOWN);
  ui::test::pump(5);
  auto* p = m.bar->popups()[0];
  ASSERT_GE(p->selectedIndex(), 0);
  ui::Action* chosen = p->items(p->selectedIndex())->actionClient().action;
  ASSERT_NE(chosen, nullptr);
  int runs = 0;
  chosen->onExecute = [&](pf::rtl::Component*) { ++runs; };
  ui::test::key(*ui::screen().activeForm(), ui::VK_RETURN);
  ui::test::pump(5);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(m.bar->inMenuLoop());
  EXPECT_EQ(ui::screen().activeForm(), m.w.get());

  // A box opens from a timer over the open drop-down: the drop-down closes with it, and the place of its item
  // clicked under the box, or after the box is answered, runs nothing; the bar opens it again.
  ui::test::click(*m.bar, m.bar->buttons(0)->boundsRect().center());
  ui::test::pump(5);
  ASSERT_EQ(m.bar->popups().size(), 1u);
  auto* drop2 = m.bar->popups()[0];
  const ui::Point item = drop2->clientToScreen(drop2->items(0)->boundsRect().center());
  ui::Action* first = drop2->items(0)->actionClient().action;
  ASSERT_NE(first, nullptr);
  int firstRuns = 0;
  first->onExecute = [&](pf::rtl::Component*) { ++firstRuns; };
  bool boxShown = false;
  ui::test::onNextModal([&](ui::Form& box) {
    boxShown = true;
    EXPECT_FALSE(m.bar->inMenuLoop()) << "a drop-down left open under the box";
    ui::test::click(*m.w, m.w->screenToClient(item));
    ui::test::pump(5);
    EXPECT_EQ(firstRuns, 0) << "an item ran under the box";
    box.setModalResult(ui::mrOk);
  });
  std::unique_ptr<ui::Form> box(ui::Form::createNew(nullptr));
  box->setBounds(420, 250, 200, 100);
  ui::Timer timer(m.w.get());
  timer.setInterval(10);
  timer.onTimer = [&](pf::rtl::Component*) {
    timer.setEnabled(false);
    box->showModal();
  };
  timer.setEnabled(true);
  // The box's loop runs inside the timer's tick.
  EXPECT_TRUE(kvz::testing::WaitUntil("the box opened by the timer", [&] { return boxShown; }));
  ui::test::clearModalScripts();
  ui::test::click(*m.w, m.w->screenToClient(item));
  ui::test::pump(5);
  EXPECT_EQ(firstRuns, 0) << "the item's place clicked after the box";
  ui::test::click(*m.bar, m.bar->buttons(0)->boundsRect().center());
  ui::test::pump(5);
  ASSERT_EQ(m.bar->popups().size(), 1u);
  auto* drop3 = m.bar->popups()[0];
  ui::test::click(*drop3, drop3->items(0)->boundsRect().center());
  ui::test::pump(5);
  EXPECT_EQ(firstRuns, 1);
  EXPECT_FALSE(m.bar->inMenuLoop());
}

TEST(KalvMenuBar, RightPressInTranslationModeOpensNoMenu) {
  MenuWindow m(mDate);
  int translated = 0;
  auto saved = g_TranslateFrameworkControlHook;
  g_TranslateFrameworkControlHook = [&](ui::Control* c) {
    translated += c == m.bar ? 1 : 0;
    return true;
  };
  const auto c = m.bar->buttons(0)->boundsRect().center();
  {
    // English with the marker file beside the program: translation mode.
    ScopedProgramLanguage english("EN", true);
    ui::test::press(*m.bar, c, ui::mbRight);
    ui::test::release(*m.bar, c, ui::mbRight);
    EXPECT_EQ(translated, 1);
    EXPECT_FALSE(m.bar->inMenuLoop());
  }
  {
    // English without the marker: no translator, the right press is the bar's own.
    ScopedProgramLanguage english("EN", false);
    ui::test::press(*m.bar, c, ui::mbRight);
    ui::test::release(*m.bar, c, ui::mbRight);
    EXPECT_EQ(translated, 1);
    m.bar->closeMenus();
  }
  g_TranslateFrameworkControlHook = saved;
  ui::test::press(*m.bar, c, ui::mbLeft);
  EXPECT_EQ(m.bar->openButton(), 0);
  m.bar->closeMenus();
}

// A "-" among the top items is a narrow divider on the bar: a vertical line in the bar colour's separator shade,
// passed over by the arrow keys and opening nothing when pressed; the captions around it read on the bar.
TEST(KalvMenuBar, SeparatorOnTheBarIsAVerticalLine) {
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(0, 0, 640, 200);
  auto* am = new ui::ActionManager(&w);
  auto& b = am->addActionBar();
  auto mk = [&](const char* cap) {
    auto* a = new ui::Action(&w);
    a->setCaption(cap);
    return a;
  };
  b.add("&Fisiere")->add("Parteneri", mk("Parteneri"));
  b.add("-");
  b.add("&Documente")->add("Facturi", mk("Facturi"));
  auto* bar = new TKalvActionMainMenuBar(&w);
  bar->setParent(&w);
  bar->setBounds(0, 0, 640, 26);
  bar->setActionManager(am, 0);
  w.show();
  ui::test::pump();
  ASSERT_EQ(bar->buttonCount(), 3);
  const auto sep = bar->buttons(1)->boundsRect();
  EXPECT_TRUE(bar->buttons(1)->separator());
  EXPECT_EQ(sep.width(), ui::CustomMenuButton::SeparatorWidth);

  auto bmp = ui::test::renderToBitmap(*bar);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/menubar_separator_" +
                              GetThemeModeName(ThemeMode) + ".png");
  const TColor back = ColorToRGB(bar->colorMap().color);
  const TColor line = ShadeForContrast(back, 10, 2);
  const int x = (sep.left + sep.right) / 2, y = bar->height() / 2;
  EXPECT_EQ(ui::test::pixel(*bmp, x, y), line);
  EXPECT_EQ(ui::test::pixel(*bmp, x - 2, y), back) << "one pixel wide";
  for (int i : {0, 2}) {
    pf::rtl::Rect r = bar->buttons(i)->boundsRect();
    EXPECT_GE(kvz::testing::PartContrast(*bmp, r), 4.5) << bar->buttons(i)->caption();
  }

  // A press on the divider opens nothing.
  ui::test::click(*bar, {x, y});
  EXPECT_FALSE(bar->inMenuLoop());
  // The arrows pass over it both ways.
  ui::test::click(*bar, bar->buttons(0)->boundsRect().center());
  ASSERT_EQ(bar->openButton(), 0);
  ui::WinControl* keys = ui::screen().activeControl();
  if (!keys) keys = ui::screen().activeForm();
  ASSERT_NE(keys, nullptr);
  ui::test::key(*keys, ui::VK_RIGHT);
  EXPECT_EQ(bar->openButton(), 2);
  ui::test::key(*keys, ui::VK_LEFT);
  EXPECT_EQ(bar->openButton(), 0);
  bar->closeMenus();
}
