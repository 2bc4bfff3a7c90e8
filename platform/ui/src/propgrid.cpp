// The property grid: a two-column item view whose value cells paint their style (check box, button area,
// drop-down mark), with in-place editors made of our own edit and combo box so that they behave like every other
// control (keys, focus, tests).

#include "stdctrls_p.h"

#include <pf/rtl/strings.h>
#include <pf/ui/propgrid.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/input_delivery.h>

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace pf::ui {

// Shows captions and values in a QTableWidget that only mirrors the InspectorItems the grid owns;
// ValueDelegate paints the value cells from those items. PropViewportFilter turns clicks on the
// table into mouse input for the grid, which selects a row, toggles a Boolean or opens one of two
// reused editors. endEdit closes the editor and, on commit, stores the value and calls onChange.
// Row numbers count a visible header as row 0 while item indexes do not, so the two must be
// converted at each crossing. The syncing flag keeps the grid's own changes to the table from
// coming back as user moves.
std::string InspectorItem::text() const {
  if (value_.isNull()) return {};
  if (value_.kind() == rtl::Value::Kind::Bool) return value_.asBool() ? "True" : "False";
  return value_.asString();
}

// Stores and redraws but does not call onChange; toggle and endEdit do that themselves, so a
// handler may set values without calling itself. An item that is in no grid just keeps the value.
void InspectorItem::setValue(const rtl::Value& v) {
  value_ = v;
  if (grid_) grid_->refreshItem(index_);
}

namespace {

// Paints the value column by the row's style; the captions keep the view's own painting.
class ValueDelegate : public QStyledItemDelegate {
public:
  explicit ValueDelegate(PropertyGrid* g) : grid(g) {}
  PropertyGrid* grid;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The table can briefly have more rows than the grid has items: clear empties items_ before
    // rebuild shrinks the table.
    if (index.column() != 1 || index.row() >= grid->itemCount()) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    InspectorItem& it = grid->item(index.row());
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, selected ? option.palette.highlight() : option.palette.base());
    const QColor textColor = selected ? option.palette.highlightedText().color() : option.palette.text().color();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    // Text starts three pixels in; a style that draws no text sets this to -1.
    int textLeft = r.left() + 3;
    switch (it.style()) {
      case iiBoolean: {
        QStyleOptionButton box;
        // Centres a 13 pixel box: in a row 21 high it starts 4 pixels down.
        box.rect = QRect(r.left() + 1, r.top() + (r.height() - 13) / 2, 13, 13);
        box.state = QStyle::State_Enabled | (it.value().asBool() ? QStyle::State_On : QStyle::State_Off);
        box.palette = option.palette;
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
        textLeft = -1;  // the box says it all
        break;
      }
      case iiButton: {
        QRect b(r.left() + 1, r.top() + 1, PropertyGrid::kHotZone - 2, r.height() - 2);
        p->fillRect(b, option.palette.button());
        p->setPen(option.palette.mid().color());
        // drawRect puts its right and bottom lines one pixel outside the given size, so the
        // rectangle is shrunk to stay on the button face.
        p->drawRect(b.adjusted(0, 0, -1, -1));
        p->setPen(option.palette.buttonText().color());
        p->drawText(b, Qt::AlignCenter, QStringLiteral("..."));
        textLeft = r.left() + PropertyGrid::kHotZone + 3;
        break;
      }
      case iiSelection: {
        QStyleOption arrow;
        // Must agree with the 14 pixels taken off the text below: in a cell from 0 to 99 the arrow
        // covers 87 to 95 and the text ends at 84.
        arrow.rect = QRect(r.right() - 12, r.top() + (r.height() - 8) / 2, 9, 8);
        arrow.palette = option.palette;
        arrow.state = QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, p, option.widget);
        break;
      }
      case iiInteger:
        break;
    }
    if (textLeft >= 0) {
      p->setPen(textColor);
      p->setFont(option.font);
      // A column narrower than the indent would give a negative width; zero leaves no room for
      // text instead.
      QRect tr(textLeft, r.top(), std::max(0, r.right() - textLeft - (it.style() == iiSelection ? 14 : 1)), r.height());
      p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                  option.fontMetrics.elidedText(qs(it.text()), Qt::ElideRight, tr.width()));
    }
    p->restore();
  }
};

}  // namespace

// The view reports the mouse on its viewport to the grid as if it had reached the control itself.
class PropViewportFilter : public QObject {
public:
  // The table is the parent and deletes the filter, so the filter can outlive the grid; its
  // destructor then sets grid to null.
  PropViewportFilter(PropertyGrid* g, QTableWidget* t) : QObject(t), grid(g), table(t) {}
  PropertyGrid* grid;
  QTableWidget* table;
  bool eventFilter(QObject*, QEvent* e) override {
    if (!grid) return false;
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease &&
        e->type() != QEvent::MouseButtonDblClick)
      return false;
    auto* me = static_cast<QMouseEvent*>(e);
    // Any button other than right and middle counts as left.
    const MouseButton b = me->button() == Qt::RightButton ? mbRight : me->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
    // 1 is a press, 2 a release and 3 a double click.
    const int kind = e->type() == QEvent::MouseButtonPress ? 1 : e->type() == QEvent::MouseButtonRelease ? 2 : 3;
    ShiftState s = 0;
    if (me->modifiers() & Qt::ShiftModifier) s |= ssShift;
    if (me->modifiers() & Qt::ControlModifier) s |= ssCtrl;
    if (me->modifiers() & Qt::AltModifier) s |= ssAlt;
    // On a release the button is already up, so it is left out of the state.
    if (kind != 2) s |= b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
    // Viewport positions start below the header, while cellRect and rowAt count from the top of
    // the table. With a header 22 high, y = 5 in the viewport becomes 27.
    const QPoint local = table->viewport()->mapTo(table, me->position().toPoint());
    Bridge::mouseInput(grid, kind, b, grid->clientToScreen(Point{local.x(), local.y()}), s);
    // The grid keeps the current row itself; the view only scrolls and shows it.
    return true;
  }
};

struct PropertyGrid::Impl {
  QPointer<QTableWidget> table;
  // Children of the table: gone with it when the table goes with its form's window first.
  QPointer<ValueDelegate> delegate;
  QPointer<PropViewportFilter> filter;
  // Both editors are made on first use by editCurrent, with the grid as owner and parent, and then
  // hidden and reused.
  Edit* intEdit = nullptr;
  ComboBox* listEdit = nullptr;
  // True while the grid itself changes the table, so that currentCellChanged does not overwrite
  // row_.
  bool syncing = false;
};

PropertyGrid::PropertyGrid(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* t = new QTableWidget;
  impl_->table = t;
  t->setColumnCount(2);
  t->setFrameShape(QFrame::NoFrame);
  t->verticalHeader()->hide();
  // Users cannot resize rows, which cellRect and rowAt need: they reckon with one rowHeight_ for
  // every item.
  t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  t->horizontalHeader()->setStretchLastSection(true);
  t->horizontalHeader()->setSectionsClickable(false);
  t->horizontalHeader()->setHighlightSections(false);
  // The table never opens its own cell editor; editCurrent places ours over the cell.
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Makes the scroll bar count pixels, as scrollOffset expects; by item it would count rows.
  t->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setFocusPolicy(Qt::StrongFocus);
  impl_->delegate = new ValueDelegate(this);
  t->setItemDelegate(impl_->delegate);
  impl_->filter = new PropViewportFilter(this, t);
  t->viewport()->installEventFilter(impl_->filter);
  detail::setNativeWidget(this, t);
  // Moves made by the table itself, such as with the arrow keys, reach row_ this way; the header
  // is added back, so table row 0 is grid row 1 when it shows.
  QObject::connect(t, &QTableWidget::currentCellChanged, t, [this](int r, int, int, int) {
    if (impl_->syncing) return;
    row_ = r < 0 ? -1 : r + (headerVisible_ ? 1 : 0);
  });
  setBounds(0, 0, 300, 200);
  rebuild();
}

PropertyGrid::~PropertyGrid() {
  // With no grid the filter lets events through to the table, should the table live longer.
  if (impl_->filter) impl_->filter->grid = nullptr;
  // The lambda above holds this and would write to a destroyed grid.
  if (impl_->table) QObject::disconnect(impl_->table, nullptr, nullptr, nullptr);
  if (impl_->delegate) impl_->delegate->grid = nullptr;
}

void PropertyGrid::rebuild() {
  QTableWidget* t = impl_->table;
  if (!t) return;
  // Changing the row count and the current cell below emits currentCellChanged, which would
  // otherwise replace row_ before it is read further down.
  impl_->syncing = true;
  QPalette pal = t->palette();
  pal.setColor(QPalette::Base, toQColor(effectiveColor()));
  pal.setColor(QPalette::Window, toQColor(effectiveColor()));
  pal.setColor(QPalette::Text, toQColor(font().color()));
  t->setPalette(pal);
  t->setFont(toQFont(font()));
  t->setShowGrid(gridLines_);
  t->horizontalHeader()->setVisible(headerVisible_);
  // cellRect and rowAt use the same rowHeight_ + 2; change all three together.
  t->horizontalHeader()->setFixedHeight(headerVisible_ ? rowHeight_ + 2 : 0);
  t->setHorizontalHeaderLabels({qs(headerCaptions.size() > 0 ? headerCaptions[0] : std::string()),
                                qs(headerCaptions.size() > 1 ? headerCaptions[1] : std::string())});
  t->verticalHeader()->setDefaultSectionSize(rowHeight_);
  // The header view's font-based minimum could otherwise keep rows taller than rowHeight_, and
  // clicks would land on the wrong item.
  t->verticalHeader()->setMinimumSectionSize(1);
  t->setColumnWidth(0, colWidth_);
  t->setRowCount(itemCount());
  for (int i = 0; i < itemCount(); ++i) {
    t->setRowHeight(i, rowHeight_);
    // Cells from earlier calls are reused; setItem hands new ones to the table, which deletes them
    // when the row count shrinks.
    auto* cap = t->item(i, 0);
    if (!cap) {
      cap = new QTableWidgetItem;
      t->setItem(i, 0, cap);
    }
    cap->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    cap->setText(qs(items_[static_cast<size_t>(i)]->caption()));
    auto* val = t->item(i, 1);
    if (!val) {
      val = new QTableWidgetItem;
      t->setItem(i, 1, val);
    }
    val->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    val->setText(qs(items_[static_cast<size_t>(i)]->text()));
  }
  const int item = row_ - (headerVisible_ ? 1 : 0);
  // When row_ points at no item the table shows no current cell, but row_ itself is left alone.
  if (item >= 0 && item < itemCount()) t->setCurrentCell(item, 1);
  else t->setCurrentCell(-1, -1);
  impl_->syncing = false;
  t->viewport()->update();
}

// Updates a single value cell without a full rebuild; an index the table has no row for is
// ignored.
void PropertyGrid::refreshItem(int i) {
  QTableWidget* t = impl_->table;
  if (!t || i < 0 || i >= t->rowCount()) return;
  impl_->syncing = true;
  if (auto* val = t->item(i, 1)) val->setText(qs(items_[static_cast<size_t>(i)]->text()));
  impl_->syncing = false;
  t->viewport()->update();
}

void PropertyGrid::clear() {
  // Comes first, while the edited item still exists, and drops what was typed. References returned
  // by add end with the clearing below.
  endEdit(false);
  items_.clear();
  row_ = -1;
  rebuild();
}

InspectorItem& PropertyGrid::add(const std::string& caption, InspectorItemStyle style, const rtl::Value& value,
                                 std::function<void(InspectorItem&)> onChange) {
  auto it = std::make_unique<InspectorItem>();
  it->grid_ = this;
  it->caption_ = caption;
  it->style_ = style;
  // Set directly, not through setValue, because the table has no row for the item yet.
  it->value_ = value;
  it->index_ = itemCount();
  it->onChange = std::move(onChange);
  items_.push_back(std::move(it));
  // The first item becomes current: row 1 under a header, row 0 without one.
  if (row_ < 0) row_ = headerVisible_ ? 1 : 0;
  rebuild();
  return *items_.back();
}

void PropertyGrid::setHeaderVisible(bool v) {
  if (v == headerVisible_) return;
  // Keeps the same item current: item 2 is row 2 without a header and row 3 with one. It must
  // precede rebuild, which turns row_ back into an item index.
  if (row_ >= 0) row_ += v ? 1 : -1;
  headerVisible_ = v;
  rebuild();
}

void PropertyGrid::setRow(int r) {
  const int first = headerVisible_ ? 1 : 0;
  // The header row and rows past the end are ignored, not clamped.
  if (r < first || r >= rowCount()) return;
  // Moving to another row commits the open edit; selecting the edited row again leaves the editor
  // open.
  if (editor_ && editorItem_ != r - first) endEdit(true);
  row_ = r;
  impl_->syncing = true;
  if (impl_->table) impl_->table->setCurrentCell(r - first, 1);
  impl_->syncing = false;
}

void PropertyGrid::setDefaultColWidth(int w) {
  colWidth_ = w;
  rebuild();
}

void PropertyGrid::setDefaultRowHeight(int h) {
  // The lower limit also keeps rowAt from dividing by zero.
  rowHeight_ = std::max(8, h);
  rebuild();
}

void PropertyGrid::setGridLines(bool v) {
  gridLines_ = v;
  rebuild();
}

namespace {
int scrollOffset(QTableWidget* t) { return t && t->verticalScrollBar() ? t->verticalScrollBar()->value() : 0; }
}  // namespace

// In the table's coordinates, with the scroll position taken off but the header fixed. With rows
// 20 high, a header and a scroll of 10, row 3 is item 2 and its top is 22 + 40 - 10 = 52.
Rect PropertyGrid::cellRect(int col, int r) const {
  const int headerH = headerVisible_ ? rowHeight_ + 2 : 0;
  const int left = col == 0 ? 0 : colWidth_;
  // If the caption column is wider than the grid, the value cell becomes empty instead of getting
  // a negative width.
  const int right = col == 0 ? colWidth_ : std::max(colWidth_, width());
  if (headerVisible_ && r == 0) return Rect(left, 0, right, headerH);
  const int item = r - (headerVisible_ ? 1 : 0);
  const int top = headerH + item * rowHeight_ - scrollOffset(impl_->table);
  return Rect(left, top, right, top + rowHeight_);
}

// The inverse of cellRect: with the same numbers y = 52 gives (52 - 22 + 10) / 20 = 2, which is
// row 3. Returns -1 above the grid and below the last item.
int PropertyGrid::rowAt(int y) const {
  const int headerH = headerVisible_ ? rowHeight_ + 2 : 0;
  if (y < 0) return -1;
  if (y < headerH) return 0;
  const int item = (y - headerH + scrollOffset(impl_->table)) / rowHeight_;
  if (item >= itemCount()) return -1;
  return item + (headerVisible_ ? 1 : 0);
}

void PropertyGrid::toggle(InspectorItem& it) {
  // The value changes before onChange runs, so the handler sees the new one.
  it.setValue(!it.value().asBool());
  if (it.onChange) it.onChange(it);
}

void PropertyGrid::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft) {
    const int r = rowAt(y);
    const int first = headerVisible_ ? 1 : 0;
    if (r >= first) {
      if (canFocus() && !focused()) setFocus();
      // Taking the focus can close an editor and run the program's handlers, so whether to go on
      // is asked again here and after the edit.
      if (!inputGoesOn()) return;
      setRow(r);
      const Rect value = cellRect(1, r);
      InspectorItem& it = item(r - first);
      // Only the strip with the check box toggles; a click further right just selects the row.
      if (it.style() == iiBoolean && x > value.left && x < value.left + kHotZone) toggle(it);
      else if ((it.style() == iiInteger || it.style() == iiSelection) && x >= value.left) editCurrent();
      if (!inputGoesOn()) return;
    }
  }
  // Runs after the row has changed, so anything it sets off finds the clicked row current.
  WinControl::mouseDown(b, s, x, y);
}

void PropertyGrid::mouseUp(MouseButton b, ShiftState s, int x, int y) { WinControl::mouseUp(b, s, x, y); }

void PropertyGrid::editCurrent() {
  const int first = headerVisible_ ? 1 : 0;
  const int i = row_ - first;
  if (i < 0 || i >= itemCount()) return;
  InspectorItem& it = item(i);
  if (it.style() != iiInteger && it.style() != iiSelection) return;
  // A second click or call on the row being edited keeps what has been typed.
  if (editor_ && editorItem_ == i) return;
  // Must come before editorItem_ is set, since endEdit resets it to -1.
  endEdit(true);
  const Rect r = cellRect(1, row_);
  editorItem_ = i;
  if (it.style() == iiInteger) {
    if (!impl_->intEdit) {
      impl_->intEdit = new Edit(this);
      impl_->intEdit->setParent(this);
      impl_->intEdit->onKeyDown = [this](rtl::Component*, int& key, ShiftState) { editorKey(key); };
      impl_->intEdit->onKeyPress = [](rtl::Component*, char32_t& ch) {
        // Filters single characters, not their order: "--5" can be typed, and endEdit then finds
        // no number and keeps the old value. 27 is Escape.
        if (!(ch >= U'0' && ch <= U'9') && ch != U'-' && ch != U'\b' && ch != U'\r' && ch != 27) ch = 0;
      };
      impl_->intEdit->onExit = [this](rtl::Component*) {
        // endEdit clears editor_ before it hides the field, so the exit caused by hiding does not
        // commit a second time.
        if (editor_ == impl_->intEdit) endEdit(true);
      };
    }
    editor_ = impl_->intEdit;
    impl_->intEdit->setText(it.text());
  } else {
    if (!impl_->listEdit) {
      impl_->listEdit = new ComboBox(this);
      impl_->listEdit->setStyle(csDropDownList);
      impl_->listEdit->setParent(this);
      impl_->listEdit->onKeyDown = [this](rtl::Component*, int& key, ShiftState) { editorKey(key); };
      impl_->listEdit->onSelect = [this](rtl::Component*) {
        // Choosing an entry commits at once, while leaving the list without choosing cancels.
        if (editor_ == impl_->listEdit) endEdit(true);
      };
      impl_->listEdit->onExit = [this](rtl::Component*) {
        if (editor_ == impl_->listEdit) endEdit(false);
      };
    }
    editor_ = impl_->listEdit;
    std::vector<std::string> entries;
    // Asked each time the list opens, so the entries may depend on other values.
    if (it.onGetItems) it.onGetItems(it, entries);
    impl_->listEdit->items().clear();
    for (const auto& e : entries) impl_->listEdit->items().add(e);
    int index = -1;
    // The item's own handler decides the selected entry. Without one the text is looked up: with
    // "Left" and "Right" the text "Right" gives 1, and a text not in the list leaves -1, no
    // selection.
    if (it.onGetItemIndex) index = it.onGetItemIndex(it);
    else {
      auto found = std::find(entries.begin(), entries.end(), it.text());
      if (found != entries.end()) index = static_cast<int>(found - entries.begin());
    }
    impl_->listEdit->setItemIndex(index);
  }
  editor_->font().assign(font());
  // Starts one pixel in, clear of the column line, and stays at least 10 wide in a very narrow
  // column.
  editor_->setBounds(r.left + 1, r.top, std::max(10, r.width() - 1), r.height());
  editor_->show();
  editor_->bringToFront();
  if (showing() && editor_->canFocus()) editor_->setFocus();
}

void PropertyGrid::editorKey(int& key) {
  if (key == VK_RETURN) {
    // Zero marks the key as used, so the editor does not act on it as well.
    key = 0;
    endEdit(true);
  } else if (key == VK_ESCAPE) {
    key = 0;
    endEdit(false);
  }
}

void PropertyGrid::endEdit(bool commit) {
  // Hiding the editor, moving the focus and onChange can all lead back here; the flag makes such
  // inner calls return at once.
  if (!editor_ || closingEditor_) return;
  closingEditor_ = true;
  WinControl* ed = editor_;
  const int i = editorItem_;
  // Cleared before hide and setFocus, because the exit handlers compare editor_ with their own
  // field.
  editor_ = nullptr;
  editorItem_ = -1;
  // Lowers the flag on every way out, including an exception from a handler; left set, it would
  // block all later endEdit calls.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closingEditor_};
  // Read before hiding, which takes the focus away.
  const bool hadFocus = ed->focused();
  ed->hide();
  if (hadFocus && showing() && canFocus()) setFocus();
  if (!commit || i < 0 || i >= itemCount()) return;
  InspectorItem& it = item(i);
  if (ed == impl_->intEdit) {
    const std::string typed = rtl::trim(impl_->intEdit->text());
    std::int64_t v = 0;
    try {
      // Parsed as 64 bits so that 3000000000 is read properly and then refused by the range check;
      // a number too big even for that throws and is dropped like text.
      v = std::stoll(typed);
    } catch (...) {
      return;  // not a number: the row keeps its value
    }
    if (v < INT32_MIN || v > INT32_MAX) return;
    it.setValue(static_cast<int>(v));
  } else {
    const int choice = impl_->listEdit->itemIndex();
    if (choice < 0) return;
    // A handler takes over storing the choice; only without one does the entry's text become the
    // value.
    if (it.onSetItemIndex) it.onSetItemIndex(it, choice);
    else it.setValue(impl_->listEdit->items()[choice]);
  }
  // Called on every completed commit, even when the value is the same as before.
  if (it.onChange) it.onChange(it);
}

void PropertyGrid::wndProc(Message& m) {
  switch (m.msg) {
    case CM_COLORCHANGED:
    case CM_FONTCHANGED:
    case CM_PARENTCOLORCHANGED:
      // The base class takes the change first; rebuild then reads the colour and font anew.
      WinControl::wndProc(m);
      rebuild();
      return;
    case WM_KEYDOWN: {
      const int first = headerVisible_ ? 1 : 0;
      const int i = row_ - first;
      // Space, Enter and F2 act on the row only while no editor is open.
      if (!editor_ && i >= 0 && i < itemCount()) {
        InspectorItem& it = item(i);
        // Returning without the base call ends the key here.
        if (m.wParam == VK_SPACE && it.style() == iiBoolean) {
          toggle(it);
          m.result = 0;
          return;
        }
        if ((m.wParam == VK_RETURN || m.wParam == VK_F2) && (it.style() == iiInteger || it.style() == iiSelection)) {
          editCurrent();
          m.result = 0;
          return;
        }
      }
      break;
    }
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP:
      // The grid handles its clicks itself; passed on, the view would ignore them and its parent would see
      // the same click again.
      WinControl::wndProc(m);
      Bridge::passToNative = false;
      return;
    default:
      break;
  }
  WinControl::wndProc(m);
}

}  // namespace pf::ui
