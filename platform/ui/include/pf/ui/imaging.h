#pragma once
// Bitmaps with raw scanlines, PNG/JPEG/other pictures, icons and image lists.

#include <pf/rtl/watch.h>
#include <pf/ui/graphics.h>

#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

// pf24bit: 3 bytes per pixel in B, G, R order; pf32bit: B, G, R, A (alpha premultiplied). Rows top-down.
enum PixelFormat { pf24bit, pf32bit };

class Bitmap : public Graphic {
public:
  Bitmap();
  Bitmap(int width, int height, PixelFormat pf = pf24bit);
  ~Bitmap() override;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap(Bitmap&&) noexcept;
  Bitmap& operator=(Bitmap&&) noexcept;

  int width() const override;
  int height() const override;
  void setWidth(int w);
  void setHeight(int h);
  // Resizes; new pixels are white (the original's fresh bitmap), existing ones kept where they fit.
  void setSize(int w, int h);
  PixelFormat pixelFormat() const { return pf_; }
  void setPixelFormat(PixelFormat pf);

  Canvas& canvas();
  // Row y, top-down; valid until the bitmap is resized or its format changes.
  std::uint8_t* scanLine(int y);
  const std::uint8_t* scanLine(int y) const;
  int bytesPerLine() const;

  // Transparent colour: the bottom-left pixel unless set (transparentMode tmFixed).
  Color transparentColor() const;
  void setTransparentColor(Color c);

  void assign(const Bitmap& other);
  void assign(const Graphic& other);
  void draw(Canvas& canvas, const Rect& r, int opacity = 255) const override;
  bool loadFromBytes(const rtl::Bytes& data) override;
  bool saveToFile(const std::string& path) const override;  // BMP, or PNG for a .png name
  bool savePng(const std::string& path) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
  PixelFormat pf_ = pf24bit;
  Color transparentColor_ = rtl::clNone;
};

// PNG image with its alpha channel.
class PngImage : public Graphic {
public:
  PngImage();
  ~PngImage() override;
  int width() const override;
  int height() const override;
  void setSize(int w, int h);
  // Straight (not premultiplied) BGRA access.
  Color pixel(int x, int y) const;
  int alpha(int x, int y) const;
  void setPixel(int x, int y, Color c, int alpha = 255);
  void assign(const Graphic& g);
  void draw(Canvas& canvas, const Rect& r, int opacity = 255) const override;
  bool loadFromBytes(const rtl::Bytes& data) override;
  bool saveToFile(const std::string& path) const override;

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

// JPEG image, decoded at 1/scale of its size.
class JpegImage : public Graphic {
public:
  JpegImage();
  ~JpegImage() override;
  int width() const override;
  int height() const override;
  // 1, 2, 4 or 8 (the decoder's 1/n scaling).
  int scale() const { return scale_; }
  void setScale(int denominator);
  void draw(Canvas& canvas, const Rect& r, int opacity = 255) const override;
  bool loadFromBytes(const rtl::Bytes& data) override;
  bool saveToFile(const std::string& path) const override;
  void assign(const Graphic& g);

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
  int scale_ = 1;
};

class Icon : public Graphic {
public:
  Icon();
  ~Icon() override;
  int width() const override;
  int height() const override;
  void draw(Canvas& canvas, const Rect& r, int opacity = 255) const override;
  bool loadFromBytes(const rtl::Bytes& data) override;
  bool saveToFile(const std::string& path) const override;
  void assign(const Graphic& g);

  struct Impl;
  Impl& impl() const { return *impl_; }

private:
  std::unique_ptr<Impl> impl_;
};

// Any picture file by its content (BMP, PNG, JPEG, GIF, ICO, TIFF, SVG). WMF/EMF are recognised but not loaded.
class Picture {
public:
  Picture();
  ~Picture();
  Graphic* graphic() const { return graphic_.get(); }
  void setGraphic(std::unique_ptr<Graphic> g);
  // The picture as a bitmap (converted on first use when the picture is not one).
  Bitmap& bitmap();
  int width() const { return graphic_ ? graphic_->width() : 0; }
  int height() const { return graphic_ ? graphic_->height() : 0; }
  bool empty() const { return !graphic_ || graphic_->empty(); }
  bool loadFromFile(const std::string& path);
  // className: "TBitmap", "TPngImage", "TJPEGImage", "TIcon", "TGIFImage", "TWICImage" ... or empty to sniff.
  bool loadFromBytes(const rtl::Bytes& data, const std::string& className = "");
  void assign(const Picture& other);
  void clear();
  NotifyEvent onChange;

private:
  std::unique_ptr<Graphic> graphic_;
};

// Fixed-size images drawn by index.
class ImageList : public rtl::Watchable {
public:
  ImageList(int width = 16, int height = 16);
  ~ImageList();
  int width() const { return width_; }
  int height() const { return height_; }
  void setSize(int w, int h);
  int count() const;
  // Adds the bitmap cut into width-wide images; pixels equal to maskColor are transparent (clNone: none).
  int add(const Bitmap& bmp, Color maskColor = rtl::clNone);
  int add(const Graphic& g);
  void clear();
  void remove(int index);
  void draw(Canvas& canvas, int x, int y, int index, bool enabled = true) const;
  void getBitmap(int index, Bitmap& out) const;

private:
  int width_, height_;
  std::vector<std::unique_ptr<PngImage>> images_;
};

// Reads a whole file; empty on failure.
rtl::Bytes readFileBytes(const std::string& path);

}  // namespace pf::ui
