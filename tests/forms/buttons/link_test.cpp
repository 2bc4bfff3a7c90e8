// Panels and forms create the framework's buttons once the buttons are linked in.
#include <gtest/gtest.h>

#include "framework_main.h"

#include <memory>

#include "forms/KalvActives.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/testing.h"
#include "theme/KalvImageSource.h"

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

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
