#pragma once
// The main window's start tour as the user's record holds it: the record lies in the user's settings folder, which
// for a test is the entry's own (tests/support/run-test), fresh for each run, so the tour has not been taken there.
// A test whose main window must not meet the tour (it opens, modal, two seconds after the window became active)
// says so here. Header-only: the test links the main window's library.

#include <filesystem>

#include "mainwindow/KalvTourGuide.h"

namespace kvz::testing {

// The two start steps seen, as after a user took the tour once; or, Taken false, the record gone.
inline void StartTourTaken(bool Taken = true) {
  if (!Taken) {
    std::error_code ec;
    std::filesystem::remove(kvz::TourIniPath(), ec);
    return;
  }
  for (const char* step : {"Meniu_2026_10", "Tema_2026_10"}) kvz::MarkTourStepSeen(step);
}

}  // namespace kvz::testing
