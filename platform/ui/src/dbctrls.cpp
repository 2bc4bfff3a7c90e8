// Data-aware editor, memo and combo box over a field data link.

#include <pf/rtl/exceptions.h>
#include <pf/ui/application.h>
#include <pf/ui/dbctrls.h>
#include <pf/ui/input_delivery.h>

#include <algorithm>
#include <cctype>

namespace pf::ui {

db::DataLink* controlDataLink(Control& control) {
  return reinterpret_cast<db::DataLink*>(control.perform(CM_GETDATALINK, 0, 0));
}

namespace {
EnteredTextReader& enteredTextReader() {
  static EnteredTextReader reader;
  return reader;
}
}  // namespace

void setEnteredTextReader(EnteredTextReader reader) { enteredTextReader() = std::move(reader); }

void storeEnteredText(db::Field& field, std::string text) {
  if (const EnteredTextReader& read = enteredTextReader()) read(field, text);
  field.setText(text);
}

DBControlLink::DBControlLink(rtl::Component* control) : link_(std::make_unique<db::FieldDataLink>()) {
  link_->setControl(control);
}

void DBControlLink::wire(std::function<void()> DataChange, std::function<void()> UpdateData) {
  link_->onDataChange = [DataChange](rtl::Component*) { DataChange(); };
  link_->onActiveChange = [DataChange](rtl::Component*) { DataChange(); };
  link_->onUpdateData = [UpdateData](rtl::Component*) { UpdateData(); };
}

void DBControlLink::unwire() {
  link_->onDataChange = nullptr;
  link_->onUpdateData = nullptr;
  link_->onActiveChange = nullptr;
  link_->setDataSource(nullptr);
}

// An editor of a string field takes no more characters than the field holds; a tighter limit of the control's own
// stays, but a limit an earlier field set is no limit of the control's and goes with that field.
int DBControlLink::textLimit(int Current, bool FieldText) {
  if (Current != fieldLimit_) ownLimit_ = Current;
  int limit = ownLimit_;
  if (const db::Field* f = field(); FieldText && f && db::isStringType(f->dataType()) && f->size() > 0)
    limit = ownLimit_ > 0 && ownLimit_ < f->size() ? ownLimit_ : f->size();
  fieldLimit_ = limit;
  return limit;
}

bool DBControlLink::dataSetEditing() const {
  db::DataSet* ds = link_->dataSet();
  if (!ds) return false;
  db::DataSetState s = ds->state();
  return s == db::dsEdit || s == db::dsInsert || s == db::dsSetKey;
}

namespace {
bool isTypedKey(char32_t ch) { return ch == 8 || ch == 22 || ch == 24 || ch >= 32; }


// Shared answers of the window procedures: the data link, and leaving writes the pending change.
template <class C>
bool dataControlMessage(C&, db::FieldDataLink& link, Message& m) {
  if (m.msg == CM_GETDATALINK) {
    m.result = reinterpret_cast<std::intptr_t>(static_cast<db::DataLink*>(&link));
    return true;
  }
  return false;
}
}  // namespace

// ---- DBEdit --------------------------------------------------------------------------------------

DBEdit::DBEdit(rtl::Component* owner) : Edit(owner), binding_(this) {
  binding_.wire([this] { dataChange(); }, [this] { updateData(); });
}

DBEdit::~DBEdit() { binding_.unwire(); }

void DBEdit::dataChange() {
  loading_ = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{loading_};
  db::Field* f = field();
  if (!f) {
    setEditMask("");
    if (int limit = binding_.textLimit(maxLength()); limit != maxLength()) setMaxLength(limit);
    setText("");
    return;
  }
  if (editMask() != f->editMask()) setEditMask(f->editMask());
  if (int limit = binding_.textLimit(maxLength()); limit != maxLength()) setMaxLength(limit);
  setText(f->isNull() ? std::string() : (focused() && binding_.link().canModify() ? f->text() : f->displayText()));
  setModified(false);
}

void DBEdit::updateData() {
  db::Field* f = field();
  if (!f) return;
  if (isMasked()) {
    // A masked entry left blank (only its literals remain) stores null.
    const std::string t = text();
    if (std::none_of(t.begin(), t.end(), [](unsigned char c) { return std::isalnum(c) || c >= 0x80; })) {
      f->clear();
      return;
    }
  }
  validateEdit();
  storeEnteredText(*f, text());
}

void DBEdit::change() {
  if (!loading_) binding_.link().modify();
  Edit::change();
}

bool DBEdit::editCanModify() { return binding_.link().edit(); }

void DBEdit::reset() {
  binding_.link().reset();
  selectAll();
}

void DBEdit::keyDown(int& key, ShiftState shift) {
  if (key == VK_DELETE || (key == VK_INSERT && (shift & ssShift)) || key == VK_BACK) {
    if (!editCanModify()) {
      key = 0;
      return;
    }
  }
  Edit::keyDown(key, shift);
}

void DBEdit::keyPress(char32_t& ch) {
  if (ch >= 32 && field() && !field()->isValidChar(ch)) {
    ch = 0;
    return;
  }
  if (isTypedKey(ch)) {
    if (!editCanModify()) {
      ch = 0;
      return;
    }
  } else if (ch == 27) {
    reset();
    ch = 0;
    return;
  }
  Edit::keyPress(ch);
}

void DBEdit::wndProc(Message& m) {
  if (dataControlMessage(*this, binding_.link(), m)) return;
  switch (m.msg) {
    case WM_CUT:
    case WM_PASTE:
      if (!editCanModify()) return;
      break;
    case CM_EXIT:
      try {
        binding_.link().updateRecord();
      } catch (...) {
        selectAll();
        if (canFocus()) setFocus();
        throw;
      }
      break;
    default:
      break;
  }
  Edit::wndProc(m);
}

// ---- DBMemo --------------------------------------------------------------------------------------

DBMemo::DBMemo(rtl::Component* owner) : Memo(owner), binding_(this) {
  binding_.wire([this] { dataChange(); }, [this] { updateData(); });
}

DBMemo::~DBMemo() { binding_.unwire(); }

void DBMemo::dataChange() {
  loading_ = true;
  db::Field* f = field();
  setText(f && !f->isNull() ? f->asString() : std::string());
  loading_ = false;
}

void DBMemo::updateData() {
  if (db::Field* f = field()) f->setAsString(text());
}

void DBMemo::change() {
  if (!loading_) binding_.link().modify();
  Memo::change();
}

void DBMemo::reset() {
  binding_.link().reset();
  selectAll();
}

void DBMemo::keyDown(int& key, ShiftState shift) {
  if (key == VK_DELETE || (key == VK_INSERT && (shift & ssShift)) || key == VK_BACK) {
    if (!binding_.link().edit()) {
      key = 0;
      return;
    }
  }
  Memo::keyDown(key, shift);
}

void DBMemo::keyPress(char32_t& ch) {
  if (isTypedKey(ch) || ch == 13) {
    if (!binding_.link().edit()) {
      ch = 0;
      return;
    }
  } else if (ch == 27) {
    reset();
    ch = 0;
    return;
  }
  Memo::keyPress(ch);
}

void DBMemo::wndProc(Message& m) {
  if (dataControlMessage(*this, binding_.link(), m)) return;
  switch (m.msg) {
    case WM_CUT:
    case WM_PASTE:
      if (!binding_.link().edit()) return;
      break;
    case CM_EXIT:
      try {
        binding_.link().updateRecord();
      } catch (...) {
        if (canFocus()) setFocus();
        throw;
      }
      break;
    default:
      break;
  }
  Memo::wndProc(m);
}

// ---- DBComboBox ----------------------------------------------------------------------------------

DBComboBox::DBComboBox(rtl::Component* owner) : ComboBox(owner), binding_(this) {
  binding_.wire([this] { dataChange(); }, [this] { updateData(); });
}

DBComboBox::~DBComboBox() { binding_.unwire(); }

std::string DBComboBox::comboText() const {
  if (style() == csDropDown || style() == csSimple) return text();
  int i = itemIndex();
  return i >= 0 && i < const_cast<DBComboBox*>(this)->items().count() ? const_cast<DBComboBox*>(this)->items()[i]
                                                                       : std::string();
}

void DBComboBox::setComboText(const std::string& value) {
  if (value == comboText()) return;
  if (style() != csDropDown) {
    int i = items().indexOf(value);
    setItemIndex(i);
    if (i >= 0) return;
  }
  if (style() == csDropDown || style() == csSimple) setText(value);
}

void DBComboBox::updateTextLimit() {
  if (int limit = binding_.textLimit(maxLength(), showsFieldText()); limit != maxLength()) setMaxLength(limit);
}

void DBComboBox::dataChange() {
  if (droppedDown()) return;
  loading_ = true;
  db::Field* f = field();
  updateTextLimit();
  setComboText(f ? f->text() : std::string());
  loading_ = false;
}

void DBComboBox::updateData() {
  db::Field* f = field();
  if (!f) return;
  storeEnteredText(*f, comboText());
}

bool DBComboBox::editCanModify() { return binding_.link().edit(); }

void DBComboBox::storePending() {
  try {
    binding_.link().updateRecord();
  } catch (const rtl::EAbort&) {
    selectAll();
    if (canFocus()) setFocus();
    throw;
  } catch (const std::exception& e) {
    selectAll();
    if (canFocus()) setFocus();
    // The refusal is told here, once, however the combo was left (a click on a grid's cell, a button that takes
    // the focus, Tab, Enter, a choice): what asked for the store then stops silently, with nothing more to tell.
    Application::instance().handleException(e);
    rtl::abort();
  }
}

void DBComboBox::change() {
  if (!loading_) binding_.link().modify();
  ComboBox::change();
}

void DBComboBox::select() {
  if (!loading_) {
    if (!editCanModify()) {
      dataChange();
      return;
    }
    binding_.link().modify();
  }
  ComboBox::select();
  // A choice from the list is the value itself: the field takes it at once.
  if (!loading_) storePending();
}

void DBComboBox::dropDown() {
  // The edit starts as the list opens: a choice made in it is then not undone by the record going into edit.
  if (!loading_) editCanModify();
  ComboBox::dropDown();
}

void DBComboBox::reset() {
  binding_.link().reset();
  selectAll();
}

void DBComboBox::keyDown(int& key, ShiftState shift) {
  if ((key == VK_BACK || key == VK_DELETE || key == VK_UP || key == VK_DOWN || (key >= 32 && key <= 255)) &&
      key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) {
    if (!editCanModify() && (key == VK_UP || key == VK_DOWN)) {
      key = 0;
      return;
    }
  }
  // Enter stores what was typed, as leaving does; in an open list it chooses the item instead.
  if (key == VK_RETURN && !droppedDown() && binding_.link().modified()) storePending();
  if (!inputGoesOn()) return;
  ComboBox::keyDown(key, shift);
}

void DBComboBox::keyPress(char32_t& ch) {
  if (ch >= 32 && showsFieldText() && field() && !field()->isValidChar(ch)) {
    ch = 0;
    return;
  }
  if (isTypedKey(ch)) {
    if (!editCanModify()) {
      ch = 0;
      return;
    }
  } else if (ch == 27) {
    reset();
    ch = 0;
    return;
  }
  ComboBox::keyPress(ch);
}

void DBComboBox::wndProc(Message& m) {
  if (dataControlMessage(*this, binding_.link(), m)) return;
  switch (m.msg) {
    case WM_CUT:
    case WM_PASTE:
      // Every paste (keys, a middle click, a drop) and cut starts the edit it makes, or is refused.
      if (!editCanModify()) return;
      break;
    case CM_EXIT:
      storePending();
      break;
    default:
      break;
  }
  ComboBox::wndProc(m);
}

}  // namespace pf::ui
