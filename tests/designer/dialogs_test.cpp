// The designer's small dialogs: check-list chooser, alignment picker, text editor popup.
#include <gtest/gtest.h>

#include "designer/CSelAndMove.h"
#include "designer/InputAlign.h"
#include "designer/KalvEditMemo.h"
#include "pf/db/field.h"
#include "pf/db/memtable.h"
#include "pf/ui/testing.h"
#include "test_output.h"

namespace ui = pf::ui;
namespace t = pf::ui::test;

namespace {
using Items = std::vector<std::pair<std::string, bool>>;
// The unticked item sits between two ticked ones, so a result of "NUME;COD" proves both that it is
// skipped and that no empty place is left for it.
const Items kThree = {{"NUME", true}, {"PRENUME", false}, {"COD", true}};
}  // namespace

TEST(SelAndMove, OkGivesTheTickedTextsInOrderAndCancelGivesNothing) {
  struct Case {
    Items items;
    ui::ModalResult answer;
    bool ok;
    std::string result;
  } cases[] = {
      {kThree, ui::mrOk, true, "NUME;COD"},
      {{{"A", false}, {"B", false}}, ui::mrOk, true, ""},
      {kThree, ui::mrCancel, false, ""},
  };
  for (const auto& c : cases) {
    // Starting from a non-empty text shows that the call itself empties the result, both on Cancel
    // and on OK with nothing ticked.
    std::string result = "stale";
    // The answer has to be queued before the call, which returns only once its modal dialog has
    // ended.
    t::answerNextModal(c.answer);
    EXPECT_EQ(ExecuteSelAndMove(c.items, "Selecteaza coloane ", result), c.ok);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_ESelAndMove, nullptr);
  }
}

TEST(SelAndMove, DraggingReordersAndKeepsTheTickAndToateTicksAll) {
  TESelAndMove f(nullptr);
  f.SetItems(kThree);
  f.show();
  t::pump();
  const int h = f.ListaOptiuni->itemHeight();
  // The first item dropped below the last one goes to the end with its tick.
  f.ListaOptiuni->setItemIndex(0);
  // The drag handlers are called by hand in the order of a real drag. Ten row heights lie well
  // below the three rows, so the drop has no row under it.
  f.ListaOptiuniStartDrag(f.ListaOptiuni);
  f.ListaOptiuniDragOver(h * 10);
  f.ListaOptiuniDragDrop(h * 10);
  f.ListaOptiuniEndDrag();
  EXPECT_EQ(f.ItemsShown(), (Items{{"PRENUME", false}, {"COD", true}, {"NUME", true}}));
  EXPECT_EQ(f.TickedText(), "COD;NUME");
  // The handler is called directly, after the box has its new state. The expected text keeps the
  // dragged order, not the one given to SetItems.
  f.CToate->SetChecked(true);
  f.CToateClick(f.CToate);
  EXPECT_EQ(f.TickedText(), "PRENUME;COD;NUME");
  auto bmp = t::renderToBitmap(f);
  EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "/sel_and_move.png"));
}

TEST(InputAlign, ChoiceOkAndCancel) {
  ui::Align a = ui::alNone;
  // This runs while ExecuteInputAlign is showing the dialog, so it must be registered first.
  t::onNextModal([](ui::Form& f) {
    auto& d = dynamic_cast<TEInputAlign&>(f);
    EXPECT_EQ(d.PNone->color(), 0xFFFFFF);
    auto bmp = t::renderToBitmap(d);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("designer") + "/input_align.png"));
    // The sender, not the handler's name, picks the alignment: passing Panel5 gives alClient.
    d.Panel1Click(d.Panel5);
    d.BOkClick(d.BOk);
  });
  EXPECT_TRUE(ExecuteInputAlign(nullptr, a));
  EXPECT_EQ(a, ui::alClient);
  ui::Align b = ui::alTop;
  t::onNextModal([](ui::Form& f) {
    auto& d = dynamic_cast<TEInputAlign&>(f);
    EXPECT_EQ(d.Panel1->color(), 0xFFFFFF);
    // A choice is made before cancelling, so an unchanged alTop shows that only OK hands the
    // choice back.
    d.Panel1Click(d.Panel5);
    d.setModalResult(ui::mrCancel);
  });
  EXPECT_FALSE(ExecuteInputAlign(nullptr, b));
  EXPECT_EQ(b, ui::alTop);
}

TEST(InputAlign, PlacementBelowAboveAndBelowAgain) {
  TEInputAlign f(nullptr);
  ui::Form host(nullptr);
  host.setBounds(0, 0, 1000, 800);
  ui::Panel anchor(&host);
  anchor.setParent(&host);
  host.show();
  const int fh = f.height();
  struct Case {
    int anchorTop, screenHeight, expectedTop;
  } cases[] = {
      {100, 800, 100 + 30 + 5},       // below
      {700, 800, 700 - fh},           // above: the screen ends first
      {100, fh + 50, 100 + 30},       // too small for both: below again, without the gap
  };
  for (const auto& c : cases) {
    anchor.setBounds(400, c.anchorTop, 60, 30);
    f.PlaceAt(&anchor, 1000, c.screenHeight);
    // The cases count from the host's client area while top() is on the screen, so the host's own
    // offset is added: an anchor at 100 found at screen 120 moves the expected 135 to 155.
    const int origin = anchor.clientToScreen({0, 0}).y;
    EXPECT_EQ(f.top(), c.expectedTop + (origin - c.anchorTop)) << c.anchorTop;
  }
  f.PlaceAt(nullptr, 1000, 800);
  EXPECT_EQ(f.left(), (1000 - f.width()) / 2);
}

TEST(EditMemo, BarsStandForLineBreaksWhereTheFieldKeepsOneLine) {
  pf::db::MemTable t;
  t.fieldDefs().add("Txt", pf::db::ftString, 200);
  t.createDataSet();
  t.append();
  t.fieldByName("Txt").setAsString("A|B");
  t.post();
  ui::Form host(nullptr);
  host.setBounds(0, 0, 600, 500);
  ui::Panel anchor(&host);
  anchor.setParent(&host);
  anchor.setBounds(50, 400, 200, 30);
  host.show();
  struct Case {
    bool bars;
    std::string stored;
  } cases[] = {{true, "A|B"}, {false, "A\nB"}};
  for (const auto& c : cases) {
    // Each round needs the barred text again, because the round without bars leaves "A\nB" in the
    // field.
    t.edit();
    t.fieldByName("Txt").setAsString("A|B");
    t.post();
    t::onNextModal([&](ui::Form& f) {
      auto& d = dynamic_cast<TEditMemo&>(f);
      EXPECT_EQ(d.Memo->lines().count(), 2);
      // "A|B" opens as two lines either way; the flag decides whether Return is taken and how the
      // lines are joined when stored.
      EXPECT_EQ(d.Memo->wantReturns(), !c.bars);
      EXPECT_EQ(d.width(), 300);
      d.setModalResult(ui::mrOk);
    });
    EXPECT_EQ(ExecuteEditMemo(&anchor, host.font(), &t.fieldByName("Txt"), c.bars, "Nota", true), 2);
    EXPECT_EQ(t.fieldByName("Txt").asString(), c.stored);
  }
  t::answerNextModal(ui::mrCancel);
  EXPECT_EQ(ExecuteEditMemo(&anchor, host.font(), &t.fieldByName("Txt"), true, "Nota", true), 0);
  // A "\r\n" pair counts as one break, giving "y|z" and not "y||z".
  EXPECT_EQ(BreaksToBars("x\ny\r\nz"), "x|y|z");
}
