// The touch menu: one column of buttons for the leaves, sub-menu captions as prefixes, skipped items, the chosen item
// clicked once after the form closed (unnamed items and menus built on popup included), the rows and the placement.
#include <gtest/gtest.h>

#include <memory>

#include "forms/KalvButtons.h"
#include "mainwindow/TouchMenu.h"
#include "pf/ui/menus.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "services/KalvUtilsUI.h"
#include "tests/support/temp_program_folder.h"
#include "tests/support/test_output.h"
#include "tests/support/text_contrast.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

ui::MenuItem* Add(ui::PopupMenu& m, ui::MenuItem& parent, const std::string& caption, const std::string& name = {}) {
  auto* i = new ui::MenuItem(&m);
  i->setCaption(caption);
  if (!name.empty()) i->setName(name);
  parent.add(i);
  return i;
}

std::vector<std::string> Captions(TFrmTouchMenu& f) {
  std::vector<std::string> out;
  for (auto* b : f.Buttons()) out.push_back(b->caption());
  return out;
}

}  // namespace

TEST(TouchMenu, FlattenedCaptionsAndOneClick) {
  TempProgramFolder dir;  // the form keeps its window state beside the program
  ui::PopupMenu m(nullptr);
  m.setName("PopupDocs");
  int clicked = 0, other = 0;
  Add(m, m.items(), "&Nou", "MNou")->onClick = [&](pf::rtl::Component*) { ++other; };
  Add(m, m.items(), "-");
  Add(m, m.items(), "Ascuns")->setVisible(false);
  Add(m, m.items(), "Blocat")->setEnabled(false);
  auto* exp = Add(m, m.items(), "&Export");
  auto* fmt = Add(m, *exp, "Format");
  Add(m, *fmt, "&PDF")->onClick = [&](pf::rtl::Component*) { ++clicked; };  // unnamed
  std::vector<std::string> seen;
  ui::test::onNextModal([&](ui::Form& f) {
    auto& t = dynamic_cast<TFrmTouchMenu&>(f);
    seen = Captions(t);
    EXPECT_EQ(t.SaveName, "PopupDocs");
    ui::test::renderToBitmap(t);
    auto bmp = ui::test::renderToBitmap(t);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/touchmenu.png");
    t.Buttons()[1]->click();
  });
  EXPECT_TRUE(TFrmTouchMenu::ExecuteMenu(10, 10, m));
  EXPECT_EQ(seen, (std::vector<std::string>{"Nou", "Export - Format - PDF"}));
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(FrmTouchMenu, nullptr);
}

// The touch menu in the mode the start-up read (the binary runs once per mode for the main window's look): its
// captions read at 4.5:1 and its close picture at 3:1 (the library's red disc reads at about 1.4:1 on its grey).
TEST(MainWindowLook, TouchMenuReads) {
  TempProgramFolder dir;
  const std::string mode = kvz::GetThemeModeName(kvz::ThemeMode);
  ui::PopupMenu m(nullptr);
  m.setName("PopupLook");
  Add(m, m.items(), "&Nou", "MNou");
  Add(m, m.items(), "Export");
  bool seen = false;
  ui::test::onNextModal([&](ui::Form& f) {
    auto& t = dynamic_cast<TFrmTouchMenu&>(f);
    ui::test::pump();
    auto bmp = ui::test::renderToBitmap(t);
    const int ox = (bmp->width() - t.clientWidth()) / 2, oy = bmp->height() - t.clientHeight() - ox;
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/touchmenu_" + mode + ".png");
    for (const auto& bad : kvz::testing::UnreadableCaptions(*bmp, t, {ox, oy})) ADD_FAILURE() << mode << ": " << bad;
    ASSERT_NE(t.Psystem, nullptr);
    const pf::rtl::Rect r = kvz::testing::RectIn(*t.Psystem, t);
    EXPECT_GE(kvz::testing::PartContrast(*bmp, pf::rtl::Rect(r.left + ox, r.top + oy, r.right + ox, r.bottom + oy)), 3.0)
        << mode << " close picture";
    seen = true;
    t.setModalResult(ui::mrCancel);
  });
  TFrmTouchMenu::ExecuteMenu(10, 10, m);
  EXPECT_TRUE(seen);
}

TEST(TouchMenu, AMenuBuiltOnPopupOffersItsItems) {
  TempProgramFolder dir;  // the form keeps its window state beside the program
  ui::PopupMenu m(nullptr);
  int chosen = 0;
  m.onPopup = [&](pf::rtl::Component*) {
    m.items().clear();
    Add(m, m.items(), "...nedefinit...")->onClick = [&](pf::rtl::Component*) { ++chosen; };
  };
  std::size_t buttons = 0;
  ui::test::onNextModal([&](ui::Form& f) {
    auto& t = dynamic_cast<TFrmTouchMenu&>(f);
    buttons = t.Buttons().size();
    if (buttons) t.Buttons()[0]->click();
  });
  TFrmTouchMenu::ExecuteMenu(0, 0, m);
  EXPECT_EQ(buttons, 1u);
  EXPECT_EQ(chosen, 1);
}

TEST(TouchMenu, EscAndEmptyMenusChooseNothing) {
  TempProgramFolder dir;  // the form keeps its window state beside the program
  ui::PopupMenu m(nullptr);
  int clicked = 0;
  Add(m, m.items(), "Unu")->onClick = [&](pf::rtl::Component*) { ++clicked; };
  ui::test::answerNextModal(ui::mrCancel);
  TFrmTouchMenu::ExecuteMenu(0, 0, m);
  EXPECT_EQ(clicked, 0);
  ui::PopupMenu empty(nullptr);
  Add(empty, empty.items(), "-");
  std::size_t n = 99;
  ui::test::onNextModal([&](ui::Form& f) {
    n = dynamic_cast<TFrmTouchMenu&>(f).Buttons().size();
    f.setModalResult(ui::mrCancel);
  });
  TFrmTouchMenu::ExecuteMenu(0, 0, empty);
  EXPECT_EQ(n, 0u);
}

TEST(TouchMenu, ManyItemsGrowTheFormToFortyPixelRows) {
  TempProgramFolder dir;  // the form keeps its window state beside the program
  ui::PopupMenu m(nullptr);
  for (int i = 0; i < 12; ++i) Add(m, m.items(), "Rand " + std::to_string(i));
  std::unique_ptr<TFrmTouchMenu> form(TFrmTouchMenu::Build(nullptr));
  TFrmTouchMenu& f = *form;
  f.MakeButtons(m.items(), "");
  // The panel holds 12 rows of 40 pixels (its border inside them), so each row gets about 40 pixels.
  EXPECT_GE(f.PBut->height(), 12 * 40);
  f.PButResize(&f);
  EXPECT_EQ(f.Buttons()[0]->height(), (f.PBut->height() - 2 * f.PBut->borderWidth()) / 12);
}

TEST(TouchMenu, ShownInTestModeUnderAControl) {
  TempProgramFolder dir;  // the form keeps its window state beside the program
  ui::Form host(nullptr);
  host.setBounds(0, 0, 300, 200);
  ui::Button btn(&host);
  btn.setParent(&host);
  ui::PopupMenu m(nullptr);
  int clicked = 0;
  Add(m, m.items(), "Unu")->onClick = [&](pf::rtl::Component*) { ++clicked; };
  const bool saved = g_TestMode;
  g_TestMode = true;
  ui::test::onNextModal([&](ui::Form& f) { dynamic_cast<TFrmTouchMenu&>(f).Buttons()[0]->click(); });
  PopupMenuUnderControl(&btn, &m);
  g_TestMode = saved;
  EXPECT_EQ(clicked, 1);
}
