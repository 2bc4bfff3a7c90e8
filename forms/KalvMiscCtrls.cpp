/*
 * Builds two small controls on existing ones, adding corner rounding, arrow key handling and paper
 * painting. The paper panel looks up its two pictures once, in its constructor; its paint method
 * then chooses between a plain panel, a drawn sheet and tiled pictures, depending on the paper
 * picture and the current look.
 */
#include "forms/KalvMiscCtrls.h"

#include "pf/ui/graphics.h"
#include "pf/ui/messages.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvModernDraw.h"

using pf::rtl::Component;
using pf::rtl::Rect;

// ---------------------------------------------------------------------------------------------------------------
// TKalvScrollBox

TKalvScrollBox::TKalvScrollBox(Component* AOwner) : pf::ui::ScrollBox(AOwner) {
  kvz::AttachModernCorners(this, -2, true, kvz::mcAll, true);
}

void TKalvScrollBox::wndProc(pf::ui::Message& m) {
  pf::ui::ScrollBox::wndProc(m);
  // Added after the base handler has answered, so the codes that handler reports stay in the
  // result.
  if (m.msg == pf::ui::WM_GETDLGCODE) m.result |= pf::ui::DLGC_WANTARROWS;
}

// ---------------------------------------------------------------------------------------------------------------
// TKalvPaperPanel

TKalvPaperPanel::TKalvPaperPanel(Component* AOwner) : TKalvMovePanel(AOwner) {
  if (kvz::ImageSource && kvz::ImageSource->FacesImg()) {
    FHartie = kvz::ImageSource->FacesImg()->FacesGetImage(faceHartie);
    FMijloc = kvz::ImageSource->FacesImg()->FacesGetImage(faceMijloc);
  }
  setHeight(300);
  setWidth(32);
}

void TKalvPaperPanel::paint() {
  if (!FHartie || FHartie->empty()) {
    TKalvMovePanel::paint();
    return;
  }
  pf::ui::Canvas& c = canvas();
  const int paperW = FHartie->width();
  if (kvz::IsModernLook()) {
    const kvz::TColor back = color();
    c.brush().setStyle(pf::ui::bsSolid);
    c.brush().setColor(back);
    c.fillRect(clientRect());
    // A panel 32 wide with a picture 20 wide puts the sheet at x = 6 to 26.
    const int left = (width() - paperW) / 2;
    const Rect sheet(left, 0, left + paperW, height());
    const kvz::TColor edge = kvz::MixColor(0xFFFFFF, kvz::GetTextColorFor(back), 22);
    kvz::PaintModernPanel(c, sheet, back, 0xFFFFFF, edge, -2, kvz::mdAllCorners);
    return;
  }
  const int step = FHartie->height();
  // The step test ends the loop for a picture of zero height, where y would not advance.
  for (int y = 0; y < height() && step > 0; y += step) {
    if (FMijloc) c.draw(0, y, *FMijloc);
    c.draw((width() - paperW) / 2, y, *FHartie);
  }
}
