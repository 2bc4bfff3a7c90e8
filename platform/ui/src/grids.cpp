/*
 * Runs a scrolling grid of cells with fixed leading columns and rows, an in-place cell editor, and
 * grids on top that draw through an event or hold a string per cell. Keys, clicks and the wheel
 * end in moveCurrent, which asks selectCell, stores the open editor's text, and only then changes
 * the cell, scrolls, repaints and replaces the editor. Painting, hit testing and scroll bars all
 * derive from the column widths, row heights, leftCol_ and topRow_, so a change to sizes or counts
 * must be followed by clampTopLeft and updateScrollBars, in that order. The editor is a child of
 * the grid that hands keys and characters back to it, with relayingChar_ stopping a character from
 * going round twice. Cell text passes through getEditText and setEditText, which StringGrid ties
 * to its map.
 */
#include <pf/ui/grids.h>

#include "kernel_p.h"

#include <pf/rtl/exceptions.h>
#include <pf/ui/application.h>
#include <pf/ui/extctrls.h>
#include <pf/ui/form.h>
#include <pf/ui/input_delivery.h>

#include <algorithm>

namespace pf::ui {

// ---- CustomGrid ----------------------------------------------------------------------------------

CustomGrid::CustomGrid(rtl::Component* owner) : CustomControl(owner) {
  // One entry per column from the start: colWidths() checks an index only against colCount_ before
  // reading this vector, so the two sizes must stay equal.
  colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
  setTabStop(true);
  color_ = rtl::clWindow;
  // Its click comes from a move of the current cell and its double click from the press, not from the messages.
  controlStyle_ = (controlStyle_ & ~csClickEvents) | csOpaque;
  setBounds(0, 0, 320, 120);
}

CustomGrid::~CustomGrid() = default;

void CustomGrid::createParams(CreateParams& p) {
  CustomControl::createParams(p);
  p.style |= WS_VSCROLL | WS_HSCROLL;
}

// Changes both counts in one pass. New columns get the default width, the fixed counts shrink to
// fit, and the current cell is pulled back inside: with 5 columns cut to 3, a current column of 4
// becomes 2. The old counts are kept for sizeChanged, which runs once the new state is in place.
void CustomGrid::changeSize(int newCols, int newRows) {
  const int oldCols = colCount_, oldRows = rowCount_;
  colCount_ = std::max(0, newCols);
  rowCount_ = std::max(0, newRows);
  colWidths_.resize(static_cast<size_t>(colCount_), defaultColWidth_);
  // The map is keyed by row and holds only heights that differ from the default. Dropping the keys
  // from the new count upwards means rows added again later start at the default height.
  if (newRows < oldRows) rowHeights_.erase(rowHeights_.lower_bound(rowCount_), rowHeights_.end());
  if (fixedCols_ > colCount_) fixedCols_ = colCount_;
  if (fixedRows_ > rowCount_) fixedRows_ = rowCount_;
  // The lower bound is itself capped at the last column, because std::clamp needs its low bound
  // not to exceed its high one. With 3 columns, all fixed, both bounds are 2; with no columns both
  // are 0.
  col_ = std::clamp(col_, std::min(fixedCols_, std::max(0, colCount_ - 1)), std::max(0, colCount_ - 1));
  row_ = std::clamp(row_, std::min(fixedRows_, std::max(0, rowCount_ - 1)), std::max(0, rowCount_ - 1));
  clampTopLeft();
  sizeChanged(oldCols, oldRows);
  updateScrollBars();
  invalidate();
}

void CustomGrid::setColCount(int n) {
  if (n != colCount_) changeSize(n, rowCount_);
}
void CustomGrid::setRowCount(int n) {
  if (n != rowCount_) changeSize(colCount_, n);
}

void CustomGrid::setFixedCols(int n) {
  // The fixed count may equal the column count, which leaves no column to scroll.
  n = std::clamp(n, 0, std::max(0, colCount_ - 1 >= 0 ? colCount_ : 0));
  if (n == fixedCols_) return;
  fixedCols_ = n;
  // The current cell may not stand in a fixed column while a free one exists, so it moves to the
  // first free column, or to the last column when all are fixed.
  if (col_ < n) col_ = std::min(n, std::max(0, colCount_ - 1));
  clampTopLeft();
  updateScrollBars();
  invalidate();
}

void CustomGrid::setFixedRows(int n) {
  n = std::clamp(n, 0, std::max(0, rowCount_));
  if (n == fixedRows_) return;
  fixedRows_ = n;
  if (row_ < n) row_ = std::min(n, std::max(0, rowCount_ - 1));
  clampTopLeft();
  updateScrollBars();
  invalidate();
}

void CustomGrid::setDefaultColWidth(int w) {
  defaultColWidth_ = std::max(0, w);
  // Overwrites widths set for single columns too, hidden ones included.
  std::fill(colWidths_.begin(), colWidths_.end(), defaultColWidth_);
  colWidthsChanged();
  invalidate();
}

void CustomGrid::setDefaultRowHeight(int h) {
  defaultRowHeight_ = std::max(0, h);
  // With no exceptions left in the map, each row falls back to the new default.
  rowHeights_.clear();
  rowHeightsChanged();
  invalidate();
}

int CustomGrid::colWidths(int c) const {
  return c >= 0 && c < colCount_ ? colWidths_[static_cast<size_t>(c)] : defaultColWidth_;
}

// A negative width is accepted and hides the column: colExtent then gives 0 and cellRect an empty
// rectangle.
void CustomGrid::setColWidths(int c, int w) {
  if (c < 0 || c >= colCount_ || colWidths_[static_cast<size_t>(c)] == w) return;
  colWidths_[static_cast<size_t>(c)] = w;
  colWidthsChanged();
  // The open editor lies over the current cell, so resizing that cell or one to its left would
  // leave it in the wrong place. When the cell is no longer in view, the empty rectangle makes
  // move() hide the editor.
  if (editor_ && editor_->visible()) editor_->move(cellRect(col_, row_));
  invalidate();
}

int CustomGrid::rowHeights(int r) const {
  auto it = rowHeights_.find(r);
  return it == rowHeights_.end() ? defaultRowHeight_ : it->second;
}

void CustomGrid::setRowHeights(int r, int h) {
  if (r < 0 || r >= rowCount_ || rowHeights(r) == h) return;
  // Keeps the map to real exceptions: a row set back to the default height loses its entry instead
  // of storing the same number.
  if (h == defaultRowHeight_) rowHeights_.erase(r);
  else rowHeights_[r] = h;
  rowHeightsChanged();
  invalidate();
}

void CustomGrid::setGridLineWidth(int w) {
  if (w == gridLineWidth_) return;
  gridLineWidth_ = std::max(0, w);
  invalidate();
}

void CustomGrid::setOptions(GridOptions o) {
  if (o == options_) return;
  options_ = o;
  // Row selection and cell editing exclude each other, so turning goRowSelect on closes the editor
  // just as turning goEditing off does.
  if (!(o & goEditing) || (o & goRowSelect)) hideEditor();
  else if (o & goAlwaysShowEditor) showEditor();
  invalidate();
}

void CustomGrid::setFixedColor(Color c) {
  if (c == fixedColor_) return;
  fixedColor_ = c;
  invalidate();
}
void CustomGrid::setGridLineColor(Color c) {
  if (c == gridLineColor_) return;
  gridLineColor_ = c;
  invalidate();
}
void CustomGrid::setDrawingStyle(GridDrawingStyle s) {
  drawingStyle_ = s;
  invalidate();
}
void CustomGrid::setDefaultDrawing(bool v) {
  defaultDrawing_ = v;
  invalidate();
}
void CustomGrid::setBorderStyle(BorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  // The border takes a pixel on each side in WM_NCCALCSIZE, so the client area has to be worked
  // out again before the repaint.
  recalcNonClient();
  invalidate();
}

// ---- geometry ------------------------------------------------------------------------------------

int CustomGrid::colExtent(int c) const {
  const int w = colWidths(c);
  // A negative width removes the column together with its line, while a width of 0 still leaves
  // the line. With a line of 1, a width of 64 gives 65 and a width of -1 gives 0.
  return w < 0 ? 0 : w + gridLineWidth_;
}

// Adds up the fixed columns, then those from leftCol_ on; a column scrolled out between them gives
// -1. With one fixed column of extent 21, leftCol_ 3 and extents of 65, column 4 starts at 86 and
// column 2 gives -1. Once past the right edge the sum stops, so such a result only means out of
// view.
int CustomGrid::colStart(int c) const {
  int x = 0;
  for (int i = 0; i < std::min(c, fixedCols_); ++i) x += colExtent(i);
  if (c < fixedCols_) return x;
  if (c < leftCol_) return -1;
  for (int i = leftCol_; i < c; ++i) {
    x += colExtent(i);
    if (x > clientWidth()) return x;
  }
  return x;
}

// Works as colStart does, down the other axis: -1 for a row scrolled out under the fixed rows, and
// a value beyond clientHeight() for one below the view.
int CustomGrid::rowStart(int r) const {
  int y = 0;
  for (int i = 0; i < std::min(r, fixedRows_); ++i) y += rowHeights(i) + gridLineWidth_;
  if (r < fixedRows_) return y;
  if (r < topRow_) return -1;
  for (int i = topRow_; i < r; ++i) {
    y += rowHeights(i) + gridLineWidth_;
    if (y > clientHeight()) return y;
  }
  return y;
}

// Gives the cell without its grid line. An empty rectangle stands for bad indexes, a hidden column
// or a cell out of view, and callers rely on that to skip the work. A cell cut by the right or
// bottom edge keeps its full size.
Rect CustomGrid::cellRect(int c, int r) const {
  if (c < 0 || r < 0 || c >= colCount_ || r >= rowCount_) return {};
  int x = colStart(c), y = rowStart(r);
  if (x < 0 || y < 0 || x >= clientWidth() || y >= clientHeight() || colWidths(c) < 0) return {};
  return Rect(x, y, x + colWidths(c), y + rowHeights(r));
}

// Finds the cell under a client point; a grid line belongs to the cell on its left or above it. If
// either axis misses, both coordinates are -1, so testing one of them is enough.
GridCoord CustomGrid::mouseCoord(int x, int y) const {
  GridCoord g{-1, -1};
  if (x < 0 || y < 0 || x >= clientWidth() || y >= clientHeight()) return g;
  int cx = 0;
  for (int c = 0; c < colCount_ && cx <= x; ++c) {
    if (c >= fixedCols_ && c < leftCol_) continue;
    int w = colExtent(c);
    if (x < cx + w) {
      g.x = c;
      break;
    }
    cx += w;
  }
  int cy = 0;
  for (int r = 0; r < rowCount_ && cy <= y; ++r) {
    if (r >= fixedRows_ && r < topRow_) {
      // Jumps over the scrolled-out rows in one step instead of walking them: with 1 fixed row and
      // topRow_ 500, r goes from 1 to 499 and the loop's increment continues at 500.
      r = topRow_ - 1;
      continue;
    }
    int h = rowHeights(r) + gridLineWidth_;
    if (y < cy + h) {
      g.y = r;
      break;
    }
    cy += h;
  }
  if (g.x < 0 || g.y < 0) return {-1, -1};
  return g;
}

// Measures both axes with the same walk. With an extent of 200, fixed cells ending at 21 and cells
// of 65, the edges fall at 86, 151 and 216: the last whole cell is the second one, fullVisBoundary
// is 151 and gridBoundary is cut to 200.
void CustomGrid::calcDrawInfo(GridDrawInfo& info) const {
  // size(i) is a cell's extent with its line (0 for a hidden column).
  auto axis = [&](GridAxisDrawInfo& a, int count, int fixed, int first, int extent, auto size) {
    a.effectiveLineWidth = gridLineWidth_;
    a.fixedCellCount = fixed;
    a.firstGridCell = first;
    a.gridCellCount = count;
    a.gridExtent = extent;
    int p = 0;
    for (int i = 0; i < fixed; ++i) p += size(i);
    a.fixedBoundary = p;
    // Starts one before the first cell, so that when not even one cell fits whole, the visible
    // counts computed from it come out as 0.
    a.lastFullVisibleCell = first - 1;
    a.fullVisBoundary = p;
    int i = first;
    for (; i < count && p < extent; ++i) {
      p += size(i);
      if (p <= extent) {
        a.lastFullVisibleCell = i;
        a.fullVisBoundary = p;
      }
    }
    a.gridBoundary = std::min(p, extent);
    if (p > extent) a.gridBoundary = extent;
  };
  axis(info.horz, colCount_, fixedCols_, leftCol_, clientWidth(), [&](int i) { return colExtent(i); });
  axis(info.vert, rowCount_, fixedRows_, topRow_, clientHeight(), [&](int i) { return rowHeights(i) + gridLineWidth_; });
}

int CustomGrid::visibleColCount() const {
  GridDrawInfo di;
  calcDrawInfo(di);
  // Counts only scrollable cells that fit whole; a cut cell at the edge is left out, so paging by
  // this count does not skip it.
  return std::max(0, di.horz.lastFullVisibleCell - leftCol_ + 1);
}

int CustomGrid::visibleRowCount() const {
  GridDrawInfo di;
  calcDrawInfo(di);
  return std::max(0, di.vert.lastFullVisibleCell - topRow_ + 1);
}

// Finds the furthest useful scroll position by walking back from the last column while one more
// still fits. With room for 200 and ten columns of 65, columns 9, 8 and 7 take 195 and a fourth
// would need 260, so the answer is 7.
int CustomGrid::maxLeftCol() const {
  int w = clientWidth();
  for (int i = 0; i < fixedCols_; ++i) w -= colExtent(i);
  int c = colCount_ - 1;
  int used = 0;
  while (c > fixedCols_) {
    used += colExtent(c);
    if (used + colExtent(c - 1) > w) break;
    --c;
  }
  return std::max(fixedCols_, c);
}

// Same walk as maxLeftCol, over rows: the result is the first row of the last page, and never less
// than fixedRows_.
int CustomGrid::maxTopRow() const {
  int h = clientHeight();
  for (int i = 0; i < fixedRows_; ++i) h -= rowHeights(i) + gridLineWidth_;
  int r = rowCount_ - 1;
  int used = 0;
  while (r > fixedRows_) {
    used += rowHeights(r) + gridLineWidth_;
    if (used + rowHeights(r - 1) + gridLineWidth_ > h) break;
    --r;
  }
  return std::max(fixedRows_, r);
}

// Keeps leftCol_ and topRow_ between the fixed count and the last page. The geometry methods
// assume that the first scrolled cell never lies inside the fixed ones.
void CustomGrid::clampTopLeft() {
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeftCol()));
  topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTopRow()));
}

// ---- scrolling and the current cell --------------------------------------------------------------

void CustomGrid::setLeftCol(int c) {
  c = std::clamp(c, fixedCols_, std::max(fixedCols_, maxLeftCol()));
  // Compared after clamping, so scrolling against either end causes no repaint and no event.
  if (c == leftCol_) return;
  leftCol_ = c;
  invalidate();
  updateScrollBars();
  if (editor_ && editor_->visible()) editor_->move(cellRect(col_, row_));
  // Raised last, so a handler sees the scroll bars and the editor already in their new places.
  topLeftChanged();
}

void CustomGrid::setTopRow(int r) {
  r = std::clamp(r, fixedRows_, std::max(fixedRows_, maxTopRow()));
  if (r == topRow_) return;
  topRow_ = r;
  invalidate();
  updateScrollBars();
  if (editor_ && editor_->visible()) editor_->move(cellRect(col_, row_));
  topLeftChanged();
}

void CustomGrid::setCol(int c) {
  if (c != col_) focusCell(c, row_, true);
}
void CustomGrid::setRow(int r) {
  if (r != row_) focusCell(col_, r, true);
}

void CustomGrid::focusCell(int c, int r, bool moveAnchor) { moveCurrent(c, r, moveAnchor, true); }

// Carries out every move of the current cell. The target is clamped first, so callers may pass
// positions past the ends, as the page and arrow keys do.
void CustomGrid::moveCurrent(int c, int r, bool moveAnchor, bool show) {
  if (colCount_ == 0 || rowCount_ == 0) return;
  c = std::clamp(c, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  r = std::clamp(r, fixedRows_, std::max(fixedRows_, rowCount_ - 1));
  // Staying on the same cell only pulls the range back to that one cell; selectCell is not asked
  // and no click is raised.
  if (c == col_ && r == row_) {
    if (moveAnchor) anchor_ = {c, r};
    return;
  }
  if (!selectCell(c, r)) return;
  // Has to come before col_ and row_ change, because updateText writes to the cell they name. If
  // storing throws, the current cell has not moved.
  updateText();
  const int oldCol = col_, oldRow = row_;
  const GridCoord oldAnchor = anchor_;
  col_ = c;
  row_ = r;
  // The anchor is the far corner of a selected range. Without goRangeSelect it follows the current
  // cell at once, so the range never grows past one cell.
  if (moveAnchor || !(options_ & goRangeSelect)) anchor_ = {c, r};
  if (show) scrollIntoView(c, r);
  // With row selection the old and the new row change their look over the full width. A moved
  // anchor can change cells anywhere in the former range, so then the whole grid is repainted.
  if ((options_ & goRowSelect) || oldAnchor != anchor_) {
    invalidateRow(oldRow);
    invalidateRow(r);
    if (oldAnchor != anchor_) invalidate();
  } else {
    invalidateCell(oldCol, oldRow);
    invalidateCell(c, r);
  }
  if (editor_) {
    // An editor that was open travels along and is filled again for the new cell; editorMode_
    // decides whether it stays.
    if (canEditShow()) showEditor();
    else hideEditor();
  }
  click();
}

// Scrolls only as far as needed to show the cell. A target before the first visible cell becomes
// the first; otherwise the code walks back from the target to find the earliest first cell that
// still shows it whole.
void CustomGrid::scrollIntoView(int c, int r) {
  if (r >= fixedRows_) {
    if (r < topRow_) {
      setTopRow(r);
    } else {
      int avail = clientHeight();
      for (int i = 0; i < fixedRows_; ++i) avail -= rowHeights(i) + gridLineWidth_;
      int used = 0, top = r;
      while (top >= fixedRows_) {
        used += rowHeights(top) + gridLineWidth_;
        if (used > avail) break;
        --top;
      }
      // With 100 pixels for rows of 21, row 10 fits together with 9, 8 and 7; the walk stops at 6
      // and adding 1 gives 7. The cap at r covers a row taller than the area, where the walk stops
      // at once and would otherwise give r + 1.
      top = std::min(r, top + 1);
      if (top > topRow_) setTopRow(top);
    }
  }
  // In row selection the column does not matter to the user's position, so moving between rows
  // leaves the horizontal scroll alone.
  if (c >= fixedCols_ && !(options_ & goRowSelect)) {
    if (c < leftCol_) {
      setLeftCol(c);
    } else {
      int avail = clientWidth();
      for (int i = 0; i < fixedCols_; ++i) avail -= colExtent(i);
      int used = 0, left = c;
      while (left >= fixedCols_) {
        used += colExtent(left);
        if (used > avail) break;
        --left;
      }
      left = std::min(c, left + 1);
      if (left > leftCol_) setLeftCol(left);
    }
  }
}

void CustomGrid::invalidate() {
  if (handleAllocated() && clientWidth() > 0 && clientHeight() > 0) invalidateRect(clientRect());
  else CustomControl::invalidate();
}

void CustomGrid::invalidateCell(int c, int r) {
  Rect rc = cellRect(c, r);
  if (rc.isEmpty()) return;
  // Grown by the line width because drawCellLines paints right of and below the cell's rectangle.
  invalidateRect(Rect(rc.left, rc.top, rc.right + gridLineWidth_, rc.bottom + gridLineWidth_));
}

void CustomGrid::invalidateRow(int r) {
  if (r < 0 || r >= rowCount_) return;
  int y = rowStart(r);
  if (y < 0 || y >= clientHeight()) return;
  invalidateRect(Rect(0, y, clientWidth(), y + rowHeights(r) + gridLineWidth_));
}

void CustomGrid::invalidateCol(int c) {
  if (c < 0 || c >= colCount_) return;
  int x = colStart(c);
  if (x < 0 || x >= clientWidth()) return;
  invalidateRect(Rect(x, 0, x + colExtent(c), clientHeight()));
}

// The width moves with the column, and the current cell stays on the same content. Moving column 1
// to 3 turns a current column of 2 into 1; moving 3 to 1 turns it into 3.
void CustomGrid::moveColumn(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= colCount_ || to >= colCount_) return;
  int w = colWidths_[static_cast<size_t>(from)];
  colWidths_.erase(colWidths_.begin() + from);
  colWidths_.insert(colWidths_.begin() + to, w);
  if (col_ == from) col_ = to;
  else if (from < col_ && to >= col_) --col_;
  else if (from > col_ && to <= col_) ++col_;
  columnMoved(from, to);
  invalidate();
}

void CustomGrid::moveRow(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_) return;
  int h = rowHeights(from);
  // The keys are row numbers, so the shifted heights go into a new map; renumbering in place could
  // overwrite a neighbour not yet moved. Moving row 2 to 5 sends key 2 to 5 and keys 3 to 5 down
  // by one.
  std::map<int, int> moved;
  for (auto [r, v] : rowHeights_) {
    int n = r;
    if (r == from) n = to;
    else if (from < r && r <= to) n = r - 1;
    else if (to <= r && r < from) n = r + 1;
    moved[n] = v;
  }
  rowHeights_ = std::move(moved);
  if (h != defaultRowHeight_) rowHeights_[to] = h;
  rowMoved(from, to);
  invalidate();
}

// The lock does not nest: a second caller gets false and must not release it, or the layout would
// run while the first still holds the lock.
bool CustomGrid::acquireLayoutLock() {
  if (layoutLock_ > 0) return false;
  ++layoutLock_;
  return true;
}
void CustomGrid::releaseLayoutLock() {
  if (layoutLock_ > 0 && --layoutLock_ == 0) internalLayout();
}

// ---- notifications -------------------------------------------------------------------------------

bool CustomGrid::selectCell(int c, int r) {
  bool can = true;
  // Called through a local copy, so a handler that replaces the event while it runs does not
  // destroy the code being run. The answer starts as true, so a handler that leaves it alone
  // permits the move.
  auto h = onSelectCell;
  h(this, c, r, can);
  return can;
}
void CustomGrid::topLeftChanged() {
  auto h = onTopLeftChanged;
  h(this);
}
void CustomGrid::colWidthsChanged() {
  clampTopLeft();
  updateScrollBars();
}
void CustomGrid::rowHeightsChanged() {
  clampTopLeft();
  updateScrollBars();
}
void CustomGrid::sizeChanged(int, int) {}
void CustomGrid::columnMoved(int from, int to) {
  auto h = onColumnMoved;
  h(this, from, to);
}
void CustomGrid::rowMoved(int from, int to) {
  auto h = onRowMoved;
  h(this, from, to);
}

void CustomGrid::updateScrollBars() {
  ScrollInfo v;
  v.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.min = 0;
  // The bars count only scrollable cells, starting from 0. With 100 rows and 1 fixed the range is
  // 0 to 98, and topRow_ 1 is position 0; scrollMessage adds the fixed count back.
  v.max = std::max(0, rowCount_ - fixedRows_ - 1);
  v.page = static_cast<unsigned>(std::max(1, visibleRowCount()));
  v.pos = topRow_ - fixedRows_;
  setScrollInfo(SB_VERT, v);
  ScrollInfo h;
  h.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  h.max = std::max(0, colCount_ - fixedCols_ - 1);
  h.page = static_cast<unsigned>(std::max(1, visibleColCount()));
  h.pos = leftCol_ - fixedCols_;
  setScrollInfo(SB_HORZ, h);
}

// Turns a scroll code into a new first cell without checking its range, since setTopRow and
// setLeftCol clamp it. SB_BOTTOM, for example, aims at the last row and ends at the start of the
// last page.
void CustomGrid::scrollMessage(int bar, int code, int pos) {
  const bool vert = bar == SB_VERT;
  const int page = std::max(1, vert ? visibleRowCount() : visibleColCount());
  const int cur = vert ? topRow_ : leftCol_;
  const int fixed = vert ? fixedRows_ : fixedCols_;
  const int count = vert ? rowCount_ : colCount_;
  int to = cur;
  switch (code) {
    case SB_LINEUP: to = cur - 1; break;
    case SB_LINEDOWN: to = cur + 1; break;
    case SB_PAGEUP: to = cur - page; break;
    case SB_PAGEDOWN: to = cur + page; break;
    case SB_TOP: to = fixed; break;
    case SB_BOTTOM: to = count - 1; break;
    case SB_THUMBTRACK:
      if (!(options_ & goThumbTracking)) return;
      to = fixed + pos;
      break;
    case SB_THUMBPOSITION: to = fixed + pos; break;
    default: return;
  }
  if (vert) setTopRow(to);
  else setLeftCol(to);
}

void CustomGrid::wndProc(Message& m) {
  switch (m.msg) {
    case WM_VSCROLL:
    case WM_HSCROLL: {
      int code = static_cast<int>(m.wParam & 0xFFFF);
      int pos = static_cast<int>((m.wParam >> 16) & 0xFFFF);
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        ScrollInfo si;
        getScrollInfo(m.msg == WM_VSCROLL ? SB_VERT : SB_HORZ, si);
        // The message has only 16 bits for the thumb's position, so while it is dragged the full
        // value is read from the scroll info; otherwise positions above 65535 would wrap.
        if (code == SB_THUMBTRACK) pos = si.trackPos;
      }
      if (canFocus() && !focused() && Application::exists()) {
        // Failing to take the focus must not stop the scrolling, so the exception ends here.
        try {
          setFocus();
        } catch (...) {
        }
      }
      scrollMessage(m.msg == WM_VSCROLL ? SB_VERT : SB_HORZ, code, pos);
      m.result = 0;
      return;
    }
    case WM_NCCALCSIZE:
      if (borderStyle_ == bsSingle && m.lParam) {
        auto* p = reinterpret_cast<NCCalcSizeParams*>(m.lParam);
        p->rgrc[0].inflateBy(-1, -1);
      }
      return;
    case WM_NCPAINT:
      if (borderStyle_ == bsSingle && m.lParam) {
        // In this framework's WM_NCPAINT, lParam carries a Canvas pointer; a sender without one
        // passes 0 and no border is drawn.
        Canvas& c = *reinterpret_cast<Canvas*>(m.lParam);
        c.brush().setStyle(bsSolid);
        c.brush().setColor(0xA0A0A0);
        c.frameRect(Rect(0, 0, width(), height()));
      }
      return;
    case WM_GETDLGCODE:
      // Claims the arrow keys, which a dialog would otherwise use to move between controls. Tab is
      // claimed only with goTabs, so without it Tab still leaves the grid.
      m.result = DLGC_WANTARROWS | DLGC_WANTCHARS | ((options_ & goTabs) ? DLGC_WANTTAB : 0);
      return;
    case WM_ERASEBKGND:
      // The cells and the area around them cover the whole client area.
      m.result = 1;
      return;
    default:
      break;
  }
  CustomControl::wndProc(m);
}

void CustomGrid::resize() {
  // A larger client area can fit more of the last page, which moves the furthest first cell back;
  // the clamp comes first so that the scroll bars read the corrected position.
  clampTopLeft();
  updateScrollBars();
  if (editor_ && editor_->visible()) editor_->move(cellRect(col_, row_));
  CustomControl::resize();
}

// ---- painting ------------------------------------------------------------------------------------

bool CustomGrid::isCellSelected(int c, int r) const {
  if (c < fixedCols_ || r < fixedRows_) return false;
  if (options_ & goRowSelect) return r == row_;
  // The range is the rectangle between the anchor and the current cell; taking the lower and the
  // higher of the two on each axis lets it extend in any direction.
  if (options_ & goRangeSelect) {
    return c >= std::min(anchor_.x, col_) && c <= std::max(anchor_.x, col_) && r >= std::min(anchor_.y, row_) &&
           r <= std::max(anchor_.y, row_);
  }
  return c == col_ && r == row_;
}

void CustomGrid::paint() {
  Canvas& cv = canvas();
  const Rect clip = cv.clipRect();
  GridDrawInfo di;
  calcDrawInfo(di);
  const bool hasFocus = focused();
  // Paints one row at a given y. The fixed rows go first and the rows from topRow_ follow on the
  // same running y, so rows scrolled out cost nothing; columns work the same way inside.
  auto paintRow = [&](int r, int y) {
    const int h = rowHeights(r);
    if (y + h + gridLineWidth_ <= clip.top || y >= clip.bottom) return;
    auto paintCol = [&](int c, int x) {
      const int w = colWidths(c);
      if (w < 0 || x + w + gridLineWidth_ <= clip.left || x >= clip.right) return;
      Rect rc(x, y, x + w, y + h);
      GridDrawState st = 0;
      if (c < fixedCols_ || r < fixedRows_) st |= gdFixed;
      else {
        if (isCellSelected(c, r)) st |= gdSelected;
        if (c == col_ && r == row_ && hasFocus) st |= gdFocused;
        if ((options_ & goRowSelect) && r == row_) st |= gdRowSelected;
      }
      // Whatever brush, font or clipping a drawCell override or its event leaves behind is undone
      // here, so that it cannot reach the lines or the next cell.
      int saved = cv.saveState();
      drawCell(c, r, rc, st);
      cv.restoreState(saved);
      if (gridLineWidth_ > 0) drawCellLines(c, r, rc, st);
    };
    int x = 0;
    for (int c = 0; c < fixedCols_ && x < di.horz.gridExtent; ++c) {
      paintCol(c, x);
      x += colExtent(c);
    }
    for (int c = leftCol_; c < colCount_ && x < di.horz.gridExtent; ++c) {
      paintCol(c, x);
      x += colExtent(c);
    }
  };
  int y = 0;
  for (int r = 0; r < fixedRows_ && y < di.vert.gridExtent; ++r) {
    paintRow(r, y);
    y += rowHeights(r) + gridLineWidth_;
  }
  for (int r = topRow_; r < rowCount_ && y < di.vert.gridExtent; ++r) {
    paintRow(r, y);
    y += rowHeights(r) + gridLineWidth_;
  }
  paintBackground(di);
}

// Fills what the cells leave free: a strip to the right down to the last row, then one below over
// the full width. WM_ERASEBKGND paints nothing, so without this the old pixels would stay there.
void CustomGrid::paintBackground(const GridDrawInfo& di) {
  Canvas& cv = canvas();
  cv.brush().setStyle(bsSolid);
  cv.brush().setColor(color());
  if (di.horz.gridBoundary < di.horz.gridExtent)
    cv.fillRect(Rect(di.horz.gridBoundary, 0, di.horz.gridExtent, di.vert.gridBoundary));
  if (di.vert.gridBoundary < di.vert.gridExtent)
    cv.fillRect(Rect(0, di.vert.gridBoundary, di.horz.gridExtent, di.vert.gridExtent));
}

void CustomGrid::drawCellLines(int c, int r, const Rect& rc, GridDrawState st) {
  Canvas& cv = canvas();
  const bool fixed = st & gdFixed;
  const bool vert = options_ & (fixed ? goFixedVertLine : goVertLine);
  const bool horz = options_ & (fixed ? goFixedHorzLine : goHorzLine);
  cv.brush().setStyle(bsSolid);
  // A line that is switched off is still painted, in the background colour, because nothing else
  // covers that strip.
  cv.brush().setColor(vert ? gridLineColor_ : (fixed ? fixedColor_ : color()));
  cv.fillRect(Rect(rc.right, rc.top, rc.right + gridLineWidth_, rc.bottom + gridLineWidth_));
  // Painted second, so the corner that both strips share takes the horizontal line's colour.
  cv.brush().setColor(horz ? gridLineColor_ : (fixed ? fixedColor_ : color()));
  cv.fillRect(Rect(rc.left, rc.bottom, rc.right + gridLineWidth_, rc.bottom + gridLineWidth_));
  (void)c;
  (void)r;
}

void CustomGrid::drawCell(int, int, const Rect& rc, GridDrawState st) {
  Canvas& cv = canvas();
  cv.brush().setStyle(bsSolid);
  // The focused cell is drawn highlighted only with goDrawFocusSelected or whole-row selection.
  const bool highlight = (st & gdSelected) && (!(st & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)));
  if (st & gdFixed) cv.brush().setColor(fixedColor_);
  else if (highlight) cv.brush().setColor(rtl::clHighlight);
  else cv.brush().setColor(color());
  cv.fillRect(rc);
  if ((st & gdFocused) && !(options_ & goRowSelect)) cv.drawFocusRect(rc);
}

void CustomGrid::drawCellText(const Rect& rc, const std::string& text, Alignment a, int dx, int dy) {
  canvas().alignedTextRect(rc, dx, dy, text, a == taRightJustify ? DT_RIGHT : a == taCenter ? DT_CENTER : DT_LEFT);
}

// ---- keys and mouse ------------------------------------------------------------------------------

void CustomGrid::keyDown(int& key, ShiftState shift) {
  CustomControl::keyDown(key, shift);
  // The inherited call has already run the key handlers. A key they set to 0 is used up, and the
  // grid then does nothing of its own with it.
  if (key == 0 || !inputGoesOn()) return;
  const bool ctrl = shift & ssCtrl;
  const bool extend = (shift & ssShift) && (options_ & goRangeSelect);
  const int page = std::max(1, visibleRowCount());
  int c = col_, r = row_;
  switch (key) {
    case VK_UP: r -= 1; break;
    case VK_DOWN: r += 1; break;
    // The view and the current cell move by the same page, so the cell keeps its place on screen
    // where there is room. moveCurrent clamps what runs past the ends.
    case VK_PRIOR: r -= page; setTopRow(topRow_ - page); break;
    case VK_NEXT: r += page; setTopRow(topRow_ + page); break;
    case VK_HOME: if (ctrl) r = fixedRows_; c = fixedCols_; break;
    case VK_END: if (ctrl) r = rowCount_ - 1; c = colCount_ - 1; break;
    case VK_LEFT:
      // With whole rows selected a sideways move of the current cell would show nothing, so the
      // key scrolls by one column instead.
      if (options_ & goRowSelect) { setLeftCol(leftCol_ - 1); key = 0; return; }
      c -= 1;
      break;
    case VK_RIGHT:
      if (options_ & goRowSelect) { setLeftCol(leftCol_ + 1); key = 0; return; }
      c += 1;
      break;
    case VK_TAB:
      if (!(options_ & goTabs)) return;
      if (shift & ssShift) {
        // Tab wraps between rows within the free columns: with 4 columns, 1 of them fixed, Tab
        // goes from column 3 of row 2 to column 1 of row 3, and Shift+Tab goes back the same way.
        if (--c < fixedCols_) { c = colCount_ - 1; --r; }
      } else if (++c >= colCount_) {
        c = fixedCols_;
        ++r;
      }
      break;
    case VK_F2:
      setEditorMode(true);
      key = 0;
      return;
    default:
      return;
  }
  moveCurrent(c, r, !extend, true);
  key = 0;
}

void CustomGrid::keyPress(char32_t& ch) {
  CustomControl::keyPress(ch);
  if (ch == 0 || !inputGoesOn()) return;
  if (ch == 13 && (options_ & goEditing)) {
    // Leaving the editor stores what was typed, so whatever runs next reads the cell's new text.
    if (editorMode_) updateText();
    setEditorMode(!editorMode_);
    ch = 0;
    return;
  }
  // A character the editor handed over is the editor's to type; opening the editor again would reset it.
  if (relayingChar_) return;
  if (ch >= 32 && (options_ & goEditing) && !(options_ & goRowSelect) && canEditAcceptKey(ch)) {
    setEditorMode(true);
    if (editor_ && editor_->visible()) {
      // Selecting the old text first makes the typed character replace the cell's content instead
      // of being added to it.
      editor_->selectAll();
      // While this object lives the editor's keyPress treats the character as its own and does not
      // send it back here, which would loop.
      CharRelay relay(*this);
      editor_->keyPress(ch);
      if (ch) editor_->setSelText(std::string(1, static_cast<char>(ch < 128 ? ch : '?')));
    }
    ch = 0;
  }
}

void CustomGrid::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  // A double click its open editor handed over leaves the focus in the editor.
  if (canFocus() && !focused() && !((s & ssDouble) && containsFocus())) {
    // A control that refuses to give the focus up (a text its field refuses) ends the press: the grid's cell and
    // record stay where they are, and the refusal reaches the user, once.
    setFocus();
    if (!inputGoesOn()) return;
  }
  if (b == mbLeft && (s & ssDouble)) {
    dblClick();
    if (inputGoesOn()) CustomControl::mouseDown(b, s, x, y);
    return;
  }
  GridCoord g = mouseCoord(x, y);
  if (b == mbLeft && g.y >= 0 && g.y < fixedRows_ && (options_ & goColSizing)) {
    // Near the right edge of a column in the fixed rows: size that column.
    for (int c = std::max(0, g.x - 1); c <= g.x && c >= 0; ++c) {
      Rect rc = cellRect(c, g.y);
      if (!rc.isEmpty() && std::abs(x - rc.right) <= 3 && c >= fixedCols_) {
        sizingCol_ = c;
        sizingStart_ = rc.left;
        setCapture();
        CustomControl::mouseDown(b, s, x, y);
        return;
      }
    }
  }
  if (b == mbLeft && g.y >= 0 && g.y < fixedRows_ && g.x >= fixedCols_ && (options_ & goColMoving)) {
    // The press only arms a drag; mouseMove starts it once the pointer has gone more than 4
    // pixels, so a plain click in the fixed rows moves no column.
    dragCol_ = g.x;
    dragTarget_ = g.x;
    dragStart_ = {x, y};
    dragStarted_ = false;
    setCapture();
  } else if (b == mbLeft && g.x >= fixedCols_ && g.y >= fixedRows_) {
    // Read before moveCurrent changes the current cell: the first click on a cell selects it, and
    // only a click on the cell that was already current opens the editor.
    const bool again = g.x == col_ && g.y == row_;
    moveCurrent(g.x, g.y, !(s & ssShift), true);
    if (!inputGoesOn()) return;
    if (again && (options_ & goEditing) && !(options_ & goRowSelect)) setEditorMode(true);
  }
  CustomControl::mouseDown(b, s, x, y);
}

void CustomGrid::mouseMove(ShiftState s, int x, int y) {
  if (sizingCol_ >= 0) {
    // The width is measured from the left edge noted at the press: an edge at 21 and a pointer at
    // 100 give 79. The minimum of 1 keeps a drag from hiding the column.
    setColWidths(sizingCol_, std::max(1, x - sizingStart_));
  } else if (dragCol_ >= 0) {
    Point pt{x, y};
    if (!dragStarted_ && (std::abs(x - dragStart_.x) > 4 || std::abs(y - dragStart_.y) > 4)) {
      int origin = dragCol_, dest = dragCol_;
      // The hook may refuse the drag or name another column to drag, as it takes the number by
      // reference. A refusal clears dragCol_, so the rest of this mouse movement does not ask
      // again.
      dragStarted_ = beginColumnDrag(origin, dest, pt);
      if (dragStarted_) dragCol_ = origin;
      else dragCol_ = -1;
    }
    if (dragStarted_) {
      // Only the column counts here, so y is fixed at 0, and x is held within the client area so
      // that a pointer past the edge is read as standing at the edge.
      GridCoord g = mouseCoord(std::clamp(x, 0, std::max(0, clientWidth() - 1)), 0);
      int dest = g.x >= fixedCols_ ? g.x : fixedCols_;
      int origin = dragCol_;
      if (checkColumnDrag(origin, dest, pt)) dragTarget_ = dest;
    }
  } else if ((s & ssLeft) && mouseCapture() == this) {
    GridCoord g = mouseCoord(x, y);
    if (g.x >= fixedCols_ && g.y >= fixedRows_ && (options_ & goRangeSelect)) moveCurrent(g.x, g.y, false, true);
  }
  CustomControl::mouseMove(s, x, y);
}

void CustomGrid::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  if (sizingCol_ >= 0) {
    sizingCol_ = -1;
    releaseCapture();
  } else if (dragCol_ >= 0) {
    int origin = dragCol_, dest = dragTarget_;
    const bool started = dragStarted_;
    // The drag state is cleared before endColumnDrag and moveColumn run, so code they call, or an
    // exception from them, finds no drag still under way.
    dragCol_ = -1;
    dragStarted_ = false;
    releaseCapture();
    if (started && endColumnDrag(origin, dest, {x, y}) && origin != dest) moveColumn(origin, dest);
  }
  CustomControl::mouseUp(b, s, x, y);
}

bool CustomGrid::mouseWheel(ShiftState s, int delta, Point mousePos) {
  if (CustomControl::mouseWheel(s, delta, mousePos) || !inputGoesOn()) return true;
  // The wheel moves the current cell, not just the view, by one row for each call; only the sign
  // of delta is used.
  moveCurrent(col_, row_ + (delta < 0 ? 1 : -1), true, true);
  return true;
}

// By default each stage of a column drag is accepted. Overrides may change the column numbers
// through the references or return false to refuse.
bool CustomGrid::beginColumnDrag(int&, int&, Point) { return true; }
bool CustomGrid::checkColumnDrag(int&, int&, Point) { return true; }
bool CustomGrid::endColumnDrag(int&, int&, Point) { return true; }

void CustomGrid::doExit() {
  // Leaving the grid stores the open editor's text, as a move inside it does; a refused text keeps the focus here.
  try {
    updateText();
  } catch (...) {
    WinControl* back = editor_ && editor_->visible() ? static_cast<WinControl*>(editor_) : this;
    if (back->canFocus()) {
      // A second failure while the focus is put back is dropped, so that the rethrow below still
      // reports the refused text.
      try {
        back->setFocus();
      } catch (...) {
      }
    }
    throw;
  }
  CustomControl::doExit();
}

// ---- editor --------------------------------------------------------------------------------------

bool CustomGrid::canEditShow() {
  // editorMode_ is part of the condition, so it has to be set before showEditor is called, as
  // setEditorMode does; otherwise showEditor hides the editor.
  return (options_ & goEditing) && !(options_ & goRowSelect) && editorMode_ && col_ >= fixedCols_ &&
         row_ >= fixedRows_;
}
bool CustomGrid::canEditAcceptKey(char32_t) { return true; }
bool CustomGrid::canEditModify() { return true; }
EditStyle CustomGrid::getEditStyle(int, int) { return esSimple; }
std::string CustomGrid::getEditMask(int, int) { return {}; }
// The base grid stores no text: it reads as empty and drops what is written. A descendant with
// data overrides this together with setEditText, as StringGrid does.
std::string CustomGrid::getEditText(int, int) { return {}; }
void CustomGrid::setEditText(int, int, const std::string&) {}

InplaceEdit* CustomGrid::createEditor() { return new InplaceEdit(this); }

void CustomGrid::setEditorMode(bool v) {
  if (v) {
    editorMode_ = true;
    showEditor();
  } else {
    hideEditor();
  }
}

void CustomGrid::showEditor() {
  if (!canEditShow()) {
    hideEditor();
    return;
  }
  editorMode_ = true;
  // One editor is created on first use and then serves each cell in turn. grid_ is set before
  // anything else because updateContents does nothing without it.
  if (!editor_) {
    editor_ = createEditor();
    editor_->grid_ = this;
    editor_->setBorderStyle(bsNone);
    editor_->setParent(this);
  }
  if (auto* list = dynamic_cast<InplaceEditList*>(editor_)) list->setEditStyle(getEditStyle(col_, row_));
  editor_->setEditMask(getEditMask(col_, row_));
  editor_->setMaxLength(getEditLimit());
  editor_->setReadOnly(!canEditModify());
  editor_->move(cellRect(col_, row_));
  // The editor takes the cell's text, and whatever else a descendant shows for that cell, as it is placed.
  editor_->updateContents();
  // Baseline for updateText. It is read back from the editor rather than from getEditText, so a
  // change the editor itself makes to the text is not taken for typing.
  editorStartText_ = editor_->text();
  editor_->setModified(false);
  // The editor takes the focus only when it is already somewhere in the grid, so showing it does
  // not pull the user out of another control.
  if (focused() || containsFocus()) {
    try {
      editor_->setFocus();
    } catch (...) {
    }
  }
}

// Stores nothing: a caller that wants to keep the typed text runs updateText first.
void CustomGrid::hideEditor() {
  editorMode_ = false;
  if (!editor_ || !editor_->visible()) return;
  // Noted before hiding, since a hidden control may no longer hold the focus. The grid takes it
  // over so that the keyboard keeps working there.
  const bool hadFocus = editor_->focused();
  editor_->hide();
  if (hadFocus && canFocus()) {
    try {
      setFocus();
    } catch (...) {
    }
  }
}

void CustomGrid::updateText() {
  // Text equal to the baseline is not written, so opening a cell and leaving it untouched never
  // reaches setEditText.
  if (editor_ && editor_->visible() && editor_->text() != editorStartText_) {
    // Marked as stored before it is stored (storing may ask for it again); a refused text is still to store, and
    // the same text typed again is stored again.
    const std::string before = editorStartText_;
    editorStartText_ = editor_->text();
    try {
      setEditText(col_, row_, editorStartText_);
    } catch (...) {
      editorStartText_ = before;
      throw;
    }
  }
}

// ---- InplaceEdit ---------------------------------------------------------------------------------

InplaceEdit::InplaceEdit(rtl::Component* owner) : Edit(owner) {
  setVisible(false);
  setTabStop(false);
}

void InplaceEdit::move(const Rect& r) {
  // An empty rectangle is how cellRect reports a cell out of view; the editor hides but keeps its
  // text, and the next move with a real rectangle shows it again.
  if (r.isEmpty()) {
    hide();
    return;
  }
  setBounds(r.left, r.top, r.width(), r.height());
  // Lets a descendant fit its parts to the new size before the editor appears; InplaceEditList
  // places its button here.
  boundsChanged();
  show();
  bringToFront();
}

void InplaceEdit::updateContents() {
  if (!grid_) return;
  setText(grid_->getEditText(grid_->col(), grid_->row()));
}

void InplaceEdit::keyDown(int& key, ShiftState shift) {
  if (!grid_) {
    Edit::keyDown(key, shift);
    return;
  }
  switch (key) {
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_TAB:
      // The text is stored before the grid moves. If storing throws, the key never reaches the
      // grid and the user stays in the cell.
      grid_->updateText();
      grid_->keyDown(key, shift);
      key = 0;
      return;
    case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT:
      // Home, End, Left and Right move within the text; only with Ctrl do they belong to the grid.
      if (shift & ssCtrl) {
        grid_->updateText();
        grid_->keyDown(key, shift);
        key = 0;
        return;
      }
      break;
    default:
      break;
  }
  // A key the editor keeps is still the grid's key to its handlers (Enter and Esc included: their characters
  // follow and reach the grid's character handling).
  grid_->WinControl::keyDown(key, shift);
  if (key == 0 || !inputGoesOn() || !grid_) return;
  Edit::keyDown(key, shift);
}

void InplaceEdit::keyPress(char32_t& ch) {
  if (grid_ && !grid_->relayingChar_) {
    // Every typed character is the grid's first: its handlers may take, change or refuse it.
    if (ch == 13) grid_->updateText();
    // The grid's handlers may free this editor, so its handle is kept in a local and checked with
    // liveControl before grid_ is read again.
    std::intptr_t me = data().handle;
    {
      CustomGrid::CharRelay relay(*grid_);
      grid_->keyPress(ch);
    }
    if (ch == 0 || !inputGoesOn() || !liveControl(me) || !grid_) return;
  }
  if (grid_ && ch == 13) {
    grid_->updateText();
    grid_->hideEditor();
    ch = 0;
    return;
  }
  if (grid_ && ch == 27) {
    // Esc puts the starting text back first, so the editor holds no difference that a later
    // updateText would store.
    setText(grid_->editorStartText_);
    grid_->hideEditor();
    ch = 0;
    return;
  }
  if (grid_ && ch >= 32 && (!grid_->canEditAcceptKey(ch) || !grid_->canEditModify())) {
    ch = 0;
    return;
  }
  Edit::keyPress(ch);
}

void InplaceEdit::wndProc(Message& m) {
  // dblClick() receives no position, so the point is noted here before the inherited handling
  // runs.
  if (m.msg == WM_LBUTTONDBLCLK) dblClickAt_ = {getXLParam(m.lParam), getYLParam(m.lParam)};
  // A paste or a cut edits the cell as typing does: only where the grid lets the cell change (it starts the edit).
  if ((m.msg == WM_PASTE || m.msg == WM_CUT) && grid_ && !readOnly() && !grid_->canEditModify()) return;
  Edit::wndProc(m);
  // In a grid that tabs between its cells Tab is the grid's key, not the dialog's.
  if (m.msg == WM_GETDLGCODE && grid_ && (grid_->options() & goTabs)) m.result |= DLGC_WANTTAB;
}

namespace {
// The grid running a double click its editor handed over; kept outside the grid, which the double click may free.
const CustomGrid* g_dblClickFromEditor = nullptr;
}  // namespace

// The pointer is only compared, never followed, so it does no harm if the grid it names is already
// gone.
bool CustomGrid::dblClickFromEditor() const { return g_dblClickFromEditor == this; }

void InplaceEdit::dblClick() {
  if (!grid_) {
    Edit::dblClick();
    return;
  }
  // The editor stands over its cell: what the user double clicked is the cell, so the grid runs its own double
  // click there, once, on the text just typed (a filter row applies what it shows). The grid's handlers may free
  // the editor: nothing of it is touched afterwards.
  CustomGrid* grid = grid_;
  grid->updateText();
  // The point is relative to the editor while the grid expects its own client coordinates, so it
  // is converted by way of the screen.
  const Point p = grid->screenToClient(clientToScreen(dblClickAt_));
  // Double clicks can nest when a handler causes another one, so the former value is kept and put
  // back on both the normal and the exception path.
  const CustomGrid* outer = g_dblClickFromEditor;
  g_dblClickFromEditor = grid;
  try {
    // ssDouble sends mouseDown into its double click branch and also tells it to leave the focus
    // in the editor.
    grid->mouseDown(mbLeft, Bridge::currentShift | ssDouble, p.x, p.y);
  } catch (...) {
    g_dblClickFromEditor = outer;
    throw;
  }
  g_dblClickFromEditor = outer;
}

void InplaceEdit::change() { Edit::change(); }
void InplaceEdit::doExit() { Edit::doExit(); }

// ---- InplaceEditList -----------------------------------------------------------------------------

// The editor's button: a small raised face over the editor's right edge, pressed looking while held.
class InplaceEditButton : public CustomControl {
public:
  explicit InplaceEditButton(InplaceEditList* editor) : CustomControl(editor), editor_(editor) {}
  std::string className() const override { return "TInplaceEditButton"; }
  bool down() const { return down_; }

protected:
  void paint() override {
    Canvas& c = canvas();
    Rect r = clientRect();
    c.brush().setColor(rtl::clBtnFace);
    c.brush().setStyle(bsSolid);
    c.fillRect(r);
    Rect face = r;
    if (down_) frame3D(c, face, rtl::clBtnShadow, rtl::clBtnHighlight, 1);
    else frame3D(c, face, rtl::clBtnHighlight, rtl::clBtnShadow, 1);
    // The symbol moves one pixel right and down while the button is held, matching the reversed
    // frame colours.
    const int shift = down_ ? 1 : 0;
    const int cx = (r.left + r.right) / 2 + shift;
    const int cy = (r.top + r.bottom) / 2 + shift;
    const Color ink = editor_->enabled() ? rtl::clBtnText : rtl::clGrayText;
    c.brush().setColor(ink);
    c.pen().setColor(ink);
    if (editor_->editStyle() == esPickList) {
      c.polygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}});
    } else {
      for (int dx : {-4, 0, 4}) c.fillRect(Rect(cx + dx - 1, cy + 1, cx + dx + 1, cy + 3));
    }
  }
  void mouseDown(MouseButton b, ShiftState s, int x, int y) override {
    CustomControl::mouseDown(b, s, x, y);
    if (b != mbLeft) return;
    // Set before buttonPressed, so buttonDown() already answers true in whatever that call runs.
    down_ = true;
    invalidate();
    editor_->buttonPressed();
  }
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override {
    CustomControl::mouseUp(b, s, x, y);
    if (!down_) return;
    down_ = false;
    invalidate();
  }

private:
  InplaceEditList* editor_;
  bool down_ = false;
};

InplaceEditList::InplaceEditList(rtl::Component* owner) : InplaceEdit(owner) {}
InplaceEditList::~InplaceEditList() = default;

void InplaceEditList::setEditStyle(EditStyle s) {
  if (s == editStyle_) return;
  editStyle_ = s;
  placeButton();
}

void InplaceEditList::setButtonWidth(int w) {
  w = std::max(0, w);
  if (w == buttonWidth_) return;
  buttonWidth_ = w;
  placeButton();
}

bool InplaceEditList::buttonDown() const { return button_ && button_->down(); }

// A button made for an earlier cell stays around hidden, so the style decides whether it counts as
// present.
Control* InplaceEditList::button() const { return editStyle_ == esSimple ? nullptr : button_; }

void InplaceEditList::boundsChanged() {
  InplaceEdit::boundsChanged();
  placeButton();
}

// Makes the button on first need, fits it to the right edge, and reserves the same width so that
// text does not run under it. An editor 100 wide with a button of 16 puts it at 84; an editor
// narrower than the button is covered entirely.
void InplaceEditList::placeButton() {
  if (editStyle_ == esSimple) {
    if (button_) button_->hide();
    setRightTextMargin(0);
    return;
  }
  if (!button_) {
    button_ = new InplaceEditButton(this);
    button_->setParent(this);
  }
  const int w = std::min(buttonWidth_, std::max(0, clientWidth()));
  button_->setBounds(clientWidth() - w, 0, w, clientHeight());
  button_->show();
  button_->invalidate();
  setRightTextMargin(w);
}

void InplaceEditList::buttonPressed() {
  if (editStyle_ == esPickList) listVisible_ ? closeUp(false) : dropDown();
  else if (editStyle_ == esEllipsis) doEditButtonClick();
}

void InplaceEditList::dropDown() {
  if (editStyle_ != esPickList || listVisible_ || !grid_) return;
  if (!list_) {
    list_ = new ListBox(this);
    list_->onClick = [this](rtl::Component*) { closeUp(true); };
  }
  list_->items().assign(&pickList_);
  // Shows no more rows than there are items, and at least one: with 8 rows allowed, 3 items give 3
  // rows, 20 give 8 and none gives 1.
  int rows = std::min(std::max(1, dropDownRows_), std::max(1, pickList_.count()));
  // The list is a child of the grid, not of the editor, which is only as big as the cell and would
  // cut it off. The editor's left and top are grid coordinates as well, so they can be used
  // directly.
  list_->setParent(grid_);
  list_->setBounds(left(), top() + height(), std::max(width(), 60), rows * list_->itemHeight() + 4);
  list_->setItemIndex(pickList_.indexOf(text()));
  list_->show();
  list_->bringToFront();
  // Set last: until then closeUp, which a click in the list runs, returns at once.
  listVisible_ = true;
}

int InplaceEditList::listItemIndex() const { return listVisible_ && list_ ? list_->itemIndex() : -1; }

void InplaceEditList::closeUp(bool accept) {
  if (!listVisible_) return;
  // Cleared first, so if setting the text or hiding the list leads back here, the second call does
  // nothing.
  listVisible_ = false;
  if (accept && list_ && list_->itemIndex() >= 0) {
    setText(list_->items()[list_->itemIndex()]);
    // The choice is only in the editor so far; it reaches the cell when the grid next runs
    // updateText.
    setModified(true);
  }
  if (list_) list_->hide();
}

void InplaceEditList::doEditButtonClick() {
  auto h = onEditButtonClick;
  h(this);
  if (grid_) grid_->editButtonClick();
}

void InplaceEditList::keyDown(int& key, ShiftState shift) {
  // While the list is open, Enter accepts, Esc cancels, and Up and Down move within the list,
  // stopping at its ends. Other keys go on to the handling below.
  if (listVisible_) {
    if (key == VK_RETURN || key == VK_ESCAPE) {
      closeUp(key == VK_RETURN);
      key = 0;
      return;
    }
    if ((key == VK_UP || key == VK_DOWN) && list_) {
      int i = list_->itemIndex() + (key == VK_DOWN ? 1 : -1);
      if (i >= 0 && i < list_->count()) list_->setItemIndex(i);
      key = 0;
      return;
    }
  }
  // Has to come before the inherited handling, which would take Down as a move to the next row.
  // With the list open Down is already used above, so Alt+Down only opens it, while F4 also closes
  // it.
  if (editStyle_ == esPickList && (key == VK_F4 || ((shift & ssAlt) && key == VK_DOWN))) {
    listVisible_ ? closeUp(false) : dropDown();
    key = 0;
    return;
  }
  if (editStyle_ == esEllipsis && key == VK_RETURN && (shift & ssCtrl)) {
    doEditButtonClick();
    key = 0;
    return;
  }
  InplaceEdit::keyDown(key, shift);
}

void InplaceEditList::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft && editStyle_ != esSimple && x >= width() - buttonWidth_) {
    buttonPressed();
    return;
  }
  InplaceEdit::mouseDown(b, s, x, y);
}

// ---- DrawGrid and StringGrid ---------------------------------------------------------------------

DrawGrid::DrawGrid(rtl::Component* owner) : CustomGrid(owner) {}

void DrawGrid::drawCell(int c, int r, const Rect& rc, GridDrawState st) {
  if (defaultDrawing_) CustomGrid::drawCell(c, r, rc, st);
  // Runs after the default drawing, so a handler paints over it. With defaultDrawing_ off the
  // handler is the only one to draw the cell's content.
  auto h = onDrawCell;
  h(this, c, r, rc, st);
}

StringGrid::StringGrid(rtl::Component* owner) : DrawGrid(owner) {}

std::string StringGrid::cells(int c, int r) const {
  auto it = cells_.find({c, r});
  return it == cells_.end() ? std::string() : it->second;
}

void StringGrid::setCells(int c, int r, const std::string& text) {
  // Empty text removes the entry, so the map holds only cells with content; cells() reads a
  // missing entry as an empty string.
  if (text.empty()) cells_.erase({c, r});
  else cells_[{c, r}] = text;
  // The open editor of the cell shows what the cell holds now: a text put into the cell replaces what was being
  // typed there, and nothing writes the typed text back over it later.
  if (editor_ && editor_->visible() && c == col_ && r == row_ && editor_->text() != text) {
    // The baseline changes along with the text, so updateText finds no difference and does not
    // write the cell a second time.
    editorStartText_ = text;
    editor_->setText(text);
    editor_->setModified(false);
  }
  invalidateCell(c, r);
}

std::string StringGrid::getEditText(int c, int r) { return cells(c, r); }
void StringGrid::setEditText(int c, int r, const std::string& value) { setCells(c, r, value); }

void StringGrid::drawCell(int c, int r, const Rect& rc, GridDrawState st) {
  if (defaultDrawing_) {
    // Calls the base class past DrawGrid, which would raise onDrawCell before the text is drawn;
    // the event comes once, at the end.
    CustomGrid::drawCell(c, r, rc, st);
    Canvas& cv = canvas();
    cv.brush().setStyle(bsClear);
    // Must match the highlight rule in CustomGrid::drawCell, or the text would get the highlight
    // colour on a plain background.
    const bool highlight = (st & gdSelected) && !(st & gdFixed) &&
                           (!(st & gdFocused) || (options_ & (goDrawFocusSelected | goRowSelect)));
    cv.font().setColor(highlight ? rtl::clHighlightText : font().color());
    drawCellText(rc, cells(c, r), taLeftJustify);
  }
  auto h = onDrawCell;
  h(this, c, r, rc, st);
}

InplaceEdit* StringGrid::createEditor() { return editorFactory ? editorFactory(*this) : CustomGrid::createEditor(); }

// The texts are keyed by column, so they are renumbered into a new map: moving column 1 to 3 sends
// texts from 1 to 3, 2 to 1 and 3 to 2. The inherited call comes last, so an onColumnMoved handler
// reads cells already in their new places.
void StringGrid::columnMoved(int from, int to) {
  std::map<std::pair<int, int>, std::string> moved;
  for (auto& [k, v] : cells_) {
    int c = k.first;
    if (c == from) c = to;
    else if (from < c && c <= to) c -= 1;
    else if (to <= c && c < from) c += 1;
    moved[{c, k.second}] = v;
  }
  cells_ = std::move(moved);
  DrawGrid::columnMoved(from, to);
}

}  // namespace pf::ui
