#include <gtest/gtest.h>

#include "pf/ui/application.h"
#include "pf/ui/testing.h"
#include "services/KalvMultiLangDlgForms.h"
#include "services/Texte.h"
#include "test_output.h"

namespace {

using namespace pf::ui;

class TimeMessage : public ::testing::Test {
protected:
  void SetUp() override { CreateTextModules(); }
  void TearDown() override {
    test::pump();
    EXPECT_EQ(g_TimeMessageForm, nullptr);
  }
};

TEST(TimeMessageShadow, FactorAtSampleDistances) {
  EXPECT_DOUBLE_EQ(TimeMessageShadowFactor(12), 1.0);
  EXPECT_DOUBLE_EQ(TimeMessageShadowFactor(0), 0.78);
  EXPECT_DOUBLE_EQ(TimeMessageShadowFactor(-5), 0.78);
  EXPECT_NEAR(TimeMessageShadowFactor(6), 1 - 0.22 * 0.25, 1e-12);
}

TEST_F(TimeMessage, ClassicClosesOnTheFourthTickAndOnlyOneShows) {
  ShowTimeMessage(5, nullptr, {100, 100}, 50, 10, faceIcon);
  TKalvTimeMessageForm* form = g_TimeMessageForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->width(), 140);
  EXPECT_EQ(form->height(), 30);
  ShowTimeMessage(5, nullptr, {300, 300}, 50, 10, faceIcon);
  EXPECT_EQ(g_TimeMessageForm, form);
  for (int i = 0; i < 3; ++i) test::fireTimer(*form, 6);
  EXPECT_EQ(g_TimeMessageForm, form);
  test::fireTimer(*form, 6);
  EXPECT_EQ(g_TimeMessageForm, nullptr);
}

TEST_F(TimeMessage, ClickPressesTheButtonAfterClosing) {
  Form host(&Application::instance());
  auto* button = new Button(&host);
  button->setParent(&host);
  int clicks = 0;
  button->onClick = [&](pf::rtl::Component*) { ++clicks; };
  ShowTimeMessage(5, button, {100, 100}, 200, 20, faceIcon);
  ASSERT_NE(g_TimeMessageForm, nullptr);
  g_TimeMessageForm->UserClicked();
  EXPECT_EQ(clicks, 0);
  test::fireTimer(*g_TimeMessageForm, 6);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TimeMessage, ModernFadesInAndOutAndSkipsReadOnlyControls) {
  Form host(&Application::instance());
  host.setBounds(0, 0, 400, 200);
  auto* edit = new Edit(&host);
  edit->setParent(&host);
  edit->setBounds(10, 10, 200, 24);
  edit->setReadOnly(true);
  EXPECT_TRUE(IsControlReadOnly(edit));
  EXPECT_FALSE(IsControlReadOnly(nullptr));
  host.show();
  const Point at = edit->clientToScreen({0, 0});
  ShowTimeMessage(5, nullptr, at, 200, 24, faceStopMark);
  EXPECT_EQ(g_TimeMessageForm, nullptr);
  edit->setReadOnly(false);
  ShowTimeMessage(5, nullptr, at, 200, 24, faceStopMark);
  TKalvTimeMessageForm* form = g_TimeMessageForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->height(), 72);
  EXPECT_EQ(form->alphaBlendValue(), 0);
  for (int i = 0; i < 8; ++i) test::fireTimer(*form, 7);
  EXPECT_EQ(form->alphaBlendValue(), 255);
  test::savePng(form->FBack, kvz::testing::testOutputDir("services_messages") + "/time_message.png");
  for (int i = 0; i < 4; ++i) test::fireTimer(*form, 6);
  EXPECT_EQ(form->FadeDir, -1);
  for (int i = 0; i < 8; ++i)
    if (g_TimeMessageForm) test::fireTimer(*form, 7);
  EXPECT_EQ(g_TimeMessageForm, nullptr);
  host.hide();
}

}  // namespace
