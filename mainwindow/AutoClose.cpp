#include "mainwindow/AutoClose.h"

#include "mainwindow/KalvWindows.h"

namespace kvz {

void CheckAutoClose(TKalvMainWnd&) {}

}  // namespace kvz
