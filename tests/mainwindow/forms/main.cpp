// The main window's forms start as a program that names the main-window forms part; the forms keep their window
// state in the program's fresh folder.
#include "framework_main.h"
#include "mainwindow/MainWindowForms.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.MainWindowForms = &kvz::InstallMainWindowForms;
  return RunFrameworkTests(argc, argv, parts);
}
