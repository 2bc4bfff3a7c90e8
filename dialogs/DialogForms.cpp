#include "dialogs/DialogForms.h"

#include "dialogs/FindText.h"
#include "dialogs/KalvDBListDlg.h"
#include "dialogs/KalvListDlg.h"

namespace kvz {

void InstallDialogForms() {
  InstallFindTextDialog();
  InstallListDialog();
  InstallLookupListDialog();
}

}  // namespace kvz
