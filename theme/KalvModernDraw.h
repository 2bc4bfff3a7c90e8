#pragma once
// The modern look's drawing core: design tokens and colour mixing, the supersampled surface, the per-pixel shape
// painters, the rounded-corner painter, surface glyphs, the modern painters of button faces, tabs and panels, and the
// bitmap colour replacement routines.
//
// Painters draw on a PixelImage: a 32-bit picture whose pixels are colour values (red in the low byte). A control's
// paint hook hands its buffered picture to them and the finished picture is blitted to the screen.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pf/rtl/types.h"
#include "theme/KalvColor.h"

namespace pf::ui {
class Canvas;
class Bitmap;
class Control;
}  // namespace pf::ui

namespace kvz {

using pf::rtl::Point;
using pf::rtl::Rect;

// ---------------------------------------------------------------------------------------------------------------------
// Pixel pictures

// A set of rectangles; a point belongs to it when any rectangle holds it. Empty set = no clipping.
struct MdRegion {
  std::vector<Rect> rects;
  bool empty() const { return rects.empty(); }
  bool contains(int x, int y) const;
};

class PixelImage {
public:
  PixelImage() = default;
  PixelImage(int w, int h, TColor fill = clBlack);

  int width() const { return w_; }
  int height() const { return h_; }
  bool isEmpty() const { return w_ <= 0 || h_ <= 0; }

  // Coordinates below are logical: the viewport origin is added before the pixel is addressed.
  bool valid(int x, int y) const;
  TColor pixel(int x, int y) const;  // clNone outside the picture
  void setPixel(int x, int y, TColor c);
  TColor& at(int dx, int dy) { return px_[std::size_t(dy) * std::size_t(w_) + std::size_t(dx)]; }
  TColor at(int dx, int dy) const { return px_[std::size_t(dy) * std::size_t(w_) + std::size_t(dx)]; }
  const std::vector<TColor>& pixels() const { return px_; }

  Point viewportOrigin() const { return origin_; }
  void setViewportOrigin(Point p) { origin_ = p; }
  void moveViewportOrigin(int dx, int dy) { origin_ = {origin_.x + dx, origin_.y + dy}; }

  // Visible part (device coordinates); an empty region means the whole picture may be painted.
  const MdRegion& clipRegion() const { return clip_; }
  void setClipRegion(MdRegion r) { clip_ = std::move(r); }
  bool isVisible(int x, int y) const;  // logical coordinates

  // Drawing primitives with the platform's pixel rules: half-open boxes, polygons sampled at pixel centres.
  void fill(TColor c);
  void fillRect(const Rect& r, TColor c);
  void frameRect(const Rect& r, TColor c);
  void fillPolygon(const std::vector<Point>& pts, TColor c, bool winding = true);
  void fillEllipse(int l, int t, int r, int b, TColor c);
  void fillRoundRect(int l, int t, int r, int b, int ew, int eh, TColor c);
  void polyline(const std::vector<Point>& pts, TColor c, int penWidth);  // round caps and joins
  void copyFrom(const PixelImage& src, const Rect& srcRect, int x, int y);

  // An optional per-pixel mask (device coordinates, one byte per pixel) that limits every primitive above.
  void setMask(std::vector<std::uint8_t> mask) { mask_ = std::move(mask); }
  void clearMask() { mask_.clear(); }
  bool hasMask() const { return !mask_.empty(); }

private:
  bool paintable(int dx, int dy) const;
  int w_ = 0, h_ = 0;
  std::vector<TColor> px_;
  Point origin_{};
  MdRegion clip_;
  std::vector<std::uint8_t> mask_;
};

// ---------------------------------------------------------------------------------------------------------------------
// Design tokens

extern int RAD_FIELD, RAD_PANEL, RAD_BTN, RAD_BTN_SMALL, RAD_TAB, RAD_WINDOW;
extern int FRAME_NEUTRAL, FRAME_HOVER, FRAME_FOCUS, FRAME_DISABLED, FRAME_PANEL, FRAME_PANEL_LOWERED;
extern int BTN_GHOST_NORMAL, BTN_GHOST_HOVER, BTN_GHOST_DOWN, BTN_GHOST_DISABLED, BTN_GHOST_EDGE;
extern int BTN_HOVER_ON_DARK, BTN_HOVER_ON_LIGHT, BTN_DOWN, BTN_DISABLED, BTN_EDGE, BTN_FOCUS, BTN_STYLE, BTN_SUNKEN;
extern int TAB_INACTIVE, TAB_HOT, TAB_DISABLED, TAB_EDGE, TAB_ACTIVE_EDGE, TAB_PAGE_EDGE;
extern int THEME;

// Button values that live beside the tokens (never loaded from a file).
extern int BtnTintKinds;
extern TColor BtnPrimaryFace;
extern TColor BtnLightFace;
extern int BtnLightTint, BtnDisabledFaceMix, BtnDisabledTextMix, BtnTintedFaceMix, BtnTintedDisabledMix;

struct TMdTokDef {
  std::string Key;
  int* P = nullptr;
  int Lo = 0;
  int Hi = 0;
  std::string Info;
};

const std::vector<TMdTokDef>& TokenTable();
void RegisterTokens();
void ReleaseTokenTable();
// Gives the tokens, THEME and the button values their start-up values.
void SetTokenDefaults();
bool LoadTokens(const std::string& fileName);
int ResolveRadiusToken(int code);
bool IsThemeTokenOn();

// ---------------------------------------------------------------------------------------------------------------------
// Colour mixing

TColor MixColor(TColor c1, TColor c2, int pct);
TColor MixWhite(TColor c, int pct);
TColor MixBlack(TColor c, int pct);
int GetColorLuma(TColor c);
TColor GetTextColorFor(TColor back);
bool AreColorsNear(TColor c1, TColor c2, int limit);
// As MixColor without clamping the percentage.
TColor BlendColor(TColor c1, TColor c2, int pct);

// ---------------------------------------------------------------------------------------------------------------------
// Supersampled drawing surface

enum TMdCorner : unsigned { mdTL = 0, mdTR = 1, mdBL = 2, mdBR = 3 };
using TMdCorners = unsigned;  // bit (1 << TMdCorner)
constexpr TMdCorners mdCorner(TMdCorner c) { return 1u << c; }
constexpr TMdCorners mdAllCorners = 15;
constexpr TMdCorners mdTopCorners = 3;

using TMdPoints = std::vector<Point>;

// Clip handle of a surface: the mask that was in force before.
struct MdClip {
  bool active = false;
  std::vector<std::uint8_t> previous;
};

class TMdSurface {
public:
  static constexpr int Factor = 4;

  TMdSurface(int aw, int ah, TColor aBack);

  PixelImage& Canvas() { return big_; }
  const PixelImage& Canvas() const { return big_; }
  int Width() const { return fw_; }
  int Height() const { return fh_; }

  TMdPoints Path(const Rect& r, int rad, TMdCorners corners, int inset) const;
  void Fill(const Rect& r, int rad, TMdCorners corners, TColor color, int inset = 0);
  void Stroke(const Rect& r, int rad, TMdCorners corners, TColor color, int widthPx);
  void StrokeTab(const Rect& r, int rad, TColor color, int widthPx);
  void Gradient(const Rect& r, int rad, TMdCorners corners, TColor cTop, TColor cBot, int gloss);
  MdClip Clip(const Rect& r, int rad, TMdCorners corners);
  void Unclip(MdClip& clip);
  void Line(const std::vector<double>& x, const std::vector<double>& y, TColor color, double widthPx);
  void Dot(double cx, double cy, double radius, TColor color);
  void Grab(const PixelImage& src, int x, int y);
  void Commit(PixelImage& dest, int x, int y) const;

private:
  PixelImage big_;
  int fw_ = 1, fh_ = 1;
};

// ---------------------------------------------------------------------------------------------------------------------
// Per-pixel shape painters (the path used while THEME is 1)

struct TMdSmoothStyle {
  TColor Back = 0;
  TColor Fill = 0;
  int FillOpacity = 0;
  int Lift = 0;
  int Gloss = 0;
  int Bevel = 0;
  int Shadow = 0;
  bool Pressed = false;
  bool Dark = false;
  int Ring = 0;
  TColor RingColor = 0;
  int Glyph = 0;
  TColor GlyphColor = 0;
  bool UseCanvas = false;
  bool Flat = false;
  int EdgeDark = 0;
};

float RoundBoxDistance(float px, float py, float hw, float hh, float rtl, float rtr, float rbr, float rbl);
float SmoothStep01(float x);
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by);
std::uint8_t ClampRoundByte(float v);
void PaintSmoothShape(PixelImage& canvas, const Rect& a, const Rect& s, float rtl, float rtr, float rbr, float rbl,
                      const TMdSmoothStyle* style);
void PaintSmoothButton(PixelImage& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state, bool focused);
void PaintSmoothRoundFace(PixelImage& canvas, const Rect& r, TColor back, TColor face, bool colored, bool pill,
                          int glyph, bool disabled);
void PaintSmoothRoundRect(PixelImage& canvas, const Rect& r, TColor fill, TColor back, int radius);
void PaintSmoothTab(PixelImage& canvas, const Rect& r, int baseLine, TColor back, bool active, bool hot, bool enabled);
void PaintSmoothPanel(PixelImage& canvas, const Rect& r, TColor back, TColor face, int radius, TMdCorners corners);

// ---------------------------------------------------------------------------------------------------------------------
// Corner masks and the rounded-corner painter

enum TModernCorner : unsigned { mcTopLeft = 0, mcTopRight = 1, mcBottomLeft = 2, mcBottomRight = 3 };
using TModernCorners = unsigned;  // bit (1 << TModernCorner)
constexpr TModernCorners mcAll = 15;

struct TCornerFrame {
  bool On = false;
  bool DrawLines = false;
  TColor FrameColor = 0;
  TColor FillColor = 0;
  TColor FrameColor2 = 0;
  bool TwoTone = false;
  bool InnerShade = false;
  int Width = 0;
  MdRegion ClipRgn;  // empty: no clipping of the frame lines
};

using TCornerPixelFilter = std::function<bool(int x, int y)>;

void BuildCornerMasks(int r);
int CornerMaskRadius();
std::uint8_t OuterCornerMask(int x, int y);
std::uint8_t InnerCornerMask(int x, int y);
bool EnsureCornerDib(int size);
void FreeCornerDib();
void ReleaseCornerMasks();
void PaintRoundedCorners(PixelImage& dc, int w, int h, int radius, TColor back, TModernCorners corners,
                         const TCornerPixelFilter& filter, const TCornerFrame* frame);

// Corners of a whole owner-drawn control (the caller has already decided that its alignment allows it).
void KalvModernCornersOnCanvas(PixelImage& canvas, int width, int height, TColor parentBack, int aRadius,
                               bool aligned, bool aAlNoneOnly, TModernCorners aCorners);
void DrawModernCornersInRect(PixelImage* canvas, const Rect& r, TColor back, int aRadius, TModernCorners aCorners);

// ---------------------------------------------------------------------------------------------------------------------
// Surface glyphs

void DrawChevron(PixelImage& dest, const Rect& r, TColor color, TColor back, int dir, double widthPx);
void DrawDriveGlyph(PixelImage& canvas, const Rect& r, int kind, TColor back, bool dim);
void DrawFolderGlyph(PixelImage& canvas, const Rect& r, int kind, TColor back, bool dim);

// ---------------------------------------------------------------------------------------------------------------------
// Modern painters

void PaintModernButtonFace(PixelImage& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state, bool focused,
                           int style, int radiusCode, bool sunken);
void PaintModernTab(PixelImage& canvas, const Rect& r, int baseLine, TColor back, TColor pageColor, TColor edgeColor,
                    bool active, bool hot, bool enabled, bool drawEdges, int radiusCode, int topInset);
void PaintModernPanel(PixelImage& canvas, const Rect& r, TColor back, TColor face, TColor edge, int radiusCode,
                      TMdCorners corners);

// ---------------------------------------------------------------------------------------------------------------------
// Bitmap colour replacement

void ReplaceBitmapColor(PixelImage& bitmap, TColor oldColor, TColor newColor);
void ReplaceTransparentColor(PixelImage& bitmap, TColor newColor);

// ---------------------------------------------------------------------------------------------------------------------
// The painters on the platform's canvas. The area is read from the canvas, painted in canvas coordinates and the
// pixels that changed are written back (the canvas's clipping applies to them).

void PaintOnCanvas(pf::ui::Canvas& canvas, const Rect& area, const std::function<void(PixelImage&)>& paint);
void CommitSurface(const TMdSurface& surface, pf::ui::Canvas& dest, int x, int y);
void GrabSurface(TMdSurface& surface, pf::ui::Canvas& src, int x, int y);

void PaintSmoothButton(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state, bool focused);
void PaintSmoothRoundFace(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, bool colored, bool pill,
                          int glyph, bool disabled);
void PaintSmoothRoundRect(pf::ui::Canvas& canvas, const Rect& r, TColor fill, TColor back, int radius);
void PaintSmoothTab(pf::ui::Canvas& canvas, const Rect& r, int baseLine, TColor back, bool active, bool hot, bool enabled);
void PaintSmoothPanel(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, int radius, TMdCorners corners);
void PaintRoundedCorners(pf::ui::Canvas& dc, int w, int h, int radius, TColor back, TModernCorners corners,
                         const TCornerPixelFilter& filter, const TCornerFrame* frame);
void DrawModernCornersInRect(pf::ui::Canvas* canvas, const Rect& r, TColor back, int aRadius, TModernCorners aCorners);
// Rounds a whole owner-drawn control painted on canvas (origin at the control's top-left corner).
void KalvModernCornersOnCanvas(pf::ui::Control* control, pf::ui::Canvas* canvas, int aRadius, bool aAlNoneOnly,
                               TModernCorners aCorners);
// The colour behind a control: its parent's colour, or the start colour of a transparent panel.
TColor GetParentBackColor(const pf::ui::Control* control);
// The colour of row y (client coordinates) of a control: the main window's background gradient for a main window,
// else the control's colour. The main window unit answers for its windows (true with the row's colour).
TColor ParentBackgroundAt(const pf::ui::Control* control, int y);
using TMainWndBackgroundAt = std::function<bool(const pf::ui::Control* wnd, int y, TColor& colour)>;
void SetMainWndBackgroundAt(TMainWndBackgroundAt fn);
void DrawChevron(pf::ui::Canvas& dest, const Rect& r, TColor color, TColor back, int dir, double widthPx);
void DrawDriveGlyph(pf::ui::Canvas& canvas, const Rect& r, int kind, TColor back, bool dim);
void DrawFolderGlyph(pf::ui::Canvas& canvas, const Rect& r, int kind, TColor back, bool dim);
void PaintModernButtonFace(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state,
                           bool focused, int style, int radiusCode, bool sunken);
void PaintModernTab(pf::ui::Canvas& canvas, const Rect& r, int baseLine, TColor back, TColor pageColor,
                    TColor edgeColor, bool active, bool hot, bool enabled, bool drawEdges, int radiusCode, int topInset);
void PaintModernPanel(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, TColor edge, int radiusCode,
                      TMdCorners corners);
void ReplaceBitmapColor(pf::ui::Bitmap& bitmap, TColor oldColor, TColor newColor);
void ReplaceTransparentColor(pf::ui::Bitmap& bitmap, TColor newColor);

// Caption drawing (DrawText flags as the platform's canvas takes them).
void DrawTextColored(pf::ui::Canvas& canvas, const Rect& rect, const std::string& text, unsigned format, TColor color);
void DrawAccelText(pf::ui::Canvas& canvas, const std::string& text, const Rect& rect, unsigned format, TColor accelColor,
                   bool unused = false);

}  // namespace kvz
