#pragma once
// Wires the list, lookup, find and utility dialogs into the hooks of the lower layers (grid lookups and find
// commands, the record bar, the main window, the data views' search forms). A program calls it once at start-up,
// after InstallGridForms().
namespace kvz {
void InstallDialogForms();
}
