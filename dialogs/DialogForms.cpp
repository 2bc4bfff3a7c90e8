#include "dialogs/DialogForms.h"

#include "dialogs/KalvDBSearchBaseForm.h"
#include "dialogs/KalvSearchFormExt.h"
#include "mainwindow/KalvWindows.h"

namespace kvz {

void InstallDialogForms() {
  // The list forms, made by the data views by class name; a detailed list form in a main window re-applies its
  // design with the window's and is marked maximized when the window fits it to its children area.
  RegisterListForms();
  MainWndEnvironment().ApplySearchFormDesign = [](pf::ui::Form* Child) {
    auto* F = dynamic_cast<TKalvSFormExt*>(Child);
    if (F) F->ApplyDesign();
    return F != nullptr;
  };
  MainWndEnvironment().MarkSearchFormMaximized = [](pf::ui::Form* Child) {
    if (auto* F = dynamic_cast<TKalvSFormExt*>(Child)) {
      F->FMaximized = true;
      F->BMAx->setVisible(false);
      F->BMin->setVisible(true);
    }
  };
}

}  // namespace kvz
