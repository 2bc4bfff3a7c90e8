#pragma once
// DataSet: the abstract dataset with its fields, the state machine and its events, navigation, bookmarks and the
// notification of data sources. The row storage lives in CustomMemData (memdata.h).
//
// The do... virtuals only fire their event: descendants override them and may leave out the inherited step, so
// every piece of bookkeeping (state, links, cursor) is done by the public operations around them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pf/db/errors.h"
#include "pf/db/field.h"
#include "pf/db/fielddefs.h"
#include "pf/db/types.h"
#include "pf/rtl/component.h"
#include "pf/rtl/events.h"
#include "pf/rtl/value.h"

namespace pf::db {

class DataSet;
class DataSource;
class DataLink;

using DataSetNotifyEvent = rtl::Event<DataSet*>;
using FilterRecordEvent = rtl::Event<DataSet*, bool&>;
enum class DataAction : std::uint8_t { daFail, daAbort, daRetry };
using DataSetErrorEvent = rtl::Event<DataSet*, EDatabaseError&, DataAction&>;

// A row position that survives scrolling, sorting and filtering: the row store it belongs to and the row's
// stable id. Empty = no bookmark.
struct Bookmark {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint32_t row = 0;
  bool empty() const { return store == nullptr; }
  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

class DataSet : public rtl::Component {
public:
  explicit DataSet(rtl::Component* owner = nullptr);
  ~DataSet() override;

  // --- fields ---
  FieldDefs& fieldDefs() { return fieldDefs_; }
  const FieldDefs& fieldDefs() const { return fieldDefs_; }
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  Field* fields(int i) const { return fields_.at(static_cast<std::size_t>(i)).get(); }
  std::vector<Field*> fieldList() const;
  Field* findField(std::string_view name) const;  // case-insensitive; nullptr when absent
  Field& fieldByName(std::string_view name) const;  // EDatabaseError("Field '%s' not found")
  Field& fieldByNumber(int fieldNo) const;          // by layout column
  rtl::Value fieldValue(std::string_view name) const { return fieldByName(name).value(); }
  void setFieldValue(std::string_view name, const rtl::Value& v) { fieldByName(name).setValue(v); }
  // Values of several fields "A;B" (one field: its value; several: the values in order).
  std::vector<rtl::Value> fieldValues(std::string_view names) const;
  // Persistent field: created before open(), bound to the field definition of the same name (data fields) or
  // computed (fkCalculated) / stored (fkInternalCalc). The dataset owns it.
  Field& addField(std::unique_ptr<Field> field);
  template <class F, class... A>
  F& addField(std::string name, A&&... args) {
    auto f = std::make_unique<F>(std::forward<A>(args)...);
    f->setFieldName(std::move(name));
    return static_cast<F&>(addField(std::move(f)));
  }
  // Removes a field from a closed dataset and hands it back.
  std::unique_ptr<Field> removeField(Field* field);
  // Removes every field (closed dataset only); default fields are made again at the next open.
  void clearFieldObjects();
  // True while the fields were made from the definitions at open (no persistent fields).
  bool defaultFields() const { return defaultFields_; }

  // --- state ---
  bool active() const { return state_ != dsInactive && state_ != dsOpening; }
  void setActive(bool a) { a ? open() : close(); }
  void open();
  void close();
  DataSetState state() const { return state_; }
  bool modified() const { return modified_; }
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool r);
  virtual bool canModify() const { return !readOnly_; }
  bool isEmpty() const;
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  // Rows in the current view (ranges and filters applied); -1 when closed.
  int recordCount() const;
  // 1-based position in the current view; 0 when empty or while inserting a row that is not yet placed.
  // While a link reads another row of its window (setReadPosition), that row's number.
  int recNo() const;
  void setRecNo(int n);

  // --- navigation and editing ---
  void first();
  void last();
  void next();
  void prior();
  // Moves by `distance` rows within the view; returns the distance actually moved.
  int moveBy(int distance);
  void edit();
  void insert();
  void append();
  void post();
  void cancel();
  void remove();  // Delete
  void refresh();
  void checkBrowseMode();
  // Asks the links to write their pending edits.
  void updateRecord();
  // Inserts / appends a row with the given values (by field position; missing values are null) and posts it.
  void insertRecord(const std::vector<rtl::Value>& values);
  void appendRecord(const std::vector<rtl::Value>& values);
  // Sets every field of the edited row to null.
  void clearFields();

  // --- controls ---
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }

  // --- bookmarks ---
  virtual Bookmark getBookmark() const = 0;
  // Moves to the row; a row that is gone or outside the view raises the bookmark text.
  void gotoBookmark(const Bookmark& b);
  virtual bool bookmarkValid(const Bookmark& b) const = 0;
  // Order of two bookmarks in the current view: <0, 0, >0 (an empty or invalid bookmark sorts first).
  virtual int compareBookmarks(const Bookmark& a, const Bookmark& b) const = 0;

  // --- searching and filtering ---
  // Scans the current order from the first row; true moves the cursor to the match.
  virtual bool locate(std::string_view keyFields, const std::vector<rtl::Value>& keyValues,
                      LocateOptions options = 0) = 0;
  bool locate(std::string_view keyField, const rtl::Value& keyValue, LocateOptions options = 0) {
    return locate(keyField, std::vector<rtl::Value>{keyValue}, options);
  }
  // Value(s) of resultFields in the first row matching the keys, without moving; Null when none matches.
  virtual rtl::Value lookup(std::string_view keyFields, const std::vector<rtl::Value>& keyValues,
                            std::string_view resultFields) = 0;
  bool filtered() const { return filtered_; }
  // Virtual: a dataset may keep its record across a filter change, whoever changes it.
  virtual void setFiltered(bool f);
  const std::string& filter() const { return filterText_; }
  virtual void setFilter(std::string text);
  FilterOptions filterOptions() const { return filterOptions_; }
  void setFilterOptions(FilterOptions o);

  // --- events ---
  DataSetNotifyEvent beforeOpen, afterOpen, beforeClose, afterClose;
  DataSetNotifyEvent beforeInsert, afterInsert, beforeEdit, afterEdit;
  DataSetNotifyEvent beforePost, afterPost, beforeCancel, afterCancel;
  DataSetNotifyEvent beforeDelete, afterDelete, beforeScroll, afterScroll;
  DataSetNotifyEvent beforeRefresh, afterRefresh;
  DataSetNotifyEvent onNewRecord, onCalcFields;
  FilterRecordEvent onFilterRecord;
  DataSetErrorEvent onPostError, onEditError, onDeleteError;

  // --- data sources (maintained by DataSource) ---
  const std::vector<DataSource*>& dataSources() const { return dataSources_; }
  // Sends an event to every data source and its links (nothing while controls are disabled, except state
  // changes which are remembered and sent once controls are enabled again).
  void dataEvent(DataEvent event, std::intptr_t info = 0);

  // --- engine side, used by fields and links ---
  // Value of a field in the record the dataset reads from now (edited buffer, the row being filtered or
  // calculated, a link's active record, or the current row).
  virtual rtl::Value getFieldData(const Field& field) const = 0;
  // The text a text field of the current record holds, as stored, without a copy: false when the dataset keeps it
  // otherwise (the field is then read). The text lasts while the record and its data stay.
  virtual bool storedText(const Field& field, std::string_view& text) const {
    (void)field;
    (void)text;
    return false;
  }
  // Stores a value already converted by the field.
  virtual void setFieldData(Field& field, const rtl::Value& value) = 0;
  // The stored (pre-edit) value of the current row.
  virtual rtl::Value getOldFieldData(const Field& field) const = 0;
  // Called by Field::setValue after the value was stored (modified flag, OnChange, links).
  void fieldChanged(Field& field);
  // Reads are redirected to the row at view position `pos` (0-based; -1 = back to the cursor). No event fires.
  virtual void setReadPosition(int pos) = 0;
  virtual int readPosition() const = 0;
  // 0-based position of the cursor in the view (-1 when empty).
  virtual int cursorPosition() const = 0;
  // Describes the structure into fieldDefs() without opening (FieldDefs::update()).
  virtual void describeFieldDefs() {}

protected:
  // Raises "Cannot perform this operation on a closed dataset" unless active; called by public operations
  // (but not by open() itself before doAfterOpen).
  virtual void checkActive() const;
  void checkInactive() const;
  void checkEditing(const Field* field) const;

  // Event hooks (fire the matching event).
  virtual void doBeforeOpen() { beforeOpen(this); }
  virtual void doAfterOpen() { afterOpen(this); }
  virtual void doBeforeClose() { beforeClose(this); }
  virtual void doAfterClose() { afterClose(this); }
  virtual void doBeforeInsert() { beforeInsert(this); }
  virtual void doAfterInsert() { afterInsert(this); }
  virtual void doBeforeEdit() { beforeEdit(this); }
  virtual void doAfterEdit() { afterEdit(this); }
  virtual void doBeforePost() { beforePost(this); }
  virtual void doAfterPost() { afterPost(this); }
  virtual void doBeforeCancel() { beforeCancel(this); }
  virtual void doAfterCancel() { afterCancel(this); }
  virtual void doBeforeDelete() { beforeDelete(this); }
  virtual void doAfterDelete() { afterDelete(this); }
  virtual void doBeforeScroll() { beforeScroll(this); }
  virtual void doAfterScroll() { afterScroll(this); }
  virtual void doBeforeRefresh() { beforeRefresh(this); }
  virtual void doAfterRefresh() { afterRefresh(this); }
  virtual void doOnNewRecord() { onNewRecord(this); }
  virtual void doOnCalcFields() { onCalcFields(this); }

  // Storage primitives.
  virtual void internalOpen() = 0;    // rows available, fields bound (bindFields)
  virtual void internalClose() = 0;
  virtual void internalEdit() = 0;    // copy the current row into the edit buffer
  virtual void internalInsert(bool append) = 0;  // new empty buffer placed before the current row / at the end
  virtual void internalPost() = 0;    // store the buffer (checks required fields)
  virtual void internalCancel() = 0;  // drop the buffer
  virtual void internalDelete() = 0;  // remove the current row
  virtual void internalRefresh() = 0;
  virtual void internalFirst() = 0;
  virtual void internalLast() = 0;
  // Moves the cursor to view position pos (clamped); no event.
  virtual void internalSetPosition(int pos) = 0;
  virtual int internalRecordCount() const = 0;
  virtual bool isCursorOpen() const = 0;
  // Re-reads the filter settings (called when filter, filtered or the options change while open).
  virtual void filterChanged() {}

  // Makes default fields from the definitions (none persistent) or binds the persistent ones; raises
  // "Field '%s' not found" for a persistent data field without a definition.
  void bindFields();
  void setState(DataSetState s);
  void setModified(bool m) { modified_ = m; }
  // Sets Bof/Eof from the cursor after a move.
  void setBofEof(bool bof, bool eof) {
    bof_ = bof;
    eof_ = eof;
  }
  // The data sources and links learn of a scroll by `distance` rows / of a changed record or field.
  void notifyScrolled(int distance);
  // Runs OnCalcFields for the record now read (state dsCalcFields around it).
  void calculateFields();
  bool hasCalcFields() const { return calcFieldCount_ > 0; }
  int calcFieldCount() const { return calcFieldCount_; }
  // Raises the bookmark-not-found text for this dataset.
  [[noreturn]] void bookmarkNotFound() const;
  // Moves to a row of a valid bookmark (no events).
  virtual void internalGotoBookmark(const Bookmark& b) = 0;
  // The current row as a bookmark, without checks (empty when none): tells whether a move changed the row.
  virtual Bookmark rowIdentity() const { return {}; }
  // The view changes under the cursor (filter, range): BeforeScroll, rebuild, first row, links told,
  // AfterScroll when the current row is another one.
  void resetView(const std::function<void()>& rebuild);
  [[noreturn]] void error(std::string_view message) const;
  // Called by internalRefresh when the row the cursor was on is gone (refresh then raises the bookmark text).
  void markRefreshLostRow() { refreshLostRow_ = true; }
  // Switches the state without notifying anyone (the short dsFilter / dsCalcFields excursions); returns the old.
  DataSetState swapState(DataSetState s) {
    const DataSetState old = state_;
    state_ = s;
    return old;
  }
  // Runs OnFilterRecord for the record now read (state dsFilter around it); true = accepted.
  bool filterRecordEvent();

private:
  friend class DataSource;
  friend class Field;
  void addDataSource(DataSource* ds);
  void removeDataSource(DataSource* ds);
  void doInsert(bool append);
  void scrollTo(int pos);  // the common scroll path (events only when the row changes)
  void afterScrollNotify(int oldPos, const Bookmark& oldRow);

  FieldDefs fieldDefs_;
  std::vector<std::unique_ptr<Field>> fields_;
  bool defaultFields_ = false;
  int calcFieldCount_ = 0;
  DataSetState state_ = dsInactive;
  bool modified_ = false;
  bool readOnly_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool filtered_ = false;
  std::string filterText_;
  FilterOptions filterOptions_ = 0;
  int disableCount_ = 0;
  bool changedWhileDisabled_ = false;
  bool refreshLostRow_ = false;
  bool stateChangedWhileDisabled_ = false;
  std::vector<DataSource*> dataSources_;
};

}  // namespace pf::db
