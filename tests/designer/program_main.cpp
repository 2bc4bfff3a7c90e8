// The designer's program tests start as a framework program with the grid, dialog and designer parts.
#include "designer/DesignSurface.h"
#include "dialogs/DialogForms.h"
#include "framework_main.h"
#include "grid/SelCol.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts Parts;
  Parts.Grid = &kvz::InstallGridForms;
  Parts.Dialogs = &kvz::InstallDialogForms;
  Parts.Designer = &kvz::InstallDesignSurface;
  return RunFrameworkTests(argc, argv, Parts);
}
