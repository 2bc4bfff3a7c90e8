// The clipboard over the application's clipboard.

#include <pf/ui/clipbrd.h>

#include "qt_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace pf::ui {

namespace {
// Moves text and pictures between the program's strings and bitmaps and Qt's clipboard. The
// methods fetch the clipboard through this helper, which yields null while no QGuiApplication
// exists; reads then return empty or false and writes do nothing. One shared Clipboard object is
// handed out by clipboard().
QClipboard* qtClipboard() { return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr; }
}  // namespace

std::string Clipboard::asText() const {
  QClipboard* c = qtClipboard();
  return c ? c->text().toStdString() : std::string();
}

void Clipboard::setAsText(const std::string& s) {
  if (QClipboard* c = qtClipboard()) c->setText(QString::fromStdString(s));
}

bool Clipboard::hasText() const {
  QClipboard* c = qtClipboard();
  const QMimeData* m = c ? c->mimeData() : nullptr;
  return m && m->hasText();
}

void Clipboard::clear() {
  if (QClipboard* c = qtClipboard()) c->clear();
}

void Clipboard::assignBitmap(const Bitmap& b) {
  if (QClipboard* c = qtClipboard()) c->setImage(bitmapImage(b));
}

bool Clipboard::hasPicture() const {
  QClipboard* c = qtClipboard();
  const QMimeData* m = c ? c->mimeData() : nullptr;
  return m && m->hasImage();
}

bool Clipboard::getBitmap(Bitmap& out) const {
  QClipboard* c = qtClipboard();
  if (!c) return false;
  const QImage img = c->image();
  if (img.isNull()) return false;
  // Nothing touches out before this point, so a failed read leaves it as it was. Format and size
  // come first because the next step converts the picture to whatever format the bitmap's own
  // image then has.
  out.setPixelFormat(pf32bit);
  out.setSize(img.width(), img.height());
  bitmapImage(out) = img.convertToFormat(bitmapImage(out).format());
  return true;
}

Clipboard& clipboard() {
  static Clipboard instance;
  return instance;
}

}  // namespace pf::ui
