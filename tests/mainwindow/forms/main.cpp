// The main window's forms start as a program that names the main-window forms and translation editors parts; the forms keep their window
// state in the program's fresh folder.
#include "framework_main.h"
#include "mainwindow/MainWindowForms.h"
#include "services/KalvTradText.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.MainWindowForms = &kvz::InstallMainWindowForms;
  parts.TranslationEditors = &RegisterKalvTradForms;
  return RunFrameworkTests(argc, argv, parts);
}
