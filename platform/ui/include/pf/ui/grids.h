#pragma once
// The grid engine: a control painted cell by cell in raw grid coordinates (fixed columns and rows first),
// with column widths, sparse row heights, scrolling by whole cells, the current cell, column sizing and
// dragging, keys, wheel and an in-place editor. DrawGrid paints through an event, StringGrid keeps texts.

#include <pf/rtl/stringlist.h>
#include <pf/ui/control.h>
#include <pf/ui/form.h>
#include <pf/ui/stdctrls.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

using GridOptions = unsigned;
enum GridOption : unsigned {
  goFixedVertLine = 0x1, goFixedHorzLine = 0x2, goVertLine = 0x4, goHorzLine = 0x8, goRangeSelect = 0x10,
  goDrawFocusSelected = 0x20, goRowSizing = 0x40, goColSizing = 0x80, goRowMoving = 0x100, goColMoving = 0x200,
  goEditing = 0x400, goTabs = 0x800, goRowSelect = 0x1000, goAlwaysShowEditor = 0x2000, goThumbTracking = 0x4000,
};

using GridDrawState = unsigned;
enum GridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4, gdRowSelected = 8, gdHotTrack = 16, gdPressed = 32 };

enum GridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
enum EditStyle { esSimple, esEllipsis, esPickList };

struct GridCoord {
  int x = 0;  // column
  int y = 0;  // row
  friend bool operator==(const GridCoord&, const GridCoord&) = default;
};

// Where one axis of the grid ends: fixed cells, the last cell shown, the end of the painted cells and of the
// client area (pixels from the client's left or top edge).
struct GridAxisDrawInfo {
  int effectiveLineWidth = 0;
  int fixedBoundary = 0;     // right or bottom edge of the fixed cells
  int gridBoundary = 0;      // right or bottom edge of the last cell painted
  int gridExtent = 0;        // client width or height
  int lastFullVisibleCell = 0;
  int fullVisBoundary = 0;
  int fixedCellCount = 0;
  int firstGridCell = 0;     // left column or top row
  int gridCellCount = 0;
};
struct GridDrawInfo {
  GridAxisDrawInfo horz, vert;
};

class CustomGrid;

// The in-place editor: a single-line edit over the current cell. Up, Down, Page keys, Tab and (outside
// the text) Home/End go to the grid; Enter stores and Esc restores the grid's text. A double click on it is the
// grid's double click on the cell, after the text typed is stored.
class InplaceEdit : public Edit {
public:
  explicit InplaceEdit(rtl::Component* owner);
  std::string className() const override { return "TInplaceEdit"; }
  CustomGrid* grid() const { return grid_; }
  // Moves the editor over a cell rectangle (grid client coordinates) and shows it.
  void move(const Rect& r);
  virtual void updateContents();
  virtual void boundsChanged() {}
  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void dblClick() override;

protected:
  friend class CustomGrid;
  void wndProc(Message& m) override;
  void change() override;
  void doExit() override;
  CustomGrid* grid_ = nullptr;

private:
  Point dblClickAt_;  // where the last double click met the editor, in its client coordinates
};

using GetPickListItemsEvent = rtl::Event<int, int, rtl::StringList&>;

// An editor with a button: an ellipsis that raises the grid's edit-button click, or a pick list dropped
// below the cell.
class InplaceEditList : public InplaceEdit {
public:
  explicit InplaceEditList(rtl::Component* owner);
  ~InplaceEditList() override;
  std::string className() const override { return "TInplaceEditList"; }
  EditStyle editStyle() const { return editStyle_; }
  void setEditStyle(EditStyle s);
  rtl::StringList& pickList() { return pickList_; }
  int dropDownRows() const { return dropDownRows_; }
  void setDropDownRows(int n) { dropDownRows_ = n; }
  int buttonWidth() const { return buttonWidth_; }
  // The button's width (a lookup cell whose whole width is the button); at least 0.
  void setButtonWidth(int w);
  // The button is drawn pressed (held down by the mouse).
  bool buttonDown() const;
  bool listVisible() const { return listVisible_; }
  // The item chosen in the open list; -1 when the list is closed or nothing is chosen.
  int listItemIndex() const;
  virtual void dropDown();
  virtual void closeUp(bool accept);
  virtual void doEditButtonClick();
  void keyDown(int& key, ShiftState shift) override;
  void boundsChanged() override;
  NotifyEvent onEditButtonClick;
  // The button drawn at the right edge (an arrow for a pick list, an ellipsis otherwise); null for esSimple.
  Control* button() const;
  // What a press on the button does: the list drops down or closes, or the edit-button click runs.
  void buttonPressed();

protected:
  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;

private:
  void placeButton();
  class InplaceEditButton* button_ = nullptr;
  EditStyle editStyle_ = esSimple;
  rtl::StringList pickList_;
  int dropDownRows_ = 7;
  int buttonWidth_ = 17;
  bool listVisible_ = false;
  class ListBox* list_ = nullptr;
};

using GridDrawCellEvent = rtl::Event<rtl::Component*, int, int, const Rect&, GridDrawState>;
using GridSelectCellEvent = rtl::Event<rtl::Component*, int, int, bool&>;
using GridMovedEvent = rtl::Event<rtl::Component*, int, int>;

class CustomGrid : public CustomControl {
public:
  explicit CustomGrid(rtl::Component* owner);
  ~CustomGrid() override;
  std::string className() const override { return "TCustomGrid"; }

  // Shape.
  int colCount() const { return colCount_; }
  void setColCount(int n);
  int rowCount() const { return rowCount_; }
  void setRowCount(int n);
  int fixedCols() const { return fixedCols_; }
  void setFixedCols(int n);
  int fixedRows() const { return fixedRows_; }
  void setFixedRows(int n);
  int defaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int w);
  int defaultRowHeight() const { return defaultRowHeight_; }
  void setDefaultRowHeight(int h);
  int colWidths(int c) const;
  void setColWidths(int c, int w);
  // Row heights are kept only where they differ from the default (a grid may have a million rows).
  int rowHeights(int r) const;
  void setRowHeights(int r, int h);
  int gridLineWidth() const { return gridLineWidth_; }
  void setGridLineWidth(int w);
  GridOptions options() const { return options_; }
  virtual void setOptions(GridOptions o);
  Color fixedColor() const { return fixedColor_; }
  void setFixedColor(Color c);
  Color gridLineColor() const { return gridLineColor_; }
  void setGridLineColor(Color c);
  GridDrawingStyle drawingStyle() const { return drawingStyle_; }
  void setDrawingStyle(GridDrawingStyle s);
  bool defaultDrawing() const { return defaultDrawing_; }
  void setDefaultDrawing(bool v);
  BorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(BorderStyle b);

  // Scroll position and current cell.
  int leftCol() const { return leftCol_; }
  void setLeftCol(int c);
  int topRow() const { return topRow_; }
  void setTopRow(int r);
  int col() const { return col_; }
  void setCol(int c);
  int row() const { return row_; }
  void setRow(int r);
  // Moves the current cell (asks selectCell first); scrolls to keep it shown.
  void focusCell(int c, int r, bool moveAnchor = true);
  int visibleColCount() const;
  int visibleRowCount() const;

  // Geometry in client coordinates; an empty rectangle for a cell that is not shown.
  Rect cellRect(int c, int r) const;
  // Cell at a client point; (-1, -1) outside the cells.
  GridCoord mouseCoord(int x, int y) const;
  void calcDrawInfo(GridDrawInfo& info) const;

  void moveColumn(int from, int to);
  void moveRow(int from, int to);
  void invalidateCell(int c, int r);
  void invalidateRow(int r);
  void invalidateCol(int c);
  void invalidateGrid() { invalidate(); }
  // The grid's own changes repaint its cells; the frame and the bars repaint when they change.
  void invalidate() override;

  // Layout lock: acquire succeeds only when no lock is held; changes made under the lock are laid out once,
  // by internalLayout, when the last lock goes.
  bool acquireLayoutLock();
  void beginLayout() { ++layoutLock_; }
  void releaseLayoutLock();
  bool layoutLocked() const { return layoutLock_ > 0; }

  // In-place editing.
  bool editorMode() const { return editorMode_; }
  void setEditorMode(bool v);
  InplaceEdit* inplaceEditor() const { return editor_; }
  void showEditor();
  void hideEditor();
  // Writes the editor's text to the cell (setEditText) when it changed.
  void updateText();
  // True while the grid runs a double click its open editor handed over (the editor has had its own say first).
  bool dblClickFromEditor() const;

  // Events.
  GridDrawCellEvent onDrawCell;
  GridSelectCellEvent onSelectCell;
  NotifyEvent onTopLeftChanged;
  GridMovedEvent onColumnMoved, onRowMoved;

  void keyDown(int& key, ShiftState shift) override;
  void keyPress(char32_t& ch) override;
  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseMove(ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;
  bool mouseWheel(ShiftState s, int delta, Point mousePos) override;

  // Callable by the editor.
  virtual std::string getEditText(int c, int r);
  virtual void setEditText(int c, int r, const std::string& value);
  virtual bool canEditModify();
  virtual void editButtonClick() {}

protected:
  friend class InplaceEdit;
  friend class InplaceEditList;

  // Set while a typed character passes between the grid and its editor, so neither hands it back.
  struct CharRelay {
    explicit CharRelay(CustomGrid& g) : grid(g), was(g.relayingChar_) { g.relayingChar_ = true; }
    ~CharRelay() { grid.relayingChar_ = was; }
    CustomGrid& grid;
    bool was;
  };
  bool relayingChar_ = false;

  // Painting: drawCell is called only for the cells that meet the area being painted.
  void paint() override;
  virtual void drawCell(int c, int r, const Rect& rect, GridDrawState state);
  // Fills what lies right of and below the cells.
  virtual void paintBackground(const GridDrawInfo& info);
  virtual void drawCellLines(int c, int r, const Rect& rect, GridDrawState state);
  // Whether a cell is painted selected.
  virtual bool isCellSelected(int c, int r) const;

  // Change notifications.
  virtual bool selectCell(int c, int r);
  virtual void topLeftChanged();
  virtual void colWidthsChanged();
  virtual void rowHeightsChanged();
  virtual void sizeChanged(int oldColCount, int oldRowCount);
  virtual void columnMoved(int from, int to);
  virtual void rowMoved(int from, int to);
  virtual void layoutChanged() {
    if (acquireLayoutLock()) releaseLayoutLock();
  }
  // The layout work itself (runs when the layout lock is released).
  virtual void internalLayout() {}
  virtual void updateScrollBars();
  virtual void scrollMessage(int bar, int code, int pos);

  // Column dragging (titles, with goColMoving): begin may change the origin or refuse.
  virtual bool beginColumnDrag(int& origin, int& destination, Point mousePt);
  virtual bool checkColumnDrag(int& origin, int& destination, Point mousePt);
  virtual bool endColumnDrag(int& origin, int& destination, Point mousePt);
  bool columnDragging() const { return dragCol_ >= 0; }

  // Editor hooks.
  virtual bool canEditShow();
  virtual bool canEditAcceptKey(char32_t ch);
  virtual EditStyle getEditStyle(int c, int r);
  virtual std::string getEditMask(int c, int r);
  virtual int getEditLimit() { return 0; }
  virtual InplaceEdit* createEditor();
  // Scrolls so that cell (c, r) is fully shown.
  virtual void moveCurrent(int c, int r, bool moveAnchor, bool show);
  void scrollIntoView(int c, int r);

  void createParams(CreateParams& p) override;
  void wndProc(Message& m) override;
  void resize() override;
  void doExit() override;

  // Pixel offset of column c from the left edge of the first scrolling column shown (for drags).
  int colStart(int c) const;
  // Width of a column with its line; 0 for a hidden column (width below 0).
  int colExtent(int c) const;
  int rowStart(int r) const;
  // Text of a cell drawn the grid's default way.
  void drawCellText(const Rect& rect, const std::string& text, Alignment a, int dx = 2, int dy = 2);

  int colCount_ = 5, rowCount_ = 5, fixedCols_ = 1, fixedRows_ = 1;
  int defaultColWidth_ = 64, defaultRowHeight_ = 24, gridLineWidth_ = 1;
  std::vector<int> colWidths_;
  std::map<int, int> rowHeights_;
  int leftCol_ = 1, topRow_ = 1, col_ = 1, row_ = 1;
  GridCoord anchor_{1, 1};
  GridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
  Color fixedColor_ = rtl::clBtnFace;
  Color gridLineColor_ = 0xC0C0C0;
  GridDrawingStyle drawingStyle_ = gdsThemed;
  bool defaultDrawing_ = true;
  BorderStyle borderStyle_ = bsSingle;
  bool editorMode_ = false;
  InplaceEdit* editor_ = nullptr;
  std::string editorStartText_;
  int layoutLock_ = 0;
  // Column sizing and dragging.
  int sizingCol_ = -1, sizingStart_ = 0, sizingWidth_ = 0;
  int dragCol_ = -1, dragTarget_ = -1;
  Point dragStart_{};
  bool dragStarted_ = false;

  void clampTopLeft();

private:
  void changeSize(int newCols, int newRows);
  int maxLeftCol() const;
  int maxTopRow() const;
};

// A grid whose cells the owner paints through onDrawCell.
class DrawGrid : public CustomGrid {
public:
  explicit DrawGrid(rtl::Component* owner);
  std::string className() const override { return "TDrawGrid"; }

protected:
  void drawCell(int c, int r, const Rect& rect, GridDrawState state) override;
};

// A grid of texts; cell texts are kept only where set.
class StringGrid : public DrawGrid {
public:
  explicit StringGrid(rtl::Component* owner);
  std::string className() const override { return "TStringGrid"; }
  std::string cells(int c, int r) const;
  void setCells(int c, int r, const std::string& text);
  // Replaceable editor (filter rows bring their own).
  std::function<InplaceEdit*(StringGrid&)> editorFactory;

  std::string getEditText(int c, int r) override;
  void setEditText(int c, int r, const std::string& value) override;

protected:
  void drawCell(int c, int r, const Rect& rect, GridDrawState state) override;
  InplaceEdit* createEditor() override;
  void columnMoved(int from, int to) override;

private:
  std::map<std::pair<int, int>, std::string> cells_;
};

}  // namespace pf::ui
