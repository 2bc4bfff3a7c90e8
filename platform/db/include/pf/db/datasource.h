#pragma once
// Data sources and data links: how controls follow a dataset. Each link sees a window of bufferCount
// consecutive rows of the dataset's view (its record window) and may read any row of it without moving the
// cursor (setActiveRecord / ActiveRecordScope).

#include <cstdint>
#include <string>
#include <vector>

#include "pf/db/dataset.h"
#include "pf/rtl/component.h"
#include "pf/rtl/events.h"

namespace pf::db {

class DataLink;

using DataChangeEvent = rtl::Event<rtl::Component*, Field*>;

class DataSource : public rtl::Component {
public:
  explicit DataSource(rtl::Component* owner = nullptr);
  ~DataSource() override;

  DataSet* dataSet() const { return dataSet_; }
  virtual void setDataSet(DataSet* ds);
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool autoEdit() const { return autoEdit_; }
  void setAutoEdit(bool a) { autoEdit_ = a; }
  // The dataset's state, dsInactive when disabled or without dataset.
  DataSetState state() const;
  // Puts the dataset in edit mode when autoEdit and it is browsing.
  void edit();
  const std::vector<DataLink*>& dataLinks() const { return links_; }

  rtl::NotifyEvent onStateChange;
  DataChangeEvent onDataChange;  // field nullptr = the whole record
  rtl::NotifyEvent onUpdateData;

  void notification(rtl::Component* c, rtl::Operation op) override;

protected:
  // Hooks behind the events (replaceable by descendants).
  virtual void doStateChange() { onStateChange(this); }
  virtual void doDataChange(Field* field) { onDataChange(this, field); }
  virtual void doUpdateData() { onUpdateData(this); }

private:
  friend class DataSet;
  friend class DataLink;
  void dataEvent(DataEvent event, std::intptr_t info);
  void addLink(DataLink* l);
  void removeLink(DataLink* l);

  DataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  DataSetState lastState_ = dsInactive;
  std::vector<DataLink*> links_;
};

class DataLink {
public:
  DataLink();
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  DataSource* dataSource() const { return dataSource_; }
  void setDataSource(DataSource* ds);
  DataSet* dataSet() const { return dataSource_ ? dataSource_->dataSet() : nullptr; }
  // Linked to an open dataset through an enabled source.
  bool active() const { return active_; }
  // The dataset is in edit or insert state (and the link is not read-only).
  bool editing() const { return editing_; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r);

  // --- record window ---
  int bufferCount() const { return bufferCount_; }
  void setBufferCount(int n);
  // Rows in the window (at most bufferCount).
  int recordCount() const;
  // Slot of the current row in the window (0-based).
  int activeRecord() const;
  // Field reads of the dataset return the row in slot i (no cursor move, no event) until it is set back.
  void setActiveRecord(int i);
  // View position of slot 0.
  int firstRecord() const { return first_; }

  // Edit through the source (autoEdit); true when the dataset is now editing.
  bool edit();
  // Writes the control's pending change (updateData) as the dataset would ask.
  void updateRecord();
  int moveBy(int distance);

protected:
  virtual void activeChanged() {}
  virtual void editingChanged() {}
  virtual void dataSetChanged() { recordChanged(nullptr); }
  virtual void dataSetScrolled(int /*distance*/) { dataSetChanged(); }
  virtual void recordChanged(Field* /*field*/) {}
  virtual void layoutChanged() { dataSetChanged(); }
  virtual void updateData() {}
  virtual void checkBrowseMode() {}
  virtual void focusControl(Field* /*field*/) {}

private:
  friend class DataSource;
  void dataEvent(DataEvent event, std::intptr_t info);
  void updateState();
  void setActive(bool a);
  void setEditing(bool e);
  int adjustWindow();  // returns how far slot 0 moved (positive = down the view)

  DataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  int bufferCount_ = 1;
  int first_ = 0;
};

// Restores the dataset's read position on scope exit (grids painting rows of their window).
class ActiveRecordScope {
public:
  explicit ActiveRecordScope(DataLink& link) : link_(link), saved_(link.dataSet() ? link.dataSet()->readPosition() : -1) {}
  ~ActiveRecordScope() {
    if (DataSet* ds = link_.dataSet()) ds->setReadPosition(saved_);
  }
  ActiveRecordScope(const ActiveRecordScope&) = delete;
  ActiveRecordScope& operator=(const ActiveRecordScope&) = delete;

private:
  DataLink& link_;
  int saved_;
};

// A link for one field of the current record (edits, check boxes, combo boxes).
class FieldDataLink : public DataLink {
public:
  FieldDataLink() = default;

  const std::string& fieldName() const { return fieldName_; }
  void setFieldName(std::string name);
  // The bound field (nullptr when inactive or the dataset has no such field).
  Field* field() const { return field_; }
  rtl::Component* control() const { return control_; }
  void setControl(rtl::Component* c) { control_ = c; }
  bool modified() const { return modified_; }
  void modify() { modified_ = true; }
  // Re-reads the record (discarding the control's change).
  void reset();
  // Puts the dataset in edit mode for this field; false when the field cannot be edited.
  bool edit();
  bool canModify() const;

  // Replaceable handlers (a control may save them and chain to them).
  rtl::NotifyEvent onDataChange;
  rtl::NotifyEvent onUpdateData;
  rtl::NotifyEvent onActiveChange;
  rtl::NotifyEvent onEditingChange;

protected:
  void activeChanged() override;
  void editingChanged() override;
  void recordChanged(Field* field) override;
  void layoutChanged() override;
  void updateData() override;
  void focusControl(Field* field) override;

private:
  void updateField();

  std::string fieldName_;
  rtl::WatchedRef<Field> field_;
  rtl::ComponentRef<rtl::Component> control_;
  bool modified_ = false;
};

}  // namespace pf::db
