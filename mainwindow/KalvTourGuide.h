#pragma once
// The guided tour: balloons pointing at controls of the main window, each shown once per user. A balloon is a
// modal borderless form with a rounded body, a tail aimed at its target, a soft shadow, a title, a text with
// bullets, a step counter and an OK button; a nearly invisible shield over the target's form keeps clicks away
// from it and flashes the balloon's border instead.

#include <memory>
#include <string>
#include <vector>

#include "pf/rtl/types.h"
#include "pf/ui/form.h"
#include "theme/KalvColor.h"

namespace pf::ui {
class Bitmap;
class Control;
class Timer;
}

namespace kvz {

class TKalvMainWnd;

struct TKalvTourStep {
  std::string Id;
  pf::ui::Control* Target = nullptr;
  std::string Title;
  std::string Text;  // "#" breaks the line, "#* " starts a bullet line
};

enum TTourBtn { tbNormal, tbHot, tbDown };

// Shows every applicable step not seen yet, one modal balloon after the other; true when one was shown.
bool RunTour(const std::vector<TKalvTourStep>& Steps);
// The two start steps of the main window: its menu button, then its theme selector.
void RunStartTour(TKalvMainWnd& Wnd);

// The per-user record of seen steps: $APPDATA/Kalvorbin/KalvTur.ini (empty without APPDATA).
std::string TourIniPath();
// KVZ_TUR = "1": every step shows at every start and nothing is recorded.
bool TourForced();
bool TourStepSeen(const std::string& Id);
void MarkTourStepSeen(const std::string& Id);

// "#* " becomes an indented bullet line, then every "#" a line break.
std::string FormatTourText(const std::string& Text);
// Darkens a bitmap around a rounded rectangle (signed-distance falloff over Blur pixels).
void ApplySoftShadow(pf::ui::Bitmap& Bmp, const pf::rtl::Rect& R, int Radius, int Blur, int Offset, int Strength);
bool StepTargetVisible(const pf::ui::Control* Target);

// Where a balloon of body height H goes for a target rectangle TR (screen) inside the work area WA.
struct TTourPlacement {
  bool Below = true;
  int Anchor = 0;           // y of the tail's tip on screen
  int BodyLeft = 0, BodyTop = 0;
  int SpaceAbove = 18, SpaceUnder = 14;
  pf::rtl::Rect FormBounds;  // left, top, right, bottom on screen
  int Xb = 0, Xt = 0;       // tail base centre and tip, relative to the body's left
};
constexpr int TourBodyWidth = 444;
TTourPlacement PlaceTourBalloon(const pf::rtl::Rect& TR, const pf::rtl::Rect& WA, int H);

class TKalvTourShield;

class TKalvTourForm : public pf::ui::Form {
public:
  explicit TKalvTourForm(pf::rtl::Component* AOwner);
  ~TKalvTourForm() override;
  std::string className() const override { return "TKalvTourForm"; }
  void Compose(pf::ui::Control* Target, const std::string& ATitle, const std::string& AText, int Nr, int Total);
  // A click on the shield: beep and flash the border three times.
  void ShieldClick();
  bool FlashOn() const { return FFlashOn; }
  int FlashLeft() const { return FFlashLeft; }
  pf::ui::Timer* FlashTimer() const { return FFlashTimer; }
  TKalvTourShield* Shield() const { return FShield; }
  const TTourPlacement& Placement() const { return FPlace; }
  const pf::rtl::Rect& BtnRect() const { return FBtnRect; }
  TTourBtn BtnState() const { return FBtnState; }

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;
  void keyDown(int& key, pf::ui::ShiftState shift) override;
  void doShow() override;
  void doHide() override;

private:
  void PaintBalloon(pf::ui::Bitmap& Out, int B, TColor C);
  void SetBtnState(TTourBtn s);
  void FreeShield();
  std::unique_ptr<pf::ui::Bitmap> FBack, FBase, FFlash;
  std::unique_ptr<pf::ui::Bitmap> FBtn[3];
  pf::rtl::Rect FBtnRect;
  TTourBtn FBtnState = tbNormal;
  pf::ui::Form* FOwnerForm = nullptr;
  TKalvTourShield* FShield = nullptr;
  pf::ui::Timer* FFlashTimer = nullptr;
  bool FFlashOn = false;
  int FFlashLeft = 0;
  TTourPlacement FPlace;
  int FH = 0, FHt = 0, FHx = 0, FBtnW = 110;
  std::string FTitle, FText, FCounter, FCaption;
  TColor FBackColor = 0xFFFFFF, FTextColor = 0, FCounterColor = 0, FFaceColor = 0;
};

class TKalvTourShield : public pf::ui::Form {
public:
  explicit TKalvTourShield(pf::rtl::Component* AOwner);
  ~TKalvTourShield() override;
  std::string className() const override { return "TKalvTourShield"; }
  pf::ui::NotifyEvent OnShieldClick;
  // Shows the shield over Bounds. Without a compositor a nearly transparent window is drawn opaque (black): the
  // shield then shows what the screen held there instead.
  void ShowOver(const pf::rtl::Rect& Bounds);
  bool ShowsBackdrop() const { return FBackdrop != nullptr; }

protected:
  void createParams(pf::ui::CreateParams& params) override;
  void wndProc(pf::ui::Message& m) override;
  void paint() override;

private:
  std::unique_ptr<pf::ui::Bitmap> FBackdrop;
};

}  // namespace kvz
