/*
 * Runs the state machine of a dataset: opening, editing, posting, moving, filtering and telling
 * linked data sources about it. The public methods check the state, fire the before events, call
 * an internal method for the storage work, then set bof_ and eof_, change state, notify the
 * sources and fire the after events. Moving, inserting and refreshing pass through checkBrowseMode
 * first, which posts or cancels a pending edit. Notifications run through dataEvent, which holds
 * them back while controls are disabled.
 */
#include "pf/db/dataset.h"

#include <algorithm>
#include <functional>

#include "pf/db/datasource.h"
#include "pf/db/indexes.h"
#include "pf/rtl/strings.h"

namespace pf::db {

using rtl::Value;

namespace {

bool editingState(DataSetState s) { return s == dsEdit || s == dsInsert; }

// Restores a member on scope exit.
template <class T>
class Restore {
public:
  // The old value is saved before the new one is written. The object keeps a reference, so the
  // variable must outlive it; the restore also happens when an exception passes through.
  Restore(T& ref, T value) : ref_(ref), saved_(ref) { ref_ = value; }
  ~Restore() { ref_ = saved_; }

private:
  T& ref_;
  T saved_;
};

}  // namespace

DataSet::DataSet(rtl::Component* owner) : rtl::Component(owner), fieldDefs_(this) {}

DataSet::~DataSet() {
  // Loops over a copy, because detaching a source can remove it from dataSources_ during the loop.
  for (DataSource* ds : std::vector<DataSource*>(dataSources_)) ds->setDataSet(nullptr);
}

// --- fields ---

std::vector<Field*> DataSet::fieldList() const {
  std::vector<Field*> v;
  v.reserve(fields_.size());
  for (const auto& f : fields_) v.push_back(f.get());
  return v;
}

Field* DataSet::findField(std::string_view name) const {
  for (const auto& f : fields_)
    if (rtl::sameText(f->fieldName(), name)) return f.get();
  return nullptr;
}

// Has no return after error(), so it relies on that call throwing. Use findField where a missing
// name is acceptable.
Field& DataSet::fieldByName(std::string_view name) const {
  if (Field* f = findField(name)) return *f;
  error(fmtMessage(msg::FieldNotFound, {name}));
}

Field& DataSet::fieldByNumber(int fieldNo) const {
  for (const auto& f : fields_)
    if (f->fieldNo() == fieldNo) return *f;
  error(fmtMessage(msg::FieldNotFound, {rtl::intToStr(fieldNo)}));
}

std::vector<Value> DataSet::fieldValues(std::string_view names) const {
  std::vector<Value> v;
  for (const std::string& n : splitFieldNames(names)) v.push_back(fieldByName(n).value());
  return v;
}

// Takes ownership and works only while the dataset is closed. Names must be unique, ignoring case,
// but several fields may have an empty name.
Field& DataSet::addField(std::unique_ptr<Field> field) {
  checkInactive();
  if (findField(field->fieldName()) && !field->fieldName().empty())
    error(fmtMessage(msg::DuplicateFieldName, {field->fieldName()}));
  if (defaultFields_) {
    // The first persistent field replaces the default ones.
    fields_.clear();
    defaultFields_ = false;
  }
  field->dataSet_ = this;
  field->persistent_ = true;
  fields_.push_back(std::move(field));
  return *fields_.back();
}

// Hands ownership back to the caller with the back pointer cleared, or returns nullptr when the
// field does not belong to this dataset.
std::unique_ptr<Field> DataSet::removeField(Field* field) {
  checkInactive();
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (it->get() == field) {
      std::unique_ptr<Field> f = std::move(*it);
      fields_.erase(it);
      f->dataSet_ = nullptr;
      return f;
    }
  }
  return nullptr;
}

void DataSet::clearFieldObjects() {
  checkInactive();
  fields_.clear();
  defaultFields_ = false;
}

// Ties fields to their definitions. Without persistent fields one field is made per definition;
// with them, stored fields are matched by name and calculated, lookup and aggregate fields get
// slots of their own. Fields ID, TOTAL (calculated), NAME over definitions NAME, ID are bound as
// (1, -1), (-1, 0), (0, -1), and calcFieldCount_ becomes 1.
void DataSet::bindFields() {
  if (fields_.empty() || defaultFields_) {
    fields_.clear();
    for (int i = 0; i < fieldDefs_.count(); ++i) {
      const FieldDef& d = fieldDefs_[i];
      auto f = createDefaultField(d.dataType, d.size, d.precision);
      f->fieldName_ = d.name;
      f->size_ = d.size;
      if (d.precision > 0) f->precision_ = d.precision;
      f->required_ = d.required;
      f->readOnly_ = d.readOnly;
      f->fieldKind_ = d.kind == fkInternalCalc ? fkInternalCalc : fkData;
      f->dataSet_ = this;
      f->bind(i, -1);
      fields_.push_back(std::move(f));
    }
    defaultFields_ = true;
    calcFieldCount_ = 0;
    return;
  }
  int calc = 0;
  for (auto& f : fields_) {
    if (f->fieldKind() == fkCalculated || f->fieldKind() == fkLookup || f->fieldKind() == fkAggregate) {
      f->bind(-1, calc++);
      continue;
    }
    const int i = fieldDefs_.indexOf(f->fieldName());
    // A persistent field with no matching definition makes the binding fail instead of reading as
    // empty.
    if (i < 0) error(fmtMessage(msg::FieldNotFound, {f->fieldName()}));
    f->bind(i, -1);
  }
  calcFieldCount_ = calc;
}

// --- state ---

void DataSet::setReadOnly(bool r) {
  readOnly_ = r;
  dataEvent(DataEvent::dePropertyChange);
}

// A new row still being entered counts as content, although it is not in the record count.
bool DataSet::isEmpty() const { return !active() || (internalRecordCount() == 0 && state_ != dsInsert); }

int DataSet::recordCount() const {
  if (!active()) return -1;
  return internalRecordCount();
}

int DataSet::recNo() const {
  if (!active()) return 0;
  // A link reading another row of its window sees that row's number (grids number their rows this way).
  if (const int rp = readPosition(); rp >= 0) return state_ == dsInsert && rp == cursorPosition() ? 0 : rp + 1;
  if (state_ == dsInsert) return 0;
  const int p = cursorPosition();
  return p < 0 ? 0 : p + 1;
}

// Numbers start at 1 and are clamped to the range: with 5 rows, 9 goes to position 4, the last
// row.
void DataSet::setRecNo(int n) {
  checkActive();
  checkBrowseMode();
  const int count = internalRecordCount();
  if (count == 0) return;
  scrollTo(std::clamp(n, 1, count) - 1);
}

void DataSet::setState(DataSetState s) {
  if (state_ == s) return;
  state_ = s;
  // A new state starts with a clean flag, so changes are counted from the moment editing begins.
  modified_ = false;
  dataEvent(DataEvent::deUpdateState);
}

void DataSet::checkActive() const {
  if (!active()) error(msg::DataSetClosed);
}

void DataSet::checkInactive() const {
  if (active()) error(msg::DataSetOpen);
}

// While fields are being calculated only calculated and lookup fields may be written; for a search
// key or a filter any field may. Otherwise the dataset must be in edit or insert state and the
// field not read-only, a check that calculated and lookup fields skip.
void DataSet::checkEditing(const Field* field) const {
  const bool calcField = field && (field->fieldKind() == fkCalculated || field->fieldKind() == fkLookup);
  if (state_ == dsCalcFields) {
    if (!calcField) error(msg::NotEditing);
    return;
  }
  if (state_ == dsSetKey || state_ == dsFilter) return;
  if (!editingState(state_)) error(msg::NotEditing);
  if (field && field->readOnly() && !calcField)
    throw EDatabaseError(fmtMessage(msg::FieldReadOnly, {field->displayLabel()}));
}

void DataSet::error(std::string_view message) const { databaseError(message, name()); }

void DataSet::bookmarkNotFound() const { throw EDatabaseError(bookmarkNotFoundText(name())); }

void DataSet::open() {
  if (state_ != dsInactive) return;
  state_ = dsOpening;
  try {
    doBeforeOpen();
    internalOpen();
  } catch (...) {
    // Undoes a half-finished open. Errors from the cleanup are swallowed so that the caller sees
    // the one that caused it.
    state_ = dsInactive;
    try {
      internalClose();
    } catch (...) {
    }
    throw;
  }
  bof_ = true;
  eof_ = internalRecordCount() == 0;
  state_ = dsInactive;
  setState(dsBrowse);
  doAfterOpen();
  doAfterScroll();
}

void DataSet::close() {
  if (state_ == dsInactive) return;
  doBeforeClose();
  if (editingState(state_)) {
    // Closing discards a pending edit instead of posting it, and a failure to cancel does not stop
    // the close.
    try {
      internalCancel();
    } catch (...) {
    }
  }
  // Sources learn of the closed state before internalClose releases the rows they may be showing.
  setState(dsInactive);
  internalClose();
  // Default fields end with the close, so Field pointers taken from them become invalid.
  // Persistent fields survive for the next open.
  if (defaultFields_) {
    fields_.clear();
    defaultFields_ = false;
  }
  bof_ = eof_ = true;
  doAfterClose();
}

// --- editing ---

void DataSet::edit() {
  if (editingState(state_)) return;
  checkActive();
  // There is no row to edit in an empty dataset, so editing begins a new one.
  if (internalRecordCount() == 0) {
    insert();
    return;
  }
  checkBrowseMode();
  if (!canModify()) error(msg::DataSetReadOnly);
  doBeforeEdit();
  // Repeats for as long as the handler answers daRetry. daAbort ends through rtl::abort, and the
  // preset daFail passes the error on; the state has not changed yet in either case. Post and
  // remove use the same pattern.
  for (;;) {
    try {
      internalEdit();
      break;
    } catch (EDatabaseError& e) {
      DataAction action = DataAction::daFail;
      onEditError(this, e, action);
      if (action == DataAction::daRetry) continue;
      if (action == DataAction::daAbort) rtl::abort();
      throw;
    }
  }
  setState(dsEdit);
  dataEvent(DataEvent::deRecordChange, 0);
  doAfterEdit();
}

void DataSet::doInsert(bool append) {
  checkActive();
  checkBrowseMode();
  if (!canModify()) error(msg::DataSetReadOnly);
  doBeforeInsert();
  doBeforeScroll();
  internalInsert(append);
  bof_ = eof_ = false;
  setState(dsInsert);
  dataEvent(DataEvent::deDataSetChange);
  doOnNewRecord();
  // Defaults filled in by the new-record handler do not count as changes, so leaving an untouched
  // new row cancels it instead of posting it.
  modified_ = false;
  doAfterInsert();
  doAfterScroll();
}

void DataSet::insert() { doInsert(false); }
void DataSet::append() { doInsert(true); }

// Asks the linked sources to hand over values they still hold. While controls are disabled
// dataEvent drops the request.
void DataSet::updateRecord() {
  if (!editingState(state_) && state_ != dsSetKey) error(msg::NotEditing);
  dataEvent(DataEvent::deUpdateRecord);
}

void DataSet::post() {
  checkActive();
  if (!editingState(state_)) return;
  // Comes before the before-post event, so that its handler sees the values the sources have just
  // delivered.
  updateRecord();
  doBeforePost();
  for (;;) {
    try {
      internalPost();
      break;
    } catch (EDatabaseError& e) {
      DataAction action = DataAction::daFail;
      onPostError(this, e, action);
      if (action == DataAction::daRetry) continue;
      if (action == DataAction::daAbort) rtl::abort();
      throw;
    }
  }
  bof_ = eof_ = false;
  setState(dsBrowse);
  dataEvent(DataEvent::deDataSetChange);
  doAfterPost();
}

void DataSet::cancel() {
  if (!editingState(state_)) return;
  doBeforeCancel();
  internalCancel();
  const int count = internalRecordCount();
  bof_ = count == 0;
  eof_ = count == 0;
  setState(dsBrowse);
  dataEvent(DataEvent::deDataSetChange);
  doAfterCancel();
}

void DataSet::remove() {
  checkActive();
  // A row not yet posted is not in the store, so deleting it amounts to cancelling.
  if (state_ == dsInsert) {
    cancel();
    return;
  }
  if (internalRecordCount() == 0) error(msg::EmptyDataSet);
  if (!canModify()) error(msg::DataSetReadOnly);
  // Only the event is sent, not a full checkBrowseMode, so pending changes are not posted to a row
  // about to go.
  dataEvent(DataEvent::deCheckBrowseMode);
  doBeforeDelete();
  doBeforeScroll();
  for (;;) {
    try {
      internalDelete();
      break;
    } catch (EDatabaseError& e) {
      DataAction action = DataAction::daFail;
      onDeleteError(this, e, action);
      if (action == DataAction::daRetry) continue;
      if (action == DataAction::daAbort) rtl::abort();
      throw;
    }
  }
  const int count = internalRecordCount();
  bof_ = count == 0;
  eof_ = count == 0 || cursorPosition() >= count;
  if (state_ != dsBrowse) setState(dsBrowse);
  dataEvent(DataEvent::deDataSetChange);
  doAfterDelete();
  doAfterScroll();
}

void DataSet::checkBrowseMode() {
  checkActive();
  dataEvent(DataEvent::deCheckBrowseMode);
  if (state_ == dsSetKey) {
    setState(dsBrowse);
    return;
  }
  if (editingState(state_)) {
    // Must precede the test of modified_, because a value delivered by a source may be what sets
    // the flag.
    updateRecord();
    if (modified_)
      post();
    else
      cancel();
  }
}

void DataSet::refresh() {
  checkActive();
  checkBrowseMode();
  doBeforeRefresh();
  refreshLostRow_ = false;
  internalRefresh();
  const int count = internalRecordCount();
  bof_ = count == 0 || cursorPosition() <= 0;
  eof_ = count == 0;
  doAfterRefresh();
  dataEvent(DataEvent::deDataSetChange);
  // The lost row is reported last, after the sources have been told about the new data, so they
  // are up to date even though the call throws.
  if (refreshLostRow_) {
    refreshLostRow_ = false;
    bookmarkNotFound();
  }
}

void DataSet::insertRecord(const std::vector<Value>& values) {
  insert();
  // Values are matched to fields by position and surplus ones are ignored. An unassigned value
  // leaves the field's default, whereas null overwrites it.
  for (std::size_t i = 0; i < values.size() && i < fields_.size(); ++i)
    if (!values[i].isUnassigned()) fields_[i]->setValue(values[i]);
  post();
}

void DataSet::appendRecord(const std::vector<Value>& values) {
  append();
  for (std::size_t i = 0; i < values.size() && i < fields_.size(); ++i)
    if (!values[i].isUnassigned()) fields_[i]->setValue(values[i]);
  post();
}

void DataSet::clearFields() {
  if (!editingState(state_)) error(msg::NotEditing);
  for (auto& f : fields_)
    if (f->fieldKind() == fkData || f->fieldKind() == fkInternalCalc) setFieldData(*f, Value::null());
  // setFieldData is called directly, so the flag is set by hand and one record event stands for
  // all fields.
  modified_ = true;
  dataEvent(DataEvent::deRecordChange, 0);
}

// Writing a calculated field does not make the row modified. During calculation and filtering no
// events go out, since handlers could otherwise react to values that are only temporary.
void DataSet::fieldChanged(Field& field) {
  if (field.fieldKind() == fkData || field.fieldKind() == fkInternalCalc) modified_ = true;
  if (state_ != dsCalcFields && state_ != dsFilter) {
    field.onChange(&field);
    dataEvent(DataEvent::deFieldChange, reinterpret_cast<std::intptr_t>(&field));
  }
}

void DataSet::calculateFields() {
  if (calcFieldCount_ == 0 && !onCalcFields) return;
  // Changes state_ without setState, so no source is notified and modified_ keeps its value.
  Restore<DataSetState> guard(state_, dsCalcFields);
  doOnCalcFields();
}

// --- navigation ---

void DataSet::scrollTo(int pos) {
  const int old = cursorPosition();
  const Bookmark oldRow = rowIdentity();
  doBeforeScroll();
  internalSetPosition(pos);
  afterScrollNotify(old, oldRow);
}

void DataSet::afterScrollNotify(int oldPos, const Bookmark& oldRow) {
  const int now = cursorPosition();
  // The row is compared as well as the position, because another row may by now stand at the same
  // position.
  if (now != oldPos || !(rowIdentity() == oldRow)) {
    notifyScrolled(now - oldPos);
    doAfterScroll();
  }
}

// Runs a change that rebuilds the visible rows, then goes to the first one. The old row is noted
// before the rebuild, so the after-scroll event fires only if the current row is really another.
void DataSet::resetView(const std::function<void()>& rebuild) {
  checkBrowseMode();
  const Bookmark oldRow = rowIdentity();
  doBeforeScroll();
  rebuild();
  internalFirst();
  bof_ = true;
  eof_ = internalRecordCount() == 0;
  dataEvent(DataEvent::deDataSetChange);
  if (!(rowIdentity() == oldRow)) doAfterScroll();
}

void DataSet::first() {
  checkActive();
  checkBrowseMode();
  const int old = cursorPosition();
  const Bookmark oldRow = rowIdentity();
  doBeforeScroll();
  internalFirst();
  bof_ = true;
  eof_ = internalRecordCount() == 0;
  afterScrollNotify(old, oldRow);
}

void DataSet::last() {
  checkActive();
  checkBrowseMode();
  const int old = cursorPosition();
  const Bookmark oldRow = rowIdentity();
  doBeforeScroll();
  internalLast();
  eof_ = true;
  bof_ = internalRecordCount() == 0;
  afterScrollNotify(old, oldRow);
}

void DataSet::next() { moveBy(1); }
void DataSet::prior() { moveBy(-1); }

// Returns the distance actually moved. With 10 rows and the cursor at 8, moveBy(5) aims at 13,
// stops at 9, sets eof_ and returns 1. Landing exactly on the last row does not set eof_; it takes
// one more step, which moves nothing and returns 0. Loops that run until eof_ rely on this to
// visit the last row.
int DataSet::moveBy(int distance) {
  checkActive();
  checkBrowseMode();
  const int count = internalRecordCount();
  const int old = cursorPosition();
  const Bookmark oldRow = rowIdentity();
  doBeforeScroll();
  if (count == 0) {
    bof_ = eof_ = true;
    return 0;
  }
  int target = old + distance;
  if (distance > 0) {
    if (target >= count) {
      target = count - 1;
      eof_ = true;
    } else {
      eof_ = false;
    }
    bof_ = false;
  } else if (distance < 0) {
    if (target < 0) {
      target = 0;
      bof_ = true;
    } else {
      bof_ = false;
    }
    eof_ = false;
  }
  if (target != old) internalSetPosition(target);
  afterScrollNotify(old, oldRow);
  return cursorPosition() - old;
}

void DataSet::gotoBookmark(const Bookmark& b) {
  checkActive();
  checkBrowseMode();
  // Checked after the pending edit is settled, since posting may change which rows exist.
  if (!bookmarkValid(b)) bookmarkNotFound();
  const int old = cursorPosition();
  const Bookmark oldRow = rowIdentity();
  doBeforeScroll();
  internalGotoBookmark(b);
  bof_ = eof_ = false;
  afterScrollNotify(old, oldRow);
}

// --- filters ---

void DataSet::setFiltered(bool f) {
  if (filtered_ == f) return;
  if (!active()) {
    filtered_ = f;
    return;
  }
  // The flag is set inside the callback, so a pending edit is settled while the old filter still
  // applies.
  resetView([&] {
    filtered_ = f;
    filterChanged();
  });
}

void DataSet::setFilter(std::string text) {
  if (!active()) {
    filterText_ = std::move(text);
    return;
  }
  if (!filtered_) {
    checkBrowseMode();
    filterText_ = std::move(text);
    filterChanged();  // compiled now so that a bad expression is reported here
    return;
  }
  resetView([&] {
    filterText_ = std::move(text);
    filterChanged();
  });
}

void DataSet::setFilterOptions(FilterOptions o) {
  if (!active() || !filtered_) {
    filterOptions_ = o;
    if (active()) filterChanged();
    return;
  }
  resetView([&] {
    filterOptions_ = o;
    filterChanged();
  });
}

// --- controls and sources ---

void DataSet::disableControls() { ++disableCount_; }

// Calls nest, and only the one matching the first disableControls sends anything; a surplus call
// is ignored.
void DataSet::enableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ > 0) return;
  const bool state = stateChangedWhileDisabled_, changed = changedWhileDisabled_;
  // The marks are cleared before the events go out, because a handler may disable the controls
  // again and set them anew.
  stateChangedWhileDisabled_ = changedWhileDisabled_ = false;
  if (state) dataEvent(DataEvent::deUpdateState);
  if (changed || state) dataEvent(DataEvent::deDataSetChange);
}

void DataSet::dataEvent(DataEvent event, std::intptr_t info) {
  // Scrolls, field changes and the like shrink to one mark, so a long loop ends in a single
  // refresh. Requests to check browse mode or update the record are not kept, as they matter only
  // at that moment.
  if (disableCount_ > 0) {
    // Links hear nothing while the controls are disabled; what happened is told once they are enabled.
    if (event == DataEvent::deUpdateState)
      stateChangedWhileDisabled_ = true;
    else if (event != DataEvent::deCheckBrowseMode && event != DataEvent::deUpdateRecord)
      changedWhileDisabled_ = true;
    return;
  }
  // Uses a copy because a handler may attach or detach sources during the loop.
  for (DataSource* ds : std::vector<DataSource*>(dataSources_)) ds->dataEvent(event, info);
}

void DataSet::notifyScrolled(int distance) { dataEvent(DataEvent::deDataSetScroll, distance); }

void DataSet::addDataSource(DataSource* ds) {
  if (std::find(dataSources_.begin(), dataSources_.end(), ds) == dataSources_.end()) dataSources_.push_back(ds);
}

void DataSet::removeDataSource(DataSource* ds) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), ds), dataSources_.end());
}

}  // namespace pf::db

namespace pf::db {

// Without a handler each row passes, and accept starts as true, so a handler has to reject rows
// explicitly. The dsFilter state lasts for the call and is restored even if the handler throws.
bool DataSet::filterRecordEvent() {
  if (!onFilterRecord) return true;
  bool accept = true;
  Restore<DataSetState> guard(state_, dsFilter);
  onFilterRecord(this, accept);
  return accept;
}

}  // namespace pf::db
