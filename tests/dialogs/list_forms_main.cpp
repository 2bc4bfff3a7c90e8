// The list forms start as a program that names the grid and dialogs parts.
#include "dialogs/DialogForms.h"
#include "framework_main.h"
#include "grid/SelCol.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  parts.Dialogs = &kvz::InstallDialogForms;
  return RunFrameworkTests(argc, argv, parts);
}
