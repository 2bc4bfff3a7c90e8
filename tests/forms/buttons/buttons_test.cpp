// Buttons: kinds table, clicks and keys, modal results, recorder lines, toolbar slots, face rules and layouts.
#include <gtest/gtest.h>

#include <memory>

#include "forms/KalvActives.h"
#include "forms/KalvButtons.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/exceptions.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/testing.h"
#include "theme/KalvThemeApply.h"
#include "services/KalvMultiLangDlg.h"

using namespace kvz;
namespace t = pf::ui::test;

namespace {
// A shown form with a name, so that recorder lines can name it.
struct FormFixture : ::testing::Test {
  // Tests pass this form as the first constructor argument of their controls and leave the
  // deletion to it, except where a deletion is itself what is tested.
  std::unique_ptr<pf::ui::Form> form;
  pf::rtl::StringList lines;
  // The recorder globals are cleared here too, so a click in a test that never calls Record() adds
  // no line. The name matters to the recorder test, whose expected line contains "FrmLogin".
  void SetUp() override {
    form.reset(pf::ui::Form::createNew(nullptr));
    form->setName("FrmLogin");
    form->setBounds(0, 0, 400, 300);
    form->show();
    g_Recording = false;
    g_RecorderLines = nullptr;
  }
  // g_RecorderLines may point at this fixture's own list, which dies with the fixture. It is
  // cleared before the form goes, so neither the form's teardown nor a later test can write
  // through it.
  void TearDown() override {
    g_Recording = false;
    g_RecorderLines = nullptr;
    form.reset();
  }
  void Record() {
    g_Recording = true;
    g_RecorderLines = &lines;
  }
};
}  // namespace

TEST(KindsTable, RowsAndCrossedNames) {
  EXPECT_EQ(BtnKindInfo[mkOK].Caption, "O&K");
  EXPECT_EQ(BtnKindInfo[mkOK].ModalResult, pf::ui::mrOk);
  EXPECT_EQ(BtnKindInfo[mkNoToAll].ModalResult, pf::ui::mrNoToAll);
  EXPECT_EQ(BtnKindInfo[mkCustom].Caption, "");
  EXPECT_EQ(BtnKindInfo[mkCustom].ModalResult, 0);
  // The two paging rows carry each other's name: mkPrevPag is "BNextPag" and mkNextPag is
  // "BPrevPag". Code that looks a button up by name therefore lands on the opposite kind, and
  // tidying the table would break this expectation.
  EXPECT_EQ(BtnKindInfo[mkPrevPag].Name, "BNextPag");
  EXPECT_EQ(BtnKindInfo[mkNextPag].Name, "BPrevPag");
  // The pairs probe both ends of each run of equal widths, for example 4 and 11 for the 70 wide
  // run, then 12 and 24 for the 90 wide one. A row inserted in the table shifts the ends and shows
  // up here.
  const std::pair<int, int> widths[] = {{0, 42}, {3, 42}, {4, 70}, {11, 70}, {12, 90}, {24, 90}, {25, 42},
                                        {26, 45}, {59, 45}, {60, 90}, {61, 90}, {62, 45}, {92, 45}, {93, 24}, {107, 24}};
  for (auto [k, w] : widths) EXPECT_EQ(BtnKindInfo[k].Width, w) << k;
  EXPECT_EQ(ButtonStyleNames[2], "Pastila");
  // -1 is the value expected at rest. A test that changes this global has to put it back, as the
  // face rules test does, or this check depends on the order of the tests.
  EXPECT_EQ(g_ButtonStyle, -1);
}

TEST(KindsTable, EveryKindResolvesAGlyphAndAnAccent) {
  int withGraphic = 0;
  for (int k = 0; k < KalvButtonKindCount; ++k) {
    auto kind = TKalvButtonKind(k);
    // mkCustom is the one kind expected to have no graphic, which is why the total below is the
    // kind count minus one.
    if (kind == mkCustom) {
      EXPECT_EQ(KindGlyphGraphic(kind, true), nullptr);
      continue;
    }
    if (KindGlyphGraphic(kind, true)) ++withGraphic;
  }
  EXPECT_EQ(withGraphic, KalvButtonKindCount - 1);
  EXPECT_EQ(AccentOfKind(mkOK, 0), 1);
  EXPECT_EQ(AccentOfKind(mkCancel, 0), 2);
  // For mkCustom the accent comes from the modal result: mrYes gives 1 and mrClose gives 2. mkFind
  // below stays at 0 even with mrOk, so the result does not override a kind that has its own
  // meaning.
  EXPECT_EQ(AccentOfKind(mkCustom, pf::ui::mrYes), 1);
  EXPECT_EQ(AccentOfKind(mkCustom, pf::ui::mrClose), 2);
  EXPECT_EQ(AccentOfKind(mkFind, pf::ui::mrOk), 0);
  EXPECT_EQ(GlyphFramesOfKind(mkLoginUser), 1);
  EXPECT_EQ(GlyphFramesOfKind(mkOK), 3);
}

TEST(FaceRules, ContrastRadiusAndBackdropFaces) {
  // White has relative luminance 1 and black 0, so the ratio is (1 + 0.05) / (0 + 0.05) = 21, the
  // largest possible. Equal colours give 1, the smallest.
  EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(0x3080E0, 0x3080E0), 1.0, 1e-9);
  // Here and in the next line the radius is half the shorter side: 30 / 2 = 15, then 10 / 2 = 5.
  // The last case gets 2 for the same 10 by 30 box, so the first argument matters as well as the
  // size.
  EXPECT_EQ(ButtonCornerRadius(2, 100, 30), 15);
  EXPECT_EQ(ButtonCornerRadius(0, 10, 30), 5);
  EXPECT_EQ(ButtonCornerRadius(5, 10, 30), 2);
  TColor face;
  int style;
  g_ButtonStyle = 0;
  // 109 and 110 are the two sides of a threshold on the grey backdrop: at 109 the style stays 0
  // and the face is the backdrop mixed with white, one step lighter the style becomes 1.
  FaceAndStyle(1, RGBColor(109, 109, 109), face, style);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(face, MixWhite(RGBColor(109, 109, 109), 16));
  FaceAndStyle(1, RGBColor(110, 110, 110), face, style);
  EXPECT_EQ(style, 1);
  // Back to the resting value, which the kinds table test expects and the state faces below are
  // computed with.
  g_ButtonStyle = -1;
  // On white the accent face is the backdrop: its states are ghost tints toward the dark text colour.
  EXPECT_EQ(StateFaceColor(1, 0xFFFFFF, 0), MixColor(0xFFFFFF, 0x222222, BTN_GHOST_NORMAL));
  EXPECT_EQ(StateFaceColor(1, 0xFFFFFF, 1), MixColor(0xFFFFFF, 0x222222, BTN_GHOST_HOVER));
  EXPECT_EQ(StateFaceColor(1, 0xFFFFFF, 2), MixColor(0xFFFFFF, 0x222222, BTN_GHOST_DOWN));
  // Half of 0xC8 (200) is 0x64 (100).
  EXPECT_EQ(MixColorsPct(0x000000, 0x0000C8, 50), 0x000064);
}

TEST(FaceRules, SmoothRoundRectTopCornersOnly) {
  pf::ui::Bitmap bmp(40, 20);
  SmoothRoundRect(bmp.canvas(), Rect(0, 0, 40, 20), 0x0000FF, 0xFFFFFF, 6, false, 0);
  EXPECT_EQ(bmp.canvas().pixel(0, 0), 0xFFFFFF);      // rounded top-left corner shows the back colour
  EXPECT_EQ(bmp.canvas().pixel(0, 19), 0x0000FF);     // the shape runs to the bottom edge
  EXPECT_EQ(bmp.canvas().pixel(20, 10), 0x0000FF);
}

// A right click on a colour button opens nothing while colour picking is suppressed (as it is from start-up on).
TEST_F(FormFixture, RightClickOnAColourButtonOpensNothing) {
  const bool saved = g_SuppressColorPick;
  g_SuppressColorPick = true;
  for (pf::ui::Button* b : std::initializer_list<pf::ui::Button*>{new TKalvGlassButton(form.get()),
                                                                  new TKalvNiceButton(form.get()),
                                                                  new TKalvButton(form.get())}) {
    b->setParent(form.get());
    b->setBounds(10, 10, 120, 40);
    b->setColor(0x336699);
    // The flag is set through the concrete classes because the loop holds plain Button pointers; a
    // cast that does not match is simply skipped.
    if (auto* n = dynamic_cast<TKalvNiceButton*>(b)) n->IsColorButton = true;
    if (auto* k = dynamic_cast<TKalvButton*>(b)) k->IsColorButton = true;
    pf::ui::test::click(*b, {20, 20}, pf::ui::mbRight);
    EXPECT_EQ(static_cast<TColor>(b->color()), 0x336699);
    // While picking is suppressed the guarded dialog hands back the colour it was given, and the
    // next line checks that the call leaves the suppression on.
    EXPECT_EQ(SelColorDialogGuarded(0x123456), 0x123456);
    EXPECT_TRUE(g_SuppressColorPick);
  }
  g_SuppressColorPick = saved;
}

TEST_F(FormFixture, PlainButtonTakesItsKindsDefaults) {
  auto* b = new TKalvButton(form.get(), mkOK);
  b->setParent(form.get());
  EXPECT_EQ(b->caption(), "O&K");
  EXPECT_EQ(b->modalResult(), pf::ui::mrOk);
  EXPECT_EQ(b->width(), 70);
  EXPECT_EQ(b->height(), 40);
  b->setCaption("Porneste");
  // Zero is also what a button without a result holds, so the button has to remember that the
  // value was set, not just test it for nonzero. Otherwise SetKind(mkCancel) would overwrite it
  // with mrCancel.
  b->SetModalResult(0);
  b->SetKind(mkCancel);
  EXPECT_EQ(b->caption(), "Porneste");
  EXPECT_EQ(b->modalResult(), 0);  // an explicit 0 survives kind changes
}

TEST_F(FormFixture, ClickRunsHandlerOnceWithModalResultAlreadySet) {
  auto* b = new TKalvTouchButton(form.get(), mkOK);
  b->setParent(form.get());
  b->setBounds(10, 10, 120, 40);
  int clicks = 0;
  // Starts at -1, a value different from both 0 and mrOk, so a handler that never ran cannot pass
  // for one that saw a result.
  pf::ui::ModalResult seen = -1;
  b->onClick = [&](pf::rtl::Component*) {
    ++clicks;
    seen = form->modalResult();
  };
  t::click(*b, t::centre(*b));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(seen, pf::ui::mrOk);
  // Space on the focused button clicks once more and shows the pressed face until the release tick.
  form->setModalResult(0);
  b->setFocus();
  t::key(*b, pf::ui::VK_SPACE);
  t::keyUp(*b, pf::ui::VK_SPACE);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(b->ForcedDown());
  // The pressed face is dropped by a timer, so messages must be pumped. The loop stops as soon as
  // the face is released and gives up after 50 rounds of 10.
  for (int i = 0; i < 50 && b->ForcedDown(); ++i) t::pump(10);
  EXPECT_FALSE(b->ForcedDown());
}

TEST_F(FormFixture, EnterAndEscapeReachDefaultAndCancelButtons) {
  auto* ok = new TKalvGlassButton(form.get(), mkOK);
  ok->setParent(form.get());
  ok->setDefault(true);
  auto* cancel = new TKalvGlassButton(form.get(), mkCancel);
  cancel->setParent(form.get());
  cancel->setCancel(true);
  cancel->setTop(50);
  auto* edit = new TKalvActiveEdit(form.get());
  edit->setParent(form.get());
  edit->setTop(100);
  int okClicks = 0, cancelClicks = 0;
  ok->onClick = [&](pf::rtl::Component*) { ++okClicks; };
  cancel->onClick = [&](pf::rtl::Component*) { ++cancelClicks; };
  edit->setFocus();
  // The keys go to the edit, not to a button: the form has to route Return to the default button
  // and Escape to the cancel one, and each click replaces the form's modal result.
  t::key(*edit, pf::ui::VK_RETURN);
  EXPECT_EQ(okClicks, 1);
  EXPECT_EQ(form->modalResult(), pf::ui::mrOk);
  t::key(*edit, pf::ui::VK_ESCAPE);
  EXPECT_EQ(cancelClicks, 1);
  EXPECT_EQ(form->modalResult(), pf::ui::mrCancel);
}

TEST_F(FormFixture, ClickGuardAndDisabledFormDuringClick) {
  auto* b = new TKalvNiceButton(form.get(), mkSave);
  b->setParent(form.get());
  b->SetAutoDisableParent();
  int runs = 0;
  // Starts as true, so the later EXPECT_FALSE also proves that the handler ran and saw the form
  // disabled.
  bool formEnabledInside = true;
  b->onClick = [&](pf::rtl::Component*) {
    ++runs;
    formEnabledInside = form->enabled();
    b->click();  // re-entry is ignored
  };
  b->click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(formEnabledInside);
  EXPECT_TRUE(form->enabled());
  // A handler that throws must still leave the form enabled and the click guard cleared. A guard
  // left set would make the button ignore every later click as a re-entry.
  b->onClick = [&](pf::rtl::Component*) { throw std::runtime_error("boom"); };
  EXPECT_THROW(b->click(), std::runtime_error);
  EXPECT_TRUE(form->enabled());
  EXPECT_FALSE(b->ClickInProcess());
}

TEST_F(FormFixture, NiceButtonKindAndCaptionOrder) {
  auto* a = new TKalvNiceButton(form.get());
  a->SetKind(mkOK);
  EXPECT_EQ(a->caption(), "O&K");
  EXPECT_EQ(a->modalResult(), pf::ui::mrOk);
  // A caption that came from a kind is replaced by the next kind's caption, while one set by hand,
  // like "Intra" below, is kept.
  a->SetKind(mkCancel);
  EXPECT_EQ(a->caption(), "&Renunt");
  EXPECT_EQ(a->modalResult(), pf::ui::mrCancel);
  auto* b = new TKalvNiceButton(form.get());
  b->SetCaption("Intra");
  b->SetKind(mkOK);
  EXPECT_EQ(b->caption(), "Intra");
  EXPECT_EQ(b->CaptionNoShortcut(), "Intra");
  auto* c = new TKalvNiceButton(form.get());
  c->SetKind(TKalvButtonKind(200));  // no table row: caption and result untouched
  EXPECT_EQ(c->caption(), "");
  // The constructor is stricter than SetKind: the same kind 200 that SetKind accepted above throws
  // here.
  EXPECT_THROW(TKalvNiceButton(nullptr, TKalvButtonKind(200)), pf::rtl::Exception);
}

TEST_F(FormFixture, OnlyOneNiceButtonIsLighted) {
  auto* a = new TKalvTouchButton(form.get(), mkOK);
  auto* b = new TKalvTouchButton(form.get(), mkCancel);
  a->setParent(form.get());
  b->setParent(form.get());
  a->SetLighted(true);
  b->SetLighted(true);
  EXPECT_FALSE(a->Lighted());
  EXPECT_TRUE(b->Lighted());
  EXPECT_EQ(g_LightedButton, b);
  // Deleting the lighted button has to clear the global as well, or the next SetLighted would
  // reach a freed object.
  delete b;
  EXPECT_EQ(g_LightedButton, nullptr);
}

TEST_F(FormFixture, RecorderLineIsQuoteEscaped) {
  Record();
  auto* b = new TKalvGlassButton(form.get(), mkOK);
  b->setParent(form.get());
  b->setName("BOk");
  b->setHint("Intra&re #in l'aplicatie");
  b->click();
  ASSERT_EQ(lines.count(), 1);
  // In the hint the & and # marks are gone and the apostrophe is doubled, so "Intra&re #in
  // l'aplicatie" becomes 'Intrare in l''aplicatie' and the quoted string stays in one piece.
  EXPECT_EQ(lines.strings(0), "  ExecuteForm(Aliases.KVZ.FrmLogin,'BOk', 'Click', 'Intrare in l''aplicatie');");
  // This flag keeps the button's clicks out of the recording even though recording is still on.
  b->FaraAddWiz = true;
  b->click();
  EXPECT_EQ(lines.count(), 1);
  g_Recording = false;
  auto* p = new TKalvButton(form.get(), mkCancel);
  p->setParent(form.get());
  p->setName("BCancel");
  p->click();
  EXPECT_EQ(lines.count(), 1);
}

TEST_F(FormFixture, ToolbarSlotsFollowKindsAndForgetFreedButtons) {
  auto* bar = new TKalvBtnToolbar(form.get());
  bar->setParent(form.get());
  auto* owned = new TKalvButton(bar, mkDelete);
  owned->setParent(bar);
  EXPECT_EQ(bar->ButtonOf(mkDelete), owned);
  // Owned by the form but parented to the bar: the slot follows the parent, not the owner. SetKind
  // after setParent must also move the button, leaving its old slot empty.
  auto* formOwned = new TKalvNiceButton(form.get());
  formOwned->setParent(bar);
  formOwned->SetKind(mkOK);
  EXPECT_EQ(bar->ButtonOf(mkOK), formOwned);
  formOwned->SetKind(mkCancel);
  EXPECT_EQ(bar->ButtonOf(mkOK), nullptr);
  EXPECT_EQ(bar->ButtonOf(mkCancel), formOwned);
  bar->SetButtonEnabled(mkCancel, false);
  EXPECT_FALSE(bar->ButtonEnabled(mkCancel));
  EXPECT_FALSE(bar->ButtonEnabled(mkPrint));
  bar->SetButtonEnabled(mkPrint, true);  // no button of that kind: nothing happens
  TKalvButtonList list;
  bar->ExportButtons(list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetButton(0), owned);  // ascending kind order: mkDelete (5) before mkCancel (10)
  EXPECT_FALSE(list.GetEnabled(1));
  delete formOwned;  // a freed button never stays in a slot
  EXPECT_EQ(bar->ButtonOf(mkCancel), nullptr);
  bar->setEnabled(false);
  EXPECT_FALSE(owned->enabled());
  bar->setEnabled(true);
  EXPECT_TRUE(owned->enabled());
}

namespace {
struct ClickBar : TKalvToolbar {
  using TKalvToolbar::TKalvToolbar;
  std::vector<TKalvButtonKind> kinds;
  // Records the kind instead of acting on it, so the test sees which kinds the buttons pass to the
  // bar and in what order.
  void ClickMe(TKalvButtonKind k) override { kinds.push_back(k); }
};
}  // namespace

TEST_F(FormFixture, ButtonsReportTheirKindToTheBar) {
  auto* bar = new ClickBar(form.get());
  bar->setParent(form.get());
  auto* a = new TKalvButton(form.get(), mkPrint);
  a->setParent(bar);
  auto* b = new TKalvTouchButton(form.get(), mkFind);
  b->setParent(bar);
  a->click();
  b->click();
  ASSERT_EQ(bar->kinds.size(), 2u);
  EXPECT_EQ(bar->kinds[0], mkPrint);
  EXPECT_EQ(bar->kinds[1], mkFind);
}

TEST_F(FormFixture, TouchLayoutFormulas) {
  auto* b = new TKalvTouchButton(form.get());
  b->SetMargin(10);
  // With a margin of 10 the glyph starts at 10 and the caption is centred in what remains after 2
  // * 10 + 24 - 1 = 43: 43 + (200 - 43 - 60) / 2 = 43 + 48 = 91 in integer division.
  auto p = b->Place(200, 40, 24, 24, 60, 14, false);
  EXPECT_EQ(p.GX, 10);
  EXPECT_EQ(p.TX, (2 * 10 + 24 - 1) + (200 - (2 * 10 + 24 - 1) - 60) / 2);  // spacing -1
  // With margin -1 and spacing 0 the free width is split into three equal gaps: (200 - 24 - 60) /
  // 3 = 38, so the glyph starts at 38 and the caption at 2 * 38 + 24 = 100.
  b->SetMargin(-1);
  b->SetSpacing(0);
  p = b->Place(200, 40, 24, 24, 60, 14, false);
  EXPECT_EQ(p.GX, (200 - 24 - 60) / 3);
  EXPECT_EQ(p.TX, 2 * ((200 - 24 - 60) / 3) + 24);
  EXPECT_EQ(p.GY, 8);
  b->SetCentered(true);
  p = b->Place(200, 40, 24, 24, 0, 0, false);
  EXPECT_EQ(p.GX, 88);
  b->SetCentered(false);
  b->SetCaptionOver(true);
  // With the caption over the glyph, the text is centred in the whole button: (200 - 60) / 2 = 70
  // across and (40 - 14) / 2 = 13 down.
  p = b->Place(200, 40, 24, 24, 60, 14, false);
  EXPECT_EQ(p.TX, 70);
  EXPECT_EQ(p.TY, 13);
}

TEST_F(FormFixture, GlassFacesAreBuiltOncePerState) {
  auto* panel = new pf::ui::Panel(form.get());
  panel->setParent(form.get());
  panel->setBounds(0, 0, 300, 100);
  panel->setColor(0xE0E0E0);
  auto* g = new TKalvGlassButton(form.get(), mkOK);
  g->setParent(panel);
  EXPECT_EQ(g->color(), 0xE0E0E0);
  g->SetTipBulina(1);
  g->setBounds(10, 10, 120, 36);
  t::renderToBitmap(*g);
  int built = g->FaceBuilds;
  EXPECT_EQ(built, 1);
  t::renderToBitmap(*g);
  EXPECT_EQ(g->FaceBuilds, built);  // the normal face is reused
  g->SetLighted(true);
  t::renderToBitmap(*g);
  t::renderToBitmap(*g);
  EXPECT_EQ(g->FaceBuilds, built + 1);  // the lighted face once
  // The resize and the unlighting come before a single render, so just one more face is built. The
  // normal face from the first render no longer fits the new width.
  g->setBounds(10, 10, 130, 36);
  g->SetLighted(false);
  t::renderToBitmap(*g);
  EXPECT_EQ(g->FaceBuilds, built + 2);  // a new size builds again
  EXPECT_TRUE(g->PlateKnown());
}

TEST_F(FormFixture, SpeedButtonCachesSlices) {
  auto* s = new TKalvNiceSpeedButton(form.get());
  s->setParent(form.get());
  s->setCaption("Single#select");
  s->setBounds(0, 0, 80, 40);
  t::renderToBitmap(*form);
  int n = s->SlicesRendered;
  t::renderToBitmap(*form);
  EXPECT_EQ(s->SlicesRendered, n);
  // Only a change that alters the look may cost a new slice; the repeated render above must leave
  // the counter alone.
  s->SetFaceColor(0x00A000);
  t::renderToBitmap(*form);
  EXPECT_EQ(s->SlicesRendered, n + 1);
}

TEST(KindsTable, DialogCaptionsOfTheCurrentLanguageReachTheTable) {
  ASSERT_NE(g_ButtonCaptionHook, nullptr);
  // The table is shared by all the tests, so the caption is saved here and written back at the
  // end.
  std::string keep = BtnKindInfo[mkYes].Caption;
  g_ButtonCaptionHook(mkYes, "&Yes");
  EXPECT_EQ(BtnKindInfo[mkYes].Caption, "&Yes");
  // Built after the hook ran, because a button takes its caption from the table when it is
  // constructed.
  TKalvButton b(nullptr, mkYes);
  EXPECT_EQ(b.caption(), "&Yes");
  g_ButtonCaptionHook(TKalvButtonKind(300), "x");  // no row: ignored
  BtnKindInfo[mkYes].Caption = keep;
}

TEST_F(FormFixture, RightPressInTranslationModeOpensTheTranslation) {
  std::vector<pf::rtl::Component*> opened;
  // The lambda refers to a local vector, so the global must be emptied before the test returns.
  g_TranslateControl = [&](pf::rtl::Component* c) { opened.push_back(c); };
  auto* b = new TKalvGlassButton(form.get(), mkOK);
  b->setParent(form.get());
  b->setBounds(10, 10, 100, 30);
  auto* cb = new TKalvActiveCheckBox(form.get());
  cb->setParent(form.get());
  cb->setBounds(10, 60, 100, 18);
  int clicks = 0;
  b->onClick = [&](pf::rtl::Component*) { ++clicks; };
  t::press(*b, t::centre(*b), pf::ui::mbRight);
  EXPECT_TRUE(opened.empty());  // translation mode off: a plain right press
  g_LocalLexiconOn = true;
  t::press(*b, t::centre(*b), pf::ui::mbRight);
  t::press(*cb, t::centre(*cb), pf::ui::mbRight);
  // Both globals are reset before the ASSERT, which leaves the test at once when it fails and
  // would otherwise carry translation mode into the next test.
  g_LocalLexiconOn = false;
  g_TranslateControl = nullptr;
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], b);
  EXPECT_EQ(opened[1], cb);
  EXPECT_EQ(clicks, 0);
}

TEST_F(FormFixture, HoverMovesFocusBetweenTouchButtons) {
  auto* a = new TKalvTouchButton(form.get(), mkOK);
  auto* b = new TKalvTouchButton(form.get(), mkCancel);
  a->setParent(form.get());
  b->setParent(form.get());
  a->setBounds(10, 10, 100, 40);
  b->setBounds(10, 60, 100, 40);
  a->setFocus();
  EXPECT_TRUE(a->Lighted());
  t::moveMouse(*b, t::centre(*b));
  EXPECT_TRUE(b->focused());
  EXPECT_TRUE(b->Lighted());
  EXPECT_FALSE(a->Lighted());
}

TEST_F(FormFixture, FaceCacheIsSharedByTheButtonsOfAKind) {
  auto* a = new TKalvNiceButton(form.get(), mkHelp);
  auto* b = new TKalvNiceButton(form.get(), mkHelp);
  a->setParent(form.get());
  b->setParent(form.get());
  b->setBounds(0, 50, 120, 30);
  pf::ui::Bitmap face(30, 20);
  face.canvas().brush().setColor(0x00FF00);
  face.canvas().fillRect(Rect(0, 0, 30, 20));
  auto g = std::make_unique<pf::ui::Bitmap>();
  g->assign(face);
  a->Glyph_BtnFace().setGraphic(std::move(g));
  // The cut face is stored by kind, not by button. That is why b, which was given no graphic, is
  // painted with the green face set on a.
  a->EnableCache(8);
  EXPECT_TRUE(FaceSlicesBuilt(mkHelp));
  auto shot = t::renderToBitmap(*b);
  EXPECT_EQ(t::pixel(*shot, 60, 15), 0x00FF00);  // the other button of the kind shows the cut face alone
  // A size below twice the corner draws only the four corners over the back colour.
  pf::ui::Bitmap tiny(10, 10);
  // 10 is less than 2 * 8 = 16, so there is no room for edges or a middle between the corners.
  DrawFaceSlices(tiny.canvas(), 10, 10, mkHelp, 0x0000FF);
  EXPECT_EQ(tiny.canvas().pixel(1, 1), 0x00FF00);
}

// The designer reads and writes the buttons' design properties by name.
TEST(ButtonDesignProps, ReadAndWrittenByName) {
  // The properties are looked up by name below, so the unit is registered before the first lookup.
  RegisterButtonUnit();
  TKalvTouchButton touch(nullptr);
  pf::rtl::setPropValue(touch, "TipBulina", pf::rtl::Value(7));
  pf::rtl::setPropValue(touch, "Centered", pf::rtl::Value(true));
  pf::rtl::setPropValue(touch, "CaptionVisible", pf::rtl::Value(false));
  EXPECT_EQ(touch.TipBulina(), 7);
  EXPECT_TRUE(touch.Centered());
  EXPECT_FALSE(touch.CaptionVisible());
  const pf::rtl::PropInfo* kind = pf::rtl::findProp(touch, "Kind");
  ASSERT_NE(kind, nullptr);
  // One name per kind is required for text such as "mkAdd" to be turned into a kind and back.
  ASSERT_EQ(kind->enumNames.size(), static_cast<size_t>(KalvButtonKindCount));
  pf::rtl::setPropValue(touch, "Kind", pf::rtl::Value(pf::rtl::textToEnum(*kind, "mkAdd")));
  EXPECT_EQ(touch.Kind(), mkAdd);
  EXPECT_EQ(pf::rtl::getPropText(touch, "Kind"), "mkAdd");
  TKalvButton plain(nullptr);
  pf::rtl::setPropText(plain, "Kind", "mkOK");
  EXPECT_EQ(plain.Kind(), mkOK);
  // The plain button has Kind but no TipBulina; looking up a property that a class lacks gives
  // null.
  EXPECT_EQ(pf::rtl::findProp(plain, "TipBulina"), nullptr);
}
