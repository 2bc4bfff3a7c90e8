#pragma once
// Panels, images, splitters, gauges, bevels, shapes, paint boxes and scroll boxes.

#include <pf/ui/control.h>
#include <pf/ui/form.h>
#include <pf/ui/imaging.h>
#include <pf/ui/stdctrls.h>

namespace pf::ui {

enum BevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// Draws a 3-D frame of width lines inside r (top-left in topLeft, bottom-right in bottomRight) and
// shrinks r by it.
void frame3D(Canvas& canvas, Rect& r, Color topLeft, Color bottomRight, int width);

// ---- Panel ---------------------------------------------------------------------------------------

class Panel : public CustomControl {
public:
  explicit Panel(rtl::Component* owner);
  std::string className() const override { return "TPanel"; }

  BevelCut bevelOuter() const { return bevelOuter_; }
  void setBevelOuter(BevelCut b);
  BevelCut bevelInner() const { return bevelInner_; }
  void setBevelInner(BevelCut b);
  int bevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int w);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int w);
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);
  bool showCaption() const { return showCaption_; }
  void setShowCaption(bool v);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  VerticalAlignment verticalAlignment() const { return verticalAlignment_; }
  void setVerticalAlignment(VerticalAlignment a);
  bool fullRepaint() const { return fullRepaint_; }
  void setFullRepaint(bool v) { fullRepaint_ = v; }
  // Off: an "&" in the caption shows as written instead of marking the next letter.
  bool showAccelChar() const { return showAccelChar_; }
  void setShowAccelChar(bool v);
  // On: a caption wider than the panel goes on in further lines, broken between words, instead of being cut.
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);

  // The client area less border, bevels and border width.
  void adjustClientRect(Rect& r) override;

protected:
  void paint() override;
  void wndProc(Message& m) override;
  // Frame (border and bevels) of the whole panel; r receives what is left inside.
  void paintFrame(Canvas& c, Rect& r);
  void realign();

  BevelCut bevelOuter_ = bvRaised, bevelInner_ = bvNone;
  int bevelWidth_ = 1, borderWidth_ = 0;
  BorderStyle borderStyle_ = bsNone;
  bool showCaption_ = true, fullRepaint_ = true, showAccelChar_ = true, wordWrap_ = false;
  Alignment alignment_ = taCenter;
  VerticalAlignment verticalAlignment_ = taVerticalCenter;
};

// The one test for "is this a panel": a platform panel or any class derived from it, also a class known only by
// its registered ancestry (a description's custom panel).
bool isPanel(const Control* c);
Panel* asPanel(Control* c);
const Panel* asPanel(const Control* c);

// ---- Image ---------------------------------------------------------------------------------------

class Image : public GraphicControl {
public:
  explicit Image(rtl::Component* owner);
  ~Image() override;
  std::string className() const override { return "TImage"; }

  Picture& picture() { return picture_; }
  bool center() const { return center_; }
  void setCenter(bool v) { center_ = v; invalidate(); }
  bool stretch() const { return stretch_; }
  void setStretch(bool v) { stretch_ = v; invalidate(); }
  bool proportional() const { return proportional_; }
  void setProportional(bool v) { proportional_ = v; invalidate(); }
  bool transparent() const { return transparent_; }
  void setTransparent(bool v);
  void setAutoSize(bool v) override;
  // The picture's bitmap canvas (a bitmap of the control's size is made for an empty picture);
  // raises for a picture that is not a bitmap.
  Canvas& canvas();
  // Where the picture is drawn inside the control.
  Rect destRect() const;

protected:
  void paint() override;
  void pictureChanged();

private:
  Picture picture_;
  bool center_ = false, stretch_ = false, proportional_ = false, transparent_ = false;
};

// ---- Bevel, Shape, PaintBox ----------------------------------------------------------------------

enum BevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum BevelStyle { bsLowered, bsRaised };

class Bevel : public GraphicControl {
public:
  explicit Bevel(rtl::Component* owner);
  std::string className() const override { return "TBevel"; }
  BevelShape shape() const { return shape_; }
  void setShape(BevelShape s) { shape_ = s; invalidate(); }
  BevelStyle style() const { return style_; }
  void setStyle(BevelStyle s) { style_ = s; invalidate(); }

protected:
  void paint() override;

private:
  BevelShape shape_ = bsBox;
  BevelStyle style_ = bsLowered;
};

enum ShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class Shape : public GraphicControl {
public:
  explicit Shape(rtl::Component* owner);
  std::string className() const override { return "TShape"; }
  ShapeType shape() const { return shape_; }
  void setShape(ShapeType s) { shape_ = s; invalidate(); }
  Pen& pen() { return pen_; }
  Brush& brush() { return brush_; }

protected:
  void paint() override;

private:
  ShapeType shape_ = stRectangle;
  Pen pen_;
  Brush brush_;
};

class PaintBox : public GraphicControl {
public:
  explicit PaintBox(rtl::Component* owner);
  std::string className() const override { return "TPaintBox"; }
  // Runs while the box paints; draw on canvas().
  NotifyEvent onPaint;

protected:
  void paint() override;
};

// ---- Splitter ------------------------------------------------------------------------------------

enum ResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using CanResizeEvent = rtl::Event<rtl::Component*, int&, bool&>;

// Placed beside an aligned control, dragging it resizes that control.
class Splitter : public GraphicControl {
public:
  explicit Splitter(rtl::Component* owner);
  std::string className() const override { return "TSplitter"; }
  ResizeStyle resizeStyle() const { return resizeStyle_; }
  void setResizeStyle(ResizeStyle s) { resizeStyle_ = s; }
  int minSize() const { return minSize_; }
  void setMinSize(int v) { minSize_ = v < 1 ? 1 : v; }
  bool autoSnap() const { return autoSnap_; }
  void setAutoSnap(bool v) { autoSnap_ = v; }
  bool beveled() const { return beveled_; }
  void setBeveled(bool v) { beveled_ = v; invalidate(); }
  // The control this splitter resizes (the aligned neighbour on its aligned side), or null.
  Control* findControl() const;

  NotifyEvent onMoved;
  CanResizeEvent onCanResize;

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(Message& m) override;

private:
  void updateSize(int x, int y);
  void applySize();
  ControlRef<Control> control_;
  ResizeStyle resizeStyle_ = rsPattern;
  int minSize_ = 30;
  bool autoSnap_ = false, beveled_ = false;
  bool dragging_ = false;
  Point downPos_;
  int newSize_ = 0, oldSize_ = 0, maxSize_ = 0;
};

// ---- Gauge ---------------------------------------------------------------------------------------

enum GaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

// Progress bar drawn by itself: the part done in foreColor over backColor, optional percent text.
class Gauge : public GraphicControl {
public:
  explicit Gauge(rtl::Component* owner);
  std::string className() const override { return "TGauge"; }
  GaugeKind kind() const { return kind_; }
  void setKind(GaugeKind k) { kind_ = k; invalidate(); }
  int minValue() const { return minValue_; }
  // Raises EInvalidOperation when the range would become empty (min above max).
  void setMinValue(int v);
  int maxValue() const { return maxValue_; }
  void setMaxValue(int v);
  int progress() const { return progress_; }
  // Clamped to [minValue, maxValue].
  void setProgress(int v);
  void addProgress(int v) { setProgress(progress_ + v); }
  int percentDone() const;
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b) { borderStyle_ = b; invalidate(); }
  bool showText() const { return showText_; }
  void setShowText(bool v) { showText_ = v; invalidate(); }
  Color foreColor() const { return foreColor_; }
  void setForeColor(Color c) { foreColor_ = c; invalidate(); }
  Color backColor() const { return backColor_; }
  void setBackColor(Color c) { backColor_ = c; invalidate(); }

protected:
  void paint() override;

private:
  GaugeKind kind_ = gkHorizontalBar;
  int minValue_ = 0, maxValue_ = 100, progress_ = 0;
  BorderStyle borderStyle_ = bsSingle;
  bool showText_ = true;
  Color foreColor_ = rtl::clBlack, backColor_ = rtl::clWhite;
};

// ---- SpeedButton ---------------------------------------------------------------------------------

enum ButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Windowless tool button. With a group index it stays down when clicked and releases the other buttons
// of its group (same parent, same index); allowAllUp lets a click raise the down one.
class SpeedButton : public GraphicControl {
public:
  explicit SpeedButton(rtl::Component* owner);
  std::string className() const override { return "TSpeedButton"; }
  bool down() const { return down_; }
  void setDown(bool v);
  int groupIndex() const { return groupIndex_; }
  void setGroupIndex(int g);
  bool allowAllUp() const { return allowAllUp_; }
  void setAllowAllUp(bool v);
  bool flat() const { return flat_; }
  void setFlat(bool v) { flat_ = v; invalidate(); }
  bool mouseInControl() const { return mouseIn_; }
  // Glyph strip of numGlyphs images side by side: up, disabled, pressed, down.
  Bitmap& glyph() { return glyph_; }
  int numGlyphs() const { return numGlyphs_; }
  void setNumGlyphs(int n) { numGlyphs_ = n < 1 ? 1 : n; invalidate(); }
  ButtonLayout layout() const { return layout_; }
  void setLayout(ButtonLayout l) { layout_ = l; invalidate(); }
  int spacing() const { return spacing_; }
  void setSpacing(int s) { spacing_ = s; invalidate(); }
  // Pressed with the mouse and not yet released.
  bool pressed() const { return pressed_; }

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;

protected:
  void paint() override;
  void wndProc(Message& m) override;
  // Which glyph of the strip the current state shows.
  int glyphIndex() const;

private:
  bool down_ = false, allowAllUp_ = false, flat_ = false, mouseIn_ = false, pressed_ = false;
  int groupIndex_ = 0, numGlyphs_ = 1, spacing_ = 4;
  ButtonLayout layout_ = blGlyphLeft;
  Bitmap glyph_;
};

// ---- ScrollBox -----------------------------------------------------------------------------------

class ScrollBox;

class ControlScrollBar {
public:
  int position() const { return position_; }
  void setPosition(int p);
  // Extent of the content (0: as far as the children reach).
  int range() const { return range_; }
  void setRange(int r);
  bool visible() const { return visible_; }
  void setVisible(bool v);
  int increment() const { return increment_; }
  void setIncrement(int i) { increment_ = i < 1 ? 1 : i; }
  // Whether the bar is shown now (visible and the content larger than the view).
  bool isScrollBarVisible() const;
  // Largest position.
  int maxPosition() const;

private:
  friend class ScrollBox;
  ScrollBox* box_ = nullptr;
  bool horizontal_ = false;
  int position_ = 0, range_ = 0, increment_ = 8;
  bool visible_ = true;
};

// A container whose children scroll; the wheel scrolls vertically, with Shift horizontally.
class ScrollBox : public CustomControl {
public:
  explicit ScrollBox(rtl::Component* owner);
  std::string className() const override { return "TScrollBox"; }
  ControlScrollBar& vertScrollBar() { return vert_; }
  ControlScrollBar& horzScrollBar() { return horz_; }
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b) { borderStyle_ = b; invalidate(); }
  // Moves every child by (dx, dy).
  void scrollBy(int dx, int dy);
  // Scrolls so that the child is wholly in view.
  void scrollInView(Control* c);
  // Content size in the current scroll state: the children's far edges plus the scrolled-away part.
  Size contentSize() const;
  int scrollBarSize() const { return 16; }
  void adjustClientRect(Rect& r) override;
  bool mouseWheel(ShiftState s, int delta, Point mousePos) override;
  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;

protected:
  void paint() override;
  friend class ControlScrollBar;
  void positionChanged(ControlScrollBar& bar, int oldPos);
  Rect barRect(bool horizontal) const;

private:
  ControlScrollBar vert_, horz_;
  BorderStyle borderStyle_ = bsSingle;
};

}  // namespace pf::ui
