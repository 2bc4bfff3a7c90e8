// Corner and splitter hooks on real controls, rendered offscreen; file items; window frame attributes.
#include <gtest/gtest.h>

#include "pf/ui/application.h"
#include "theme/KalvThemeApply.h"

#include "pf/os/env.h"
#include "pf/ui/control.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/graphics.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;

namespace {

// Unlike both the white face and the 0x808080 border of Field, so pixel (0, 0) alone tells a
// rounded corner, which shows this colour, from a square one, which shows the border.
constexpr TColor kParent = 0x204060;

// A native-looking control: white with a grey one-pixel border.
class Field : public pf::ui::CustomControl {
public:
  using CustomControl::CustomControl;
  std::string className() const override { return "TTestField"; }

protected:
  void paint() override {
    canvas().brush().setColor(0xFFFFFF);
    canvas().fillRect(Rect(0, 0, width(), height()));
    canvas().brush().setColor(0x808080);
    canvas().frameRect(Rect(0, 0, width(), height()));
  }
};

// This type is local to the test, so AttachModernHooks cannot know it. The class name it reports
// is what marks it as a splitter.
class Splitter : public pf::ui::GraphicControl {
public:
  using GraphicControl::GraphicControl;
  std::string className() const override { return "TSplitter"; }
};

// The form has no owner and is deleted by the scene. Controls created on it belong to it, so the
// tests never free them.
struct Scene {
  pf::ui::Form* form;
  Scene() {
    form = pf::ui::Form::createNew(nullptr);
    form->setBounds(0, 0, 200, 150);
    form->setColor(kParent);
  }
  ~Scene() { delete form; }
  // Every field gets the same position, so two fields of one scene overlap. Tests that use two
  // render each control by itself, not the form.
  Field* field(int w, int h) {
    auto* f = new Field(form);
    f->setParent(form);
    f->setBounds(10, 10, w, h);
    return f;
  }
};

// Hooks are components owned by the control they serve, so its component list shows whether a
// second attach added another one.
int HookCount(pf::rtl::Component* c) {
  int n = 0;
  for (pf::rtl::Component* k : c->componentList())
    if (dynamic_cast<TModernCornerHook*>(k) || dynamic_cast<TModernSplitterHook*>(k)) ++n;
  return n;
}

}  // namespace

// A later attach overwrites the settings of the existing hook. AttachComboCorners reuses it as
// well: the radius goes from 5 back to -1 and the badge is switched on.
TEST(CornerHook, AttachingTwiceKeepsOneHookWithTheLastSettings) {
  Scene s;
  Field* f = s.field(60, 24);
  TModernCornerHook* a = AttachModernCorners(f, -1, true, mcAll, false);
  TModernCornerHook* b = AttachModernCorners(f, 5, false, 3, true);
  EXPECT_EQ(a, b);
  EXPECT_EQ(HookCount(f), 1);
  EXPECT_EQ(b->FRadius, 5);
  EXPECT_FALSE(b->FAlNoneOnly);
  EXPECT_EQ(b->FCorners, 3u);
  EXPECT_TRUE(b->FFrame);
  EXPECT_EQ(AttachModernCorners(nullptr, -1, false, mcAll, false), nullptr);
  AttachComboCorners(f);
  EXPECT_TRUE(b->FBadge);
  EXPECT_EQ(b->FRadius, -1);
}

// The limit lies between heights 19 and 20 at the same radius of 8: the field of 20 shows the
// form's colour in its corner, the one of 19 keeps its grey border there.
TEST(CornerHook, RoundsOnlyWhenTheControlIsLargeEnough) {
  Scene s;
  Field* tall = s.field(60, 20);
  Field* low = s.field(60, 19);
  AttachModernCorners(tall, 8, false, mcAll, false);
  AttachModernCorners(low, 8, false, mcAll, false);
  auto t = pf::ui::test::renderToBitmap(*tall);
  auto l = pf::ui::test::renderToBitmap(*low);
  EXPECT_EQ(pf::ui::test::pixel(*t, 0, 0), kParent);
  EXPECT_EQ(pf::ui::test::pixel(*t, 30, 10), 0xFFFFFF);
  EXPECT_EQ(pf::ui::test::pixel(*l, 0, 0), 0x808080);
}

TEST(CornerHook, AlignedControlKeepsSquareCorners) {
  Scene s;
  Field* f = s.field(60, 30);
  f->setAlign(pf::ui::alTop);
  // The third argument, true, ends up in FAlNoneOnly and limits rounding to controls without
  // alignment. The height of 30 would be enough to round, so only alTop keeps the corner square.
  AttachModernCorners(f, 8, true, mcAll, false);
  auto b = pf::ui::test::renderToBitmap(*f);
  EXPECT_EQ(pf::ui::test::pixel(*b, 0, 0), 0x808080);
}

// FrameMix is worked out from the control's present state at each call, so nothing has to be
// attached again when the state changes. The result is the share BlendColor uses between the
// control's colour and its font's colour.
TEST(CornerHook, FrameShadeFollowsTheState) {
  Scene s;
  Field* f = s.field(60, 30);
  TModernCornerHook* h = AttachModernCorners(f, -1, false, mcAll, true);
  EXPECT_EQ(h->FrameMix(), FRAME_NEUTRAL);
  f->perform(pf::ui::CM_MOUSEENTER);
  EXPECT_TRUE(h->FHot);
  EXPECT_EQ(h->FrameMix(), FRAME_HOVER);
  f->perform(pf::ui::CM_MOUSELEAVE);
  f->setEnabled(false);
  EXPECT_EQ(h->FrameMix(), FRAME_DISABLED);
  EXPECT_EQ(h->FrameColor(), BlendColor(f->color(), f->font().color(), FRAME_DISABLED));
  // Panels have shades of their own, chosen by the outer bevel.
  auto* p = new pf::ui::Panel(s.form);
  p->setParent(s.form);
  TModernCornerHook* ph = AttachModernCorners(p, -2, false, mcAll, true);
  EXPECT_EQ(ph->FrameMix(), FRAME_PANEL);
  p->setBevelOuter(pf::ui::bvLowered);
  EXPECT_EQ(ph->FrameMix(), FRAME_PANEL_LOWERED);
}

TEST(ButtonPanels, TakeTheirParentsColour) {
  Scene s;
  auto* outer = new pf::ui::Panel(s.form);
  outer->setParent(s.form);
  outer->setColor(0x00FF00);
  auto* inner = new pf::ui::Panel(s.form);
  inner->setParent(outer);
  inner->setColor(0x0000FF);
  Field* button = new Field(s.form);
  button->setParent(inner);
  // The call climbs from the button through both panels, not just the nearest one. Each had been
  // given its own colour before, which this replaces with the parent's.
  SetButtonPanelsParentColor(button);
  EXPECT_TRUE(inner->parentColor());
  EXPECT_TRUE(outer->parentColor());
}

TEST(CornerHook, OwnMessageIsAnswered) {
  Scene s;
  Field* f = s.field(60, 30);
  AttachModernCorners(f, 8, false, mcAll, false);
  EXPECT_EQ(f->perform(KVZ_STYLEPOPUP, 1, 2), 0);
}

TEST(CornerHook, ComboGetsAFlatButtonWithAChevron) {
  Scene s;
  auto* combo = new pf::ui::ComboBox(s.form);
  combo->setParent(s.form);
  combo->setBounds(10, 10, 120, 26);
  combo->setStyle(pf::ui::csDropDownList);
  combo->setColor(0xFFFFFF);
  combo->font().setColor(0);
  AttachModernCorners(combo, -1, false, mcAll, true);
  auto b = pf::ui::test::renderToBitmap(*combo);
  const Rect nc = combo->ncMargins();
  // buttonRect is relative to the client area, while the rendered picture also includes the
  // border, so the margins are added before sampling.
  const Rect btn = combo->buttonRect().offset(nc.left, nc.top);
  ASSERT_GE(btn.width(), 6);
  // A flat face: the button's corners are the back colour, its middle shows the chevron.
  EXPECT_EQ(pf::ui::test::pixel(*b, btn.left + 1, btn.top + 1), 0xFFFFFF);
  int cx = (btn.left + btn.right) / 2, cy = (btn.top + btn.bottom) / 2;
  // Scans the middle column for its darkest row; the red channel is enough for black on white. In
  // a downward chevron that column meets the tip, so the row must lie in the lower half. If
  // nothing is darker than 255, darkRow stays -1 and the check fails.
  int darkest = 255, darkRow = -1;
  for (int y = btn.top; y < btn.bottom; ++y) {
    int v = GetRValue(pf::ui::test::pixel(*b, cx, y));
    if (v < darkest) darkest = v, darkRow = y;
  }
  EXPECT_LT(darkest, 200);
  EXPECT_GE(darkRow, cy);  // the tip points down while the list is closed
  EXPECT_EQ(pf::ui::test::pixel(*b, 0, 0), kParent);  // rounded against the form
}

TEST(CornerHook, ComboListWindowIsRoundedWithTheFieldsFrameColour) {
  Scene s;
  auto* combo = new pf::ui::ComboBox(s.form);
  combo->setParent(s.form);
  combo->setBounds(10, 10, 120, 26);
  combo->items().add("Unu");
  combo->items().add("Doi");
  combo->setColor(0xF0F0F0);
  combo->font().setColor(0x202020);
  // The handlers are set before the hook is attached, and the list opens once without it and once
  // with it. Two calls of each show that the hook does not swallow the combo's own events.
  int drops = 0, closes = 0;
  combo->onDropDown = [&](pf::rtl::Component*) { ++drops; };
  combo->onCloseUp = [&](pf::rtl::Component*) { ++closes; };
  s.form->show();
  pf::ui::test::pump();
  // Without a hook the list keeps the toolkit's frame.
  combo->setDroppedDown(true);
  pf::ui::test::pump();
  combo->setDroppedDown(false);
  pf::ui::test::pump();
  EXPECT_EQ(combo->dropDownFrameColor(), clNone);
  AttachModernCorners(combo, -1, false, mcAll, true);
  combo->setDroppedDown(true);
  pf::ui::test::pump();
  EXPECT_EQ(combo->dropDownFrameColor(), BlendColor(0xF0F0F0, 0x202020, 34));
  EXPECT_EQ(combo->dropDownFrameRadius(), ResolveRadiusToken(-1));
  combo->setDroppedDown(false);
  pf::ui::test::pump();
  EXPECT_EQ(drops, 2);
  EXPECT_EQ(closes, 2);
  s.form->hide();
}

TEST(SplitterHook, GripFollowsTheOrientation) {
  Scene s;
  auto* top = new Splitter(s.form);
  top->setParent(s.form);
  top->setAlign(pf::ui::alTop);
  top->setHeight(6);
  auto* side = new Splitter(s.form);
  side->setParent(s.form);
  // Taller than wide, so its grip runs vertically, and placed at 40 to stay clear of the six rows
  // the top splitter takes.
  side->setBounds(100, 40, 5, 100);
  AttachModernHooks(s.form);
  AttachModernHooks(s.form);
  EXPECT_EQ(HookCount(top), 1);
  EXPECT_EQ(HookCount(side), 1);
  auto b = pf::ui::test::renderToBitmap(*s.form);
  // The pixels next to each grip are checked for the plain form colour, so a grip that is too
  // thick or one pixel off fails as well.
  const TColor grip = BlendColor(kParent, GetTextColorFor(kParent), 16);
  EXPECT_EQ(pf::ui::test::pixel(*b, 50, 2), grip);       // horizontal grip at (6 - 1) div 2
  EXPECT_EQ(pf::ui::test::pixel(*b, 50, 1), kParent);
  EXPECT_EQ(pf::ui::test::pixel(*b, 102, 80), grip);     // vertical grip at x = 100 + (5 - 1) div 2
  EXPECT_EQ(pf::ui::test::pixel(*b, 101, 80), kParent);

  // A back colour set explicitly wins over the form's: the form's colour changes afterwards and
  // the splitter still shows 0x00FF00. The call must use the hook already there.
  SetSplitterBackColor(side, 0x00FF00);
  s.form->setColor(0x0000FF);
  auto c = pf::ui::test::renderToBitmap(*s.form);
  EXPECT_EQ(pf::ui::test::pixel(*c, 101, 80), 0x00FF00);
  EXPECT_EQ(HookCount(side), 1);
}

TEST(WindowFrame, NoWindowManagerService) {
  Rect r(1, 2, 3, 4);
  EXPECT_FALSE(GetDwmFrameBounds(0, r));
  EXPECT_FALSE(GetDwmFrameBounds(42, r));
  // These two return nothing to check; the test only requires that they come back when 42 is no
  // real window.
  SetDwmRoundCorners(42, 0xFF, true);
  SetDwmCaptionColor(42, 0xFF, false);
  SetSystemVersionForLook(0, 0);
  EXPECT_FALSE(IsWindows11Look());
  EXPECT_FALSE(DisableDwmNcRendering(0));
  // Setting the version also discards the earlier decision, which is why it is repeated after each
  // change of the variable that should take effect.
  SetSystemVersionForLook(10, 22000);
  pf::os::unsetEnv("KVZ_WIN10");
  EXPECT_TRUE(IsWindows11Look());
  EXPECT_FALSE(DisableDwmNcRendering(42));
  // Neither value switches the look off, though both resemble the "1" that does.
  for (const char* v : {"true", "01"}) {
    pf::os::setEnv("KVZ_WIN10", v);
    SetSystemVersionForLook(10, 22000);
    EXPECT_TRUE(IsWindows11Look()) << v;
  }
  pf::os::setEnv("KVZ_WIN10", "1");
  SetSystemVersionForLook(10, 22000);
  EXPECT_FALSE(IsWindows11Look());
  pf::os::setEnv("KVZ_WIN10", "0");
  EXPECT_FALSE(IsWindows11Look());  // decided once per run
  pf::os::unsetEnv("KVZ_WIN10");
  // Build 19045 is below 22000, where Windows 11 begins, so the look is off even with the variable
  // unset.
  SetSystemVersionForLook(10, 19045);
  EXPECT_FALSE(IsWindows11Look());
  SetSystemVersionForLook(0, 0);
}

// The test below main still runs, because TEST registers it during static initialisation, before
// main is entered.
int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// SetDarkExplorerTheme takes its choice from the global ThemeMode, so the mode is set before each
// call. EXPECT is used throughout because a failed ASSERT would return before the saved mode is
// put back.
TEST(NativeDark, DarkModeGivesTheNativePartsADarkPaletteAndTheOtherModesGiveItBack) {
  const auto saved = kvz::ThemeMode;
  kvz::ThemeMode = kvz::tmDark;
  kvz::SetDarkExplorerTheme(0);
  EXPECT_TRUE(pf::ui::nativeDarkMode());
  kvz::ThemeMode = kvz::tmLight;
  kvz::SetDarkExplorerTheme(0);
  EXPECT_FALSE(pf::ui::nativeDarkMode());
  kvz::ThemeMode = saved;
}
