// Cell texts drawn through the shared bitmap (plain, aligned, masked, right to left) and the eight document slots of
// a multi-document search form, rendered to PNG under the test-output folder (main() is the edit-hint test's).
#include <gtest/gtest.h>

#include "data/KalvDBCtrlUtilsUI.h"
#include "data/KalvDBMultiForms.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "services/Texte.h"
#include "test_output.h"

namespace {

using namespace pf::ui;
namespace t = pf::ui::test;

// Columns of the cell (relative to its left) that hold text pixels: darker than the light cell background.
std::pair<int, int> InkSpan(Bitmap& B, const pf::rtl::Rect& R) {
  int First = -1, Last = -1;
  for (int x = R.left; x < R.right; ++x)
    for (int y = R.top; y < R.bottom; ++y) {
      const pf::rtl::Color C = t::pixel(B, x, y);
      if ((C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF) < 300) {
        if (First < 0) First = x - R.left;
        Last = x - R.left;
        break;
      }
    }
  return {First, Last};
}

TEST(CellText, DrawnThroughTheSharedBitmapAlignedMaskedAndMirrored) {
  Bitmap B(320, 160);
  Canvas& C = B.canvas();
  C.brush().setColor(0xFFFFFF);
  C.fillRect({0, 0, 320, 160});
  C.font().setName("DejaVu Sans");
  C.font().setHeight(-12);
  C.font().setColor(0x202020);
  C.brush().setColor(0xE8F4FF);
  struct Cell {
    const char* Text;
    TKalvCellAlignment Align;
    bool Masked, Rtl;
  };
  const Cell Cells[] = {{"Denumire articol", TKalvCellAlignment::Left, false, false},
                        {"1.234,50", TKalvCellAlignment::Right, false, false},
                        {"Centru", TKalvCellAlignment::Center, false, false},
                        {"abc", TKalvCellAlignment::Left, true, false},
                        {"Stanga", TKalvCellAlignment::Left, false, true}};
  AcquireSharedBitmap();
  EXPECT_EQ(SharedBitmapUsers(), 1);
  std::vector<std::pair<int, int>> Spans;
  int Top = 4;
  for (const Cell& c : Cells) {
    const pf::rtl::Rect R{10, Top, 310, Top + 24};
    DrawTextViaBitmap(C, R, 4, 4, c.Text, c.Align, c.Masked, c.Rtl);
    Top += 30;
  }
  ReleaseSharedBitmap();
  EXPECT_EQ(SharedBitmapUsers(), 0);
  ASSERT_TRUE(t::savePng(B, kvz::testing::testOutputDir("data-views") + "/cell_texts.png"));
  Top = 4;
  for (int i = 0; i < 5; ++i, Top += 30) Spans.push_back(InkSpan(B, {10, Top, 310, Top + 24}));
  EXPECT_LT(Spans[0].first, 10);     // left
  EXPECT_GT(Spans[1].second, 280);   // right
  EXPECT_GT(Spans[2].first, 100);    // centred
  EXPECT_LT(Spans[2].second, 200);
  EXPECT_LT(Spans[3].second - Spans[3].first, 40);  // three stars, not the text
  EXPECT_GT(Spans[4].second, 280);   // left text of a right-to-left control sits at the right
  EXPECT_EQ(t::pixel(B, 300, 6), 0xE8F4FF);  // the cell is filled with the canvas's brush
}

TEST(DocumentSlots, EightColouredSlotsAndAFreedOne) {
  CreateTextModules();
  Form Host{&Application::instance()};
  Host.setBounds(0, 0, 8 * 90 + 10, 60);
  Host.setColor(0xF0F0F0);
  auto* PBtn = new Panel(&Host);
  PBtn->setParent(&Host);
  PBtn->setBounds(0, 0, 8 * 90 + 10, 60);
  PBtn->setColor(0xF0F0F0);
  for (int i = 0; i < 8; ++i) {
    auto* Sub = new Panel(&Host);
    Sub->setParent(PBtn);
    Sub->setTag(i);
    Sub->setBounds(5 + i * 90, 8, 86, 44);
    Sub->setEnabled(false);
    auto* B = new SpeedButton(&Host);
    B->setParent(Sub);
    B->setBounds(6, 8, 74, 28);
    B->setGroupIndex(1);
    B->setAllowAllUp(true);
    B->setCaption("...");
  }
  TMultiFormsObj M(nullptr, nullptr);
  M.PBtn = PBtn;
  std::vector<std::unique_ptr<TMultiFormsItem>> Items;
  std::vector<std::unique_ptr<Panel>> Forms;
  for (int i = 0; i < 8; ++i) {
    Items.push_back(std::make_unique<TMultiFormsItem>(&M));
    Forms.push_back(std::make_unique<Panel>(nullptr));
    Items.back()->EditForm = Forms.back().get();
    Items.back()->Caption = "Doc " + std::to_string(i + 1);
    M.NewItem(Items.back().get());
    M.EngageCurrent(Items.back().get());
  }
  EXPECT_EQ(M.CurrentItem, Items[7].get());
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(Items[i]->Panel->color(), kMultiFormColors[i]) << i;
    EXPECT_EQ(Forms[i]->color(), kMultiFormColors[i]) << i;
  }
  M.SelectItem(Items[5].get(), true);
  EXPECT_EQ(M.CurrentItem, Items[5].get());
  Items[2].reset();  // the document of slot 2 closes
  EXPECT_EQ(M.Items[2], nullptr);
  Host.show();
  auto Shot = t::renderToBitmap(Host);
  ASSERT_TRUE(t::savePng(*Shot, kvz::testing::testOutputDir("data-views") + "/document_slots.png"));
  EXPECT_EQ(t::pixel(*Shot, 5 + 5 * 90 + 2, 10), 0x87AF72);  // slot 5 in its colour
  EXPECT_EQ(t::pixel(*Shot, 5 + 2 * 90 + 2, 10), 0xF0F0F0);  // slot 2 back to the panel's colour
  auto Next = std::make_unique<TMultiFormsItem>(&M);
  M.NewItem(Next.get());
  EXPECT_EQ(Next->Index, 2);
}

}  // namespace
