/*
 * Covers the main window with a modal tile animation after a spell without input. The hooks from
 * InstallLastActionWriter stamp g_LastAction, and CheckAutoClose compares it with the clock and
 * runs the screen once the limit is passed. While the screen is up its timer moves the tiles and
 * closes it on newer input or at the stop time, when it also sets the closing flags. The minute
 * settings are globals that both the check and the screen may rewrite.
 */
#include "mainwindow/AutoClose.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "forms/KalvForms.h"
#include "mainwindow/KalvWindows.h"
#include "pf/rtl/format.h"
#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"

namespace kvz {

namespace ui = pf::ui;
using pf::rtl::DateTime;
using pf::rtl::Point;

// Starts at program launch, so idleness is measured from there until the first input.
DateTime g_LastAction = pf::rtl::now();
int g_ExpireKind = 0;
int AutoCloseStopMinutes = 0;
int AutoCloseWarnMinutes = 5;
bool AutoCloseShowing = false;
std::string AutoCloseBanner = "KVZ... Apasa o tasta...  Click mouse...  ";

namespace {
// Times are counted in days, so a second is this fraction of one.
constexpr double kSecond = 1.0 / 86400.0;
}

// Returns a reference to one shared function, so assigning to it replaces the clock for every
// caller.
std::function<DateTime()>& AutoCloseClock() {
  static std::function<DateTime()> clock = [] { return pf::rtl::now(); };
  return clock;
}

std::function<int(int)>& AutoCloseRandom() {
  static std::function<int(int)> rnd = [](int n) {
    // Seeded once, on first use. The range ends at n - 1, so n must be at least 1.
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, n - 1)(gen);
  };
  return rnd;
}

// The small addition makes up for rounding: ten seconds held as 9.9999999 still count as 10, not
// 9.
long long IdleSeconds(DateTime Now, DateTime Last) {
  // The whole difference counts: a day and five seconds of idleness is not five seconds.
  return static_cast<long long>(std::floor((Now - Last) * 86400.0 + 1e-6));
}

// Five minutes give 300 seconds.
int AutoCloseLimitSeconds() { return AutoCloseWarnMinutes == 1 ? 10 : AutoCloseWarnMinutes * 60; }

// ---- tiles --------------------------------------------------------------------------------------------------------

TAutoCloseTiles::TAutoCloseTiles(int wX_, int hX_) : wX(wX_), hX(hX_) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      // The first index is the column: cell (2, 3) holds tile 25. The centre of the grid is not
      // the gap; it starts at cell (4, 4), so number 48 has no tile.
      FId[i][j] = (i == iC && j == jC) ? -1 : i * N + j;
      FPos[i * N + j] = {i * wX, j * hX};
    }
}

// A direction is drawn on every tick and may not be the opposite of the last one (0 against 2, 1
// against 3). Only the draw on the tick that completes a move decides the next move.
void TAutoCloseTiles::Tick(const std::function<int(int)>& Random) {
  int pick = Random(4000) % 4;
  while (pick == (Directie + 2) % 4) pick = Random(4000) % 4;
  Directie = pick;
  // The tile slides one pixel per tick toward the empty cell. At a width of 80 that takes 80
  // ticks, and the next one completes the move.
  if ((di != 0 && Start <= wX) || (dj != 0 && Start <= hX)) {
    ++Start;
    const int id = FId[iC + di][jC + dj];
    if (id >= 0) {
      FPos[id].x -= di;
      FPos[id].y -= dj;
    }
    return;
  }
  // The tile takes over the empty cell and the gap moves to where the tile came from.
  FId[iC][jC] = FId[iC + di][jC + dj];
  FId[iC + di][jC + dj] = -1;
  iC += di;
  jC += dj;
  di = dj = 0;
  switch (Directie) {
    // At the border the direction is turned round, so the neighbour used next stays within cells 0
    // to 10.
    case 0: di = iC <= 0 ? 1 : -1; break;
    case 1: dj = jC <= 0 ? 1 : -1; break;
    case 2: di = iC > 9 ? -1 : 1; break;
    default: dj = jC > 9 ? -1 : 1; break;
  }
  Start = 1;
}

// ---- the screen -------------------------------------------------------------------------------------------------------

namespace {

// The modal screen itself. It decides in its timer when to close, and its labels, images and timer
// are created with the form as owner.
class TAutoCloseFrm : public TKalvTitleForm {
public:
  TAutoCloseFrm(TKalvMainWnd& Owner)
      : TKalvTitleForm(&Owner), FTiles(std::max(1, Owner.width() / 11), std::max(1, Owner.height() / 11)) {
    setBorderStyle(ui::bsNone);
    setColor(0x000000);
    setCaption("AutoCloseFrm");
    setKeyPreview(true);
    const int wX = FTiles.wX, hX = FTiles.hX;
    setBounds(Owner.left(), Owner.top(), 11 * wX, 11 * hX);
    const DateTime now = AutoCloseClock()();
    // The screen's own start: activity stamped after it closes the screen.
    FStarted = now + 1 * kSecond + 0.00001;
    // A warning time of 1 always comes with an automatic stop.
    if (AutoCloseWarnMinutes == 1) AutoCloseStopMinutes = 2;
    FAutomat = AutoCloseStopMinutes > 0;
    std::string stop;
    if (FAutomat) {
      AutoCloseWarnMinutes = std::min(AutoCloseWarnMinutes, AutoCloseStopMinutes);
      const DateTime whole(std::floor(FStarted.value * 86400.0) / 86400.0);
      // The idle minutes already spent are taken off: warning 1 and stop 2 put the stop one minute
      // after the start, cut to a whole second.
      FStop = whole + (AutoCloseStopMinutes - AutoCloseWarnMinutes) / 1440.0;
      stop = " Stop la " + pf::rtl::dateTimeToStr(FStop);
    }
    std::string caption = std::string(11, ' ');
    for (int k = 0; k < 5; ++k) caption += AutoCloseBanner + stop;
    for (int i = 0; i < 9; ++i) {
      // The labels are created before the tile images and lie beneath them, so the text shows
      // where the gap is.
      auto* l = new ui::Label(this);
      l->setParent(this);
      l->font().setName("Segoe UI");
      l->font().setStyle(ui::fsBold);
      l->font().setHeight(-13);
      l->font().setColor(0x0000FF);
      l->setCaption(caption);
      l->setTop(hX * i + hX / 2);
      l->setLeft(0);
      FLabels.push_back(l);
    }
    ui::Bitmap back;
    // The picture is taken before this form is shown, so it holds the main window and not the
    // screen itself.
    ui::screen().grab({Owner.left(), Owner.top(), Owner.left() + 11 * wX, Owner.top() + 11 * hX}, back);
    // Indexed by tile number; the slot without a tile stays null, and Tick skips it.
    FTileImages.assign(11 * 11, nullptr);
    for (int i = 0; i < 11; ++i)
      for (int j = 0; j < 11; ++j) {
        const int id = FTiles.TileAt(i, j);
        if (id < 0) continue;
        auto* img = new ui::Image(this);
        img->setParent(this);
        img->setBounds(i * wX, j * hX, wX, hX);
        auto& bmp = img->picture().bitmap();
        bmp.setSize(wX, hX);
        auto& c = bmp.canvas();
        // If nothing was grabbed, the tiles keep only their border lines.
        if (back.width() > 0) c.copyRect({0, 0, wX, hX}, back.canvas(), {i * wX, j * hX, (i + 1) * wX, (j + 1) * hX});
        c.pen().setColor(0x000000);
        c.moveTo(0, hX);
        c.lineTo(0, 0);
        c.lineTo(wX, 0);
        // The images cover the form, so they need the handler as well as the form.
        img->onDblClick = [this](pf::rtl::Component*) { close(); };
        FTileImages[id] = img;
      }
    onDblClick = [this](pf::rtl::Component*) { close(); };
    FTimer = new ui::Timer(this);
    FTimer->setInterval(1);
    // The timer waits for onShow, so no tick comes before the screen is visible.
    FTimer->setEnabled(false);
    FTimer->onTimer = [this](pf::rtl::Component*) { Tick(); };
    onShow = [this](pf::rtl::Component*) { FTimer->setEnabled(true); };
    onClose = [this](pf::rtl::Component*, ui::CloseAction&) { FTimer->setEnabled(false); };
  }

  void Tick() {
    if (FSkip) return;
    const DateTime now = AutoCloseClock()();
    // Input is tested before the stop time, so an action that arrives in time wins over the
    // automatic stop.
    if (g_LastAction > FStarted) {
      // The long interval keeps further ticks away while the form closes.
      FTimer->setInterval(100000);
      setModalResult(ui::mrOk);
      close();
      return;
    }
    if (FAutomat && now > FStop) {
      // The flags are set before closing, so they are in place when showModal returns.
      g_AppClosing = true;
      g_AutoCloseFlag2 = true;
      g_AutoCloseTime = now;
      g_ExpireKind = 1;
      FTimer->setInterval(100000);
      g_AutoCloseFlag3 = true;
      setModalResult(ui::mrOk);
      close();
      return;
    }
    // A minimized main window pauses only the animation; the two tests above still run.
    if (auto* m = ui::application().mainForm(); m && m->windowState() == ui::wsMinimized) return;
    // Guards against a nested tick while the images are being moved.
    FSkip = true;
    FTiles.Tick(AutoCloseRandom());
    for (int id = 0; id < 121; ++id)
      if (FTileImages[id]) {
        const Point p = FTiles.TilePos(id);
        // Only an image whose position changed is touched, at most one per tick.
        if (FTileImages[id]->left() != p.x || FTileImages[id]->top() != p.y) FTileImages[id]->setBounds(p.x, p.y, FTiles.wX, FTiles.hX);
      }
    FSkip = false;
  }

private:
  TAutoCloseTiles FTiles;
  std::vector<ui::Label*> FLabels;
  std::vector<ui::Image*> FTileImages;
  ui::Timer* FTimer = nullptr;
  DateTime FStarted, FStop;
  bool FAutomat = false;
  bool FSkip = false;
};

}  // namespace

std::function<void(TKalvMainWnd& Wnd)>& AutoCloseScreenRunner() {
  static std::function<void(TKalvMainWnd&)> run = [](TKalvMainWnd& w) {
    // The form is destroyed when showModal returns or throws.
    std::unique_ptr<TAutoCloseFrm> f(new TAutoCloseFrm(w));
    f->showModal();
  };
  return run;
}

void CheckAutoClose(TKalvMainWnd& Wnd) {
  if (g_NoAutoClose || AutoCloseShowing || g_TestMode) return;
  if (ExeDirFileExists("AutoShutDown.dat", false)) AutoCloseWarnMinutes = 1;
  if (AutoCloseStopMinutes + AutoCloseWarnMinutes == 0) return;
  // With stop 10 and warning 5 the warning becomes 11, a limit of 660 seconds.
  if (AutoCloseWarnMinutes < AutoCloseStopMinutes) AutoCloseWarnMinutes = AutoCloseStopMinutes + 1;
  // The limit must be exceeded; reaching it exactly does not open the screen.
  if (IdleSeconds(AutoCloseClock()(), g_LastAction) <= AutoCloseLimitSeconds()) return;
  AutoCloseShowing = true;
  // Clears the flag even if the screen throws; while set, it keeps a check made during the modal
  // loop from opening a second screen.
  struct Reset {
    ~Reset() { AutoCloseShowing = false; }
  } reset;
  AutoCloseScreenRunner()(Wnd);
}

void InstallLastActionWriter() {
  static bool installed = false;
  // A call made before the application exists leaves the flag unset, so a later call can still
  // install the hooks.
  if (installed || !ui::Application::exists()) return;
  installed = true;
  // The stamp uses the same replaceable clock as the idle check, and it is also what makes an open
  // screen close.
  ui::application().addKeyHook([](int&, ui::ShiftState, bool) {
    g_LastAction = AutoCloseClock()();
    return false;
  });
  // Working with the mouse only is activity too.
  ui::application().addMouseHook([] { g_LastAction = AutoCloseClock()(); });
}

}  // namespace kvz
