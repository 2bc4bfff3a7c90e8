// Painters proved by probing chosen pixels of small renders.
#include <gtest/gtest.h>

#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;

namespace {
// Draws small images with the theme painters and checks chosen pixels against exact or bounded
// colours. The first tests draw on TMdSurface, which works at four samples per pixel in each
// direction and reaches a PixelImage through Commit; the later ones call the corner, glyph,
// button, tab, panel and smooth-shape painters directly on an image. Many tests paint a second
// image, or keep a copy, so that "nothing was drawn" and "same result" can be checked over the
// whole pixel array. The style tokens are global, and some tests change them, so the fixture sets
// the defaults around every test.
constexpr TColor kBack = 0x204060;
constexpr TColor kFace = 0x3080E0;

// Sums the absolute differences of the three channels, so 0 means equal and 765 is the largest
// result. It serves checks where averaging may round a channel by a step or two.
int ChannelDiff(TColor a, TColor b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// Resets the tokens on both sides of a test: before, so that it doesn't depend on what ran
// earlier, and after, because tests here assign RAD_BTN, BTN_SUNKEN and THEME and leave them
// changed.
class Painters : public ::testing::Test {
protected:
  void SetUp() override { SetTokenDefaults(); }
  void TearDown() override { SetTokenDefaults(); }
};
}  // namespace

TEST_F(Painters, SurfacePathPointCounts) {
  TMdSurface s(40, 20, kBack);
  // A rounded corner gives 10 points and a sharp one gives 1. All corners rounded make 4 * 10 =
  // 40, none make 4, and only the top two make 2 * 10 + 2 * 1 = 22.
  EXPECT_EQ(s.Path(Rect(0, 0, 40, 20), 6, mdAllCorners, 0).size(), 40u);  // r = 24, n = 9: 10 points a corner
  EXPECT_EQ(s.Path(Rect(0, 0, 40, 20), 0, mdAllCorners, 0).size(), 4u);
  EXPECT_EQ(s.Path(Rect(0, 0, 40, 20), 6, mdTopCorners, 0).size(), 22u);
  EXPECT_EQ(s.Path(Rect(10, 10, 2, 2), 6, mdAllCorners, 0).size(), 4u);  // inverted: sharp corners
  EXPECT_EQ(s.Path(Rect(0, 0, 40, 20), 2, mdAllCorners, 9).size(), 4u);   // inset beyond 4*Rad: sharp
  // A radius above half the shorter side gives a capsule: the arcs meet at the middle of the short sides.
  TMdPoints p = s.Path(Rect(0, 0, 40, 20), 30, mdAllCorners, 0);
  // Path coordinates are in quarter pixels: 20 rows are 80 units, so the radius is held at 40 and
  // the first point lies on the left edge at half height.
  EXPECT_EQ(p.front(), Point(0, 40));
}

TEST_F(Painters, SurfaceCreateRaisesEmptySizes) {
  // Both a zero and a negative size are raised to 1, and the canvas is then 1 * 4 = 4 samples
  // wide.
  TMdSurface s(0, -3, kBack);
  EXPECT_EQ(s.Width(), 1);
  EXPECT_EQ(s.Height(), 1);
  EXPECT_EQ(s.Canvas().width(), 4);
}

TEST_F(Painters, WholeRectFillCommitsExactColour) {
  TMdSurface s(10, 6, kBack);
  s.Fill(Rect(0, 0, 10, 6), 0, mdAllCorners, kFace);
  // The image is one pixel larger than the surface on each side. Committed at (1, 1), the 10 by 6
  // surface covers x 1 to 10 and y 1 to 6, and the rim must keep its 0.
  PixelImage out(12, 8, 0);
  s.Commit(out, 1, 1);
  // The comparison is exact because samples of one colour must average to that same colour,
  // without a rounding step.
  for (int y = 1; y < 7; ++y)
    for (int x = 1; x < 11; ++x) EXPECT_EQ(out.pixel(x, y), kFace);
  EXPECT_EQ(out.pixel(0, 0), 0);
  EXPECT_EQ(out.pixel(11, 7), 0);
}

TEST_F(Painters, RoundedFillLeavesCornersAndBlendsEdges) {
  TMdSurface s(20, 20, kBack);
  s.Fill(Rect(0, 0, 20, 20), 8, mdAllCorners, kFace);
  PixelImage out(20, 20);
  s.Commit(out, 0, 0);
  EXPECT_EQ(out.pixel(0, 0), kBack);
  EXPECT_EQ(out.pixel(10, 10), kFace);
  EXPECT_EQ(out.pixel(19, 19), kBack);
  // An edge half a pixel inside the rectangle comes out as an in-between shade.
  TMdSurface h(8, 8, kBack);
  // The last argument is an inset in samples: 2 of 4 is half a pixel, so column 0 is half back and
  // half face.
  h.Fill(Rect(0, 0, 8, 8), 0, mdAllCorners, kFace, 2);
  PixelImage o2(8, 8);
  h.Commit(o2, 0, 0);
  TColor edge = o2.pixel(0, 4);
  EXPECT_NE(edge, kBack);
  EXPECT_NE(edge, kFace);
  EXPECT_LE(ChannelDiff(edge, MixColor(kBack, kFace, 50)), 6);
}

TEST_F(Painters, StrokeLineAndDot) {
  TMdSurface s(20, 20, 0xFFFFFF);
  // The two-pixel stroke lies wholly inside the rectangle: columns 0 and 1 are black, and column 2
  // is already untouched.
  s.Stroke(Rect(0, 0, 20, 20), 0, mdAllCorners, 0, 2);
  PixelImage out(20, 20);
  s.Commit(out, 0, 0);
  EXPECT_EQ(out.pixel(0, 10), 0);
  EXPECT_EQ(out.pixel(1, 10), 0);
  EXPECT_EQ(out.pixel(2, 10), 0xFFFFFF);
  EXPECT_EQ(out.pixel(10, 10), 0xFFFFFF);

  TMdSurface l(10, 10, 0xFFFFFF);
  // A line needs two points with both coordinates. A single point, or one Y for two X values,
  // draws nothing, so the committed image stays white.
  l.Line({5}, {5}, 0, 1);
  l.Line({1, 2}, {5}, 0, 1);  // fewer Y than X
  PixelImage lo(10, 10);
  l.Commit(lo, 0, 0);
  for (TColor c : lo.pixels()) EXPECT_EQ(c, 0xFFFFFF);
  // 0.1 pixel would be 0.4 of a sample. The width is raised to a whole sample, otherwise so thin a
  // line could vanish.
  l.Line({0, 10}, {5, 5}, 0, 0.1);  // a quarter-pixel pen still draws
  l.Commit(lo, 0, 0);
  EXPECT_NE(lo.pixel(5, 5), 0xFFFFFF);

  TMdSurface d(10, 10, 0xFFFFFF);
  d.Dot(5, 5, 3, 0);
  PixelImage dout(10, 10);
  d.Commit(dout, 0, 0);
  EXPECT_EQ(dout.pixel(5, 5), 0);
  EXPECT_EQ(dout.pixel(0, 0), 0xFFFFFF);
}

TEST_F(Painters, GradientRunsTopToBottom) {
  TMdSurface s(10, 10, kBack);
  s.Gradient(Rect(0, 0, 10, 10), 0, mdAllCorners, 0x000000, 0xFFFFFF, 0);
  PixelImage out(10, 10);
  s.Commit(out, 0, 0);
  // The end rows are averages of several gradient steps, so the bounds leave some room instead of
  // asking for pure black and white. Both ends are grey, so the red channel speaks for all three.
  EXPECT_LT(GetRValue(out.pixel(5, 0)), 20);
  EXPECT_GT(GetRValue(out.pixel(5, 9)), 230);
  // A corner mask left on the canvas would clip whatever is drawn on the surface next.
  EXPECT_FALSE(s.Canvas().hasMask());
}

TEST_F(Painters, CornerMasks) {
  // The masks are shared state: the lookups answer for the radius built last. Coordinates count
  // from the corner, 0 is fully outside and 255 fully inside.
  BuildCornerMasks(8);
  EXPECT_EQ(OuterCornerMask(0, 0), 0);
  EXPECT_EQ(InnerCornerMask(0, 0), 0);
  EXPECT_EQ(OuterCornerMask(7, 7), 255);
  EXPECT_EQ(InnerCornerMask(7, 7), 255);
  BuildCornerMasks(2);
  // With radius 2 the curve passes through the corner pixel itself, so its coverage is partial,
  // whereas with radius 8 it was 0.
  EXPECT_GT(OuterCornerMask(0, 0), 0);
  EXPECT_LT(OuterCornerMask(0, 0), 255);
}

namespace {
// Stands in for a control that has already painted itself: a plain face with a one-pixel square
// border, which the corner painter then cuts.
PixelImage Control(int w, int h, TColor fill, TColor border) {
  PixelImage p(w, h, fill);
  p.frameRect(Rect(0, 0, w, h), border);
  return p;
}
}  // namespace

TEST_F(Painters, RoundedCornersCutAgainstTheBackground) {
  PixelImage c = Control(40, 24, 0xFFFFFF, 0x808080);
  PaintRoundedCorners(c, 40, 24, 8, kBack, mcAll, nullptr, nullptr);
  EXPECT_EQ(c.pixel(0, 0), kBack);
  EXPECT_EQ(c.pixel(39, 23), kBack);
  EXPECT_EQ(c.pixel(20, 12), 0xFFFFFF);
  EXPECT_EQ(c.pixel(20, 0), 0x808080);
}

TEST_F(Painters, RoundedCornersLeaveSmallControlsAndOtherCornersAlone) {
  // With radius 8 a control 30 wide or 19 high is left whole, while 40 by 24 is cut. Comparing all
  // pixels also catches a stray change away from the corners.
  PixelImage narrow = Control(30, 24, 0xFFFFFF, 0x808080);
  PixelImage before = narrow;
  PaintRoundedCorners(narrow, 30, 24, 8, kBack, mcAll, nullptr, nullptr);
  EXPECT_EQ(narrow.pixels(), before.pixels());
  PixelImage low = Control(40, 19, 0xFFFFFF, 0x808080);
  PixelImage lowBefore = low;
  PaintRoundedCorners(low, 40, 19, 8, kBack, mcAll, nullptr, nullptr);
  EXPECT_EQ(low.pixels(), lowBefore.pixels());

  PixelImage one = Control(40, 24, 0xFFFFFF, 0x808080);
  // The mc constants are bit positions, not masks, so one corner is chosen by shifting.
  PaintRoundedCorners(one, 40, 24, 8, kBack, 1u << mcTopLeft, nullptr, nullptr);
  EXPECT_EQ(one.pixel(0, 0), kBack);
  EXPECT_EQ(one.pixel(39, 0), 0x808080);
  EXPECT_EQ(one.pixel(0, 23), 0x808080);
  PixelImage r1 = Control(40, 24, 0xFFFFFF, 0x808080), r1b = r1;
  // Radius 1 without a frame has nothing to cut, so the image must stay as it was.
  PaintRoundedCorners(r1, 40, 24, 1, kBack, mcAll, nullptr, nullptr);
  EXPECT_EQ(r1.pixels(), r1b.pixels());
}

TEST_F(Painters, BorderlessControlGetsNoRing) {
  PixelImage c(40, 24, 0xFFFFFF);
  // Back is black and the control white, so a mix of the two has equal channels. A ring in any
  // other tint would make red and green differ.
  PaintRoundedCorners(c, 40, 24, 8, 0, mcAll, nullptr, nullptr);
  // On the ring, without a border the pixel is only a mix of back and control: a grey, never a ring colour.
  for (int x = 0; x < 8; ++x) {
    TColor p = c.pixel(x, 2);
    EXPECT_EQ(GetRValue(p), GetGValue(p));
  }
}

TEST_F(Painters, FilterBlocksPixelsButNotFrameLines) {
  // The border has the colour of the face, so any line found later can come only from the frame
  // settings.
  PixelImage c = Control(40, 24, 0xFFFFFF, 0xFFFFFF);
  TCornerFrame f;
  f.On = true;
  f.DrawLines = true;
  f.FrameColor = f.FrameColor2 = 0x0000FF;
  f.FillColor = 0xFFFFFF;
  f.Width = 1;
  // The filter refuses every pixel. That stops the corner cut, so (0, 0) stays white, but the
  // straight frame lines don't ask the filter and still appear on the top and left edges.
  PaintRoundedCorners(c, 40, 24, 8, kBack, mcAll, [](int, int) { return false; }, &f);
  EXPECT_EQ(c.pixel(0, 0), 0xFFFFFF);
  EXPECT_EQ(c.pixel(20, 0), 0x0000FF);
  EXPECT_EQ(c.pixel(0, 12), 0x0000FF);
  // Radius 1 with a frame: only the frame lines.
  PixelImage d(40, 24, 0xFFFFFF);
  PaintRoundedCorners(d, 40, 24, 1, kBack, mcAll, nullptr, &f);
  EXPECT_EQ(d.pixel(20, 23), 0x0000FF);
  EXPECT_EQ(d.pixel(0, 0), 0xFFFFFF);
}

TEST_F(Painters, CornersInRectRestoreTheOrigin) {
  PixelImage c(60, 40, 0xFFFFFF);
  // A non-zero origin shows whether the painter puts back the one it found or simply resets it to
  // (0, 0).
  c.setViewportOrigin({3, 2});
  DrawModernCornersInRect(&c, Rect(10, 5, 50, 35), kBack, 8, mcAll);
  EXPECT_EQ(c.viewportOrigin(), Point(3, 2));
  EXPECT_EQ(c.pixel(10, 5), kBack);
  EXPECT_EQ(c.pixel(9, 5), 0xFFFFFF);
  // A null image must be accepted. There is nothing to compare: the test passes if the call
  // returns.
  DrawModernCornersInRect(static_cast<PixelImage*>(nullptr), Rect(0, 0, 40, 40), kBack, 8, mcAll);
}

TEST_F(Painters, CornersOnCanvasKeepOutOfTheClip) {
  PixelImage c(40, 24, 0xFFFFFF);
  // The region covers only the right half. Corners inside it are cut, as at (39, 0), and (0, 0),
  // which lies outside it, keeps its white.
  c.setClipRegion(MdRegion{{Rect(20, 0, 40, 24)}});
  KalvModernCornersOnCanvas(c, 40, 24, kBack, 8, false, true, mcAll);
  EXPECT_EQ(c.pixel(0, 0), 0xFFFFFF);
  EXPECT_EQ(c.pixel(39, 0), kBack);
  PixelImage a(40, 24, 0xFFFFFF);
  // With the first flag set, the top left corner stays uncut even though no clip region is in the
  // way.
  KalvModernCornersOnCanvas(a, 40, 24, kBack, 8, true, true, mcAll);
  EXPECT_EQ(a.pixel(0, 0), 0xFFFFFF);
}

TEST_F(Painters, ChevronDirections) {
  PixelImage c(20, 20, 0xFFFFFF), before = c;
  // A rectangle 3 pixels wide is too narrow for a chevron, so nothing is drawn.
  DrawChevron(c, Rect(0, 0, 3, 20), 0, 0xFFFFFF, 0, 1.5);
  EXPECT_EQ(c.pixels(), before.pixels());
  PixelImage d0(20, 20, 0xFFFFFF), d9(20, 20, 0xFFFFFF), up(20, 20, 0xFFFFFF);
  DrawChevron(d0, Rect(0, 0, 20, 20), 0, 0xFFFFFF, 0, 1.5);
  DrawChevron(d9, Rect(0, 0, 20, 20), 0, 0xFFFFFF, 9, 1.5);
  DrawChevron(up, Rect(0, 0, 20, 20), 0, 0xFFFFFF, 1, 1.5);
  // Direction 9 is not a known one and gives the same picture as 0, the downward chevron.
  EXPECT_EQ(d0.pixels(), d9.pixels());
  EXPECT_NE(d0.pixels(), up.pixels());
  // Down: the tip is below the centre.
  EXPECT_LT(GetRValue(d0.pixel(10, 11)), 200);
  // Row 8 mirrors row 11 in a 20-row image (19 - 11 = 8), so the two probes check the same spot of
  // the opposite tips.
  EXPECT_LT(GetRValue(up.pixel(10, 8)), 200);
}

TEST_F(Painters, PictogramPlacementAndDimming) {
  PixelImage small(7, 30, 0xFFFFFF), sb = small;
  DrawDriveGlyph(small, Rect(0, 0, 7, 30), 1, 0xFFFFFF, false);
  EXPECT_EQ(small.pixels(), sb.pixels());
  // The glyph takes a centred square as wide as the shorter side: (30 - 16) / 2 = 7, so rows 0 to
  // 6 keep the green and row 7 is the first one painted.
  PixelImage tall(16, 30, 0x00FF00);
  DrawFolderGlyph(tall, Rect(0, 0, 16, 30), 0, 0xFFFFFF, false);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(tall.pixel(x, 6), 0x00FF00);
  EXPECT_EQ(tall.pixel(0, 7), 0xFFFFFF);  // the surface's back starts 7 rows down
  EXPECT_EQ(tall.pixel(8, 7 + 10), RGBColor(247, 201, 92));

  const TColor back = 0xFFFFFF;
  PixelImage net(64, 64);
  DrawDriveGlyph(net, Rect(0, 0, 64, 64), 2, back, true);
  EXPECT_EQ(net.pixel(59, 45), back);  // the cut-out ring stays Back
  EXPECT_EQ(net.pixel(54, 45), MixColor(RGBColor(47, 128, 237), back, 60));
  PixelImage net2(64, 64);
  DrawDriveGlyph(net2, Rect(0, 0, 64, 64), 2, back, false);
  EXPECT_EQ(net2.pixel(54, 45), RGBColor(47, 128, 237));
}

TEST_F(Painters, PillButtonIgnoresTheRadiusToken) {
  PixelImage pill(60, 24, kBack), flat(60, 24, kBack);
  // The calls differ only in the argument after the focus flag: 2 gives round ends, 0 the normal
  // corners. Pixel (2, 4) lies outside the round end but inside the normal face.
  PaintModernButtonFace(pill, Rect(0, 0, 60, 24), kBack, kFace, 0, false, 2, -3, false);
  PaintModernButtonFace(flat, Rect(0, 0, 60, 24), kBack, kFace, 0, false, 0, -3, false);
  EXPECT_EQ(pill.pixel(2, 4), kBack);
  EXPECT_EQ(flat.pixel(2, 4), kFace);
  // The token is changed after the first pill was painted, so equal images prove that the pill
  // doesn't read it.
  RAD_BTN = 2;
  PixelImage pill2(60, 24, kBack);
  PaintModernButtonFace(pill2, Rect(0, 0, 60, 24), kBack, kFace, 0, false, 2, -3, false);
  EXPECT_EQ(pill2.pixels(), pill.pixels());
}

TEST_F(Painters, GhostButtonShowsATonalPlate) {
  PixelImage g(60, 24, kBack);
  // The face differs from the back by just 3 in each channel. Such a button would be invisible, so
  // the plate is mixed from the back and its text colour, with another share for the edge.
  PaintModernButtonFace(g, Rect(0, 0, 60, 24), kBack, kBack + 0x030303, 0, false, 0, -3, false);
  EXPECT_EQ(g.pixel(30, 12), MixColor(kBack, GetTextColorFor(kBack), BTN_GHOST_NORMAL));
  EXPECT_EQ(g.pixel(30, 1), MixColor(kBack, GetTextColorFor(kBack), BTN_GHOST_EDGE));
}

TEST_F(Painters, SunkenPressedButtonShadesTopAndLeft) {
  PixelImage b(60, 24, kBack);
  PaintModernButtonFace(b, Rect(0, 0, 60, 24), kBack, kFace, 2, false, 0, 0, true);
  // S starts at (1, 1); its outline covers row and column 1, the shade rows follow under it.
  EXPECT_EQ(b.pixel(30, 2), MixBlack(kFace, 72));  // row 1 of the table: 40 * 1.8
  EXPECT_EQ(b.pixel(30, 5), MixBlack(kFace, 14));  // row 4: 8 * 1.8
  EXPECT_EQ(b.pixel(30, 10), kFace);               // the normal face, not the pressed one
  EXPECT_EQ(b.pixel(2, 12), MixBlack(kFace, 50));  // column 1: 28 * 1.8
  // With the token at 0 the same sunken, pressed button has no shade at all, so a row that was
  // shaded before shows the plain face.
  BTN_SUNKEN = 0;
  PixelImage z(60, 24, kBack);
  PaintModernButtonFace(z, Rect(0, 0, 60, 24), kBack, kFace, 2, false, 0, 0, true);
  EXPECT_EQ(z.pixel(30, 3), kFace);
}

TEST_F(Painters, DisabledButtonHasNoFocusRing) {
  PixelImage a(60, 24, kBack), b(60, 24, kBack), f(60, 24, kBack), n(60, 24, kBack);
  PaintModernButtonFace(a, Rect(0, 0, 60, 24), kBack, kFace, 3, true, 0, -3, false);
  PaintModernButtonFace(b, Rect(0, 0, 60, 24), kBack, kFace, 3, false, 0, -3, false);
  EXPECT_EQ(a.pixels(), b.pixels());
  // The enabled pair shows that the focus flag does change the picture; without it, the equality
  // above would also hold if the ring were never drawn.
  PaintModernButtonFace(f, Rect(0, 0, 60, 24), kBack, kFace, 0, true, 0, -3, false);
  PaintModernButtonFace(n, Rect(0, 0, 60, 24), kBack, kFace, 0, false, 0, -3, false);
  EXPECT_NE(f.pixels(), n.pixels());
  EXPECT_EQ(f.pixel(30, 3), MixColor(kFace, GetTextColorFor(kFace), BTN_FOCUS));
}

TEST_F(Painters, ButtonOnTheCanvasBackground) {
  PixelImage c(60, 24, 0x00FF00);
  // With clNone there is no colour to put behind the rounded corners, so the canvas must show
  // through there.
  PaintModernButtonFace(c, Rect(0, 0, 60, 24), clNone, kFace, 0, false, 0, -3, false);
  EXPECT_EQ(c.pixel(0, 0), 0x00FF00);
}

TEST_F(Painters, TabStates) {
  const TColor page = 0xF0F0F0, edge = 0x808080;
  PixelImage t(40, 30, 0);
  // This call and the next differ only in the third flag. When it is false the disabled mix is
  // used, although the second flag, which gives the hot mix below, is still set.
  PaintModernTab(t, Rect(0, 0, 40, 30), 25, kBack, page, edge, false, true, false, false, -5, 2);
  EXPECT_EQ(t.pixel(20, 15), MixColor(kBack, page, TAB_DISABLED));
  PixelImage h(40, 30, 0);
  PaintModernTab(h, Rect(0, 0, 40, 30), 25, kBack, page, edge, false, true, true, false, -5, 2);
  EXPECT_EQ(h.pixel(20, 15), MixColor(kBack, page, TAB_HOT));
  // Rows from 25 down belong to the page and take its colour even under a tab that isn't active.
  EXPECT_EQ(h.pixel(20, 25), page);
  PixelImage a(40, 30, 0);
  PaintModernTab(a, Rect(0, 0, 40, 30), 25, kBack, page, edge, true, false, true, true, -5, 2);
  EXPECT_EQ(a.pixel(20, 15), page);
  EXPECT_EQ(a.pixel(20, 25), page);  // the active tab flows into its page
  EXPECT_EQ(a.pixel(20, 0), MixColor(page, edge, TAB_ACTIVE_EDGE));
  PixelImage tiny(40, 30, 0), tb = tiny;
  PaintModernTab(tiny, Rect(0, 0, 7, 30), 25, kBack, page, edge, true, false, true, true, -5, 2);
  EXPECT_EQ(tiny.pixels(), tb.pixels());
}

TEST_F(Painters, PanelKeepsThePatternOutsideItsCorners) {
  PixelImage c(40, 40);
  // A checkerboard gives neighbouring pixels different colours, so a corner filled with one
  // sampled or averaged shade would fail at (0, 0) or at (1, 0).
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) c.setPixel(x, y, (x + y) % 2 ? 0x0000FF : 0x00FF00);
  PaintModernPanel(c, Rect(0, 0, 40, 40), clNone, 0xFFFFFF, 0x808080, 8, mdAllCorners);
  EXPECT_EQ(c.pixel(0, 0), 0x00FF00);
  EXPECT_EQ(c.pixel(1, 0), 0x0000FF);
  EXPECT_EQ(c.pixel(20, 20), 0xFFFFFF);
  EXPECT_EQ(c.pixel(20, 0), 0x808080);
}

TEST_F(Painters, SmoothShapeBasics) {
  // The distance is signed: 0 on the outline and negative inside, down to -5 at the centre of a
  // box with half sides of 5.
  EXPECT_FLOAT_EQ(RoundBoxDistance(5, 0, 5, 5, 0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(RoundBoxDistance(0, 0, 5, 5, 0, 0, 0, 0), -5.0f);
  EXPECT_FLOAT_EQ(SmoothStep01(0.5f), 0.5f);
  // A half goes to the even neighbour here, so 2.5 gives 2 and not 3; values above the byte range
  // stop at 255.
  EXPECT_EQ(ClampRoundByte(2.5f), 2);
  EXPECT_EQ(ClampRoundByte(300), 255);
  EXPECT_FLOAT_EQ(SegmentDistance(0, 1, -1, 0, 1, 0), 1.0f);

  // A flat fill with any lift has one colour per column all the way down, away from the outline.
  TMdSmoothStyle st;
  st.Back = 0;
  st.Fill = kFace;
  st.FillOpacity = 100;
  st.Flat = true;
  // Lift would normally vary the fill from top to bottom. Flat must win over it, which is why the
  // centre is expected to be exactly kFace.
  st.Lift = 50;
  PixelImage c(30, 30, 0);
  PaintSmoothShape(c, Rect(0, 0, 30, 30), Rect(0, 0, 30, 30), 4, 4, 4, 4, &st);
  for (int y = 3; y < 27; ++y) EXPECT_EQ(c.pixel(15, y), c.pixel(15, 3));
  EXPECT_EQ(c.pixel(15, 15), kFace);

  // Glyph 5 is a dot of radius 0.24 of the smaller side.
  st.Glyph = 5;
  st.GlyphColor = 0xFFFFFF;
  PixelImage g(30, 30, 0);
  PaintSmoothShape(g, Rect(0, 0, 30, 30), Rect(0, 0, 30, 30), 4, 4, 4, 4, &st);
  EXPECT_EQ(g.pixel(15, 15), 0xFFFFFF);
  // The dot's radius is 0.24 * 30 = 7.2 pixels, so a probe 9 pixels from the centre is back on the
  // face.
  EXPECT_EQ(g.pixel(15 + 9, 15), kFace);  // 0.3 of the side away
}

TEST_F(Painters, SmoothPresets) {
  PixelImage c(40, 5, 0x123456);
  // Five rows are too few for a button, but the rectangle is still cleared to the back colour,
  // unlike the small glyphs and tabs above, which leave their pixels alone.
  PaintSmoothButton(c, Rect(0, 0, 40, 5), kBack, kFace, 0, false);
  for (TColor p : c.pixels()) EXPECT_EQ(p, kBack);
  THEME = 1;
  PixelImage b(60, 28, 0);
  PaintModernButtonFace(b, Rect(0, 0, 60, 28), kBack, kFace, 0, false, 0, -3, false);
  EXPECT_NE(b.pixel(30, 14), kFace);  // the per-pixel path mixes the face into the back
  EXPECT_EQ(b.pixel(0, 0), kBack);
  PixelImage p(40, 40, 0);
  PaintModernPanel(p, Rect(0, 0, 40, 40), kBack, 0xFFFFFF, 0, 8, mdAllCorners);
  EXPECT_EQ(p.pixel(0, 0), kBack);
  EXPECT_EQ(p.pixel(20, 20), 0xFFFFFF);
}

TEST_F(Painters, BitmapColourReplacement) {
  PixelImage b(4, 4, 0xFFFFFF);
  b.setPixel(1, 1, 0x123456);
  PixelImage same = b;
  ReplaceBitmapColor(same, 0x123456, 0x123456);
  EXPECT_EQ(same.pixels(), b.pixels());
  ReplaceBitmapColor(b, 0x123456, 0x0000FF);
  EXPECT_EQ(b.pixel(1, 1), 0x0000FF);
  ReplaceBitmapColor(b, clBtnFace, 0);  // a system colour never matches
  // No colour to replace is passed: the white found in the corners goes, and the red pixel set
  // just before stays.
  ReplaceTransparentColor(b, 0x00FF00);
  EXPECT_EQ(b.pixel(0, 0), 0x00FF00);
  EXPECT_EQ(b.pixel(3, 3), 0x00FF00);
  EXPECT_EQ(b.pixel(1, 1), 0x0000FF);
}
