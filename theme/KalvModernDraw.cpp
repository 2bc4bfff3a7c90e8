/*
 * Paints buttons, tabs, panels, small glyphs, rounded corners and captions in software. Shapes go
 * into PixelImage buffers by one of two routes: polygons drawn on a TMdSurface at four times the
 * size and averaged down by Commit, or PaintSmoothShape, which works out each pixel from its
 * signed distance to a rounded box. For buttons, tabs and panels the THEME token picks the route;
 * the other tokens supply radii and mixing percentages, get their defaults during static
 * initialisation and can be replaced by LoadTokens. Overloads taking a pf::ui::Canvas go through
 * PaintOnCanvas, which reads an area, runs the PixelImage painter on it and writes it back.
 * Tokens, corner masks and the scratch tile are globals without locking, so painting and token
 * loading must not run at the same time.
 */
#include "theme/KalvModernDraw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "pf/rtl/classinfo.h"
#include "pf/rtl/strings.h"
#include "pf/ui/control.h"
#include "pf/ui/graphics.h"
#include "pf/ui/imaging.h"
#include "services/KalvPerf.h"
#include "theme/KalvImageSource.h"
#include "theme/KalvIni.h"

namespace kvz {

namespace {

// Pascal's Round: to the nearest integer, ties to even.
int RoundEven(double v) { return int(std::nearbyint(v)); }

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

TColor MakeColor(int r, int g, int b) { return RGBColor(r, g, b); }

}  // namespace

// =====================================================================================================================
// Pixel pictures

bool MdRegion::contains(int x, int y) const {
  // The rectangles may overlap; the first hit answers.
  for (const Rect& r : rects)
    if (r.contains({x, y})) return true;
  // An empty region contains nothing here, whereas PixelImage::paintable reads an empty clip as no
  // clip. Callers that mean "clip everything away" cannot express it with an empty region.
  return false;
}

// Negative sizes become 0 and give an empty buffer. The product is taken in size_t, so a large
// picture does not overflow int.
PixelImage::PixelImage(int w, int h, TColor fill) : w_(std::max(w, 0)), h_(std::max(h, 0)) {
  px_.assign(std::size_t(w_) * std::size_t(h_), fill);
}

// Takes logical coordinates and adds the viewport origin to get device ones. Clip and mask play no
// part: a clipped pixel is still valid and can be read.
bool PixelImage::valid(int x, int y) const {
  int dx = x + origin_.x, dy = y + origin_.y;
  return dx >= 0 && dy >= 0 && dx < w_ && dy < h_;
}

TColor PixelImage::pixel(int x, int y) const {
  int dx = x + origin_.x, dy = y + origin_.y;
  // clNone doubles as the "outside" answer. A caller that must tell it from a stored clNone asks
  // valid() as well, as copyFrom and Grab do.
  if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) return clNone;
  return at(dx, dy);
}

// The single gate for clipped writes, in device coordinates. An empty clip or an empty mask means
// no restriction; when both are set, both must let the pixel through. The mask is indexed as dy *
// w_ + dx, so it needs one byte for each pixel of this picture.
bool PixelImage::paintable(int dx, int dy) const {
  if (dx < 0 || dy < 0 || dx >= w_ || dy >= h_) return false;
  if (!clip_.empty() && !clip_.contains(dx, dy)) return false;
  if (!mask_.empty() && mask_[std::size_t(dy) * std::size_t(w_) + std::size_t(dx)] == 0) return false;
  return true;
}

bool PixelImage::isVisible(int x, int y) const { return paintable(x + origin_.x, y + origin_.y); }

// Writes outside the picture, the clip or the mask are dropped silently, which lets the painters
// run over the edges. The colour is stored as given, so callers resolve system colours with
// ColorToRGB first.
void PixelImage::setPixel(int x, int y, TColor c) {
  int dx = x + origin_.x, dy = y + origin_.y;
  if (paintable(dx, dy)) at(dx, dy) = c;
}

// The rectangle is given in logical coordinates so that the shift in fillRect brings it back onto
// the buffer. With origin (-10, -20) and a width of 30 it runs from 10 to 40, which becomes 0 to
// 30.
void PixelImage::fill(TColor c) { fillRect(Rect(-origin_.x, -origin_.y, w_ - origin_.x, h_ - origin_.y), c); }

void PixelImage::fillRect(const Rect& r, TColor c) {
  // Cutting to the picture comes before any row pointer is formed; the loops below write without
  // bounds checks of their own.
  Rect d = r.offset(origin_.x, origin_.y).intersect(Rect(0, 0, w_, h_));
  c = ColorToRGB(c);
  // Only the width needs a test: with top at or below bottom the row loop runs zero times, but
  // std::fill must not get a reversed range.
  if (d.left >= d.right) return;
  for (int y = d.top; y < d.bottom; ++y) {
    TColor* row = &at(0, y);
    // Three speeds: with a clip each pixel goes through paintable, which covers the mask too; with
    // a mask alone its row is read directly; with neither the run is filled in one go.
    if (!clip_.empty()) {
      for (int x = d.left; x < d.right; ++x)
        if (paintable(x, y)) row[x] = c;
    } else if (!mask_.empty()) {
      const std::uint8_t* m = mask_.data() + std::size_t(y) * std::size_t(w_);
      for (int x = d.left; x < d.right; ++x)
        if (m[x]) row[x] = c;
    } else {
      std::fill(row + d.left, row + d.right, c);
    }
  }
}

// The four one-pixel bars lie inside r, whose right and bottom are exclusive. The corner pixels
// are written twice, which is harmless because the colour is opaque.
void PixelImage::frameRect(const Rect& r, TColor c) {
  if (r.isEmpty()) return;
  fillRect(Rect(r.left, r.top, r.right, r.top + 1), c);
  fillRect(Rect(r.left, r.bottom - 1, r.right, r.bottom), c);
  fillRect(Rect(r.left, r.top, r.left + 1, r.bottom), c);
  fillRect(Rect(r.right - 1, r.top, r.right, r.bottom), c);
}

namespace {

// The pixels of a polygon sampled at pixel centres, device coordinates; vertices are lattice points. Each inside
// run of a row is handed to span(dy, from, to) (to exclusive, cut to the picture); runs of one row may touch.
template <class Span>
void PolygonSpans(const std::vector<Point>& pts, int w, int h, Point origin, bool winding, Span span) {
  // Fewer than three points enclose no area, and pts[0] is read just below.
  if (pts.size() < 3 || w <= 0 || h <= 0) return;
  int minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // The last row is exclusive because rows are sampled at their centres: vertices from y = 0 to y
  // = 4 cover rows 0 to 3.
  int y0 = std::max(0, minY + origin.y), y1 = std::min(h, maxY + origin.y);
  std::vector<std::pair<double, int>> xs;
  for (int dy = y0; dy < y1; ++dy) {
    // The vertices keep logical coordinates, so the sample line is moved to them. Vertices are
    // whole numbers and the line lies on a half, so it can never pass exactly through one and no
    // vertex is counted twice.
    double sy = dy + 0.5 - origin.y;
    xs.clear();
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Point& a = pts[i];
      const Point& b = pts[(i + 1) % pts.size()];
      // A horizontal edge is not crossed by the sample line, and it would divide by zero below.
      if (a.y == b.y) continue;
      bool up = a.y < b.y;
      double lo = up ? a.y : b.y, hi = up ? b.y : a.y;
      if (sy < lo || sy >= hi) continue;
      // Crossing by linear interpolation: from (0, 0) to (4, 8) at sy = 2.5 the x is 0 + 2.5 * 4 /
      // 8 = 1.25. The 1 or -1 stored with it is the edge's direction, needed by the winding rule.
      double x = a.x + (sy - a.y) * double(b.x - a.x) / double(b.y - a.y);
      xs.push_back({x, up ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end());
    int wind = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      // Nonzero rule: directions are added up and any sum other than 0 is inside. Even-odd rule:
      // crossings are counted and an odd count is inside. The two differ where an outline overlaps
      // itself.
      wind += winding ? xs[i].second : 1;
      bool inside = winding ? wind != 0 : (wind % 2) != 0;
      if (!inside) continue;
      double xa = xs[i].first + origin.x, xb = xs[i + 1].first + origin.x;
      // pixel centres x + 0.5 in [xa, xb)
      int from = std::max(0, int(std::ceil(xa - 0.5)));
      // Rounding both ends up after taking off a half picks the pixels whose centres lie in the
      // run. For 1.25 to 4.5, from is ceil(0.75) = 1 and to is ceil(4.0) = 4, so pixels 1, 2 and 3
      // are covered. Neighbouring runs therefore share no pixel.
      int to = std::min(w, int(std::ceil(xb - 0.5)));
      if (from < to) span(dy, from, to);
    }
  }
}

// Coverage of a polygon as a byte per pixel (1 inside).
std::vector<std::uint8_t> PolygonMask(const std::vector<Point>& pts, int w, int h, Point origin, bool winding) {
  // One byte for each device pixel, row by row, the layout that paintable and Stroke index.
  // Negative sizes give an empty mask.
  std::vector<std::uint8_t> mask(std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)), 0);
  PolygonSpans(pts, w, h, origin, winding, [&](int dy, int from, int to) {
    std::fill(mask.begin() + std::ptrdiff_t(dy) * w + from, mask.begin() + std::ptrdiff_t(dy) * w + to, 1);
  });
  return mask;
}

// Distance from a point to a segment: the point is projected onto the line and t is held to 0..1,
// so beyond an end the distance to that end counts. For (5, 3) and the segment (0, 0)-(4, 0), t =
// 20 / 16 is cut to 1 and the result is the root of 1 + 9. A segment of no length uses t = 0 and
// becomes a point.
double SegDist(double px, double py, double ax, double ay, double bx, double by) {
  double vx = bx - ax, vy = by - ay;
  double len2 = vx * vx + vy * vy;
  double t = len2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  double qx = ax + t * vx - px, qy = ay + t * vy - py;
  return std::sqrt(qx * qx + qy * qy);
}

}  // namespace

void PixelImage::fillPolygon(const std::vector<Point>& pts, TColor c, bool winding) {
  c = ColorToRGB(c);
  // Tested once for the whole polygon so that unclipped spans can be filled as runs. PolygonSpans
  // has already cut them to the picture.
  const bool free = clip_.empty() && mask_.empty();
  PolygonSpans(pts, w_, h_, origin_, winding, [&](int dy, int from, int to) {
    // Spans arrive in device coordinates, which is what at and paintable take; setPixel would add
    // the origin a second time.
    TColor* row = &at(0, dy);
    if (free) std::fill(row + from, row + to, c);
    else
      for (int x = from; x < to; ++x)
        if (paintable(x, dy)) row[x] = c;
  });
}

// The box has exclusive right and bottom edges, and a pixel is painted when its centre lies in the
// ellipse. For the box 0..2 the centres are 0.5 and 1.5, nx and ny are -0.5 or 0.5, and all four
// pixels are in. Edges are hard; smoothing comes from drawing at the larger scale of a TMdSurface.
void PixelImage::fillEllipse(int l, int t, int r, int b, TColor c) {
  if (r <= l || b <= t) return;
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0, rx = (r - l) / 2.0, ry = (b - t) / 2.0;
  c = ColorToRGB(c);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      double nx = (x + 0.5 - cx) / rx, ny = (y + 0.5 - cy) / ry;
      if (nx * nx + ny * ny <= 1.0) setPixel(x, y, c);
    }
}

void PixelImage::fillRoundRect(int l, int t, int r, int b, int ew, int eh, TColor c) {
  if (r <= l || b <= t) return;
  // ew and eh are the full width and height of the corner ellipse, so they are halved to radii,
  // and cut to the box so that opposite corners cannot cross.
  double rx = std::min(ew, r - l) / 2.0, ry = std::min(eh, b - t) / 2.0;
  c = ColorToRGB(c);
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) {
      double sx = x + 0.5, sy = y + 0.5;
      // The nearest point of the inner box on which the corner ellipses are centred. With l = 0
      // and rx = 2, a centre at 0.5 is pulled to 2 and gives nx = -0.75; a centre between the two
      // corner columns stays where it is and counts as distance 0.
      double ccx = sx < l + rx ? l + rx : (sx > r - rx ? r - rx : sx);
      double ccy = sy < t + ry ? t + ry : (sy > b - ry ? b - ry : sy);
      // Square corners skip the ellipse test, which would divide by zero.
      if (rx > 0 && ry > 0 && (ccx != sx || ccy != sy)) {
        double nx = (sx - ccx) / rx, ny = (sy - ccy) / ry;
        if (nx * nx + ny * ny > 1.0) continue;
      }
      setPixel(x, y, c);
    }
}

// A pixel belongs to the line when its centre is within half a pen of some segment. Ends and joins
// come out round for that reason, without any join geometry.
void PixelImage::polyline(const std::vector<Point>& pts, TColor c, int penWidth) {
  if (pts.size() < 2) return;
  penWidth = std::max(penWidth, 1);
  // An odd pen is centred on the pixels of the points, an even one on the lattice corner before them.
  double shift = (penWidth % 2) ? 0.5 : 0.0;
  // With a pen of 4 along y = 10 the shift is 0 and half is 2, so the centres 8.5 to 11.5 qualify
  // and rows 8 to 11 are painted.
  double half = penWidth / 2.0;
  int minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
  for (const Point& p : pts) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Margin around the points' bounding box: half the pen plus room for the half-pixel shift and
  // rounding. A smaller margin would cut the outside of the line.
  int reach = penWidth / 2 + 2;
  c = ColorToRGB(c);
  for (int y = minY - reach; y <= maxY + reach; ++y)
    for (int x = minX - reach; x <= maxX + reach; ++x) {
      double sx = x + 0.5, sy = y + 0.5;
      for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        // The tiny allowance keeps pixels lying exactly on the pen's edge from dropping out
        // through floating-point error.
        if (SegDist(sx, sy, pts[i].x + shift, pts[i].y + shift, pts[i + 1].x + shift, pts[i + 1].y + shift) <=
            half + 1e-9) {
          setPixel(x, y, c);
          break;
        }
      }
    }
}

// srcRect is in the logical coordinates of src, x and y in those of this picture, so the two may
// have different origins. Writing goes through setPixel and obeys this picture's clip and mask.
void PixelImage::copyFrom(const PixelImage& src, const Rect& srcRect, int x, int y) {
  for (int sy = srcRect.top; sy < srcRect.bottom; ++sy)
    for (int sx = srcRect.left; sx < srcRect.right; ++sx) {
      TColor c = src.pixel(sx, sy);
      // Parts of srcRect outside src are skipped, so the target keeps what it had there; a clNone
      // that is really stored in src is copied.
      if (c != clNone || src.valid(sx, sy)) setPixel(x + sx - srcRect.left, y + sy - srcRect.top, c);
    }
}

// =====================================================================================================================
// Design tokens

int RAD_FIELD, RAD_PANEL, RAD_BTN, RAD_BTN_SMALL, RAD_TAB, RAD_WINDOW;
// Percentages for MixColor, from the first colour towards the second. LoadTokens holds them to
// 0..100.
int FRAME_NEUTRAL, FRAME_HOVER, FRAME_FOCUS, FRAME_DISABLED, FRAME_PANEL, FRAME_PANEL_LOWERED;
int BTN_GHOST_NORMAL, BTN_GHOST_HOVER, BTN_GHOST_DOWN, BTN_GHOST_DISABLED, BTN_GHOST_EDGE;
// BTN_STYLE and BTN_SUNKEN are the exceptions in this row: a style number from 0 to 6, and a
// strength of up to 180 percent that scales the sunken shading.
int BTN_HOVER_ON_DARK, BTN_HOVER_ON_LIGHT, BTN_DOWN, BTN_DISABLED, BTN_EDGE, BTN_FOCUS, BTN_STYLE, BTN_SUNKEN;
int TAB_INACTIVE, TAB_HOT, TAB_DISABLED, TAB_EDGE, TAB_ACTIVE_EDGE, TAB_PAGE_EDGE;
// 1 sends buttons, tabs and panels to the smooth painters; LoadTokens accepts 0 and 1 and nothing
// else.
int THEME;
// This value and the ones below it have no entry in kTokens, so LoadTokens does not touch them;
// SetTokenDefaults sets them.
int BtnTintKinds;
TColor BtnPrimaryFace;
TColor BtnLightFace;
int BtnLightTint, BtnDisabledFaceMix, BtnDisabledTextMix, BtnTintedFaceMix, BtnTintedDisabledMix;

namespace {

// One token: its ini key, the global holding its value, the default, the upper limit and a
// description. The lower limit is not stored here, because RegisterTokens enters 0 for each token.
struct TokenSeed {
  const char* key;
  int* var;
  int def;
  int hi;
  const char* info;
};

// The size must equal the number of entries. A larger number compiles, but the spare entries hold
// null pointers that SetTokenDefaults would write through. A new token needs its global above, an
// entry here and the new size.
const TokenSeed kTokens[31] = {
    {"RAD_FIELD", &RAD_FIELD, 4, 24, "raza colturilor campurilor de editare / combo / liste / grid-uri (px)"},
    {"RAD_PANEL", &RAD_PANEL, 8, 24, "raza colturilor panourilor, barelor, cutiilor (px)"},
    {"RAD_BTN", &RAD_BTN, 6, 24, "raza butoanelor (px)"},
    {"RAD_BTN_SMALL", &RAD_BTN_SMALL, 4, 24, "raza butoanelor mici, de tip speed button (px)"},
    {"RAD_TAB", &RAD_TAB, 8, 24, "raza tab-urilor si a paginii lor (px)"},
    {"RAD_WINDOW", &RAD_WINDOW, 8, 24,
     "raza colturilor view-urilor din fereastra principala (px la 96 dpi; 0 = colturi drepte)"},
    {"FRAME_NEUTRAL", &FRAME_NEUTRAL, 34, 100,
     "contur camp, stare normala: % din culoarea textului amestecat in fata campului"},
    {"FRAME_HOVER", &FRAME_HOVER, 55, 100, "contur camp, mouse deasupra"},
    {"FRAME_FOCUS", &FRAME_FOCUS, 78, 100, "contur camp, cu focus"},
    {"FRAME_DISABLED", &FRAME_DISABLED, 18, 100, "contur camp, dezactivat"},
    {"FRAME_PANEL", &FRAME_PANEL, 24, 100, "contur panou cu bevel ridicat / margine nativa"},
    {"FRAME_PANEL_LOWERED", &FRAME_PANEL_LOWERED, 62, 100,
     "contur panou cu bevel coborat (butoane-panou apasate: mai apasat, ca starea sa se vada)"},
    {"BTN_GHOST_NORMAL", &BTN_GHOST_NORMAL, 6, 100,
     "buton \"transparent\" (fata = fundal): placa tonala normala, % din culoarea textului"},
    {"BTN_GHOST_HOVER", &BTN_GHOST_HOVER, 11, 100, "buton transparent, mouse deasupra"},
    {"BTN_GHOST_DOWN", &BTN_GHOST_DOWN, 18, 100, "buton transparent, apasat"},
    {"BTN_GHOST_DISABLED", &BTN_GHOST_DISABLED, 3, 100, "buton transparent, dezactivat"},
    {"BTN_GHOST_EDGE", &BTN_GHOST_EDGE, 22, 100, "conturul placii tonale a butonului transparent"},
    {"BTN_HOVER_ON_DARK", &BTN_HOVER_ON_DARK, 12, 100, "buton colorat inchis, mouse deasupra: cat alb se amesteca"},
    {"BTN_HOVER_ON_LIGHT", &BTN_HOVER_ON_LIGHT, 6, 100,
     "buton colorat deschis, mouse deasupra: cat negru se amesteca"},
    {"BTN_DOWN", &BTN_DOWN, 14, 100, "buton colorat apasat: cat negru se amesteca"},
    {"BTN_DISABLED", &BTN_DISABLED, 60, 100, "buton colorat dezactivat: cat fundal se amesteca"},
    {"BTN_EDGE", &BTN_EDGE, 30, 100, "conturul butonului colorat (stilul 1): cat negru se amesteca"},
    {"BTN_FOCUS", &BTN_FOCUS, 55, 100, "inelul de focus al butonului (tastatura)"},
    {"BTN_STYLE", &BTN_STYLE, 0, 6,
     "stilul butoanelor: 0 plat, 1 plat cu contur, 2 pastila, 3 degrade moale, 4 ridicat, 5 colturi mici, 6 sticla"},
    {"BTN_SUNKEN", &BTN_SUNKEN, 180, 180,
     "butoane apasate adancit (TKalvNiceSpeedButton): intensitatea umbrei interioare, % (180 = implicit / maxim, 0 = "
     "doar mai inchis)"},
    {"TAB_INACTIVE", &TAB_INACTIVE, 40, 100, "tab inactiv: nuanta intre banda si pagina (% din pagina)"},
    {"TAB_HOT", &TAB_HOT, 75, 100, "tab inactiv, mouse deasupra"},
    {"TAB_DISABLED", &TAB_DISABLED, 20, 100, "tab dezactivat"},
    {"TAB_EDGE", &TAB_EDGE, 55, 100, "conturul tab-ului inactiv: % din culoarea conturului"},
    {"TAB_ACTIVE_EDGE", &TAB_ACTIVE_EDGE, 85, 100, "conturul tab-ului activ"},
    {"TAB_PAGE_EDGE", &TAB_PAGE_EDGE, 70, 100, "linia de sus a paginii, sub tab-uri"},
};

// Stays empty until RegisterTokens runs; the token values themselves do not depend on it.
std::vector<TMdTokDef> g_TokenTable;

// Its constructor runs during static initialisation, so the tokens hold their defaults before
// main. Static objects of other source files may be built earlier and would then still see zeros.
struct TokenDefaultsAtStart {
  TokenDefaultsAtStart() { SetTokenDefaults(); }
} g_tokenDefaultsAtStart;

}  // namespace

// Puts the token globals back to their starting values, undoing an earlier LoadTokens. The table
// needs no change because it holds pointers to the globals, not values.
void SetTokenDefaults() {
  for (const TokenSeed& s : kTokens) *s.var = s.def;
  THEME = 0;
  BtnTintKinds = 1;
  BtnPrimaryFace = 0xFFFFFF;
  BtnLightFace = 0xFFFFFF;
  BtnLightTint = 20;
  BtnDisabledFaceMix = 45;
  BtnDisabledTextMix = 40;
  BtnTintedFaceMix = 45;
  BtnTintedDisabledMix = 75;
}

// The reference stays good, but the entries behind it are gone after ReleaseTokenTable.
const std::vector<TMdTokDef>& TokenTable() { return g_TokenTable; }

void RegisterTokens() {
  // Repeated calls do nothing; without this test each LoadTokens would add the tokens again.
  if (!g_TokenTable.empty()) return;
  for (const TokenSeed& s : kTokens) g_TokenTable.push_back({s.key, s.var, 0, s.hi, s.info});
}

// Frees the descriptions and pointers while the values stay in their globals. A later
// RegisterTokens or LoadTokens fills the table again.
void ReleaseTokenTable() {
  g_TokenTable.clear();
  g_TokenTable.shrink_to_fit();
}

bool LoadTokens(const std::string& fileName) {
  // A missing file leaves the tokens as they were and is reported as false, so the caller can tell
  // it from a file that sets nothing.
  if (fileName.empty() || !KalvFileExists(fileName)) return false;
  RegisterTokens();
  KalvIni ini(fileName);
  for (const TMdTokDef& d : g_TokenTable) {
    // The current value serves as the default, so a missing key or text that is no integer changes
    // nothing. Several files can be loaded in turn, the later ones overriding just the keys they
    // hold.
    int v = ini.ReadInteger("TOKENS", d.Key, *d.P);
    // Values out of range are pulled to the nearest limit, not rejected: RAD_BTN = 40 becomes 24
    // and -3 becomes 0.
    if (v < d.Lo)
      v = d.Lo;
    else if (v > d.Hi)
      v = d.Hi;
    *d.P = v;
  }
  int theme = ini.ReadInteger("TOKENS", "THEME", THEME);
  // Unlike the table tokens, a bad THEME is ignored: 5 keeps the present look where a clamp would
  // turn it into 1.
  if (theme == 0 || theme == 1) THEME = theme;
  return true;
}

// Turns a radius code into pixels: -1 to -6 name a token, anything else is a literal radius. With
// the defaults -3 gives 6, while 5 gives 5.
int ResolveRadiusToken(int code) {
  int r;
  switch (code) {
    case -1: r = RAD_FIELD; break;
    case -2: r = RAD_PANEL; break;
    case -3: r = RAD_BTN; break;
    case -4: r = RAD_BTN_SMALL; break;
    case -5: r = RAD_TAB; break;
    case -6: r = RAD_WINDOW; break;
    default: r = code;
  }
  // An unknown negative code such as -7 reaches this point unchanged and becomes 0, a square
  // corner.
  return r < 0 ? 0 : r;
}

bool IsThemeTokenOn() { return THEME == 1; }

// =====================================================================================================================
// Colour mixing

TColor BlendColor(TColor c1, TColor c2, int pct) {
  // System colours are resolved to plain RGB first, since their raw numbers have no usable
  // channels.
  c1 = ColorToRGB(c1);
  c2 = ColorToRGB(c2);
  // Moves a channel pct percent of the way, with the division cutting towards a: 0 to 255 at 50
  // gives 12750 / 100 = 127, and 200 to 100 at 35 gives 165. pct is not limited here, so a value
  // outside 0..100 would push channels past 0..255.
  auto ch = [pct](int a, int b) { return a + ((b - a) * pct) / 100; };
  return MakeColor(ch(GetRValue(c1), GetRValue(c2)), ch(GetGValue(c1), GetGValue(c2)), ch(GetBValue(c1), GetBValue(c2)));
}

// The form to use for percentages that come from tokens or sums: it limits pct before blending. At
// 0 the result is c1 and at 100 it is c2, both resolved to RGB.
TColor MixColor(TColor c1, TColor c2, int pct) { return BlendColor(c1, c2, ClampInt(pct, 0, 100)); }
TColor MixWhite(TColor c, int pct) { return MixColor(c, 0xFFFFFF, pct); }
TColor MixBlack(TColor c, int pct) { return MixColor(c, 0, pct); }

// Weighted brightness in 0..255. The weights add up to 1000, so white gives exactly 255; pure
// green gives 587 * 255 / 1000 = 149.
int GetColorLuma(TColor c) {
  c = ColorToRGB(c);
  return (299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c)) / 1000;
}

// White text up to a brightness of 140, near-black above it: pure green at 149 gets dark text.
TColor GetTextColorFor(TColor back) { return GetColorLuma(back) <= 140 ? TColor(0xFFFFFF) : TColor(0x222222); }

// Adds up the three channel differences and includes the limit itself. With a limit of 12,
// differences of 4, 4 and 4 are near, while 13 in a single channel is not.
bool AreColorsNear(TColor c1, TColor c2, int limit) {
  c1 = ColorToRGB(c1);
  c2 = ColorToRGB(c2);
  int d = std::abs(GetRValue(c1) - GetRValue(c2)) + std::abs(GetGValue(c1) - GetGValue(c2)) +
          std::abs(GetBValue(c1) - GetBValue(c2));
  return d <= limit;
}

// =====================================================================================================================
// Supersampled drawing surface

TMdSurface::TMdSurface(int aw, int ah, TColor aBack) {
  std::int64_t stamp = PerfStamp();
  // At least one pixel each way, so the sample picture is never empty, whatever size the caller
  // passes.
  fw_ = aw > 0 ? aw : 1;
  fh_ = ah > 0 ? ah : 1;
  // Each pixel becomes Factor x Factor samples, preset to the backdrop. Path and the painters
  // multiply by a literal 4, so Factor cannot be changed on its own.
  big_ = PixelImage(Factor * fw_, Factor * fh_, ColorToRGB(aBack));
  PerfStop("md.Surface.Create", stamp);
}

// Outline of a rounded box in samples, clockwise on screen from the top-left corner. r and rad are
// in pixels but inset is in samples, a quarter of a pixel each. Rect(1, 1, 9, 9) with rad 2 and
// inset 4 gives edges at 8 and 32 and a radius of 8 - 4 = 4: the inset also shortens the radius,
// which keeps the inner and outer arcs concentric.
TMdPoints TMdSurface::Path(const Rect& r, int rad, TMdCorners corners, int inset) const {
  int L = 4 * r.left + inset, T = 4 * r.top + inset, Rt = 4 * r.right - inset, B = 4 * r.bottom - inset;
  int rr = std::max(4 * rad - inset, 0);
  // Half the shorter side caps the radius, so the arcs of neighbouring corners meet at most and
  // never cross.
  int h = std::min((Rt - L) / 2, (B - T) / 2);
  if (rr > h) rr = h;
  // h is negative when the inset is larger than the box allows; a negative radius would turn the
  // arcs round.
  if (h < 0) rr = 0;
  // Segments in a quarter circle, growing with the radius: rr = 32 gives 10 segments and 11
  // points. The reserve below covers four such corners, here 44 points in 48 places.
  int n = rr / 8 + 6;
  TMdPoints pts;
  pts.reserve(std::size_t(4 * (rr / 8) + 32));
  // Adds one corner: an arc if the corner is in the set and has a radius, otherwise the single
  // sharp point.
  auto corner = [&](TMdCorner c, int cx, int cy, double start, Point sharp) {
    if ((corners & mdCorner(c)) && rr >= 1) {
      for (int k = 0; k <= n; ++k) {
        // y grows downwards, so a growing angle runs clockwise. Starting at pi, the first point of
        // the top-left arc is on the left edge and the last on the top edge.
        double a = start + k * (M_PI / 2) / n;
        pts.push_back({cx + RoundEven(rr * std::cos(a)), cy + RoundEven(rr * std::sin(a))});
      }
    } else {
      pts.push_back(sharp);
    }
  };
  // The order of these four calls is the order round the box, and StrokeTab relies on the
  // bottom-left corner coming last.
  corner(mdTL, L + rr, T + rr, M_PI, {L, T});
  corner(mdTR, Rt - rr, T + rr, 3 * M_PI / 2, {Rt, T});
  corner(mdBR, Rt - rr, B - rr, 0, {Rt, B});
  corner(mdBL, L + rr, B - rr, M_PI / 2, {L, B});
  return pts;
}

// Every touched sample gets the full colour; the soft edge appears when Commit averages the
// samples. inset is in samples and shrinks the shape on each side.
void TMdSurface::Fill(const Rect& r, int rad, TMdCorners corners, TColor color, int inset) {
  big_.fillPolygon(Path(r, rad, corners, inset), color, true);
}

void TMdSurface::Stroke(const Rect& r, int rad, TMdCorners corners, TColor color, int widthPx) {
  // A ring thinner than one pixel is raised to one. The ring grows inwards from the edge of r, so
  // it does not spill past a Fill of the same box.
  if (widthPx < 1) widthPx = 1;
  int w = big_.width(), h = big_.height();
  // The ring: the outer polygon's pixels that the inner polygon does not cover.
  auto inner = PolygonMask(Path(r, rad, corners, 4 * widthPx), w, h, big_.viewportOrigin(), true);
  color = ColorToRGB(color);
  Point o = big_.viewportOrigin();
  // Without clip or mask the samples can be written directly, as each span already lies within the
  // picture.
  const bool free = big_.clipRegion().empty() && !big_.hasMask();
  PolygonSpans(Path(r, rad, corners, 0), w, h, o, true, [&](int y, int from, int to) {
    const std::uint8_t* in = inner.data() + std::size_t(y) * std::size_t(w);
    for (int x = from; x < to; ++x)
      if (!in[x]) {
        // at takes device coordinates and setPixel logical ones, so the origin is taken off for
        // the clipped route.
        if (free) big_.at(x, y) = color;
        else big_.setPixel(x - o.x, y - o.y, color);
      }
  });
}

void TMdSurface::StrokeTab(const Rect& r, int rad, TColor color, int widthPx) {
  // The path runs along the middle of the pen: a pen of one pixel is 4 samples wide and the inset
  // is 2, so its outer side falls on the edge of r.
  TMdPoints p = Path(r, rad, mdTopCorners, 2 * widthPx);
  if (p.size() <= 3) return;
  TMdPoints open;
  // Path ends at the sharp bottom-left point. Starting there and stopping one point early, at the
  // bottom right, traces the left side, the top and the right side and leaves the bottom open
  // towards the page.
  open.push_back(p.back());
  for (std::size_t i = 0; i + 1 < p.size(); ++i) open.push_back(p[i]);
  big_.polyline(open, color, 4 * widthPx);
}

// Limits further drawing to the rounded box until Unclip is called. Clips do not nest: Unclip
// drops the mask altogether and does not bring back an earlier one.
MdClip TMdSurface::Clip(const Rect& r, int rad, TMdCorners corners) {
  MdClip c;
  c.active = true;
  auto m = PolygonMask(Path(r, rad, corners, 0), big_.width(), big_.height(), big_.viewportOrigin(), true);
  big_.setMask(std::move(m));
  return c;
}

void TMdSurface::Unclip(MdClip& clip) {
  big_.clearMask();
  clip.active = false;
}

void TMdSurface::Gradient(const Rect& r, int rad, TMdCorners corners, TColor cTop, TColor cBot, int gloss) {
  MdClip rgn = Clip(r, rad, corners);
  // Removes the clip on every way out, an exception included; otherwise later drawing on the
  // surface would stay confined to this box.
  struct Guard {
    TMdSurface* s;
    MdClip* c;
    ~Guard() { s->Unclip(*c); }
  } guard{this, &rgn};
  int top = 4 * r.top, bottom = 4 * r.bottom;
  // Keeps the division below from dividing by zero for a box without height.
  int h = std::max(bottom - top, 1);
  for (int y = top; y < bottom; ++y) {
    // One colour for each sample row. A box two pixels high has 8 rows, which take 0, 12, 25 and
    // so on up to 87 percent, so cBot is approached but not reached.
    TColor c = MixColor(cTop, cBot, ((y - top) * 100) / h);
    // Gloss whitens the upper half evenly, which leaves a visible step at mid-height.
    if (gloss > 0 && y < top + h / 2) c = MixWhite(c, gloss);
    // A full-width strip is enough, since the mask set by Clip cuts it to the round corners.
    big_.fillRect(Rect(4 * r.left, y, 4 * r.right, y + 1), c);
  }
}

void TMdSurface::Line(const std::vector<double>& x, const std::vector<double>& y, TColor color, double widthPx) {
  // The points are given as two parallel lists. A shorter y list draws nothing, as the loop would
  // read past its end.
  if (x.size() < 2 || y.size() < x.size()) return;
  TMdPoints pts;
  for (std::size_t i = 0; i < x.size(); ++i) pts.push_back({RoundEven(4 * x[i]), RoundEven(4 * y[i])});
  // The width is rounded to samples, 1.5 pixels to 6, and never falls below one sample, so a very
  // thin line still shows faintly.
  big_.polyline(pts, color, std::max(RoundEven(4 * widthPx), 1));
}

void TMdSurface::Dot(double cx, double cy, double radius, TColor color) {
  // Centre and radius are in pixels. For cx = 8 and radius 0.9 the box runs from 28.4 to 35.6,
  // rounded to 28 and 36 samples.
  big_.fillEllipse(RoundEven(4 * (cx - radius)), RoundEven(4 * (cy - radius)), RoundEven(4 * (cx + radius)),
                   RoundEven(4 * (cy + radius)), color);
}

// Replaces the backdrop by a picture. Each source pixel fills a whole block of samples, so blocks
// that nothing is drawn on average back to exactly the same colour in Commit. Call it before
// drawing, because it overwrites the surface and ignores the mask.
void TMdSurface::Grab(const PixelImage& src, int x, int y) {
  for (int by = 0; by < big_.height(); ++by)
    for (int bx = 0; bx < big_.width(); ++bx) {
      TColor c = src.pixel(x + bx / Factor, y + by / Factor);
      // Samples that fall outside src keep the backdrop given to the constructor.
      if (c == clNone && !src.valid(x + bx / Factor, y + by / Factor)) continue;
      big_.at(bx, by) = c;
    }
}

void TMdSurface::Commit(PixelImage& dest, int x, int y) const {
  std::int64_t stamp = PerfStamp();
  // Three sums, red, green and blue, for each pixel of one row. Adding up sample rows in turn
  // reads the large picture in memory order.
  std::vector<int> sum(std::size_t(fw_) * 3);
  for (int ry = 0; ry < fh_; ++ry) {
    // The 4 x 4 block of each destination pixel, summed a sample row at a time.
    std::fill(sum.begin(), sum.end(), 0);
    for (int sy = 0; sy < Factor; ++sy) {
      const TColor* row = big_.pixels().data() + std::size_t(ry * Factor + sy) * std::size_t(big_.width());
      for (int rx = 0; rx < fw_; ++rx)
        for (int sx = 0; sx < Factor; ++sx) {
          const TColor c = row[rx * Factor + sx];
          // Sixteen samples of at most 255 add up to at most 4080, far within an int.
          sum[3 * rx] += GetRValue(c);
          sum[3 * rx + 1] += GetGValue(c);
          sum[3 * rx + 2] += GetBValue(c);
        }
    }
    // Half the sample count is added before dividing, to round to nearest: 8 white samples out of
    // 16 on black give (2040 + 8) / 16 = 128. Writing through setPixel keeps to the clip and mask
    // of dest.
    constexpr int n = Factor * Factor;
    for (int rx = 0; rx < fw_; ++rx)
      dest.setPixel(x + rx, y + ry,
                    MakeColor((sum[3 * rx] + n / 2) / n, (sum[3 * rx + 1] + n / 2) / n, (sum[3 * rx + 2] + n / 2) / n));
  }
  PerfStop("md.Surface.Commit", stamp);
}

// =====================================================================================================================
// Per-pixel shape painters

float RoundBoxDistance(float px, float py, float hw, float hh, float rtl, float rtr, float rbr, float rbl) {
  // Signed distance to a box centred on (0, 0) with half sizes hw and hh: negative inside, 0 on
  // the outline, positive outside. The signs of px and py choose which corner's radius applies.
  float r;
  if (px <= 0 && py <= 0)
    r = rtl;
  else if (px > 0 && py <= 0)
    r = rtr;
  else if (px > 0)
    r = rbr;
  else
    r = rbl;
  // Distances past the straight part of each side, that is, relative to the box holding the arc
  // centres.
  float qx = std::fabs(px) - (hw - r), qy = std::fabs(py) - (hh - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  // Outside a corner the root gives the round distance; inside, the larger of the two negatives
  // counts. With hw = hh = 10 and r = 4, the centre gives -6 - 4 = -10 and the point (10, 0) gives
  // 4 - 4 = 0.
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Eased step from 0 to 1 that is flat at both ends: 0.25 gives 0.156, 0.5 gives 0.5. Values
// outside are held to the ends.
float SmoothStep01(float x) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return x * x * (3 - 2 * x);
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
  return float(SegDist(px, py, ax, ay, bx, by));
}

std::uint8_t ClampRoundByte(float v) {
  // The limits are tested before the conversion, because a value outside 0..255 would wrap in the
  // byte.
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return std::uint8_t(RoundEven(v));
}

// Paints rectangle a in full, backdrop included, with the rounded box s on it. s may reach beyond
// a, which PaintSmoothPanel uses to get a single corner. For each pixel the layers go on in this
// order: backdrop, shadow, fill, dark edge, bevel, gloss, pressed shading, ring, glyph. A null
// style paints nothing.
void PaintSmoothShape(PixelImage& canvas, const Rect& a, const Rect& s, float rtl, float rtr, float rbr, float rbl,
                      const TMdSmoothStyle* style) {
  if (!style) return;
  const TMdSmoothStyle& st = *style;
  float hw = s.width() / 2.0f, hh = s.height() / 2.0f;
  if (a.width() < 2 || a.height() < 2 || hw < 1 || hh < 1) return;
  float lim = std::min(hw, hh);
  // Each radius is cut to half the shorter side; a larger one would break the distance formula.
  rtl = std::min(rtl, lim);
  rtr = std::min(rtr, lim);
  rbr = std::min(rbr, lim);
  rbl = std::min(rbl, lim);
  // Centre of the shape counted from the corner of a, since the loops count pixels from there.
  float cx = (s.left + s.right) / 2.0f - a.left, cy = (s.top + s.bottom) / 2.0f - a.top;

  TColor fill = ColorToRGB(st.Fill), back = ColorToRGB(st.Back), ringC = ColorToRGB(st.RingColor),
         glyphC = ColorToRGB(st.GlyphColor);
  float lift = 0, dark = 0;
  if (!st.Flat) {
    // lift whitens the top of the fill and dark shades its bottom. Lift 0 gives 0.14 and 0.10;
    // Lift -10, as in a pressed button, gives 0.04 and 0.15. A flat style keeps both at 0 and has
    // one even colour.
    lift = std::clamp((st.Lift + 14) / 100.0f, 0.0f, 0.6f);
    if (st.Dark) lift *= 0.55f;
    dark = std::clamp((10 - st.Lift / 2.0f) / 100.0f, 0.0f, 0.5f);
  }
  // Channel arrays are in blue, green, red order throughout; MakeColor at the end of the loop
  // takes them back in reverse.
  const int fc[3] = {GetBValue(fill), GetGValue(fill), GetRValue(fill)};
  // The fill changes from top to bottom only, so its colour is worked out once for each row, not
  // for each pixel.
  std::vector<std::array<float, 3>> rows(std::size_t(a.height()));
  for (int y = 0; y < a.height(); ++y) {
    float t = std::clamp((y + 0.5f - (cy - hh)) / (2 * hh), 0.0f, 1.0f);
    for (int k = 0; k < 3; ++k) rows[std::size_t(y)][std::size_t(k)] = (fc[k] + (255 - fc[k]) * lift * (1 - t)) * (1 - dark * t);
  }
  // Shadow strength as a share, stronger on dark backgrounds: Shadow 55 on a light one gives 0.55
  // * 0.24 = 0.132.
  float sh = st.Shadow / 100.0f * (st.Dark ? 0.4f : 0.24f);
  // The glyph is sized by the shorter side so that it keeps its proportions; its stroke stays at
  // least 1.5 pixels thick.
  float m = std::min(2 * hw, 2 * hh);
  float gw = std::max(0.13f * m, 1.5f);
  auto dist = [&](float x, float y) { return RoundBoxDistance(x, y, hw, hh, rtl, rtr, rbr, rbl); };
  const int bc[3] = {GetBValue(back), GetGValue(back), GetRValue(back)};
  const int rc[3] = {GetBValue(ringC), GetGValue(ringC), GetRValue(ringC)};
  const int gc[3] = {GetBValue(glyphC), GetGValue(glyphC), GetRValue(glyphC)};

  // The result is gathered in a picture of its own and goes to the canvas in one copy, where the
  // canvas applies its clip and mask.
  PixelImage work(a.width(), a.height());
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      float px = x + 0.5f - cx, py = y + 0.5f - cy;
      float d = dist(px, py);
      // Coverage taken from the distance, a one-pixel ramp across the outline: 1 at d = -0.5 or
      // less, 0.5 on the outline, 0 from d = 0.5 on. This is the smoothing of this route, without
      // extra samples.
      float k0 = std::clamp(0.5f - d, 0.0f, 1.0f);
      float c[3];
      if (st.UseCanvas) {
        TColor cc = canvas.pixel(a.left + x, a.top + y);
        // Pixels outside the canvas have no picture to show through, so the given background
        // stands in.
        if (cc == clNone) cc = back;
        c[0] = GetBValue(cc), c[1] = GetGValue(cc), c[2] = GetRValue(cc);
      } else {
        for (int k = 0; k < 3; ++k) c[k] = float(bc[k]);
      }
      // Shadow
      float shadowS = 0;
      // The shadow is the same shape moved one pixel down, fading out over 2.6 pixels: 1.3 pixels
      // away it is at half strength. Fully covered pixels skip it.
      if (sh > 0 && k0 < 1) {
        float d1 = dist(px, py - 1);
        if (d1 < 2.6f) shadowS = d1 <= 0 ? 1.0f : 1 - SmoothStep01(d1 / 2.6f);
      }
      // Glyph coverage
      float gk = 0;
      if (k0 > 0 && st.Glyph != 0) {
        // Glyph 1 is a tick of two strokes, 2 a horizontal bar, any other value a round dot. Each
        // gets a one-pixel soft edge like the outline.
        if (st.Glyph == 1) {
          float d1 = SegmentDistance(px, py, -0.27f * m, 0.03f * m, -0.07f * m, 0.23f * m);
          float d2 = SegmentDistance(px, py, -0.07f * m, 0.23f * m, 0.29f * m, -0.21f * m);
          gk = 0.5f - (std::min(d1, d2) - gw / 2);
        } else if (st.Glyph == 2) {
          gk = 0.5f - (SegmentDistance(px, py, -0.24f * m, 0, 0.24f * m, 0) - gw / 2);
        } else {
          gk = 0.5f - (std::sqrt(px * px + py * py) - 0.24f * m);
        }
        // Multiplying by k0 keeps the glyph inside the shape.
        gk = std::clamp(gk, 0.0f, 1.0f) * k0;
      }
      float bevelK = 0;
      if (k0 > 0 && st.Bevel > 0 && d > -1.6f) {
        // Bevel weight rising from 0 at 1.6 pixels inside to 1 on the outline.
        float w = d / 1.6f + 1;
        // Differences of the distance across one pixel give the direction pointing out of the
        // shape, on sides and arcs alike.
        float gx = dist(px + 0.5f, py) - dist(px - 0.5f, py);
        float gy = dist(px, py + 0.5f) - dist(px, py - 0.5f);
        float len = std::sqrt(gx * gx + gy * gy);
        // Where the distance does not change in any direction there is nothing to normalise;
        // straight up is used in place of a division by almost zero.
        if (len <= 1e-4f) {
          gx = 0;
          gy = -1;
        } else {
          gx /= len;
          gy /= len;
        }
        // Light comes from above and slightly left. q is positive on rims facing it, which get the
        // strong highlight; rims facing away get a weaker one, and 0.14 is the base for the rest.
        float q = -0.42f * gx - 0.91f * gy;
        float qp = std::max(q, 0.0f), qn = std::max(-q, 0.0f);
        bevelK = std::min(w * st.Bevel / 100.0f * (0.95f * qp * qp + 0.5f * qn * qn + 0.14f), 0.95f) * k0;
      }
      float glossK = 0;
      if (k0 > 0 && st.Gloss > 0) {
        // Runs from 0 at the top of the shape to 1 at the bottom. The gloss fades out at 0.55 of
        // the height and weakens to 0.6 of its strength at the left and right sides.
        float v = (py + hh) / (2 * hh);
        if (v < 0.55f)
          glossK = (1 - SmoothStep01(v / 0.55f)) * st.Gloss / 100.0f * 0.42f * ((1 - std::fabs(px) / hw) * 0.4f + 0.6f) * k0;
      }
      for (int k = 0; k < 3; ++k) {
        float C = c[k];
        // Weighted by the uncovered share, so the shadow darkens the backdrop and not the fill.
        if (shadowS > 0) C = C - C * shadowS * sh * (1 - k0);
        if (k0 > 0) {
          C = C + (rows[std::size_t(y)][std::size_t(k)] - C) * k0 * st.FillOpacity / 100.0f;
          if (!st.Pressed && d > -0.9f) {
            float e = st.EdgeDark < 1 ? 0.1f : st.EdgeDark / 100.0f;
            // Darkens a rim 0.9 pixels deep, strongest on the outline. An EdgeDark below 1 stands
            // for the usual 10 percent, so 0 does not switch the rim off.
            C = C - C * k0 * (1 - SmoothStep01(d / -0.9f)) * e;
          }
          if (bevelK > 0) C = C + (255 - C) * bevelK;
          if (glossK > 0) C = C + (255 - C) * glossK;
          if (st.Pressed) {
            // A pressed shape gets a shade of up to 20 percent over its top 3.5 pixels and a light
            // line at the bottom, which makes it look sunk in.
            if (py + hh < 3.5f) C = C - C * (1 - (py + hh) / 3.5f) * 0.2f * k0;
            if (hh - py < 1.6f) C = C + (255 - C) * (1 - (hh - py) / 1.6f) * 0.55f * k0;
          }
          if (st.Ring > 0) {
            float u = -d;
            // The ring is a soft line centred 2.2 pixels inside the outline, reaching 0.8 pixels
            // to either side.
            if (u > 1.4f && u < 3)
              C = C + (rc[k] - C) * st.Ring / 100.0f * SmoothStep01(1 - std::fabs(u - 2.2f) / 0.8f) * k0;
          }
          // The glyph goes on last so that gloss and bevel do not tint it.
          if (gk > 0) C = C + (gc[k] - C) * gk;
        }
        c[k] = C;
      }
      work.at(x, y) = MakeColor(ClampRoundByte(c[2]), ClampRoundByte(c[1]), ClampRoundByte(c[0]));
    }
  canvas.copyFrom(work, Rect(0, 0, a.width(), a.height()), a.left, a.top);
}

namespace {
// Common start of the smooth painters. A brightness below 110 counts as dark, which changes lift,
// shadow and the amount of white in the fills; the fields not set here keep the defaults of
// TMdSmoothStyle.
TMdSmoothStyle BaseStyle(TColor back) {
  TMdSmoothStyle s;
  s.Back = back;
  s.Dark = GetColorLuma(back) < 110;
  s.FillOpacity = 100;
  return s;
}
}  // namespace

// States are 1 for hover, 2 for pressed and 3 for disabled; other values draw the normal button.
// Below 6 pixels either way there is no room for the effects, so just the background is painted.
void PaintSmoothButton(PixelImage& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state, bool focused) {
  if (r.width() < 6 || r.height() < 6) {
    canvas.fillRect(r, back);
    return;
  }
  // The margins leave room for the shadow, with more below than above, and shrink on small
  // buttons. An 80 x 24 button at (0, 0) gets the box 2, 1, 78, 21, so its radius is 10.
  Rect s(r.left + (r.width() <= 23 ? 1 : 2), r.top + (r.height() <= 21 ? 0 : 1), r.right - (r.width() <= 23 ? 1 : 2),
         r.bottom - (r.height() <= 21 ? 1 : 3));
  // Pressing shrinks the shape by a pixel on each side; the radius is taken afterwards so that the
  // ends stay round.
  if (state == 2) s = s.inflate(-1, -1);
  float rad = std::min(s.height() / 2.0f, 20.0f);
  TMdSmoothStyle st = BaseStyle(back);
  // A face that hardly differs from the background would be invisible, so the button is drawn as a
  // whitened patch of the background.
  if (AreColorsNear(face, back, 12)) {
    st.Fill = MixColor(back, 0xFFFFFF, st.Dark ? 14 : 58);
    st.Gloss = 38;
  } else {
    st.Fill = MixColor(back, face, 70);
    st.Gloss = 55;
  }
  st.Bevel = 75;
  st.Shadow = 55;
  if (state == 1) {
    st.Lift = 7;
    st.Bevel = 92;
    st.Gloss += 8;
  } else if (state == 2) {
    st.Pressed = true;
    st.Lift = -10;
    st.Shadow = 20;
    st.Gloss /= 2;
    st.Bevel = 55;
  } else if (state == 3) {
    // Needs the fill chosen above: a disabled button moves it back towards the background, keeping
    // 38 percent.
    st.Fill = MixColor(back, st.Fill, 38);
    st.Gloss = 0;
    st.Bevel = 22;
    st.Shadow = 0;
  }
  if (focused && state != 3) {
    st.Ring = 70;
    // Taken from the fill after the state has changed it, so the ring contrasts with what is
    // really shown.
    st.RingColor = GetTextColorFor(st.Fill);
  }
  PaintSmoothShape(canvas, r, s, rad, rad, rad, rad, &st);
}

// Draws a small round or square-like face. The glyph is applied to coloured faces alone; an
// uncoloured one ignores both face and glyph.
void PaintSmoothRoundFace(PixelImage& canvas, const Rect& r, TColor back, TColor face, bool colored, bool pill,
                          int glyph, bool disabled) {
  if (r.width() <= 5 || r.height() <= 5) {
    canvas.fillRect(r, back);
    return;
  }
  // The bottom row is left free for the shadow.
  Rect s(r.left, r.top, r.right, r.bottom - 1);
  float rad = pill ? s.height() / 2.0f : 4.0f;
  TMdSmoothStyle st = BaseStyle(back);
  if (colored) {
    st.Fill = MixColor(back, face, 88);
    st.Gloss = 50;
    st.Bevel = 70;
    st.EdgeDark = 20;
    st.Glyph = glyph;
    st.GlyphColor = GetTextColorFor(st.Fill);
  } else {
    st.Fill = MixColor(back, 0xFFFFFF, st.Dark ? 14 : 56);
    st.Gloss = 30;
    st.Bevel = 80;
    st.EdgeDark = 34;
  }
  st.Shadow = 28;
  if (disabled) {
    st.Fill = MixColor(back, st.Fill, 40);
    st.Gloss = 0;
    st.Bevel = 25;
    st.Shadow = 0;
    // Uses the fill already paled above, so that the mark fades along with its face.
    st.GlyphColor = MixColor(st.Fill, back, 35);
  }
  PaintSmoothShape(canvas, r, s, rad, rad, rad, rad, &st);
}

void PaintSmoothRoundRect(PixelImage& canvas, const Rect& r, TColor fill, TColor back, int radius) {
  if (r.width() <= 5 || r.height() <= 5) {
    canvas.fillRect(r, back);
    return;
  }
  Rect s = r.inflate(-1, -1);
  // The radius given is doubled, then held to half the height: radius 6 on a shape 20 high gives
  // min(10, 12) = 10.
  float rad = std::min(s.height() / 2.0f, 2.0f * radius);
  TMdSmoothStyle st = BaseStyle(back);
  st.Fill = fill;
  st.Gloss = 28;
  st.Bevel = 55;
  PaintSmoothShape(canvas, r, s, rad, rad, rad, rad, &st);
}

void PaintSmoothTab(PixelImage& canvas, const Rect& r, int baseLine, TColor back, bool active, bool hot, bool enabled) {
  // The area ends just before baseLine, so the line under the tabs is not touched.
  Rect a(r.left, r.top, r.right, baseLine);
  if (a.width() < 8 || a.height() < 10) return;
  canvas.fillRect(a, back);
  // An idle tab, or a hot one that is disabled, is left as plain background for the caption.
  if (!active && !(hot && enabled)) return;
  Rect s(a.left + 2, a.top + 3, a.right - 2, a.bottom - 5);
  float rad = std::min(s.height() / 2.0f, 18.0f);
  TMdSmoothStyle st = BaseStyle(back);
  if (active) {
    st.Fill = MixColor(back, 0xFFFFFF, st.Dark ? 20 : 62);
    st.Gloss = 50;
    st.Bevel = 85;
    st.Shadow = 45;
    st.Lift = 4;
  } else {
    st.Fill = MixColor(back, 0xFFFFFF, st.Dark ? 10 : 28);
    st.Gloss = 18;
    st.Bevel = 40;
  }
  PaintSmoothShape(canvas, a, s, rad, rad, rad, rad, &st);
}

// Paints a square panel with its frame and inner highlights first, then covers each requested
// corner with a rounded one drawn against back.
void PaintSmoothPanel(PixelImage& canvas, const Rect& r, TColor back, TColor face, int radius, TMdCorners corners) {
  if (r.width() <= 5 || r.height() <= 5) return;
  int rr = radius;
  if (rr > r.width() / 2) rr = r.width() / 2;
  if (rr > r.height() / 2) rr = r.height() / 2;
  canvas.fillRect(r, face);
  canvas.frameRect(r, MixBlack(face, 13));
  // A highlight line stops where a rounded corner begins; at a square corner it starts one pixel
  // in, just beside the frame.
  auto endAt = [&](TMdCorner c) { return (corners & mdCorner(c)) ? rr : 1; };
  canvas.fillRect(Rect(r.left + endAt(mdTL), r.top + 1, r.right - endAt(mdTR), r.top + 2), MixWhite(face, 60));
  canvas.fillRect(Rect(r.left + endAt(mdBL), r.bottom - 2, r.right - endAt(mdBR), r.bottom - 1), MixWhite(face, 18));
  canvas.fillRect(Rect(r.left + 1, r.top + endAt(mdTL), r.left + 2, r.bottom - endAt(mdBL)), MixWhite(face, 42));
  canvas.fillRect(Rect(r.right - 2, r.top + endAt(mdTR), r.right - 1, r.bottom - endAt(mdBR)), MixWhite(face, 18));
  if (rr < 2) return;
  TMdSmoothStyle st = BaseStyle(face);
  // The style was built from face so that light or dark is judged by the panel; the area outside
  // the corner must still show the real background.
  st.Back = back;
  st.Fill = face;
  // Without the top-to-bottom shading the corner tiles match the evenly filled panel; otherwise a
  // seam would show.
  st.Flat = true;
  float f = float(rr);
  // Each call paints a tile of rr pixels cut from a box of 4 * rr, so one corner of the box falls
  // into the tile and the other three lie outside. With rr = 12 the tile is 12 and the box 48
  // pixels wide.
  if (corners & mdCorner(mdTL))
    PaintSmoothShape(canvas, Rect::fromBounds(r.left, r.top, rr, rr), Rect::fromBounds(r.left, r.top, 4 * rr, 4 * rr), f, 0,
                     0, 0, &st);
  if (corners & mdCorner(mdTR))
    PaintSmoothShape(canvas, Rect(r.right - rr, r.top, r.right, r.top + rr), Rect(r.right - 4 * rr, r.top, r.right, r.top + 4 * rr),
                     0, f, 0, 0, &st);
  if (corners & mdCorner(mdBL))
    PaintSmoothShape(canvas, Rect(r.left, r.bottom - rr, r.left + rr, r.bottom),
                     Rect(r.left, r.bottom - 4 * rr, r.left + 4 * rr, r.bottom), 0, 0, 0, f, &st);
  if (corners & mdCorner(mdBR))
    PaintSmoothShape(canvas, Rect(r.right - rr, r.bottom - rr, r.right, r.bottom),
                     Rect(r.right - 4 * rr, r.bottom - 4 * rr, r.right, r.bottom), 0, 0, f, 0, &st);
}

// =====================================================================================================================
// Corner masks and the rounded-corner painter

namespace {
// The radius the masks were built for, and also their row length. 0 means there are none.
int g_MaskRadius = 0;
// Coverage for a top-left corner, row by row; the other corners read it mirrored. The outer mask
// is the whole shape, the inner one the part within a one-pixel border.
std::vector<std::uint8_t> g_OuterMask, g_InnerMask;
// The scratch tile: the corner painter copies a tile here, blends it and writes it back.
std::unique_ptr<PixelImage> g_CornerDib;
}  // namespace

void BuildCornerMasks(int r) {
  g_OuterMask.assign(std::size_t(std::max(r, 0)) * std::size_t(std::max(r, 0)), 0);
  g_InnerMask = g_OuterMask;
  // The inner arc shares the centre (r, r) but has a radius one less, which leaves a border one
  // pixel wide between the two.
  double r2 = double(r) * r, i2 = double(r - 1) * (r - 1);
  for (int y = 0; y < r; ++y)
    for (int x = 0; x < r; ++x) {
      int co = 0, ci = 0;
      // 64 sample points for each pixel, scaled to 0..255: 32 hits give 32 * 255 / 64 = 127 and
      // all 64 give exactly 255.
      for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) {
          double sx = x + (i + 0.5) / 8, sy = y + (j + 0.5) / 8;
          double dx = sx - r, dy = sy - r, d2 = dx * dx + dy * dy;
          if (d2 <= r2) ++co;
          // The tests against 1 keep the straight first row and column out of the inner mask, so
          // the border carries on along the edges.
          if (sx >= 1 && sy >= 1 && d2 <= i2) ++ci;
        }
      g_OuterMask[std::size_t(y * r + x)] = std::uint8_t(co * 255 / 64);
      g_InnerMask[std::size_t(y * r + x)] = std::uint8_t(ci * 255 / 64);
    }
  g_MaskRadius = r;
}

int CornerMaskRadius() { return g_MaskRadius; }
// x and y must lie in 0..radius-1 and the masks must be built, as nothing is checked. The same
// holds for the inner mask.
std::uint8_t OuterCornerMask(int x, int y) { return g_OuterMask[std::size_t(y * g_MaskRadius + x)]; }
std::uint8_t InnerCornerMask(int x, int y) { return g_InnerMask[std::size_t(y * g_MaskRadius + x)]; }

bool EnsureCornerDib(int size) {
  // The tile is kept while it is wide enough and replaced only to grow: after a request for 20,
  // one for 12 reuses the same tile.
  if (g_CornerDib && g_CornerDib->width() >= size) return true;
  g_CornerDib = std::make_unique<PixelImage>(std::max(size, 16), std::max(size, 16));
  return true;
}

void FreeCornerDib() { g_CornerDib.reset(); }

// Setting the radius to 0 is what makes the next PaintRoundedCorners build the masks again; with
// the old radius left it would read empty vectors.
void ReleaseCornerMasks() {
  g_OuterMask.clear();
  g_InnerMask.clear();
  g_MaskRadius = 0;
}

void PaintRoundedCorners(PixelImage& dc, int w, int h, int radius, TColor back, TModernCorners corners,
                         const TCornerPixelFilter& filter, const TCornerFrame* frame) {
  static const TCornerFrame kNoFrame{};
  const TCornerFrame& fr = frame ? *frame : kNoFrame;
  const int R = radius;
  // Controls too small for the radius are left square: R = 8 needs a width of 32 and a height of
  // 20. A radius below 2 matters only when a frame is to be drawn.
  if ((R < 2 && !fr.On) || w < 4 * R || h < 2 * R + 4) return;
  // The masks are kept for one radius at a time, so controls that alternate between two radii
  // rebuild them on each call.
  if (R >= 2 && g_MaskRadius != R) BuildCornerMasks(R);

  TColor topE, botE;
  bool topB, botB;
  if (fr.On) {
    topE = ColorToRGB(fr.FrameColor);
    botE = ColorToRGB(fr.TwoTone ? fr.FrameColor2 : fr.FrameColor);
    topB = botB = true;
  } else {
    // With no frame given, the border is read from the picture: the middle pixel of the top edge
    // is compared with the one three rows further in, and a difference means a border of that
    // colour. The bottom is tested separately. valid() must agree, because clNone from outside the
    // picture would pass for a border.
    topE = dc.pixel(w / 2, 0);
    topB = dc.valid(w / 2, 0) && topE != dc.pixel(w / 2, 3);
    botE = dc.pixel(w / 2, h - 1);
    botB = dc.valid(w / 2, h - 1) && botE != dc.pixel(w / 2, h - 4);
  }
  const TColor bk = ColorToRGB(back), fill = ColorToRGB(fr.FillColor);

  if (R >= 2) {
    EnsureCornerDib(R);
    const TModernCorner order[4] = {mcTopLeft, mcTopRight, mcBottomLeft, mcBottomRight};
    for (TModernCorner c : order) {
      if (!(corners & (1u << c))) continue;
      bool top = c == mcTopLeft || c == mcTopRight;
      TColor e = top ? topE : botE;
      bool bordered = top ? topB : botB;
      for (int y = 0; y < R; ++y)
        for (int x = 0; x < R; ++x) {
          // Mirrors the top-left mask onto the other corners: with w = 100, x = 0 is column 99 on
          // the right side.
          int col = (c == mcTopLeft || c == mcBottomLeft) ? x : w - 1 - x;
          int row = top ? y : h - 1 - y;
          int o = g_OuterMask[std::size_t(y * R + x)];
          // Without a border the inner coverage equals the outer one, so the edge colour gets a
          // share of 0 below.
          int i = bordered ? g_InnerMask[std::size_t(y * R + x)] : o;
          // Pixels of the frame band take the fill colour as their content, whatever the control
          // has drawn there.
          bool band = fr.On && std::min({col, row, w - 1 - col, h - 1 - row}) < fr.Width;
          // A pixel wholly inside the shape would come out unchanged, so it is not read or
          // written.
          if (o == 255 && i == 255 && !band) continue;
          if (filter && !filter(col, row)) continue;
          TColor cur;
          if (band) {
            cur = fill;
          } else {
            // Outside the picture there is nothing to blend with. The strips of the canvas version
            // rely on this to skip corners that lie elsewhere.
            if (!dc.valid(col, row)) continue;
            cur = dc.pixel(col, row);
          }
          // The three shares add up to 255: o = 200 and i = 150 mix 55 parts background, 50 parts
          // edge and 150 parts content. Because the content is read back from the picture,
          // painting a corner twice would blend it twice.
          auto ch = [&](int b, int ee, int cc) { return (b * (255 - o) + ee * (o - i) + cc * i) / 255; };
          dc.setPixel(col, row, MakeColor(ch(GetRValue(bk), GetRValue(e), GetRValue(cur)),
                                          ch(GetGValue(bk), GetGValue(e), GetGValue(cur)),
                                          ch(GetBValue(bk), GetBValue(e), GetBValue(cur))));
        }
    }
  }

  if (fr.On && fr.DrawLines && fr.Width > 0) {
    // At least 1, so that with a radius of 0 the side lines start below the top line and do not
    // cover its end pixels.
    const int M = std::max(R, 1);
    // Kept so that the caller's clip can be put back after the lines; the frame's own region
    // replaces it in between.
    MdRegion saved = dc.clipRegion();
    if (!fr.ClipRgn.empty()) {
      MdRegion dev;
      Point o = dc.viewportOrigin();
      // The frame region is in logical coordinates while the picture's clip works in device ones,
      // hence the shift by the origin.
      for (const Rect& r : fr.ClipRgn.rects) dev.rects.push_back(r.offset(o.x, o.y));
      dc.setClipRegion(dev);
    }
    TColor f1 = fr.FrameColor, f2 = fr.TwoTone ? fr.FrameColor2 : fr.FrameColor;
    dc.fillRect(Rect(R, 0, w - R, 1), f1);
    dc.fillRect(Rect(R, h - 1, w - R, h), f2);
    // With two tones the top line has the first colour and the bottom line the second; the sides
    // use mixes of 35 and 65 percent so that the change looks gradual.
    dc.fillRect(Rect(0, M, 1, h - M), fr.TwoTone ? BlendColor(fr.FrameColor, fr.FrameColor2, 35) : f1);
    dc.fillRect(Rect(w - 1, M, w, h - M), fr.TwoTone ? BlendColor(fr.FrameColor, fr.FrameColor2, 65) : f1);
    if (fr.Width > 1) {
      // The rest of the frame's width inside the one-pixel lines is filled, starting M from the
      // ends to leave the blended corners alone.
      dc.fillRect(Rect(M, 1, w - M, fr.Width), fr.FillColor);
      dc.fillRect(Rect(M, h - fr.Width, w - M, h - 1), fr.FillColor);
      dc.fillRect(Rect(1, M, fr.Width, h - M), fr.FillColor);
      dc.fillRect(Rect(w - fr.Width, M, w - 1, h - M), fr.FillColor);
      if (fr.TwoTone && fr.InnerShade) {
        // A slightly darker row under the top line and a lighter one above the bottom line give
        // the band depth.
        dc.fillRect(Rect(M, 1, w - M, 2), BlendColor(fr.FillColor, 0, 8));
        dc.fillRect(Rect(M, h - 2, w - M, h - 1), BlendColor(fr.FillColor, 0xFFFFFF, 55));
      }
    }
    dc.setClipRegion(saved);
  }
}

// aRadius is a radius code as in ResolveRadiusToken. With aAlNoneOnly set, aligned controls are
// left square, and outside the modern look nothing is done.
void KalvModernCornersOnCanvas(PixelImage& canvas, int width, int height, TColor parentBack, int aRadius, bool aligned,
                               bool aAlNoneOnly, TModernCorners aCorners) {
  if (aAlNoneOnly && aligned) return;
  if (!IsModernLook()) return;
  TCornerFrame none{};
  // The visibility filter spares the reading and blending of pixels that setPixel would refuse
  // anyway.
  PaintRoundedCorners(canvas, width, height, ResolveRadiusToken(aRadius), parentBack, aCorners,
                      [&canvas](int x, int y) { return canvas.isVisible(x, y); }, &none);
}

void DrawModernCornersInRect(PixelImage* canvas, const Rect& r, TColor back, int aRadius, TModernCorners aCorners) {
  if (!canvas) return;
  // Moves the origin so that r's top-left corner becomes (0, 0), which is where
  // PaintRoundedCorners expects the control.
  canvas->moveViewportOrigin(r.left, r.top);
  // Puts the origin back on every way out; a shift left behind would displace all later drawing on
  // this picture.
  struct Restore {
    PixelImage* c;
    int dx, dy;
    ~Restore() { c->moveViewportOrigin(-dx, -dy); }
  } restore{canvas, r.left, r.top};
  TCornerFrame none{};
  PaintRoundedCorners(*canvas, r.width(), r.height(), ResolveRadiusToken(aRadius), back, aCorners, nullptr, &none);
}

// =====================================================================================================================
// Surface glyphs

void DrawChevron(PixelImage& dest, const Rect& r, TColor color, TColor back, int dir, double widthPx) {
  if (r.width() < 4 || r.height() < 4) return;
  // The surface starts filled with back and is committed whole, so the rectangle's old content is
  // replaced.
  TMdSurface s(r.width(), r.height(), back);
  double cx = s.Width() / 2.0, cy = s.Height() / 2.0;
  std::vector<double> x, y;
  // 1 points up, 2 left, 3 right, anything else down. The size is fixed at about 7 by 4 pixels
  // around the centre and does not grow with r.
  switch (dir) {
    case 1: x = {cx - 3.6, cx, cx + 3.6}; y = {cy + 2, cy - 2, cy + 2}; break;
    case 2: x = {cx + 2, cx - 2, cx + 2}; y = {cy - 3.6, cy, cy + 3.6}; break;
    case 3: x = {cx - 2, cx + 2, cx - 2}; y = {cy - 3.6, cy, cy + 3.6}; break;
    default: x = {cx - 3.6, cx, cx + 3.6}; y = {cy - 2, cy + 2, cy - 2}; break;
  }
  s.Line(x, y, color, widthPx);
  s.Commit(dest, r.left, r.top);
}

namespace {

// Drawing on a 16-unit design grid scaled to a square surface.
class GridPainter {
public:
  GridPainter(TMdSurface& s, TColor back, bool dim) : s_(s), back_(ColorToRGB(back)), dim_(dim), u_(s.Width() / 16.0) {}

  // Dimming pulls each colour 60 percent towards the background, so a disabled glyph needs no
  // colours of its own.
  TColor Col(int r, int g, int b) const { return dim_ ? MixColor(MakeColor(r, g, b), back_, 60) : MakeColor(r, g, b); }
  TColor Back() const { return back_; }

  void Box(double x1, double y1, double x2, double y2, double r, TColor c) {
    int l = B(x1), t = B(y1), rt = B(x2), bt = B(y2);
    if (r == 0)
      s_.Canvas().fillRect(Rect(l, t, rt, bt), c);
    else
      s_.Canvas().fillRoundRect(l, t, rt, bt, 2 * B(r), 2 * B(r), c);
  }
  void Poly(std::initializer_list<std::pair<double, double>> pts, TColor c) {
    TMdPoints p;
    for (auto& q : pts) p.push_back({B(q.first), B(q.second)});
    s_.Canvas().fillPolygon(p, c, false);
  }
  void LineG(double x1, double y1, double x2, double y2, double w, TColor c) {
    // Scaled to pixels only, because TMdSurface::Line multiplies by 4 itself. Box and Poly write
    // to the sample picture directly and use B for both steps.
    s_.Line({u_ * x1, u_ * x2}, {u_ * y1, u_ * y2}, c, u_ * w);
  }
  void DotG(double cx, double cy, double r, TColor c) { s_.Dot(u_ * cx, u_ * cy, u_ * r, c); }

private:
  // Grid units to samples: on a 24-pixel surface u_ is 1.5, so one unit is 6 samples.
  int B(double v) const { return RoundEven(4 * u_ * v); }
  TMdSurface& s_;
  TColor back_;
  bool dim_;
  double u_;
};

void FixedDisk(GridPainter& g) {
  g.Box(1, 4, 15, 12.6, 2, g.Col(91, 102, 115));
  g.Box(1, 4, 15, 9.8, 2, g.Col(137, 150, 165));
  g.LineG(2.8, 5.3, 13.2, 5.3, 0.9, g.Col(178, 189, 201));
  g.LineG(3, 11.2, 7.2, 11.2, 1.1, g.Col(170, 181, 194));
  g.DotG(12.4, 11.2, 0.9, g.Col(61, 190, 106));
}

template <class Draw>
void DrawGridGlyph(PixelImage& canvas, const Rect& r, TColor back, bool dim, Draw draw) {
  // The glyph is the largest square that fits, centred: in 24 x 16 it is 16 wide and starts 4
  // pixels in. Under 8 pixels nothing is drawn.
  int s = std::min(r.width(), r.height());
  if (s < 8) return;
  TMdSurface surf(s, s, ColorToRGB(back));
  GridPainter g(surf, back, dim);
  draw(g);
  surf.Commit(canvas, r.left + (r.width() - s) / 2, r.top + (r.height() - s) / 2);
}

}  // namespace

void DrawDriveGlyph(PixelImage& canvas, const Rect& r, int kind, TColor back, bool dim) {
  // Parts are painted from back to front, so their order matters. An unknown kind gets the plain
  // disk.
  DrawGridGlyph(canvas, r, back, dim, [kind](GridPainter& g) {
    switch (kind) {
      case 0:
        g.Box(5.4, 1.2, 10.6, 6.8, 0.7, g.Col(176, 186, 198));
        g.DotG(7.1, 3.4, 0.6, g.Col(92, 102, 115));
        g.DotG(8.9, 3.4, 0.6, g.Col(92, 102, 115));
        g.Box(4, 6.2, 12, 14.8, 1.8, g.Col(66, 133, 224));
        g.LineG(5.4, 8.2, 5.4, 13, 1.0, g.Col(132, 178, 240));
        g.DotG(8, 12.4, 0.9, g.Col(40, 94, 170));
        break;
      case 2:
        FixedDisk(g);
        // A disk in the background colour, larger than the badge, leaves a clear gap between the
        // badge and the drive.
        g.DotG(11.6, 11.4, 3.7, g.Back());
        g.DotG(11.6, 11.4, 2.8, g.Col(47, 128, 237));
        g.DotG(11.6, 11.4, 0.9, g.Col(255, 255, 255));
        break;
      case 3:
        g.DotG(8, 8, 6.7, g.Col(168, 180, 194));
        g.DotG(8, 8, 6.1, g.Col(214, 222, 231));
        g.Poly({{8, 8}, {9.9, 2.6}, {12.4, 4}, {13.7, 6.4}}, g.Col(160, 205, 245));
        g.DotG(8, 8, 2.2, g.Col(168, 180, 194));
        g.DotG(8, 8, 1.4, g.Back());
        break;
      case 4:
        // Five pins along the top and five along the bottom, at x = 2.7, 5.2, 7.7, 10.2 and 12.7.
        // The body is drawn after them and covers their inner ends.
        for (int i = 0; i <= 4; ++i) {
          double x = 2.7 + 2.5 * i;
          g.Box(x, 2.2, x + 1.3, 5, 0.3, g.Col(201, 169, 74));
          g.Box(x, 11, x + 1.3, 13.8, 0.3, g.Col(201, 169, 74));
        }
        g.Box(1.2, 4.2, 14.8, 11.8, 1.2, g.Col(47, 155, 140));
        g.Box(4.4, 5.9, 11.6, 10.1, 0.8, g.Col(31, 112, 100));
        break;
      default: FixedDisk(g); break;
    }
  });
}

void DrawFolderGlyph(PixelImage& canvas, const Rect& r, int kind, TColor back, bool dim) {
  DrawGridGlyph(canvas, r, back, dim, [kind](GridPainter& g) {
    TColor dark, light;
    if (kind == 2) {
      dark = g.Col(212, 142, 32);
      light = g.Col(255, 224, 128);
    } else if (kind == 1) {
      dark = g.Col(226, 160, 48);
      light = g.Col(250, 208, 100);
    } else {
      dark = g.Col(226, 160, 48);
      light = g.Col(247, 201, 92);
    }
    g.Box(1, 2.6, 7, 6, 1, dark);
    // Kind 0 has a straight front; the others get a narrower back and a slanted front over it,
    // like an open folder.
    if (kind == 0) {
      g.Box(1, 3.8, 15, 13.6, 1.6, dark);
      g.Box(1, 6, 15, 13.6, 1.6, light);
    } else {
      g.Box(1, 3.8, 13, 12.8, 1.6, dark);
      g.Poly({{3.4, 6.8}, {15.6, 6.8}, {13.4, 13.8}, {1.2, 13.8}}, light);
    }
  });
}

// =====================================================================================================================
// Modern painters

namespace {
// Percentages of black for the sunken look, from the edge inwards: five rows from the top and four
// columns from the left. They are scaled by BTN_SUNKEN.
const int kSunkenRows[5] = {52, 40, 28, 17, 8};
const int kSunkenCols[4] = {42, 28, 15, 6};
}  // namespace

// Works out one face colour f from background, face and state, then draws shape, shading, outline
// and focus ring on a surface and commits it. state is 1 for hover, 2 for pressed, 3 for disabled.
// back may be clNone to keep the picture already there, a negative style means BTN_STYLE, and
// radiusCode follows ResolveRadiusToken.
void PaintModernButtonFace(PixelImage& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state, bool focused,
                           int style, int radiusCode, bool sunken) {
  const int W = r.width(), H = r.height();
  if (W < 3 || H < 3) return;
  int rad = ResolveRadiusToken(radiusCode);
  bool grabbed = back == clNone;
  // Mixing still needs a single background colour, so the top-left pixel stands for the whole
  // backdrop.
  if (grabbed) back = canvas.pixel(r.left, r.top);
  // The smooth look has its own shapes, so style, radiusCode and sunken have no effect there.
  if (IsThemeTokenOn()) {
    PaintSmoothButton(canvas, r, back, face, state, focused);
    return;
  }
  if (style < 0) style = BTN_STYLE;
  int rr;
  switch (style) {
    case 2: rr = H / 2; break;
    case 4: rr = 5; break;
    case 5: rr = 2; break;
    case 6: rr = 8; break;
    default: rr = rad;
  }
  // Both limits are needed for narrow buttons: style 2 with H = 24 and W = 10 starts at 12 and
  // ends at 5.
  if (H < 2 * rr) rr = H / 2;
  if (W < 2 * rr) rr = W / 2;
  const TColor text = GetTextColorFor(back);
  // A face close to the background makes a flat tinted plate: it is coloured by mixing text colour
  // into the background and has its own tokens for each state.
  const bool ghost = AreColorsNear(face, back, 12);
  const bool pressed = state == 2, disabled = state == 3;
  TColor f;
  if (ghost) {
    int p = state == 1 ? BTN_GHOST_HOVER : state == 2 ? BTN_GHOST_DOWN : state == 3 ? BTN_GHOST_DISABLED : BTN_GHOST_NORMAL;
    f = MixColor(back, text, p);
  } else if (state == 1) {
    // Light faces darken under the mouse and dark ones lighten, so the change shows on both.
    f = GetColorLuma(face) >= 150 ? MixBlack(face, BTN_HOVER_ON_LIGHT) : MixWhite(face, BTN_HOVER_ON_DARK);
  } else if (pressed) {
    f = MixBlack(face, BTN_DOWN);
  } else if (disabled) {
    f = MixColor(face, back, BTN_DISABLED);
  } else {
    f = ColorToRGB(face);
  }
  // The sunken shading below already darkens the button, so it starts from the colour at rest;
  // with the pressed colour it would be darkened twice.
  if (sunken && pressed) f = ghost ? MixColor(back, text, BTN_GHOST_NORMAL) : ColorToRGB(face);

  TMdSurface s(W, H, back);
  // Must come before any drawing, so that the picture shows around the rounded corners in place of
  // one flat colour.
  if (grabbed) s.Grab(canvas, r.left, r.top);
  const Rect S(1, 1, W - 1, H - 1);
  if (style == 3 || style == 6) {
    TColor top, bot;
    if (disabled) {
      top = bot = f;
    } else if (pressed) {
      // Pressing swaps the gradient: dark at the top and light at the bottom, the reverse of a
      // raised button.
      top = MixBlack(f, 8);
      bot = MixWhite(f, 5);
    } else {
      top = MixWhite(f, 14);
      bot = MixBlack(f, 10);
    }
    s.Gradient(S, rr, mdAllCorners, top, bot, (style == 6 && !pressed && !disabled) ? 14 : 0);
  } else if (style == 4) {
    s.Fill(S, rr, mdAllCorners, f);
    if (!disabled) {
      // The light and dark strips are straight rectangles; the clip bends their ends to the round
      // corners.
      MdClip c = s.Clip(S, rr, mdAllCorners);
      if (pressed) {
        s.Canvas().fillRect(Rect(0, 4 * S.top, 4 * W, 4 * (S.top + 2)), MixBlack(f, 14));
      } else {
        s.Canvas().fillRect(Rect(0, 4 * S.top, 4 * W, 4 * (S.top + 1)), MixWhite(f, 26));
        s.Canvas().fillRect(Rect(0, 4 * (S.bottom - 2), 4 * W, 4 * S.bottom), MixBlack(f, 22));
      }
      s.Unclip(c);
    }
  } else {
    s.Fill(S, rr, mdAllCorners, f);
  }

  if (sunken && pressed) {
    MdClip c = s.Clip(S, rr, mdAllCorners);
    // With the default of 180 the first row gets 52 * 1.8 = 93.6, rounded to 94 percent black, and
    // the last 8 becomes 14.
    auto scaled = [](int v) { return RoundEven(v * BTN_SUNKEN / 100.0); };
    auto band = [&](int l, int t, int rt, int b, TColor col) { s.Canvas().fillRect(Rect(4 * l, 4 * t, 4 * rt, 4 * b), col); };
    for (int i = 0; i < 5; ++i) band(0, S.top + i, W, S.top + i + 1, MixBlack(f, scaled(kSunkenRows[i])));
    // Each column starts one row lower than the one before, so the left shading meets the top
    // shading along a diagonal and does not cut into its darker rows.
    for (int i = 0; i < 4; ++i) band(S.left + i, S.top + i + 1, S.left + i + 1, S.bottom, MixBlack(f, scaled(kSunkenCols[i])));
    band(S.right - 1, S.top, S.right, S.bottom, MixBlack(f, 14));
    band(0, S.bottom - 1, W, S.bottom, MixWhite(f, 30));
    band(0, S.bottom - 2, W, S.bottom - 1, MixWhite(f, 14));
    s.Unclip(c);
    // Drawn after the clip is removed and over the bands, so the outline stays even all round.
    s.Stroke(S, rr, mdAllCorners, MixBlack(f, 55), 1);
  } else if (style == 1 || ghost) {
    TColor edge = ghost ? MixColor(back, text, BTN_GHOST_EDGE) : MixBlack(f, BTN_EDGE);
    if (disabled) edge = MixColor(edge, back, 60);
    s.Stroke(S, rr, mdAllCorners, edge, 1);
  }
  if (focused && !disabled) {
    // The ring lies two pixels inside the shape with a radius two smaller, which keeps it parallel
    // to the outline. It is left out when too little room remains.
    Rect fr = S.inflate(-2, -2);
    if (fr.width() > 6 && fr.height() > 6)
      s.Stroke(fr, std::max(rr - 2, 0), mdAllCorners, MixColor(f, GetTextColorFor(f), BTN_FOCUS), 1);
  }
  s.Commit(canvas, r.left, r.top);
}

void PaintModernTab(PixelImage& canvas, const Rect& r, int baseLine, TColor back, TColor pageColor, TColor edgeColor,
                    bool active, bool hot, bool enabled, bool drawEdges, int radiusCode, int topInset) {
  // The surface includes the row at baseLine itself, one row more than the distance from the top.
  const int W = r.width(), H = baseLine - r.top + 1;
  if (W < 8 || H < 8) return;
  if (IsThemeTokenOn()) {
    PaintSmoothTab(canvas, r, baseLine, back, active, hot, enabled);
    return;
  }
  int rr = ResolveRadiusToken(radiusCode);
  // Only the width is checked here; Path limits the radius by the height as well.
  if (W < 2 * rr) rr = W / 2;
  TMdSurface s(W, H, back);
  const int B = baseLine - r.top;
  // The page's first row goes down before the tab, so an active tab can cover it and join the
  // page, while an inactive one ends above it.
  s.Fill(Rect(0, B, W, B + 1), 0, mdAllCorners, pageColor);
  if (drawEdges) s.Fill(Rect(0, B, W, B + 1), 0, mdAllCorners, MixColor(pageColor, edgeColor, TAB_PAGE_EDGE));
  if (active) {
    s.Fill(Rect(0, 0, W, B + 1), rr, mdTopCorners, pageColor);
    if (drawEdges) {
      s.StrokeTab(Rect(0, 0, W, B + 1), rr, MixColor(pageColor, edgeColor, TAB_ACTIVE_EDGE), 1);
      // Written in samples: the base row is 4 * B to 4 * B + 4, and 5 samples are left at each
      // side so that the side strokes, 4 samples wide, keep their ends.
      s.Canvas().fillRect(Rect(5, 4 * B, 4 * W - 5, 4 * B + 4), pageColor);
    }
  } else {
    // An inactive tab starts topInset lower, which makes the active one look taller. Being
    // disabled outranks being hot.
    int t = std::max(topInset, 0);
    int p = !enabled ? TAB_DISABLED : hot ? TAB_HOT : TAB_INACTIVE;
    s.Fill(Rect(0, t, W, B), rr, mdTopCorners, MixColor(back, pageColor, p));
    if (drawEdges) s.StrokeTab(Rect(0, t, W, B), rr, MixColor(back, edgeColor, TAB_EDGE), 1);
  }
  s.Commit(canvas, r.left, r.top);
}

void PaintModernPanel(PixelImage& canvas, const Rect& r, TColor back, TColor face, TColor edge, int radiusCode,
                      TMdCorners corners) {
  const int W = r.width(), H = r.height();
  if (W <= 3 || H <= 3) return;
  int rr = ResolveRadiusToken(radiusCode);
  if (W < 2 * rr) rr = W / 2;
  if (H < 2 * rr) rr = H / 2;
  if (IsThemeTokenOn()) {
    if (back == clNone) back = canvas.pixel(r.left, r.top);
    // The smooth look takes corners half as large again: 8 becomes 12.
    PaintSmoothPanel(canvas, r, back, face, rr + rr / 2, corners);
    return;
  }
  // A corner prepared in advance. With back == clNone its surface holds the picture from before
  // the panel was filled, which is why the tiles are made before the fill below.
  struct Tile {
    TMdCorner corner;
    int x, y;
    std::unique_ptr<TMdSurface> s;
  };
  std::vector<Tile> tiles;
  if (rr >= 2) {
    const std::pair<TMdCorner, Point> at[4] = {{mdTL, {r.left, r.top}},
                                               {mdTR, {r.right - rr, r.top}},
                                               {mdBL, {r.left, r.bottom - rr}},
                                               {mdBR, {r.right - rr, r.bottom - rr}}};
    for (const auto& [c, p] : at) {
      if (!(corners & mdCorner(c))) continue;
      Tile t{c, p.x, p.y, nullptr};
      if (back == clNone) {
        t.s = std::make_unique<TMdSurface>(rr, rr, clWhite);
        t.s->Grab(canvas, p.x, p.y);
      } else {
        t.s = std::make_unique<TMdSurface>(rr, rr, back);
      }
      tiles.push_back(std::move(t));
    }
  }
  // Fills the corners square as well; the tiles then put the background back there, together with
  // the arc.
  canvas.fillRect(r, face);
  canvas.frameRect(r, edge);
  for (Tile& t : tiles) {
    // The box in the tile's own pixels, four times its size and reaching out on the far sides: for
    // rr = 6 the top-right box runs from -18 to 6. Its other edges fall outside the surface and
    // are cut off, leaving one arc and its two line ends.
    Rect sq;
    switch (t.corner) {
      case mdTL: sq = Rect(0, 0, 4 * rr, 4 * rr); break;
      case mdTR: sq = Rect(rr - 4 * rr, 0, rr, 4 * rr); break;
      case mdBL: sq = Rect(0, rr - 4 * rr, 4 * rr, rr); break;
      case mdBR: sq = Rect(rr - 4 * rr, rr - 4 * rr, rr, rr); break;
    }
    t.s->Fill(sq, rr, mdCorner(t.corner), face);
    t.s->Stroke(sq, rr, mdCorner(t.corner), edge, 1);
    t.s->Commit(canvas, t.x, t.y);
  }
}

// =====================================================================================================================
// Bitmap colour replacement

void ReplaceBitmapColor(PixelImage& bitmap, TColor oldColor, TColor newColor) {
  // Compares stored values exactly, so oldColor has to be plain RGB: neither a system colour nor a
  // slightly different shade matches.
  for (int x = 0; x < bitmap.width(); ++x)
    for (int y = 0; y < bitmap.height(); ++y)
      if (bitmap.at(x, y) == oldColor) bitmap.at(x, y) = newColor;
}

void ReplaceTransparentColor(PixelImage& bitmap, TColor newColor) {
  if (bitmap.isEmpty()) return;
  // The top-left pixel defines the transparent colour, and every pixel equal to it is replaced,
  // including ones inside the drawing.
  const TColor key = bitmap.at(0, 0), brush = ColorToRGB(newColor);
  PixelImage work(bitmap.width(), bitmap.height());
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) work.at(x, y) = bitmap.at(x, y) == key ? brush : bitmap.at(x, y);
  bitmap = std::move(work);
}

// =====================================================================================================================
// The painters on the platform's canvas

void PaintOnCanvas(pf::ui::Canvas& canvas, const Rect& area, const std::function<void(PixelImage&)>& paint) {
  if (area.isEmpty()) return;
  PixelImage img(area.width(), area.height());
  // Lets the painter keep using canvas coordinates: the pixel at (area.left, area.top) lands at
  // (0, 0) of the buffer.
  img.setViewportOrigin({-area.left, -area.top});
  canvas.readPixels(area, &img.at(0, 0));
  // The pixels as read are kept and go to writePixels beside the painted ones, so this copy has to
  // be made before paint runs.
  const std::vector<TColor> before = img.pixels();
  paint(img);
  canvas.writePixels(area, img.pixels().data(), before.data());
}

void CommitSurface(const TMdSurface& surface, pf::ui::Canvas& dest, int x, int y) {
  PaintOnCanvas(dest, Rect::fromBounds(x, y, surface.Width(), surface.Height()),
                [&](PixelImage& img) { surface.Commit(img, x, y); });
}

// Reads the canvas into a picture with its origin at (0, 0), so x and y are already used up when
// surface.Grab is called.
void GrabSurface(TMdSurface& surface, pf::ui::Canvas& src, int x, int y) {
  PixelImage img(surface.Width(), surface.Height());
  src.readPixels(Rect::fromBounds(x, y, surface.Width(), surface.Height()), &img.at(0, 0));
  surface.Grab(img, 0, 0);
}

// The canvas overloads hand r to PaintOnCanvas as the area and to the painter unchanged, since the
// buffer's origin makes both use the same coordinates.
void PaintSmoothButton(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state, bool focused) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { PaintSmoothButton(i, r, back, face, state, focused); });
}
void PaintSmoothRoundFace(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, bool colored, bool pill,
                          int glyph, bool disabled) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { PaintSmoothRoundFace(i, r, back, face, colored, pill, glyph, disabled); });
}
void PaintSmoothRoundRect(pf::ui::Canvas& canvas, const Rect& r, TColor fill, TColor back, int radius) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { PaintSmoothRoundRect(i, r, fill, back, radius); });
}
void PaintSmoothTab(pf::ui::Canvas& canvas, const Rect& r, int baseLine, TColor back, bool active, bool hot, bool enabled) {
  // Reads down to baseLine, not r.bottom, because the tab may be drawn past the rectangle's end;
  // max avoids a reversed area.
  PaintOnCanvas(canvas, Rect(r.left, r.top, r.right, std::max(baseLine, r.top)),
                [&](PixelImage& i) { PaintSmoothTab(i, r, baseLine, back, active, hot, enabled); });
}
void PaintSmoothPanel(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, int radius, TMdCorners corners) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { PaintSmoothPanel(i, r, back, face, radius, corners); });
}

// The control is taken to start at (0, 0) of the canvas. The result matches one run over the whole
// picture, because pixels outside the strip being painted are neither read nor written.
void PaintRoundedCorners(pf::ui::Canvas& dc, int w, int h, int radius, TColor back, TModernCorners corners,
                         const TCornerPixelFilter& filter, const TCornerFrame* frame) {
  // Only the corners and the frame band along the edges change: the picture is read and written in four strips that
  // do not overlap (top and bottom across the whole width, holding the corners and the rows the border test reads;
  // left and right between them), so a large control costs what its edges cost, not what its area costs.
  const int band = std::max({radius, frame ? frame->Width : 0, 4});
  // Each strip is at least 4 deep, since the border test reads the row three further in; a thinner
  // one would miss it and no border would be seen.
  auto paint = [&](const Rect& area) {
    PaintOnCanvas(dc, area, [&](PixelImage& i) {
      // The frame lines are clipped to the canvas later; only the painter's own clip region goes in here.
      PaintRoundedCorners(i, w, h, radius, back, corners, filter, frame);
    });
  };
  // The size limits repeat those of the painter, so that each square it is given really is one
  // separate corner.
  if (frame && frame->On && !(frame->DrawLines && frame->Width > 0) && w >= 4 * radius && h >= 2 * radius + 4) {
    // The frame's colours are given and it draws no lines: only the corner squares change, and the corners of a
    // control this size never overlap.
    const Rect squares[4] = {Rect(0, 0, radius, radius), Rect(w - radius, 0, w, radius),
                             Rect(0, h - radius, radius, h), Rect(w - radius, h - radius, w, h)};
    const TModernCorner order[4] = {mcTopLeft, mcTopRight, mcBottomLeft, mcBottomRight};
    if (radius >= 2)
      for (int i = 0; i < 4; ++i)
        if (corners & (1u << order[i])) paint(squares[i]);
    return;
  }
  // Strips would overlap on a control this small, and the shared corner pixels would be blended
  // twice, so it is painted in one go.
  if (w <= 2 * band || h <= 2 * band) {
    paint(Rect(0, 0, w, h));
    return;
  }
  paint(Rect(0, 0, w, band));
  paint(Rect(0, h - band, w, h));
  // Without a frame only the corners change, and they lie in the top and bottom strips.
  if (!frame || !frame->On) return;
  // The side strips leave out the rows already covered by the top and bottom strips.
  paint(Rect(0, band, band, h - band));
  paint(Rect(w - band, band, w, h - band));
}

void DrawModernCornersInRect(pf::ui::Canvas* canvas, const Rect& r, TColor back, int aRadius, TModernCorners aCorners) {
  if (!canvas) return;
  PaintOnCanvas(*canvas, r, [&](PixelImage& i) { DrawModernCornersInRect(&i, r, back, aRadius, aCorners); });
}

// Background colour for corners: the parent's colour, or clBtnFace for a control without a parent.
TColor GetParentBackColor(const pf::ui::Control* control) {
  if (!control || !control->parent()) return clBtnFace;
  const pf::ui::WinControl* parent = control->parent();
  TColor c = parent->color();
  // This panel class is recognised by its name and shows its start colour. If the property cannot
  // be read, the exception is swallowed and the parent's plain colour stays.
  if (KalvSameText(parent->className(), "TKalvTransparentPanel")) {
    try {
      c = pf::rtl::getPropValue(*parent, "aStartColor").asInteger();
    } catch (...) {
    }
  }
  return c;
}

namespace {
// The function object is built on the first call, so setting the hook from another file's static
// initialisation does not depend on the order of files.
TMainWndBackgroundAt& MainWndBackgroundHook() {
  static TMainWndBackgroundAt fn;
  return fn;
}
}  // namespace

// Passing an empty function removes the hook, after which ParentBackgroundAt falls back to the
// control's own colour.
void SetMainWndBackgroundAt(TMainWndBackgroundAt fn) { MainWndBackgroundHook() = std::move(fn); }

TColor ParentBackgroundAt(const pf::ui::Control* control, int y) {
  if (!control) return ColorToRGB(clBtnFace);
  TColor colour = 0;
  // The hook answers true when it has set the colour for row y; on false its value is ignored. The
  // colour is returned as the hook gave it, without ColorToRGB.
  if (MainWndBackgroundHook() && MainWndBackgroundHook()(control, y, colour)) return colour;
  return ColorToRGB(control->color());
}

void KalvModernCornersOnCanvas(pf::ui::Control* control, pf::ui::Canvas* canvas, int aRadius, bool aAlNoneOnly,
                               TModernCorners aCorners) {
  if (!control || !canvas) return;
  if (aAlNoneOnly && control->align() != pf::ui::alNone) return;
  if (!IsModernLook()) return;
  pf::ui::Canvas& c = *canvas;
  // Read before painting starts, so the filter tests against the clip the caller had set. Without
  // a clip each pixel passes.
  const Rect clip = c.clipRect();
  const bool clipped = c.hasClip();
  TCornerFrame none{};
  PaintRoundedCorners(c, control->width(), control->height(), ResolveRadiusToken(aRadius), GetParentBackColor(control),
                      aCorners, [&](int x, int y) { return !clipped || clip.contains({x, y}); }, &none);
}

void DrawChevron(pf::ui::Canvas& dest, const Rect& r, TColor color, TColor back, int dir, double widthPx) {
  PaintOnCanvas(dest, r, [&](PixelImage& i) { DrawChevron(i, r, color, back, dir, widthPx); });
}
void DrawDriveGlyph(pf::ui::Canvas& canvas, const Rect& r, int kind, TColor back, bool dim) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { DrawDriveGlyph(i, r, kind, back, dim); });
}
void DrawFolderGlyph(pf::ui::Canvas& canvas, const Rect& r, int kind, TColor back, bool dim) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { DrawFolderGlyph(i, r, kind, back, dim); });
}
void PaintModernButtonFace(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, std::uint8_t state,
                           bool focused, int style, int radiusCode, bool sunken) {
  PaintOnCanvas(canvas, r,
                [&](PixelImage& i) { PaintModernButtonFace(i, r, back, face, state, focused, style, radiusCode, sunken); });
}
void PaintModernTab(pf::ui::Canvas& canvas, const Rect& r, int baseLine, TColor back, TColor pageColor,
                    TColor edgeColor, bool active, bool hot, bool enabled, bool drawEdges, int radiusCode, int topInset) {
  // One row more than the smooth tab needs, because PaintModernTab also draws the row at baseLine.
  PaintOnCanvas(canvas, Rect(r.left, r.top, r.right, std::max(baseLine + 1, r.top)), [&](PixelImage& i) {
    PaintModernTab(i, r, baseLine, back, pageColor, edgeColor, active, hot, enabled, drawEdges, radiusCode, topInset);
  });
}
void PaintModernPanel(pf::ui::Canvas& canvas, const Rect& r, TColor back, TColor face, TColor edge, int radiusCode,
                      TMdCorners corners) {
  PaintOnCanvas(canvas, r, [&](PixelImage& i) { PaintModernPanel(i, r, back, face, edge, radiusCode, corners); });
}

void ReplaceBitmapColor(pf::ui::Bitmap& bitmap, TColor oldColor, TColor newColor) {
  pf::ui::Canvas& c = bitmap.canvas();
  for (int x = 0; x < bitmap.width(); ++x)
    for (int y = 0; y < bitmap.height(); ++y)
      if (c.pixel(x, y) == oldColor) c.setPixel(x, y, newColor);
}

void ReplaceTransparentColor(pf::ui::Bitmap& bitmap, TColor newColor) {
  if (bitmap.width() <= 0 || bitmap.height() <= 0) return;
  pf::ui::Bitmap work(bitmap.width(), bitmap.height());
  work.canvas().brush().setColor(newColor);
  const Rect all(0, 0, bitmap.width(), bitmap.height());
  // Pixels in the colour of the top-left pixel come out in the brush colour, the others are
  // copied. A second bitmap is needed as the target because the source is read during the copy.
  work.canvas().brushCopy(all, bitmap, all, bitmap.canvas().pixel(0, 0));
  bitmap.assign(work);
}

// =====================================================================================================================
// Caption drawing

void DrawTextColored(pf::ui::Canvas& canvas, const Rect& rect, const std::string& text, unsigned format, TColor color) {
  // The font keeps this colour afterwards; a caller that draws on must set its own.
  canvas.font().setColor(color);
  Rect r = rect;
  // DT_HIDEPREFIX still takes the "&" out of the text but does not underline the letter after it.
  canvas.drawText(text, r, format | pf::ui::DT_HIDEPREFIX);
}

// Draws a caption in three pieces, before the accelerator, the accelerator letter and the rest, so
// that the letter can have its own colour. "Sa&ve" is split into "Sa", "v" and "e". The pieces are
// set side by side by measured width, so this suits single-line text.
void DrawAccelText(pf::ui::Canvas& canvas, const std::string& text, const Rect& rect, unsigned format, TColor accelColor,
                   bool /*unused*/) {
  using namespace pf::ui;
  const std::size_t amp = text.find('&');
  if (amp == std::string::npos) {
    Rect r = rect;
    canvas.drawText(text, r, format);
    return;
  }
  // Accelerator letter: one UTF-8 character after the "&".
  std::size_t len = 1;
  if (amp + 1 < text.size()) {
    unsigned char lead = static_cast<unsigned char>(text[amp + 1]);
    // The lead byte tells the length of the character. Taking one byte would split a letter such
    // as "ț" and leave two broken pieces of text.
    len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  }
  const std::string before = text.substr(0, amp);
  const std::string accel = amp + 1 < text.size() ? text.substr(amp + 1, len) : std::string();
  // If the text ends in the middle of a character the rest is empty; substr would throw for a
  // start beyond the end.
  const std::string rest = amp + 1 + len <= text.size() ? text.substr(amp + 1 + len) : std::string();
  const std::string plain = before + accel + rest;

  Rect r = rect;
  // Measures the whole text without drawing it; the "&" is already gone, so prefix handling is
  // switched off.
  canvas.drawText(plain, r, format | DT_CALCRECT | DT_NOPREFIX);
  r.right += 2;
  if (format & DT_CENTER) {
    // Alignment is done once for the whole text: 40 wide in a rectangle of 0 to 100 gives a right
    // edge of 42 with the spare pixels, a shift of 29 and a box from 29 to 71. The flag is then
    // removed, or each piece would be centred on its own.
    r.offsetBy((rect.right - r.right) / 2, 0);
    format &= ~unsigned(DT_CENTER);
  } else if (format & DT_RIGHT) {
    r.offsetBy(rect.right - r.right, 0);
    format &= ~unsigned(DT_RIGHT);
  }
  // Measuring shrank the height; the full one is put back so that vertical alignment flags still
  // work for the pieces.
  r.top = rect.top;
  r.bottom = rect.bottom;
  format |= DT_NOPREFIX;
  // Width of one piece with the same flags it is drawn with; it moves the left edge for the next
  // piece.
  auto widthOf = [&](const std::string& s) {
    Rect m(0, 0, 0, 0);
    canvas.drawText(s, m, format | DT_CALCRECT);
    return m.width();
  };
  if (!before.empty()) {
    Rect p = r;
    canvas.drawText(before, p, format);
    r.left += widthOf(before);
  }
  const TColor saved = canvas.font().color();
  canvas.font().setColor(accelColor);
  Rect a = r;
  canvas.drawText(accel, a, format);
  r.left += widthOf(accel);
  // Restored before the last piece, so the rest is drawn in the caption's colour and the caller's
  // font is left as it was.
  canvas.font().setColor(saved);
  try {
    // The two spare pixels may reach past the caller's rectangle, so the right edge is held to it.
    // A failure while drawing the last piece is ignored.
    r.right = std::min(r.right, rect.right);
    canvas.drawText(rest, r, format);
  } catch (...) {
  }
}

}  // namespace kvz
