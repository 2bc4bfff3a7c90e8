#include <pf/ui/imaging.h>
#include <pf/ui/testing.h>

#include "test_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pf::ui;
using pf::rtl::clBlack;
using pf::rtl::clBlue;
using pf::rtl::clRed;
using pf::rtl::clWhite;

namespace {

Bitmap whiteBitmap(int w, int h) {
  Bitmap b(w, h);
  b.canvas().brush().setColor(clWhite);
  b.canvas().fillRect(Rect(0, 0, w, h));
  return b;
}

// Pixels of a row as a string: '#' for colour c, '.' for anything else.
std::string row(Bitmap& b, int y, Color c, int from, int to) {
  std::string s;
  for (int x = from; x < to; ++x) s += b.canvas().pixel(x, y) == c ? '#' : '.';
  return s;
}

}  // namespace

TEST(Canvas, FillRectIsHalfOpen) {
  Bitmap b(10, 10);
  b.canvas().brush().setColor(clWhite);
  b.canvas().fillRect(Rect(0, 0, 10, 10));
  b.canvas().brush().setColor(clRed);
  b.canvas().fillRect(Rect(2, 3, 5, 6));
  EXPECT_EQ(row(b, 2, clRed, 0, 8), "........");
  EXPECT_EQ(row(b, 3, clRed, 0, 8), "..###...");
  EXPECT_EQ(row(b, 5, clRed, 0, 8), "..###...");
  EXPECT_EQ(row(b, 6, clRed, 0, 8), "........");
}

TEST(Canvas, ClearBrushFillsNothing) {
  Bitmap b(4, 4);
  b.canvas().brush().setColor(clWhite);
  b.canvas().fillRect(Rect(0, 0, 4, 4));
  b.canvas().brush().setStyle(bsClear);
  b.canvas().fillRect(Rect(0, 0, 4, 4));
  EXPECT_EQ(b.canvas().pixel(1, 1), clWhite);
}

TEST(Canvas, RectangleOutlinesOutermostPixelsAndFillsInside) {
  Bitmap b = whiteBitmap(10, 10);
  Canvas& c = b.canvas();
  c.pen().setColor(clRed);
  c.brush().setColor(clBlue);
  c.rectangle(1, 1, 7, 6);
  EXPECT_EQ(row(b, 1, clRed, 0, 9), ".######..");
  EXPECT_EQ(row(b, 3, clRed, 0, 9), ".#....#..");
  EXPECT_EQ(row(b, 3, clBlue, 0, 9), "..####...");
  EXPECT_EQ(row(b, 5, clRed, 0, 9), ".######..");
  EXPECT_EQ(row(b, 6, clRed, 0, 9), ".........");
}

TEST(Canvas, LineToExcludesItsEndPixelAndMovesThePen) {
  struct Case {
    Point from, to;
    std::vector<Point> on, off;
  };
  const Case cases[] = {
      {{1, 1}, {6, 1}, {{1, 1}, {5, 1}}, {{6, 1}, {0, 1}}},
      {{2, 0}, {2, 5}, {{2, 0}, {2, 4}}, {{2, 5}}},
      {{0, 0}, {4, 4}, {{0, 0}, {3, 3}}, {{4, 4}}},
      {{6, 6}, {2, 6}, {{6, 6}, {3, 6}}, {{2, 6}}},
  };
  for (const auto& cs : cases) {
    Bitmap b = whiteBitmap(8, 8);
    b.canvas().pen().setColor(clBlack);
    b.canvas().moveTo(cs.from.x, cs.from.y);
    b.canvas().lineTo(cs.to.x, cs.to.y);
    for (auto p : cs.on) EXPECT_EQ(b.canvas().pixel(p.x, p.y), clBlack) << p.x << "," << p.y;
    for (auto p : cs.off) EXPECT_EQ(b.canvas().pixel(p.x, p.y), clWhite) << p.x << "," << p.y;
    EXPECT_EQ(b.canvas().penPos(), cs.to);
  }
}

TEST(Canvas, StarCentreIsFilledOnlyWithWinding) {
  // A five-pointed star drawn as one self-intersecting polygon: its centre is inside twice.
  std::vector<Point> star = {{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
  for (auto mode : {pfmAlternate, pfmWinding}) {
    Bitmap b = whiteBitmap(100, 100);
    b.canvas().pen().setStyle(psClear);
    b.canvas().brush().setColor(clRed);
    b.canvas().setPolyFillMode(mode);
    b.canvas().polygon(star);
    EXPECT_EQ(b.canvas().pixel(50, 55), mode == pfmWinding ? clRed : clWhite);
    EXPECT_EQ(b.canvas().pixel(50, 20), clRed);  // a point of the star
    EXPECT_EQ(b.canvas().pixel(5, 90), clWhite);
  }
}

TEST(Canvas, BrushCopyReplacesTheTransparentColourByTheBrush) {
  Bitmap src = whiteBitmap(4, 1);
  src.canvas().setPixel(1, 0, clBlack);
  src.canvas().setPixel(3, 0, clBlack);
  Bitmap dst = whiteBitmap(4, 1);
  dst.canvas().brush().setColor(clRed);
  dst.canvas().brushCopy(Rect(0, 0, 4, 1), src, Rect(0, 0, 4, 1), clWhite);
  EXPECT_EQ(row(dst, 0, clRed, 0, 4), "#.#.");
  EXPECT_EQ(row(dst, 0, clBlack, 0, 4), ".#.#");
  // A colour no pixel has gives a plain copy.
  Bitmap plain = whiteBitmap(4, 1);
  plain.canvas().brush().setColor(clRed);
  plain.canvas().brushCopy(Rect(0, 0, 4, 1), src, Rect(0, 0, 4, 1), -1);
  EXPECT_EQ(row(plain, 0, clWhite, 0, 4), "#.#.");
}

TEST(Canvas, HalftoneFourTimesReductionIsTheExactBoxMean) {
  Bitmap big(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) big.canvas().setPixel(x, y, pf::rtl::rgb(x * 30, y * 20, (x * y) % 256));
  Bitmap small(2, 2);
  small.canvas().stretchBlt(Rect(0, 0, 2, 2), big.canvas(), Rect(0, 0, 8, 8), HALFTONE);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      int r = 0, g = 0, bl = 0;
      for (int y = by * 4; y < by * 4 + 4; ++y)
        for (int x = bx * 4; x < bx * 4 + 4; ++x) {
          Color c = big.canvas().pixel(x, y);
          r += pf::rtl::red(c);
          g += pf::rtl::green(c);
          bl += pf::rtl::blue(c);
        }
      Color want = pf::rtl::rgb((r + 8) / 16, (g + 8) / 16, (bl + 8) / 16);
      EXPECT_EQ(small.canvas().pixel(bx, by), want) << bx << "," << by;
    }
}

TEST(Bitmap, TwentyFourBitScanlinesAreBlueGreenRed) {
  Bitmap b(3, 2, pf24bit);
  b.canvas().setPixel(1, 1, pf::rtl::rgb(10, 20, 30));
  const std::uint8_t* line = b.scanLine(1);
  EXPECT_EQ(line[3], 30);
  EXPECT_EQ(line[4], 20);
  EXPECT_EQ(line[5], 10);
  std::uint8_t* w = b.scanLine(0);
  w[0] = 0xFF;  // blue
  w[1] = 0;
  w[2] = 0;
  EXPECT_EQ(b.canvas().pixel(0, 0), clBlue);
}

TEST(Canvas, PixelsOutsideReadAsNone) {
  Bitmap b(2, 2);
  EXPECT_EQ(b.canvas().pixel(5, 0), pf::rtl::clNone);
  EXPECT_EQ(b.canvas().pixel(-1, 0), pf::rtl::clNone);
}

TEST(Font, SizeAndHeightAreTiedAtNinetySixPixelsPerInch) {
  Font f;
  f.setSize(8);
  EXPECT_EQ(f.height(), -11);
  f.setHeight(-16);
  EXPECT_EQ(f.size(), 12);
  f.setName("Segoe UI");
  EXPECT_EQ(f.name(), "Segoe UI");
  EXPECT_NE(substituteFontFamily("Segoe UI"), "Segoe UI");
}

TEST(Canvas, DrawTextCalcRectGrowsWhenTheWidthShrinks) {
  Bitmap b(10, 10);
  Canvas& c = b.canvas();
  const std::string text = "one two three four five six seven eight nine ten";
  Rect wide(0, 0, 1000, 0);
  int h1 = c.drawText(text, wide, DT_CALCRECT | DT_WORDBREAK);
  Rect narrow(0, 0, 60, 0);
  int h2 = c.drawText(text, narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_EQ(h1, c.textHeight("Wg"));
  EXPECT_GT(h2, 3 * h1);
  EXPECT_EQ(narrow.bottom, h2);
  Rect single(0, 0, 10, 0);
  c.drawText(text, single, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(single.width(), c.textWidth(text));
}

TEST(Canvas, DrawTextPrefixes) {
  Bitmap b(10, 10);
  Canvas& c = b.canvas();
  Rect r1(0, 0, 0, 0), r2(0, 0, 0, 0), r3(0, 0, 0, 0);
  c.drawText("A&&B", r1, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r1.width(), c.textWidth("A&B"));
  c.drawText("&Save", r2, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(r2.width(), c.textWidth("Save"));
  c.drawText("&Save", r3, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(r3.width(), c.textWidth("&Save"));
}

TEST(Canvas, DrawTextUnderlinesThePrefixedLetter) {
  Bitmap plain = whiteBitmap(80, 30), marked = whiteBitmap(80, 30);
  Rect r(0, 0, 80, 30);
  plain.canvas().brush().setStyle(bsClear);
  marked.canvas().brush().setStyle(bsClear);
  plain.canvas().drawText("Save", r, DT_SINGLELINE);
  marked.canvas().drawText("&Save", r, DT_SINGLELINE);
  int diff = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) diff += plain.canvas().pixel(x, y) != marked.canvas().pixel(x, y);
  EXPECT_GT(diff, 2);
}

namespace {

std::vector<Color> allPixels(Bitmap& b) {
  std::vector<Color> px(static_cast<std::size_t>(b.width()) * static_cast<std::size_t>(b.height()));
  b.canvas().readPixels(Rect(0, 0, b.width(), b.height()), px.data());
  return px;
}

// A canvas set to draw text in the case's font with nothing behind it.
struct TextFont {
  const char* name;
  int size;
  FontStyles style;
  Color color;
  void apply(Canvas& c) const {
    c.font().setName(name);
    c.font().setSize(size);
    c.font().setStyle(style);
    c.font().setColor(color);
    c.brush().setStyle(bsClear);
  }
};

}  // namespace

// Text placed in a cell (and drawn by drawText) from its one layout lands on the same pixels as textOut, which hands
// the string to the painter as it is, at the place textWidth gives: for every alignment, in plain and styled fonts,
// for scripts that join and run right to left, for texts the layout cannot take (a tab), on the first drawing of a
// text and on the next ones, whatever font or colour drew the same text between them.
TEST(Canvas, TextPlacedInACellDrawsAsTheStringDrawnWhereItsWidthPutsIt) {
  const TextFont fonts[] = {{"Segoe UI", 8, 0, clBlack},          {"Segoe UI", 8, fsBold, clBlue},
                            {"Segoe UI", 10, fsItalic, clRed},      {"Segoe UI", 8, fsUnderline, clBlack},
                            {"Segoe UI", 9, fsStrikeOut, clBlue},   {"Courier New", 8, 0, clBlack},
                            {"Times New Roman", 12, fsBold | fsItalic, clRed}};
  const char* texts[] = {"Articol 123", "1.234,56", "\xC8\x98tefan \xC4\x82\xC3\xA2\xC3\xAE\xC8\x99\xC8\x9B",
                         "AVATAR Tea WAV", "fi ffl", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 abc",
                         "abc \xD7\x90\xD7\x91 def", "trail  ", " lead", "a\tb"};
  const unsigned aligns[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
  const Rect cell(3, 2, 190, 40);
  const int dx = 2, dy = 2;
  for (int pass = 0; pass < 2; ++pass)
    for (const TextFont& font : fonts)
      for (const char* text : texts)
        for (unsigned align : aligns) {
          SCOPED_TRACE(std::string(font.name) + " " + std::to_string(font.style) + " [" + text + "] align " +
                       std::to_string(align) + " pass " + std::to_string(pass));
          Bitmap expected = whiteBitmap(200, 44), inCell = whiteBitmap(200, 44), placed = whiteBitmap(200, 44),
                 drawn = whiteBitmap(200, 44);
          for (Bitmap* b : {&expected, &inCell, &placed, &drawn}) font.apply(b->canvas());
          const int w = expected.canvas().textWidth(text);
          const int x = align == DT_RIGHT    ? cell.right - w - dx
                        : align == DT_CENTER ? cell.left + (cell.width() - w) / 2
                                             : cell.left + dx;
          expected.canvas().textOut(x, cell.top + dy, text);
          // A cell's text stays inside the cell (an italic f's hook, a taller script's marks).
          inCell.canvas().intersectClipRect(cell);
          inCell.canvas().textOut(x, cell.top + dy, text);
          placed.canvas().alignedTextRect(cell, dx, dy, text, align);
          EXPECT_EQ(allPixels(placed), allPixels(inCell));
          if (std::string(text).find('\t') != std::string::npos) continue;  // drawText expands tabs
          // drawText places a line against the rectangle's own edges.
          Rect line(cell.left + (align == DT_CENTER ? 0 : dx), cell.top + dy, cell.right - (align == DT_CENTER ? 0 : dx),
                    cell.bottom);
          drawn.canvas().drawText(text, line, DT_SINGLELINE | DT_NOPREFIX | align);
          EXPECT_EQ(allPixels(drawn), allPixels(expected));
        }
}

TEST(Region, CombineAndContains) {
  Region a = Region::rect(Rect(0, 0, 10, 10));
  Region b = Region::rect(Rect(5, 5, 15, 15));
  Region both = Region::combine(a, b, rcAnd);
  EXPECT_TRUE(both.contains(Point(5, 5)));
  EXPECT_FALSE(both.contains(Point(4, 5)));
  Region diff = Region::combine(a, b, rcDiff);
  EXPECT_TRUE(diff.contains(Point(1, 1)));
  EXPECT_FALSE(diff.contains(Point(6, 6)));
  EXPECT_TRUE(Region::combine(a, b, rcOr).contains(Rect(0, 0, 10, 10)));
  Region e = Region::ellipse(Rect(0, 0, 20, 20));
  EXPECT_TRUE(e.contains(Point(10, 10)));
  EXPECT_FALSE(e.contains(Point(0, 0)));
}

TEST(Canvas, ClipRegionLimitsDrawing) {
  Bitmap b = whiteBitmap(10, 10);
  Region r = Region::rect(Rect(2, 2, 4, 4));
  b.canvas().setClipRegion(&r);
  b.canvas().brush().setColor(clRed);
  b.canvas().fillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(row(b, 2, clRed, 0, 6), "..##..");
  EXPECT_EQ(row(b, 4, clRed, 0, 6), "......");
}

TEST(Picture, PngRoundTripKeepsAlpha) {
  PngImage p;
  p.setSize(3, 3);
  p.setPixel(1, 1, clRed, 128);
  std::string path = kvz::testing::scratchDir("ui-kernel") + "alpha.png";
  ASSERT_TRUE(p.saveToFile(path));
  Picture pic;
  ASSERT_TRUE(pic.loadFromFile(path));
  auto* png = dynamic_cast<PngImage*>(pic.graphic());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->alpha(1, 1), 128);
  EXPECT_EQ(png->alpha(0, 0), 0);
  EXPECT_EQ(png->pixel(1, 1), clRed);
}

TEST(Picture, MetafilesAreRecognisedButNotLoaded) {
  pf::rtl::Bytes emf = {1, 0, 0, 0, 0x6C, 0, 0, 0};
  Picture pic;
  EXPECT_FALSE(pic.loadFromBytes(emf));
  EXPECT_TRUE(pic.empty());
}

TEST(Picture, JpegScaledDecode) {
  Bitmap b = whiteBitmap(64, 32);
  b.canvas().brush().setColor(clRed);
  b.canvas().fillRect(Rect(0, 0, 32, 32));
  std::string path = kvz::testing::scratchDir("ui-kernel") + "scaled.jpg";
  ASSERT_TRUE(b.saveToFile(path));
  JpegImage j;
  j.setScale(4);
  ASSERT_TRUE(j.loadFromFile(path));
  EXPECT_EQ(j.width(), 16);
  EXPECT_EQ(j.height(), 8);
}

TEST(Canvas, SupersampledEdgeCommitsAsIntermediateShadeAndSolidFillStaysExact) {
  // A 4x surface: a shape edge between destination pixels averages, a full fill stays exact.
  Bitmap big = whiteBitmap(40, 40);
  Canvas& c = big.canvas();
  c.pen().setStyle(psClear);
  c.brush().setColor(pf::rtl::clBlack);
  c.setPolyFillMode(pfmWinding);
  c.polygon({{0, 0}, {22, 0}, {22, 40}, {0, 40}});  // right edge at x = 22, half of destination pixel 5
  Bitmap small(10, 10);
  small.canvas().stretchBlt(Rect(0, 0, 10, 10), big.canvas(), Rect(0, 0, 40, 40), HALFTONE);
  EXPECT_EQ(small.canvas().pixel(2, 5), pf::rtl::clBlack);
  EXPECT_EQ(small.canvas().pixel(8, 5), clWhite);
  Color edge = small.canvas().pixel(5, 5);
  EXPECT_EQ(pf::rtl::red(edge), 128);  // half of the 16 samples white: (8 * 255 + 8) / 16
  Region clip = Region::polygon({{0, 0}, {40, 0}, {0, 40}}, pfmWinding);
  Bitmap clipped = whiteBitmap(40, 40);
  clipped.canvas().setClipRegion(&clip);
  clipped.canvas().brush().setColor(clRed);
  clipped.canvas().fillRect(Rect(0, 0, 40, 40));
  EXPECT_EQ(clipped.canvas().pixel(5, 5), clRed);
  EXPECT_EQ(clipped.canvas().pixel(35, 35), clWhite);
}

namespace {

// A picture of every layout the canvas reads and writes by rectangles: 24-bit, 32-bit with translucent pixels,
// and a control's paint buffer.
struct PixelCase {
  const char* name;
  PixelFormat format;
  bool translucent;
  Point origin;
  bool clipped;
};

void Scribble(Bitmap& b, bool translucent) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      b.canvas().setPixel(x, y, static_cast<pf::rtl::Color>((x * 37 + y * 101) * 2654435761u) & 0xFFFFFF);
  if (!translucent) return;
  // The lower rows partly transparent (premultiplied words, alpha 90).
  for (int y = b.height() / 2; y < b.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(b.scanLine(y));
    for (int x = 0; x < b.width(); ++x) row[x] = (90u << 24) | ((x * 3u % 90u) << 16) | ((y * 5u % 90u) << 8) | 40u;
  }
}

}  // namespace

TEST(Canvas, RectangleReadsAndWritesMatchPixelByPixel) {
  const PixelCase cases[] = {{"24-bit", pf24bit, false, {0, 0}, false},
                             {"32-bit translucent", pf32bit, true, {0, 0}, false},
                             {"32-bit moved origin", pf32bit, false, {-3, 2}, false},
                             {"24-bit clipped", pf24bit, false, {0, 0}, true},
                             {"32-bit clipped and moved", pf32bit, true, {4, -1}, true}};
  // Areas inside, across the edges and wholly outside the 23 x 17 picture.
  const Rect areas[] = {Rect(0, 0, 23, 17), Rect(5, 4, 12, 9), Rect(-4, -3, 30, 25), Rect(30, 30, 40, 33),
                        Rect(22, 16, 23, 17)};
  for (const PixelCase& pc : cases)
    for (const Rect& a : areas) {
      SCOPED_TRACE(std::string(pc.name) + " area " + std::to_string(a.left) + "," + std::to_string(a.top));
      Bitmap one(23, 17, pc.format), two(23, 17, pc.format);
      for (Bitmap* b : {&one, &two}) {
        Scribble(*b, pc.translucent);
        b->canvas().setOrigin(pc.origin.x, pc.origin.y);
        if (pc.clipped) {
          Region r = Region::combine(Region::rect(Rect(2, 1, 9, 14)), Region::ellipse(Rect(8, 3, 21, 16)), rcOr);
          b->canvas().setClipRegion(&r);
        }
      }
      std::vector<pf::rtl::Color> read(static_cast<std::size_t>(a.width() * a.height()));
      one.canvas().readPixels(a, read.data());
      std::size_t i = 0;
      for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x, ++i) ASSERT_EQ(read[i], two.canvas().pixel(x, y)) << x << "," << y;
      // New colours for every other pixel (plain, system and "none"); the rest left as read.
      std::vector<pf::rtl::Color> next = read;
      for (std::size_t k = 0; k < next.size(); k += 2)
        next[k] = k % 6 == 0 ? pf::rtl::clBtnFace : k % 10 == 0 ? pf::rtl::clNone : (next[k] ^ 0x5A3C1E);
      one.canvas().writePixels(a, next.data(), read.data());
      i = 0;
      for (int y = a.top; y < a.bottom; ++y)
        for (int x = a.left; x < a.right; ++x, ++i)
          if (next[i] != read[i]) two.canvas().setPixel(x, y, next[i]);
      for (Bitmap* b : {&one, &two}) {
        b->canvas().setClipRegion(nullptr);
        b->canvas().setOrigin(0, 0);
      }
      for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) ASSERT_EQ(one.canvas().pixel(x, y), two.canvas().pixel(x, y)) << x << "," << y;
    }
}

TEST(Canvas, RectangleWriteWithoutTheOldPixelsSetsThemAll) {
  Bitmap b = whiteBitmap(4, 3);
  const std::vector<pf::rtl::Color> px(12, 0x102030);
  b.canvas().writePixels(Rect(0, 0, 4, 3), px.data());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.canvas().pixel(x, y), 0x102030u);
}
