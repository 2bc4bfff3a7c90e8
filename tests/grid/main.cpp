// The grid's tests start as a program that names the grid part and the translation editors (a right press in
// translation mode opens the grid's editor); the program folder is a fresh one, so the forms that keep their window
// state (the column chooser) write there.
#include "framework_main.h"
#include "grid/SelCol.h"
#include "services/KalvTradText.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.Grid = &kvz::InstallGridForms;
  parts.TranslationEditors = &RegisterKalvTradForms;
  return RunFrameworkTests(argc, argv, parts);
}
