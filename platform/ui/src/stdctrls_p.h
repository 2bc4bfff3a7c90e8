#pragma once
// Private helpers of the standard controls: painting with the widget style on a canvas, character
// positions over UTF-16 strings, and the character limit of editors.

#include "kernel_p.h"

#include <QPainter>
#include <QString>
#include <QStyleOption>

#include <functional>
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

// What list-like controls (list box, tree view) answer alike: a single border drawn in the frame, so rows never
// paint over it, and the vertical bar's codes turned into a new top row (page: rows in view; last: the row count).
// Returns true when the message was one of these and is answered.
// page and last are asked only for a scroll message.
bool handleListFrameMessage(WinControl& c, bool singleBorder, Message& m, int top, const std::function<int()>& page,
                            const std::function<int()>& last, const std::function<void(int)>& setTop);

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
