#pragma once
// CustomMemData: the in-memory row store behind every concrete dataset (memory tables, queries, stored
// procedures): client indexes, ranges, filters, bookmarks, clones, data copies and the change log.
//
// A descendant that fetches its rows (a query) overrides openData(): it fills fieldDefs(), calls createStore()
// and appends the rows with appendStoreRow(); open() then binds the fields and builds the view.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pf/db/dataset.h"
#include "pf/db/indexes.h"
#include "pf/db/roworder.h"

namespace pf::db {

namespace detail {
class RowStore;
struct Cell;
class FilterProgram;
}  // namespace detail

// Which rows of the change log are visible (a set).
enum RowType : unsigned { rtModified = 1u, rtInserted = 2u, rtDeleted = 4u, rtUnmodified = 8u };
using RowTypes = unsigned;

// Row memory of tables that went is kept (a few chunks) for the next tables; this gives it back to the system.
void releaseFreeRowMemory();

class CustomMemData : public DataSet {
public:
  explicit CustomMemData(rtl::Component* owner = nullptr);
  ~CustomMemData() override;

  // --- indexes ---
  IndexDefs& indexDefs() { return indexDefs_; }
  const IndexDefs& indexDefs() const { return indexDefs_; }
  // Selecting an index by name clears indexFieldNames and the other way round; "" = natural order.
  const std::string& indexName() const { return indexName_; }
  void setIndexName(std::string name);
  const std::string& indexFieldNames() const { return indexFieldNames_; }
  void setIndexFieldNames(std::string names);
  // The key of the active index (empty in natural order).
  const KeySpec& activeKey() const { return key_; }
  // Exact match of the first keyValues.size() fields of the active index (its case option honoured); moves
  // to the first match. False leaves the cursor where it was. "No index currently active" without an index.
  bool findKey(const std::vector<rtl::Value>& keyValues);
  // First row >= key in index order; always positions (Eof when there is none).
  void findNearest(const std::vector<rtl::Value>& keyValues);
  // Moves to the first row, in the order shown, whose text in the field `accepts` takes (a row whose field is null
  // is passed over). False leaves the cursor where it was.
  bool findFirstText(const Field& field, const std::function<bool(std::string_view)>& accepts);

  // --- ranges (inclusive, on the leading fields of the active index) ---
  void setRange(const std::vector<rtl::Value>& startValues, const std::vector<rtl::Value>& endValues);
  void cancelRange();
  bool rangeActive() const { return rangeActive_; }

  // --- DataSet ---
  bool locate(std::string_view keyFields, const std::vector<rtl::Value>& keyValues,
              LocateOptions options = 0) override;
  using DataSet::locate;
  rtl::Value lookup(std::string_view keyFields, const std::vector<rtl::Value>& keyValues,
                    std::string_view resultFields) override;
  Bookmark getBookmark() const override;
  bool bookmarkValid(const Bookmark& b) const override;
  int compareBookmarks(const Bookmark& a, const Bookmark& b) const override;
  rtl::Value getFieldData(const Field& field) const override;
  bool storedText(const Field& field, std::string_view& text) const override;
  void setFieldData(Field& field, const rtl::Value& value) override;
  rtl::Value getOldFieldData(const Field& field) const override;
  void setReadPosition(int pos) override;
  int readPosition() const override { return readPos_; }
  // While inserting: the position the new row is shown at.
  int cursorPosition() const override;

  // --- clones and copies ---
  // This dataset becomes a second cursor over source's rows (same row store and change log). keepSettings
  // copies the index, filter and range; reset = false starts on source's current row.
  void cloneCursor(CustomMemData& source, bool reset = false, bool keepSettings = true);
  // Rebuilds the view from the shared rows (after the source replaced them); stays on the same row when it can.
  void resync();
  // Deep copy: definitions of source's fields and the rows of its current view (source's cursor unmoved).
  void copyDataFrom(DataSet& source);
  // Field definitions from source's data fields (closed dataset).
  void copyFieldDefs(const DataSet& source);
  // Appends the rows of source's view, matching fields by position / by name (unmatched fields stay null).
  void appendRecordsByPosition(DataSet& source);
  void appendRecordsByName(DataSet& source);
  // Removes every row (the definitions stay).
  void emptyDataSet();
  // Rows in the store (whatever the view shows).
  int storeRowCount() const;

  // --- change log ---
  // When on, post and delete keep the original values so the changes can be listed, reverted or applied.
  bool logChanges() const { return logChanges_; }
  void setLogChanges(bool on);
  bool updatesPending() const;
  int changeCount() const;
  UpdateStatus updateStatus() const;  // of the current row
  RowTypes filterChanges() const { return filterChanges_; }
  void setFilterChanges(RowTypes types);
  // Forgets the log, keeping the current values.
  void commitUpdates();
  // Restores every logged row to its original values (inserted rows vanish, deleted rows return).
  void cancelUpdates();
  // Restores the current row.
  void revertRecord();
  struct Change {
    std::uint32_t row;
    UpdateStatus status;
  };
  // Logged rows in the order of their first change.
  std::vector<Change> changes() const;
  // Current and original value of a logged row (original of an inserted row: Null; current of a deleted: original).
  rtl::Value changeNewValue(const Change& c, const Field& field) const;
  rtl::Value changeOldValue(const Change& c, const Field& field) const;
  // Reverts one logged row (as revertRecord, for any row of the log).
  void revertChange(const Change& c);
  // Drops one row's log entry keeping its current values (after it was applied).
  void commitChange(const Change& c);

  // The row store shared by clones (engine side).
  const std::shared_ptr<detail::RowStore>& store() const { return store_; }

protected:
  // Defines the fields and fills the rows. Default: keeps rows already in the store (a loaded file, a copy,
  // a clone), otherwise makes an empty store from fieldDefs() (defs made from persistent fields when none).
  virtual void openData();
  // Re-reads the rows for refresh() (a query runs its statement again). Default: the rows stay as they are.
  virtual void refetchRows() {}
  // A fresh, empty row store from fieldDefs() (and internal-calc fields); replaces the old one for this cursor.
  void createStore();
  // Appends one row by definition position (values converted to the column types); no events.
  void appendStoreRow(const std::vector<rtl::Value>& values);
  // Appends one row whose values are already of the column kinds (drivers converting themselves): faster.
  void appendStoreRowRaw(std::vector<rtl::Value>&& values);
  // Appends one row given as the store's own cells, one per store column (readers that convert texts themselves).
  void appendStoreCells(detail::Cell* cells);
  bool hasStore() const { return store_ != nullptr; }
  // Takes a filled row store whose columns match fieldDefs() (closed dataset; nullptr drops the rows).
  void adoptStore(std::shared_ptr<detail::RowStore> store);
  // Defs from the persistent data fields (used when no definitions were given).
  void fieldDefsFromFields();

  void internalOpen() override;
  void internalClose() override;
  void internalEdit() override;
  void internalInsert(bool append) override;
  void internalPost() override;
  void internalCancel() override;
  void internalDelete() override;
  void internalRefresh() override;
  void internalFirst() override;
  void internalLast() override;
  void internalSetPosition(int pos) override;
  int internalRecordCount() const override;
  bool isCursorOpen() const override { return store_ != nullptr && viewBuilt_; }
  void internalGotoBookmark(const Bookmark& b) override;
  Bookmark rowIdentity() const override;
  void filterChanged() override;

  // Row id at a view position (-1 outside).
  std::int64_t rowAt(int pos) const;

private:
  friend class detail::RowStore;
  void storeChanged(const CustomMemData* by);  // another cursor changed the rows
  void ensureView() const;
  void rebuildView(std::int64_t keepRow);
  bool rowVisible(std::uint32_t row) const;
  bool rowPassesFilter(std::uint32_t row) const;
  bool rowInRange(std::uint32_t row) const;
  void applyKeyChange();
  void sortView();
  void resolveKey();
  int compareRows(std::uint32_t a, std::uint32_t b) const;
  // Key values converted to the kinds of the active index's columns (what compareRowToKey takes).
  std::vector<rtl::Value> probeOf(const std::vector<rtl::Value>& key) const;
  int compareRowToKey(std::uint32_t row, const std::vector<rtl::Value>& probe, std::size_t parts,
                      bool partialStrings) const;
  int lowerBound(const std::vector<rtl::Value>& probe, std::size_t parts) const;
  // The search keys of a freshly sorted view (a later change of the view sets them aside until the next sort:
  // searches then read the records alone).
  void buildSearchKeys();
  // View position of locate's match found through the active index, -1 when there is none, -2 when the
  // index cannot answer (the rows are scanned then).
  int indexedLocate(const std::vector<Field*>& fields, const std::vector<rtl::Value>& keyValues,
                    LocateOptions options) const;
  int findPosition(std::uint32_t row) const;
  int placeRow(std::uint32_t row);  // inserts into the view by the active order; returns position or -1
  void checkRequired() const;
  void compileFilter();
  const rtl::Value& calcValue(const Field& field) const;
  void saveRefreshKey();
  std::int64_t readRow() const;

  std::shared_ptr<detail::RowStore> store_;
  IndexDefs indexDefs_;
  std::string indexName_;
  std::string indexFieldNames_;
  KeySpec key_;
  std::vector<int> keyCols_;  // layout column per key part
  bool rangeActive_ = false;
  std::vector<rtl::Value> rangeStart_, rangeEnd_;
  mutable std::vector<rtl::Value> rangeStartProbe_, rangeEndProbe_;
  // An 8-byte, order-keeping image of the first key field for each view position with a value there
  // (searchBegin_..searchEnd_), so that a search touches few records; strings from the byte after the part
  // every one of them shares (searchCommon_). Valid while the view is at searchVersion_.
  std::vector<std::uint64_t> searchKeys_;
  std::string searchCommon_;
  std::uint64_t searchVersion_ = 0;
  bool searchUsable_ = false;
  int searchBegin_ = 0, searchEnd_ = 0;
  mutable bool rangeProbed_ = false;
  std::unique_ptr<detail::FilterProgram> filterProgram_;
  bool logChanges_ = false;
  RowTypes filterChanges_ = rtModified | rtInserted | rtUnmodified;

  // Row ids in view order (just a count while it is the natural order of rows only ever appended).
  mutable detail::RowOrder view_;
  mutable bool viewDirty_ = false;
  bool viewBuilt_ = false;
  mutable int cur_ = -1;
  int readPos_ = -1;
  std::int64_t readRowOverride_ = -1;  // row read while filtering
  // Edit / insert buffer.
  std::vector<rtl::Value> buf_;
  std::int64_t bufRow_ = -1;  // row being edited (-1 while inserting)
  int insertPos_ = -1;        // view position of the row being inserted
  // Calculated fields of the row last calculated.
  mutable std::vector<rtl::Value> calcBuf_;
  mutable std::int64_t calcRow_ = -2;
  mutable std::uint64_t calcStamp_ = 0;
  std::uint64_t editStamp_ = 0;
  // Where refresh() finds the current row again: its key values, taken before the rows are replaced.
  bool refreshKeySaved_ = false;
  std::int64_t refreshRow_ = -1;
  std::vector<int> refreshKeyCols_;
  std::vector<rtl::Value> refreshKeyValues_;
};

}  // namespace pf::db
