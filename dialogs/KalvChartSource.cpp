#include "dialogs/KalvChartSource.h"

#include "dialogs/KalvDialogParts.h"
#include "forms/KalvTitle.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"

namespace ui = pf::ui;

TKalvChartShell::TKalvChartShell(pf::rtl::Component* AOwner, const std::string& Caption, pf::rtl::Color Color)
    : TKalvDBEditForm(AOwner) {
  setCaption(Caption);
  setBorderStyle(ui::bsNone);
  setBorderWidth(5);
  setClientSize(985, 530);
  setColor(Color);
  setKeyPreview(true);
  setPosition(ui::poMainFormCenter);

  KalvTitleBar1 = new TKalvTitleBar(this);
  KalvTitleBar1->setName("KalvTitleBar1");
  KalvTitleBar1->setParent(this);
  KalvTitleBar1->setAlign(ui::alTop);
  KalvTitleBar1->setHeight(24);
  KalvTitleBar1->SetStartColor(Color);
  KalvTitleBar1->SetEndColor(Color);
  KalvTitleBar1->SetCaption(Caption);

  PTitlu = DialogPanel(this, this, "PTitlu", ui::alTop, 42);
  pnl2 = DialogPanel(this, PTitlu, "pnl2", ui::alLeft, 10);
  PAll = DialogPanel(this, this, "PAll", ui::alClient, 0);
  PAll->setBorderWidth(5);
  DSBaza = new pf::db::DataSource(this);
  DSBaza->setName("DSBaza");
}
