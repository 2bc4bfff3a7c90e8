#pragma once
// Private glue between the ui module's public classes and Qt. Only sources of platform/ui include it.

#include <pf/ui/graphics.h>
#include <pf/ui/imaging.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <memory>
#include <QRegion>

class QWidget;

#include <cstdint>
#include <optional>
#include <vector>

class QDialog;

namespace pf::ui {

QColor toQColor(Color c);
Color fromQColor(const QColor& c);
QFont toQFont(const Font& f);
inline QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
inline Rect fromQRect(const QRect& r) { return Rect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
// A popup window's shape: its rectangle with corners of the radius cut round; 0 or less takes the shape off.
void setRoundedShape(QWidget* w, int radius);
// A font's style name ("Bold Italic", "Regular") in the program's language, word by word; the fonts themselves
// name their styles in English.
QString localStyleName(const QString& style);
// The toolkit's texts asked in a language the program translates, in a context it translates, that had no entry
// ("context: source text"), since the start or since they were last forgotten.
std::vector<std::string> untranslatedToolkitTexts();
void forgetUntranslatedToolkitTexts();

struct Region::Impl {
  QRegion rgn;
};

struct Canvas::Impl {
  explicit Impl(QImage* target) : image(target) {}
  // A canvas on a device that keeps what is drawn as drawing (a printer, a PDF writer): everything goes through
  // the device's one open painter, and pixels cannot be read back.
  explicit Impl(QPainter* painter) : image(&scratch), fixed(painter), readable(false) {}
  ~Impl();
  QImage* image;  // not owned
  QImage scratch{1, 1, QImage::Format_ARGB32_Premultiplied};
  QPainter* fixed = nullptr;  // not owned
  // Inside a CanvasBatch one painter stays open across calls; `dirty` asks for clip and origin again.
  std::unique_ptr<QPainter> live;
  int batch = 0;
  bool dirty = true;
  // Names the current clip and origin: every change takes a new number, so a restored state that brings back
  // the same clip and origin needs no new painter set-up.
  std::uint64_t clipGen = 0;
  // The last font turned into a QFont (building one per text call is the dominant cost of cell text).
  Font fontKey;
  std::optional<QFont> qfont;
  QString qfontKey;  // qfont's key, which names every property that shapes text
  int qascent = 0;   // qmetrics' ascent, which the metrics look up anew on every call
  std::optional<QFontMetrics> qmetrics;
  bool readable = true;
  Pen pen;
  Brush brush;
  Font font;
  Point penPos;
  PolyFillMode fillMode = pfmAlternate;
  Point origin;                  // logical (0,0) in device pixels
  std::optional<QRegion> clip;   // device coordinates
  Point brushOrigin;
  struct State {
    Pen pen;
    Brush brush;
    Font font;
    Point penPos;
    PolyFillMode fillMode;
    Point origin;
    std::optional<QRegion> clip;
    Point brushOrigin;
    std::uint64_t clipGen;
  };
  std::vector<State> saved;
};

// Creates a canvas drawing on image (which must outlive it).
std::unique_ptr<Canvas> makeCanvas(QImage* image);
// Creates a canvas drawing through painter, open on its device (both must outlive it).
std::unique_ptr<Canvas> makeCanvas(QPainter* painter);
// The drawable area of a canvas in device pixels.
QRect canvasDeviceRect(const Canvas::Impl& c);
// Ends an open batch painter on img so that img can be painted or read by other means.
void releaseCanvasImage(QImage* img);
// The image a canvas draws on (any open batch painter on it is ended first).
inline QImage& canvasImage(Canvas& c) {
  releaseCanvasImage(c.impl().image);
  return *c.impl().image;
}
// The canvas' font as a QFont and its metrics, cached while the font stays the same.
const QFont& canvasQFont(Canvas::Impl& c);
const QFontMetrics& canvasMetrics(Canvas::Impl& c);

struct Bitmap::Impl {
  QImage image;
  std::unique_ptr<Canvas> canvas;
};
QImage& bitmapImage(const Bitmap& b);

struct PngImage::Impl {
  QImage image;  // Format_ARGB32 (straight alpha)
};
struct JpegImage::Impl {
  QImage image;
  rtl::Bytes data;
};
struct Icon::Impl {
  QImage image;
};

// The picture as an image in ARGB32 premultiplied form (transparent bitmaps masked).
QImage graphicToImage(const Graphic& g);

// Runs one of the toolkit's dialogs modally, the one way every such dialog opens (dialogs_qt.cpp): above our
// windows, and so each dialog the toolkit opens from it.
int runToolkitDialog(QDialog& dlg);

}  // namespace pf::ui
