/*
 * Exercises the chooser dialog held in the global g_ChooseFrm. It is created, filled line by line,
 * shown modally by ExecuteChooseFrm and read back by index until FreeChooseFrm ends it. Callbacks
 * for the modal window are queued before the execute call, because they are what closes it. The
 * last test reaches the same dialog through the edit forms' hook, which leaves no dialog behind.
 */
#include <gtest/gtest.h>

#include "designer/KalvDBEditForm.h"
#include "dialogs/DialogForms.h"
#include "dialogs/KalvChoose.h"
#include "pf/ui/testing.h"
#include "test_output.h"

namespace t = pf::ui::test;
namespace ui = pf::ui;

namespace {

struct Chooser : ::testing::Test {
  // Also runs when the dialog is already gone, as in the first test, so FreeChooseFrm has to
  // accept being called without one.
  void TearDown() override { FreeChooseFrm(); }
  // Fills the dialog out of order.
  static void Fill() {
    CreateChooseFrm("Alege");
    g_ChooseFrm->NewLine("Delta", false, 4, 0, 0, 0);
    // Four different codes, so that swapped ones would show. The small letter matters too: alfa
    // comes before Bravo only when the sort ignores case.
    g_ChooseFrm->NewLine("alfa", true, 1, 11, 111, 1111);
    g_ChooseFrm->NewLine("Charlie", true, 3, 0, 0, 0);
    g_ChooseFrm->NewLine("Bravo", false, 2, 0, 0, 0);
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> r;
    for (int i = 0; i < g_ChooseFrm->Count(); ++i) r.push_back(g_ChooseFrm->Denumirea(i));
    return r;
  }
  static std::vector<bool> Ticks() {
    std::vector<bool> r;
    for (int i = 0; i < g_ChooseFrm->Count(); ++i) r.push_back(g_ChooseFrm->Selectat(i));
    return r;
  }
};

TEST_F(Chooser, WithoutADialogExecuteAnswersFalse) {
  FreeChooseFrm();
  EXPECT_FALSE(ExecuteChooseFrm(nullptr, true));
}

TEST_F(Chooser, LinesComeBackSortedWithTheirCodesAndTicks) {
  Fill();
  EXPECT_EQ(g_ChooseFrm->KalvTitleBar1->Caption(), "Alege");
  EXPECT_EQ(Names(), (std::vector<std::string>{"alfa", "Bravo", "Charlie", "Delta"}));
  EXPECT_EQ(g_ChooseFrm->Optiunea(0)->Cod1, 1);
  EXPECT_EQ(g_ChooseFrm->Optiunea(0)->Cod4, 1111);
  // NewLine was given four codes; the fifth stays 0.
  EXPECT_EQ(g_ChooseFrm->Optiunea(0)->Cod5, 0);
  EXPECT_EQ(g_ChooseFrm->Optiunea(3)->Cod1, 4);
  // OK without touching anything: the all box starts ticked (AllFlag false) and the lines keep their ticks.
  t::onNextModal([](ui::Form& f) {
    EXPECT_TRUE(static_cast<TChooseFrm&>(f).xToate->Checked());
    auto bmp = t::renderToBitmap(f);
    EXPECT_TRUE(t::savePng(*bmp, kvz::testing::testOutputDir("dialogs") + "chooser.png"));
    t::click(*static_cast<TChooseFrm&>(f).KalvTouchButton3, {5, 5});
  });
  EXPECT_TRUE(ExecuteChooseFrm(nullptr, false));
  // The lines went in with false, true, true, false; after sorting, each tick has moved with its
  // name.
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true, false}));
  // Cancel answers false; AllFlag true leaves the all box unticked.
  t::onNextModal([](ui::Form& f) {
    EXPECT_FALSE(static_cast<TChooseFrm&>(f).xToate->Checked());
    f.setModalResult(ui::mrCancel);
  });
  EXPECT_FALSE(ExecuteChooseFrm(nullptr, true));
}

TEST_F(Chooser, TheAllBoxTicksEveryLineUnlessCustom) {
  Fill();
  TChooseFrm* f = g_ChooseFrm;
  f->xToate->click();  // ticked -> unticked
  EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false, false}));
  f->xToate->click();
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true, true}));
  // In custom mode the box stands alone: the next click unticks it, yet the lines keep their
  // ticks.
  f->SetCustomCheckbox(true);
  f->xToate->setCaption("Doar eu");
  f->xToate->click();
  EXPECT_FALSE(f->xToate->Checked());
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, true, true}));
  f->SetCustomCheckbox(false);
  EXPECT_EQ(f->xToate->caption(), " Toate");
}

TEST_F(Chooser, AnAnchorNearTheBottomPutsTheDialogAboveIt) {
  Fill();
  ui::Form host(nullptr);
  host.setBounds(0, 0, 300, ui::screen().height());
  auto* anchor = new ui::Panel(&host);
  anchor->setParent(&host);
  // The anchor ends 40 above the screen's bottom (60 - 20), too little for the dialog, so the
  // dialog's lower edge has to meet the anchor's top.
  anchor->setBounds(10, ui::screen().height() - 60, 80, 20);
  host.show();
  // Taken once the host is shown, because the dialog is placed in screen coordinates.
  const pf::rtl::Point p = anchor->clientToScreen({0, 0});
  t::onNextModal([p](ui::Form& f) {
    EXPECT_EQ(f.top(), p.y - f.height());
    EXPECT_EQ(f.left(), p.x);
    f.setModalResult(ui::mrOk);
  });
  EXPECT_TRUE(ExecuteChooseFrm(anchor, false));
}

TEST_F(Chooser, TheSettingsChooserOfEditFormsIsThisDialog) {
  ASSERT_TRUE(EditFormHooks().ChooseFiles);
  std::vector<bool> ticked;
  t::onNextModal([](ui::Form& f) {
    auto& c = static_cast<TChooseFrm&>(f);
    EXPECT_EQ(c.KalvTitleBar1->Caption(), "Configurari macheta");
    // Untick "Info General ..." (sorted last).
    ASSERT_EQ(c.Count(), 2);
    // Row 1 of the sorted dialog is entry 0 of the list passed in below.
    c.Optiuni->setChecked(1, false);
    f.setModalResult(ui::mrOk);
  });
  EXPECT_TRUE(EditFormHooks().ChooseFiles("Configurari macheta", {"Info General ( A )", "Design firma ( B )"}, ticked));
  // The answer follows the caller's order, not the sorted one, so the unticked entry comes first.
  // The other was never touched: lines start ticked here.
  EXPECT_EQ(ticked, (std::vector<bool>{false, true}));
  EXPECT_EQ(g_ChooseFrm, nullptr);
  t::answerNextModal(ui::mrCancel);
  EXPECT_FALSE(EditFormHooks().ChooseFiles("x", {"a"}, ticked));
}

}  // namespace
