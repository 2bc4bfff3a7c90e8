#include "dialogs/DialogForms.h"

#include "designer/KalvDBEditForm.h"
#include "dialogs/KalvChoose.h"

namespace kvz {

void InstallDialogForms() {
  EditFormHooks().ChooseFiles = &ChooseLines;
}

}  // namespace kvz
