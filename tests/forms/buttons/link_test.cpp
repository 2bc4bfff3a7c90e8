// Panels and forms create the framework's buttons once the buttons are linked in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework_main.h"

#include "forms/KalvActives.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "services/KalvMultiLangDlgForms.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;

TEST(ButtonsLink, FactoryMakesTouchButtonsOfTheKind) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  pf::ui::Button* b = CreateKalvButton(form.get(), mkOK);
  auto* touch = dynamic_cast<TKalvTouchButton*>(b);
  ASSERT_NE(touch, nullptr);
  EXPECT_EQ(touch->caption(), "O&K");
  EXPECT_EQ(touch->modalResult(), pf::ui::mrOk);
  pf::ui::Button* login = CreateKalvButton(form.get(), mkLoginUser);  // a kind without a table row
  EXPECT_EQ(dynamic_cast<TKalvTouchButton*>(login)->Kind(), mkLoginUser);
}

TEST(ButtonsLink, NewBackgroundSnapshotMarksTheGlassButtonsOnIt) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  form->setBounds(0, 0, 400, 300);
  auto* strip = new TKalvTransparentPanel(form.get());
  strip->setParent(form.get());
  strip->setBounds(0, 0, 120, 200);
  auto* onStrip = new kvz::TKalvGlassButton(form.get());
  onStrip->setParent(strip);
  auto* elsewhere = new kvz::TKalvGlassButton(form.get());
  elsewhere->setParent(form.get());
  onStrip->ForceRedraw = elsewhere->ForceRedraw = false;
  strip->CaptureBackground();
  EXPECT_TRUE(onStrip->ForceRedraw);
  EXPECT_FALSE(elsewhere->ForceRedraw);
}

TEST(ButtonsLink, FrameworkPanelsArePlatformPanels) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  auto* painted = new TKalvPaintedPanel(form.get());
  auto* plain = new TKalvPanel(form.get());
  auto* label = new pf::ui::Label(form.get());
  EXPECT_TRUE(pf::ui::isPanel(painted));
  EXPECT_TRUE(pf::ui::isPanel(plain));
  EXPECT_FALSE(pf::ui::isPanel(label));
  EXPECT_EQ(plain->bevelOuter(), pf::ui::bvNone);  // the framework's default, not the platform's raised bevel
  // A framework button on a painted panel takes the panel's colour.
  painted->setParent(form.get());
  painted->setColor(0x2B5F8A);
  auto* b = new kvz::TKalvNiceButton(form.get());
  b->setParent(painted);
  EXPECT_EQ(static_cast<TColor>(kvz::BackdropColor(b, 0)), 0x2B5F8A);
}

TEST(ButtonsLink, ToolbarsExportTheirButtons) {
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  auto* bar = new TKalvBtnToolbar(form.get());
  auto* b = new TKalvButton(bar, mkSave);
  b->setParent(bar);
  TKalvButtonList list;
  ASSERT_TRUE(KalvFormControlHooks().ExportToolbarButtons(bar, list));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetButton(0), b);
  TKalvButtonList none;
  EXPECT_FALSE(KalvFormControlHooks().ExportToolbarButtons(form.get(), none));
  KalvFormControlHooks().ClearColorButton(b);
  EXPECT_FALSE(b->IsColorButton);
}

// The input dialogs after the buttons are linked in: the framework's buttons, OK by a click, and a white title over
// a form of Tag 1234.
TEST(ButtonsLink, InputDialogsWearTheFrameworksButtons) {
  struct Case {
    int tag;
    pf::rtl::Color title;
  } cases[] = {{0, 0x505050}, {1234, 0xFFFFFF}};
  for (const Case& c : cases) {
    std::unique_ptr<pf::ui::Form> under(pf::ui::Form::createNew(nullptr));
    under->setTag(c.tag);
    under->setBounds(0, 0, 300, 200);
    under->show();
    under->setFocus();
    bool nice = false;
    pf::rtl::Color title = 0;
    pf::ui::test::onNextModal([&](pf::ui::Form& f) {
      pf::ui::Button *ok = nullptr, *cancel = nullptr;
      pf::ui::Edit* edit = nullptr;
      // The prompt's panel belongs to the caller: its edit is found among the shown controls.
      std::function<void(pf::ui::WinControl&)> walk = [&](pf::ui::WinControl& w) {
        for (pf::ui::Control* k : w.controlList()) {
          if (auto* b = dynamic_cast<pf::ui::Button*>(k)) (b->modalResult() == pf::ui::mrOk ? ok : cancel) = b;
          if (auto* e = dynamic_cast<pf::ui::Edit*>(k); e && !edit) edit = e;
          if (auto* c = dynamic_cast<pf::ui::WinControl*>(k)) walk(*c);
        }
      };
      walk(f);
      nice = dynamic_cast<TKalvNiceButton*>(ok) && dynamic_cast<TKalvNiceButton*>(cancel);
      pf::ui::Panel* band = nullptr;
      for (pf::ui::Control* k : f.controlList())
        if (auto* p = dynamic_cast<pf::ui::Panel*>(k); p && p->align() == pf::ui::alTop) band = p;
      if (band) {
        title = band->color();
        // The caption reads on the band.
        EXPECT_GE(kvz::testing::TextContrast(*band, pf::rtl::Rect(0, 0, band->width() / 2, band->height())), 4.5);
      }
      auto bmp = pf::ui::test::renderToBitmap(f);
      // The prompt's field keeps the light colours of the light dialog in every mode.
      if (edit) {
        const pf::rtl::Rect e = kvz::testing::RectIn(*edit, f);
        const int ox = (bmp->width() - f.clientWidth()) / 2, oy = bmp->height() - f.clientHeight() - ox;
        const pf::rtl::Color inside = pf::ui::test::pixel(*bmp, e.right + ox - 6, e.top + oy + e.height() / 2);
        EXPECT_GT(GetContrastRatio(inside, 0), GetContrastRatio(inside, 0xFFFFFF)) << std::hex << inside;
      }
      pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("forms") + "/input_dialog_tag" +
                                      std::to_string(c.tag) + "_" + GetThemeModeName(ThemeMode) + ".png");
      if (!ok || !edit) {
        f.setModalResult(pf::ui::mrCancel);
        return;
      }
      edit->setFocus();
      pf::ui::test::typeText(*edit, "abc");
      pf::ui::test::click(*ok, pf::ui::test::centre(*ok));
      if (f.modalResult() == pf::ui::mrNone) f.setModalResult(pf::ui::mrCancel);
    });
    std::string value;
    EXPECT_TRUE(InputTextDlg("Nume", "Numele", value, false, false)) << c.tag;
    EXPECT_EQ(value, "abc") << c.tag;
    EXPECT_TRUE(nice) << c.tag;
    EXPECT_EQ(title, c.title) << c.tag;
  }
}

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
