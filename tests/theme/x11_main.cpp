// The picker on a private display with a window manager: a program that names the colour picker and the main
// window's forms (the board's property form opens it).
#include "framework_main.h"
#include "mainwindow/MainWindowForms.h"
#include "theme/SelColor.h"

int main(int argc, char** argv) {
  kvz::TFrameworkParts parts;
  parts.MainWindowForms = &kvz::InstallMainWindowForms;
  parts.ColourPicker = &kvz::RegisterSelColor;
  return RunFrameworkTests(argc, argv, parts);
}
