// The grid's tests start as a program that names the grid part; the program folder is a fresh one, so the forms
// that keep their window state (the column chooser) write there.
#include "framework_main.h"
#include "grid/SelCol.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  return RunFrameworkTests(argc, argv, parts);
}
