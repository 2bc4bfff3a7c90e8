// The scroll box keeps the arrow keys; the paper panel paints its sheet.

#include <gtest/gtest.h>

#include "framework_main.h"

#include "forms/KalvMiscCtrls.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/messages.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "test_output.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

namespace test = pf::ui::test;

namespace {

// A form with a focused box and an edit after it in the tab order.
template <class Box>
struct ArrowForm {
  // Declared first because the initialisers of box and edit take its address, and members are
  // built in declaration order.
  pf::ui::Form form{nullptr};
  Box* box = new Box(&form);
  pf::ui::Edit* edit = new pf::ui::Edit(&form);
  ArrowForm() {
    form.setBounds(0, 0, 300, 200);
    box->setParent(&form);
    box->setBounds(10, 10, 150, 100);
    box->setTabStop(true);
    box->setTabOrder(0);
    edit->setParent(&form);
    edit->setBounds(10, 120, 100, 24);
    edit->setTabOrder(1);
    form.show();
    // Both tab stops exist and the form is shown by now, so the test starts with the focus on the
    // box and the edit as the next place it could go.
    box->setFocus();
    test::pump();
  }
};

TEST(KalvScrollBox, ArrowKeysReachTheBoxInsteadOfMovingTheFocus) {
  ArrowForm<TKalvScrollBox> f;
  ASSERT_TRUE(f.box->focused());
  test::MessageLog log(*f.box);
  for (int vk : {pf::ui::VK_DOWN, pf::ui::VK_RIGHT, pf::ui::VK_UP, pf::ui::VK_LEFT}) test::key(*f.box, vk);
  EXPECT_TRUE(f.box->focused());
  // One key-down for each of the four arrows: none was taken for navigation before it reached the
  // box.
  EXPECT_EQ(log.ids({pf::ui::WM_KEYDOWN}).size(), 4u);
  // Masking first means that other dialog-code bits may be set without failing the check.
  EXPECT_EQ(f.box->perform(pf::ui::WM_GETDLGCODE, 0, 0) & pf::ui::DLGC_WANTARROWS, pf::ui::DLGC_WANTARROWS);
}

// Swaps the library's paper picture for one of the given size while a test runs.
class PaperPicture {
public:
  // pic_ is the image source's own bitmap, not a copy, and it must not be null here: its size is
  // read at once.
  PaperPicture(int w, int h) : pic_(kvz::ImageSource->FacesImg()->FacesGetImage(faceHartie)) {
    oldW_ = pic_->width();
    oldH_ = pic_->height();
    pic_->setSize(w, h);
  }
  ~PaperPicture() { pic_->setSize(oldW_, oldH_); }

private:
  pf::ui::Bitmap* pic_;
  int oldW_, oldH_;
};

TEST(KalvPaperPanel, SheetIsAsWideAsThePaperPictureInTheMiddle) {
  ASSERT_TRUE(kvz::ImageSource->FacesImg()->FacesGetImage(faceHartie));
  // Made before the form, so it is destroyed after it: the picture keeps its test size for as long
  // as the panel exists.
  PaperPicture paper(20, 20);
  pf::ui::Form form(nullptr);
  form.setBounds(0, 0, 120, 140);
  auto* p = new TKalvPaperPanel(&form);
  // The size the panel gives itself, read before setBounds replaces it.
  EXPECT_EQ(p->width(), 32);
  EXPECT_EQ(p->height(), 300);
  p->setParent(&form);
  p->setBounds(40, 10, 40, 120);
  p->setColor(0x808080);
  form.show();
  test::pump();
  auto bmp = test::renderToBitmap(*p);
  test::savePng(*bmp, kvz::testing::testOutputDir("forms") + "/paper_panel.png");
  const int y = 60;
  // With a 40-wide panel and a 20-wide picture the sheet starts at (40 - 20) / 2 = 10 and ends at
  // 29. Columns 9 and 30 are therefore the first ones outside, 10 and 29 its edges, 15 and 24 its
  // white inside.
  EXPECT_EQ(test::pixel(*bmp, 2, y), 0x808080);
  EXPECT_EQ(test::pixel(*bmp, 37, y), 0x808080);
  EXPECT_EQ(test::pixel(*bmp, 9, y), 0x808080);
  EXPECT_EQ(test::pixel(*bmp, 30, y), 0x808080);
  EXPECT_EQ(test::pixel(*bmp, 15, y), 0xFFFFFF);
  EXPECT_EQ(test::pixel(*bmp, 24, y), 0xFFFFFF);
  // The sheet's edge: 22 % of the way from white to the text colour that suits the grey.
  const kvz::TColor edge = kvz::MixColor(0xFFFFFF, kvz::GetTextColorFor(0x808080), 22);
  EXPECT_EQ(test::pixel(*bmp, 10, y), edge);
  EXPECT_EQ(test::pixel(*bmp, 29, y), edge);
}

TEST(KalvPaperPanel, WithoutAPaperPicturePaintsAsAPlainMovablePanel) {
  PaperPicture none(0, 0);
  pf::ui::Form form(nullptr);
  form.setBounds(0, 0, 200, 140);
  auto* paper = new TKalvPaperPanel(&form);
  auto* plain = new TKalvMovePanel(&form);
  for (TKalvMovePanel* p : {static_cast<TKalvMovePanel*>(paper), plain}) {
    p->setParent(&form);
    p->setColor(0x907050);
  }
  paper->setBounds(10, 10, 40, 100);
  plain->setBounds(100, 10, 40, 100);
  form.show();
  test::pump();
  auto a = test::renderToBitmap(*paper);
  auto b = test::renderToBitmap(*plain);
  // The two panels have the same size and colour, so equal coordinates must match; every seventh
  // row and third column is sampled.
  for (int y = 0; y < 100; y += 7)
    for (int x = 0; x < 40; x += 3) ASSERT_EQ(test::pixel(*a, x, y), test::pixel(*b, x, y)) << x << "," << y;
}

}  // namespace

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
