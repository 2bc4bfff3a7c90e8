#include <gtest/gtest.h>

#include "pf/ui/testing.h"
#include "services/KalvCalcForm.h"
#include "test_output.h"

namespace {

TEST(CalculatorForm, AddJoinsTheOperatorOfTheButtonDown) {
  TFrmSmartComp form(nullptr);
  form.SComp->setText("3");
  form.BOri->setDown(true);
  form.SCAdd(-2);
  EXPECT_EQ(form.SComp->text(), "3*(-2)");
  form.SComp->setText("3+");
  form.SCAdd(-2);
  EXPECT_EQ(form.SComp->text(), "3+(-2)");
  EXPECT_EQ(form.SmartResult->caption(), "1");
}

TEST(CalculatorForm, LiveResultKeepsTheLastGoodValueAfterAnError) {
  TFrmSmartComp form(nullptr);
  form.SCompEnter();
  EXPECT_EQ(form.SComp->text(), "");
  form.SComp->setText("2+3*4");
  EXPECT_EQ(form.SmartResult->caption(), "14");
  EXPECT_EQ(form.SmartResult->color(), 0xA9CC68);
  form.SComp->setText("2+3*");
  EXPECT_TRUE(form.CalcError);
  EXPECT_EQ(form.SmartResult->caption(), "14");
  EXPECT_EQ(form.SmartResult->color(), 0x0000FF);
  form.SCBClearClick();
  form.SCBLParClick();
  form.SCBCifraClick(form.BClear);  // any button: its caption is appended
  EXPECT_EQ(form.SComp->text(), "(Clr");
  form.SComp->setText("1.234,5*2");
  form.SCSmartResultClick();
  EXPECT_EQ(form.SComp->text(), "2469");
  char32_t k = U'.';
  form.SCompKeyPress(k);
  EXPECT_EQ(k, U',');
  EXPECT_EQ(form.BEgal->caption(), "=");
  form.setBounds(0, 0, 260, 140);
  auto bmp = pf::ui::test::renderToBitmap(form);
  pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("services_messages") + "/calculator.png");
}

}  // namespace
