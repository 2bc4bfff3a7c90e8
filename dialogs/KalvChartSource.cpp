/*
 * Builds the frame shared by the chart windows in one constructor: size and colour first, then the
 * title strip, then the panels.
 */
#include "dialogs/KalvChartSource.h"

#include "dialogs/KalvDialogParts.h"
#include "forms/KalvTitle.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"

namespace ui = pf::ui;

TKalvChartShell::TKalvChartShell(pf::rtl::Component* AOwner, const std::string& Caption, pf::rtl::Color Color)
    : TKalvDBEditForm(AOwner) {
  setCaption(Caption);
  SetUpDialogForm(*this, 985, 530, Color);
  KalvTitleBar1 = DialogTitleStrip(*this, Caption, Color);

  PTitlu = DialogPanel(this, this, "PTitlu", ui::alTop, 42);
  pnl2 = DialogPanel(this, PTitlu, "pnl2", ui::alLeft, 10);
  PAll = DialogPanel(this, this, "PAll", ui::alClient, 0);
  PAll->setBorderWidth(5);
  // The form is passed as owner; no data set is attached here.
  DSBaza = new pf::db::DataSource(this);
  DSBaza->setName("DSBaza");
}
