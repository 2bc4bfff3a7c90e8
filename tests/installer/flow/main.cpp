// The install flow's tests start as the installer does: the framework's start-up with the installer's parts.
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
