// Combo boxes, list boxes, group boxes and radio groups.

#include "stdctrls_p.h"

#include <pf/rtl/exceptions.h>
#include <climits>
#include <pf/ui/clipbrd.h>
#include <pf/ui/stdctrls.h>
#include <pf/ui/input_delivery.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace pf::ui {

// ---- ComboBox ------------------------------------------------------------------------------------

namespace {
// Tells the control when the list opens and closes.
class PfComboBox : public QComboBox {
public:
  std::function<void()> opening, closed;
  // The list window's frame: a border colour (invalid: the toolkit's own) and a corner radius.
  QColor frameColor;
  int frameRadius = 0;
  void showPopup() override {
    if (opening) opening();
    QComboBox::showPopup();
    styleFrame();
  }
  void styleFrame() {
    QWidget* popup = view() ? view()->window() : nullptr;
    if (!popup || popup == window()) return;
    if (!frameColor.isValid()) {
      view()->setStyleSheet(QString());
      popup->clearMask();
      return;
    }
    view()->setStyleSheet(QStringLiteral("QAbstractItemView { border: 1px solid %1; border-radius: %2px; }")
                              .arg(frameColor.name())
                              .arg(frameRadius));
    setRoundedShape(popup, frameRadius);
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (closed) closed();
  }
};
}  // namespace

struct ComboBox::Impl {
  QPointer<PfComboBox> cb;
  QString last;  // the editor's text before the current edit
  bool updating = false;
  bool dropped = false;
};

ComboBox::ComboBox(rtl::Component* owner) : WinControl(owner), impl_(std::make_unique<Impl>()) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  auto* cb = new PfComboBox;
  impl_->cb = cb;
  cb->setEditable(true);
  cb->setInsertPolicy(QComboBox::NoInsert);
  cb->setMaxVisibleItems(dropDownCount_);
  detail::setNativeWidget(this, cb);
  items_.onItemsChanged = [this] { rebuild(); };
  items_.onInsertingItem = [this](std::string& text) { insertingItem(text); };
  cb->opening = [this] {
    impl_->dropped = true;
    Bridge::guarded([&] { perform(CN_COMMAND, static_cast<std::uintptr_t>(CBN_DROPDOWN) << 16, 0); });
  };
  cb->closed = [this] {
    if (!impl_->dropped) return;
    impl_->dropped = false;
    Bridge::guarded([&] { perform(CN_COMMAND, static_cast<std::uintptr_t>(CBN_CLOSEUP) << 16, 0); });
  };
  QObject::connect(cb, &QComboBox::activated, cb, [this](int index) {
    Bridge::guarded([&] {
      if (index >= 0 && index < items_.count()) WinControl::setText(items_[index]);
      click();
      select();
    });
  });
  QObject::connect(cb, &QComboBox::editTextChanged, cb, [this](const QString& t) {
    Impl& d = *impl_;
    if (d.updating) {
      d.last = t;
      return;
    }
    // Whatever the editor inserted (keys, a paste, a middle click, a drop) is cut to the character limit.
    int cursor = -1;
    const QString limited = limitInsertion(d.last, t, maxLength_, cursor);
    if (limited != t) {
      if (QLineEdit* le = d.cb ? d.cb->lineEdit() : nullptr) {
        le->setText(limited);  // comes back here as the limited edit
        if (cursor >= 0) le->setCursorPosition(cursor);
      }
      return;
    }
    d.last = t;
    Bridge::guarded([&] {
      std::string s = ss(t);
      if (s == text_) return;
      WinControl::setText(s);
      change();
    });
  });
  setBounds(0, 0, 145, 23);
}

ComboBox::~ComboBox() {
  items_.onItemsChanged = nullptr;
  items_.onInsertingItem = nullptr;
  // The widget outlives this part of the object: it must not call back into it.
  if (PfComboBox* cb = impl_->cb) {
    cb->opening = nullptr;
    cb->closed = nullptr;
    QObject::disconnect(cb, nullptr, nullptr, nullptr);
  }
}

void ComboBox::rebuild() {
  PfComboBox* cb = impl_->cb;
  if (!cb) return;
  impl_->updating = true;
  int keep = cb->currentIndex();
  QString text = cb->currentText();
  cb->clear();
  for (int i = 0; i < items_.count(); ++i) cb->addItem(qs(items_[i]));
  if (style_ == csDropDownList) {
    cb->setCurrentIndex(keep < items_.count() ? keep : -1);
  } else {
    cb->setCurrentIndex(-1);
    cb->setEditText(text);
  }
  impl_->updating = false;
}

void ComboBox::setStyle(ComboBoxStyle s) {
  style_ = s;
  if (!impl_->cb) return;
  impl_->updating = true;
  impl_->cb->setEditable(s != csDropDownList && s != csOwnerDrawFixed && s != csOwnerDrawVariable);
  impl_->updating = false;
}

int ComboBox::itemIndex() const {
  PfComboBox* cb = impl_->cb;
  if (!cb) return -1;
  if (cb->isEditable()) {
    // Typed text that is not an item's leaves no selection.
    int i = cb->currentIndex();
    return (i >= 0 && cb->currentText() == cb->itemText(i)) ? i : -1;
  }
  return cb->currentIndex();
}

void ComboBox::setItemIndex(int i) {
  PfComboBox* cb = impl_->cb;
  if (!cb) return;
  if (i >= items_.count()) i = -1;
  impl_->updating = true;
  cb->setCurrentIndex(i);
  if (i < 0 && cb->isEditable()) cb->setEditText(QString());
  impl_->updating = false;
  WinControl::setText(i >= 0 ? items_[i] : std::string());
}

void ComboBox::setText(const std::string& s) {
  PfComboBox* cb = impl_->cb;
  if (cb) {
    impl_->updating = true;
    int i = items_.indexOf(s);
    if (cb->isEditable()) {
      cb->setCurrentIndex(i);
      cb->setEditText(qs(s));
    } else if (i >= 0) {
      cb->setCurrentIndex(i);
    }
    impl_->updating = false;
    if (!cb->isEditable() && i < 0) return;  // a drop-down list shows items only
  }
  WinControl::setText(s);
}

bool ComboBox::droppedDown() const { return impl_->dropped; }

void ComboBox::setDroppedDown(bool v) {
  if (!impl_->cb || v == impl_->dropped) return;
  if (v) impl_->cb->showPopup();
  else impl_->cb->hidePopup();
}

void ComboBox::setDropDownCount(int n) {
  dropDownCount_ = n;
  if (impl_->cb) impl_->cb->setMaxVisibleItems(n);
}

Rect ComboBox::buttonRect() const {
  if (!impl_->cb) return {};
  QStyleOptionComboBox opt;
  opt.initFrom(impl_->cb);
  opt.editable = impl_->cb->isEditable();
  opt.rect = QRect(0, 0, width_, height_);
  return fromQRect(QApplication::style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, impl_->cb));
}

Rect ComboBox::editRect() const {
  if (!impl_->cb) return {};
  QStyleOptionComboBox opt;
  opt.initFrom(impl_->cb);
  opt.editable = impl_->cb->isEditable();
  opt.rect = QRect(0, 0, width_, height_);
  return fromQRect(
      QApplication::style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, impl_->cb));
}

int ComboBox::selStart() const {
  QLineEdit* le = impl_->cb ? impl_->cb->lineEdit() : nullptr;
  if (!le) return 0;
  return u16ToChar(le->text(), le->hasSelectedText() ? le->selectionStart() : le->cursorPosition());
}

int ComboBox::selLength() const {
  QLineEdit* le = impl_->cb ? impl_->cb->lineEdit() : nullptr;
  return le && le->hasSelectedText() ? charLength(le->selectedText()) : 0;
}

void ComboBox::selectAll() {
  if (QLineEdit* le = impl_->cb ? impl_->cb->lineEdit() : nullptr) le->selectAll();
}

void ComboBox::keyPress(char32_t& ch) {
  char32_t original = ch;
  WinControl::keyPress(ch);
  if (ch < 0x20 || !inputGoesOn()) return;
  QLineEdit* le = impl_->cb ? impl_->cb->lineEdit() : nullptr;
  if (!le) return;
  // A letter whose other case is two letters ("ß" in capitals is "SS") goes in whole.
  QString typed = QString::fromUcs4(&ch, 1);
  if (charCase_ != ecNormal) {
    QString c = applyCharCase(typed, charCase_);
    if (!c.isEmpty()) typed = c;
  }
  const int room = maxLength_ > 0 ? maxLength_ - (charLength(le->text()) - selLength()) : INT_MAX;
  if (room <= 0) {
    ch = 0;
  } else if (typed != QString::fromUcs4(&original, 1)) {
    le->insert(typed.left(charToU16(typed, room)));
    ch = 0;
  }
}

void ComboBox::setDropDownFrame(Color border, int radius) {
  PfComboBox* cb = impl_->cb;
  if (!cb) return;
  cb->frameColor = border == rtl::clNone ? QColor() : toQColor(border);
  cb->frameRadius = std::max(0, radius);
}
Color ComboBox::dropDownFrameColor() const {
  PfComboBox* cb = impl_->cb;
  return cb && cb->frameColor.isValid() ? fromQColor(cb->frameColor) : rtl::clNone;
}
int ComboBox::dropDownFrameRadius() const { return impl_->cb ? impl_->cb->frameRadius : 0; }

void ComboBox::pasteFromClipboard() {
  QLineEdit* le = impl_->cb ? impl_->cb->lineEdit() : nullptr;
  if (le && !le->isReadOnly()) le->insert(qs(clipboard().asText()));
}

void ComboBox::wndProc(Message& m) {
  if (m.msg == WM_PASTE) {
    // A paste the native editor makes by itself (a middle click, a drop) is its own to make; either way the limit
    // holds for what it inserts.
    QLineEdit* le = impl_->cb ? impl_->cb->lineEdit() : nullptr;
    if (m.lParam == Bridge::nativeEditorPaste) Bridge::passToNative = le && !le->isReadOnly();
    else pasteFromClipboard();
    return;
  }
  if (m.msg == CN_COMMAND) {
    const int code = static_cast<int>((static_cast<std::uintptr_t>(m.wParam) >> 16) & 0xFFFF);
    if (code == CBN_DROPDOWN) dropDown();
    else if (code == CBN_CLOSEUP) closeUp();
    return;
  }
  if (m.msg == WM_GETDLGCODE) {
    // Enter and Esc close an open list instead of reaching the form's buttons.
    m.result = DLGC_WANTARROWS | DLGC_WANTCHARS | (impl_->dropped ? DLGC_WANTALLKEYS : 0);
    return;
  }
  WinControl::wndProc(m);
}

void ComboBox::change() {
  auto h = onChange;
  h(this);
}
void ComboBox::select() {
  if (onSelect) {
    auto h = onSelect;
    h(this);
  } else {
    change();
  }
}
void ComboBox::dropDown() {
  auto h = onDropDown;
  h(this);
}
void ComboBox::closeUp() {
  auto h = onCloseUp;
  h(this);
}

// ---- ListBox -------------------------------------------------------------------------------------

ListBox::ListBox(rtl::Component* owner) : CustomControl(owner) {
  tabStop_ = true;
  color_ = rtl::clWindow;
  items_.onItemsChanged = [this] { itemsChanged(); };
  setBounds(0, 0, 121, 97);
}

void ListBox::itemsChanged() {
  selected_.assign(static_cast<size_t>(items_.count()), false);
  if (itemIndex_ >= items_.count()) itemIndex_ = -1;
  if (itemIndex_ >= 0) selected_[static_cast<size_t>(itemIndex_)] = true;
  topIndex_ = std::clamp(topIndex_, 0, std::max(0, items_.count() - 1));
  updateScrollBar();
  invalidate();
}

int ListBox::itemHeight() const {
  if (itemHeight_ > 0 && style_ != lbStandard) return itemHeight_;
  Bitmap probe(1, 1);
  probe.canvas().font().assign(font());
  int h = probe.canvas().textHeight("Wg") + 2;
  return itemHeight_ > 0 ? std::max(itemHeight_, h) : h;
}

void ListBox::setItemHeight(int h) {
  itemHeight_ = h;
  updateScrollBar();
  invalidate();
}

// The border lies in the frame, outside the client area (and outside the scroll bar's room).
Rect ListBox::innerRect() const { return clientRect(); }

void ListBox::setBorderStyle(BorderStyle b) {
  if (b == borderStyle_) return;
  borderStyle_ = b;
  recalcNonClient();
  invalidate();
}

void ListBox::createParams(CreateParams& p) {
  CustomControl::createParams(p);
  p.style |= WS_VSCROLL;
}

void ListBox::resize() {
  setTopIndex(topIndex_);
  updateScrollBar();
  CustomControl::resize();
}

void ListBox::updateScrollBar() {
  ScrollInfo si;
  si.mask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.min = 0;
  si.max = std::max(0, items_.count() - 1);
  si.page = static_cast<unsigned>(visibleCount());
  si.pos = topIndex_;
  setScrollInfo(SB_VERT, si);
}

int ListBox::visibleCount() const { return std::max(1, innerRect().height() / std::max(1, itemHeight())); }

Rect ListBox::itemRect(int i) const {
  Rect in = innerRect();
  int h = itemHeight();
  int top = in.top + (i - topIndex_) * h;
  return Rect(in.left, top, in.right, top + h);
}

int ListBox::itemAtPos(Point p, bool existing) const {
  Rect in = innerRect();
  if (!in.contains(p)) return existing ? -1 : items_.count();
  int i = topIndex_ + (p.y - in.top) / std::max(1, itemHeight());
  if (i >= items_.count()) return existing ? -1 : items_.count();
  return i;
}

void ListBox::setItemIndex(int i) {
  if (i < -1 || i >= items_.count()) i = -1;
  if (!multiSelect_ || i < 0) std::fill(selected_.begin(), selected_.end(), false);
  itemIndex_ = i;
  if (i >= 0) {
    selected_[static_cast<size_t>(i)] = true;
    makeVisible(i);
  }
  invalidate();
}

void ListBox::setMultiSelect(bool v) {
  multiSelect_ = v;
  if (!v) setItemIndex(itemIndex_);
}

bool ListBox::selected(int i) const {
  if (i < 0 || i >= items_.count()) throw rtl::EStringListError("List index out of bounds (" + std::to_string(i) + ")");
  return selected_[static_cast<size_t>(i)];
}

void ListBox::setSelected(int i, bool v) {
  if (i < 0 || i >= items_.count()) throw rtl::EStringListError("List index out of bounds (" + std::to_string(i) + ")");
  if (!multiSelect_) {
    setItemIndex(v ? i : (itemIndex_ == i ? -1 : itemIndex_));
    return;
  }
  selected_[static_cast<size_t>(i)] = v;
  invalidate();
}

int ListBox::selCount() const {
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void ListBox::setTopIndex(int i) {
  int maxTop = std::max(0, items_.count() - visibleCount());
  i = std::clamp(i, 0, maxTop);
  if (i == topIndex_) return;
  topIndex_ = i;
  updateScrollBar();
  invalidate();
}

void ListBox::makeVisible(int i) {
  if (i < topIndex_) setTopIndex(i);
  else if (i >= topIndex_ + visibleCount()) setTopIndex(i - visibleCount() + 1);
}

namespace {
// The marks a click or an arrow key leaves in a list: only Ctrl and Shift add to them, so a plain click or arrow
// leaves the one item it reaches marked (what a list's marks drive, such as a chooser's column properties, then
// reaches that item only); with Shift the run from the anchor. The anchor that follows.
int MarkFromUser(ListBox& l, int i, ShiftState s, int anchor) {
  const bool run = l.multiSelect() && (s & ssShift) && anchor >= 0;
  if (l.multiSelect())
    for (int k = 0; k < l.items().count(); ++k)
      l.setSelected(k, run && k >= std::min(anchor, i) && k <= std::max(anchor, i));
  l.setItemIndex(i);
  return run ? anchor : i;
}
}  // namespace

void ListBox::mouseDown(MouseButton b, ShiftState s, int x, int y) {
  if (b == mbLeft) {
    if (canFocus() && !focused()) setFocus();
    if (!inputGoesOn()) return;
    int i = itemAtPos({x, y}, true);
    if (i >= 0) {
      if (multiSelect_ && (s & ssCtrl)) {
        selected_[static_cast<size_t>(i)] = !selected_[static_cast<size_t>(i)];
        itemIndex_ = i;
        invalidate();
      } else {
        anchor_ = MarkFromUser(*this, i, s, anchor_);
      }
    }
  }
  CustomControl::mouseDown(b, s, x, y);
}

void ListBox::mouseMove(ShiftState s, int x, int y) {
  if ((controlState_ & csClicked) && !multiSelect_) {
    int i = itemAtPos({x, y}, true);
    if (i >= 0 && i != itemIndex_) setItemIndex(i);
  }
  CustomControl::mouseMove(s, x, y);
}

bool ListBox::mouseWheel(ShiftState s, int delta, Point mousePos) {
  if (CustomControl::mouseWheel(s, delta, mousePos) || !inputGoesOn()) return true;
  setTopIndex(topIndex_ - delta / 40);
  return true;
}

void ListBox::keyDown(int& key, ShiftState shift) {
  CustomControl::keyDown(key, shift);
  if (key == 0 || !inputGoesOn()) return;
  int n = items_.count();
  if (n == 0) return;
  int i = itemIndex_;
  switch (key) {
    case VK_UP: i = std::max(0, i - 1); break;
    case VK_DOWN: i = std::min(n - 1, i + 1); break;
    case VK_HOME: i = 0; break;
    case VK_END: i = n - 1; break;
    case VK_PRIOR: i = std::max(0, i - visibleCount() + 1); break;
    case VK_NEXT: i = std::min(n - 1, std::max(0, i) + visibleCount() - 1); break;
    default: return;
  }
  if (i != itemIndex_) {
    anchor_ = MarkFromUser(*this, i, shift, anchor_);
    click();
  }
  key = 0;
}

void ListBox::wndProc(Message& m) {
  if (handleListFrameMessage(
          *this, borderStyle_ == bsSingle, m, topIndex_, [this] { return visibleCount(); },
          [this] { return items_.count(); }, [this](int top) { setTopIndex(top); }))
    return;
  switch (m.msg) {
    case WM_GETDLGCODE:
      m.result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    default:
      break;
  }
  if (m.msg == WM_SETFOCUS || m.msg == WM_KILLFOCUS) invalidate();
  CustomControl::wndProc(m);
}

void ListBox::drawItem(int index, const Rect& r, OwnerDrawState state) {
  if (style_ != lbStandard && onDrawItem) {
    auto h = onDrawItem;
    h(this, index, r, state);
    return;
  }
  Canvas& c = canvas();
  bool sel = state & odSelected;
  c.brush().setStyle(bsSolid);
  c.brush().setColor(sel ? rtl::clHighlight : color());
  c.fillRect(r);
  c.font().assign(font());
  if (sel) c.font().setColor(rtl::clHighlightText);
  if (state & odDisabled) c.font().setColor(rtl::clGrayText);
  c.brush().setStyle(bsClear);
  Rect tr(r.left + 2, r.top, r.right, r.bottom);
  c.drawText(items_[index], tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXPANDTABS);
}

void ListBox::paint() {
  Canvas& c = canvas();
  Rect all = clientRect();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(all);
  Rect in = innerRect();
  int saved = c.saveState();
  c.intersectClipRect(in);
  for (int i = topIndex_; i < items_.count(); ++i) {
    Rect r = itemRect(i);
    if (r.top >= in.bottom) break;
    OwnerDrawState st = 0;
    if (selected_[static_cast<size_t>(i)]) st |= odSelected;
    if (!enabled_) st |= odDisabled | odGrayed;
    if (i == itemIndex_ && focused()) st |= odFocused;
    drawItem(i, r, st);
    if ((st & odFocused) && style_ == lbStandard) c.drawFocusRect(r);
  }
  c.restoreState(saved);
}

// ---- GroupBox ------------------------------------------------------------------------------------

GroupBox::GroupBox(rtl::Component* owner) : CustomControl(owner) {
  controlStyle_ |= csAcceptsControls | csSetCaption;
  setBounds(0, 0, 185, 105);
}

int GroupBox::captionHeight() const {
  Bitmap probe(1, 1);
  probe.canvas().font().assign(font());
  return probe.canvas().textHeight("0");
}

void GroupBox::adjustClientRect(Rect& r) {
  CustomControl::adjustClientRect(r);
  r.top += captionHeight();
  r.inflateBy(-1, -1);
}

void GroupBox::paint() {
  Canvas& c = canvas();
  Rect r = clientRect();
  c.brush().setStyle(bsSolid);
  c.brush().setColor(color());
  c.fillRect(r);
  int h = captionHeight();
  Rect frame(0, h / 2, r.right, r.bottom);
  c.brush().setColor(rtl::clBtnHighlight);
  c.frameRect(frame.offset(1, 1));
  c.brush().setColor(rtl::clBtnShadow);
  c.frameRect(Rect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
  if (!text_.empty()) {
    c.font().assign(font());
    if (!enabled_) c.font().setColor(rtl::clGrayText);
    c.brush().setStyle(bsSolid);
    c.brush().setColor(color());
    Rect tr(8, 0, 0, 0);
    c.drawText(text_, tr, DT_SINGLELINE | DT_CALCRECT);
    tr = Rect(8, 0, 8 + tr.width() + 4, h);
    c.fillRect(tr);
    c.brush().setStyle(bsClear);
    Rect tr2(10, 0, tr.right, h);
    c.drawText(text_, tr2, DT_SINGLELINE);
  }
}

void GroupBox::wndProc(Message& m) {
  if (m.msg == CM_TEXTCHANGED || m.msg == CM_FONTCHANGED) {
    invalidate();
    alignControls();
  }
  CustomControl::wndProc(m);
}

// ---- RadioGroup ----------------------------------------------------------------------------------

RadioGroup::RadioGroup(rtl::Component* owner) : GroupBox(owner) {
  controlStyle_ &= ~csAcceptsControls;
  items_.onItemsChanged = [this] { updateButtons(); };
}

RadioGroup::~RadioGroup() { items_.onItemsChanged = nullptr; }

void RadioGroup::updateButtons() {
  while (static_cast<int>(buttons_.size()) > items_.count()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (static_cast<int>(buttons_.size()) < items_.count()) {
    auto* b = new RadioButton(this);
    int index = static_cast<int>(buttons_.size());
    b->setParent(this);
    b->onClick = [this, index](rtl::Component*) { buttonClicked(index); };
    buttons_.push_back(b);
  }
  updating_ = true;
  for (int i = 0; i < items_.count(); ++i) {
    buttons_[static_cast<size_t>(i)]->setCaption(items_[i]);
    buttons_[static_cast<size_t>(i)]->setChecked(i == itemIndex_);
  }
  updating_ = false;
  if (itemIndex_ >= items_.count()) itemIndex_ = -1;
  arrangeButtons();
}

void RadioGroup::arrangeButtons() {
  if (buttons_.empty()) return;
  Rect r = clientRect();
  adjustClientRect(r);
  int cols = std::max(1, columns_);
  int rows = (static_cast<int>(buttons_.size()) + cols - 1) / cols;
  int colW = r.width() / cols;
  int rowH = std::max(1, r.height() / std::max(1, rows));
  for (size_t i = 0; i < buttons_.size(); ++i) {
    int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    int h = std::min(rowH, 20);
    buttons_[i]->setBounds(r.left + 8 + col * colW, r.top + row * rowH + (rowH - h) / 2, std::max(1, colW - 8), h);
  }
}

void RadioGroup::setBounds(int l, int t, int w, int h) {
  GroupBox::setBounds(l, t, w, h);
  arrangeButtons();
}

void RadioGroup::setColumns(int n) {
  columns_ = std::clamp(n, 1, 16);
  arrangeButtons();
}

void RadioGroup::setItemIndex(int i) {
  if (i < -1 || i >= items_.count()) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  updating_ = true;
  for (size_t k = 0; k < buttons_.size(); ++k) buttons_[k]->setChecked(static_cast<int>(k) == i);
  updating_ = false;
}

void RadioGroup::buttonClicked(int index) {
  if (updating_ || index == itemIndex_) return;
  if (!canModify()) {
    // Refused: the previous choice is shown again.
    int keep = itemIndex_;
    itemIndex_ = -2;
    setItemIndex(keep);
    return;
  }
  itemIndex_ = index;
  click();
}

void RadioGroup::wndProc(Message& m) {
  if (m.msg == CM_FONTCHANGED) arrangeButtons();
  GroupBox::wndProc(m);
}

}  // namespace pf::ui
