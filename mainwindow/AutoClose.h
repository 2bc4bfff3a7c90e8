#pragma once
// The idle auto-close check of the main window.

namespace kvz {

class TKalvMainWnd;

// Runs the idle check for the main window.
void CheckAutoClose(TKalvMainWnd& Wnd);

}  // namespace kvz
