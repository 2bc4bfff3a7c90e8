#include "dialogs/KalvChartSource.h"

#include "forms/KalvTitle.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"

namespace ui = pf::ui;

TChartShellFrame BuildChartShellFrame(ui::Form& Form, const std::string& Caption, pf::rtl::Color Color) {
  TChartShellFrame r;
  Form.setCaption(Caption);
  Form.setBorderStyle(ui::bsNone);
  Form.setBorderWidth(5);
  Form.setClientSize(985, 530);
  Form.setColor(Color);
  Form.setKeyPreview(true);
  Form.setPosition(ui::poMainFormCenter);

  r.TitleBar = new TKalvTitleBar(&Form);
  r.TitleBar->setName("KalvTitleBar1");
  r.TitleBar->setParent(&Form);
  r.TitleBar->setAlign(ui::alTop);
  r.TitleBar->setHeight(24);
  r.TitleBar->SetStartColor(Color);
  r.TitleBar->SetEndColor(Color);
  r.TitleBar->SetCaption(Caption);

  auto panel = [&Form](const char* Name, ui::WinControl* Parent) {
    auto* p = new ui::Panel(&Form);
    p->setName(Name);
    p->setParent(Parent);
    p->setBevelOuter(ui::bvNone);
    p->setParentColor(true);
    p->setShowCaption(false);
    return p;
  };
  r.PTitlu = panel("PTitlu", &Form);
  r.PTitlu->setBounds(0, 100, 985, 42);
  r.PTitlu->setAlign(ui::alTop);
  r.pnl2 = panel("pnl2", r.PTitlu);
  r.pnl2->setWidth(10);
  r.pnl2->setAlign(ui::alLeft);
  r.PAll = panel("PAll", &Form);
  r.PAll->setAlign(ui::alClient);
  r.PAll->setBorderWidth(5);
  return r;
}
