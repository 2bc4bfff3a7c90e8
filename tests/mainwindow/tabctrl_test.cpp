// The framework's page control: tab heights and widths, the menu strip's modern cut, disabled pages refused by the
// user and the program, the recorder line, and the rendered control and strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "forms/KalvForms.h"
#include "mainwindow/KalvTabCtrl32.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/classinfo.h"
#include "pf/rtl/stringlist.h"
#include "pf/ui/form.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"
#include "pf/ui/testing.h"
#include "services/KalvCtrl32Global.h"
#include "tests/support/test_output.h"
#include "theme/KalvImageSource.h"

using namespace kvz;
namespace ui = pf::ui;

namespace {

// Paints a stand-alone face picture: the back colour everywhere, then the page colour from (100,
// 10) to the right and bottom edges, which leaves a 100 pixel column and a 10 pixel band of the
// back colour. The tests vary the height alone, since the tab height is derived from it.
std::unique_ptr<ui::Bitmap> Face(int h, TColor back = 0x808080, TColor page = 0xE0E0E0) {
  auto b = std::make_unique<ui::Bitmap>(240, h);
  b->canvas().brush().setColor(back);
  b->canvas().fillRect({0, 0, 240, h});
  b->canvas().brush().setColor(page);
  b->canvas().fillRect({100, 10, 240, h});
  return b;
}

// The form owns the page control and the sheets, so the raw pointers hold for as long as f lives
// and are not deleted here. Captions repeat after four pages through i % 4. The form's colour
// 0xB0B0B0 is the value the colour tests look for behind the tabs.
struct TabForm {
  std::unique_ptr<ui::Form> f = std::make_unique<ui::Form>(nullptr);
  TKalvTabCtrl32* tc;
  std::vector<TKalvTabSheet*> pages;
  explicit TabForm(int n = 3, int width = 300) {
    f->setName("FrmTabs");
    f->setBounds(0, 0, width + 40, 220);
    f->setColor(0xB0B0B0);
    tc = new TKalvTabCtrl32(f.get());
    tc->setName("Tab1");
    tc->setParent(f.get());
    tc->setBounds(10, 10, width, 180);
    const char* caps[] = {"&General", "&Detalii", "Totals", "Note"};
    for (int i = 0; i < n; ++i) {
      auto* p = new TKalvTabSheet(f.get());
      p->setCaption(caps[i % 4]);
      p->setPageControl(tc);
      pages.push_back(p);
    }
  }
};

}  // namespace

// Each row gives the asked height, the face height and whether it is a menu strip. With a 40 pixel
// face, an asked 20 is raised to 28 while 50 is kept; 0 stands for no request and gives 34. A menu
// strip without a request takes the whole face height, 60.
TEST(KalvTabLayout, TabHeightTable) {
  struct Case {
    int hsize, face;
    bool menu;
    int expected;
  } cases[] = {{20, 40, false, 28}, {50, 40, false, 50}, {0, 40, false, 34}, {0, 60, true, 60}, {30, 60, true, 48}};
  for (const auto& c : cases)
    EXPECT_EQ(KalvTabHeightRequest(c.hsize, c.face, c.menu), c.expected) << c.hsize << "/" << c.face;
}

// Three tabs sharing 300 pixels get 300 / 3 - 2 = 98 each; with multi-line tabs each gets a row,
// 300 - 2 = 298. No tabs at all must give the full width and not divide by zero. The cut depends
// on the face height and the screen's pixels per inch: 15 for a 60 pixel face at 96, none for a 40
// pixel face or at 192.
TEST(KalvTabLayout, TabWidths) {
  EXPECT_EQ(KalvTabWidthFor(300, 3, false), 98);
  EXPECT_EQ(KalvTabWidthFor(300, 3, true), 298);
  EXPECT_EQ(KalvTabWidthFor(300, 0, false), 300);
  EXPECT_EQ(KalvMenuModernCut(60, 96), 15);
  EXPECT_EQ(KalvMenuModernCut(40, 96), 0);
  EXPECT_EQ(KalvMenuModernCut(60, 192), 0);
}

// Takes two rows of the height table through the control itself: the same 40 pixel face must give
// 28 and then 50 when only the asked height changes.
TEST(KalvTabCtrl, HeightFromTabHSizeAndFace) {
  TabForm t;
  auto face = Face(40);
  t.tc->SetFacePicture(face.get());
  t.tc->SetTabHSize(20);
  EXPECT_EQ(t.tc->tabHeight(), 28);
  t.tc->SetTabHSize(50);
  EXPECT_EQ(t.tc->tabHeight(), 50);
}

// The widths are read after a render, so they are the ones painting works with; the second render
// lets the multi-line setting reach the tabs before the rectangle is read again.
TEST(KalvTabCtrl, PaintedTabsShareTheWidth) {
  TabForm t;
  ui::test::renderToBitmap(*t.f);
  EXPECT_EQ(t.tc->tabRect(0).width(), 98);
  t.tc->setMultiLine(true);
  ui::test::renderToBitmap(*t.f);
  EXPECT_EQ(t.tc->tabRect(0).width(), 298);
}

// Page 0 is current at the start, so an unchanged index 0 means the request was refused; -1, which
// would leave no page selected, is refused as well. The click on tab 2 shows that clicks do turn
// pages, so the refused click on tab 1 is down to the disabled page.
TEST(KalvTabCtrl, DisabledPageRefusedByProgramAndUser) {
  TabForm t;
  t.f->show();
  t.pages[1]->SetTabEnabled(false);
  t.tc->setActivePageIndex(1);
  EXPECT_EQ(t.tc->activePageIndex(), 0);
  t.tc->setActivePageIndex(-1);
  EXPECT_EQ(t.tc->activePageIndex(), 0);
  const auto r = t.tc->tabRect(1);
  ui::test::click(*t.tc, {r.left + r.width() / 2, r.top + r.height() / 2});
  EXPECT_EQ(t.tc->activePageIndex(), 0);
  const auto r2 = t.tc->tabRect(2);
  ui::test::click(*t.tc, {r2.left + r2.width() / 2, r2.top + r2.height() / 2});
  EXPECT_EQ(t.tc->activePageIndex(), 2);
  // Back to an enabled page first, so that the later change to 1 can only come from the design
  // state.
  t.tc->setActivePageIndex(0);
  EXPECT_EQ(t.tc->activePageIndex(), 0);
  // On the design surface every page can be chosen.
  t.tc->setComponentState(pf::rtl::csDesigning);
  t.tc->setActivePageIndex(1);
  EXPECT_EQ(t.tc->activePageIndex(), 1);
}

// The keys towards a disabled page are refused, whichever tab the pointer rests on: the arrows and Ctrl+Tab /
// Ctrl+Shift+Tab (the page control's own keys while it or a control on its page has the focus) judge the page they
// would select; towards an enabled page they turn it.
TEST(KalvTabCtrl, KeysTowardsADisabledPageAreRefused) {
  // With page 1 of three disabled, the keys wrap round the ends: Left from 0 reaches 2 and Right
  // from 2 reaches 0, which gives both enabled targets, while the opposite directions run into
  // page 1.
  TabForm t;
  auto* edit = new ui::Edit(t.f.get());
  edit->setParent(t.pages[0]);
  edit->setBounds(10, 10, 100, 22);
  t.f->show();
  ui::test::pump();
  t.pages[1]->SetTabEnabled(false);
  struct Case {
    const char* name;
    int from;
    bool onEdit;  // the focus on a control of the page instead of the page control
    int key;
    ui::ShiftState shift;
    int expected;
  } cases[] = {
      {"Right to the disabled page", 0, false, ui::VK_RIGHT, 0, 0},
      {"Left to the disabled page", 2, false, ui::VK_LEFT, 0, 2},
      {"Left to an enabled page", 0, false, ui::VK_LEFT, 0, 2},
      {"Right to an enabled page", 2, false, ui::VK_RIGHT, 0, 0},
      {"Ctrl+Tab to the disabled page", 0, true, ui::VK_TAB, ui::ssCtrl, 0},
      {"Ctrl+Shift+Tab to the disabled page", 2, false, ui::VK_TAB, ui::ssCtrl | ui::ssShift, 2},
      {"Ctrl+Shift+Tab to an enabled page", 0, true, ui::VK_TAB, ui::ssCtrl | ui::ssShift, 2},
      {"Ctrl+Tab to an enabled page", 2, false, ui::VK_TAB, ui::ssCtrl, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.tc->setActivePageIndex(c.from);
    ASSERT_EQ(t.tc->activePageIndex(), c.from);
    // The edit lies on page 0 and can take the focus only while that page is showing, so a row
    // starting elsewhere falls back to the page control.
    ui::WinControl* focus = c.onEdit && c.from == 0 ? static_cast<ui::WinControl*>(edit) : t.tc;
    focus->setFocus();
    ui::test::pump();
    // The pointer rests on an enabled tab other than the current one.
    const auto r = t.tc->tabRect(c.from == 0 ? 2 : 0);
    // From page 0 the pointer rests on tab 2, otherwise on tab 0. A check that judged the hovered
    // tab instead of the target would let the key through to page 1 and fail the row.
    ui::test::moveMouse(*t.tc, {r.left + r.width() / 2, r.top + r.height() / 2});
    ui::test::key(*focus, c.key, c.shift);
    ui::test::keyUp(*focus, c.key, c.shift);
    ui::test::pump();
    EXPECT_EQ(t.tc->activePageIndex(), c.expected);
    // The index alone would not reveal a disabled page left showing after the refusal.
    EXPECT_FALSE(t.pages[1]->visible());
  }
}

// Selecting a page from the program writes one recorder line with the control's name, the page
// index and the caption stripped of its "&" and "#": "To&tals#" is recorded as 'Totals'. The
// second selection, made with FaraAddWiz set, must add nothing, hence a count of 1.
TEST(KalvTabCtrl, RecorderLineOfAProgramSelection) {
  TabForm t(4);
  t.f->show();
  pf::rtl::StringList lines;
  auto* savedLines = g_RecorderLines;
  const bool savedRec = g_Recording;
  g_RecorderLines = &lines;
  g_Recording = true;
  t.pages[2]->setCaption("To&tals#");
  t.tc->setActivePageIndex(2);
  t.tc->FaraAddWiz = true;
  t.tc->setActivePageIndex(3);
  // Both globals are restored before the first ASSERT, which leaves the test on failure; otherwise
  // g_RecorderLines would keep pointing at the destroyed local list.
  g_Recording = savedRec;
  g_RecorderLines = savedLines;
  ASSERT_EQ(lines.count(), 1);
  const std::string line = lines[0];
  // Only the end of the line is compared, so what precedes the control's name is left open.
  const std::string tail = "Tab1', '2', 'Totals'); //ActivePageIndex";
  ASSERT_GE(line.size(), tail.size());
  EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
}

// A colour set by hand does not last: painting replaces it with the form's own 0xB0B0B0.
TEST(KalvTabCtrl, MisterColorFollowsTheParentAtPaint) {
  TabForm t;
  t.tc->SetMisterColor(0x0000FF);
  ui::test::renderToBitmap(*t.f);
  EXPECT_EQ(t.tc->MisterColor(), static_cast<TColor>(0xB0B0B0));
}

// In a main window the cut of 15 comes off both the tabs, 60 - 15 = 45, and the strip, 80 - 15 =
// 65, and reappears as the top inset.
TEST(KalvMenuTabCtrl, ModernCutInAMainWindow) {
  TKalvMainWnd w(nullptr, mDate);
  auto* m = new TKalvMenuTabCtrl32(&w);
  m->setParent(&w);
  m->setHeight(80);
  auto face = Face(60);
  m->SetFacePicture(face.get());
  auto* p = new TKalvTabSheet(&w);
  p->setCaption("Fisiere");
  p->setPageControl(m);
  m->UpdateTabLayout();
  EXPECT_EQ(m->tabHeight(), 45);
  EXPECT_EQ(m->height(), 65);
  EXPECT_EQ(m->ModernTopInset(), 15);
  EXPECT_EQ(m->ModernSideInset(), 2);

  // The same face and height on an ordinary form: no cut, so tabs and strip keep 60 and 80.
  ui::Form plain(nullptr);
  auto* o = new TKalvMenuTabCtrl32(&plain);
  o->setParent(&plain);
  o->setHeight(80);
  o->SetFacePicture(face.get());
  auto* q = new TKalvTabSheet(&plain);
  q->setPageControl(o);
  o->UpdateTabLayout();
  EXPECT_EQ(o->tabHeight(), 60);
  EXPECT_EQ(o->height(), 80);
  EXPECT_EQ(o->ModernTopInset(), 0);
}

TEST(KalvTabCtrlRender, HotAndDisabledTabs) {
  TabForm t(4, 420);
  t.f->show();
  t.pages[3]->SetTabEnabled(false);
  t.tc->setActivePageIndex(1);
  const auto r = t.tc->tabRect(2);
  ui::test::moveMouse(*t.tc, {r.left + 5, r.top + 5});
  EXPECT_EQ(t.tc->HotTab(), 2);
  auto bmp = ui::test::renderToBitmap(*t.f);
  ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/tabctrl_hot_disabled.png");
  // The strip behind the tabs takes the parent's colour; the page shows the face colour.
  EXPECT_EQ(ui::test::pixel(*bmp, 12, 12), static_cast<ui::Color>(0xB0B0B0));
  const auto d = t.tc->displayRect();
  // displayRect is relative to the page control, the bitmap to the form, so the control's position
  // of 10, 10 is added.
  EXPECT_EQ(ui::test::pixel(*bmp, 10 + d.left + 20, 10 + d.top + 40), static_cast<ui::Color>(t.tc->MiddleColor()));
}

TEST(KalvTabCtrlRender, MenuStripInTwoSchemes) {
  for (TKalvModuleKind kind : {mDate, mListe}) {
    TKalvMainWnd w(nullptr, kind);
    w.setBounds(0, 0, 700, 300);
    auto* m = new TKalvMenuTabCtrl32(&w);
    m->setParent(&w);
    m->setHeight(90);
    // Without an image source no face is made, and the strip must still arrive at a usable tab
    // height; that is the one thing asserted here, the look being left to the saved picture of
    // each kind.
    if (ImageSource) m->CreateFace();
    m->SetCustomTabWidth(150);
    for (const char* c : {"&Fisiere", "&Documente", "&Rapoarte", "&Setari"}) {
      auto* p = new TKalvTabSheet(&w);
      p->setCaption(c);
      p->setPageControl(m);
    }
    m->UpdateTabLayout();
    w.show();
    auto bmp = ui::test::renderToBitmap(w);
    ui::test::savePng(*bmp, kvz::testing::testOutputDir("mainwindow") + "/menustrip_kind" +
                                std::to_string(static_cast<int>(kind)) + ".png");
    EXPECT_GT(m->tabHeight(), 0);
  }
}

TEST(KalvMenuTabCtrl, LookRefreshOfTheWindowResizesTheStrip) {
  // The stub tree only counts ApplyModernLook, to show that one refresh message reaches the menu
  // tree exactly once.
  struct Tree : TMainWndMenuTree {
    int looks = 0;
    pf::ui::Control* PMenuTree() override { return nullptr; }
    void SaveTree(int, bool) override {}
    void LoadTree(int, bool) override {}
    void HookTreeHolder(TKalvMainWnd&) override {}
    void Unhook() override {}
    void ApplyColors(TColor) override {}
    void ApplyModernLook() override { ++looks; }
  } tree;
  TKalvMainWnd w(nullptr, mDate);
  w.show();
  auto* m = new TKalvMenuTabCtrl32(&w);
  m->setParent(&w);
  m->setHeight(80);
  auto face = Face(60);
  m->SetFacePicture(face.get());
  auto* p = new TKalvTabSheet(&w);
  p->setPageControl(m);
  m->UpdateTabLayout();
  ASSERT_EQ(m->height(), 65);
  w.MenuTreeHolder = &tree;
  m->Ppi = 120;  // a scale change of the screen: the cut is computed anew at the next refresh
  w.perform(WM_KALV_REFRESHLOOK);
  // The new cut is taken from 80, the height before any cut, and not from the present 65;
  // otherwise each refresh would shrink the strip further.
  EXPECT_EQ(m->height(), 80 - KalvMenuModernCut(60, 120));
  EXPECT_EQ(tree.looks, 1);
  w.MenuTreeHolder = nullptr;
}

// Writes the colour by property name, then reads it through the accessor and by name, so that both
// ways are shown to reach the same value.
TEST(TabCtrl32DesignProps, MiddleColorByName) {
  TKalvTabCtrl32 tabs(nullptr);
  pf::rtl::setPropValue(tabs, "MiddleColor", pf::rtl::Value(0x123456));
  EXPECT_EQ(tabs.MiddleColor(), 0x123456);
  EXPECT_EQ(pf::rtl::getPropValue(tabs, "MiddleColor").asInteger(), 0x123456);
}

namespace {

// Records the hot flag of every tab painted.
class RecordingStrip : public TKalvMenuTabCtrl32 {
public:
  using TKalvMenuTabCtrl32::TKalvMenuTabCtrl32;
  // Notes the call and passes it on unchanged, so the strip paints as it would without the
  // recording.
  void PaintTab(ui::Canvas& c, int Index, bool Selected, bool Hot, bool Enabled) override {
    painted.push_back({Index, Hot});
    TKalvMenuTabCtrl32::PaintTab(c, Index, Selected, Hot, Enabled);
  }
  std::vector<std::pair<int, bool>> painted;
};

}  // namespace

TEST(KalvMenuTabCtrl, HotTrackingPaintsTheStripsTabHotAFullPaintNever) {
  TKalvMainWnd w(nullptr, mDate);
  w.setBounds(0, 0, 700, 300);
  auto* m = new RecordingStrip(&w);
  m->setParent(&w);
  m->setHeight(90);
  m->SetCustomTabWidth(150);
  for (const char* c : {"&Fisiere", "&Documente", "&Rapoarte"}) {
    auto* p = new TKalvTabSheet(&w);
    p->setCaption(c);
    p->setPageControl(m);
  }
  m->UpdateTabLayout();
  w.show();
  ui::test::pump();
  // Drops what showing the window painted, so that the count covers the pointer's move alone.
  m->painted.clear();
  const auto r = m->tabRect(2);
  ui::test::moveMouse(*m, {r.left + 5, r.top + 5});
  ui::test::pump();
  EXPECT_EQ(m->HotTab(), 2);
  auto hot = [&] {
    return std::count(m->painted.begin(), m->painted.end(), std::pair<int, bool>{2, true});
  };
  // The number of repaints is not fixed, so any hot painting of tab 2 will do.
  EXPECT_GT(hot(), 0);
  m->painted.clear();
  auto bmp = ui::test::renderToBitmap(w);
  // The pointer still rests on tab 2 during this full paint. Without proof that tabs were painted,
  // the zero count below would also pass on an empty list.
  EXPECT_FALSE(m->painted.empty());
  EXPECT_EQ(hot(), 0);
}
