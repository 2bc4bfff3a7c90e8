#pragma once
// What the chart print preview and the chart export show: a chart that has a title and draws itself into a
// rectangle of a canvas (a page, a picture, the screen).

#include <string>

#include "pf/ui/graphics.h"

class TKalvChartSource {
public:
  virtual ~TKalvChartSource() = default;
  virtual std::string Title() const = 0;
  virtual void Paint(pf::ui::Canvas& Canvas, const pf::rtl::Rect& R) = 0;
};

class TKalvTitleBar;
namespace pf::ui {
class Form;
class Panel;
}  // namespace pf::ui

// The frame both chart windows share: the title strip, the 42-pixel title panel with pnl2 on its left (buttons go
// on its right), and the client panel PAll; client 985 x 530.
struct TChartShellFrame {
  TKalvTitleBar* TitleBar = nullptr;
  pf::ui::Panel* PTitlu = nullptr;
  pf::ui::Panel* pnl2 = nullptr;
  pf::ui::Panel* PAll = nullptr;
};
TChartShellFrame BuildChartShellFrame(pf::ui::Form& Form, const std::string& Caption, pf::rtl::Color Color);
