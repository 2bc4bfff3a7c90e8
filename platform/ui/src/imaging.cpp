/*
 * Decodes, stores, converts, paints and saves raster pictures, using QImage for the pixels.
 * Encoded bytes pass through readImage and are then converted to the storage format of the
 * receiving class. Conversion between classes goes through graphicToImage, which yields
 * premultiplied ARGB, while painting ends in drawImageScaled and saving in writeImage. Picture
 * owns a single graphic whose class it picks from the leading bytes or a given name, and ImageList
 * keeps its tiles as PngImage objects. Loaders replace the held pixels only after decoding
 * succeeds, so a failed load leaves the earlier picture in place.
 */
#include "qt_p.h"
#include "pf/rtl/files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <fstream>
#include <iterator>

namespace pf::ui {

// A file that cannot be opened gives the same empty result as an empty file; both loadFromFile
// methods treat that as failure.
rtl::Bytes readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return rtl::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Graphic::loadFromFile(const std::string& path) {
  rtl::Bytes b = readFileBytes(path);
  return !b.empty() && loadFromBytes(b);
}

namespace {
// Everything except pf32bit is stored with three bytes per pixel, blue first, which is the layout
// that users of scanLine see.
QImage::Format formatOf(PixelFormat pf) {
  return pf == pf32bit ? QImage::Format_ARGB32_Premultiplied : QImage::Format_BGR888;
}
QByteArray toByteArray(const rtl::Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}
QImage readImage(const rtl::Bytes& data, QSize scaledBy = {}, int denominator = 1) {
  QByteArray ba = toByteArray(data);
  QBuffer buf(&ba);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf);
  // Pixels keep their stored orientation; rotation recorded in the file's metadata is not applied.
  reader.setAutoTransform(false);
  if (denominator > 1) {
    // The size can be unknown before decoding. The picture is then read at full size instead of
    // being reduced.
    QSize s = reader.size();
    // Division rounds up, so 101 pixels at denominator 8 become (101 + 7) / 8 = 13, and a 1-pixel
    // side stays 1 instead of vanishing.
    if (s.isValid()) reader.setScaledSize(QSize((s.width() + denominator - 1) / denominator,
                                                (s.height() + denominator - 1) / denominator));
  }
  (void)scaledBy;
  return reader.read();
}
// Encoded in memory first, then written whole or not at all: a full disk leaves the picture that was there.
bool writeImage(const QImage& img, const std::string& path, const char* fmt) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter w(&buffer, fmt);
  // An encoder failure returns here, before the target file has been touched.
  if (!w.write(img)) return false;
  try {
    pf::rtl::writeAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}
// Takes the text after the last dot, ignoring case. A dot in a folder name counts too: "a.b/pic"
// gives "b/pic", matches nothing and ends in the fallback, as does any unlisted extension.
const char* formatForPath(const std::string& path, const char* fallback) {
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return fallback;
  std::string ext = path.substr(dot + 1);
  // The cast to unsigned char is required because tolower is undefined for negative char values
  // other than EOF.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return "PNG";
  if (ext == "jpg" || ext == "jpeg") return "JPEG";
  if (ext == "bmp") return "BMP";
  return fallback;
}
// Paints img into r, stretching if needed. Opacity runs from 0 to 255 and is divided down to the 0
// to 1 range QPainter expects.
void drawImageScaled(Canvas& canvas, const Rect& r, const QImage& img, int opacity) {
  if (img.isNull() || r.isEmpty()) return;
  if (QPainter* f = canvas.impl().fixed) {
    // a printer or PDF canvas: the picture goes through the device's own painter
    auto& ci = canvas.impl();
    // This painter outlives the call, so its state is saved here and restored below; otherwise the
    // clip, offset and opacity would leak into later drawing.
    f->save();
    f->resetTransform();
    // The clip is set after the transform is reset and before the origin is applied. QPainter
    // reads a clip in the current coordinates, so translating first would shift it by the origin.
    if (ci.clip) f->setClipRegion(*ci.clip);
    else f->setClipping(false);
    f->translate(ci.origin.x, ci.origin.y);
    f->setOpacity(opacity / 255.0);
    f->drawImage(toQRect(r), img);
    f->restore();
    ci.dirty = true;
    return;
  }
  QPainter p(&canvasImage(canvas));
  const auto& ci = canvas.impl();
  if (ci.clip) p.setClipRegion(*ci.clip);
  p.translate(ci.origin.x, ci.origin.y);
  p.setOpacity(opacity / 255.0);
  // Equal sizes are drawn at a point, which copies pixels one to one without the scaling path.
  if (img.width() == r.width() && img.height() == r.height())
    p.drawImage(QPoint(r.left, r.top), img);
  else
    p.drawImage(toQRect(r), img);
}
}  // namespace

// ---- Bitmap --------------------------------------------------------------------------------------

QImage& bitmapImage(const Bitmap& b) { return b.impl().image; }

Bitmap::Bitmap() : impl_(std::make_unique<Impl>()) {}
Bitmap::Bitmap(int w, int h, PixelFormat pf) : Bitmap() {
  // The format must be stored before setSize, which reads pf_ when it allocates the image.
  pf_ = pf;
  setSize(w, h);
}
Bitmap::~Bitmap() = default;
// Moving hands over the Impl without relocating it, so the image address given to an existing
// canvas stays valid. The moved-from bitmap has no Impl and may only be destroyed or assigned to.
Bitmap::Bitmap(Bitmap&&) noexcept = default;
Bitmap& Bitmap::operator=(Bitmap&&) noexcept = default;

int Bitmap::width() const { return impl_->image.width(); }
int Bitmap::height() const { return impl_->image.height(); }
void Bitmap::setWidth(int w) { setSize(w, height()); }
void Bitmap::setHeight(int h) { setSize(width(), h); }

// Keeps the overlapping top-left part and fills new area with white. Negative sizes count as zero,
// and a zero side drops all pixels, leaving a null image.
void Bitmap::setSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == width() && h == height() && !impl_->image.isNull()) return;
  if (w == 0 || h == 0) {
    impl_->image = QImage();
    return;
  }
  QImage fresh(w, h, formatOf(pf_));
  fresh.fill(Qt::white);
  if (!impl_->image.isNull()) {
    QPainter p(&fresh);
    // Source mode copies old pixels with their alpha; the default mode would blend translucent
    // ones into the white fill.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, impl_->image);
  }
  impl_->image = std::move(fresh);
}

// Existing pixels are converted at once. On an empty bitmap only the format is recorded, for the
// next setSize to use.
void Bitmap::setPixelFormat(PixelFormat pf) {
  if (pf == pf_) return;
  pf_ = pf;
  if (!impl_->image.isNull()) impl_->image = impl_->image.convertToFormat(formatOf(pf));
}

// Created on first use and bound to the address of impl_->image. Other methods therefore assign a
// new value to that QImage and never replace the object itself.
Canvas& Bitmap::canvas() {
  if (!impl_->canvas) impl_->canvas = makeCanvas(&impl_->image);
  return *impl_->canvas;
}

std::uint8_t* Bitmap::scanLine(int y) { return impl_->image.scanLine(y); }
// constScanLine avoids the deep copy that the non-const call makes when pixel data is shared. Here
// and above, y must lie within 0 to height() - 1.
const std::uint8_t* Bitmap::scanLine(int y) const { return impl_->image.constScanLine(y); }
// QImage pads rows to four bytes: a 24-bit row of 5 pixels holds 15 bytes but takes 16. Step
// between rows with this value, not width times 3.
int Bitmap::bytesPerLine() const { return static_cast<int>(impl_->image.bytesPerLine()); }

Color Bitmap::transparentColor() const {
  if (transparentColor_ != rtl::clNone) return transparentColor_;
  if (impl_->image.isNull()) return rtl::clNone;
  // Without an explicit colour, the bottom-left pixel decides, so the result can change as the
  // picture is edited.
  QRgb c = impl_->image.pixel(0, impl_->image.height() - 1);
  // Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
  return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}
void Bitmap::setTransparentColor(Color c) { transparentColor_ = c; }

void Bitmap::assign(const Bitmap& other) {
  if (&other == this) return;
  pf_ = other.pf_;
  // A deep copy, so neither bitmap shares pixel memory with the other afterwards.
  impl_->image = other.impl_->image.copy();
  transparent_ = other.transparent_;
  transparentColor_ = other.transparentColor_;
}

void Bitmap::assign(const Graphic& g) {
  // Bitmaps take the direct overload, which keeps the pixel format and transparency settings;
  // graphicToImage would turn the colour key into real alpha.
  if (auto* b = dynamic_cast<const Bitmap*>(&g)) {
    assign(*b);
    return;
  }
  QImage img = graphicToImage(g);
  bool alpha = img.hasAlphaChannel();
  pf_ = alpha ? pf32bit : pf24bit;
  impl_->image = img.convertToFormat(formatOf(pf_));
}

void Bitmap::draw(Canvas& canvas, const Rect& r, int opacity) const {
  // Going through graphicToImage applies the transparent colour to a temporary image, leaving the
  // stored pixels unchanged.
  drawImageScaled(canvas, r, graphicToImage(*this), opacity);
}

bool Bitmap::loadFromBytes(const rtl::Bytes& data) {
  QImage img = readImage(data);
  if (img.isNull()) return false;
  // The format follows the decoded picture, replacing whatever pixel format was set before.
  pf_ = img.hasAlphaChannel() ? pf32bit : pf24bit;
  impl_->image = img.convertToFormat(formatOf(pf_));
  return true;
}

bool Bitmap::saveToFile(const std::string& path) const {
  QImage out = pf_ == pf32bit ? impl_->image.convertToFormat(QImage::Format_ARGB32)
                              : impl_->image.convertToFormat(QImage::Format_RGB888);
  return writeImage(out, path, formatForPath(path, "BMP"));
}

bool Bitmap::savePng(const std::string& path) const {
  return writeImage(impl_->image.convertToFormat(pf_ == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB888), path, "PNG");
}

QImage graphicToImage(const Graphic& g) {
  if (auto* b = dynamic_cast<const Bitmap*>(&g)) {
    QImage img = b->impl().image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (b->transparent() && !img.isNull()) {
      // The alpha byte is masked off here and in the comparison, so only red, green and blue
      // decide a match.
      const QRgb key = toQColor(b->transparentColor()).rgb() & 0xFFFFFF;
      for (int y = 0; y < img.height(); ++y) {
        // Non-const scanLine detaches shared data first, so clearing pixels here cannot alter the
        // source bitmap.
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
          if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
      }
    }
    return img;
  }
  if (auto* p = dynamic_cast<const PngImage*>(&g)) return p->impl().image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (auto* j = dynamic_cast<const JpegImage*>(&g)) return j->impl().image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (auto* i = dynamic_cast<const Icon*>(&g)) return i->impl().image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Unknown graphic: let it draw itself on a transparent surface.
  QImage img(std::max(1, g.width()), std::max(1, g.height()), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised memory, so it must be cleared before drawing. Its sides are at
  // least 1, as a zero-sized QImage would be null and could not be painted on.
  img.fill(Qt::transparent);
  auto canvas = makeCanvas(&img);
  g.draw(*canvas, Rect(0, 0, g.width(), g.height()));
  return img;
}

// ---- PngImage ------------------------------------------------------------------------------------

PngImage::PngImage() : impl_(std::make_unique<Impl>()) {}
PngImage::~PngImage() = default;
int PngImage::width() const { return impl_->image.width(); }
int PngImage::height() const { return impl_->image.height(); }
// Unlike Bitmap::setSize, this discards the old content and starts fully transparent.
void PngImage::setSize(int w, int h) {
  impl_->image = QImage(w, h, QImage::Format_ARGB32);
  impl_->image.fill(Qt::transparent);
}
// Returns the colour without its alpha, red in the lowest byte, and clNone outside the picture.
Color PngImage::pixel(int x, int y) const {
  if (!impl_->image.rect().contains(x, y)) return rtl::clNone;
  QRgb c = impl_->image.pixel(x, y);
  return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16);
}
int PngImage::alpha(int x, int y) const {
  return impl_->image.rect().contains(x, y) ? qAlpha(impl_->image.pixel(x, y)) : 0;
}
void PngImage::setPixel(int x, int y, Color c, int a) {
  if (!impl_->image.rect().contains(x, y)) return;
  QColor q = toQColor(c);
  // The stored format is not premultiplied, so the colour survives even at alpha 0. qRgba keeps
  // only the low eight bits of a, so 256 would act as 0.
  impl_->image.setPixel(x, y, qRgba(q.red(), q.green(), q.blue(), a));
}
void PngImage::assign(const Graphic& g) { impl_->image = graphicToImage(g).convertToFormat(QImage::Format_ARGB32); }
void PngImage::draw(Canvas& canvas, const Rect& r, int opacity) const {
  drawImageScaled(canvas, r, impl_->image.convertToFormat(QImage::Format_ARGB32_Premultiplied), opacity);
}
bool PngImage::loadFromBytes(const rtl::Bytes& data) {
  QImage img = readImage(data);
  if (img.isNull()) return false;
  impl_->image = img.convertToFormat(QImage::Format_ARGB32);
  return true;
}
bool PngImage::saveToFile(const std::string& path) const { return writeImage(impl_->image, path, "PNG"); }

// ---- JpegImage -----------------------------------------------------------------------------------

JpegImage::JpegImage() : impl_(std::make_unique<Impl>()) {}
JpegImage::~JpegImage() = default;
int JpegImage::width() const { return impl_->image.width(); }
int JpegImage::height() const { return impl_->image.height(); }
// Accepts 1, 2, 4 and 8; anything else, such as 3, becomes 1. Decoding starts again from the kept
// bytes, so going from 8 back to 1 regains full detail.
void JpegImage::setScale(int d) {
  scale_ = (d == 2 || d == 4 || d == 8) ? d : 1;
  if (!impl_->data.empty()) impl_->image = readImage(impl_->data, {}, scale_).convertToFormat(QImage::Format_RGB888);
}
void JpegImage::draw(Canvas& canvas, const Rect& r, int opacity) const {
  drawImageScaled(canvas, r, impl_->image.convertToFormat(QImage::Format_ARGB32_Premultiplied), opacity);
}
bool JpegImage::loadFromBytes(const rtl::Bytes& data) {
  QImage img = readImage(data, {}, scale_);
  if (img.isNull()) return false;
  // The encoded bytes are kept for setScale and stored only after a successful decode, so they
  // match the image.
  impl_->data = data;
  impl_->image = img.convertToFormat(QImage::Format_RGB888);
  return true;
}
// Encodes the current pixels, so a reduced scale is saved at the reduced size.
bool JpegImage::saveToFile(const std::string& path) const { return writeImage(impl_->image, path, "JPEG"); }
void JpegImage::assign(const Graphic& g) {
  // Old encoded bytes must go, or a later setScale would bring back the previous picture.
  impl_->data.clear();
  impl_->image = graphicToImage(g).convertToFormat(QImage::Format_RGB888);
}

// ---- Icon ----------------------------------------------------------------------------------------

Icon::Icon() : impl_(std::make_unique<Impl>()) {}
Icon::~Icon() = default;
int Icon::width() const { return impl_->image.width(); }
int Icon::height() const { return impl_->image.height(); }
void Icon::draw(Canvas& canvas, const Rect& r, int opacity) const {
  drawImageScaled(canvas, r, impl_->image.convertToFormat(QImage::Format_ARGB32_Premultiplied), opacity);
}
bool Icon::loadFromBytes(const rtl::Bytes& data) {
  QImage img = readImage(data);
  if (img.isNull()) return false;
  impl_->image = img.convertToFormat(QImage::Format_ARGB32);
  return true;
}
bool Icon::saveToFile(const std::string& path) const { return writeImage(impl_->image, path, formatForPath(path, "ICO")); }
void Icon::assign(const Graphic& g) { impl_->image = graphicToImage(g).convertToFormat(QImage::Format_ARGB32); }

// ---- Picture -------------------------------------------------------------------------------------

Picture::Picture() = default;
Picture::~Picture() = default;

// Takes ownership and destroys the previous graphic, so references obtained from bitmap() become
// invalid. onChange runs after the swap and sees the new graphic.
void Picture::setGraphic(std::unique_ptr<Graphic> g) {
  graphic_ = std::move(g);
  onChange(nullptr);
}

// Turns the held graphic into a Bitmap in place, or creates an empty one if there is none. The old
// graphic is released only after its pixels are copied, and onChange is not called.
Bitmap& Picture::bitmap() {
  if (auto* b = dynamic_cast<Bitmap*>(graphic_.get())) return *b;
  auto b = std::make_unique<Bitmap>();
  if (graphic_) b->assign(*graphic_);
  graphic_ = std::move(b);
  return static_cast<Bitmap&>(*graphic_);
}

bool Picture::loadFromFile(const std::string& path) {
  rtl::Bytes b = readFileBytes(path);
  return !b.empty() && loadFromBytes(b);
}

namespace {
std::string sniff(const rtl::Bytes& d) {
  auto starts = [&](std::initializer_list<int> sig) {
    // Data shorter than a signature cannot match it, which also keeps the loop below within
    // bounds.
    if (d.size() < sig.size()) return false;
    size_t i = 0;
    for (int v : sig)
      if (d[i++] != v) return false;
    return true;
  };
  if (starts({0x89, 'P', 'N', 'G'})) return "TPngImage";
  if (starts({0xFF, 0xD8})) return "TJPEGImage";
  if (starts({'B', 'M'})) return "TBitmap";
  if (starts({0, 0, 1, 0})) return "TIcon";
  if (starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({1, 0, 0, 0})) return "TMetafile";
  return "TWICImage";
}
}  // namespace

bool Picture::loadFromBytes(const rtl::Bytes& data, const std::string& className) {
  if (data.empty()) return false;
  // A given class name overrides detection, but it only picks the container; the reader still
  // recognises the actual encoding from the bytes.
  std::string cls = className.empty() ? sniff(data) : className;
  std::unique_ptr<Graphic> g;
  if (cls == "TMetafile") return false;  // no loader for metafiles
  if (cls == "TPngImage") g = std::make_unique<PngImage>();
  else if (cls == "TJPEGImage") g = std::make_unique<JpegImage>();
  else if (cls == "TBitmap") g = std::make_unique<Bitmap>();
  else if (cls == "TIcon") g = std::make_unique<Icon>();
  else g = std::make_unique<PngImage>();  // GIF, TIFF, SVG ... through the image plugins, alpha kept
  // The new graphic is installed only once it has loaded, so a failure keeps the current picture
  // and does not call onChange.
  if (!g->loadFromBytes(data)) return false;
  setGraphic(std::move(g));
  return true;
}

// Copies by class: bitmaps and JPEGs keep theirs, while icons and the rest become PngImage with
// alpha. A copied JPEG has pixels but no encoded bytes, so setScale on it leaves the pixels as
// they are.
void Picture::assign(const Picture& other) {
  if (&other == this) return;
  if (!other.graphic_) {
    clear();
    return;
  }
  std::unique_ptr<Graphic> g;
  if (auto* b = dynamic_cast<const Bitmap*>(other.graphic_.get())) {
    auto nb = std::make_unique<Bitmap>();
    nb->assign(*b);
    g = std::move(nb);
  } else if (dynamic_cast<const JpegImage*>(other.graphic_.get())) {
    auto j = std::make_unique<JpegImage>();
    j->assign(*other.graphic_);
    g = std::move(j);
  } else {
    auto p = std::make_unique<PngImage>();
    p->assign(*other.graphic_);
    g = std::move(p);
  }
  setGraphic(std::move(g));
}

void Picture::clear() { setGraphic(nullptr); }

// ---- ImageList -----------------------------------------------------------------------------------

ImageList::ImageList(int w, int h) : width_(w), height_(h) {}
ImageList::~ImageList() = default;
void ImageList::setSize(int w, int h) {
  width_ = w;
  height_ = h;
  // The stored tiles were made for the old size, so the list is emptied and earlier indexes no
  // longer hold.
  images_.clear();
}
int ImageList::count() const { return static_cast<int>(images_.size()); }

// Cuts a horizontal strip into tiles and returns the index of the first. Only maskColor makes
// pixels transparent; the bitmap's own transparency setting is not consulted.
int ImageList::add(const Bitmap& bmp, Color maskColor) {
  QImage src = bitmapImage(bmp).convertToFormat(QImage::Format_ARGB32);
  int first = count();
  // With 16-pixel tiles, a 70-pixel strip gives 4 and the last 6 columns are dropped. A strip
  // narrower than one tile still gives 1.
  int n = std::max(1, bmp.width() / std::max(1, width_));
  const QRgb key = maskColor == rtl::clNone ? 0 : (toQColor(maskColor).rgb() & 0xFFFFFF);
  for (int i = 0; i < n; ++i) {
    auto img = std::make_unique<PngImage>();
    // Where the rectangle reaches past the source, QImage::copy fills with zero, which is
    // transparent in this format.
    QImage part = src.copy(i * width_, 0, width_, height_);
    if (maskColor != rtl::clNone)
      for (int y = 0; y < part.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
          if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
      }
    img->impl().image = part;
    images_.push_back(std::move(img));
  }
  return first;
}

int ImageList::add(const Graphic& g) {
  auto img = std::make_unique<PngImage>();
  // Stretches the whole graphic to a single tile without keeping its proportions.
  img->impl().image = graphicToImage(g).convertToFormat(QImage::Format_ARGB32).scaled(width_, height_);
  images_.push_back(std::move(img));
  return count() - 1;
}

void ImageList::clear() { images_.clear(); }
void ImageList::remove(int index) {
  // Later images move down by one, so indexes above the removed one must be adjusted by their
  // holders.
  if (index >= 0 && index < count()) images_.erase(images_.begin() + index);
}

void ImageList::draw(Canvas& canvas, int x, int y, int index, bool enabled) const {
  if (index < 0 || index >= count()) return;
  QImage img = images_[index]->impl().image;
  if (!enabled) {
    // Disabled look: grey with reduced contrast.
    for (int yy = 0; yy < img.height(); ++yy) {
      QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(yy));
      for (int xx = 0; xx < img.width(); ++xx) {
        int g = qGray(row[xx]);
        // Maps grey into 128 to 255: black becomes 128, 200 becomes 228 and white stays 255. Alpha
        // is kept, and the writes go to a detached copy, not to the stored tile.
        g = 128 + g / 2;
        row[xx] = qRgba(g, g, g, qAlpha(row[xx]));
      }
    }
  }
  drawImageScaled(canvas, Rect(x, y, x + width_, y + height_), img.convertToFormat(QImage::Format_ARGB32_Premultiplied), 255);
}

// An invalid index leaves out untouched; otherwise it receives a 32-bit copy with the tile's
// alpha.
void ImageList::getBitmap(int index, Bitmap& out) const {
  if (index < 0 || index >= count()) return;
  out.assign(*images_[index]);
}

}  // namespace pf::ui
