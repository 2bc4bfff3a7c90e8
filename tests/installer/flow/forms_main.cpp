// The installer's forms are tested as the program shows them: after the program's own start-up (the look, the
// button factory, the message form and the parts the installer names), not with the bare platform defaults.
#include "dialogs/DialogForms.h"
#include "framework_main.h"
#include "grid/SelCol.h"
#include "services/KalvTradText.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  parts.Dialogs = &kvz::InstallDialogForms;
  parts.TranslationEditors = &RegisterKalvTradForms;
  return RunFrameworkTests(argc, argv, parts);
}
