/*
 * Implements the drawing layer of the UI library on top of Qt: colour conversion, fonts, regions,
 * and a canvas that draws shapes, text and pictures into an image or through a painter handed in.
 * Drawing calls create a short-lived Painter, which yields the handed-in painter, the canvas's
 * open batch painter or one of its own, with clip and origin applied. Changing the clip or origin
 * only marks the canvas dirty, and the next Painter brings a shared painter up to date. Code that
 * writes image pixels directly first closes an open batch painter through releaseCanvasImage.
 * Regions and the canvas clip are in device coordinates, while drawing coordinates are relative to
 * the canvas origin.
 */
#include "qt_p.h"

#include <pf/rtl/exceptions.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QCoreApplication>
#include <QTextLayout>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>

namespace pf::ui {

// ---- colours -------------------------------------------------------------------------------------

QColor toQColor(Color c) {
  // clNone becomes fully transparent black here, before toRGB sees it.
  if (c == rtl::clNone) return QColor(0, 0, 0, 0);
  Color v = toRGB(c);
  // A clDefault that is still there after toRGB is drawn as black.
  if (v == rtl::clDefault) v = 0;
  // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 0x80 and blue 0xFF.
  return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
}

// Alpha is dropped, so clNone does not survive a round trip: toQColor makes it transparent black
// and this returns 0, plain black.
Color fromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// ---- fonts ---------------------------------------------------------------------------------------

namespace {
// Computes a * b / c in 64 bits and rounds halves away from zero; c must not be zero. Example: 8 *
// 96 / 72 is 768 / 72, computed as (1536 + 72) / 144 = 11. The sign is put back at the end, so -11
// * 72 / 96 gives -8, not a value rounded towards minus infinity.
int mulDiv(int a, int b, int c) {
  long long n = static_cast<long long>(a) * b;
  long long q = (std::llabs(n) * 2 + std::llabs(c)) / (2 * std::llabs(static_cast<long long>(c)));
  return static_cast<int>(((n < 0) != (c < 0)) ? -q : q);
}
// Read when a Font is default-constructed; existing fonts keep the value they took in ppi_, so a
// later change does not resize them.
int g_ppi = 96;
}  // namespace

int logicalPixelsPerInch() { return g_ppi; }
// Zero and negative values fall back to 96, which keeps the divisor in Font::size() from being
// zero.
void setLogicalPixelsPerInch(int ppi) { g_ppi = ppi > 0 ? ppi : 96; }

// A negative height means the em size in pixels: 8 points at 96 pixels per inch give -11.
Font::Font() : name_("Segoe UI"), height_(-mulDiv(8, g_ppi, 72)), color_(rtl::clWindowText), ppi_(g_ppi) {}

// onChange is not taken over from the source, so a copy does not report its changes to the
// source's listener.
Font::Font(const Font& o)
    : rtl::Persistent(), name_(o.name_), height_(o.height_), style_(o.style_), color_(o.color_), charset_(o.charset_),
      pitch_(o.pitch_), ppi_(o.ppi_) {}

// Copies ppi_ as well and does not call changed(), in contrast to assign(). Code that needs the
// listener told has to use assign().
Font& Font::operator=(const Font& o) {
  name_ = o.name_;
  height_ = o.height_;
  style_ = o.style_;
  color_ = o.color_;
  charset_ = o.charset_;
  pitch_ = o.pitch_;
  ppi_ = o.ppi_;
  return *this;
}

// A Font target goes through assign(), so its listener hears of the change; another type of target
// is left to the base class.
void Font::assignTo(rtl::Persistent* dest) const {
  if (auto* f = dynamic_cast<Font*>(dest)) f->assign(*this);
  else rtl::Persistent::assignTo(dest);
}

// The setters call this after the new value is stored and only if it differs, so a handler reads
// the new state and setting the same value again cannot start a notification loop.
void Font::changed() { onChange(nullptr); }
void Font::setName(const std::string& n) {
  if (n == name_) return;
  name_ = n;
  changed();
}
void Font::setHeight(int h) {
  if (h == height_) return;
  height_ = h;
  changed();
}
// The sign flips with the meaning of the height: -11 at 96 pixels per inch gives 8 points, while a
// positive cell height gives a negative size.
int Font::size() const { return -mulDiv(height_, 72, ppi_); }
// Uses the font's own ppi_, not the current global value: 10 points at 96 become a height of -13.
void Font::setSize(int points) { setHeight(-mulDiv(points, ppi_, 72)); }
void Font::setStyle(FontStyles s) {
  if (s == style_) return;
  style_ = s;
  changed();
}
void Font::setColor(Color c) {
  if (c == color_) return;
  color_ = c;
  changed();
}
void Font::setCharset(int c) {
  if (c == charset_) return;
  charset_ = c;
  changed();
}
void Font::setPitch(FontPitch p) {
  if (p == pitch_) return;
  pitch_ = p;
  changed();
}
// Leaves ppi_ at the target's own value, so the same pixel height can read as a different point
// size there. The listener is told once for the whole set of values, and not at all when nothing
// differs.
void Font::assign(const Font& o) {
  if (sameAs(o)) return;
  name_ = o.name_;
  height_ = o.height_;
  style_ = o.style_;
  color_ = o.color_;
  charset_ = o.charset_;
  pitch_ = o.pitch_;
  changed();
}
// ppi_ is left out because the height is already in pixels. canvasQFont uses this test to decide
// whether its cached font still holds, so a new property that affects drawing must be added here
// too.
bool Font::sameAs(const Font& o) const {
  return name_ == o.name_ && height_ == o.height_ && style_ == o.style_ && color_ == o.color_ &&
         charset_ == o.charset_ && pitch_ == o.pitch_;
}

namespace {
// Asks the font matcher for the family rather than listing every family (much cheaper at start-up).
bool familyInstalled(const QString& f) {
  QFont q(f);
  q.setStyleStrategy(QFont::NoFontMerging);
  // The matcher replaces a missing family with another one without complaint, so only an answer
  // with the requested name, case aside, counts as installed.
  return QFontInfo(q).family().compare(f, Qt::CaseInsensitive) == 0;
}

// The names are tried in order of preference; the fallback is returned without being checked.
std::string firstInstalled(std::initializer_list<const char*> names, const std::string& fallback) {
  for (const char* n : names)
    if (familyInstalled(QString::fromUtf8(n))) return n;
  return fallback;
}
}  // namespace

// Maps a requested family to one to be used here: known sans, monospaced and serif names go to a
// matching group, other names are kept if installed. Answers stay in the map for the life of the
// process under the exact spelling asked for, so "Arial" and "arial" take one entry each.
std::string substituteFontFamily(const std::string& name) {
  static std::map<std::string, std::string> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  QString lower = QString::fromUtf8(name).toLower();
  std::string result;
  // The entries must be in lower case, since they are compared with the lowered name.
  static const char* sans[] = {"segoe ui", "ms sans serif", "microsoft sans serif", "tahoma", "arial",
                               "verdana", "ms shell dlg", "ms shell dlg 2", "calibri", ""};
  static const char* mono[] = {"courier new", "courier", "consolas", "lucida console", "fixedsys"};
  static const char* serif[] = {"times new roman", "ms serif", "georgia", "cambria"};
  bool isSans = false, isMono = false, isSerif = false;
  for (const char* s : sans) isSans |= lower == s;
  for (const char* s : mono) isMono |= lower == s;
  for (const char* s : serif) isSerif |= lower == s;
  if (isSans) {
    // The override applies to the sans group only and is taken without checking that it is
    // installed. As results are cached, changing the variable later has no effect on names already
    // looked up.
    const char* env = std::getenv("PF_UI_FONT");
    if (env && *env)
      result = env;
    else
      result = firstInstalled({"Noto Sans UI", "Noto Sans", "DejaVu Sans"}, "Sans Serif");
  } else if (isMono) {
    result = firstInstalled({"Noto Sans Mono", "DejaVu Sans Mono"}, "Monospace");
  } else if (isSerif) {
    result = firstInstalled({"Noto Serif", "DejaVu Serif"}, "Serif");
  } else if (familyInstalled(QString::fromUtf8(name))) {
    result = name;
  } else {
    // Recurses one level at most, because "segoe ui" is in the sans list and never reaches this
    // branch.
    result = substituteFontFamily("Segoe UI");
  }
  cache[name] = result;
  return result;
}

// Reads the height in three ways: negative is the em size in pixels, positive is the cell height,
// and zero falls back to 12 pixels.
QFont toQFont(const Font& f) {
  QFont q(QString::fromStdString(substituteFontFamily(f.name())));
  q.setStyleStrategy(QFont::PreferDefault);
  q.setHintingPreference(QFont::PreferFullHinting);
  int h = f.height();
  if (h < 0) {
    q.setPixelSize(-h);
  } else if (h > 0) {
    // A positive height is the cell height (ascent + descent): find the em size that gives it.
    q.setPixelSize(h);
    QFontMetrics fm(q);
    int cell = fm.ascent() + fm.descent();
    // Scales the trial size by wanted over measured height. If 16 is wanted and a 16-pixel font
    // measures 19, then 16 * 16 / 19 = 13.47, so 13 is used. At least 1 is kept because Qt rejects
    // a pixel size of zero.
    if (cell > 0) q.setPixelSize(std::max(1, static_cast<int>(std::lround(double(h) * h / cell))));
  } else {
    q.setPixelSize(12);
  }
  q.setBold(f.style() & fsBold);
  q.setItalic(f.style() & fsItalic);
  q.setUnderline(f.style() & fsUnderline);
  q.setStrikeOut(f.style() & fsStrikeOut);
  if (f.pitch() == fpFixed) q.setFixedPitch(true);
  return q;
}

// ---- regions -------------------------------------------------------------------------------------

Region::Region() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Region::~Region() = default;
Region::Region(const Region& o) : impl_(std::make_unique<Impl>(*o.impl_)) {}
Region& Region::operator=(const Region& o) {
  *impl_ = *o.impl_;
  return *this;
}
// The source is left with a fresh empty Impl rather than null, since the methods dereference impl_
// without checking it.
Region::Region(Region&& o) noexcept : impl_(std::make_unique<Impl>()) { std::swap(impl_, o.impl_); }
// Swaps, so the source ends up with the region this object held before.
Region& Region::operator=(Region&& o) noexcept {
  std::swap(impl_, o.impl_);
  return *this;
}

// An empty rectangle gives an empty region; the other shape builders treat degenerate input the
// same way.
Region Region::rect(const Rect& r) {
  Region g;
  if (!r.isEmpty()) g.impl_->rgn = QRegion(toQRect(r));
  return g;
}

// w and h are the full width and height of the corner ellipse and are halved to radii: 10 gives a
// radius of 5. The outline is flattened to a polygon with whole-number points, because a QRegion
// holds whole pixels.
Region Region::roundRect(const Rect& r, int w, int h) {
  Region g;
  if (r.isEmpty()) return g;
  QPainterPath p;
  p.addRoundedRect(QRectF(r.left, r.top, r.width(), r.height()), w / 2.0, h / 2.0);
  g.impl_->rgn = QRegion(p.toFillPolygon().toPolygon(), Qt::WindingFill);
  return g;
}

Region Region::ellipse(const Rect& r) {
  Region g;
  if (r.isEmpty()) return g;
  g.impl_->rgn = QRegion(toQRect(r), QRegion::Ellipse);
  return g;
}

Region Region::polygon(const std::vector<Point>& pts, PolyFillMode mode) {
  Region g;
  // Fewer than three points enclose no area.
  if (pts.size() < 3) return g;
  QPolygon poly;
  for (auto& p : pts) poly << QPoint(p.x, p.y);
  g.impl_->rgn = QRegion(poly, mode == pfmWinding ? Qt::WindingFill : Qt::OddEvenFill);
  return g;
}

// The result is built in a new region, so it may be assigned back to a or b. rcCopy ignores b.
Region Region::combine(const Region& a, const Region& b, RegionCombine op) {
  Region g;
  switch (op) {
    case rcAnd: g.impl_->rgn = a.impl_->rgn.intersected(b.impl_->rgn); break;
    case rcOr: g.impl_->rgn = a.impl_->rgn.united(b.impl_->rgn); break;
    case rcXor: g.impl_->rgn = a.impl_->rgn.xored(b.impl_->rgn); break;
    case rcDiff: g.impl_->rgn = a.impl_->rgn.subtracted(b.impl_->rgn); break;
    case rcCopy: g.impl_->rgn = a.impl_->rgn; break;
  }
  return g;
}

// Moves this region in place and returns it for chaining; no copy is made.
Region& Region::offset(int dx, int dy) {
  impl_->rgn.translate(dx, dy);
  return *this;
}
bool Region::contains(Point p) const { return impl_->rgn.contains(QPoint(p.x, p.y)); }
bool Region::contains(const Rect& r) const {
  // QRegion::contains(QRect) is already true for a mere overlap. Subtracting the region from the
  // rectangle and finding nothing left proves that all of it is covered.
  return !r.isEmpty() && QRegion(toQRect(r)).subtracted(impl_->rgn).isEmpty();
}
bool Region::isEmpty() const { return impl_->rgn.isEmpty(); }
Rect Region::boundingRect() const { return isEmpty() ? Rect{} : fromQRect(impl_->rgn.boundingRect()); }
std::vector<Rect> Region::rects() const {
  std::vector<Rect> out;
  for (const QRect& r : impl_->rgn) out.push_back(fromQRect(r));
  return out;
}
bool Region::operator==(const Region& o) const { return impl_->rgn == o.impl_->rgn; }

// ---- canvas --------------------------------------------------------------------------------------

std::unique_ptr<Canvas> makeCanvas(QImage* image) { return std::make_unique<Canvas>(std::make_unique<Canvas::Impl>(image)); }
std::unique_ptr<Canvas> makeCanvas(QPainter* painter) {
  return std::make_unique<Canvas>(std::make_unique<Canvas::Impl>(painter));
}
// A painter handed in decides the size as long as it has a device; otherwise the image does.
QRect canvasDeviceRect(const Canvas::Impl& c) {
  if (c.fixed && c.fixed->device()) return QRect(0, 0, c.fixed->device()->width(), c.fixed->device()->height());
  return c.image->rect();
}

namespace {
// The one canvas whose batch painter is open (painting is single-threaded per thread).
thread_local Canvas::Impl* g_live = nullptr;
// Source of the numbers that identify a state of clip and origin. Equal numbers in a canvas and a
// saved state mean that neither changed in between, which restoreState relies on.
thread_local std::uint64_t g_clipGen = 0;

// Has to accompany every change of clip or origin: the flag makes the next Painter set a shared
// painter up again, and the new number makes restoreState notice the change.
void clipChanged(Canvas::Impl& c) {
  c.clipGen = ++g_clipGen;
  c.dirty = true;
}

// Does nothing when no painter is open. g_live is cleared only if it names this canvas, so closing
// one canvas does not lose track of another's painter.
void endLive(Canvas::Impl& c) {
  if (c.live) {
    c.live->end();
    c.live.reset();
  }
  if (g_live == &c) g_live = nullptr;
}
}  // namespace

// Without this, g_live could go on pointing at a destroyed canvas.
Canvas::Impl::~Impl() { endLive(*this); }

// Call this before touching an image's pixels or opening another painter on it, since Qt allows
// one active painter per image. The batch count stays as it is, so the next drawing call of the
// batch opens a new painter.
void releaseCanvasImage(QImage* img) {
  if (g_live && g_live->image == img) endLive(*g_live);
}

// Rebuilds the font, its key, metrics and ascent together when the canvas font differs from
// fontKey. Callers change the font through a plain reference, so comparing values is how a change
// is noticed. The returned reference shows the new font after the next rebuild.
const QFont& canvasQFont(Canvas::Impl& c) {
  if (!c.qfont || !c.fontKey.sameAs(c.font)) {
    c.qfont = toQFont(c.font);
    c.qfontKey = c.qfont->key();
    c.qmetrics.emplace(*c.qfont);
    c.qascent = c.qmetrics->ascent();
    c.fontKey = c.font;
  }
  return *c.qfont;
}

const QFontMetrics& canvasMetrics(Canvas::Impl& c) {
  // Ensures that the metrics exist and belong to the current font before they are handed out.
  canvasQFont(c);
  return *c.qmetrics;
}

// While at least one batch exists, Painter keeps a single QPainter open on the canvas instead of
// beginning and ending one per call. Batches nest by counting.
CanvasBatch::CanvasBatch(Canvas& c) : c_(c) { ++c_.impl().batch; }
CanvasBatch::~CanvasBatch() {
  // Only the outermost batch closes the painter; inner ones just lower the count.
  if (--c_.impl().batch <= 0) {
    c_.impl().batch = 0;
    endLive(c_.impl());
  }
}

Canvas::Canvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Canvas::~Canvas() = default;

// Pen, brush and font are handed out by reference and changed without the canvas being told. That
// works because drawing calls read them afresh and the font cache compares values.
Pen& Canvas::pen() { return impl_->pen; }
Brush& Canvas::brush() { return impl_->brush; }
Font& Canvas::font() { return impl_->font; }
Point Canvas::penPos() const { return impl_->penPos; }
void Canvas::setPenPos(Point p) { impl_->penPos = p; }
PolyFillMode Canvas::polyFillMode() const { return impl_->fillMode; }
void Canvas::setPolyFillMode(PolyFillMode m) { impl_->fillMode = m; }
int Canvas::width() const { return canvasDeviceRect(*impl_).width(); }
int Canvas::height() const { return canvasDeviceRect(*impl_).height(); }
bool Canvas::readable() const { return impl_->readable; }

namespace {

bool rasterOpCapable(const QImage& img) {
  return img.format() == QImage::Format_ARGB32_Premultiplied || img.format() == QImage::Format_RGB32;
}

// A painter set up with the canvas's clip and origin. Inside a batch the canvas's open painter is reused;
// raster-op pens on formats that cannot take them are drawn through a temporary premultiplied copy.
class Painter {
public:
  explicit Painter(Canvas::Impl& c, bool forRasterPen = false) : c_(c), p(setup(c, forRasterPen)) {}
  ~Painter() {
    // A shared painter stays open for later calls. Its composition mode is put back because a pen
    // mode such as pmXor would otherwise affect the next operation; pen, brush and font are left
    // as they are, so callers must set those they need.
    if (&p == c_.live.get() || &p == c_.fixed) {
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      if (touched_) c_.dirty = true;
      return;
    }
    // Painting on temp_ must have ended before it is converted and written back in the picture's
    // own format.
    own_.end();
    if (original_) *original_ = temp_.convertToFormat(original_->format());
  }
  // The operation changed the painter's clip or transform: the batch painter must be set up again.
  void touch() { touched_ = true; }

private:
  Canvas::Impl& c_;
  QImage* original_ = nullptr;
  QImage temp_;
  QPainter own_;
  bool touched_ = false;

  static void prepare(QPainter& q, const Canvas::Impl& c) {
    // The clip is set while the transform is the identity because it is in device coordinates.
    // Translating first would shift it by the origin.
    q.resetTransform();
    if (c.clip) q.setClipRegion(*c.clip);
    else q.setClipping(false);
    q.translate(c.origin.x, c.origin.y);
  }

  // Picks the painter: a handed-in one always wins, then the batch painter, then one of its own
  // for this call. The copy for raster-op pens is made only for image canvases.
  QPainter& setup(Canvas::Impl& c, bool forRasterPen) {
    if (c.fixed) {
      if (c.dirty) {
        prepare(*c.fixed, c);
        c.dirty = false;
      }
      return *c.fixed;
    }
    QImage* target = c.image;
    // Only calls that draw with the pen ask for this, and only for a mode other than pmCopy. Each
    // such call converts the whole picture twice, so its cost grows with the picture and not with
    // the shape.
    const bool viaCopy = forRasterPen && c.pen.mode() != pmCopy && !rasterOpCapable(*target);
    if (!viaCopy && c.batch > 0) {
      // Only one batch painter is open per thread. The other canvas reopens its own at its next
      // drawing call if its batch is still running.
      if (g_live && g_live != &c) endLive(*g_live);
      if (!c.live) {
        releaseCanvasImage(target);
        c.live = std::make_unique<QPainter>(target);
        c.live->setRenderHint(QPainter::Antialiasing, false);
        c.live->setRenderHint(QPainter::TextAntialiasing, true);
        // A new painter has neither clip nor origin, so the setup below must run even if nothing
        // changed on the canvas.
        c.dirty = true;
        g_live = &c;
      }
      if (c.dirty) {
        prepare(*c.live, c);
        c.dirty = false;
      }
      return *c.live;
    }
    // A batch painter still open on this image, possibly this canvas's own, has to end before a
    // second painter begins or the image is converted.
    releaseCanvasImage(target);
    if (viaCopy) {
      original_ = target;
      temp_ = target->convertToFormat(QImage::Format_ARGB32_Premultiplied);
      target = &temp_;
    }
    own_.begin(target);
    own_.setRenderHint(QPainter::Antialiasing, false);
    own_.setRenderHint(QPainter::TextAntialiasing, true);
    // Clip first, then translate, for the same reason as in prepare().
    if (c.clip) own_.setClipRegion(*c.clip);
    own_.translate(c.origin.x, c.origin.y);
    return own_;
  }

public:
  // Must remain the last member: setup() runs in its initialiser and uses own_, temp_ and
  // original_, which have to be constructed by then.
  QPainter& p;
};

// The colour a visible pen draws with (a solid line or frame fills spans of it without building the pen).
QColor penColor(const Pen& pen) {
  // The black and white modes are handled as colours here; applyPenMode has no case for them.
  if (pen.mode() == pmBlack) return Qt::black;
  if (pen.mode() == pmWhite) return Qt::white;
  return toQColor(pen.color());
}

QPen makePen(const Pen& pen) {
  if (pen.style() == psClear) return QPen(Qt::NoPen);
  QPen q(penColor(pen));
  // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
  q.setWidth(pen.width() <= 1 ? 0 : pen.width());
  q.setCapStyle(Qt::FlatCap);
  q.setJoinStyle(Qt::MiterJoin);
  switch (pen.style()) {
    case psDash: q.setStyle(Qt::DashLine); break;
    case psDot: q.setStyle(Qt::DotLine); break;
    case psDashDot: q.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: q.setStyle(Qt::DashDotDotLine); break;
    default: q.setStyle(Qt::SolidLine); break;
  }
  return q;
}

// Modes without a case draw as a plain copy. Call this after the interior has been filled,
// otherwise the brush would be combined with the picture too; the Painter destructor resets the
// mode.
void applyPenMode(QPainter& p, const Pen& pen) {
  switch (pen.mode()) {
    case pmNotXor: p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    case pmXor: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case pmNot: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
    case pmMerge: p.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case pmMask: p.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    default: break;
  }
}

QBrush makeBrush(const Canvas::Impl& c) {
  const Brush& b = c.brush;
  // A usable bitmap takes precedence over style and colour.
  if (b.bitmap() && !bitmapImage(*b.bitmap()).isNull()) {
    QBrush q(bitmapImage(*b.bitmap()));
    // The painter is already shifted by the canvas origin, so that is subtracted to anchor the
    // pattern in device coordinates. With origin 10 and brush origin 4 the shift is -6, and the
    // pattern starts at device position 10 - 6 = 4.
    q.setTransform(QTransform::fromTranslate(c.brushOrigin.x - c.origin.x, c.brushOrigin.y - c.origin.y));
    return q;
  }
  QColor col = toQColor(b.color());
  switch (b.style()) {
    case bsClear: return QBrush(Qt::NoBrush);
    case bsHorizontal: return QBrush(col, Qt::HorPattern);
    case bsVertical: return QBrush(col, Qt::VerPattern);
    case bsFDiagonal: return QBrush(col, Qt::FDiagPattern);
    case bsBDiagonal: return QBrush(col, Qt::BDiagPattern);
    case bsCross: return QBrush(col, Qt::CrossPattern);
    case bsDiagCross: return QBrush(col, Qt::DiagCrossPattern);
    default: return QBrush(col);
  }
}

// A bitmap makes the brush count as visible even when the style is bsClear.
bool brushVisible(const Canvas::Impl& c) { return c.brush.bitmap() || c.brush.style() != bsClear; }

}  // namespace

void Canvas::fillRect(const Rect& r) {
  if (r.isEmpty() || !brushVisible(*impl_)) return;
  Painter pt(*impl_);
  pt.p.fillRect(toQRect(r), makeBrush(*impl_));
}

// Draws a one-pixel frame with the brush, not the pen. Right and bottom are exclusive: for 0, 0,
// 10, 5 the frame covers rows 0 and 4 and columns 0 and 9.
void Canvas::frameRect(const Rect& r) {
  if (r.isEmpty() || !brushVisible(*impl_)) return;
  Painter pt(*impl_);
  QBrush b = makeBrush(*impl_);
  pt.p.fillRect(QRect(r.left, r.top, r.width(), 1), b);
  pt.p.fillRect(QRect(r.left, r.bottom - 1, r.width(), 1), b);
  pt.p.fillRect(QRect(r.left, r.top, 1, r.height()), b);
  pt.p.fillRect(QRect(r.right - 1, r.top, 1, r.height()), b);
}

void Canvas::rectangle(int l, int t, int r, int b) {
  // Corners may come in either order; after the swaps right and bottom are exclusive.
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (r == l || b == t) return;
  const Pen& pen = impl_->pen;
  if (pen.style() == psClear) {
    // Without a pen the filled area stops one pixel short on the right and at the bottom.
    if (brushVisible(*impl_) && r - l > 1 && b - t > 1) {
      Painter pt(*impl_);
      pt.p.fillRect(QRect(l, t, r - l - 1, b - t - 1), makeBrush(*impl_));
    }
    return;
  }
  int w = std::max(1, pen.width());
  Painter pt(*impl_, true);
  // The interior is what the border leaves free and is filled before the pen mode is applied. From
  // 0 to 10 with a pen of 2 it covers pixels 2 to 7.
  if (brushVisible(*impl_) && r - l > 2 * w && b - t > 2 * w)
    pt.p.fillRect(QRect(l + w, t + w, r - l - 2 * w, b - t - 2 * w), makeBrush(*impl_));
  applyPenMode(pt.p, pen);
  // A styled pen wider than one pixel gets a solid border here; dashes are drawn only at width 1.
  if (pen.style() == psSolid || pen.style() == psInsideFrame || w > 1) {
    const QColor col = penColor(pen);
    // Top and bottom bars own the corners and the side bars run between them. If the rectangle
    // measures at least two pen widths each way, no pixel is painted twice, which matters for an
    // xor pen. For 0, 0, 10, 6 and width 1: rows 0 and 5 in full, then columns 0 and 9 on rows 1
    // to 4.
    pt.p.fillRect(QRect(l, t, r - l, std::min(w, b - t)), col);
    if (b - t > w) pt.p.fillRect(QRect(l, b - w, r - l, w), col);
    if (b - t > 2 * w) {
      pt.p.fillRect(QRect(l, t + w, std::min(w, r - l), b - t - 2 * w), col);
      if (r - l > w) pt.p.fillRect(QRect(r - w, t + w, w, b - t - 2 * w), col);
    }
  } else {
    pt.p.setPen(makePen(pen));
    pt.p.setBrush(Qt::NoBrush);
    // Qt draws an outline one pixel beyond the size it is given, so one is taken off to land on r
    // - 1 and b - 1.
    pt.p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
  }
}

void Canvas::roundRect(int l, int t, int r, int b, int w, int h) {
  // Reversed corners draw nothing here, whereas rectangle() swaps them.
  if (r - l < 1 || b - t < 1) return;
  Painter pt(*impl_, true);
  pt.p.setBrush(makeBrush(*impl_));
  pt.p.setPen(Qt::NoPen);
  QRectF outer(l, t, r - l, b - t);
  // The fill is drawn without a pen and before applyPenMode, so the brush is copied even when the
  // pen inverts.
  if (brushVisible(*impl_)) {
    QPainterPath path;
    path.addRoundedRect(outer.adjusted(0, 0, -1, -1), w / 2.0, h / 2.0);
    pt.p.drawPath(path);
  }
  if (impl_->pen.style() != psClear) {
    applyPenMode(pt.p, impl_->pen);
    pt.p.setPen(makePen(impl_->pen));
    pt.p.setBrush(Qt::NoBrush);
    pt.p.drawRoundedRect(QRectF(l, t, r - l - 1, b - t - 1), w / 2.0, h / 2.0);
  }
}

void Canvas::ellipse(int l, int t, int r, int b) {
  if (r - l < 1 || b - t < 1) return;
  Painter pt(*impl_, true);
  // A batch painter still holds the pen of an earlier call; without this the filled ellipse would
  // get an outline from it.
  pt.p.setPen(Qt::NoPen);
  if (brushVisible(*impl_)) {
    pt.p.setBrush(makeBrush(*impl_));
    pt.p.drawEllipse(QRectF(l, t, r - l - 1, b - t - 1));
  }
  if (impl_->pen.style() != psClear) {
    applyPenMode(pt.p, impl_->pen);
    pt.p.setPen(makePen(impl_->pen));
    pt.p.setBrush(Qt::NoBrush);
    pt.p.drawEllipse(QRectF(l, t, r - l - 1, b - t - 1));
  }
}

void Canvas::moveTo(int x, int y) { impl_->penPos = {x, y}; }

namespace {
// Pixels of a one-pixel line from a to b without b itself (the GDI rule), Bresenham order.
std::vector<QPoint> linePixels(Point a, Point b) {
  // The pixels are returned in drawing order because dashOn works on their index. From (0,0) to
  // (3,1) the result is (0,0), (1,0), (2,1); equal points give an empty list.
  std::vector<QPoint> out;
  int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
  int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y;
  while (!(x == b.x && y == b.y)) {
    out.emplace_back(x, y);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
  return out;
}

// i counts pixels from the start of the line, so the pattern begins anew with each lineTo. psDash
// is 18 on, 6 off; psDashDot is 12 on, 6 off, 3 on, 3 off; psDashDotDot is 12 on, 3 off, 2 on, 2
// off, 2 on, 3 off.
bool dashOn(PenStyle s, int i) {
  switch (s) {
    case psDot: return (i % 2) == 0;
    case psDash: return (i % 24) < 18;
    case psDashDot: { int k = i % 24; return k < 12 || (k >= 18 && k < 21); }
    case psDashDotDot: { int k = i % 24; return k < 12 || (k >= 15 && k < 17) || (k >= 19 && k < 21); }
    default: return true;
  }
}
}  // namespace

void Canvas::lineTo(int x, int y) {
  Point from = impl_->penPos;
  // The position moves even when the pen is clear and nothing is drawn.
  impl_->penPos = {x, y};
  const Pen& pen = impl_->pen;
  if (pen.style() == psClear) return;
  Painter pt(*impl_, true);
  applyPenMode(pt.p, pen);
  if (pen.width() <= 1) {
    const QColor col = penColor(pen);
    const bool solid = pen.style() == psSolid || pen.style() == psInsideFrame;
    // Limited to pmCopy, solid pens and lines along one axis; other thin lines are plotted pixel
    // by pixel below.
    if (solid && pen.mode() == pmCopy && (from.x == x || from.y == y)) {
      // Straight solid lines (grid and frame lines) as one span, the end point left out.
      if (from.y == y && from.x != x)
        pt.p.fillRect(from.x < x ? QRect(from.x, y, x - from.x, 1) : QRect(x + 1, y, from.x - x, 1), col);
      else if (from.x == x && from.y != y)
        pt.p.fillRect(from.y < y ? QRect(x, from.y, 1, y - from.y) : QRect(x, y + 1, 1, from.y - y), col);
      return;
    }
    pt.p.setPen(col);
    auto pix = linePixels(from, {x, y});
    if (solid) {
      pt.p.drawPoints(pix.data(), static_cast<int>(pix.size()));
    } else {
      std::vector<QPoint> on;
      for (size_t i = 0; i < pix.size(); ++i)
        if (dashOn(pen.style(), static_cast<int>(i))) on.push_back(pix[i]);
      if (!on.empty()) pt.p.drawPoints(on.data(), static_cast<int>(on.size()));
    }
  } else {
    QPen q = makePen(pen);
    // Replaces the flat cap from makePen, so that consecutive wide segments meet without a notch
    // at the joint.
    q.setCapStyle(Qt::RoundCap);
    pt.p.setPen(q);
    pt.p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
  }
}

// Draws through lineTo, which works from penPos, so the caller's position is put aside and
// restored. Since a thin line omits its end point, a shared vertex is drawn once, by the segment
// that starts there, and the very last point stays undrawn.
void Canvas::polyline(const std::vector<Point>& pts) {
  if (pts.empty()) return;
  Point keep = impl_->penPos;
  impl_->penPos = pts[0];
  for (size_t i = 1; i < pts.size(); ++i) lineTo(pts[i].x, pts[i].y);
  impl_->penPos = keep;
}

void Canvas::polygon(const std::vector<Point>& pts) {
  if (pts.size() < 2) return;
  QPolygon poly;
  for (auto& p : pts) poly << QPoint(p.x, p.y);
  if (brushVisible(*impl_) && pts.size() >= 3) {
    Region rgn = Region::polygon(pts, impl_->fillMode);
    // fillRegion expects device coordinates while the points are relative to the origin.
    rgn.offset(impl_->origin.x, impl_->origin.y);
    fillRegion(rgn);
  }
  if (impl_->pen.style() != psClear) {
    std::vector<Point> closed = pts;
    // Returning to the first point closes the outline; that point was already drawn as the start
    // of the first segment.
    closed.push_back(pts.front());
    polyline(closed);
  }
}

// Fills in device coordinates by making the region the clip and painting its bounding rectangle,
// so bitmap and pattern brushes work for any shape.
void Canvas::fillRegion(const Region& rgn) {
  if (rgn.isEmpty() || !brushVisible(*impl_)) return;
  Painter pt(*impl_);
  // Regions are in device coordinates.
  pt.touch();
  pt.p.resetTransform();
  // With a canvas clip the region may only narrow it; without one, whatever clip the painter has
  // is replaced.
  pt.p.setClipRegion(rgn.impl().rgn, impl_->clip ? Qt::IntersectClip : Qt::ReplaceClip);
  QBrush b = makeBrush(*impl_);
  // makeBrush assumes a painter shifted by the origin, but the transform was just reset, so the
  // origin is added back. With origin 10 and brush origin 4: -6 + 10 = 4.
  b.setTransform(b.transform() * QTransform::fromTranslate(impl_->origin.x, impl_->origin.y));
  pt.p.fillRect(rgn.impl().rgn.boundingRect(), b);
}

// Paints a border inside the region with the brush. A pixel belongs to the inner part only if all
// neighbours up to w across and h down are in the region as well; the border is the rest. This
// takes (2w + 1)(2h + 1) - 1 intersections, 8 for a one-pixel frame, so thick frames get costly.
void Canvas::frameRegion(const Region& rgn, int w, int h) {
  if (rgn.isEmpty()) return;
  QRegion inner = rgn.impl().rgn;
  QRegion shrunk = inner;
  for (int dx = -w; dx <= w; ++dx)
    for (int dy = -h; dy <= h; ++dy)
      if (dx || dy) shrunk = shrunk.intersected(inner.translated(dx, dy));
  Region frame;
  frame.impl().rgn = inner.subtracted(shrunk);
  fillRegion(frame);
}

// With fsSurface the fill spreads over pixels of the given colour; otherwise it spreads until it
// meets that colour. The area is collected first and painted once at the end, so the new pixels
// cannot influence the search.
void Canvas::floodFill(int x, int y, Color color, FillStyle style) {
  releaseCanvasImage(impl_->image);
  QImage& img = *impl_->image;
  int sx = x + impl_->origin.x, sy = y + impl_->origin.y;
  if (!img.rect().contains(sx, sy)) return;
  // Colours are compared without alpha.
  const QRgb target = toQColor(color).rgb() & 0xFFFFFF;
  auto rgbAt = [&](int px, int py) { return img.pixel(px, py) & 0xFFFFFF; };
  auto inside = [&](int px, int py) {
    // The clip limits the search itself, so the fill does not pass through clipped areas to reach
    // others.
    if (impl_->clip && !impl_->clip->contains(QPoint(px, py))) return false;
    QRgb c = rgbAt(px, py);
    return style == fsSurface ? c == target : c != target;
  };
  if (!inside(sx, sy)) return;
  // One flag per pixel of the picture. A marked pixel is not processed again, which guarantees
  // that the loop ends.
  std::vector<char> seen(static_cast<size_t>(img.width()) * img.height(), 0);
  std::deque<QPoint> todo{QPoint(sx, sy)};
  QRegion area;
  while (!todo.empty()) {
    QPoint p = todo.front();
    todo.pop_front();
    if (!img.rect().contains(p)) continue;
    size_t k = static_cast<size_t>(p.y()) * img.width() + p.x();
    if (seen[k] || !inside(p.x(), p.y())) continue;
    seen[k] = 1;
    // Whole run on this row.
    int l = p.x(), r = p.x();
    // The index is that of the pixel just left of l. Pixels are marked as the run grows, so their
    // queued duplicates are dropped later.
    while (l - 1 >= 0 && !seen[k - (p.x() - l) - 1] && inside(l - 1, p.y())) { --l; seen[static_cast<size_t>(p.y()) * img.width() + l] = 1; }
    while (r + 1 < img.width() && !seen[static_cast<size_t>(p.y()) * img.width() + r + 1] && inside(r + 1, p.y())) { ++r; seen[static_cast<size_t>(p.y()) * img.width() + r] = 1; }
    area += QRect(l, p.y(), r - l + 1, 1);
    // Queues the rows above and below the run; positions off the picture are discarded when taken
    // out. A run from 3 to 5 on row 7 queues columns 3 to 5 on rows 6 and 8.
    for (int i = l; i <= r; ++i) {
      todo.emplace_back(i, p.y() - 1);
      todo.emplace_back(i, p.y() + 1);
    }
  }
  Region rg;
  rg.impl().rgn = area;
  fillRegion(rg);
}

// Inverts every other pixel along the edge, so on opaque pixels a second call with the same
// rectangle removes the first.
void Canvas::drawFocusRect(const Rect& r) {
  if (r.isEmpty()) return;
  releaseCanvasImage(impl_->image);
  QImage& img = *impl_->image;
  auto flip = [&](int lx, int ly) {
    int x = lx + impl_->origin.x, y = ly + impl_->origin.y;
    if (!img.rect().contains(x, y)) return;
    if (impl_->clip && !impl_->clip->contains(QPoint(x, y))) return;
    QRgb c = img.pixel(x, y);
    img.setPixel(x, y, qRgba(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c), qAlpha(c) ? qAlpha(c) : 255));
  };
  for (int x = r.left; x < r.right; x += 2) flip(x, r.top);
  // For an even height the dots start one pixel in, which continues the checker pattern of the top
  // row: at height 4 the bottom row is 3 below the top and gets columns 1, 3, 5. The inner height
  // test keeps a one-row rectangle from being inverted twice.
  for (int x = r.left + ((r.height() - 1) % 2); x < r.right; x += 2)
    if (r.height() > 1) flip(x, r.bottom - 1);
  // Starts below the top row and stops before the bottom one, since inverting a pixel of those
  // again would erase it.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) flip(r.left, y);
  for (int y = r.top + 1 + ((r.width() - 1) % 2); y < r.bottom - 1; y += 2)
    if (r.width() > 1) flip(r.right - 1, y);
}

// Takes coordinates relative to the origin and ignores the clip. A point off the picture gives
// clNone; a canvas that cannot be read throws.
Color Canvas::pixel(int x, int y) const {
  if (!impl_->readable) throw rtl::EInvalidOperation("Cannot read the pixels of this picture");
  int dx = x + impl_->origin.x, dy = y + impl_->origin.y;
  if (!impl_->image->rect().contains(dx, dy)) return rtl::clNone;
  QRgb c = impl_->image->pixel(dx, dy);
  if (impl_->image->hasAlphaChannel() && qAlpha(c) != 0 && qAlpha(c) != 255) c = qUnpremultiply(c);
  return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}

void Canvas::setPixel(int x, int y, Color c) {
  int dx = x + impl_->origin.x, dy = y + impl_->origin.y;
  if (!impl_->image->rect().contains(dx, dy)) return;
  if (impl_->clip && !impl_->clip->contains(QPoint(dx, dy))) return;
  // Done after the checks, so a pixel that is off the picture or clipped away does not cost a
  // batch its open painter.
  releaseCanvasImage(impl_->image);
  impl_->image->setPixel(dx, dy, toQColor(c).rgb());
}

namespace {

// Pixel layouts read and written directly, exactly as QImage::pixel/setPixel treat them: one 32-bit word per
// pixel, or three bytes in blue, green, red order.
enum class Direct { None, Word, Bgr };

Direct directLayout(const QImage& img) {
  switch (img.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied: return Direct::Word;
    case QImage::Format_BGR888: return Direct::Bgr;
    default: return Direct::None;
  }
}

QRgb storedRgb(Color c) {
  // Shortcut for colours with a zero top byte, whose three lower bytes are used directly; others
  // are resolved by toQColor. Both ways give alpha 255, as in setPixel.
  if ((c & 0xFF000000u) == 0) return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return toQColor(c).rgb();
}

}  // namespace

// Fills out row by row with the values pixel() would give; out must have room for width times
// height entries.
void Canvas::readPixels(const Rect& r, Color* out) const {
  if (r.isEmpty()) return;
  if (!impl_->readable) throw rtl::EInvalidOperation("Cannot read the pixels of this picture");
  const QImage& img = *impl_->image;
  const int w = r.width();
  const Direct layout = directLayout(img);
  if (layout == Direct::None) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) *out++ = pixel(x, y);
    return;
  }
  const bool rgb32 = img.format() == QImage::Format_RGB32, alpha = img.hasAlphaChannel();
  const int ox = impl_->origin.x, oy = impl_->origin.y, imgW = img.width(), imgH = img.height();
  // out advances in the loop header, so a row skipped by continue still keeps its place in the
  // result.
  for (int y = r.top; y < r.bottom; ++y, out += w) {
    const int dy = y + oy;
    if (dy < 0 || dy >= imgH) {
      std::fill(out, out + w, rtl::clNone);
      continue;
    }
    const uchar* bytes = img.constScanLine(dy);
    const QRgb* words = reinterpret_cast<const QRgb*>(bytes);
    for (int x = r.left; x < r.right; ++x) {
      const int dx = x + ox;
      Color& o = out[x - r.left];
      if (dx < 0 || dx >= imgW) {
        o = rtl::clNone;
      } else if (layout == Direct::Bgr) {
        // The bytes are stored as blue, green, red, so red is read from the third.
        const uchar* p = bytes + 3 * dx;
        o = Color(p[2]) | (Color(p[1]) << 8) | (Color(p[0]) << 16);
      } else {
        // The top byte of an RGB32 word carries no alpha and may hold anything, so it is forced to
        // opaque as QImage::pixel does.
        QRgb c = rgb32 ? (words[dx] | 0xFF000000u) : words[dx];
        if (alpha && qAlpha(c) != 0 && qAlpha(c) != 255) c = qUnpremultiply(c);
        o = qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
      }
    }
  }
}

// px holds the rectangle row by row. unchanged, if given, has the same shape, and entries equal in
// both are skipped; when nothing differs, the picture is not touched and a batch painter stays
// open.
void Canvas::writePixels(const Rect& r, const Color* px, const Color* unchanged) {
  if (r.isEmpty()) return;
  QImage& img = *impl_->image;
  const int w = r.width(), ox = impl_->origin.x, oy = impl_->origin.y;
  auto index = [&](int x, int y) { return std::size_t(y - r.top) * std::size_t(w) + std::size_t(x - r.left); };
  const Direct layout = directLayout(img);
  if (layout == Direct::None) {
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (!unchanged || px[index(x, y)] != unchanged[index(x, y)]) setPixel(x, y, px[index(x, y)]);
    return;
  }
  // The device rectangle the pixels may land in: cut to the picture, then to the clip's own rectangles.
  const QRect area = QRect(r.left + ox, r.top + oy, w, r.height()).intersected(img.rect());
  if (area.isEmpty()) return;
  const QRegion allowed = impl_->clip ? impl_->clip->intersected(area) : QRegion(area);
  bool released = false;
  for (const QRect& part : allowed) {
    for (int dy = part.top(); dy <= part.bottom(); ++dy) {
      uchar* line = nullptr;
      const int y = dy - oy;
      for (int dx = part.left(); dx <= part.right(); ++dx) {
        // Back from device to source position. With left 5, origin 10 and width 4, device column
        // 16 on the second row is column 6, so the index is 4 + 1 = 5.
        const std::size_t i = index(dx - ox, y);
        if (unchanged && px[i] == unchanged[i]) continue;
        // Fetched only at the first pixel that really changes, because scanLine detaches a shared
        // image by copying it. An open batch painter is closed once, before the first write.
        if (!line) {
          if (!released) {
            releaseCanvasImage(impl_->image);
            released = true;
          }
          line = img.scanLine(dy);
        }
        const QRgb v = storedRgb(px[i]);
        if (layout == Direct::Bgr) {
          uchar* p = line + 3 * dx;
          p[0] = static_cast<uchar>(qBlue(v));
          p[1] = static_cast<uchar>(qGreen(v));
          p[2] = static_cast<uchar>(qRed(v));
        } else {
          reinterpret_cast<QRgb*>(line)[dx] = v;
        }
      }
    }
  }
}

// ---- text ----------------------------------------------------------------------------------------

namespace {

struct PrefixText {
  QString text;
  int underline = -1;  // index in text of the character after '&'
};

// A doubled ampersand becomes one character, a single one is removed and marks the character after
// it, and a trailing one is dropped. The last mark wins: "&Save && E&xit" becomes "Save & Exit"
// with the underline at index 8.
PrefixText stripPrefix(const QString& s, unsigned flags) {
  PrefixText out;
  if (flags & DT_NOPREFIX) {
    out.text = s;
    return out;
  }
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out.text += '&';
        ++i;
      } else if (i + 1 < s.size()) {
        out.underline = out.text.size();
      }
      continue;
    }
    out.text += s[i];
  }
  // The markers are still removed from the text; only the underline is suppressed.
  if (flags & DT_HIDEPREFIX) out.underline = -1;
  return out;
}

struct Line {
  QString text;
  int underline = -1;
};

// Measures text with tab stops every tabWidth pixels; a width of zero or less turns tab handling
// off.
int tabbedWidth(const QFontMetrics& fm, const QString& s, int tabWidth) {
  if (tabWidth <= 0 || !s.contains('\t')) return fm.horizontalAdvance(s);
  int x = 0;
  const QStringList parts = s.split('\t');
  for (int i = 0; i < parts.size(); ++i) {
    x += fm.horizontalAdvance(parts[i]);
    // A tab always moves on to the next stop, even from a stop: with stops every 48 pixels, both
    // 48 and 50 go to 96.
    if (i + 1 < parts.size()) x = (x / tabWidth + 1) * tabWidth;
  }
  return x;
}

// Word wrapping at blanks; a word wider than the width keeps a line of its own.
std::vector<Line> wrap(const Line& para, const QFontMetrics& fm, int width, int tabWidth) {
  std::vector<Line> out;
  const QString& s = para.text;
  int start = 0;
  // The equality lets an empty paragraph through once, so it yields one empty line instead of
  // vanishing.
  while (start <= s.size()) {
    if (tabbedWidth(fm, s.mid(start), tabWidth) <= width) {
      out.push_back({s.mid(start), -1});
      break;
    }
    int lastBreak = -1;
    // Looks for the last blank up to which the text still fits. With room for five characters, "aa
    // bb cc" fits up to the blank at 5, which gives "aa bb" and then "cc". Each test measures from
    // the start of the line, so long paragraphs are slow.
    for (int i = start; i < s.size(); ++i) {
      if (s[i] == ' ') {
        if (tabbedWidth(fm, s.mid(start, i - start), tabWidth) <= width)
          lastBreak = i;
        else
          break;
      }
    }
    if (lastBreak < 0) {
      // No blank fits: the first word goes alone.
      int i = start;
      while (i < s.size() && s[i] != ' ') ++i;
      lastBreak = i;
      if (lastBreak >= s.size()) {
        out.push_back({s.mid(start), -1});
        break;
      }
    }
    out.push_back({s.mid(start, lastBreak - start), -1});
    // The blanks at the break are swallowed, so a new line does not start with one; if only blanks
    // remain, no further line is added.
    start = lastBreak + 1;
    while (start < s.size() && s[start] == ' ') ++start;
    if (start >= s.size()) break;
  }
  // Keep the underline on the line that holds its character.
  if (para.underline >= 0) {
    int pos = 0;
    for (auto& l : out) {
      // Each line is a piece of the paragraph, so its offset is found by searching. Starting after
      // the previous match keeps a repeated line from being taken for an earlier one.
      int at = s.indexOf(l.text, pos);
      if (at >= 0 && para.underline >= at && para.underline < at + l.text.size()) {
        l.underline = para.underline - at;
        break;
      }
      if (at >= 0) pos = at + l.text.size();
    }
  }
  return out;
}

// Must advance exactly as tabbedWidth does, since backgrounds, alignment and underlines are placed
// by that measure.
void drawTabbed(QPainter& p, const QFontMetrics& fm, int x, int baseline, const QString& s, int tabWidth) {
  if (tabWidth <= 0 || !s.contains('\t')) {
    p.drawText(x, baseline, s);
    return;
  }
  int cx = 0;
  const QStringList parts = s.split('\t');
  for (int i = 0; i < parts.size(); ++i) {
    p.drawText(x + cx, baseline, parts[i]);
    cx += fm.horizontalAdvance(parts[i]);
    if (i + 1 < parts.size()) cx = (cx / tabWidth + 1) * tabWidth;
  }
}

}  // namespace

// y is the top of the text, not the baseline. An opaque brush paints a box behind it, and the pen
// position moves to the right end of the text so that another call can continue there.
void Canvas::textOut(int x, int y, const std::string& s) {
  const QFont& f = canvasQFont(*impl_);
  const QFontMetrics& fm = canvasMetrics(*impl_);
  QString q = QString::fromStdString(s);
  int w = fm.horizontalAdvance(q);
  {
    Painter pt(*impl_);
    if (impl_->brush.style() != bsClear)
      pt.p.fillRect(QRect(x, y, w, fm.ascent() + fm.descent()), toQColor(impl_->brush.color()));
    pt.p.setFont(f);
    pt.p.setPen(toQColor(impl_->font.color()));
    pt.p.drawText(x, y + fm.ascent(), q);
  }
  impl_->penPos = {x + w, y};
}

namespace {

// A text laid out once: its glyphs placed as the painter places them and its advance as the metrics measure it.
struct ShapedText {
  QList<QGlyphRun> runs;
  qreal ascent = 0;  // the runs' baseline below the top of their line
  int width = 0;
};

// Whether a laid-out text draws exactly as the painter draws the string itself. Tabs, line ends and other
// control characters, and line or paragraph separators, are measured and placed differently; lines under or
// through the text are drawn across each glyph run rather than across the whole text.
bool layoutDrawsAsPainter(const QFont& f, const QString& s) {
  if (f.underline() || f.strikeOut() || f.overline()) return false;
  for (const QChar ch : s) {
    const char16_t u = ch.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029) return false;
  }
  return true;
}

ShapedText shapeText(const QFont& f, const QString& s, Qt::LayoutDirection direction) {
  ShapedText out;
  QTextLayout layout(s, f);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(direction);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // Makes the single line take the whole text, since only one line is created.
  line.setNumColumns(static_cast<int>(s.size()));
  layout.endLayout();
  out.runs = layout.glyphRuns();
  out.ascent = line.ascent();
  out.width = qRound(line.horizontalAdvance());
  return out;
}

// Setting a font makes the painter resolve it afresh and look its glyph engine up again on the next text: a
// painter that already holds the same font keeps it.
void setPainterFont(QPainter& p, const QFont& f) {
  if (p.font() != f) p.setFont(f);
}

void drawShaped(QPainter& p, const ShapedText& text, int x, int baseline) {
  // Glyph positions count from the top of the line, so the baseline is raised by the ascent:
  // baseline 20 and ascent 12.5 place the runs at 7.5. The runs carry their font, so only the pen
  // has to be set beforehand.
  const QPointF at(x, baseline - text.ascent);
  for (const QGlyphRun& run : text.runs) p.drawGlyphRun(at, run);
}

// Cell texts recur: the same codes, dates and states down a column, the same screen on every repaint. A text met
// for the second time is laid out once more and kept, so later drawings only place its glyphs; a text met once is
// drawn by the painter (laying it out costs more than drawing it, and most texts of a new screen are met once).
// Texts are kept per font (the key names every property that shapes text; colour is not one) and per paragraph
// direction. The number kept is bounded, and all go at once when the bound is reached. Only the GUI thread keeps
// them, for the process's life (the application object is never destroyed either, so the fonts they hold stay valid).
class ShapedTexts {
public:
  static constexpr int kLimit = 4096;
  // Longer texts are not even counted and always go through the painter.
  static constexpr qsizetype kLongest = 256;

  // Returns null without an application object or on another thread. As only the GUI thread gets
  // the store, it works without a lock.
  static ShapedTexts* forThisThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    static ShapedTexts* kept = new ShapedTexts;
    return kept;
  }

  // The text's kept layout, or null the first time it is met (then the painter draws it). The layout stays valid
  // until the next call.
  const ShapedText* find(const QFont& f, const QString& fontKey, const QString& s, Qt::LayoutDirection direction) {
    if (s.size() > kLongest) return nullptr;
    // Texts met only once count as well. Clearing destroys the layouts, which is why a returned
    // pointer must not be held across calls.
    if (count_ >= kLimit) {
      for (auto& fonts : byFont_) fonts.clear();
      count_ = 0;
    }
    auto& texts = byFont_[direction == Qt::LeftToRight ? 0 : direction == Qt::RightToLeft ? 1 : 2][fontKey];
    auto it = texts.find(s);
    if (it == texts.end()) {
      ++count_;
      // An empty entry records that the text has been met once; the next call for it fills in the
      // layout.
      texts.insert(s, std::nullopt);
      return nullptr;
    }
    if (!*it) *it = shapeText(f, s, direction);
    return &**it;
  }

private:
  QHash<QString, QHash<QString, std::optional<ShapedText>>> byFont_[3];  // left to right, right to left, by text
  int count_ = 0;
};

}  // namespace

// Turns the absolute position into offsets from the rectangle's corner, as alignedTextRect
// expects.
void Canvas::textRect(const Rect& r, int x, int y, const std::string& s) {
  alignedTextRect(r, x - r.left, y - r.top, s, DT_LEFT);
}

void Canvas::alignedTextRect(const Rect& r, int dx, int dy, const std::string& s, unsigned align) {
  const QFont& f = canvasQFont(*impl_);
  const QFontMetrics& fm = canvasMetrics(*impl_);
  const QString q = QString::fromStdString(s);
  Painter pt(*impl_);
  // A handed-in painter gets the string itself rather than glyph runs placed from a kept layout.
  ShapedTexts* kept = impl_->fixed || q.isEmpty() ? nullptr : ShapedTexts::forThisThread();
  const ShapedText* shaped =
      kept && layoutDrawsAsPainter(f, q) ? kept->find(f, impl_->qfontKey, q, pt.p.layoutDirection()) : nullptr;
  // dx is the margin from the aligned edge and is ignored when centring. For a rectangle from 0 to
  // 100, a text 30 wide and dx 4, x is 4 at the left, 66 at the right and 35 centred. DT_RIGHT
  // wins if both flags are set.
  int x = r.left + dx;
  if ((align & (DT_CENTER | DT_RIGHT)) && !q.isEmpty()) {
    const int w = shaped ? shaped->width : fm.horizontalAdvance(q);
    x = (align & DT_RIGHT) ? r.right - w - dx : r.left + (r.width() - w) / 2;
  }
  const int baseline = r.top + dy + impl_->qascent;
  // An opaque brush fills the whole rectangle, not just the box of the text as textOut does.
  if (impl_->brush.style() != bsClear) pt.p.fillRect(toQRect(r), toQColor(impl_->brush.color()));
  if (!shaped) setPainterFont(pt.p, f);
  pt.p.setPen(toQColor(impl_->font.color()));
  // The text is clipped to the rectangle for this call only.
  pt.p.save();
  pt.p.setClipRect(toQRect(r), Qt::IntersectClip);
  if (shaped) {
    drawShaped(pt.p, *shaped, x, baseline);
  } else {
    pt.p.drawText(x, baseline, q);
  }
  // Also brings the earlier clip back, so a batch painter need not be marked with touch().
  pt.p.restore();
}

int Canvas::textWidth(const std::string& s) const {
  return canvasMetrics(*impl_).horizontalAdvance(QString::fromStdString(s));
}
// Depends on the font alone: line breaks in the text do not add height.
int Canvas::textHeight(const std::string&) const {
  const QFontMetrics& fm = canvasMetrics(*impl_);
  return fm.ascent() + fm.descent();
}
Size Canvas::textExtent(const std::string& s) const { return {textWidth(s), textHeight(s)}; }

TextMetrics Canvas::textMetrics() const {
  QFont f = toQFont(impl_->font);
  QFontMetrics fm(f);
  TextMetrics m;
  m.ascent = fm.ascent();
  m.descent = fm.descent();
  m.height = m.ascent + m.descent;
  // The part of the cell above the em size: a cell of 15 with a 12-pixel font leaves 3.
  m.internalLeading = std::max(0, m.height - f.pixelSize());
  m.externalLeading = std::max(0, fm.leading());
  m.averageCharWidth = fm.averageCharWidth();
  m.maxCharWidth = fm.maxWidth();
  m.overhang = 0;
  return m;
}

// Splits the text into paragraphs, wraps and shortens them as the flags ask, measures the lines,
// and then either stores the needed size in r (DT_CALCRECT, nothing is drawn) or draws. The result
// is the total height of the lines, except for a vertically centred single line.
int Canvas::drawText(const std::string& s, Rect& r, unsigned flags) {
  const QFont& f = canvasQFont(*impl_);
  const QFontMetrics& fm = canvasMetrics(*impl_);
  const int lineH = fm.ascent() + fm.descent() + ((flags & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
  // Stops lie eight average characters apart; zero tells the helpers not to expand tabs.
  const int tabWidth = (flags & DT_EXPANDTABS) ? 8 * std::max(1, fm.averageCharWidth()) : 0;
  const bool single = flags & DT_SINGLELINE;

  // Paragraphs.
  QString all = QString::fromStdString(s);
  std::vector<Line> paras;
  if (single) {
    QString t = all;
    // On a single line, line ends are removed and not replaced by blanks, so the parts join
    // directly.
    t.remove('\r');
    t.remove('\n');
    PrefixText pt = stripPrefix(t, flags);
    paras.push_back({pt.text, pt.underline});
  } else {
    QString norm = all;
    // Pairs must be replaced first; otherwise each would turn into two breaks and leave an empty
    // line between.
    norm.replace("\r\n", "\n");
    norm.replace('\r', '\n');
    for (const QString& part : norm.split('\n')) {
      PrefixText pt = stripPrefix(part, flags);
      paras.push_back({pt.text, pt.underline});
    }
  }
  std::vector<Line> lines;
  if (!single && (flags & DT_WORDBREAK)) {
    for (auto& p : paras) {
      auto w = wrap(p, fm, std::max(0, r.width()), tabWidth);
      lines.insert(lines.end(), w.begin(), w.end());
    }
  } else {
    lines = paras;
  }
  if (flags & DT_END_ELLIPSIS) {
    for (auto& l : lines)
      if (tabbedWidth(fm, l.text, tabWidth) > r.width()) {
        l.text = fm.elidedText(l.text, Qt::ElideRight, std::max(0, r.width()));
        // The last character is now the ellipsis, so a mark on it or beyond has lost its
        // character.
        if (l.underline >= l.text.size() - 1) l.underline = -1;
      }
  }
  // Each line is measured once; a line the layout draws as the painter does is measured and drawn from its kept
  // layout once it has one.
  std::optional<Painter> pt;
  ShapedTexts* kept = nullptr;
  // Measuring needs no painter. When drawing, it is opened before the lines are measured because
  // the kept layouts are looked up by its text direction.
  if (!(flags & DT_CALCRECT)) {
    pt.emplace(*impl_);
    if (!impl_->fixed) kept = ShapedTexts::forThisThread();
  }
  std::vector<int> widths(lines.size());
  std::vector<std::optional<ShapedText>> layouts(lines.size());
  int maxW = 0;
  bool painterFont = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QString& text = lines[i].text;
    const ShapedText* shaped = kept && !text.isEmpty() && layoutDrawsAsPainter(f, text)
                                   ? kept->find(f, impl_->qfontKey, text, pt->p.layoutDirection())
                                   : nullptr;
    if (shaped) {
      // Copied because the next find() may clear the store. The copy is cheap, as the list of runs
      // is implicitly shared.
      layouts[i] = *shaped;
      widths[i] = shaped->width;
    } else {
      widths[i] = tabbedWidth(fm, text, tabWidth);
      // At least one line is drawn by the painter itself, so the font has to be set on it further
      // down.
      painterFont = true;
    }
    maxW = std::max(maxW, widths[i]);
  }
  const int totalH = static_cast<int>(lines.size()) * lineH;

  if (flags & DT_CALCRECT) {
    if (single || !(flags & DT_WORDBREAK) || maxW > r.width()) r.right = r.left + maxW;
    else r.right = r.left + maxW;
    r.bottom = r.top + totalH;
    return totalH;
  }

  int y = r.top;
  // Vertical alignment applies to single lines only; several lines start at the top.
  if (single && (flags & DT_VCENTER)) y = r.top + (r.height() - lineH) / 2;
  else if (single && (flags & DT_BOTTOM)) y = r.bottom - lineH;

  QPainter& p = pt->p;
  // Lines that stay inside the rectangle need no clip.
  const bool clip = !(flags & DT_NOCLIP) && (maxW > r.width() || y < r.top || y + totalH > r.bottom);
  if (clip) {
    p.save();
    p.setClipRect(toQRect(r), Qt::IntersectClip);
  }
  // Declared after pt and therefore destroyed first, so the saved state is popped while the
  // painter is still open, however the function is left.
  struct Restore {
    QPainter& p;
    bool on;
    ~Restore() {
      if (on) p.restore();
    }
  } restore{p, clip};
  if (painterFont) setPainterFont(p, f);
  const QColor textColor = toQColor(impl_->font.color());
  const bool opaque = impl_->brush.style() != bsClear;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const int w = widths[i];
    int x = r.left;
    if (flags & DT_CENTER) x = r.left + (r.width() - w) / 2;
    else if (flags & DT_RIGHT) x = r.right - w;
    if (opaque && w > 0) p.fillRect(QRect(x, y, w, lineH), toQColor(impl_->brush.color()));
    p.setPen(textColor);
    if (layouts[i]) drawShaped(p, *layouts[i], x, y + fm.ascent());
    else drawTabbed(p, fm, x, y + fm.ascent(), l.text, tabWidth);
    if (l.underline >= 0 && l.underline < l.text.size()) {
      // Measured with tabs expanded, so the bar also sits under the right character after a tab.
      int ux = x + tabbedWidth(fm, l.text.left(l.underline), tabWidth);
      int uw = fm.horizontalAdvance(l.text.mid(l.underline, 1));
      int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
      p.fillRect(QRect(ux, uy, std::max(1, uw), 1), textColor);
    }
    y += lineH;
  }
  // The distance from the top of the rectangle to the bottom of the centred line: height 20 and
  // line height 14 start the text at 3 and return 17.
  if (single && (flags & DT_VCENTER)) return (r.height() + lineH) / 2;
  return totalH;
}

// ---- pictures and copies -------------------------------------------------------------------------

void Canvas::draw(int x, int y, const Graphic& g) { g.draw(*this, Rect(x, y, x + g.width(), y + g.height())); }
void Canvas::draw(int x, int y, const Graphic& g, int opacity) {
  g.draw(*this, Rect(x, y, x + g.width(), y + g.height()), opacity);
}
void Canvas::stretchDraw(const Rect& r, const Graphic& g) { g.draw(*this, r); }

namespace {
// The rectangle is relative to the source's origin. The copy has the full size asked for even
// where it reaches past the picture; those pixels come out blank.
QImage sourcePart(const Canvas& src, const Rect& srcRect) {
  QRect sr = toQRect(srcRect.offset(src.impl().origin.x, src.impl().origin.y));
  return src.impl().image->copy(sr);
}

// Shrinks by averaging blocks of fx by fy pixels. The input must have at least outW * fx columns
// and outH * fy rows, because the rows are read without a bounds check.
QImage boxReduce(const QImage& in, int fx, int fy, int outW, int outH) {
  // Premultiplied colours are weighted by their alpha, so transparent pixels do not tint the
  // average.
  QImage src = in.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage out(outW, outH, QImage::Format_ARGB32_Premultiplied);
  const int n = fx * fy;
  for (int y = 0; y < outH; ++y) {
    QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < outW; ++x) {
      unsigned a = 0, rr = 0, gg = 0, bb = 0;
      for (int j = 0; j < fy; ++j) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y * fy + j));
        for (int i = 0; i < fx; ++i) {
          QRgb c = row[x * fx + i];
          a += qAlpha(c);
          rr += qRed(c);
          gg += qGreen(c);
          bb += qBlue(c);
        }
      }
      // Adding half the divisor rounds to nearest: for a 2 by 2 block with sum 10, (10 + 2) / 4 =
      // 3.
      dst[x] = qRgba((rr + n / 2) / n, (gg + n / 2) / n, (bb + n / 2) / n, (a + n / 2) / n);
    }
  }
  return out;
}

void blit(Canvas::Impl& dst, const Rect& dr, const QImage& img) {
  Painter pt(dst);
  // Source mode replaces the pixels including their alpha instead of blending with what is there.
  pt.p.setCompositionMode(QPainter::CompositionMode_Source);
  pt.p.drawImage(QPoint(dr.left, dr.top), img);
}
}  // namespace

void Canvas::copyRect(const Rect& dst, const Canvas& src, const Rect& srcRect) {
  if (dst.isEmpty() || srcRect.isEmpty()) return;
  // Taken as a separate copy first, so source and destination may overlap on the same canvas.
  QImage part = sourcePart(src, srcRect);
  if (part.size() != QSize(dst.width(), dst.height())) part = part.scaled(dst.width(), dst.height());
  blit(*impl_, dst, part);
}

void Canvas::stretchBlt(const Rect& dst, const Canvas& src, const Rect& srcRect, StretchMode mode) {
  if (dst.isEmpty() || srcRect.isEmpty()) return;
  QImage part = sourcePart(src, srcRect);
  if (part.size() != QSize(dst.width(), dst.height())) {
    // Whole-number reductions are averaged exactly: 40 by 20 to 10 by 10 uses blocks of 4 by 2.
    // Enlarging fails the remainder test and goes to Qt's scaler.
    if (mode == HALFTONE && srcRect.width() % dst.width() == 0 && srcRect.height() % dst.height() == 0)
      part = boxReduce(part, srcRect.width() / dst.width(), srcRect.height() / dst.height(), dst.width(), dst.height());
    else
      part = part.scaled(dst.width(), dst.height(), Qt::IgnoreAspectRatio,
                         mode == HALFTONE ? Qt::SmoothTransformation : Qt::FastTransformation);
  }
  blit(*impl_, dst, part);
}

// Copies part of a bitmap with one colour replaced by the brush colour; the replaced pixels are
// painted opaque, so the picture below does not show through.
void Canvas::brushCopy(const Rect& dst, const Bitmap& bmp, const Rect& src, Color transparentColor) {
  if (dst.isEmpty() || src.isEmpty()) return;
  QImage part = bitmapImage(bmp).copy(toQRect(src)).convertToFormat(QImage::Format_ARGB32);
  // clNone or a negative value switches the replacement off and copies the pixels as they are.
  if (transparentColor != rtl::clNone && transparentColor >= 0) {
    const QRgb key = toQColor(transparentColor).rgb() & 0xFFFFFF;
    const QRgb fill = toQColor(impl_->brush.color()).rgb();
    for (int y = 0; y < part.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
      for (int x = 0; x < part.width(); ++x)
        if ((row[x] & 0xFFFFFF) == key) row[x] = fill;
    }
  }
  // Scaling comes after the replacement, so the colour is matched against the bitmap's own pixels.
  if (part.size() != QSize(dst.width(), dst.height())) part = part.scaled(dst.width(), dst.height());
  blit(*impl_, dst, part);
}

void Canvas::setBrushOrigin(Point p) { impl_->brushOrigin = p; }
Point Canvas::brushOrigin() const { return impl_->brushOrigin; }

// ---- clipping ------------------------------------------------------------------------------------

Rect Canvas::clipRect() const {
  // Without a clip the whole device counts. The result is moved back by the origin, since callers
  // work in coordinates relative to it.
  QRect b = impl_->clip ? impl_->clip->boundingRect() : canvasDeviceRect(*impl_);
  if (impl_->clip && impl_->clip->isEmpty()) b = QRect();
  return fromQRect(b).offset(-impl_->origin.x, -impl_->origin.y);
}
bool Canvas::hasClip() const { return impl_->clip.has_value(); }
// The region is taken in device coordinates and copied, so the caller may change or free it
// afterwards; null removes the clip.
void Canvas::setClipRegion(const Region* rgn) {
  clipChanged(*impl_);
  if (rgn) impl_->clip = rgn->impl().rgn;
  else impl_->clip.reset();
}
Region Canvas::clipRegion() const {
  Region r;
  r.impl().rgn = impl_->clip ? *impl_->clip : QRegion(canvasDeviceRect(*impl_));
  return r;
}
void Canvas::intersectClipRect(const Rect& r) {
  clipChanged(*impl_);
  QRegion add(toQRect(r.offset(impl_->origin.x, impl_->origin.y)));
  // The rectangle was moved to device coordinates first. If there was no clip, the new one is cut
  // to the device.
  impl_->clip = impl_->clip ? impl_->clip->intersected(add) : add.intersected(canvasDeviceRect(*impl_));
}
void Canvas::excludeClipRect(const Rect& r) {
  clipChanged(*impl_);
  QRegion sub(toQRect(r.offset(impl_->origin.x, impl_->origin.y)));
  // Without a clip, the whole device is what the rectangle is cut out of.
  impl_->clip = (impl_->clip ? *impl_->clip : QRegion(canvasDeviceRect(*impl_))).subtracted(sub);
}
void Canvas::setOrigin(int dx, int dy) {
  // Setting the same origin again must not mark the canvas dirty, or a batch painter would be set
  // up afresh for nothing.
  if (impl_->origin == Point{dx, dy}) return;
  impl_->origin = {dx, dy};
  // The clip stays where it is on the device; only coordinates used from now on shift.
  clipChanged(*impl_);
}
Point Canvas::origin() const { return impl_->origin; }

// Returns the depth of the stack, starting at 1, as the id for restoreState. The values must be
// listed in the order of State's members.
int Canvas::saveState() {
  auto& c = *impl_;
  c.saved.push_back({c.pen, c.brush, c.font, c.penPos, c.fillMode, c.origin, c.clip, c.brushOrigin, c.clipGen});
  return static_cast<int>(c.saved.size());
}

void Canvas::restoreState(int id) {
  auto& c = *impl_;
  if (c.saved.empty()) return;
  // A negative id means the latest state; otherwise that state and all saved after it are dropped.
  // With three saved, id 2 gives keep = 1: the second state is restored and one remains. An id
  // beyond the stack is ignored.
  size_t keep = id < 0 ? c.saved.size() - 1 : static_cast<size_t>(std::max(0, id - 1));
  if (keep >= c.saved.size()) return;
  // Copied before the resize below destroys the entry.
  Impl::State st = c.saved[keep];
  c.saved.resize(keep);
  c.pen = st.pen;
  c.brush = st.brush;
  // Uses assign so that the font's listener is told if the font really changes.
  c.font.assign(st.font);
  c.penPos = st.penPos;
  c.fillMode = st.fillMode;
  // Equal numbers mean clip and origin are untouched since the save, so a batch painter keeps its
  // setup. Otherwise the old number is restored with the values, so that an enclosing state can
  // still match.
  if (st.clipGen != c.clipGen) {
    c.origin = st.origin;
    c.clip = st.clip;
    c.clipGen = st.clipGen;
    c.dirty = true;
  }
  c.brushOrigin = st.brushOrigin;
}

// Clips the widget to a rounded rectangle of its current size, so it has to be called again after
// a resize. A radius of zero or less removes the mask.
void setRoundedShape(QWidget* w, int radius) {
  if (!w) return;
  if (radius <= 0) {
    w->clearMask();
    return;
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(w->rect()), radius, radius);
  w->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace pf::ui
