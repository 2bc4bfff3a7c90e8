#include "dialogs/DialogForms.h"

namespace kvz {

void InstallDialogForms() {
}

}  // namespace kvz
