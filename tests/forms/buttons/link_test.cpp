// Panels and forms create the framework's buttons once the buttons are linked in.
#include <gtest/gtest.h>

#include <memory>

#include "forms/KalvActives.h"
#include "forms/KalvButtonsLink.h"
#include "forms/KalvForms.h"
#include "forms/KalvPanels.h"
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

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  InitGlobals();
  SetTokenDefaults();
  LookUnitStart();
  LinkButtonsIntoForms();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  LookUnitEnd();
  return rc;
}
