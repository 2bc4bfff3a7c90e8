// The main window's touch-button bars (marking and hiding the buttons without an action), its do-nothing action,
// the chart forms built on first use and the popup menu that opens only over the active window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "forms/KalvButtons.h"
#include "mainwindow/KalvWindows.h"
#include "pf/ui/actions.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/menus.h"
#include "pf/ui/messages.h"
#include "pf/ui/testing.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

// ArataBtnInactive paints this colour on a button it marks. In decimal it is 11514338, the hint
// expected after a second run.
constexpr TColor Marked = 0xAFB1E2;

// A bar with three touch buttons: unassigned (Tag 0, no action), spare (Tag -1) and assigned (Tag 7, an action).
struct Bar {
  // Members are initialised in declaration order: w comes first because the others take w.get(),
  // and bar comes before the buttons because Button() parents them to it.
  std::unique_ptr<TKalvMainWnd> w = std::make_unique<TKalvMainWnd>(nullptr, mService);
  ui::Panel* bar = new ui::Panel(w.get());
  ui::Action* act = new ui::Action(w.get());
  TKalvTouchButton* unassigned = Button(0, 10, 0x123456);
  TKalvTouchButton* spare = Button(-1, 80, 0x00FF00);
  TKalvTouchButton* assigned = Button(7, 150, 0x0000FF);
  ui::PopupMenu* popup = new ui::PopupMenu(w.get());

  // The alignment is a parameter because it decides which side of the bar ArataBtnInactive fits:
  // the height for alTop, the width for alLeft.
  explicit Bar(ui::Align align = ui::alTop) {
    bar->setParent(w.get());
    bar->setAlign(align);
    act->setCaption("Facturi");
    w->SetButtonAction(assigned, act);
  }
  // Starts each button disabled, with a known colour and LightColor, so that a test can tell what
  // a call changed. With top 3 and size 60 x 30 the bottom is 33, and the right edge is left + 60.
  TKalvTouchButton* Button(int tag, int left, TColor color) {
    auto* b = new TKalvTouchButton(w.get());
    b->setParent(bar);
    b->setBounds(left, 3, 60, 30);
    b->setTag(tag);
    b->SetColor(color);
    b->LightColor = 0x777777;
    b->setEnabled(false);
    return b;
  }
  // Stands in for a right click on c: the window's handlers receive the popup menu as sender and
  // work from its popup component.
  ui::PopupMenu* Over(ui::Control* c) {
    popup->setPopupComponent(c);
    return popup;
  }
};

}  // namespace

// A button is marked only when it has neither an action nor the spare tag; being enabled does not
// depend on the mark.
TEST(MainWndBarButtons, ArataMarksOnlyButtonsWithoutActionOrSpareTagAndEnablesAll) {
  Bar b;
  b.w->ArataBtnInactive(b.Over(b.spare));
  // The colour from before the mark is kept in the hint as a decimal number, here 1193046 for
  // 0x123456.
  EXPECT_EQ(b.unassigned->hint(), std::to_string(0x123456));
  EXPECT_EQ(b.unassigned->color(), Marked);
  EXPECT_EQ(b.unassigned->LightColor, 0);
  for (auto* kept : {b.spare, b.assigned}) {
    EXPECT_TRUE(kept->hint().empty());
    EXPECT_NE(kept->color(), Marked);
    EXPECT_EQ(kept->LightColor, 0x777777);
  }
  for (auto* any : {b.unassigned, b.spare, b.assigned}) EXPECT_TRUE(any->enabled());
  // Repeated, the hint takes the colour the button has now: the mark itself.
  b.w->ArataBtnInactive(b.Over(b.unassigned));
  EXPECT_EQ(b.unassigned->hint(), std::to_string(Marked));
}

// The bar's size comes from the farthest edge among its buttons, not from the sum of their sizes.
TEST(MainWndBarButtons, ArataFitsTheBarToItsButtons) {
  {
    Bar top(ui::alTop);
    top.w->ArataBtnInactive(top.Over(top.spare));
    EXPECT_EQ(top.bar->height(), 33);  // largest bottom: 3 + 30
  }
  {
    Bar left(ui::alLeft);
    left.w->ArataBtnInactive(left.Over(left.spare));
    EXPECT_EQ(left.bar->width(), 210);  // largest right edge: 150 + 60
  }
  {
    Bar tiny(ui::alTop);
    // All three now end at 2, so the expected 5 can only come from the lower bound.
    for (auto* btn : {tiny.unassigned, tiny.spare, tiny.assigned}) btn->setBounds(0, 0, 2, 2);
    tiny.w->ArataBtnInactive(tiny.Over(tiny.spare));
    EXPECT_EQ(tiny.bar->height(), 5);  // never below 5
  }
}

// valid gates the enabling, and tip picks the side that becomes 44: the height when true (60 x 30
// becomes 60 x 44), the width when false (44 x 30). The size changes even when valid is false and
// every button ends up disabled.
TEST(MainWndBarButtons, EnableSpeedBtnsEnablesOnlySpareOrAssignedButtonsWhenValid) {
  struct Case {
    bool valid, tip;
    bool unassigned, spare, assigned;
  };
  for (const Case& c : {Case{true, true, false, true, true}, Case{false, false, false, false, false}}) {
    Bar b;
    b.w->EnableSpeedBtns(b.bar, c.valid, c.tip);
    EXPECT_EQ(b.unassigned->enabled(), c.unassigned);
    EXPECT_EQ(b.spare->enabled(), c.spare);
    EXPECT_EQ(b.assigned->enabled(), c.assigned);
    for (auto* any : {b.unassigned, b.spare, b.assigned}) {
      EXPECT_EQ(any->height(), c.tip ? 44 : 30);
      EXPECT_EQ(any->width(), c.tip ? 60 : 44);
    }
  }
}

TEST(MainWndBarButtons, SpareButtonWithActionShowsTheActionsCaptionAsHint) {
  Bar b;
  // The action is already linked to the assigned button, so both buttons now share it and only
  // their tags differ. That isolates Tag -1 as the reason the caption becomes a hint.
  b.w->SetButtonAction(b.spare, b.act);
  b.w->EnableSpeedBtns(b.bar, true, true);
  EXPECT_EQ(b.spare->hint(), "Facturi");
  EXPECT_TRUE(b.spare->showHint());
  EXPECT_TRUE(b.assigned->hint().empty());  // Tag 7: the hint is left alone
}

// The clicked button supplies two things: the panel whose buttons are treated, and through its own
// alignment the side that is resized.
TEST(MainWndBarButtons, AscundeHidesTheInactiveButtonsOfTheClickedButtonsPanel) {
  {
    Bar b;
    b.w->AscundeBtnInactive(b.Over(b.spare));  // the button is not left-aligned: heights
    EXPECT_FALSE(b.unassigned->enabled());
    EXPECT_TRUE(b.spare->enabled());
    EXPECT_EQ(b.assigned->height(), 44);
  }
  {
    Bar b;
    // Only the clicked button is left-aligned, yet the width of another one, assigned, goes from
    // 60 to 44: the choice holds for the whole panel.
    b.spare->setAlign(ui::alLeft);
    b.w->AscundeBtnInactive(b.Over(b.spare));
    EXPECT_EQ(b.assigned->width(), 44);
  }
  {
    Bar b;
    b.w->AscundeBtnInactive(b.Over(b.bar));  // not a button: nothing changes
    EXPECT_FALSE(b.spare->enabled());
  }
}

// The link must end when either side is destroyed, otherwise the window would keep a pointer to a
// freed object.
TEST(MainWndBarButtons, LinkIsDroppedWithTheActionOrTheButton) {
  Bar b;
  ASSERT_EQ(b.w->ButtonAction(b.assigned), b.act);
  delete b.act;
  EXPECT_EQ(b.w->ButtonAction(b.assigned), nullptr);
  // Tag 7 alone does not enable a button: once its action is gone it is treated as unassigned,
  // even with valid true.
  b.w->EnableSpeedBtns(b.bar, true, true);
  EXPECT_FALSE(b.assigned->enabled());
  auto* other = new ui::Action(b.w.get());
  b.w->SetButtonAction(b.spare, other);
  // The action stays alive here, so an empty answer shows that the button's end removed the link.
  // From this line on b.spare is only an address to look up and must not be read through.
  delete b.spare;
  EXPECT_EQ(b.w->ButtonAction(b.spare), nullptr);
}

// ---- the do-nothing action --------------------------------------------------------------------------------------

namespace {
// Counts the runs of the do-nothing handler, so a test can see that the action reaches the
// window's virtual method.
class CountingWnd : public TKalvMainWnd {
public:
  using TKalvMainWnd::TKalvMainWnd;
  void NothingExecute(pf::rtl::Component*) override { ++runs; }
  int runs = 0;
};
}  // namespace

TEST(MainWndNullAction, IsAnApplicationOwnedActionThatRunsNothingExecute) {
  // Held by pointer so that the window can be destroyed before the action.
  auto w = std::make_unique<CountingWnd>(nullptr, mService);
  ui::Action* a = w->NullAction;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), -1);
  EXPECT_EQ(a->caption(), "...?...");
  EXPECT_EQ(a->owner(), &ui::application());
  a->execute();
  EXPECT_EQ(w->runs, 1);
  // It outlives the window; running it then reaches no freed window.
  w.reset();
  // No expectation follows: the step passes by returning without calling into the destroyed
  // window.
  a->execute();
  // The application owns the action, so the window's end did not free it and the test does so
  // itself.
  delete a;
}

// ---- chart forms --------------------------------------------------------------------------------------------------

TEST(MainWndChartForms, BuiltOnFirstReadOwnedByTheApplicationAndReused) {
  int previews = 0, exports = 0;
  auto& env = MainWndEnvironment();
  // The environment is shared, and the factories set below capture this test's local counters, so
  // the old ones must be put back before the test returns.
  auto saved = std::make_pair(env.MakeChartPrintPreview, env.MakeChartExport);
  env.MakeChartPrintPreview = [&](pf::rtl::Component* o) { ++previews; return new ui::Form(o); };
  env.MakeChartExport = [&](pf::rtl::Component* o) { ++exports; return new ui::Form(o); };
  {
    TKalvMainWnd w(nullptr, mService);
    ui::Form* p = w.PrevGraf();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->owner(), &ui::application());
    EXPECT_EQ(w.PrevGraf(), p);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(exports, 0);
    ui::Form* e = w.ExpGraf();
    EXPECT_EQ(w.ExpGraf(), e);
    EXPECT_NE(e, p);
    EXPECT_EQ(exports, 1);
    // A form closed for good elsewhere is built anew on the next read.
    delete e;
    EXPECT_NE(w.ExpGraf(), nullptr);
    EXPECT_EQ(exports, 2);
    // Owned by the application, the rebuilt form would otherwise outlive w.
    delete w.ExpGraf();
  }
  env.MakeChartPrintPreview = nullptr;
  // A new window is needed because w had already built its preview and could answer without asking
  // the factory.
  TKalvMainWnd bare(nullptr, mService);
  EXPECT_EQ(bare.PrevGraf(), nullptr);  // no chart unit installed
  std::tie(env.MakeChartPrintPreview, env.MakeChartExport) = saved;
}

// ---- popup menu -----------------------------------------------------------------------------------------------

TEST(MainWndPopup, RightClickLetsTheMenuPopUpOnlyOverTheActiveWindow) {
  TKalvMainWnd w(nullptr, mService);
  w.setBounds(0, 0, 800, 500);
  auto* pm = new ui::PopupMenu(&w);
  w.setPopupMenu(pm);
  // Mimics what the system sends over a window: the low word of the parameter is the hit-test
  // area, the high word the mouse message that caused it.
  const auto rclick = [&] {
    w.perform(ui::WM_SETCURSOR, w.handle(), ui::makeLParam(ui::HTCLIENT, static_cast<int>(ui::WM_RBUTTONUP)));
  };
  // Set to true first, so that false after the click shows the handler switched it off.
  pm->setAutoPopup(true);
  rclick();  // hidden: not the active form
  EXPECT_EQ(pm->autoPopup(), ui::screen().activeForm() == &w);
  EXPECT_FALSE(pm->autoPopup());
  w.show();
  // Activation arrives through messages, so they are processed before the active form is checked.
  ui::test::pump();
  ASSERT_EQ(ui::screen().activeForm(), &w);
  rclick();
  EXPECT_TRUE(pm->autoPopup());
  w.hide();
  ui::test::pump();
}
