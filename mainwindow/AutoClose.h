#pragma once
// The idle auto-close screen: after a spell of idleness the main window is covered by a modal screen that shows
// the window's own picture cut into 11 x 11 sliding tiles over a red banner; any user action closes it, and an
// armed automatic stop marks the program as expired at the stop time.

#include <array>
#include <functional>
#include <string>

#include "pf/rtl/datetime.h"
#include "pf/rtl/types.h"

namespace kvz {

class TKalvMainWnd;

// Time of the user's last keyboard or mouse action (stamped by the input writer below).
extern pf::rtl::DateTime g_LastAction;
// 1 once the automatic stop expired the program.
extern int g_ExpireKind;

// Values of the unit.
extern int AutoCloseStopMinutes;   // minutes that end in an automatic stop; 0 = none
extern int AutoCloseWarnMinutes;   // idle minutes before the screen opens
extern bool AutoCloseShowing;      // the screen is up
extern std::string AutoCloseBanner;

// The clock and the random source of the unit, replaceable in tests (random(n) gives 0 .. n-1).
std::function<pf::rtl::DateTime()>& AutoCloseClock();
std::function<int(int)>& AutoCloseRandom();
// Shows the screen over the main window and returns when it closed; replaceable in tests.
std::function<void(TKalvMainWnd& Wnd)>& AutoCloseScreenRunner();

// Whole seconds between Last and Now, however long the idleness lasted.
long long IdleSeconds(pf::rtl::DateTime Now, pf::rtl::DateTime Last);
// The idle limit in seconds for the current warning minutes (10 seconds when it is 1 minute).
int AutoCloseLimitSeconds();

// Opens the screen modally when the idle limit is passed.
void CheckAutoClose(TKalvMainWnd& Wnd);

// Stamps g_LastAction on every key the application sees (installed once; idempotent).
void InstallLastActionWriter();

// The sliding-tile engine of the screen: an 11 x 11 grid, one empty cell, the moving tile one pixel per tick.
class TAutoCloseTiles {
public:
  static constexpr int N = 11;
  TAutoCloseTiles(int wX, int hX);
  // One tick: picks the next direction (random), advances the move under way or completes it.
  void Tick(const std::function<int(int)>& Random);
  // The tile in cell (i, j): its number (column * 11 + row of its first cell), -1 for the empty cell.
  int TileAt(int i, int j) const { return FId[i][j]; }
  // Top-left pixel of tile Id.
  pf::rtl::Point TilePos(int Id) const { return FPos[Id]; }
  int iC = 4, jC = 4, di = -1, dj = 0, Directie = 0, Start = 1;
  int wX, hX;

private:
  std::array<std::array<int, N>, N> FId{};
  std::array<pf::rtl::Point, N * N> FPos{};
};

}  // namespace kvz
