/*
 * Connects a DataSet to the DataLinks that follow it. A DataSource registers with its dataset,
 * runs its own state, data and update hooks for an event and then passes the event to its links;
 * DataLink::dataEvent turns it into calls such as recordChanged. A link derives its active and
 * editing flags from the source's state, and keeps a window of rows that starts at first_ and is
 * moved to hold the cursor. FieldDataLink narrows this to one named field and reports to the
 * callbacks of its control. Loops run over a copy of links_, because a link may detach in the
 * middle.
 */
#include "pf/db/datasource.h"

#include <algorithm>

#include "pf/db/errors.h"

namespace pf::db {

// --- DataSource ---

DataSource::DataSource(rtl::Component* owner) : rtl::Component(owner) {}

DataSource::~DataSource() {
  // setDataSource(nullptr) calls back into removeLink, which erases from links_. Walking the
  // vector itself would break the iteration.
  for (DataLink* l : std::vector<DataLink*>(links_)) l->setDataSource(nullptr);
  if (dataSet_) {
    dataSet_->removeDataSource(this);
    dataSet_->removeFreeNotification(this);
  }
}

void DataSource::setDataSet(DataSet* ds) {
  if (ds == dataSet_) return;
  if (dataSet_) {
    dataSet_->removeDataSource(this);
    dataSet_->removeFreeNotification(this);
  }
  dataSet_ = ds;
  if (ds) {
    ds->addDataSource(this);
    ds->freeNotification(this);
  }
  for (DataLink* l : std::vector<DataLink*>(links_)) l->updateState();
  // lastState_ holds the state last reported, so replacing one browsing dataset by another updates
  // the links but does not run doStateChange.
  const DataSetState s = state();
  if (s != lastState_) {
    lastState_ = s;
    doStateChange();
  }
}

void DataSource::notification(rtl::Component* c, rtl::Operation op) {
  rtl::Component::notification(c, op);
  if (op == rtl::opRemove && c == dataSet_) {
    // The dataset is going: its own destructor detaches us; keep the links informed.
    dataSet_->removeDataSource(this);
    // Cleared before the loop, so that state() already answers dsInactive when the links ask for
    // it.
    dataSet_ = nullptr;
    for (DataLink* l : std::vector<DataLink*>(links_)) l->updateState();
  }
}

void DataSource::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  for (DataLink* l : std::vector<DataLink*>(links_)) l->updateState();
}

DataSetState DataSource::state() const {
  if (!dataSet_ || !enabled_) return dsInactive;
  return dataSet_->state();
}

void DataSource::edit() {
  // A dataset already in dsEdit or dsInsert is left alone; only browsing is turned into editing.
  if (autoEdit_ && dataSet_ && dataSet_->state() == dsBrowse) dataSet_->edit();
}

void DataSource::addLink(DataLink* l) {
  links_.push_back(l);
  // The new link takes on the current state at once instead of waiting for the next event.
  l->updateState();
}

void DataSource::removeLink(DataLink* l) { links_.erase(std::remove(links_.begin(), links_.end(), l), links_.end()); }

void DataSource::dataEvent(DataEvent event, std::intptr_t info) {
  if (event == DataEvent::deUpdateState) {
    const DataSetState s = state();
    if (s != lastState_) {
      lastState_ = s;
      doStateChange();
    }
  } else if (enabled_) {
    if (event == DataEvent::deFieldChange)
      doDataChange(reinterpret_cast<Field*>(info));
    else if (event == DataEvent::deRecordChange || event == DataEvent::deDataSetChange ||
             event == DataEvent::deDataSetScroll || event == DataEvent::deLayoutChange)
      doDataChange(nullptr);
    else if (event == DataEvent::deUpdateRecord)
      doUpdateData();
  }
  // A disabled source still passes deUpdateState on, so its links can turn inactive; other events
  // stop here.
  if (!enabled_ && event != DataEvent::deUpdateState) return;
  for (DataLink* l : std::vector<DataLink*>(links_)) l->dataEvent(event, info);
}

// --- DataLink ---

DataLink::DataLink() = default;

DataLink::~DataLink() {
  if (dataSource_) dataSource_->removeLink(this);
}

void DataLink::setDataSource(DataSource* ds) {
  if (ds == dataSource_) return;
  if (dataSource_) dataSource_->removeLink(this);
  dataSource_ = ds;
  // addLink already runs updateState, so the direct call is needed only when the link ends up
  // without a source.
  if (ds)
    ds->addLink(this);
  else
    updateState();
}

void DataLink::setReadOnly(bool r) {
  if (readOnly_ == r) return;
  readOnly_ = r;
  updateState();
}

void DataLink::updateState() {
  const bool a = dataSource_ && dataSource_->state() != dsInactive;
  setActive(a);
  const DataSetState s = dataSource_ ? dataSource_->state() : dsInactive;
  setEditing(a && !readOnly_ && (s == dsEdit || s == dsInsert || s == dsSetKey));
}

void DataLink::setActive(bool a) {
  if (active_ == a) return;
  active_ = a;
  if (a) {
    first_ = 0;
    adjustWindow();
  } else {
    first_ = 0;
  }
  activeChanged();
}

void DataLink::setEditing(bool e) {
  if (editing_ == e) return;
  // Stored before the callback, so a nested call with the same value returns at once.
  editing_ = e;
  editingChanged();
}

void DataLink::setBufferCount(int n) {
  if (n < 1) n = 1;
  bufferCount_ = n;
  if (active_) {
    adjustWindow();
    dataSetChanged();
  }
}

int DataLink::recordCount() const {
  DataSet* ds = dataSet();
  if (!active_ || !ds) return 0;
  // A record being inserted takes one row more than the dataset counts. With 10 records, dsInsert,
  // first_ 8 and bufferCount_ 5, the count is 11 and the result is 3.
  const int count = ds->recordCount() + (ds->state() == dsInsert ? 1 : 0);
  return std::clamp(count - first_, 0, bufferCount_);
}

int DataLink::activeRecord() const {
  DataSet* ds = dataSet();
  if (!active_ || !ds) return 0;
  return std::max(0, ds->cursorPosition() - first_);
}

void DataLink::setActiveRecord(int i) {
  DataSet* ds = dataSet();
  if (!active_ || !ds) return;
  const int pos = first_ + i;
  // The cursor's own row is passed as -1. With first_ 4 and the cursor at 6, row 2 gives -1 and
  // row 3 gives 7.
  ds->setReadPosition(pos == ds->cursorPosition() ? -1 : pos);
}

int DataLink::adjustWindow() {
  DataSet* ds = dataSet();
  if (!ds || !active_) return 0;
  const int old = first_;
  const int count = ds->recordCount() + (ds->state() == dsInsert ? 1 : 0);
  const int cur = std::max(0, ds->cursorPosition());
  // Keep the window inside the view, then bring the current row into it with the smallest move.
  first_ = std::clamp(first_, 0, std::max(0, count - bufferCount_));
  if (cur < first_) first_ = cur;
  // With 20 records, bufferCount_ 5, first_ 3 and the cursor at 9, the window ends before row 8,
  // so first_ becomes 5 and the method returns 2. dataSetScrolled receives that distance.
  if (cur >= first_ + bufferCount_) first_ = cur - bufferCount_ + 1;
  return first_ - old;
}

bool DataLink::edit() {
  if (!readOnly_ && dataSource_) dataSource_->edit();
  // The request itself sets nothing here: editing_ changes when updateState runs for the dataset's
  // new state. The result is therefore false if the dataset did not enter an editing state.
  return editing_;
}

void DataLink::updateRecord() {
  updating_ = true;
  try {
    updateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

int DataLink::moveBy(int distance) {
  DataSet* ds = dataSet();
  return ds ? ds->moveBy(distance) : 0;
}

void DataLink::dataEvent(DataEvent event, std::intptr_t info) {
  switch (event) {
    case DataEvent::deUpdateState: updateState(); break;
    case DataEvent::deDataSetChange:
      if (active_) {
        adjustWindow();
        dataSetChanged();
      }
      break;
    case DataEvent::deDataSetScroll:
      if (active_) dataSetScrolled(adjustWindow());
      break;
    case DataEvent::deRecordChange:
      if (active_) recordChanged(nullptr);
      break;
    case DataEvent::deFieldChange:
      if (active_) recordChanged(reinterpret_cast<Field*>(info));
      break;
    case DataEvent::deLayoutChange:
    case DataEvent::deFieldListChange:
      if (active_) layoutChanged();
      break;
    case DataEvent::deUpdateRecord:
      if (active_) updateRecord();
      break;
    case DataEvent::deCheckBrowseMode:
      if (active_) checkBrowseMode();
      break;
    case DataEvent::deFocusControl: focusControl(reinterpret_cast<Field*>(info)); break;
    case DataEvent::dePropertyChange: break;
  }
  (void)updating_;
}

// --- FieldDataLink ---

void FieldDataLink::setFieldName(std::string name) {
  fieldName_ = std::move(name);
  updateField();
}

void FieldDataLink::updateField() {
  Field* f = nullptr;
  // An inactive link or an empty name leaves f null, which drops the pointer to the earlier field.
  if (active() && !fieldName_.empty()) f = dataSet()->findField(fieldName_);
  if (f != field_) {
    field_ = f;
    // A null argument stands for the whole record, so the control is refreshed even when the new
    // field is null.
    recordChanged(nullptr);
  }
}

void FieldDataLink::reset() {
  modified_ = false;
  onDataChange(control_);
}

bool FieldDataLink::canModify() const {
  return !readOnly() && field_ && !field_->readOnly() && dataSet() && dataSet()->canModify();
}

bool FieldDataLink::edit() {
  if (canModify()) DataLink::edit();
  return editing();
}

void FieldDataLink::activeChanged() {
  updateField();
  onActiveChange(control_);
}

void FieldDataLink::editingChanged() { onEditingChange(control_); }

void FieldDataLink::recordChanged(Field* field) {
  if (field == nullptr || field == field_) {
    // New data from the dataset replaces what the control shows, so a pending change no longer
    // counts.
    modified_ = false;
    onDataChange(control_);
  }
}

void FieldDataLink::layoutChanged() { updateField(); }

void FieldDataLink::updateData() {
  if (modified_) {
    // If the callback throws, modified_ stays set and the change is offered again at the next
    // update.
    if (field_) onUpdateData(control_);
    modified_ = false;
  }
}

void FieldDataLink::focusControl(Field*) {}

}  // namespace pf::db
