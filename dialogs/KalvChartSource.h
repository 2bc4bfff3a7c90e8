#pragma once
// What the chart print preview and the chart export show: a chart that has a title and draws itself into a
// rectangle of a canvas (a page, a picture, the screen).

#include <string>

#include "designer/KalvDBEditForm.h"
#include "pf/ui/graphics.h"

class TKalvChartSource {
public:
  virtual ~TKalvChartSource() = default;
  virtual std::string Title() const = 0;
  virtual void Paint(pf::ui::Canvas& Canvas, const pf::rtl::Rect& R) = 0;
};

// The frame both chart windows share: the title strip, the 42-pixel title panel PTitlu with pnl2 on its left (the
// buttons go on its right), the client panel PAll and the data source DSBaza; client 985 x 530.
class TKalvChartShell : public TKalvDBEditForm {
public:
  TKalvChartShell(pf::rtl::Component* AOwner, const std::string& Caption, pf::rtl::Color Color);
  std::string className() const override { return "TKalvChartShell"; }

  TKalvTitleBar* KalvTitleBar1 = nullptr;
  pf::ui::Panel* PTitlu = nullptr;
  pf::ui::Panel* pnl2 = nullptr;
  pf::ui::Panel* PAll = nullptr;
  pf::db::DataSource* DSBaza = nullptr;
};
