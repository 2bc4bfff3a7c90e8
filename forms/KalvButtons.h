#pragma once
// The framework's owner-drawn buttons: the kinds table, the colour rules and face painters every button shares,
// the plain button, the toolbars, the nice button with its touch and glass descendants and the nice speed button.
// Buttons write their script line for the test recorder through RecorderAddLine.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pf/ui/application.h"
#include "pf/ui/extctrls.h"
#include "pf/ui/form.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "forms/KalvPanels.h"
#include "pf/ui/stdctrls.h"
#include "services/KalvCtrl32Global.h"
#include "theme/KalvColor.h"
#include "theme/KalvModernDraw.h"

namespace kvz {

using pf::ui::ModalResult;

// ---------------------------------------------------------------------------------------------------------------------
// Kinds table and face styles

struct TKalvBtnInfo {
  std::string Caption;
  pf::ui::ModalResult ModalResult = 0;
  int Width = 0;
  std::string Name;
};

constexpr int BtnKindInfoLast = 107;
// Defaults of the first 108 kinds (caption, modal result, width of a plain button, script name).
extern std::array<TKalvBtnInfo, BtnKindInfoLast + 1> BtnKindInfo;
// Whether a kind has a row in BtnKindInfo.
inline bool HasKindRow(TKalvButtonKind k) { return int(k) <= BtnKindInfoLast; }
// Rewrites the eleven dialog captions of the table from the control library's text module (current language).
void LoadKindCaptionsFromTexts();

extern const std::array<std::string, 7> ButtonStyleNames;
// -1: the BTN_STYLE design token decides; 0..6 a face style.
extern int g_ButtonStyle;

// ---------------------------------------------------------------------------------------------------------------------
// Colour rules

double SrgbToLinear(int v);
double RelativeLuminance(TColor c);
double ContrastRatio(TColor a, TColor b);
TColor ContrastCaptionColor(TColor text, TColor face);
TColor ThemeFaceColor(TColor c);
TColor DarkDisabledTextColor(TColor face, TColor def);
TColor FaceTextColor(TColor face, bool dimmed);
// The colour behind a control on its parent (panel colour, form colour under the control, ...).
TColor BackdropColor(const pf::ui::Control* button, TColor def);
TColor FormBackdropColor(const pf::ui::Control* button);
TColor AverageCentreColor(const pf::ui::Bitmap& bmp);
TColor MixColorsPct(TColor a, TColor b, int p);

// Drops the cached faces of every button in a control tree.
void ResetButtonFaces(pf::ui::Control* container);
void ApplyPanelColors(pf::ui::WinControl* panel, TColor panelColor, TColor buttonColor, TColor fontColor,
                      TColor selFontColor, int badge);

// ---------------------------------------------------------------------------------------------------------------------
// Face cache (nine slices per kind)

void BuildFaceSlices(TKalvButtonKind kind, const pf::ui::Picture* picture, int corner);
void DrawFaceSlices(pf::ui::Canvas& canvas, int width, int height, TKalvButtonKind kind, TColor backColor);
bool FaceSlicesBuilt(TKalvButtonKind kind);

// ---------------------------------------------------------------------------------------------------------------------
// Face painters

void SmoothRoundRect(pf::ui::Canvas& canvas, const Rect& r, TColor fill, TColor back, int radius, bool allCorners,
                     int inset);
// mark: 0 none, 1 tick, 2 dash, 3 dot; circular: a radio circle instead of a rounded square.
void SmoothCheckMark(pf::ui::Canvas& canvas, const Rect& r, TColor fill, TColor edge, TColor back, int radius, int mark,
                     TColor markColor, bool circular);

int AccentOfKind(TKalvButtonKind kind, ModalResult mr);
void FaceAndStyle(int accent, TColor back, TColor& face, int& style);
int ButtonStateOf(bool down, bool hot, bool disabled);
TColor HoverFaceColor(TColor face);
TColor StateFaceColor(int accent, TColor back, int state);
int ButtonCornerRadius(int style, int w, int h);
void PaintStyledButtonFace(pf::ui::Canvas& canvas, const Rect& r, TColor face, TColor back, bool down, int radiusCode,
                           bool hot, bool disabled, bool focused, bool keepFace);
void PaintSimpleFace(pf::ui::Canvas& canvas, const Rect& r, int style, TColor back, TColor face, TColor edge,
                     bool withEdge);
void StrokeButtonFrame(pf::ui::Canvas& canvas, const Rect& r, int style, TColor back, TColor color, int widthPx);
void PaintFocusRing(pf::ui::Canvas& canvas, const Rect& r, int style, TColor back);
TColor PaintAccentFace(pf::ui::Canvas& canvas, const Rect& r, int accent, TColor back, bool down, bool hot,
                       bool disabled, bool focused);
TColor SoftFaceColor(int accent, TColor back, bool down, bool hot, bool disabled);
TColor PaintSoftFace(pf::ui::Canvas& canvas, const Rect& r, int accent, TColor back, bool down, bool hot,
                     bool disabled);
void PaintSmallNavFace(pf::ui::Canvas& canvas, const Rect& r, TKalvButtonKind kind, TColor face, bool down, bool hot,
                       bool disabled);
void DrawButtonCaption(pf::ui::Control* control, pf::ui::Canvas& canvas, const std::string& text, const Rect& r,
                       unsigned format, TColor accelColor, bool focused);

// ---------------------------------------------------------------------------------------------------------------------
// Glyph routines

bool IsFlatPictureKind(TKalvButtonKind k);
bool IsLoginFieldKind(TKalvButtonKind k);
int GlyphFramesOfKind(TKalvButtonKind k);
// Frames side by side in a picture: the wanted count for a strip, 1 for a single square picture.
int GraphicFrames(const pf::ui::Graphic* g, int wanted);
// A picture of the picture library by name (library form first, then the store), or null.
const pf::ui::Picture* LibraryPicture(const std::string& name);
const pf::ui::Graphic* KindGlyphGraphic(TKalvButtonKind k, bool modern);
const pf::ui::Graphic* GlyphForBack(TKalvButtonKind k, const pf::ui::Graphic* g, TColor back);
void DrawGraphicPart(pf::ui::Canvas& canvas, const Rect& dest, const Rect& source, const pf::ui::Graphic& g);
void PaintParentBackground(pf::ui::Control* button, pf::ui::Canvas& canvas, TColor color);

// ---------------------------------------------------------------------------------------------------------------------
// Translation mode

// Opens the translation of a right-pressed control (installed by the form family).
extern std::function<void(pf::rtl::Component*)> g_TranslateControl;
// In translation mode a right press opens the control's translation instead of the normal press: true when it did.
bool TranslationPress(pf::rtl::Component* c, pf::ui::MouseButton b);

// ---------------------------------------------------------------------------------------------------------------------
// Recorder lines

// The text without "&" and "#".
std::string RecorderLabel(const std::string& s);
// Appends "  ExecuteForm(<form path>,'<Name>', '<value>', '<text>');" to the recorder's lines while recording.
// Both fields are quote-escaped here. Returns whether a line was written.
bool RecorderAddLine(const pf::ui::Control* c, const std::string& value, const std::string& text);
// RecorderFormName and RecorderObjectLine are the services' (KalvCtrl32Global).

// ---------------------------------------------------------------------------------------------------------------------
// Buttons

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

class TKalvBtnToolbar;

// The plain framework button: the platform button's behaviour with a drawn face, glyph and caption.
class TKalvButton : public pf::ui::Button, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvButton(pf::rtl::Component* owner, TKalvButtonKind kind = mkCustom);
  ~TKalvButton() override;
  std::string className() const override { return "TKalvButton"; }

  TKalvButtonKind Kind() const { return FKind; }
  void SetKind(TKalvButtonKind v);
  TColor Color() const { return color(); }
  void SetColor(TColor v);
  ModalResult GetModalResult() const { return modalResult(); }
  void SetModalResult(ModalResult r);
  bool LightButton() const { return FLightButton; }
  void SetLightButton(bool v) { FLightButton = v; invalidate(); }
  bool CaptionVisible() const { return FCaption; }
  void SetCaptionVisible(bool v);
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  int Margin() const { return FMargin; }
  void SetMargin(int v) { FMargin = v; invalidate(); }
  int Spacing() const { return FSpacing; }
  void SetSpacing(int v) { FSpacing = v; invalidate(); }
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int v) { if (v) FNumGlyphs = v; invalidate(); }
  TButtonLayout ButtonLayout() const { return FButtonLayout; }
  void SetButtonLayout(TButtonLayout v) { FButtonLayout = v; invalidate(); }
  pf::ui::Bitmap& Glyph() { return *FGlyph; }
  bool DrawFace() const { return FDrawFace; }

  // Script line of a click.
  virtual void AddWiz();
  void click() override;
  void setParent(pf::ui::WinControl* p) override;

  // Glyph and caption placement of the button face (exposed for layout checks).
  struct Layout {
    Point glyph;
    Rect text;
  };
  Layout CalcButtonLayout(pf::ui::Canvas& canvas, const Rect& client, const std::string& caption, int glyphW,
                          int glyphH) const;

  bool IsColorButton = true;
  TColor FDisableColor = -1;
  TColor OldColor = 0;
  bool VoodooButton = false;
  bool FaraAddWiz = false;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_MButt";
  bool ForcedDown = false;
  bool UseBorderColor = false;
  TColor UsedBorderColor = 0;
  int Delta = 0;
  TButtonStyle Style = bsAutoDetect;

protected:
  void wndProc(pf::ui::Message& m) override;
  void drawItem(pf::ui::Canvas& canvas, const Rect& r, const pf::ui::ButtonDrawState& state) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void SetDrawFace(bool v);
  void DrawGlyphAndCaption(pf::ui::Canvas& canvas, const Rect& r, const std::string& caption, int glyphState);

private:
  bool MRAssigned = false;
  bool FLightButton = true;
  bool FDrawFace = false;
  TKalvButtonKind FKind = mkCustom;
  int FSpacing = 0, FMargin = -1, FNumGlyphs = 3;
  TButtonLayout FButtonLayout = blGlyphLeft;
  bool FCaption = true;
  bool FIsBold = false;
  std::unique_ptr<pf::ui::Bitmap> FGlyph;
};

// The panel framework buttons sit on; told which kind of button was clicked.
class TKalvToolbar : public pf::ui::Panel {
public:
  explicit TKalvToolbar(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvToolbar"; }
  // Called by a framework button on the bar after its click, with its kind.
  virtual void ClickMe(TKalvButtonKind kind);
  void setEnabled(bool v) override;

protected:
  void wndProc(pf::ui::Message& m) override;
};

// A toolbar with one slot per button kind.
class TKalvBtnToolbar : public TKalvToolbar {
public:
  explicit TKalvBtnToolbar(pf::rtl::Component* owner);
  ~TKalvBtnToolbar() override;
  std::string className() const override { return "TKalvBtnToolbar"; }

  bool ButtonEnabled(TKalvButtonKind k) const;
  void SetButtonEnabled(TKalvButtonKind k, bool v);
  bool ButtonVisible(TKalvButtonKind k) const;
  void SetButtonVisible(TKalvButtonKind k, bool v);
  bool ButtonIsCancel(TKalvButtonKind k) const;
  void SetButtonIsCancel(TKalvButtonKind k, bool v);
  pf::ui::Button* ButtonOf(TKalvButtonKind k) const { return FButtons[std::size_t(k)]; }
  void SetChildAt(pf::ui::Button* childBtn, TKalvButtonKind k);
  // Empties every slot that holds the button (a freed button never stays behind in a slot).
  void ForgetButton(const pf::ui::Button* b);
  void ExportButtons(TKalvButtonList& list) const;

protected:
  void notification(pf::rtl::Component* c, pf::rtl::Operation op) override;
  std::array<pf::ui::Button*, KalvButtonKindCount> FButtons{};
};

class TKalvNiceButton;
// The nice button that is lighted now, or null.
extern TKalvNiceButton* g_LightedButton;

// The owner-drawn push button family: kind, lighting, forced pressed look, guarded click.
class TKalvNiceButton : public pf::ui::Button, public TKalvDesignMarks {
public:
  void SetSelectat(bool v) { DesignSelect(this, v); }
  void SetInvisible(bool v) { DesignInvisible(this, v); }
  explicit TKalvNiceButton(pf::rtl::Component* owner);
  TKalvNiceButton(pf::rtl::Component* owner, TKalvButtonKind kind);
  ~TKalvNiceButton() override;
  std::string className() const override { return "TKalvNiceButton"; }

  TKalvButtonKind Kind() const { return FKind; }
  void SetKind(TKalvButtonKind v);
  ModalResult GetModalResult() const { return modalResult(); }
  void SetModalResult(ModalResult r);
  const std::string& Caption() const { return caption(); }
  void SetCaption(const std::string& s);
  const std::string& CaptionNoShortcut() const { return FCaptionNoShortcut; }
  bool Lighted() const { return FDrawFace; }
  void SetLighted(bool v);
  bool ForcedDown() const { return FForcedDown; }
  void SetForcedDown(bool v);
  bool CaptionVisible() const { return FCaptionV; }
  void SetCaptionVisible(bool v);
  bool IsBold() const { return FIsBold; }
  void SetIsBold(bool v);
  bool LightButton() const { return FLightButton; }
  void SetLightButton(bool v) { FLightButton = v; }
  bool UseCache() const { return FUseCache; }
  void SetUseCache(bool v) { FUseCache = v; }
  void EnableCache(int cornerSize);
  pf::ui::Bitmap& Glyph() { return *FGlyph; }
  pf::ui::Picture& Glyph_Pict() { return FPict; }
  pf::ui::Picture& Glyph_BtnFace() { return FButtonFace; }
  void Glyph_Changed();
  bool Glyph_UseColor() const { return FUseColor; }
  void SetGlyph_UseColor(bool v);
  TColor Glyph_MaskColor() const { return fMaskColor; }
  void SetGlyph_MaskColor(TColor c);
  bool Glyph_Corner() const { return fCorner; }
  void SetGlyph_Corner(bool v);
  void SetColor(TColor c) { setColor(c); FaceStatus = 0; invalidate(); }

  void SkipAutoDisableParent() { ParentForm = nullptr; }
  void SetAutoDisableParent();
  virtual bool IsOverFace(Point screenPoint) const;
  virtual void AddWiz();
  void click() override;
  void setParent(pf::ui::WinControl* p) override;
  void setBounds(int l, int t, int w, int h) override;
  // Whether a click is running now (a handler that clicks again is ignored).
  bool ClickInProcess() const { return FClickInProcess; }
  // The form disabled while a click runs (null: none).
  pf::ui::Form* AutoDisabledForm() const { return ParentForm; }

  bool IsColorButton = false;
  TColor FDisableColor = -1;
  TColor ForcedColor = 0;
  TColor OldColor = 0, OldMaskColor = 0;
  TColor BackColor = 1;
  bool VoodooButton = false;
  TColor LightColor = 0, LightColor1 = 0, LightColor2 = 0, LightColor3 = 0, LightColor4 = 0;
  bool FaraAddWiz = false;
  int FaceStatus = 0;
  // The action number of a designed button (the lookup and the data-aware buttons run it on a click).
  int ImageIndex = -1;
  bool VisibleInForm = true, HiddenByUser = false, CustomAdded = false;
  pf::rtl::Component* Original = nullptr;
  std::string Prefix = "KVZ_NButt";
  // Counts full paints (tests read it to see that cached faces are reused).
  int FaceBuilds = 0;

protected:
  void wndProc(pf::ui::Message& m) override;
  void drawItem(pf::ui::Canvas& canvas, const Rect& r, const pf::ui::ButtonDrawState& state) override;
  void mouseDown(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  void mouseMove(pf::ui::ShiftState s, int x, int y) override;
  void mouseUp(pf::ui::MouseButton b, pf::ui::ShiftState s, int x, int y) override;
  virtual void DrawButton(pf::ui::Canvas& canvas, bool down);
  void EnterFace();
  void LeaveFace();
  bool IsDown(const pf::ui::ButtonDrawState& s) const { return FForcedDown || s.selected; }

  int GlyphWidth = 0, GlyphHeight = 0;
  bool SkipOverButton = false;
  bool FMouseDown = false;
  bool FDrawFace = false;
  bool FForcedDown = false;
  bool FUseColor = false;
  TColor fMaskColor = 0;
  bool fCorner = false;
  int fCornerPoints = 0, MaskLeft = 0, MaskRight = 0, MaskTop = 0, MaskBott = 0;
  std::string FCaptionNoShortcut;
  std::unique_ptr<pf::ui::Bitmap> FGlyph, FGlifa;
  pf::ui::Picture FPict, FButtonFace;

private:
  void CommonInit();
  void ReleaseTick();
  bool FLightButton = true;
  bool FCaptionV = true;
  bool MRAssigned = false, CpAssigned = false;
  TKalvButtonKind FKind = mkCustom;
  bool FClickInProcess = false;
  bool FUseCache = true;
  int FCornerSizeCache = 8;
  bool FIsBold = false;
  pf::ui::Form* ParentForm = nullptr;
  pf::ui::Timer* FTimer = nullptr;
};

// The large button of dialogs and touch screens: whole-area face, glyph and badge, multi-line caption.
class TKalvTouchButton : public TKalvNiceButton {
public:
  explicit TKalvTouchButton(pf::rtl::Component* owner);
  TKalvTouchButton(pf::rtl::Component* owner, TKalvButtonKind kind);
  std::string className() const override { return "TKalvTouchButton"; }

  int TipBulina() const { return FBulina; }
  void SetTipBulina(int v) { if (v != FBulina) { FBulina = v; invalidate(); } }
  bool Centered() const { return FCentered; }
  void SetCentered(bool v) { if (v != FCentered) { FCentered = v; invalidate(); } }
  bool CaptionOver() const { return FCaptionOver; }
  void SetCaptionOver(bool v) { if (v != FCaptionOver) { FCaptionOver = v; invalidate(); } }
  int NumGlyphs() const { return FNumGlyphs; }
  void SetNumGlyphs(int v) { if (v != FNumGlyphs) { FNumGlyphs = v; invalidate(); } }
  TButtonLayout ButtonLayout() const { return FButtonLayout; }
  void SetButtonLayout(TButtonLayout v) { if (v != FButtonLayout) { FButtonLayout = v; invalidate(); } }
  int Margin() const { return FMargin; }
  void SetMargin(int v) { if (v != FMargin) { FMargin = v; invalidate(); } }
  int Spacing() const { return FSpacing; }
  void SetSpacing(int v) { if (v != FSpacing) { FSpacing = v; invalidate(); } }
  bool UseBorderColor() const { return FUseBorderColor; }
  void SetUseBorderColor(bool v) { if (v != FUseBorderColor) { FUseBorderColor = v; BackColor = 1; invalidate(); } }
  TColor UsedBorderColor() const { return FUsedBorderColor; }
  void SetUsedBorderColor(TColor c) { if (c != FUsedBorderColor) { FUsedBorderColor = c; invalidate(); } }
  bool IsOverFace(Point screenPoint) const override;

  // Positions of the content box (glyph/badge) and of the caption box for a paint of W x H.
  struct Placement {
    int GX = 0, GY = 0, TX = 0, TY = 0;
  };
  Placement Place(int W, int H, int CW, int CH, int TW, int TH, bool emptyCustomGlyph) const;

  TColor SelFontColor = 0;
  int CodUnic = 0;
  bool FlatChevron = false;
  TColor FlatBack = clNone, FlatInk = clNone;

protected:
  // Only the nice button's construction runs: for descendants whose own initial values replace the touch button's.
  struct NiceButtonOnly {};
  TKalvTouchButton(pf::rtl::Component* owner, NiceButtonOnly) : TKalvNiceButton(owner) {}
  void DrawButton(pf::ui::Canvas& canvas, bool down) override;
  void DrawCaption(pf::ui::Canvas& canvas, const std::string& text, Rect tr, unsigned fmt, bool down);
  void DrawDropMarker(pf::ui::Canvas& canvas, const Rect& tr, bool down, bool rightLines);
  // Caption text with "#" as line break and its measured size.
  std::string DisplayText(unsigned& fmt) const;
  pf::rtl::Size MeasureText(pf::ui::Canvas& canvas, const std::string& text, unsigned fmt) const;

  int FBulina = 0;
  bool FCentered = false, FCaptionOver = false;
  int FNumGlyphs = 0;
  TButtonLayout FButtonLayout = blGlyphLeft;
  int FSpacing = -1, FMargin = -1;
  bool FUseBorderColor = false;
  TColor FUsedBorderColor = clWhite;

private:
  void TouchInit();
};

// The button with a picture face: its four state faces are built once and cached side by side.
class TKalvGlassButton : public TKalvTouchButton {
public:
  explicit TKalvGlassButton(pf::rtl::Component* owner);
  TKalvGlassButton(pf::rtl::Component* owner, TKalvButtonKind kind);
  std::string className() const override { return "TKalvGlassButton"; }
  void ChangeBulina(int v) { FBulina = v; }
  void setParent(pf::ui::WinControl* p) override;

  TColor FaceColor = 0;
  bool IsNavBtn = false;
  bool ForceRedraw = false;
  bool IsNavSmall = false;
  bool PlateKnown() const { return FPlateKnown; }
  TColor PlateColor() const { return FPlateColor; }

protected:
  // Without the touch button's initial values (the lookup button).
  TKalvGlassButton(pf::rtl::Component* owner, NiceButtonOnly);
  void wndProc(pf::ui::Message& m) override;
  void DrawButton(pf::ui::Canvas& canvas, bool down) override;

private:
  void BuildStateFace(pf::ui::Canvas& c, int W, int H, int state, int accent, int GX, int GY);
  TColor FModBack = clNone;
  TColor FPlateColor = 0;
  bool FPlateKnown = false;
};

// A window-less speed button with a framework face cached per state in one strip.
class TKalvNiceSpeedButton : public pf::ui::GraphicControl {
public:
  explicit TKalvNiceSpeedButton(pf::rtl::Component* owner);
  std::string className() const override { return "TKalvNiceSpeedButton"; }
  TKalvButtonKind Kind() const { return FKind; }
  void SetKind(TKalvButtonKind k) { FKind = k; BackColor = 1; FaceStatus = 0; invalidate(); }
  int TipBulina() const { return FBulina; }
  void SetTipBulina(int v) { FBulina = v; BackColor = 1; FaceStatus = 0; invalidate(); }
  bool Centered() const { return FCentered; }
  void SetCentered(bool v) { FCentered = v; FaceStatus = 0; invalidate(); }
  TColor FaceColor() const { return FFaceColor; }
  void SetFaceColor(TColor c) { FFaceColor = c; FaceStatus = 0; invalidate(); }
  pf::ui::Picture& Glyph_Pict() { return FPict; }
  bool Down() const { return FDown; }
  void SetDown(bool v) { FDown = v; invalidate(); }
  int GroupIndex = 0;
  bool AllowAllUp = false;
  bool Flat = false;
  int Margin = -1, Spacing = 4;
  TButtonLayout Layout = blGlyphLeft;
  TColor BackColor = 1;
  int FaceStatus = 0;
  int SlicesRendered = 0;
  void click() override;

protected:
  void paint() override;
  void wndProc(pf::ui::Message& m) override;

private:
  TKalvButtonKind FKind = mkCustom;
  int FBulina = 1;
  bool FCentered = false;
  TColor FFaceColor = clNone;
  bool FDown = false, FMouseOver = false;
  pf::ui::Picture FPict;
  std::unique_ptr<pf::ui::Bitmap> FGlifa;
};

// Registers the button classes with the class registry and installs the face-reset hook (idempotent).
void RegisterButtonUnit();

}  // namespace kvz
