// The framework's menu bar on a main window: a drop-down open in two module schemes, the scheme of a bar outside a
// main window, and a right press in translation mode that opens the translation and no menu.
#include <gtest/gtest.h>

#include <memory>

#include "mainwindow/KalvActionMainMenu.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/testing.h"
#include "program_language.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvTranslateControl.h"
#include "tests/support/test_output.h"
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
