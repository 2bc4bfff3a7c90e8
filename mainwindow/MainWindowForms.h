#pragma once
// Wires the main window's forms that are built on the data-editing form base and the data grid into the window's
// hooks: the touch menu, the menu tree holder, the board's collection editor and the board's file dialogs.

namespace kvz {

void InstallMainWindowForms();

}  // namespace kvz
