/*
 * Shows a dataset's records as rows of cells and lets them be edited in place, holding no more
 * records than the data link buffers for the window. Dataset events come in through GridDataLink
 * and are passed to CustomDBGrid; keys, clicks and the vertical scroll bar go the other way and
 * move the dataset, after which the cursor row follows the link's active record. A column answers
 * with its own settings where they were assigned, and otherwise falls back on its field or the
 * grid. Typed text waits in editText_ until the link's update writes it to the selected field.
 * Column changes end in layoutChanged, held back while an update count or a rebuild is open.
 */
#include <pf/ui/dbgrids.h>

#include <pf/db/dataset.h>
#include <pf/db/field.h>
#include <pf/ui/dbctrls.h>
#include <pf/ui/dialogs.h>
#include <pf/ui/imaging.h>
#include <pf/ui/input_delivery.h>

#include <algorithm>
#include <optional>

namespace pf::ui {

namespace {

// Text sizes of a font without a control to paint on.
Canvas& measuringCanvas(const Font& f) {
  // One bitmap serves all callers, so a second call changes the font under a canvas got from the
  // first; finish measuring before asking again.
  static Bitmap bmp(4, 4);
  Canvas& c = bmp.canvas();
  c.font().assign(f);
  return c;
}

Alignment toUi(db::Alignment a) {
  switch (a) {
    case db::Alignment::taRightJustify: return taRightJustify;
    case db::Alignment::taCenter: return taCenter;
    default: return taLeftJustify;
  }
}

}  // namespace

// ---- ColumnTitle ---------------------------------------------------------------------------------

ColumnTitle::ColumnTitle(Column& column) : column_(column) {}

// The flag decides, not the text, so a caption assigned as empty stays empty instead of turning
// into the field's label.
std::string ColumnTitle::caption() const {
  if (captionAssigned_) return caption_;
  if (db::Field* f = column_.field()) return f->displayLabel();
  return column_.fieldName();
}
void ColumnTitle::setCaption(const std::string& s) {
  caption_ = s;
  captionAssigned_ = true;
  if (CustomDBGrid* g = column_.grid()) g->invalidate();
}
// clNone stands for "not assigned"; the colour then follows the grid's fixed cells, also when that
// changes later.
Color ColumnTitle::color() const {
  if (color_ != rtl::clNone) return color_;
  CustomDBGrid* g = column_.grid();
  return g ? g->fixedColor() : rtl::clBtnFace;
}
void ColumnTitle::setColor(Color c) {
  color_ = c;
  if (CustomDBGrid* g = column_.grid()) g->invalidate();
}
// The first call makes the title's own copy of the grid's title font; from then on changes to the
// grid's font no longer reach it. The const overload reads without making a copy.
Font& ColumnTitle::font() {
  if (!font_) {
    font_ = std::make_unique<Font>();
    if (CustomDBGrid* g = column_.grid()) font_->assign(g->titleFont());
  }
  return *font_;
}
const Font& ColumnTitle::font() const {
  if (font_) return *font_;
  static Font fallback;
  CustomDBGrid* g = column_.grid();
  return g ? g->titleFont() : fallback;
}
void ColumnTitle::setFont(const Font& f) { font().assign(f); }
void ColumnTitle::setAlignment(Alignment a) {
  alignment_ = a;
  if (CustomDBGrid* g = column_.grid()) g->invalidate();
}
// Neither lays out nor repaints; Column::restoreDefaults calls changed() after it for both.
void ColumnTitle::restoreDefaults() {
  captionAssigned_ = false;
  caption_.clear();
  color_ = rtl::clNone;
  font_.reset();
  alignment_ = taLeftJustify;
}

// ---- Column --------------------------------------------------------------------------------------

Column::Column(DBGridColumns& owner) : owner_(owner), title_(*this) {}
Column::~Column() = default;

CustomDBGrid* Column::grid() const { return &owner_.grid(); }
int Column::index() const { return owner_.indexOf(this); }
void Column::setIndex(int i) { owner_.move(index(), i); }

// The cached field belongs to the old name, so it is dropped before changed() can lead to widths
// being measured from it.
void Column::setFieldName(const std::string& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  clearFieldCache();
  changed();
}

// A field that was found is kept until the cache is cleared or the field is freed. A miss is not
// remembered: with a null field_ each call searches again, so a column can pick up its field once
// the link is active.
db::Field* Column::field() const {
  // A field freed since (its dataset closed or rebuilt its fields) empties the watch: look again.
  if (!fieldLooked_ || !field_) {
    fieldLooked_ = true;
    field_ = nullptr;
    CustomDBGrid& g = owner_.grid();
    db::DataSet* ds = g.dataLink().dataSet();
    if (ds && g.dataLink().active() && !fieldName_.empty()) field_ = ds->findField(fieldName_);
  }
  return field_;
}

// The width is the field's display width in zeros plus 4, widened to fit the title and capped at
// 300; a column without a field gets 64. With a display width of 10 and a 7 pixel zero that is 74;
// a 90 pixel caption raises it to 94.
int Column::defaultWidth() const {
  db::Field* f = field();
  if (!f) return 64;
  const Font& fnt = font();
  Canvas& c = measuringCanvas(fnt);
  int w = f->displayWidth() * c.textWidth("0") + 4;
  // This is the same canvas as c with another font, so the data width has to be worked out before
  // this line.
  Canvas& tc = measuringCanvas(title_.font());
  w = std::max(w, tc.textWidth(title_.caption()) + 4);
  return std::min(w, 300);
}

// A negative width_ means automatic, worked out anew on each call; 0 counts as an assigned width.
int Column::width() const { return width_ >= 0 ? width_ : defaultWidth(); }
// Compared with the stored value, not with width(): assigning the number that the automatic width
// happens to give still fixes the column at it.
void Column::setWidth(int w) {
  if (w == width_) return;
  width_ = w;
  changed();
}
void Column::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  changed();
}
Color Column::color() const { return color_ != rtl::clNone ? color_ : owner_.grid().color(); }
void Column::setColor(Color c) {
  color_ = c;
  owner_.grid().invalidate();
}
// The first call copies the grid's font into the column and so cuts it off from later changes of
// the grid's font.
Font& Column::font() {
  if (!font_) {
    font_ = std::make_unique<Font>();
    font_->assign(owner_.grid().font());
  }
  return *font_;
}
const Font& Column::font() const { return font_ ? *font_ : owner_.grid().font(); }
void Column::setFont(const Font& f) { font().assign(f); }
// Left is a valid choice as well as the fallback, so a separate flag tells an assigned alignment
// from one taken from the field.
Alignment Column::alignment() const {
  if (alignmentAssigned_) return alignment_;
  db::Field* f = field();
  return f ? toUi(f->alignment()) : taLeftJustify;
}
void Column::setAlignment(Alignment a) {
  alignment_ = a;
  alignmentAssigned_ = true;
  owner_.grid().invalidate();
}
// The field name and the visibility are kept, so the column goes on showing the same data.
void Column::restoreDefaults() {
  width_ = -1;
  color_ = rtl::clNone;
  font_.reset();
  alignmentAssigned_ = false;
  readOnly_ = false;
  pickList_.clear();
  buttonStyle_ = cbsAuto;
  title_.restoreDefaults();
  changed();
}
void Column::changed() { owner_.changed(); }

// ---- DBGridColumns -------------------------------------------------------------------------------

DBGridColumns::DBGridColumns(CustomDBGrid& grid, ItemFactory factory) : grid_(grid), factory_(std::move(factory)) {}
// With building_ set, changed() returns at once, so nothing that happens while the columns are
// freed can lay out a grid that is itself going away.
DBGridColumns::~DBGridColumns() {
  building_ = true;
  items_.clear();
}

// An index out of range gives null, which lets callers pass a selected or clicked column unchecked
// and test the result.
Column* DBGridColumns::items(int i) const {
  return i >= 0 && i < count() ? items_[static_cast<size_t>(i)].get() : nullptr;
}

// A column added outside a rebuild makes the list customized, and linkActive then no longer
// replaces the columns when the dataset opens or closes.
Column* DBGridColumns::add() {
  items_.push_back(factory_ ? factory_(*this) : std::make_unique<Column>(*this));
  if (!building_) state_ = csCustomized;
  changed();
  return items_.back().get();
}

void DBGridColumns::clear() {
  items_.clear();
  changed();
}

// The caller becomes the owner, but each column still refers to this list through owner_, so a
// released column must not be used after the list is gone. replace() takes such a column back.
std::vector<std::unique_ptr<Column>> DBGridColumns::release() {
  std::vector<std::unique_ptr<Column>> out = std::move(items_);
  items_.clear();
  changed();
  return out;
}

// A column made for another list is refused, because its owner_ reference cannot be changed. The
// argument is taken by value, so a refused column is freed, as is the one that is replaced.
void DBGridColumns::replace(int index, std::unique_ptr<Column> c) {
  if (index < 0 || index >= count() || !c || &c->owner_ != this) return;
  items_[static_cast<size_t>(index)] = std::move(c);
  changed();
}

// Erasing frees the column, so c dangles after a successful call.
void DBGridColumns::remove(Column* c) {
  int i = indexOf(c);
  if (i < 0) return;
  items_.erase(items_.begin() + i);
  changed();
}

// The target is the index in the finished list, since the item is taken out before it is put back.
// Moving 0 to 2 in A B C D leaves B C D and then gives B C A D.
void DBGridColumns::move(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= count() || to >= count()) return;
  auto item = std::move(items_[static_cast<size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(item));
  changed();
}

int DBGridColumns::indexOf(const Column* c) const {
  for (int i = 0; i < count(); ++i)
    if (items_[static_cast<size_t>(i)].get() == c) return i;
  return -1;
}

// Only the outermost endUpdate lays out, and it does so whether or not anything changed; a surplus
// call is ignored.
void DBGridColumns::endUpdate() {
  if (updateCount_ > 0 && --updateCount_ == 0) changed();
}

// Going back to csDefault throws away the present columns with all their settings, while
// csCustomized only keeps them from being rebuilt.
void DBGridColumns::setState(DBGridColumnsState s) {
  if (s == csDefault) rebuildColumns();
  else state_ = csCustomized;
}

// Makes one column for each visible field, in the dataset's order; without an active dataset the
// list ends up empty. building_ holds back the layout until the list is complete, so it must be
// false again before the closing changed().
void DBGridColumns::rebuildColumns() {
  building_ = true;
  items_.clear();
  if (db::DataSet* ds = grid_.dataLink().dataSet(); ds && grid_.dataLink().active()) {
    for (db::Field* f : ds->fieldList()) {
      if (!f->visible()) continue;
      items_.push_back(factory_ ? factory_(*this) : std::make_unique<Column>(*this));
      items_.back()->fieldName_ = f->fieldName();
    }
  }
  state_ = csDefault;
  building_ = false;
  changed();
}

// A change held back here is not noted down; endUpdate and rebuildColumns call this again when
// they finish.
void DBGridColumns::changed() {
  if (updateCount_ > 0 || building_) return;
  grid_.layoutChanged();
}

// ---- GridDataLink --------------------------------------------------------------------------------

GridDataLink::GridDataLink(CustomDBGrid& grid) : grid_(grid) {}

// A null field counts as any field in CustomDBGrid::recordChanged, so an open editor shows its
// field again whichever column it stands in.
void GridDataLink::reset() {
  if (modified_) recordChanged(nullptr);
  modified_ = false;
}
void GridDataLink::activeChanged() { grid_.linkActive(active()); }
void GridDataLink::dataSetChanged() {
  grid_.dataChanged();
  modified_ = false;
}
void GridDataLink::dataSetScrolled(int distance) { grid_.scroll(distance); }
void GridDataLink::editingChanged() { grid_.editingChanged(); }
void GridDataLink::recordChanged(db::Field* field) {
  grid_.recordChanged(field);
  modified_ = false;
}
void GridDataLink::layoutChanged() {
  grid_.layoutChanged();
  db::DataLink::layoutChanged();
}
// The flag stops re-entry, since the grid's setEditText asks the link for updateRecord itself. If
// the store throws, the flag is put back so that later updates still run, and modified_ stays set.
void GridDataLink::updateData() {
  if (inUpdateData_) return;
  inUpdateData_ = true;
  try {
    // The open editor's latest text is the cell's edit, also when the record is stored from outside the grid.
    grid_.updateText();
    if (modified_) grid_.updateData();
    modified_ = false;
  } catch (...) {
    inUpdateData_ = false;
    throw;
  }
  inUpdateData_ = false;
}
// The first column that shows the field is chosen; a field without a column leaves selection and
// focus alone.
void GridDataLink::focusControl(db::Field* field) {
  if (!field) return;
  DBGridColumns& cols = grid_.columns();
  for (int i = 0; i < cols.count(); ++i) {
    if (cols[i]->field() == field) {
      grid_.setSelectedIndex(i);
      if (grid_.canFocus()) grid_.setFocus();
      return;
    }
  }
}

// ---- BookmarkList --------------------------------------------------------------------------------

bool BookmarkList::currentRowSelected() const {
  // While painting, drawCell sets the link's active record to the row being drawn before
  // highlightCell asks this, so the question is about that row and not only the cursor's.
  db::DataSet* ds = grid_.dataLink().dataSet();
  if (!ds || !ds->active() || ds->isEmpty()) return false;
  return find(ds->getBookmark());
}

// A record is held once at most, because it is looked up before it is added; bookmarks stay in the
// order they were selected.
void BookmarkList::setCurrentRowSelected(bool v) {
  db::DataSet* ds = grid_.dataLink().dataSet();
  if (!ds || !ds->active() || ds->isEmpty()) return;
  db::Bookmark b = ds->getBookmark();
  auto it = std::find(items_.begin(), items_.end(), b);
  if (v && it == items_.end()) items_.push_back(b);
  else if (!v && it != items_.end()) items_.erase(it);
  grid_.invalidate();
}

bool BookmarkList::find(const db::Bookmark& b) const { return std::find(items_.begin(), items_.end(), b) != items_.end(); }

void BookmarkList::clear() {
  if (items_.empty()) return;
  items_.clear();
  grid_.invalidate();
}

// ---- CustomDBGrid --------------------------------------------------------------------------------

CustomDBGrid::CustomDBGrid(rtl::Component* owner) : CustomGrid(owner), selectedRows_(*this) {
  titleFont_.assign(font());
  // Until data arrives the grid is two by two: raw column 0 is the indicator and raw row 0 the
  // titles, so the cursor starts at the first data cell, 1,1.
  colCount_ = 2;
  rowCount_ = 2;
  colWidths_.assign(2, defaultColWidth_);
  colWidths_[0] = kIndicatorWidth;
  fixedCols_ = 1;
  fixedRows_ = 1;
  leftCol_ = col_ = 1;
  topRow_ = row_ = 1;
  Canvas& c = measuringCanvas(font());
  // The sample has a capital and a descender, so the row is high enough for both.
  defaultRowHeight_ = c.textHeight("Wg") + 3;
  applyGridOptions();
}

// Detaching the source can still report a change to the grid, and linkActive would then use the
// columns, so the link goes first and the columns last.
CustomDBGrid::~CustomDBGrid() {
  if (dataLink_) dataLink_->setDataSource(nullptr);
  dataLink_.reset();
  columns_.reset();
}

std::unique_ptr<DBGridColumns> CustomDBGrid::createColumns() { return std::make_unique<DBGridColumns>(*this); }
std::unique_ptr<GridDataLink> CustomDBGrid::createDataLink() { return std::make_unique<GridDataLink>(*this); }

// The link is made at first use, as the columns are below; code that reads dataLink_ or columns_
// directly must therefore allow for null.
GridDataLink& CustomDBGrid::dataLink() {
  if (!dataLink_) dataLink_ = createDataLink();
  return *dataLink_;
}

DBGridColumns& CustomDBGrid::columns() {
  if (!columns_) columns_ = createColumns();
  return *columns_;
}

db::DataSource* CustomDBGrid::dataSource() const { return dataLink_ ? dataLink_->dataSource() : nullptr; }
void CustomDBGrid::setDataSource(db::DataSource* ds) {
  if (ds == dataSource()) return;
  dataLink().setDataSource(ds);
  // Called directly so that default columns are cleared and the editor is hidden even if the link
  // had no change of activity to report.
  if (!dataLink().active()) linkActive(false);
}

// Flags the database options decide are cleared first and set again from dbOptions_; the others,
// such as goThumbTracking, pass through unchanged. One option can set two flags: dgColumnResize
// allows both sizing and moving.
void CustomDBGrid::applyGridOptions() {
  GridOptions o = options_ & ~(goEditing | goAlwaysShowEditor | goRowSelect | goVertLine | goFixedVertLine |
                               goHorzLine | goFixedHorzLine | goColSizing | goColMoving | goTabs | goRangeSelect);
  if (dbOptions_ & dgEditing) o |= goEditing;
  if (dbOptions_ & dgAlwaysShowEditor) o |= goAlwaysShowEditor;
  if (dbOptions_ & dgRowSelect) o |= goRowSelect;
  if (dbOptions_ & dgColLines) o |= goVertLine | goFixedVertLine;
  if (dbOptions_ & dgRowLines) o |= goHorzLine | goFixedHorzLine;
  if (dbOptions_ & dgColumnResize) o |= goColSizing | goColMoving;
  if (dbOptions_ & dgTabs) o |= goTabs;
  CustomGrid::setOptions(o);
}

void CustomDBGrid::setDBOptions(DBGridOptions o) {
  if (o == dbOptions_) return;
  const bool layout = ((o ^ dbOptions_) & (dgIndicator | dgTitles)) != 0;
  // Read before dbOptions_ changes, because the offset between raw and data columns depends on it.
  // Data column 2 is raw column 3 with the indicator and raw column 2 without it.
  const int sel = selectedIndex();
  dbOptions_ = o;
  applyGridOptions();
  if (layout) {
    // The same data column stays current whichever raw column it becomes.
    col_ = dataToRawCol(std::max(0, sel));
    leftCol_ = std::max(leftCol_, indicatorOffset());
    layoutChanged();
  }
  invalidate();
}

void CustomDBGrid::setSelectedIndex(int i) { moveCurrent(dataToRawCol(i), row_, true, true); }

db::Field* CustomDBGrid::selectedField() const {
  if (!columns_) return nullptr;
  Column* c = columns_->items(selectedIndex());
  return c ? c->field() : nullptr;
}

int CustomDBGrid::dataRowCount() const {
  return dataLink_ && dataLink_->active() ? dataLink_->recordCount() : 0;
}

// Fields are looked up afresh before the widths, which may be measured from them. With the
// indicator and three columns there are 4 raw columns and the cursor is kept within 1 to 3; with
// no columns one blank data column remains.
void CustomDBGrid::setColumnAttributes() {
  DBGridColumns& cols = columns();
  for (int i = 0; i < cols.count(); ++i) cols[i]->clearFieldCache();
  const int ind = indicatorOffset();
  const int n = std::max(1, cols.count());
  colCount_ = ind + n;
  colWidths_.assign(static_cast<size_t>(colCount_), defaultColWidth_);
  if (ind) colWidths_[0] = kIndicatorWidth;
  // A hidden column gets -1, which colWidthsChanged passes over, so hiding does not overwrite the
  // column's stored width.
  for (int i = 0; i < cols.count(); ++i) colWidths_[static_cast<size_t>(ind + i)] = cols[i]->visible() ? cols[i]->width() : -1;
  fixedCols_ = ind;
  fixedRows_ = titleOffset();
  col_ = std::clamp(col_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  // The base version is named on purpose: the override below carries widths from the grid back to
  // the columns, and these have just come from there.
  CustomGrid::colWidthsChanged();
}

// Fits the link's buffer to the window, then the row count to the records really there. With 200
// pixels, a title of 20, rows of 18 and lines of 1, (200 - 21) / 19 gives 9 buffered records; if
// only 4 exist, the grid has 5 rows. An inactive link leaves one blank row.
void CustomDBGrid::updateRowCount() {
  const int to = titleOffset();
  fixedRows_ = to;
  topRow_ = to;
  if (!dataLink_ || !dataLink_->active()) {
    rowCount_ = to + 1;
    row_ = to;
    return;
  }
  int titleH = 0;
  for (int i = 0; i < to; ++i) titleH += rowHeights(i) + gridLineWidth_;
  const int per = std::max(1, defaultRowHeight_ + gridLineWidth_);
  const int rows = std::max(1, (clientHeight() - titleH) / per);
  if (dataLink_->bufferCount() != rows) {
    // Changing the buffer can make the link report changed data; dataChanged returns while this
    // flag is set, which keeps it from coming back in here.
    updatingLayout_ = true;
    try {
      dataLink_->setBufferCount(rows);
    } catch (...) {
      updatingLayout_ = false;
      throw;
    }
    updatingLayout_ = false;
  }
  rowCount_ = to + std::max(1, dataLink_->recordCount());
  // The row is set without telling the owner. When updateActive runs next, it recognises a new
  // record by its bookmark, as the rows already agree.
  row_ = to + dataLink_->activeRecord();
}

// Both row and bookmark are compared. If the link scrolls by one with the cursor in the last of 9
// rows, the active record stays 8 and the row stays 9, and only the bookmark shows the change.
void CustomDBGrid::updateActive() {
  if (!dataLink_ || !dataLink_->active()) return;
  const int r = titleOffset() + dataLink_->activeRecord();
  // A record scrolled in under a cursor that keeps its screen row is a new cell under the cursor all the same.
  const db::Bookmark record = currentRecord();
  if (r != row_ || record != selectedRecord_) {
    // The cell under the cursor changed with the record: its owner hears of it as of a cell chosen in the grid. The
    // record has moved already, so the answer cannot keep the row.
    selectedRecord_ = record;
    selectCell(col_, r);
    row_ = r;
    anchor_ = {col_, r};
  }
  if (editor_ && editor_->visible()) {
    editor_->move(cellRect(col_, row_));
    editor_->updateContents();
  }
}

// An empty bookmark means "no record to name", also when the dataset fails to give one. A new
// insert thus differs from the record the cursor was on.
db::Bookmark CustomDBGrid::currentRecord() const {
  db::DataSet* ds = dataLink_ ? dataLink_->dataSet() : nullptr;
  // A record being inserted has no place in the store yet.
  if (!ds || !ds->active() || ds->isEmpty() || ds->state() == db::dsInsert) return {};
  try {
    return ds->getBookmark();
  } catch (...) {
    return {};
  }
}

void CustomDBGrid::layoutChanged() {
  if (acquireLayoutLock()) releaseLayoutLock();
}

// Rows are counted before the scroll bars are set, because the bars read the buffer count and
// first record that counting can change.
void CustomDBGrid::internalLayout() {
  setColumnAttributes();
  updateRowCount();
  updateScrollBars();
  invalidate();
}

// Only default columns follow the dataset; customized ones outlive its closing. Clearing leaves
// the state at csDefault, so the next opening builds them again.
void CustomDBGrid::linkActive(bool active) {
  DBGridColumns& cols = columns();
  if (cols.state() == csDefault) {
    if (active) cols.rebuildColumns();
    else {
      cols.beginUpdate();
      cols.clear();
      cols.endUpdate();
    }
  }
  if (!active) hideEditor();
  layoutChanged();
}

void CustomDBGrid::dataChanged() {
  if (updatingLayout_) return;
  // A dataset closed and opened again while its controls were disabled is told only as changed: its fields are
  // new objects, so the columns look theirs up again.
  DBGridColumns& cols = columns();
  for (int i = 0; i < cols.count(); ++i) cols[i]->clearFieldCache();
  updateRowCount();
  updateActive();
  updateScrollBars();
  invalidate();
}

// The distance is not needed, since updateActive reads the new position from the link.
void CustomDBGrid::scroll(int) {
  updateActive();
  updateScrollBars();
  // Every row is painted again: row colours follow screen rows, not records.
  invalidate();
}

void CustomDBGrid::editingChanged() {
  if (dbOptions_ & dgIndicator) invalidateCell(0, row_);
  // Text still waiting when the edit ends is dropped, so a later update cannot write it into
  // another record.
  if (!dataLink().editing()) editTextPending_ = false;
}

void CustomDBGrid::recordChanged(db::Field* field) {
  invalidateRow(row_);
  if (editor_ && editor_->visible()) {
    db::Field* sel = selectedField();
    if (!field || field == sel) {
      // The editor shows the field again: that is its text to compare what is typed next with.
      editor_->updateContents();
      editorStartText_ = editor_->text();
    }
  }
}

void CustomDBGrid::updateData() {
  if (!editTextPending_) return;
  // Cleared before the store, so that neither a nested call nor one after a refusal writes the
  // same text again.
  editTextPending_ = false;
  if (db::Field* f = selectedField()) storeEditText(*f, editText_);
}

void CustomDBGrid::storeEditText(db::Field& field, const std::string& text) { storeEnteredText(field, text); }

// The number of buffered records depends on the client height, so a new size may need more or
// fewer of them.
void CustomDBGrid::resize() {
  CustomGrid::resize();
  if (dataLink_ && dataLink_->active()) {
    updateRowCount();
    updateActive();
    updateScrollBars();
    invalidate();
  }
}

// ---- scrolling ---------------------------------------------------------------------------------

void CustomDBGrid::updateScrollBars() {
  // The base sets both bars for the grid's few rows; the vertical one is then set over in records.
  // With 100 records, 9 buffered and the first of them at 20, the range is 0 to 99, the page 9 and
  // the position 20.
  CustomGrid::updateScrollBars();
  if (!dataLink_ || !dataLink_->active() || !dataLink_->dataSet()) return;
  db::DataSet* ds = dataLink_->dataSet();
  ScrollInfo v;
  v.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.min = 0;
  v.max = std::max(0, ds->recordCount() - 1);
  v.page = static_cast<unsigned>(std::max(1, dataLink_->bufferCount()));
  v.pos = dataLink_->firstRecord();
  setScrollInfo(SB_VERT, v);
}

void CustomDBGrid::scrollMessage(int bar, int code, int pos) {
  if (bar != SB_VERT || !dataLink_ || !dataLink_->active() || !dataLink_->dataSet()) {
    CustomGrid::scrollMessage(bar, code, pos);
    return;
  }
  db::DataSet* ds = dataLink_->dataSet();
  // Typed text must reach the record it was typed in, so it is taken over before the dataset
  // moves.
  updateText();
  switch (code) {
    // The move goes to the edge of the window and one record past it, so that the view scrolls.
    // From slot 3, line up moves by -4; with 9 records buffered, line down moves by 6, five to the
    // last slot and one beyond.
    case SB_LINEUP: dataLink_->moveBy(-dataLink_->activeRecord() - 1); break;
    case SB_LINEDOWN: dataLink_->moveBy(dataLink_->recordCount() - dataLink_->activeRecord()); break;
    case SB_PAGEUP: dataLink_->moveBy(-std::max(1, visibleRowCount())); break;
    case SB_PAGEDOWN: dataLink_->moveBy(std::max(1, visibleRowCount())); break;
    case SB_TOP: ds->first(); break;
    case SB_BOTTOM: ds->last(); break;
    case SB_THUMBTRACK:
      // Without thumb tracking the dataset stays put during the drag and moves once at the final
      // position.
      if (!(options_ & goThumbTracking)) return;
      [[fallthrough]];
    // The bar counts from 0 and record numbers from 1.
    case SB_THUMBPOSITION: ds->setRecNo(pos + 1); break;
    default: return;
  }
}

// A change of row is turned into a move of the dataset, and only the column is left to the base
// grid. Title rows are not records and never move the dataset.
void CustomDBGrid::moveCurrent(int c, int r, bool moveAnchor, bool show) {
  if (dataLink_ && dataLink_->active() && r != row_ && r >= titleOffset()) {
    updateText();
    dataLink_->moveBy(r - row_);
    // The link's scroll has set row_ by now, and it may have stopped short at the end of the data,
    // so the row reached replaces the row asked for.
    r = row_;
  }
  c = std::clamp(c, fixedCols_, std::max(fixedCols_, colCount_ - 1));
  if (c != col_) {
    colExit();
    const int before = col_;
    CustomGrid::moveCurrent(c, r, moveAnchor, show);
    // The base may refuse the new column, so entering is reported only if the column really
    // changed; leaving has been reported already.
    if (col_ != before) colEnter();
    return;
  }
  CustomGrid::moveCurrent(c, r, moveAnchor, show);
}

void CustomDBGrid::keyDown(int& key, ShiftState shift) {
  WinControl::keyDown(key, shift);
  // The inherited handling saw the key first and may have taken it by setting it to 0.
  if (key == 0 || !inputGoesOn()) return;
  const bool ctrl = shift & ssCtrl;
  db::DataSet* ds = dataLink_ && dataLink_->active() ? dataLink_->dataSet() : nullptr;
  if (ds) {
    const int page = std::max(1, visibleRowCount());
    switch (key) {
      // These keys move the dataset, and row_ follows when the link reports the scroll. A key set
      // to 0 counts as used up.
      case VK_UP: updateText(); dataLink_->moveBy(-1); key = 0; return;
      case VK_DOWN: updateText(); dataLink_->moveBy(1); key = 0; return;
      case VK_PRIOR: updateText(); dataLink_->moveBy(-page); key = 0; return;
      case VK_NEXT: updateText(); dataLink_->moveBy(page); key = 0; return;
      case VK_HOME:
        if (ctrl) {
          updateText();
          ds->first();
          key = 0;
          return;
        }
        break;
      case VK_END:
        if (ctrl) {
          updateText();
          ds->last();
          key = 0;
          return;
        }
        break;
      case VK_ESCAPE:
        // Escape is used up only while a record is being edited or inserted; otherwise it goes on
        // to the base grid.
        if (ds->state() == db::dsEdit || ds->state() == db::dsInsert) {
          hideEditor();
          ds->cancel();
          key = 0;
          return;
        }
        break;
      case VK_INSERT:  // a new row before the current one
        if (!ctrl && !(shift & ssShift) && (dbOptions_ & dgEditing) && !readOnly_ && ds->canModify()) {
          updateText();
          ds->insert();
          key = 0;
          return;
        }
        break;
      case VK_DELETE:  // Ctrl+Delete removes the current row, after the question when the grid asks it
        if (ctrl && !readOnly_ && ds->canModify() && !ds->isEmpty()) {
          // Taken before the question, so the key is used up whatever the answer.
          key = 0;
          if ((dbOptions_ & dgConfirmDelete) && messageDlg("Delete record?", mtConfirmation, mbOKCancel) != mrOk)
            return;
          // The question box handles other messages while it is open, so it is checked again that
          // the key may still be acted on.
          if (!inputGoesOn()) return;
          hideEditor();
          // A record still being inserted is not stored yet, so giving up the insert is its
          // deletion.
          if (ds->state() == db::dsInsert) ds->cancel();
          else ds->remove();
          return;
        }
        break;
      default: break;
    }
  }
  // Reached by Home and End without Ctrl, or with no active data: they go to the first and last
  // data column. With the indicator and 4 raw columns these are 1 and 3.
  if (key == VK_HOME || key == VK_END) {
    moveCurrent(key == VK_HOME ? fixedCols_ : colCount_ - 1, row_, true, true);
    key = 0;
    return;
  }
  int k = key;
  CustomGrid::keyDown(k, shift);
  key = k;
}

void CustomDBGrid::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  // The second press of a double click goes straight to the base grid, so it neither arms a title
  // click nor reports a cell click.
  if (b == mbLeft && (s & ssDouble)) {
    CustomGrid::mouseDown(b, s, x, y);
    return;
  }
  GridCoord g = mouseCoord(x, y);
  // A press on a title only notes the column; mouseUp reports the click if the button is released
  // over the same title without a drag.
  titleClickCol_ = -1;
  if (b == mbLeft && g.y >= 0 && g.y < titleOffset() && g.x >= indicatorOffset() && (dbOptions_ & dgTitleClick))
    titleClickCol_ = g.x;
  // A press on the indicator chooses the row and keeps the column. The base grid's cell handling
  // is bypassed, as raw column 0 is no cell to select.
  if (b == mbLeft && g.x >= 0 && g.x < indicatorOffset() && g.y >= titleOffset()) {
    if (canFocus() && !focused()) {
      // The control losing the focus may refuse by throwing when it is left, as DBEdit does;
      // inputGoesOn then decides whether the press still counts.
      try {
        setFocus();
      } catch (...) {
      }
      if (!inputGoesOn()) return;
    }
    moveCurrent(col_, g.y, true, true);
    if (!inputGoesOn()) return;
    Control::mouseDown(b, s, x, y);
    return;
  }
  CustomGrid::mouseDown(b, s, x, y);
  if (!inputGoesOn()) return;
  // g was taken before the base grid could scroll, so it is still the cell that was pressed. A
  // grid without columns has one blank data column, for which the handler gets null.
  if (b == mbLeft && g.x >= fixedCols_ && g.y >= titleOffset() && columns_) cellClick(columns_->items(rawToDataCol(g.x)));
}

void CustomDBGrid::mouseUp(MouseButton b, ShiftState s, int x, int y) {
  // Both values are read before the base call, which ends the drag and can run other code.
  const bool dragged = dragStarted_;
  const int pressed = titleClickCol_;
  titleClickCol_ = -1;
  CustomGrid::mouseUp(b, s, x, y);
  if (b == mbLeft && pressed >= 0 && !dragged && inputGoesOn()) {
    GridCoord g = mouseCoord(x, y);
    if (g.x == pressed && g.y >= 0 && g.y < titleOffset() && columns_) titleClick(columns_->items(rawToDataCol(g.x)));
  }
}

void CustomDBGrid::titleClick(Column* column) {
  // A copy is called, here and in the events below, so a handler may replace or clear the event
  // while it runs.
  auto h = onTitleClick;
  h(this, column);
}
void CustomDBGrid::cellClick(Column* column) {
  auto h = onCellClick;
  h(this, column);
}
void CustomDBGrid::colEnter() {
  auto h = onColEnter;
  h(this);
}
void CustomDBGrid::colExit() {
  auto h = onColExit;
  h(this);
}
void CustomDBGrid::editButtonClick() {
  auto h = onEditButtonClick;
  h(this);
}

void CustomDBGrid::colWidthsChanged() {
  // While the layout is locked the widths are being worked out, not chosen by the user. Only a
  // width that differs from the column's own is stored, so untouched automatic columns stay
  // automatic.
  if (columns_ && !layoutLocked()) {
    const int ind = indicatorOffset();
    // Widths taken over from the user's sizing need no new layout.
    for (int i = 0; i < columns_->count(); ++i) {
      int w = colWidths(ind + i);
      if (w >= 0 && w != (*columns_)[i]->width()) (*columns_)[i]->storeWidth(w);
    }
  }
  CustomGrid::colWidthsChanged();
}

void CustomDBGrid::columnMoved(int from, int to) {
  const int ind = indicatorOffset();
  if (columns_) {
    columns_->beginUpdate();
    // The grid reports raw positions, the list counts data columns: with the indicator, raw 3 to 1
    // is a move from 2 to 0. The handler gets the data positions too.
    columns_->move(from - ind, to - ind);
    columns_->endUpdate();
  }
  auto h = onColumnMoved;
  h(this, from - ind, to - ind);
}

bool CustomDBGrid::beginColumnDrag(int& origin, int&, Point) {
  return (dbOptions_ & dgColumnResize) && origin >= indicatorOffset();
}

bool CustomDBGrid::checkColumnDrag(int&, int& destination, Point) {
  // A drop on the indicator is taken as a drop on the first data column, so the indicator stays
  // leftmost.
  if (destination < indicatorOffset()) destination = indicatorOffset();
  return true;
}

// ---- editing -------------------------------------------------------------------------------------

bool CustomDBGrid::canEditShow() {
  return CustomGrid::canEditShow() && dataLink_ && dataLink_->active() && columns_ && columns_->count() > 0 &&
         !layoutLocked();
}

// A string field holds no more characters than its size: the cell's editor takes no more either.
int CustomDBGrid::getEditLimit() {
  db::Field* f = selectedField();
  return f && db::isStringType(f->dataType()) ? f->size() : 0;
}

bool CustomDBGrid::canEditModify() {
  if (readOnly_ || !dataLink_ || !dataLink_->active() || dataLink_->readOnly()) return false;
  Column* c = columns_ ? columns_->items(selectedIndex()) : nullptr;
  if (!c || c->readOnly()) return false;
  db::Field* f = c->field();
  if (!f || f->readOnly()) return false;
  // This puts the dataset into edit, so it comes last: a read-only grid, column or field refuses
  // without starting an edit.
  return dataLink_->edit();
}

std::string CustomDBGrid::getEditText(int c, int) {
  Column* col = columns_ ? columns_->items(rawToDataCol(c)) : nullptr;
  db::Field* f = col ? col->field() : nullptr;
  return f ? f->editText() : std::string();
}

// The cell arguments are not used, as the text belongs to the selected column. It has to be in
// editText_ before updateRecord, since the link's update comes back to updateData to fetch it. If
// the dataset is not editing, the text stays pending.
void CustomDBGrid::setEditText(int, int, const std::string& value) {
  editText_ = value;
  editTextPending_ = true;
  if (dataLink_) dataLink_->modify();
  if (dataLink_ && dataLink_->editing()) dataLink_->updateRecord();
}

EditStyle CustomDBGrid::getEditStyle(int c, int) {
  Column* col = columns_ ? columns_->items(rawToDataCol(c)) : nullptr;
  if (!col) return esSimple;
  if (col->buttonStyle() == cbsEllipsis) return esEllipsis;
  if (col->buttonStyle() == cbsAuto && col->pickList().count() > 0) {
    // Asking for the style also loads the column's list into the editor. The cast gives null if
    // there is no editor yet or it is of another kind, and then only the style is returned.
    if (auto* list = dynamic_cast<InplaceEditList*>(editor_)) {
      list->pickList().assign(&col->pickList());
      list->setDropDownRows(col->dropDownRows());
    }
    return esPickList;
  }
  return esSimple;
}

InplaceEdit* CustomDBGrid::createEditor() { return new InplaceEditList(this); }

// ---- painting ------------------------------------------------------------------------------------

void CustomDBGrid::paint() {
  // A dataset closed while its controls are disabled (reopened by a statement that runs while the window is served)
  // has freed the fields the columns read: the grid keeps what it last drew until the controls hear of it.
  if (dataLink_ && dataLink_->active() && dataLink_->dataSet() && !dataLink_->dataSet()->active()) return;
  // Held until painting ends, because drawCell points the link at one record after another;
  // optional, because an inactive link has no active record to look after.
  std::optional<db::ActiveRecordScope> scope;
  if (dataLink_ && dataLink_->active()) scope.emplace(*dataLink_);
  CustomGrid::paint();
}

bool CustomDBGrid::highlightCell(int dataCol, int dataRow, GridDrawState) {
  if (!dataLink_ || !dataLink_->active()) return false;
  const bool current = dataRow == dataLink_->activeRecord();
  // The focus of the cell's editor counts as the grid's own, so the selection does not vanish
  // while typing.
  const bool shown = focused() || (dbOptions_ & dgAlwaysShowSelection) || (editor_ && editor_->focused());
  if (current && shown) {
    if (dbOptions_ & dgRowSelect) return true;
    if (dataCol == selectedIndex() && !(editor_ && editor_->visible())) return true;
  }
  return (dbOptions_ & dgMultiSelect) && selectedRows_.count() > 0 && selectedRows_.currentRowSelected();
}

// Raw cells are turned into data positions first: with titles and indicator, raw column 3 in row 5
// is data column 2 in slot 4. Slots past the last record are filled with the column's colour.
void CustomDBGrid::drawCell(int c, int r, const Rect& rc, GridDrawState st) {
  Canvas& cv = canvas();
  const int to = titleOffset(), ind = indicatorOffset();
  if (r < to) {
    if (c < ind) {
      cv.brush().setStyle(bsSolid);
      cv.brush().setColor(fixedColor_);
      cv.fillRect(rc);
    } else {
      drawTitleCell(c - ind, rc, st);
    }
    return;
  }
  const int slot = r - to;
  if (c < ind) {
    drawIndicatorCell(slot, rc);
    return;
  }
  const int dc = c - ind;
  Column* col = columns_ ? columns_->items(dc) : nullptr;
  if (!dataLink_ || !dataLink_->active() || !col || slot >= dataLink_->recordCount()) {
    cv.brush().setStyle(bsSolid);
    cv.brush().setColor(col ? col->color() : color());
    cv.fillRect(rc);
    return;
  }
  // From here the fields read the record of this slot, so the text and any handler's drawing
  // belong to the row being painted.
  dataLink_->setActiveRecord(slot);
  // The base grid's idea of selection is overwritten either way, since here the records decide it.
  if (highlightCell(dc, slot, st)) st |= gdSelected;
  else st &= ~gdSelected;
  drawColumnCell(rc, dc, col, st);
}

void CustomDBGrid::drawTitleCell(int dataCol, const Rect& rc, GridDrawState) {
  Canvas& cv = canvas();
  Column* col = columns_ ? columns_->items(dataCol) : nullptr;
  cv.brush().setStyle(bsSolid);
  cv.brush().setColor(col ? col->title().color() : fixedColor_);
  cv.font().assign(col ? col->title().font() : titleFont_);
  cv.fillRect(rc);
  if (col) drawCellText(rc, col->title().caption(), col->title().alignment());
}

void CustomDBGrid::drawIndicatorCell(int slot, const Rect& rc) {
  Canvas& cv = canvas();
  cv.brush().setStyle(bsSolid);
  cv.brush().setColor(fixedColor_);
  cv.fillRect(rc);
  if (!dataLink_ || !dataLink_->active() || slot != dataLink_->activeRecord()) return;
  // A small arrow at the current record.
  const int cy = (rc.top + rc.bottom) / 2, x = rc.left + 3;
  cv.brush().setColor(0);
  cv.pen().setColor(0);
  // For a cell with left 0, top 20 and bottom 38 the points are 3,25 then 7,29 then 3,33.
  cv.polygon({{x, cy - 4}, {x + 4, cy}, {x, cy + 4}});
}

void CustomDBGrid::drawColumnCell(const Rect& rc, int dataCol, Column* column, GridDrawState st) {
  // The handlers run after the default drawing and paint over it; with default drawing off, the
  // cell is theirs alone. Default columns report to onDrawDataCell as well as onDrawColumnCell.
  if (defaultDrawing_) defaultDrawColumnCell(rc, dataCol, column, st);
  if (columns_ && columns_->state() == csDefault) {
    auto h = onDrawDataCell;
    h(this, rc, column->field(), st);
  }
  auto h = onDrawColumnCell;
  h(this, rc, dataCol, column, st);
}

void CustomDBGrid::drawDataCell(const Rect& rc, db::Field* field, GridDrawState st) {
  auto h = onDrawDataCell;
  h(this, rc, field, st);
}

void CustomDBGrid::defaultDrawColumnCell(const Rect& rc, int, Column* column, GridDrawState st) {
  Canvas& cv = canvas();
  // The font is assigned before its colour is set, as assigning it later would undo the highlight
  // colour.
  cv.font().assign(column->font());
  cv.brush().setStyle(bsSolid);
  if (st & gdSelected) {
    cv.brush().setColor(rtl::clHighlight);
    cv.font().setColor(rtl::clHighlightText);
  } else {
    cv.brush().setColor(column->color());
  }
  std::string text;
  if (db::Field* f = column->field()) {
    // A field that cannot give its text leaves its cell blank instead of breaking off the painting
    // of the whole grid.
    try {
      text = f->displayText();
    } catch (...) {
      text.clear();
    }
  }
  drawCellText(rc, text, column->alignment());
}

// Draws from the field alone, without a column: the background comes from the grid and the
// alignment from the field. A null field gives a blank cell.
void CustomDBGrid::defaultDrawDataCell(const Rect& rc, db::Field* field, GridDrawState st) {
  Canvas& cv = canvas();
  cv.brush().setStyle(bsSolid);
  cv.brush().setColor((st & gdSelected) ? rtl::clHighlight : color());
  std::string text = field ? field->displayText() : std::string();
  drawCellText(rc, text, field ? toUi(field->alignment()) : taLeftJustify);
}

}  // namespace pf::ui
