/*
 * Checks the progress window that long operations drive through StartProgres, InitProgres,
 * StepProgres and StopProgres. Start opens one global window and disables the controls it is
 * given, Init begins a phase with its range, and each Step advances the counter and tells the
 * caller whether to go on. Stop closes the window and gives the controls back. Since the window
 * and the test mode flag are global, each test starts with test mode off and ends with a stop.
 */
#include <gtest/gtest.h>

#include "dialogs/KalvProgres.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "test_output.h"

namespace {

struct Progres : ::testing::Test {
  void SetUp() override {
    g_TestMode = false;
    Host = new pf::ui::Form(nullptr);
    A = new pf::ui::Button(Host);
    B = new pf::ui::Button(Host);
    A->setParent(Host);
    B->setParent(Host);
  }
  void TearDown() override {
    // The stop comes before the form is deleted, because it may still have to enable buttons that
    // belong to that form.
    StopProgres();
    delete Host;
  }
  pf::ui::Form* Host = nullptr;
  pf::ui::Button *A = nullptr, *B = nullptr;
};

TEST_F(Progres, InTestModeNothingOpensAndStepsAnswerFalse) {
  g_TestMode = true;
  StartProgres(A, nullptr, nullptr, "x", true);
  InitProgres("Copiere", 0, 3, "t");
  EXPECT_EQ(g_ProgresForm, nullptr);
  EXPECT_TRUE(A->enabled());
  EXPECT_FALSE(StepProgres(" "));
  g_TestMode = false;
}

TEST_F(Progres, StepBeforeStartAndAfterStopAnswersFalse) {
  EXPECT_FALSE(StepProgres(" "));
  StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", false);
  EXPECT_TRUE(StepProgres(" "));
  StopProgres();
  EXPECT_EQ(g_ProgresForm, nullptr);
  EXPECT_FALSE(StepProgres(" "));
}

TEST_F(Progres, PhaseAndStepLinesFollowTheCounterRule) {
  StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", false);
  ASSERT_NE(g_ProgresForm, nullptr);
  EXPECT_EQ(g_ProgresForm->TitleBar1->Caption(), "Creare ZADAZIVUZ");
  EXPECT_FALSE(g_ProgresForm->oBtCancel->visible());

  InitProgres("  Copiere ", 0, 3, " ");
  // The text is trimmed and gets the count of the phase, here 3, because the title is a single
  // blank. With a title of its own, as in "Doi" below, the text stands without a count.
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "Copiere(3)");
  EXPECT_EQ(g_ProgresForm->TitleBar1->Caption(), "Creare ZADAZIVUZ");  // one blank keeps the title
  // 3 * 5 / 333 pixels: every count is a jump
  std::vector<std::string> lines;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(StepProgres(" "));
    lines.push_back(g_ProgresForm->Mesaj->caption());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Copiere(1/3)", "Copiere(2/3)", "Copiere(3/3)"}));
  EXPECT_EQ(g_ProgresForm->gauge->progress(), 3);

  InitProgres("Doi", 0, 2, "Alt titlu");
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "Doi");
  EXPECT_EQ(g_ProgresForm->TitleBar1->Caption(), "Alt titlu");
  StepProgres("Nou");
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "Nou");

  // 666 over 333 pixels: the bar moves only after more than 10 counts
  InitProgres("Mult", 0, 666, " ");
  // The step is 666 * 5 / 333 = 10. Counts 1 to 10 do not pass it, so the bar and the text stay as
  // they were; the 11th does, and both jump straight to 11.
  EXPECT_DOUBLE_EQ(g_ProgresForm->ProgressStep, 10.0);
  for (int i = 0; i < 10; ++i) StepProgres(" ");
  EXPECT_EQ(g_ProgresForm->gauge->progress(), 0);
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "Mult(666)");
  StepProgres(" ");
  EXPECT_EQ(g_ProgresForm->gauge->progress(), 11);
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "Mult(11/666)");
  // an empty message (not one blank) replaces the line with the counter alone
  InitProgres("Zece", 0, 10, " ");
  for (int i = 0; i < 3; ++i) StepProgres(" ");
  StepProgres("");
  EXPECT_EQ(g_ProgresForm->Mesaj->caption(), "(4/10)");

  // negative bounds keep the range and the title
  InitProgres("Neg", -1, -1, " ");
  EXPECT_EQ(g_ProgresForm->ProgressCounter, -1);
  // The maximum is still the 10 of the "Zece" phase, as a negative bound does not replace it.
  EXPECT_EQ(g_ProgresForm->gauge->maxValue(), 10);
}

TEST_F(Progres, CancelRestoresControlsAtOnceAndStopsTheCaller) {
  // B is disabled beforehand to show that the window restores the earlier state of a control and
  // does not simply enable it.
  B->setEnabled(false);
  StartProgres(A, B, nullptr, "Traducere", true);
  EXPECT_FALSE(A->enabled());
  EXPECT_FALSE(B->enabled());
  // a second start changes nothing
  pf::ui::Button C(Host);
  StartProgres(&C, nullptr, nullptr, "Alta", false);
  EXPECT_TRUE(C.enabled());
  EXPECT_EQ(g_ProgresForm->TitleBar1->Caption(), "Traducere");

  InitProgres("Pasi", 0, 100, " ");
  int steps = 0;
  // The click comes inside the fifth turn, so the next StepProgres answers false and the loop ends
  // with steps at 5. The limit of 50 fails the test if the cancel is ignored.
  while (StepProgres(" ")) {
    if (++steps == 5) pf::ui::test::click(*g_ProgresForm->oBtCancel, pf::ui::test::centre(*g_ProgresForm->oBtCancel));
    ASSERT_LT(steps, 50);
  }
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(A->enabled());   // given back at the click
  EXPECT_FALSE(B->enabled());  // it was disabled before
  // Cancel gives the controls back but leaves the window in place; it is closed by StopProgres,
  // which must not change the buttons a second time.
  EXPECT_NE(g_ProgresForm, nullptr);
  StopProgres();
  EXPECT_TRUE(A->enabled());
  EXPECT_FALSE(B->enabled());
}

TEST_F(Progres, RendersTheWindow) {
  StartProgres(nullptr, nullptr, nullptr, "Creare ZADAZIVUZ", true);
  InitProgres("SQL", 0, 10, " ");
  for (int i = 0; i < 4; ++i) StepProgres(" ");
  pf::ui::test::pump();
  auto bmp = pf::ui::test::renderToBitmap(*g_ProgresForm);
  ASSERT_TRUE(bmp);
  EXPECT_TRUE(pf::ui::test::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "progres.png"));
}

}  // namespace
