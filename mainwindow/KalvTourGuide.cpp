#include "mainwindow/KalvTourGuide.h"

#include "mainwindow/KalvWindows.h"

namespace kvz {

void RunStartTour(TKalvMainWnd&) {}

}  // namespace kvz
