#pragma once
// Small framework controls: the scroll box with rounded panel corners that keeps the arrow keys, and the paper
// panel, a narrow movable strip showing a sheet of paper in the middle of its width.

#include <string>

#include "forms/KalvPanels.h"
#include "pf/ui/extctrls.h"

namespace pf::ui {
class Bitmap;
}

// The platform's scroll box, rounded like a panel (while unaligned); the arrow keys reach it instead of moving the
// focus to the next control.
class TKalvScrollBox : public pf::ui::ScrollBox {
public:
  explicit TKalvScrollBox(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvScrollBox"; }

protected:
  void wndProc(pf::ui::Message& m) override;
};

// A movable strip with the paper picture of the picture library: painted as a white rounded sheet as wide as that
// picture, centred, over the full height (or, with the look switch off, the pictures themselves tiled downwards).
// Without a paper picture it paints as a plain movable panel.
class TKalvPaperPanel : public TKalvMovePanel {
public:
  explicit TKalvPaperPanel(pf::rtl::Component* AOwner);
  std::string className() const override { return "TKalvPaperPanel"; }

protected:
  void paint() override;

private:
  pf::ui::Bitmap* FHartie = nullptr;  // the paper picture (owned by the picture library)
  pf::ui::Bitmap* FMijloc = nullptr;  // the middle picture (owned by the picture library)
};
