#include "data/KalvDBTablesUI.h"

#include "data/KalvDBTables.h"
#include "pf/db/datasource.h"
#include "pf/db/field.h"
#include "pf/ui/control.h"
#include "services/KalvMultiLangDlgForms.h"

namespace {

// The "BEdit" button of the last button toolbar among the owner's components (the toolbar class belongs to the
// forms, so it is found by its class name).
pf::ui::Control* EditButtonOf(pf::rtl::Component* Owner) {
  pf::ui::Control* Found = nullptr;
  if (!Owner) return nullptr;
  for (pf::rtl::Component* C : Owner->componentList()) {
    if (C->className() != "TKalvBtnToolbar") continue;
    Found = nullptr;
    for (pf::rtl::Component* B : C->componentList())
      if (B->name() == "BEdit") Found = dynamic_cast<pf::ui::Control*>(B);
  }
  return Found;
}

void ShowEditHint(pf::ui::Control* Button, pf::ui::Control* Control) {
  if (!Control) return;
  ShowTimeMessage(1, Button, Control->clientOrigin(), Control->width(), Control->height(), faceStopMark);
}

}  // namespace

bool EditThroughDataLink(pf::db::DataLink* Link, pf::ui::Control* Control) {
  if (!Link || !Link->dataSource() || !Link->dataSource()->owner()) return false;
  pf::ui::Control* Button = EditButtonOf(Link->dataSource()->owner());
  bool Ok = false;
  try {
    if (auto* D = dynamic_cast<TKalvDBDetailTable*>(Link->dataSet())) {
      try {
        D->edit();
        Ok = true;
      } catch (const std::exception&) {
        Ok = false;
      }
    } else {
      try {
        // A field's link also refuses a read-only field: the control's change is refused, not half stored.
        auto* FieldLink = dynamic_cast<pf::db::FieldDataLink*>(Link);
        Ok = FieldLink ? FieldLink->edit() && FieldLink->canModify() : Link->edit();
      } catch (const std::exception&) {
        Ok = false;
      }
    }
    if (!Ok && !Link->readOnly() && !IsControlReadOnly(Control)) ShowEditHint(Button, Control);
  } catch (const std::exception&) {
  }
  return Ok;
}

bool EditFieldDataSet(pf::db::Field* Field, pf::ui::Control* Control) {
  if (!Field || !Field->dataSet()) return false;
  pf::ui::Control* Button = EditButtonOf(Field->dataSet()->owner());
  bool Ok = false;
  try {
    Field->dataSet()->edit();
    Ok = true;
  } catch (const std::exception&) {
    Ok = false;
  }
  try {
    if (!Ok && Button && !IsControlReadOnly(Control)) ShowEditHint(Button, Control);
  } catch (const std::exception&) {
  }
  return Ok;
}
