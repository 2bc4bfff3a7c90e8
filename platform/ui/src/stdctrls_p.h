#pragma once
// Private helpers of the standard controls: painting with the widget style on a canvas, character
// positions over UTF-16 strings, and the character limit of editors.

#include "kernel_p.h"

#include <QPainter>
#include <QString>
#include <QStyleOption>

#include <string>

namespace pf::ui {

// A painter on the canvas's image, with the canvas origin and clipping applied.
class CanvasPainter : public QPainter {
public:
  explicit CanvasPainter(Canvas& c);
};

// Fills the palette, font and state of a style option from a control.
void initStyleOption(QStyleOption& opt, const Control& c, const Rect& r, bool focused);

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

// Code-point positions over UTF-16 indexes.
int u16ToChar(const QString& s, int u16);
int charToU16(const QString& s, int ch);
int charLength(const QString& s);

// The result of an edit from before to after with the inserted part cut so that the text keeps at most
// maxChars characters (maxChars <= 0: no limit); cursor receives the position after the insertion.
QString limitInsertion(const QString& before, const QString& after, int maxChars, int& cursor);

// Applies a character case to a text.
QString applyCharCase(const QString& s, int charCase);

}  // namespace pf::ui
