/*
 * Composes each cell text on an off-screen bitmap and copies the finished picture to the target
 * canvas in one step. One bitmap serves the callers and lives as long as the use count is above
 * zero, so a paint routine that holds a use for its whole run spares a new bitmap for each cell.
 */
#include "data/KalvDBCtrlUtilsUI.h"

#include <memory>

#include "pf/rtl/strings.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"

namespace {

std::unique_ptr<pf::ui::Bitmap> s_Bitmap;
int s_Users = 0;

// Text formats by alignment: left $840, right $842, centre $841.
unsigned FormatFor(TKalvCellAlignment A) {
  const unsigned Base = pf::ui::DT_NOPREFIX | pf::ui::DT_EXPANDTABS;
  switch (A) {
    case TKalvCellAlignment::Right: return Base | pf::ui::DT_RIGHT;
    case TKalvCellAlignment::Center: return Base | pf::ui::DT_CENTER;
    case TKalvCellAlignment::Left: break;
  }
  return Base;
}

}  // namespace

void AcquireSharedBitmap() {
  if (s_Users++ == 0) s_Bitmap = std::make_unique<pf::ui::Bitmap>();
}

void ReleaseSharedBitmap() {
  // A release without a matching acquire is ignored, so the count stays at zero and the next
  // acquire still makes the bitmap.
  if (s_Users == 0) return;
  if (--s_Users == 0) s_Bitmap.reset();
}

int SharedBitmapUsers() { return s_Users; }

void DrawTextViaBitmap(pf::ui::Canvas& Canvas, const pf::rtl::Rect& Rect, int DX, int DY, const std::string& Text,
                       TKalvCellAlignment Alignment, bool Masked, bool RightToLeft) {
  const int W = Rect.right - Rect.left;
  const int H = Rect.bottom - Rect.top;
  if (W <= 0 || H <= 0) return;
  AcquireSharedBitmap();
  // Gives the use back on every way out, exceptions included; when no caller holds one, this frees
  // the bitmap, so nothing may use B after the block.
  struct Release {
    ~Release() { ReleaseSharedBitmap(); }
  } Done;
  pf::ui::Bitmap& B = *s_Bitmap;
  // The bitmap only grows: a 50x40 cell after a 200x20 one makes it 200x40. Whole limits the fill
  // and the copy to the current cell.
  if (B.width() < W || B.height() < H) B.setSize(std::max(B.width(), W), std::max(B.height(), H));
  pf::ui::Canvas& C = B.canvas();
  C.lock();
  C.font().assign(Canvas.font());
  C.brush().assign(Canvas.brush());
  C.brush().setStyle(pf::ui::bsSolid);
  const pf::rtl::Rect Whole{0, 0, W, H};
  C.fillRect(Whole);
  C.brush().setStyle(pf::ui::bsClear);
  std::string Shown = Text;
  if (Masked) Shown.assign(static_cast<std::size_t>(pf::rtl::utf8::length(Text)), '*');
  if (RightToLeft) {
    if (Alignment == TKalvCellAlignment::Left) Alignment = TKalvCellAlignment::Right;
    else if (Alignment == TKalvCellAlignment::Right) Alignment = TKalvCellAlignment::Left;
  }
  if (!Shown.empty()) {
    pf::rtl::Rect Inner{DX, DY, W - 1, H - 1};
    C.drawText(Shown, Inner, FormatFor(Alignment));
  }
  Canvas.copyRect(Rect, C, Whole);
  C.unlock();
}
