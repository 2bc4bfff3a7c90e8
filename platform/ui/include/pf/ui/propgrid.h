#pragma once
// A two-column property grid: a caption and a value per row. Rows have one of four styles: a check box that
// toggles when the mouse goes down on it (at the left end of the value cell), a drop-down list and an integer,
// both edited in place, and a text with a small button area at the left end of the value cell that the grid
// neither edits nor reports as changed (its owner opens its own editor from the mouse-up event).
//
// Setting a row's value from code never calls its change handler; a change made in place always does.

#include <pf/rtl/value.h>
#include <pf/ui/control.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

class PropertyGrid;

enum InspectorItemStyle { iiBoolean, iiSelection, iiInteger, iiButton };

class InspectorItem {
public:
  const std::string& caption() const { return caption_; }
  InspectorItemStyle style() const { return style_; }
  const rtl::Value& value() const { return value_; }
  // The value as the grid shows it ("" for null, "True"/"False" for Booleans).
  std::string text() const;
  // Shows a new value without calling onChange.
  void setValue(const rtl::Value& v);
  int index() const { return index_; }
  PropertyGrid* grid() const { return grid_; }

  // The object the row describes (the owner's choice; the grid does not use it).
  rtl::Component* data = nullptr;
  // The user changed the value in place.
  std::function<void(InspectorItem&)> onChange;
  // Drop-down rows: the entries, the entry the value stands for (-1: none) and the choice of entry i. Without
  // onSetItemIndex a choice takes the entry's text as the value.
  std::function<void(InspectorItem&, std::vector<std::string>& items)> onGetItems;
  std::function<int(InspectorItem&)> onGetItemIndex;
  std::function<void(InspectorItem&, int i)> onSetItemIndex;

private:
  friend class PropertyGrid;
  PropertyGrid* grid_ = nullptr;
  std::string caption_;
  InspectorItemStyle style_ = iiButton;
  rtl::Value value_;
  int index_ = 0;
};

class PropertyGrid : public WinControl {
public:
  explicit PropertyGrid(rtl::Component* owner);
  ~PropertyGrid() override;
  std::string className() const override { return "TPropertyGrid"; }

  // Rows.
  void clear();
  InspectorItem& add(const std::string& caption, InspectorItemStyle style, const rtl::Value& value,
                     std::function<void(InspectorItem&)> onChange = {});
  int itemCount() const { return static_cast<int>(items_.size()); }
  InspectorItem& item(int i) { return *items_.at(static_cast<size_t>(i)); }

  // Grid rows count the header as row 0 while it is shown, so the item of grid row r is r - 1 then.
  bool headerVisible() const { return headerVisible_; }
  void setHeaderVisible(bool v);
  int rowCount() const { return itemCount() + (headerVisible_ ? 1 : 0); }
  // The current grid row, -1 when there is none.
  int row() const { return row_; }
  void setRow(int r);
  // The rectangle of a cell (column 0 captions, 1 values) in client coordinates.
  Rect cellRect(int col, int row) const;
  // The grid row at a client point, -1 outside the rows.
  int rowAt(int y) const;

  int defaultColWidth() const { return colWidth_; }
  void setDefaultColWidth(int w);
  int defaultRowHeight() const { return rowHeight_; }
  void setDefaultRowHeight(int h);
  bool gridLines() const { return gridLines_; }
  void setGridLines(bool v);
  std::vector<std::string> headerCaptions = {"Property", "Value"};

  // Width of the check box and button areas at the left end of a value cell.
  static constexpr int kHotZone = 15;

  // The in-place editor (an edit for integer rows, a list for drop-down rows), null when none is open.
  WinControl* inplaceEditor() const { return editor_; }
  // Opens the in-place editor on the current row (integer and drop-down rows only).
  void editCurrent();
  // Closes the in-place editor, applying its value (commit) or dropping it.
  void endEdit(bool commit);

  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;

protected:
  void wndProc(Message& m) override;

private:
  struct Impl;
  friend class InspectorItem;
  friend struct PropertyGridAccess;
  void refreshItem(int i);
  void rebuild();
  void toggle(InspectorItem& it);
  void editorKey(int& key);
  std::unique_ptr<Impl> impl_;
  std::vector<std::unique_ptr<InspectorItem>> items_;
  bool headerVisible_ = true, gridLines_ = true;
  int row_ = -1;
  int colWidth_ = 150, rowHeight_ = 18;
  WinControl* editor_ = nullptr;
  int editorItem_ = -1;
  bool closingEditor_ = false;
};

}  // namespace pf::ui
