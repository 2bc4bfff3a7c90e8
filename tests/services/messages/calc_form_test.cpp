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

// Typed into the calculator: the panel follows the line while it is good and turns red on an error, keeping the
// last good value. "=" (the button, Enter, a double click on the panel) takes a good value into the line; on an
// expression in error it leaves the expression to mend and the panel red.
TEST(CalculatorForm, LiveResultKeepsTheLastGoodValueAfterAnError) {
  namespace t = pf::ui::test;
  TFrmSmartComp form(nullptr);
  form.setBounds(0, 0, 260, 140);
  form.show();
  t::pump(10);
  t::click(*form.SComp, t::centre(*form.SComp));
  t::pump();
  EXPECT_EQ(form.SComp->text(), "");
  t::typeText(*form.SComp, "2+3*4");
  t::pump();
  EXPECT_EQ(form.SmartResult->caption(), "14");
  EXPECT_EQ(form.SmartResult->color(), 0xA9CC68);
  t::key(*form.SComp, pf::ui::VK_BACK);
  t::pump();
  EXPECT_EQ(form.SComp->text(), "2+3*");
  EXPECT_TRUE(form.CalcError);
  EXPECT_EQ(form.SmartResult->caption(), "14");
  EXPECT_EQ(form.SmartResult->color(), 0x0000FF);
  t::click(*form.BClear, t::centre(*form.BClear));
  t::click(*form.SComp, t::centre(*form.SComp));
  t::typeText(*form.SComp, "8");
  t::pump();
  EXPECT_EQ(form.SmartResult->caption(), "8");
  t::typeText(*form.SComp, "(5+1");
  t::pump();
  EXPECT_TRUE(form.CalcError);
  // Every way of "=" on the expression in error.
  const auto stays = [&](const char* how) {
    t::pump();
    EXPECT_EQ(form.SComp->text(), "8(5+1") << how;
    EXPECT_EQ(form.SmartResult->caption(), "8") << how;
    EXPECT_EQ(form.SmartResult->color(), 0x0000FF) << how;
  };
  t::click(*form.BEgal, t::centre(*form.BEgal));
  stays("the button");
  t::click(*form.SComp, t::centre(*form.SComp));
  t::key(*form.SComp, pf::ui::VK_RETURN);
  stays("Enter");
  t::dblClick(*form.SmartResult, t::centre(*form.SmartResult));
  stays("a double click on the panel");
  // Mended, the expression's value goes into the line (a group written after a number joins it).
  t::click(*form.SComp, t::centre(*form.SComp));
  t::typeText(*form.SComp, ")");
  t::key(*form.SComp, pf::ui::VK_RETURN);
  t::pump();
  EXPECT_EQ(form.SComp->text(), "86");
  EXPECT_EQ(form.SmartResult->color(), 0xA9CC68);
  t::click(*form.BClear, t::centre(*form.BClear));
  t::click(*form.SComp, t::centre(*form.SComp));
  t::typeText(*form.SComp, "1234,5*2");
  t::click(*form.BEgal, t::centre(*form.BEgal));
  t::pump();
  EXPECT_EQ(form.SComp->text(), "2469");
  // A typed point is the decimal separator.
  t::click(*form.SComp, t::centre(*form.SComp));
  t::typeText(*form.SComp, ".5");
  t::pump();
  EXPECT_EQ(form.SComp->text(), "2469,5");
  form.SCBClearClick();
  form.SCBLParClick();
  form.SCBCifraClick(form.BClear);  // any button: its caption is appended
  EXPECT_EQ(form.SComp->text(), "(Clr");
  EXPECT_EQ(form.BEgal->caption(), "=");
  auto bmp = t::renderToBitmap(form);
  t::savePng(*bmp, kvz::testing::testOutputDir("services_messages") + "/calculator.png");
  form.hide();
}

}  // namespace
