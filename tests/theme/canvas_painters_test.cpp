// The painters on the platform's canvas, and caption drawing, probed by pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "pf/os/folders.h"
#include "pf/ui/dialogs.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "pf/ui/testing.h"
#include "theme/KalvModernDraw.h"
#include "pixel_wise_paint.h"
#include "theme/KalvThemeApply.h"

using namespace kvz;

namespace {
// Each colour has three different channel values, so a painter that swapped red and blue would
// change the pixels compared below.
constexpr TColor kBack = 0x204060, kFace = 0x3080E0;

// Fills through the canvas brush and leaves it set to c, so a test that needs a clear brush sets
// that style after this call. The result is the caller's own bitmap, not a copy.
pf::ui::Bitmap& Filled(pf::ui::Bitmap& b, TColor c) {
  b.canvas().brush().setColor(c);
  b.canvas().fillRect(Rect(0, 0, b.width(), b.height()));
  return b;
}

// Columns (x) where a pixel of colour c appears in the bitmap.
std::vector<int> ColumnsOf(pf::ui::Bitmap& b, TColor c, int tolerance) {
  // Columns come out in ascending order, each at most once, so front() is the leftmost match and
  // back() the rightmost. With no match the list is empty, and callers check that before using
  // either end.
  std::vector<int> cols;
  for (int x = 0; x < b.width(); ++x)
    for (int y = 0; y < b.height(); ++y) {
      TColor p = b.canvas().pixel(x, y);
      // The distance is the sum of the three channel differences. At a tolerance of 60, 0x1414FF
      // still counts as red (40), while a half blend with white, 0x8080FF, does not (256), so
      // faint glyph edges are left out.
      int d = std::abs(GetRValue(p) - GetRValue(c)) + std::abs(GetGValue(p) - GetGValue(c)) +
              std::abs(GetBValue(p) - GetBValue(c));
      if (d <= tolerance) {
        cols.push_back(x);
        break;
      }
    }
  return cols;
}
}  // namespace

TEST(CanvasPainters, ButtonFaceMatchesThePixelPicture) {
  // The painted rectangle leaves 5 pixels free at the sides and 3 above and below. Both pictures
  // hold kBack there, so paint outside the rectangle on one of them is caught too.
  pf::ui::Bitmap bmp(70, 30);
  Filled(bmp, kBack);
  PaintModernButtonFace(bmp.canvas(), Rect(5, 3, 65, 27), kBack, kFace, 1, true, 0, -3, false);
  PixelImage img(70, 30, kBack);
  PaintModernButtonFace(img, Rect(5, 3, 65, 27), kBack, kFace, 1, true, 0, -3, false);
  // ASSERT leaves the test at the first difference, so a broken painter gives one position instead
  // of up to 2100 failures.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 70; ++x) ASSERT_EQ(bmp.canvas().pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

TEST(CanvasPainters, CornersAndBitmapColours) {
  pf::ui::Bitmap bmp(40, 24);
  Filled(bmp, 0xFFFFFF);
  DrawModernCornersInRect(&bmp.canvas(), Rect(0, 0, 40, 24), kBack, 8, mcAll);
  EXPECT_EQ(bmp.canvas().pixel(0, 0), kBack);
  EXPECT_EQ(bmp.canvas().pixel(20, 12), 0xFFFFFF);
  // No source colour is passed: what gets replaced is the colour the corners hold, so this step
  // relies on the corner painting above. The white middle must survive it.
  ReplaceTransparentColor(bmp, 0x00FF00);
  EXPECT_EQ(bmp.canvas().pixel(0, 0), 0x00FF00);
  EXPECT_EQ(bmp.canvas().pixel(20, 12), 0xFFFFFF);
  ReplaceBitmapColor(bmp, 0xFFFFFF, 0x0000FF);
  EXPECT_EQ(bmp.canvas().pixel(20, 12), 0x0000FF);
}

TEST(CaptionDrawing, AcceleratorLetterInItsOwnColour) {
  pf::ui::Bitmap bmp(200, 24);
  Filled(bmp, 0xFFFFFF);
  pf::ui::Canvas& c = bmp.canvas();
  c.font().setSize(12);
  c.font().setColor(0x000000);
  // Set after Filled, whose fillRect needs the solid brush. A clear brush keeps the text's
  // background white, so only glyph pixels can match red or black.
  c.brush().setStyle(pf::ui::bsClear);
  DrawAccelText(c, "&Renunt", Rect(0, 0, 200, 24), pf::ui::DT_LEFT | pf::ui::DT_SINGLELINE | pf::ui::DT_VCENTER,
                0x0000FF);
  std::vector<int> red = ColumnsOf(bmp, 0x0000FF, 60), black = ColumnsOf(bmp, 0x000000, 60);
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(black.empty());
  // This limits overlap, not the gap: if black starts at column 12, red may reach column 13 but
  // not 14.
  EXPECT_LT(red.back(), black.front() + 2);  // "R" first, then "enunt" right after it
  EXPECT_LT(red.front(), 4);
}

TEST(CaptionDrawing, CentredCaptionKeepsTheAcceleratorInPlace) {
  pf::ui::Bitmap bmp(200, 24);
  Filled(bmp, 0xFFFFFF);
  pf::ui::Canvas& c = bmp.canvas();
  c.font().setSize(12);
  c.font().setColor(0x000000);
  c.brush().setStyle(pf::ui::bsClear);
  DrawAccelText(c, "O&K", Rect(0, 0, 200, 24), pf::ui::DT_CENTER | pf::ui::DT_SINGLELINE | pf::ui::DT_VCENTER, 0x0000FF);
  std::vector<int> red = ColumnsOf(bmp, 0x0000FF, 60), black = ColumnsOf(bmp, 0x000000, 60);
  ASSERT_FALSE(red.empty());
  ASSERT_FALSE(black.empty());
  EXPECT_LT(black.back(), red.front() + 2);  // "O" then "K"
  // "O" is black and on the left, "K" red and on the right, so these two ends span the whole
  // caption. Its middle must lie within 6 pixels of 100, half the bitmap's width.
  int mid = (black.front() + red.back()) / 2;
  EXPECT_NEAR(mid, 100, 6);
}

TEST(CaptionDrawing, ColouredTextHidesTheAmpersand) {
  pf::ui::Bitmap a(120, 24), b(120, 24);
  Filled(a, 0xFFFFFF);
  Filled(b, 0xFFFFFF);
  for (pf::ui::Bitmap* x : {&a, &b}) {
    x->canvas().font().setSize(12);
    x->canvas().brush().setStyle(pf::ui::bsClear);
  }
  DrawTextColored(a.canvas(), Rect(0, 0, 120, 24), "&Da", pf::ui::DT_SINGLELINE, 0x0000FF);
  DrawTextColored(b.canvas(), Rect(0, 0, 120, 24), "Da", pf::ui::DT_SINGLELINE, 0x0000FF);
  // Equal pixels rule out more than a visible ampersand: a line drawn under the "D" in only one
  // picture would fail here as well.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(a.canvas().pixel(x, y), b.canvas().pixel(x, y));
  // Two blank bitmaps would also be equal, so this proves that text was drawn.
  EXPECT_FALSE(ColumnsOf(a, 0x0000FF, 60).empty());
}

TEST(ColourDialog, CancelGivesTheStartColourAndCustomColoursAreKept) {
  namespace fs = std::filesystem;
  // The process id keeps parallel runs apart, and a folder left by an earlier run with the same id
  // is removed first.
  fs::path dir = fs::temp_directory_path() / ("kvz-colours-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  pf::os::setProgramDir(dir.string() + "/");
  pf::os::setDataDir(dir.string() + "/");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // dialog code reads it. The value is hexadecimal: FF becomes 0xFF in the first custom colour.
  std::ofstream(dir / "MyColors.dat") << "ColorA=FF\r\n";
  {
    pf::ui::ScriptedDialogs dialogs;
    dialogs.cancelColor();
    // Cancelling hands back the system colour itself, not the RGB value it resolves to.
    EXPECT_EQ(SelectColorDialog(clBtnFace), clBtnFace);
    dialogs.chooseColor(0x123456);
    EXPECT_EQ(SelectColorDialog(0x10), 0x123456);
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_FALSE(dialogs.shown()[0].customColors.empty());
    EXPECT_EQ(dialogs.shown()[0].customColors[0], 0xFF);
  }
  EXPECT_TRUE(fs::exists(dir / "MyColors.dat"));
  pf::os::setProgramDir("");
  pf::os::setDataDir("");
  fs::remove_all(dir);
}

// The tests below main still run, because TEST registers them during static initialisation, before
// main starts.
int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

namespace {

using kvz::testing::PaintPixelWise;

// Two equal pictures with a pattern, as 24-bit or 32-bit bitmaps, optionally clipped.
struct Twin {
  pf::ui::Bitmap a, b;
  // The pattern has blocks 3 wide and 2 high: (0,0) gives 0 and the dark colour, (3,0) gives 1 and
  // the light one, (3,2) gives 2 and dark again. Over a plain fill, a painter that blends with the
  // wrong backdrop pixel could go unnoticed.
  Twin(int w, int h, pf::ui::PixelFormat f, bool clipped) : a(w, h, f), b(w, h, f) {
    for (pf::ui::Bitmap* bmp : {&a, &b}) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bmp->canvas().setPixel(x, y, (x / 3 + y / 2) % 2 ? 0xE8E0D8 : 0x5070A0);
      // The clip is set after the pattern is drawn, so the pattern also covers the area outside
      // the ellipse.
      if (clipped) {
        pf::ui::Region r = pf::ui::Region::ellipse(Rect(0, 0, w, h));
        bmp->canvas().setClipRegion(&r);
      }
    }
  }
  // Taking both clips off first brings the pixels outside the ellipse into the comparison, so
  // paint leaking past the clip on one side shows up. A failed ASSERT leaves only this method; the
  // calling test goes on with its next case.
  void ExpectEqual(const std::string& what) {
    a.canvas().setClipRegion(nullptr);
    b.canvas().setClipRegion(nullptr);
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        ASSERT_EQ(a.canvas().pixel(x, y), b.canvas().pixel(x, y)) << what << " at " << x << "," << y;
  }
};

}  // namespace

TEST(CanvasPainters, WholeAreaPaintingEqualsPixelByPixel) {
  struct Size {
    int w, h;
    Rect area;
  };
  // The third area starts 7 pixels left of its bitmap and ends 14 below it, which exercises
  // cutting at the edges; the last leaves just 7 by 7 pixels to paint.
  const Size sizes[] = {{150, 40, Rect(0, 0, 150, 40)}, {120, 22, Rect(0, 0, 120, 22)},
                        {60, 30, Rect(-7, 5, 40, 44)},   {9, 9, Rect(1, 1, 8, 8)}};
  const TColor faces[][2] = {{0xF0F0F0, 0xD77800}, {0x202020, 0x404040}, {0xFFFFFF, 0xFFFFFF}};
  for (const Size& s : sizes)
    for (pf::ui::PixelFormat f : {pf::ui::pf24bit, pf::ui::pf32bit})
      for (bool clipped : {false, true})
        for (const auto& fc : faces) {
          const std::string what = std::to_string(s.w) + "x" + std::to_string(s.h) + (f == pf::ui::pf32bit ? " 32" : " 24") +
                                   (clipped ? " clipped" : "") + " face " + std::to_string(fc[1]);
          for (int style : {0, 3, 4, 6})
            for (std::uint8_t state : {0, 2, 3}) {
              // A fresh pair for each case, since painting destroys the pattern.
              Twin t(s.w, s.h, f, clipped);
              PaintModernButtonFace(t.a.canvas(), s.area, fc[0], fc[1], state, true, style, -3, state == 2);
              // The arguments must stay the same as in the direct call above, or the two pictures
              // differ for a reason other than the painter.
              PaintPixelWise(t.b.canvas(), s.area, [&](PixelImage& i) {
                PaintModernButtonFace(i, s.area, fc[0], fc[1], state, true, style, -3, state == 2);
              });
              t.ExpectEqual(what + " button style " + std::to_string(style) + " state " + std::to_string(state));
            }
          TCornerFrame frame;
          frame.On = frame.DrawLines = true;
          frame.Width = 1;
          frame.FillColor = fc[0];
          frame.FrameColor = frame.FrameColor2 = fc[1];
          // The null entry means "no frame" and is swapped for the empty frame before the call, so
          // the painter does not receive a null pointer. The list type is spelled out because a
          // pointer and nullptr together give no common type to deduce.
          for (const TCornerFrame* fr : std::initializer_list<const TCornerFrame*>{&frame, nullptr}) {
            TCornerFrame none{};
            Twin t(s.w, s.h, f, clipped);
            PaintRoundedCorners(t.a.canvas(), s.w, s.h, 6, fc[0], mcAll, nullptr, fr ? fr : &none);
            PaintPixelWise(t.b.canvas(), Rect(0, 0, s.w, s.h),
                           [&](PixelImage& i) { PaintRoundedCorners(i, s.w, s.h, 6, fc[0], mcAll, nullptr, fr ? fr : &none); });
            t.ExpectEqual(what + (fr ? " corners with frame" : " corners"));
          }
          Twin t(s.w, s.h, f, clipped);
          PaintModernPanel(t.a.canvas(), s.area, clNone, fc[1], fc[0], -2, mdAllCorners);
          PaintPixelWise(t.b.canvas(), s.area,
                         [&](PixelImage& i) { PaintModernPanel(i, s.area, clNone, fc[1], fc[0], -2, mdAllCorners); });
          t.ExpectEqual(what + " panel over the canvas");
        }
}
