#pragma once
// The data grid: a grid over a data source. With the indicator on, raw column 0 is the indicator (11 pixels)
// and data column c is raw column c + 1; with titles on, raw row 0 holds the titles and the data rows are the
// slots of the data link's record window (nothing is kept per record). Each data row is painted with the
// link's active record moved to its slot, so the dataset's cursor never moves while painting.

#include <pf/db/datasource.h>
#include <pf/ui/grids.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf::ui {

using DBGridOptions = unsigned;
enum DBGridOption : unsigned {
  dgEditing = 0x1, dgAlwaysShowEditor = 0x2, dgTitles = 0x4, dgIndicator = 0x8, dgColumnResize = 0x10,
  dgColLines = 0x20, dgRowLines = 0x40, dgTabs = 0x80, dgRowSelect = 0x100, dgAlwaysShowSelection = 0x200,
  dgConfirmDelete = 0x400, dgCancelOnExit = 0x800, dgMultiSelect = 0x1000, dgTitleClick = 0x2000,
  dgTitleHotTrack = 0x4000,
};
constexpr DBGridOptions kDefaultDBGridOptions = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                                                dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit |
                                                dgTitleClick | dgTitleHotTrack;

constexpr int kIndicatorWidth = 11;

enum ColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

class Column;
class CustomDBGrid;
class DBGridColumns;

class ColumnTitle {
public:
  explicit ColumnTitle(Column& column);
  Column& column() const { return column_; }
  // The caption: the assigned one, else the field's display label, else the field name.
  std::string caption() const;
  void setCaption(const std::string& s);
  bool captionAssigned() const { return captionAssigned_; }
  Color color() const;
  void setColor(Color c);
  Font& font();
  const Font& font() const;
  void setFont(const Font& f);
  Alignment alignment() const { return alignment_; }
  void setAlignment(Alignment a);
  void restoreDefaults();

private:
  Column& column_;
  std::string caption_;
  bool captionAssigned_ = false;
  Color color_ = rtl::clNone;  // clNone: the grid's fixed colour
  std::unique_ptr<Font> font_; // null: the grid's title font
  Alignment alignment_ = taLeftJustify;
};

class Column {
public:
  explicit Column(DBGridColumns& owner);
  virtual ~Column();
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  virtual std::string className() const { return "TColumn"; }

  DBGridColumns& collection() const { return owner_; }
  CustomDBGrid* grid() const;
  int index() const;
  void setIndex(int i);

  const std::string& fieldName() const { return fieldName_; }
  void setFieldName(const std::string& name);
  // The bound field of the grid's dataset (null when inactive or missing).
  db::Field* field() const;
  int width() const;
  void setWidth(int w);
  // Keeps a width without a new layout (the grid took it from the user's sizing).
  void storeWidth(int w) { width_ = w; }
  bool visible() const { return visible_; }
  void setVisible(bool v);
  bool showing() const { return visible_; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v) { readOnly_ = v; }
  Color color() const;
  void setColor(Color c);
  Font& font();
  const Font& font() const;
  void setFont(const Font& f);
  Alignment alignment() const;
  void setAlignment(Alignment a);
  rtl::StringList& pickList() { return pickList_; }
  const rtl::StringList& pickList() const { return pickList_; }
  int dropDownRows() const { return dropDownRows_; }
  void setDropDownRows(int n) { dropDownRows_ = n; }
  ColumnButtonStyle buttonStyle() const { return buttonStyle_; }
  void setButtonStyle(ColumnButtonStyle s) { buttonStyle_ = s; }
  bool expanded() const { return expanded_; }
  void setExpanded(bool v) { expanded_ = v; }
  ColumnTitle& title() { return title_; }
  const ColumnTitle& title() const { return title_; }
  std::intptr_t tag() const { return tag_; }
  void setTag(std::intptr_t t) { tag_ = t; }
  virtual void restoreDefaults();
  // The width a column of this field takes by default.
  int defaultWidth() const;

protected:
  void changed();

private:
  friend class DBGridColumns;
  DBGridColumns& owner_;
  std::string fieldName_;
  mutable rtl::WatchedRef<db::Field> field_;
  mutable bool fieldLooked_ = false;
  int width_ = -1;  // -1: the default width
  bool visible_ = true;
  bool readOnly_ = false;
  Color color_ = rtl::clNone;   // clNone: the grid's colour
  std::unique_ptr<Font> font_;  // null: the grid's font
  bool alignmentAssigned_ = false;
  Alignment alignment_ = taLeftJustify;
  rtl::StringList pickList_;
  int dropDownRows_ = 7;
  ColumnButtonStyle buttonStyle_ = cbsAuto;
  bool expanded_ = true;
  ColumnTitle title_;
  std::intptr_t tag_ = 0;

public:
  void clearFieldCache() const {
    field_ = nullptr;
    fieldLooked_ = false;
  }
};

enum DBGridColumnsState { csDefault, csCustomized };

// The grid's columns. Items are made by itemFactory (a grid may use its own column class).
class DBGridColumns {
public:
  using ItemFactory = std::function<std::unique_ptr<Column>(DBGridColumns&)>;
  DBGridColumns(CustomDBGrid& grid, ItemFactory factory = {});
  virtual ~DBGridColumns();
  CustomDBGrid& grid() const { return grid_; }
  int count() const { return static_cast<int>(items_.size()); }
  Column* items(int i) const;
  Column* operator[](int i) const { return items(i); }
  Column* add();
  void clear();
  void remove(Column* c);
  void move(int from, int to);
  int indexOf(const Column* c) const;
  void beginUpdate() { ++updateCount_; }
  void endUpdate();
  int updateCount() const { return updateCount_; }
  // csDefault: the columns follow the dataset's fields; csCustomized: they were made by hand.
  DBGridColumnsState state() const { return state_; }
  void setState(DBGridColumnsState s);
  // Rebuilds default columns from the dataset's visible fields.
  void rebuildColumns();
  // Takes every column out of the collection, which keeps its state; the caller owns them.
  std::vector<std::unique_ptr<Column>> release();
  // Puts c in place of the column at index, which goes; c must have been made for this collection.
  void replace(int index, std::unique_ptr<Column> c);
  // The whole collection changed (not inside an update): the grid lays itself out again.
  virtual void changed();

private:
  CustomDBGrid& grid_;
  ItemFactory factory_;
  std::vector<std::unique_ptr<Column>> items_;
  int updateCount_ = 0;
  DBGridColumnsState state_ = csDefault;
  bool building_ = false;
};

// The grid's link: its record window is as large as the rows shown.
class GridDataLink : public db::DataLink {
public:
  explicit GridDataLink(CustomDBGrid& grid);
  CustomDBGrid& grid() const { return grid_; }
  bool modified() const { return modified_; }
  void modify() { modified_ = true; }
  void reset();

protected:
  void activeChanged() override;
  void dataSetChanged() override;
  void dataSetScrolled(int distance) override;
  void editingChanged() override;
  void recordChanged(db::Field* field) override;
  void layoutChanged() override;
  void updateData() override;
  void focusControl(db::Field* field) override;

private:
  CustomDBGrid& grid_;
  bool modified_ = false;
  bool inUpdateData_ = false;
};

// Rows marked by the user (bookmarks of the grid's dataset).
class BookmarkList {
public:
  explicit BookmarkList(CustomDBGrid& grid) : grid_(grid) {}
  int count() const { return static_cast<int>(items_.size()); }
  const db::Bookmark& items(int i) const { return items_.at(static_cast<size_t>(i)); }
  // Whether the row the dataset reads is marked; setting it marks or unmarks it.
  bool currentRowSelected() const;
  void setCurrentRowSelected(bool v);
  bool find(const db::Bookmark& b) const;
  void clear();

private:
  CustomDBGrid& grid_;
  std::vector<db::Bookmark> items_;
};

using DrawColumnCellEvent = rtl::Event<rtl::Component*, const Rect&, int, Column*, GridDrawState>;
using DrawDataCellEvent = rtl::Event<rtl::Component*, const Rect&, db::Field*, GridDrawState>;
using DBGridColumnEvent = rtl::Event<rtl::Component*, Column*>;

class CustomDBGrid : public CustomGrid {
public:
  explicit CustomDBGrid(rtl::Component* owner);
  ~CustomDBGrid() override;
  std::string className() const override { return "TCustomDBGrid"; }

  db::DataSource* dataSource() const;
  void setDataSource(db::DataSource* ds);
  GridDataLink& dataLink();
  DBGridColumns& columns();
  DBGridOptions dbOptions() const { return dbOptions_; }
  virtual void setDBOptions(DBGridOptions o);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool v) { readOnly_ = v; }
  Font& titleFont() { return titleFont_; }
  // Current data column (0-based) and its field.
  int selectedIndex() const { return col() - indicatorOffset(); }
  void setSelectedIndex(int i);
  db::Field* selectedField() const;
  BookmarkList& selectedRows() { return selectedRows_; }

  // Raw <-> data coordinates.
  int indicatorOffset() const { return (dbOptions_ & dgIndicator) ? 1 : 0; }
  int titleOffset() const { return (dbOptions_ & dgTitles) ? 1 : 0; }
  int rawToDataCol(int raw) const { return raw - indicatorOffset(); }
  int dataToRawCol(int c) const { return c + indicatorOffset(); }

  // Draws a data cell the default way (fill, field text) into the current canvas.
  void defaultDrawColumnCell(const Rect& r, int dataCol, Column* column, GridDrawState state);
  void defaultDrawDataCell(const Rect& r, db::Field* field, GridDrawState state);

  DrawColumnCellEvent onDrawColumnCell;
  DrawDataCellEvent onDrawDataCell;
  DBGridColumnEvent onTitleClick, onCellClick;
  NotifyEvent onColEnter, onColExit, onEditButtonClick;

  void keyDown(int& key, ShiftState shift) override;
  void mouseDown(MouseButton b, ShiftState s, int x, int y) override;
  void mouseUp(MouseButton b, ShiftState s, int x, int y) override;

  std::string getEditText(int c, int r) override;
  void setEditText(int c, int r, const std::string& value) override;
  bool canEditModify() override;
  void editButtonClick() override;

  // Called by the link.
  virtual void linkActive(bool active);
  virtual void dataChanged();
  virtual void scroll(int distance);
  virtual void editingChanged();
  virtual void recordChanged(db::Field* field);
  virtual void updateData();
  void layoutChanged() override;
  // Gives the field the text of its edited cell, as the data-aware edit gives its text (storeEnteredText).
  virtual void storeEditText(db::Field& field, const std::string& text);

protected:
  void internalLayout() override;
  friend class DBGridColumns;
  friend class GridDataLink;
  virtual std::unique_ptr<DBGridColumns> createColumns();
  virtual std::unique_ptr<GridDataLink> createDataLink();

  void paint() override;
  void drawCell(int c, int r, const Rect& rect, GridDrawState state) override;
  virtual void drawTitleCell(int dataCol, const Rect& rect, GridDrawState state);
  virtual void drawIndicatorCell(int slot, const Rect& rect);
  virtual void drawColumnCell(const Rect& r, int dataCol, Column* column, GridDrawState state);
  virtual void drawDataCell(const Rect& r, db::Field* field, GridDrawState state);
  // The cell is painted highlighted (the current cell or row, or a marked row).
  virtual bool highlightCell(int dataCol, int dataRow, GridDrawState state);
  virtual void titleClick(Column* column);
  virtual void cellClick(Column* column);
  virtual void colEnter();
  virtual void colExit();
  virtual void setColumnAttributes();
  // Row count and the link's window follow the client height.
  void updateRowCount();
  void updateActive();
  // The dataset's current record; empty when there is none.
  db::Bookmark currentRecord() const;
  void updateScrollBars() override;
  void scrollMessage(int bar, int code, int pos) override;
  void moveCurrent(int c, int r, bool moveAnchor, bool show) override;
  bool canEditShow() override;
  EditStyle getEditStyle(int c, int r) override;
  int getEditLimit() override;
  InplaceEdit* createEditor() override;
  void colWidthsChanged() override;
  void columnMoved(int from, int to) override;
  bool beginColumnDrag(int& origin, int& destination, Point mousePt) override;
  bool checkColumnDrag(int& origin, int& destination, Point mousePt) override;
  void resize() override;
  // Which data rows have records (the window's rows).
  int dataRowCount() const;

  DBGridOptions dbOptions_ = kDefaultDBGridOptions;
  bool readOnly_ = false;
  Font titleFont_;
  std::unique_ptr<DBGridColumns> columns_;
  std::unique_ptr<GridDataLink> dataLink_;
  BookmarkList selectedRows_;
  std::string editText_;
  bool editTextPending_ = false;
  bool updatingLayout_ = false;
  int titleClickCol_ = -1;
  // The record the owner last heard of as the one under the cursor.
  db::Bookmark selectedRecord_;

private:
  void applyGridOptions();
};

// The published data grid.
class DBGrid : public CustomDBGrid {
public:
  explicit DBGrid(rtl::Component* owner) : CustomDBGrid(owner) {}
  std::string className() const override { return "TDBGrid"; }
};

}  // namespace pf::ui
