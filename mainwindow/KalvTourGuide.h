#pragma once
// The guided tour: balloons pointing at controls of the main window, each shown once per user.

namespace kvz {

class TKalvMainWnd;

// The two steps of the start tour: the menu button, then the theme selector.
void RunStartTour(TKalvMainWnd& Wnd);

}  // namespace kvz
