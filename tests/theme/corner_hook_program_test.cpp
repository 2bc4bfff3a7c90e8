// The corner hook on a date picker in a running framework program: a title form attaches it when shown; the field
// wears a flat button with a chevron and its own frame, a press on the button opens the calendar in a rounded window
// bordered in the field's colours, and the measuring points time the control's own painting apart from the patch.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework_main.h"

#include "forms/KalvActives.h"
#include "forms/KalvForms.h"
#include "pf/ui/calendars.h"
#include "pf/ui/testing.h"
#include "services/KalvPerf.h"
#include "scoped_measuring.h"
#include "test_output.h"
#include "text_contrast.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

struct PickerForm {
  std::unique_ptr<TKalvTitleForm> form;
  ui::DateTimePicker* picker = nullptr;
  PickerForm() : form(std::make_unique<TKalvTitleForm>(nullptr)) {
    form->setBounds(0, 0, 320, 220);
    form->setCaption("Data");
    picker = new ui::DateTimePicker(form.get());
    picker->setName("XD");
    picker->setParent(form.get());
    picker->setBounds(40, 60, 150, 26);
    picker->setDateMode(ui::dmComboBox);
    picker->setDate(pf::rtl::DateTime(46000));
    form->show();
    ui::test::pump();
  }
  TModernCornerHook* Hook() const {
    for (pf::rtl::Component* k : picker->componentList())
      if (auto* h = dynamic_cast<TModernCornerHook*>(k)) return h;
    return nullptr;
  }
};

int PerfCount(const std::string& name) {
  if (!g_PerfPoints) return 0;
  auto it = g_PerfPoints->find(name);
  return it == g_PerfPoints->end() ? 0 : static_cast<int>(it->second.Count);
}

}  // namespace

TEST(DatePickerHook, FlatButtonWithAChevronAndAReadableDate) {
  PickerForm f;
  ASSERT_NE(f.Hook(), nullptr) << "the shown form attaches the hook to its date picker";
  auto bmp = ui::test::renderToBitmap(*f.picker);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("theme") + "/date_picker_" + GetThemeModeName(ThemeMode) + ".png");
  const Rect nc = f.picker->ncMargins();
  const Rect btn = f.picker->buttonRect().offset(nc.left, nc.top);
  ASSERT_GT(btn.width(), 7);
  ASSERT_GT(btn.height(), 7);
  const TColor back = ui::test::pixel(*bmp, nc.left + f.picker->clientWidth() / 2, nc.top + 2);
  // A flat face: the button's corner shows the field, its middle the chevron, which reads at 3:1.
  EXPECT_EQ(ui::test::pixel(*bmp, btn.left + 1, btn.top + 2), back);
  const int cx = (btn.left + btn.right) / 2;
  double best = 1;
  int darkRow = -1;
  // Inside the field's border.
  for (int y = btn.top + 2; y < btn.bottom - 2; ++y) {
    const double c = GetContrastRatio(ui::test::pixel(*bmp, cx, y), back);
    if (c > best) best = c, darkRow = y;
  }
  EXPECT_GE(best, 3.0) << "the chevron";
  EXPECT_GE(darkRow, (btn.top + btn.bottom) / 2 - 1) << "its tip points down";
  // The date reads on the field.
  EXPECT_GE(kvz::testing::PartContrast(*bmp, Rect(nc.left + 2, nc.top + 3, btn.left - 2, btn.bottom - 3)), 4.5);
}

TEST(DatePickerHook, PressOnTheButtonOpensARoundedCalendarInTheFieldsColours) {
  PickerForm f;
  ASSERT_NE(f.Hook(), nullptr);
  EXPECT_EQ(f.picker->dropDownFrameColor(), clNone);
  ui::test::MessageLog log(*f.picker);
  const Rect btn = f.picker->buttonRect();
  ui::test::click(*f.picker, btn.center());
  ui::test::pump();
  ASSERT_TRUE(f.picker->droppedDown()) << "the press opened the calendar";
  const TColor back = ColorToRGB(f.picker->color());
  EXPECT_EQ(f.picker->dropDownFrameColor(), BlendColor(back, GetTextColorFor(back), 34));
  EXPECT_EQ(f.picker->dropDownFrameRadius(), std::max(2, ResolveRadiusToken(-1)));
  // The second styling message reached the control and was answered there.
  EXPECT_FALSE(log.ids({KVZ_STYLEPOPUP}).empty());
  EXPECT_EQ(f.picker->perform(KVZ_STYLEPOPUP), 0);
  // While open, the button shows pressed: its face is the field's colour with the text mixed in.
  auto bmp = ui::test::renderToBitmap(*f.picker);
  const Rect nc = f.picker->ncMargins();
  const Rect b = btn.offset(nc.left, nc.top);
  const TColor field = ui::test::pixel(*bmp, nc.left + f.picker->clientWidth() / 2, nc.top + 2);
  EXPECT_EQ(ui::test::pixel(*bmp, b.left + 1, b.top + 2), BlendColor(field, GetTextColorFor(field), 9));
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("theme") + "/date_picker_open_" + GetThemeModeName(ThemeMode) +
                              ".png");
  // The calendar: its corners cut round (what lies behind shows there), its edge in the border colour, and its
  // day numbers reading on it.
  constexpr TColor kBehind = 0x00FF00;
  auto cal = ui::test::renderOpenPopup(kBehind);
  ASSERT_NE(cal, nullptr);
  ui::test::savePng(*cal, kvz::testing::testOutputDir("theme") + "/date_picker_calendar_" +
                              GetThemeModeName(ThemeMode) + ".png");
  const int cw = cal->width(), chh = cal->height();
  EXPECT_EQ(ui::test::pixel(*cal, 0, 0), kBehind);
  EXPECT_EQ(ui::test::pixel(*cal, cw - 1, chh - 1), kBehind);
  EXPECT_EQ(ui::test::pixel(*cal, cw / 2, 0), f.picker->dropDownFrameColor());
  EXPECT_EQ(ui::test::pixel(*cal, 0, chh / 2), f.picker->dropDownFrameColor());
  EXPECT_GE(kvz::testing::PartContrast(*cal, Rect(cw / 4, chh / 2, 3 * cw / 4, chh - 8)), 4.5);
  // The weekend's days are red: the reddest pixel of the last two columns (a glyph's core) reads on the face.
  const TColor face = ui::test::pixel(*cal, cw - 4, chh / 2);
  TColor reddest = face;
  for (int y = chh / 3; y < chh - 4; ++y)
    for (int x = 5 * cw / 7; x < cw - 2; ++x) {
      const TColor c = ui::test::pixel(*cal, x, y);
      if (GetRValue(c) - GetGValue(c) > GetRValue(reddest) - GetGValue(reddest)) reddest = c;
    }
  EXPECT_GT(GetRValue(reddest) - GetGValue(reddest), 60) << "red days";
  EXPECT_GE(GetContrastRatio(reddest, face), 4.5) << std::hex << reddest << " on " << face;
  EXPECT_GE(kvz::testing::PartContrast(*cal, Rect(5 * cw / 7, chh / 3, cw - 2, chh - 4)), 4.5);
  f.picker->setDroppedDown(false);
  ui::test::pump();
  EXPECT_FALSE(f.picker->droppedDown());
}

TEST(DatePickerHook, MeasuringSeparatesTheControlsPaintingFromThePatch) {
  ScopedMeasuring measuring;
  ASSERT_TRUE(g_PerfEnabled);
  PickerForm f;
  // A framed tree beside it: its border band is painted apart from its rows.
  auto* tree = new TKalvTreeView(f.form.get());
  tree->setParent(f.form.get());
  tree->setBounds(40, 100, 150, 80);
  tree->items().add(nullptr, "Nod");
  ASSERT_GT(tree->ncMargins().left, 0);
  ui::test::pump();
  ui::test::renderToBitmap(*f.form);
  EXPECT_GT(PerfCount("ctl.ncpaint.TKalvTreeView"), 0);
  EXPECT_GT(PerfCount("ctl.ncpatch.TKalvTreeView"), 0);
  EXPECT_GT(PerfCount("ctl.paint.TDateTimePicker"), 0);
  EXPECT_GT(PerfCount("ctl.patch.TDateTimePicker"), 0);
  EXPECT_EQ(PerfCount("ctl.paint.TDateTimePicker"), PerfCount("ctl.patch.TDateTimePicker"));
}

int main(int argc, char** argv) { return RunFrameworkTests(argc, argv, {}); }
