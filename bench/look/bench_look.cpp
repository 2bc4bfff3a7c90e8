// Cost of the modern painters on a platform canvas: a 150x40 button face and the rounded corners (with the
// field frame) of a 120x22 control. "PixelWise" moves the painted area between the canvas and the painter one
// pixel() / setPixel() call at a time, as the canvas painters did; "Whole" is the painters' own path through the
// canvas's rectangle reads and writes; "PainterOnly" is the painter on its own picture, without any canvas.
#include "theme/KalvModernDraw.h"
#include "theme/KalvThemeApply.h"
#include "pixel_wise_paint.h"

#include <pf/ui/imaging.h>
#include <pf/ui/testing.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace kvz;

namespace {

using kvz::testing::PaintPixelWise;

const Rect kFace(0, 0, 150, 40);
const Rect kField(0, 0, 120, 22);

void Face(PixelImage& i, int style) { PaintModernButtonFace(i, kFace, 0xF0F0F0, 0xD77800, 0, true, style, -3, false); }

TCornerFrame FieldFrame() {
  TCornerFrame f;
  f.On = true;
  f.DrawLines = true;
  f.Width = 1;
  f.FillColor = 0xFFFFFF;
  f.FrameColor = f.FrameColor2 = BlendColor(0xFFFFFF, 0x000000, 30);
  return f;
}

void Corners(PixelImage& i) {
  const TCornerFrame f = FieldFrame();
  PaintRoundedCorners(i, kField.width(), kField.height(), ResolveRadiusToken(-1), 0xE0E0E0, mcAll, nullptr, &f);
}

void BM_ButtonFace_PixelWise(benchmark::State& st) {
  pf::ui::Bitmap bmp(150, 40);
  const int style = static_cast<int>(st.range(0));
  for (auto _ : st) PaintPixelWise(bmp.canvas(), kFace, [&](PixelImage& i) { Face(i, style); });
}
void BM_ButtonFace_Whole(benchmark::State& st) {
  pf::ui::Bitmap bmp(150, 40);
  const int style = static_cast<int>(st.range(0));
  for (auto _ : st)
    PaintModernButtonFace(bmp.canvas(), kFace, 0xF0F0F0, 0xD77800, 0, true, style, -3, false);
}
void BM_ButtonFace_PainterOnly(benchmark::State& st) {
  PixelImage img(150, 40, 0xF0F0F0);
  const int style = static_cast<int>(st.range(0));
  for (auto _ : st) Face(img, style);
}

void BM_Corners_PixelWise(benchmark::State& st) {
  pf::ui::Bitmap bmp(120, 22);
  for (auto _ : st) PaintPixelWise(bmp.canvas(), kField, Corners);
}
void BM_Corners_Whole(benchmark::State& st) {
  pf::ui::Bitmap bmp(120, 22);
  const TCornerFrame f = FieldFrame();
  for (auto _ : st)
    PaintRoundedCorners(bmp.canvas(), kField.width(), kField.height(), ResolveRadiusToken(-1), 0xE0E0E0, mcAll,
                        nullptr, &f);
}
void BM_Corners_PainterOnly(benchmark::State& st) {
  PixelImage img(120, 22, 0xFFFFFF);
  for (auto _ : st) Corners(img);
}

BENCHMARK(BM_ButtonFace_PixelWise)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonFace_Whole)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ButtonFace_PainterOnly)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Corners_PixelWise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Corners_Whole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Corners_PainterOnly)->Unit(benchmark::kMicrosecond);

// A glyph brought to read on the colour under it, as a button does at every paint: a red disc with a white mark,
// three 24x24 frames, on a grey it misses 3:1 against (after the first call, the shared copy is found again).
void BM_PictureReadableOn(benchmark::State& state) {
  pf::ui::PngImage glyph;
  glyph.setSize(72, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 72; ++x) {
      const int dx = x % 24 - 12, dy = y - 12;
      const bool disc = dx * dx + dy * dy < 100, mark = disc && (dx == dy || dx == -dy);
      glyph.setPixel(x, y, mark ? 0xFFFFFF : 0x5344D9, disc ? 255 : 0);
    }
  for (auto _ : state) benchmark::DoNotOptimize(PictureReadableOn(&glyph, 0x969696, kMinPictureContrast));
}
BENCHMARK(BM_PictureReadableOn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  pf::ui::test::initApplication(argc, argv);
  SetTokenDefaults();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
