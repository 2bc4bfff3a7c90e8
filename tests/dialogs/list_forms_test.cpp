// The arithmetic of the list forms: placement under a control, the edit form's place, fitting into a host, the
// delete rule, the extra columns of a view, the start-code filter.
#include <gtest/gtest.h>

#include "dialogs/KalvDBSearchBaseForm.h"

using namespace kvz::listform;
using pf::rtl::Point;
using pf::rtl::Rect;

TEST(ListFormPlacement, UnderTheControlAtEachScreenEdge) {
  // 1024 x 768 screen at 96 dots per inch: usable bottom 740, usable right 1019.
  struct Case {
    Rect Ctrl;
    int W, H;
    Rect Want;
  } cases[] = {
      {Rect::fromBounds(100, 100, 80, 20), 300, 200, Rect::fromBounds(100, 120, 300, 200)},  // room below and right
      {Rect::fromBounds(100, 600, 80, 20), 300, 200, Rect::fromBounds(100, 400, 300, 200)},  // bottom: above it
      {Rect::fromBounds(100, 300, 80, 20), 300, 500, Rect::fromBounds(100, 320, 300, 420)},  // shrinks, space below
      {Rect::fromBounds(100, 500, 80, 20), 300, 600, Rect::fromBounds(100, 0, 300, 500)},    // shrinks, space above
      {Rect::fromBounds(900, 100, 80, 20), 300, 200, Rect::fromBounds(680, 120, 300, 200)},  // right: ends at its right
      {Rect::fromBounds(10, 100, 50, 20), 1100, 200, Rect::fromBounds(10, 120, 1009, 200)},  // too wide, space right
  };
  for (const Case& c : cases) {
    const Rect R = PlaceUnderControl(Rect::fromBounds(0, 0, c.W, c.H), c.Ctrl, 1024, 768, 96);
    EXPECT_EQ(R.left, c.Want.left) << c.Ctrl.left << "," << c.Ctrl.top;
    EXPECT_EQ(R.top, c.Want.top) << c.Ctrl.left << "," << c.Ctrl.top;
    EXPECT_EQ(R.width(), c.Want.width()) << c.Ctrl.left << "," << c.Ctrl.top;
    EXPECT_EQ(R.height(), c.Want.height()) << c.Ctrl.left << "," << c.Ctrl.top;
  }
}

TEST(ListFormPlacement, EditFormAt999And1000And1025) {
  EXPECT_EQ(DetailedEditPos(999, 700, 400, 300, {50, 60}), (Point{0, 0}));
  EXPECT_EQ(DetailedEditPos(1000, 700, 400, 300, {50, 60}), (Point{300, 194}));
  EXPECT_EQ(DetailedEditPos(1024, 700, 400, 300, {50, 60}), (Point{312, 194}));
  EXPECT_EQ(DetailedEditPos(1025, 700, 400, 300, {50, 60}), (Point{50, 60}));
  // kept on the screen: right edge and bottom less 35 pixels
  EXPECT_EQ(DetailedEditPos(1025, 700, 400, 300, {900, 600}), (Point{625, 365}));
  EXPECT_EQ(CentredEditPos(1024, 768, 400, 300), (Point{312, 228}));
}

TEST(ListFormPlacement, FittingInto150And900PixelHosts) {
  Rect F = Rect::fromBounds(100, 10, 600, 300);
  EXPECT_FALSE(FitIntoHost(F, Rect::fromBounds(0, 0, 150, 400)));
  EXPECT_EQ(F, Rect::fromBounds(100, 10, 600, 300));
  F = Rect::fromBounds(500, 10, 600, 300);
  EXPECT_TRUE(FitIntoHost(F, Rect::fromBounds(0, 0, 900, 400)));
  EXPECT_EQ(F, Rect::fromBounds(300, 10, 600, 300));
  F = Rect::fromBounds(-50, 10, 1200, 300);
  EXPECT_TRUE(FitIntoHost(F, Rect::fromBounds(20, 0, 900, 400)));
  EXPECT_EQ(F, Rect::fromBounds(20, 10, 900, 300));
}

TEST(ListFormRules, DeleteRule) {
  struct Case {
    bool Mode;
    int Count;
    std::int64_t First;
    const char* Package;
    bool Cannot;
    bool Want;
  } cases[] = {
      {true, 5, 100, "PKG_X", false, false}, {true, 5, 101, "PKG_X", false, true},
      {true, 5, 7, "pkg_cheltavans", false, true}, {true, 5, 101, "PKG_X", true, false},
      {false, 5, 101, "PKG_X", false, false}, {true, 0, 101, "PKG_X", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DetailedDeleteAllowed(c.Mode, c.Count, c.First, c.Package, c.Cannot), c.Want) << c.First << c.Package;
  EXPECT_TRUE(IsNavigatorField("CODCOMANDA"));
  EXPECT_FALSE(IsNavigatorField("COD"));
}

TEST(ListFormRules, ExtraColumns) {
  auto Cols = ParseExtraColumns("\r\nsum(x) as COL1/*lc*/,y as COL2\r\n", "<COL1 TOTAL VANZARI COL1>");
  ASSERT_EQ(Cols.size(), 2u);
  EXPECT_EQ(Cols[0].Alias, "COL1");
  EXPECT_EQ(Cols[0].Caption, "Total vanzari");
  EXPECT_EQ(Cols[1].Alias, "COL2");
  EXPECT_EQ(Cols[1].Caption, "Col2");
  // no " as ": the walk ends there
  Cols = ParseExtraColumns("a as A/*lc*/,b/*lc*/,c as C", "");
  ASSERT_EQ(Cols.size(), 1u);
  EXPECT_EQ(Cols[0].Alias, "A");
  // an expression with its own " as " keeps the alias after the last one
  Cols = ParseExtraColumns("cast(x as number) as TOTAL", "<TOTAL Total TOTAL>");
  ASSERT_EQ(Cols.size(), 1u);
  EXPECT_EQ(Cols[0].Alias, "TOTAL");
  EXPECT_EQ(TitleCase("TOTAL VANZARI"), "Total vanzari");
}

TEST(ListFormRules, StartCodeFilterOnlyOnPlainNames) {
  EXPECT_EQ(CodeFilter("COD", 42), "COD=42");
  EXPECT_EQ(CodeFilter("cod_art$1", 7), "cod_art$1=7");
  EXPECT_EQ(CodeFilter("1=1 or cod", 7), "");
  EXPECT_EQ(CodeFilter("\"COD\"", 7), "");
  EXPECT_EQ(FilterCountCaption(1), "Filtru : o linie");
  EXPECT_EQ(FilterCountCaption(2), "Filtru : 2 linii");
  EXPECT_EQ(RowIdentification(std::string(80, 'x'), {"a"}), std::string(70, 'x'));
}
