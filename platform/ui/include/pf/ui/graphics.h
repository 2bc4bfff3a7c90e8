#pragma once
// GDI-like drawing: fonts, pens, brushes, regions and the canvas that paints with them.
// Coordinates are integer logical pixels; rectangles are half-open; nothing is antialiased.

#include <pf/rtl/component.h>
#include <pf/ui/uitypes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class Bitmap;
class Canvas;

// ---- Font ----------------------------------------------------------------------------------------

using FontStyles = unsigned;
enum FontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum FontPitch { fpDefault, fpVariable, fpFixed };

constexpr int DEFAULT_CHARSET = 1;

// A logical font. height < 0 is the character (em) height in pixels, size is in points; the two are tied
// through the fixed 96 logical pixels per inch (size 8 <-> height -11). The stored name is kept as given
// ("Segoe UI"); drawing substitutes a face present on the system.
class Font : public rtl::Persistent {
public:
  Font();
  // Copies the values (not the change handler).
  Font(const Font& o);
  Font& operator=(const Font& o);

  const std::string& name() const { return name_; }
  void setName(const std::string& n);
  int height() const { return height_; }
  void setHeight(int h);
  int size() const;
  void setSize(int points);
  FontStyles style() const { return style_; }
  void setStyle(FontStyles s);
  Color color() const { return color_; }
  void setColor(Color c);
  int charset() const { return charset_; }
  void setCharset(int c);
  FontPitch pitch() const { return pitch_; }
  void setPitch(FontPitch p);
  // Pixels per inch the size <-> height conversion uses (96 unless a test changes the screen's value).
  int pixelsPerInch() const { return ppi_; }
  void setPixelsPerInch(int ppi) { ppi_ = ppi; }

  using rtl::Persistent::assign;
  void assign(const Font& other);
  bool sameAs(const Font& other) const;

  NotifyEvent onChange;

protected:
  void assignTo(rtl::Persistent* dest) const override;

private:
  void changed();
  std::string name_;
  int height_;
  FontStyles style_ = 0;
  Color color_;
  int charset_ = DEFAULT_CHARSET;
  FontPitch pitch_ = fpDefault;
  int ppi_;
};

// Logical pixels per inch new fonts use for size <-> height (96; tests may set 120).
int logicalPixelsPerInch();
void setLogicalPixelsPerInch(int ppi);

// The face actually used for a stored font name (PF_UI_FONT overrides the sans-serif substitute).
std::string substituteFontFamily(const std::string& name);

// ---- Pen and brush -------------------------------------------------------------------------------

enum PenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum PenMode { pmCopy, pmNotXor, pmXor, pmNot, pmBlack, pmWhite, pmMerge, pmMask };

class Pen {
public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  int width() const { return width_; }
  void setWidth(int w) { width_ = w < 1 ? 1 : w; }
  PenStyle style() const { return style_; }
  void setStyle(PenStyle s) { style_ = s; }
  PenMode mode() const { return mode_; }
  void setMode(PenMode m) { mode_ = m; }
  void assign(const Pen& o) { *this = o; }

private:
  Color color_ = 0;  // clBlack
  int width_ = 1;
  PenStyle style_ = psSolid;
  PenMode mode_ = pmCopy;
};

enum BrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class Brush {
public:
  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; if (style_ == bsClear) style_ = bsSolid; }
  BrushStyle style() const { return style_; }
  void setStyle(BrushStyle s) { style_ = s; }
  // Pattern bitmap, tiled from the canvas brush origin; not owned (the caller keeps it alive).
  Bitmap* bitmap() const { return bitmap_; }
  void setBitmap(Bitmap* b) { bitmap_ = b; }
  void assign(const Brush& o) { *this = o; }

private:
  Color color_ = 0x00FFFFFF;  // clWhite
  BrushStyle style_ = bsSolid;
  Bitmap* bitmap_ = nullptr;
};

// ---- Region --------------------------------------------------------------------------------------

enum PolyFillMode { pfmAlternate = 1, pfmWinding = 2 };
enum RegionCombine { rcAnd = 1, rcOr = 2, rcXor = 3, rcDiff = 4, rcCopy = 5 };

// A set of pixels (value type, cheap to copy).
class Region {
public:
  Region();
  ~Region();
  Region(const Region&);
  Region& operator=(const Region&);
  Region(Region&&) noexcept;
  Region& operator=(Region&&) noexcept;

  static Region rect(const Rect& r);
  // Rounded rectangle with corner ellipses w x h.
  static Region roundRect(const Rect& r, int w, int h);
  static Region ellipse(const Rect& r);
  static Region polygon(const std::vector<Point>& pts, PolyFillMode mode = pfmAlternate);
  static Region combine(const Region& a, const Region& b, RegionCombine op);

  Region& offset(int dx, int dy);
  bool contains(Point p) const;
  bool contains(const Rect& r) const;
  bool isEmpty() const;
  Rect boundingRect() const;
  std::vector<Rect> rects() const;
  bool operator==(const Region& o) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

// ---- DrawText flags (values as on Windows) ------------------------------------------------------

enum : unsigned {
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_TABSTOP = 0x80,
  DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_INTERNAL = 0x1000,
  DT_EDITCONTROL = 0x2000,
  DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000,
  DT_MODIFYSTRING = 0x10000,
  DT_RTLREADING = 0x20000,
  DT_WORD_ELLIPSIS = 0x40000,
  DT_NOFULLWIDTHCHARBREAK = 0x80000,
  DT_HIDEPREFIX = 0x100000,
  DT_PREFIXONLY = 0x200000,
};

// StretchBlt modes.
enum StretchMode { COLORONCOLOR = 3, HALFTONE = 4 };

enum FillStyle { fsSurface, fsBorder };

struct TextMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int averageCharWidth = 0;
  int maxCharWidth = 0;
  int overhang = 0;
};

// ---- Graphic -------------------------------------------------------------------------------------

// Anything a canvas can draw: bitmaps, PNG and JPEG images, icons.
class Graphic {
public:
  virtual ~Graphic() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual bool empty() const { return width() == 0 || height() == 0; }
  // Draws the picture scaled into r on the canvas (alpha honoured).
  virtual void draw(Canvas& canvas, const Rect& r, int opacity = 255) const = 0;
  virtual bool loadFromBytes(const rtl::Bytes& data) = 0;
  bool loadFromFile(const std::string& path);
  virtual bool saveToFile(const std::string& path) const = 0;
  bool transparent() const { return transparent_; }
  virtual void setTransparent(bool t) { transparent_ = t; }

protected:
  bool transparent_ = false;
};

// ---- Canvas --------------------------------------------------------------------------------------

// Drawing surface over an image (a bitmap, a control's paint buffer, a window's non-client band).
class Canvas {
public:
  struct Impl;
  explicit Canvas(std::unique_ptr<Impl> impl);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  Pen& pen();
  Brush& brush();
  Font& font();
  Point penPos() const;
  void setPenPos(Point p);
  PolyFillMode polyFillMode() const;
  void setPolyFillMode(PolyFillMode m);

  // Shapes.
  void fillRect(const Rect& r);
  void frameRect(const Rect& r);
  void rectangle(int l, int t, int r, int b);
  void rectangle(const Rect& r) { rectangle(r.left, r.top, r.right, r.bottom); }
  void roundRect(int l, int t, int r, int b, int w, int h);
  void ellipse(int l, int t, int r, int b);
  void ellipse(const Rect& r) { ellipse(r.left, r.top, r.right, r.bottom); }
  void moveTo(int x, int y);
  void lineTo(int x, int y);
  void polyline(const std::vector<Point>& pts);
  void polygon(const std::vector<Point>& pts);
  void fillRegion(const Region& rgn);
  void frameRegion(const Region& rgn, int w, int h);
  void floodFill(int x, int y, Color color, FillStyle style);
  void drawFocusRect(const Rect& r);

  // Pixels, exact BGR colours; outside the surface reads clNone and writes nothing.
  Color pixel(int x, int y) const;
  void setPixel(int x, int y, Color c);
  // The same, a rectangle (logical coordinates) at a time, rows top to bottom: readPixels fills out with
  // r.width() * r.height() colours as pixel() would read them; writePixels sets each pixel of r as setPixel()
  // would, skipping those whose new colour equals the one in unchanged (when given, laid out like px).
  void readPixels(const Rect& r, Color* out) const;
  void writePixels(const Rect& r, const Color* px, const Color* unchanged = nullptr);

  // Text. (x, y) is the top-left of the text cell; the cell is filled with the brush unless bsClear.
  void textOut(int x, int y, const std::string& s);
  void textRect(const Rect& r, int x, int y, const std::string& s);
  // textRect with the text placed in r the way a cell places it: align DT_LEFT puts it dx right of r's left edge,
  // DT_RIGHT dx left of its right edge, DT_CENTER in the middle; always dy below the top. The same pixels as
  // measuring with textWidth and then calling textRect; a text met again keeps its layout, so later drawings of
  // it neither measure nor shape it.
  void alignedTextRect(const Rect& r, int dx, int dy, const std::string& s, unsigned align);
  int textWidth(const std::string& s) const;
  int textHeight(const std::string& s) const;
  Size textExtent(const std::string& s) const;
  TextMetrics textMetrics() const;
  // Windows DrawText: returns the text height; with DT_CALCRECT r receives the needed size and nothing is drawn.
  int drawText(const std::string& s, Rect& r, unsigned flags);

  // Pictures and copies.
  void draw(int x, int y, const Graphic& g);
  void draw(int x, int y, const Graphic& g, int opacity);
  void stretchDraw(const Rect& r, const Graphic& g);
  void copyRect(const Rect& dst, const Canvas& src, const Rect& srcRect);
  void stretchBlt(const Rect& dst, const Canvas& src, const Rect& srcRect, StretchMode mode = COLORONCOLOR);
  // Copies src of the bitmap; its pixels equal to transparentColor take the brush colour.
  void brushCopy(const Rect& dst, const Bitmap& bmp, const Rect& src, Color transparentColor);
  void setBrushOrigin(Point p);
  Point brushOrigin() const;

  // Clipping and origin (device coordinates for regions; origin moves later drawing).
  Rect clipRect() const;
  bool hasClip() const;
  void setClipRegion(const Region* rgn);  // null: no clipping
  Region clipRegion() const;
  void intersectClipRect(const Rect& r);
  void excludeClipRect(const Rect& r);
  void setOrigin(int dx, int dy);
  Point origin() const;
  int saveState();
  void restoreState(int id = -1);

  int width() const;
  int height() const;
  // A canvas on a non-bitmap picture cannot read pixels.
  bool readable() const;

  void lock() {}
  void unlock() {}

  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

// Keeps one painter open on the canvas across drawing calls until the scope ends (a control's paint),
// which saves the per-call set-up; anything else that paints the same image ends it first.
class CanvasBatch {
public:
  explicit CanvasBatch(Canvas& c);
  ~CanvasBatch();
  CanvasBatch(const CanvasBatch&) = delete;
  CanvasBatch& operator=(const CanvasBatch&) = delete;

private:
  Canvas& c_;
};

}  // namespace pf::ui
