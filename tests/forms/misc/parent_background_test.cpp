// A transparent check box shows what its parent really paints behind it: on a panel that takes its own parent's
// background, the form's colour shows through, not the panel's flat colour.
#include <gtest/gtest.h>

#include <memory>

#include "forms/KalvActives.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/testing.h"
#include "test_output.h"

namespace test = pf::ui::test;
using namespace kvz;

namespace {

TEST(ParentBackground, ATransparentCheckBoxShowsThePanelsRealBackground) {
  constexpr TColor kFormColour = 0xF0DCC0, kPanelColour = 0x2020C0;
  std::unique_ptr<pf::ui::Form> form(pf::ui::Form::createNew(nullptr));
  form->setBounds(80, 80, 320, 160);
  form->setColor(kFormColour);
  auto* panel = new pf::ui::Panel(form.get());
  panel->setParent(form.get());
  panel->setBevelOuter(pf::ui::bvNone);
  panel->setBounds(10, 10, 280, 100);
  // The panel's own colour never shows: it takes the form's background.
  panel->setColor(kPanelColour);
  panel->setParentBackground(true);
  auto* box = new TKalvActiveCheckBox(form.get());
  box->setParent(panel);
  box->setBounds(20, 30, 220, 24);
  box->setCaption("Da");
  box->SetTransparent(true);
  form->show();
  test::pump(5);
  // The user ticks the box: it paints again over what lies behind it.
  test::click(*box, {box->width() - 10, box->height() / 2});
  test::pump(5);
  EXPECT_EQ(box->State(), pf::ui::cbChecked);
  std::unique_ptr<pf::ui::Bitmap> shot = test::renderToBitmap(*panel);
  ASSERT_TRUE(shot);
  test::savePng(*shot, kvz::testing::testOutputDir("forms") + "/parent_background_check_box.png");
  // A point of the panel beside the box, and one of the box right of its caption (panel coordinates).
  EXPECT_EQ(test::pixel(*shot, 260, 50), kFormColour);
  EXPECT_EQ(test::pixel(*shot, box->left() + box->width() - 12, box->top() + 3), kFormColour);
}

}  // namespace
