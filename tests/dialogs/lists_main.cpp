// The dialogs over the framework's look start as a program that names the dialogs part.
#include "dialogs/DialogForms.h"
#include "framework_main.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Dialogs = &kvz::InstallDialogForms;
  return RunFrameworkTests(argc, argv, parts);
}
