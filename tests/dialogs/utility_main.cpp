#include "dialogs/DialogForms.h"
#include "utility_env.h"

// The utility dialogs start as a program that names the dialogs part, as the installer does.
int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Dialogs = &kvz::InstallDialogForms;
  return RunDialogTests(argc, argv, parts);
}
