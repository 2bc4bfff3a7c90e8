/*
 * Keeps a dataset's rows in memory. A RowStore holds the records and may be shared by several
 * cursors, while a cursor's own view_ lists store row numbers after range, filter and sorting.
 * Field reads go through readRow, which picks the edit buffer or a store row; edits gather in buf_
 * and reach the store in internalPost. A cursor that changes the store tells the others through
 * storeChanged, which marks their views dirty, and ensureView rebuilds a dirty view, so code that
 * relies on a current view_ has to call it first. Key searches end in lowerBound and need view_ to
 * be in index order; locate and lookup scan when the index cannot answer.
 */
#include "pf/db/memdata.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "memdata_sort.h"
#include "memdata_store.h"
#include "pf/db/filterexpr.h"
#include "pf/rtl/strings.h"

namespace pf::db {

using rtl::Value;

namespace detail {

// A compiled filter text bound to the dataset's fields.
class FilterProgram {
public:
  std::unique_ptr<FilterExpression> expr;
  // Operand numbers inside expr are positions in this list: compileFilter hands them out and
  // rowPassesFilter turns them back into fields.
  std::vector<Field*> fields;
};

}  // namespace detail

namespace {

int sgn(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// compareText against a key whose ASCII letters are already upper case, folding the row's text as it goes.
int compareTextToUpper(std::string_view s, std::string_view upperKey) {
  // Works byte by byte while both texts are ASCII. "abc" against "ABD" finds A and B equal, then C
  // below D, and returns -1.
  const std::size_t n = std::min(s.size(), upperKey.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]);
    const unsigned char b = static_cast<unsigned char>(upperKey[i]);
    // A byte beyond ASCII in either text hands the rest to compareText. The bytes before i have
    // already compared equal, so the remainders decide.
    if ((a | b) & 0x80) return sgn(rtl::compareText(s.substr(i), upperKey.substr(i)));
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
    if (a != b) return a < b ? -1 : 1;
  }
  // When one text is the start of the other, the shorter sorts first: "AB" comes before "ABC".
  return s.size() < upperKey.size() ? -1 : (s.size() > upperKey.size() ? 1 : 0);
}

// Read position meaning "the row being inserted".
constexpr std::int64_t BufferRow = -2;

}  // namespace

CustomMemData::CustomMemData(rtl::Component* owner) : DataSet(owner) {}

// The store keeps plain pointers to its cursors and can outlive this one when another cursor
// shares it, so the pointer has to go before the object does.
CustomMemData::~CustomMemData() {
  if (store_) {
    auto& c = store_->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
}

// --- store set-up ---

void CustomMemData::fieldDefsFromFields() {
  // Definitions already present win: a field adds one only when its name is not yet defined. Kinds
  // other than data and internally calculated get no column in the store.
  for (int i = 0; i < fieldCount(); ++i) {
    Field* f = fields(i);
    if (f->fieldKind() != fkData && f->fieldKind() != fkInternalCalc) continue;
    if (fieldDefs().indexOf(f->fieldName()) >= 0) continue;
    FieldDef d;
    d.name = f->fieldName();
    d.dataType = f->dataType();
    d.size = f->size();
    d.precision = f->precision();
    d.required = f->required();
    d.fixed = f->dataType() == ftFixedChar;
    d.kind = f->fieldKind();
    fieldDefs().add(d);
  }
}

// Replaces the current store with an empty one whose columns follow fieldDefs(). Other cursors
// that share the old store keep it; this one just leaves its cursor list.
void CustomMemData::createStore() {
  if (viewBuilt_ && store_) {
    // Rows replaced while open (a refresh): pending changes would be lost, and the current row is found
    // again by its key afterwards.
    if (updatesPending()) error(msg::RefreshPending);
    // Has to run while the old store is still in place, because it reads the current row's values
    // from it. internalRefresh later sees refreshKeySaved_ and does not fetch the rows a second
    // time.
    saveRefreshKey();
  }
  if (!defaultFields()) fieldDefsFromFields();
  if (fieldDefs().empty()) error(msg::NoFieldDefs);
  // Column i gets the type of definition i. Elsewhere fieldNo() serves directly as the column
  // number, so this order must not change.
  std::vector<FieldType> types;
  for (const FieldDef& d : fieldDefs()) types.push_back(d.dataType);
  if (store_) {
    auto& c = store_->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  store_ = std::make_shared<detail::RowStore>(types);
  store_->cursors.push_back(this);
  viewDirty_ = true;
}

// Shares a store built elsewhere. The dataset must be closed; a null store is accepted and simply
// leaves this cursor without one.
void CustomMemData::adoptStore(std::shared_ptr<detail::RowStore> store) {
  checkInactive();
  if (store_) {
    auto& c = store_->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  store_ = std::move(store);
  if (store_) store_->cursors.push_back(this);
  viewDirty_ = true;
}

// Adds a row directly to the store, past the edit buffer and the change log. Before the first open
// it creates the store on demand.
void CustomMemData::appendStoreRow(const std::vector<Value>& values) {
  if (!store_) createStore();
  const std::uint32_t row = store_->append(values);
  if (viewBuilt_) {
    // A row hidden by the range or the filter does not change the view, so the rebuild is saved. A
    // visible one is not placed here; ensureView rebuilds once for however many rows were added.
    if (rowVisible(row)) viewDirty_ = true;
  }
}

void CustomMemData::appendStoreRowRaw(std::vector<Value>&& values) { appendStoreRow(values); }

void CustomMemData::appendStoreCells(detail::Cell* cells) {
  if (!store_) createStore();
  const std::uint32_t row = store_->appendCells(cells);
  if (viewBuilt_ && rowVisible(row)) viewDirty_ = true;
}

void CustomMemData::openData() {
  if (!store_) createStore();
}

// Counts live rows in the store whatever the range and filter, unlike internalRecordCount, which
// counts the view.
int CustomMemData::storeRowCount() const { return store_ ? static_cast<int>(store_->liveCount()) : 0; }

// --- open / close ---

void CustomMemData::internalOpen() {
  openData();
  if (!store_) createStore();
  // createStore has registered this cursor already, but a clone took over its source's store
  // without doing so. The search keeps a cursor from being listed, and so notified, twice.
  if (std::find(store_->cursors.begin(), store_->cursors.end(), this) == store_->cursors.end())
    store_->cursors.push_back(this);
  bindFields();
  resolveKey();
  compileFilter();
  buf_.clear();
  bufRow_ = -1;
  readPos_ = -1;
  readRowOverride_ = -1;
  calcBuf_.assign(static_cast<std::size_t>(calcFieldCount()), Value::null());
  // calcRow_ names the row calcBuf_ was computed for: a store row, -1 for no row or BufferRow
  // (-2). The value -3 matches none of them and forces the next calculated read to compute.
  calcRow_ = -3;
  viewBuilt_ = true;
  rebuildView(-1);
  cur_ = view_.empty() ? -1 : 0;
}

// Drops this cursor's share of the store. The rows live on only while something else, such as a
// clone, still holds it.
void CustomMemData::internalClose() {
  if (store_) {
    auto& c = store_->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  store_.reset();
  view_.clear();
  viewBuilt_ = false;
  viewDirty_ = false;
  cur_ = -1;
  buf_.clear();
  bufRow_ = -1;
  readPos_ = -1;
  readRowOverride_ = -1;
  filterProgram_.reset();
}

// --- view ---

void CustomMemData::storeChanged(const CustomMemData* by) {
  if (by == this) return;
  // Just marks the view; the rebuild waits for ensureView, so several changes in a row cost one
  // rebuild. The search keys go at once because they were computed from record contents that may
  // have changed.
  viewDirty_ = true;
  searchUsable_ = false;
  calcRow_ = -3;
  if (active()) dataEvent(DataEvent::deDataSetChange);
}

// Lets const readers bring the view up to date. The current row number is read from the old view
// first, so that the cursor follows the row and not its position.
void CustomMemData::ensureView() const {
  if (viewDirty_ && viewBuilt_ && store_) {
    auto* self = const_cast<CustomMemData*>(this);
    self->rebuildView(self->rowAt(cur_));
  }
}

// Turns a view position into a store row number; -1 stands for no row. The result is signed and
// wider than a row number so that the negative markers fit.
std::int64_t CustomMemData::rowAt(int pos) const {
  if (pos < 0 || pos >= static_cast<int>(view_.size())) return -1;
  return view_[static_cast<std::size_t>(pos)];
}

// While the log has entries, a row must match the filterChanges_ mask, and a row without an entry
// counts as unmodified. With an empty log the mask is not consulted.
bool CustomMemData::rowVisible(std::uint32_t row) const {
  if (!store_->logEmpty()) {
    const auto* e = store_->logEntry(row);
    RowTypes t = rtUnmodified;
    if (e) {
      switch (e->status) {
        case UpdateStatus::usModified: t = rtModified; break;
        case UpdateStatus::usInserted: t = rtInserted; break;
        case UpdateStatus::usDeleted: t = rtDeleted; break;
        default: break;
      }
    }
    if (!(filterChanges_ & t)) return false;
  }
  // The range is tested first, so the filter expression and the filter event run only for rows
  // inside it.
  return rowInRange(row) && rowPassesFilter(row);
}

// Filter expression and event read values through Field objects. Setting readRowOverride_ makes
// readRow answer with the tested row, without moving the cursor.
bool CustomMemData::rowPassesFilter(std::uint32_t row) const {
  if (!filtered()) return true;
  if (!filterProgram_ && !onFilterRecord) return true;
  auto* self = const_cast<CustomMemData*>(this);
  // The earlier override is put back, also after an exception; otherwise later field reads would
  // stay on the tested row. It is saved rather than reset to -1 because the test can run inside
  // another override.
  const std::int64_t saved = readRowOverride_;
  self->readRowOverride_ = row;
  bool ok = true;
  try {
    if (filterProgram_) {
      const auto& fields = filterProgram_->fields;
      ok = filterProgram_->expr->matches([&fields](int i) { return fields[static_cast<std::size_t>(i)]->value(); });
    }
    // The event sees only rows the expression has accepted and can reject them, but cannot bring
    // back a row the expression refused.
    if (ok) ok = self->filterRecordEvent();
  } catch (...) {
    self->readRowOverride_ = saved;
    throw;
  }
  self->readRowOverride_ = saved;
  return ok;
}

// Bounds are inclusive, and a bound shorter than the key limits just its leading fields: with a
// key on A and B, start {10} and end {10} keep all rows where A is 10. An empty bound leaves that
// side open.
bool CustomMemData::rowInRange(std::uint32_t row) const {
  if (!rangeActive_ || key_.empty()) return true;
  // The bounds are converted to column kinds once and reused for all rows. Code that changes the
  // bounds or the key must clear rangeProbed_, or rows are measured against the old values.
  if (!rangeProbed_) {
    rangeStartProbe_ = probeOf(rangeStart_);
    rangeEndProbe_ = probeOf(rangeEnd_);
    rangeProbed_ = true;
  }
  // Comparison follows index order, so on a descending field the start is the larger value. With
  // start 20 and end 10, the value 15 compares as after 20 and before 10 and stays in.
  if (!rangeStart_.empty() && compareRowToKey(row, rangeStartProbe_, rangeStart_.size(), false) < 0) return false;
  if (!rangeEnd_.empty() && compareRowToKey(row, rangeEndProbe_, rangeEnd_.size(), false) > 0) return false;
  return true;
}

// Defines the index order that binary searches in the view depend on. Two nulls count as equal and
// the next key field decides.
int CustomMemData::compareRows(std::uint32_t a, std::uint32_t b) const {
  for (std::size_t i = 0; i < key_.size(); ++i) {
    const int col = keyCols_[i];
    const KeyPart& k = key_[i];
    const bool na = store_->isNull(a, col), nb = store_->isNull(b, col);
    int c;
    if (na || nb) {
      if (na && nb) continue;
      c = na ? -1 : 1;
      // Whether nulls come first or last depends on nullsLast alone; a descending field does not
      // turn them round.
      if (k.nullsLast) c = -c;
    } else {
      c = k.collated ? store_->compareCollated(a, b, col, k.collation) : store_->compare(a, b, col, k.caseInsensitive);
      if (k.descending) c = -c;
    }
    if (c != 0) return c;
  }
  // With the row number as the last criterion, two different rows never compare equal, which lets
  // findPosition find exactly the row it was asked for.
  return a < b ? -1 : (a > b ? 1 : 0);  // ties keep the order in which the rows were added
}

// Prepares key values for compareRowToKey: converted to the column kinds, cut to the number of key
// fields, and with ASCII letters upper-cased for case-insensitive parts, so that later just the
// row's side needs folding.
std::vector<Value> CustomMemData::probeOf(const std::vector<Value>& key) const {
  std::vector<Value> probe;
  const std::size_t parts = std::min(key.size(), key_.size());
  probe.reserve(parts);
  for (std::size_t i = 0; i < parts; ++i) {
    probe.push_back(store_->toColumnKind(key[i], keyCols_[i]));
    // Collated texts are left alone, since the collation compares them as they are.
    if (key_[i].caseInsensitive && !key_[i].collated && probe.back().isString()) {
      std::string s = *probe.back().getIf<std::string>();
      for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
      probe.back() = Value(std::move(s));
    }
  }
  return probe;
}

// Returns the row's place relative to the key in index order: negative before, 0 equal in the
// compared parts, positive after. The probe must come from probeOf, because the getIf calls below
// count on the column's own kind.
int CustomMemData::compareRowToKey(std::uint32_t row, const std::vector<Value>& probe, std::size_t parts,
                                   bool partialStrings) const {
  // The probe holds values of the column kinds, so each comparison reads the record in place.
  parts = std::min({parts, probe.size(), key_.size()});
  for (std::size_t i = 0; i < parts; ++i) {
    const int col = keyCols_[i];
    const KeyPart& k = key_[i];
    const bool rn = store_->isNull(row, col), kn = probe[i].isNull();
    int c;
    if (rn || kn) {
      if (rn && kn) continue;
      c = rn ? -1 : 1;
      if (k.nullsLast) c = -c;
      if (c != 0) return c;
      continue;
    }
    switch (store_->column(col).storage) {
      case Storage::String: {
        const std::string_view s = store_->stringView(row, col);
        const std::string_view ks = *probe[i].getIf<std::string>();
        if (k.collated) {
          // A collated field is compared whole even when partialStrings is set; indexedLocate
          // turns such searches away beforehand.
          c = rtl::compareCollated(s, ks, k.collation);
        } else if (partialStrings && i + 1 == parts) {
          // The row's text is cut to the key's length, in the last part only. Key "SMITH" against
          // "SMITHSON" compares "SMITH" with "SMITH" and gives 0, while "SMI" stays shorter and
          // sorts before it.
          const std::string_view head = s.substr(0, std::min(s.size(), ks.size()));
          c = k.caseInsensitive ? compareTextToUpper(head, ks) : head.compare(ks);
        } else {
          c = k.caseInsensitive ? compareTextToUpper(s, ks) : s.compare(ks);
        }
        c = sgn(c);
        break;
      }
      case Storage::Bytes: {
        const rtl::Bytes& b = *probe[i].getIf<rtl::Bytes>();
        // string_view compares chars as unsigned bytes, so 0x80 and above come after the ASCII
        // range.
        c = sgn(store_->stringView(row, col).compare(std::string_view(reinterpret_cast<const char*>(b.data()), b.size())));
        break;
      }
      case Storage::Int: {
        const std::int64_t x = store_->intValue(row, col), y = *probe[i].getIf<std::int64_t>();
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      case Storage::Bool: {
        const std::int64_t x = store_->intValue(row, col), y = *probe[i].getIf<bool>() ? 1 : 0;
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      case Storage::Float: {
        const double x = store_->doubleValue(row, col), y = *probe[i].getIf<double>();
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      case Storage::DateTime: {
        const double x = store_->doubleValue(row, col), y = probe[i].getIf<rtl::DateTime>()->value;
        c = x < y ? -1 : (x > y ? 1 : 0);
        break;
      }
      default: c = Value::compare(store_->get(row, col), probe[i]);
    }
    // Applies to values only; the null branch above has already returned or moved on, so nulls
    // keep their own placement.
    if (k.descending) c = -c;
    if (c != 0) return c;
  }
  return 0;
}

// Recomputes view_ from the store and sets cur_ to keepRow's new position. A negative keepRow, or
// a row no longer visible, leaves the cursor near its old position.
void CustomMemData::rebuildView(std::int64_t keepRow) {
  const int oldCur = cur_;
  view_.clear();
  // Cleared before the rows are tested: a filter handler that asks for the record count reaches
  // ensureView, which would otherwise start another rebuild inside this one.
  viewDirty_ = false;
  if (!store_) return;
  view_.reserve(store_->liveCount());
  // Without log entries, range or filter no row can drop out, so the store's list is copied whole
  // instead of testing rows one by one.
  const bool everyRow = store_->logEmpty() && !(rangeActive_ && !key_.empty()) &&
                        !(filtered() && (filterProgram_ || onFilterRecord));
  if (everyRow) {
    view_ = store_->natural();
  } else {
    for (std::uint32_t row : store_->natural())
      if (rowVisible(row)) view_.push_back(row);
  }
  // Without a key the view keeps the store's natural order, which internalPost and placeRow rely
  // on.
  if (!key_.empty()) sortView();
  viewDirty_ = false;
  calcRow_ = -3;
  cur_ = keepRow >= 0 ? findPosition(static_cast<std::uint32_t>(keepRow)) : -1;
  // If the old position was 7 and five rows remain, cur_ becomes 4, the last one. A cursor that
  // had no row (-1) goes to the first.
  if (cur_ < 0 && !view_.empty()) cur_ = std::clamp(oldCur, 0, static_cast<int>(view_.size()) - 1);
  if (view_.empty()) cur_ = -1;
}

// Passes the key to sortRows in the form it takes. The collation pointers point into key_, which
// must not change during the call.
void CustomMemData::sortView() {
  std::vector<detail::SortPart> parts;
  parts.reserve(key_.size());
  for (std::size_t i = 0; i < key_.size(); ++i)
    parts.push_back({keyCols_[i], key_[i].descending, key_[i].caseInsensitive, key_[i].nullsLast,
                     key_[i].collated ? &key_[i].collation : nullptr});
  detail::sortRows(view_.list(), *store_, parts);
  buildSearchKeys();
}

// The binary search compares current record contents, so it works only while view_ is sorted by
// them. A row whose key values were just changed has to leave the view before anyone searches it.
int CustomMemData::findPosition(std::uint32_t row) const {
  if (!key_.empty() && store_->live(row)) {
    // Binary search by the total order of the index.
    auto it = std::lower_bound(view_.begin(), view_.end(), row,
                               [this](std::uint32_t a, std::uint32_t b) { return compareRows(a, b) < 0; });
    if (it != view_.end() && *it == row) return static_cast<int>(it - view_.begin());
    return -1;
  }
  // Without a key, or for a row that is no longer live and so cannot be compared, the list is
  // searched for the row number itself.
  return view_.indexOf(row);
}

// Inserts one row at its proper place and returns the position, or -1 without inserting when
// range, filter or change mask hide it. The row must not be in the view yet.
int CustomMemData::placeRow(std::uint32_t row) {
  if (!rowVisible(row)) return -1;
  int pos;
  if (!key_.empty()) {
    auto it = std::lower_bound(view_.begin(), view_.end(), row,
                               [this](std::uint32_t a, std::uint32_t b) { return compareRows(a, b) < 0; });
    pos = static_cast<int>(it - view_.begin());
  } else {
    // Natural order: the row goes before the first visible row that follows it in the store.
    const auto& nat = store_->natural();
    const int ni = store_->naturalIndexOf(row);
    // Starts at the end, which stays right when no later row of the store is visible. With store
    // order 4, 7, 9 and view 4, 9, row 7 goes before 9, at position 1.
    pos = static_cast<int>(view_.size());
    if (ni >= 0) {
      for (std::size_t j = static_cast<std::size_t>(ni) + 1; j < nat.size(); ++j) {
        const int at = view_.indexOf(nat[j]);
        if (at >= 0) {
          pos = at;
          break;
        }
      }
    }
  }
  view_.insert(static_cast<std::size_t>(pos), row);
  return pos;
}

// Fills key_ and keyCols_ side by side: entry i of one describes entry i of the other. The index
// name takes precedence over the field list, and with neither set the view is in natural order.
void CustomMemData::resolveKey() {
  rangeProbed_ = false;
  key_.clear();
  keyCols_.clear();
  if (!indexName_.empty()) {
    const IndexDef* d = indexDefs_.findDef(indexName_);
    if (!d) error(fmtMessage(msg::IndexNotFound, {indexName_}));
    key_ = keySpecOf(*d);
  } else if (!indexFieldNames_.empty()) {
    key_ = parseIndexFieldNames(indexFieldNames_);
  }
  for (const KeyPart& k : key_) {
    Field& f = fieldByName(k.fieldName);
    // The key must be made of stored columns. Calculated fields have a negative fieldNo() and
    // nothing in the store to compare.
    if (f.fieldNo() < 0) error(fmtMessage(msg::FieldNotFound, {k.fieldName}));
    keyCols_.push_back(f.fieldNo());
  }
}

// On a closed dataset the new setting is only remembered, and internalOpen resolves it. On an open
// one the cursor stays on its row while the order around it changes.
void CustomMemData::applyKeyChange() {
  if (!active()) return;
  checkBrowseMode();
  const std::int64_t keep = rowAt(cur_);
  resolveKey();
  // The range bounds were given for the fields of the old key and would mean something else under
  // the new one.
  if (rangeActive_) rangeActive_ = false;
  rebuildView(keep);
  dataEvent(DataEvent::deDataSetChange);
}

void CustomMemData::setIndexName(std::string name) {
  indexName_ = std::move(name);
  // Index name and field list exclude each other, and the one set last wins. Setting an empty name
  // leaves the field list in force.
  if (!indexName_.empty()) indexFieldNames_.clear();
  applyKeyChange();
}

void CustomMemData::setIndexFieldNames(std::string names) {
  indexFieldNames_ = std::move(names);
  if (!indexFieldNames_.empty()) indexName_.clear();
  applyKeyChange();
}

void CustomMemData::compileFilter() {
  // Dropped first, so that an exception while compiling leaves no program instead of one for the
  // old filter text.
  filterProgram_.reset();
  if (filter().empty()) return;
  auto prog = std::make_unique<detail::FilterProgram>();
  // Points into the heap object, not at the local pointer, so the address stays the same when prog
  // is moved into filterProgram_ below.
  auto* fields = &prog->fields;
  prog->expr = FilterExpression::compile(filter(), filterOptions(), [this, fields](std::string_view name) {
    Field* f = findField(name);
    // A qualified column ("a.NAME") names the dataset's field NAME.
    if (!f && name.find('.') != std::string_view::npos) f = findField(name.substr(name.rfind('.') + 1));
    // Tells the compiler that the name is not a field; other results are positions in the fields
    // list.
    if (!f) return -1;
    fields->push_back(f);
    return static_cast<int>(fields->size()) - 1;
  });
  filterProgram_ = std::move(prog);
}

void CustomMemData::filterChanged() {
  compileFilter();
  rebuildView(rowAt(cur_));
}

// --- navigation primitives ---

int CustomMemData::internalRecordCount() const {
  ensureView();
  return static_cast<int>(view_.size());
}

void CustomMemData::internalFirst() {
  ensureView();
  cur_ = view_.empty() ? -1 : 0;
}

void CustomMemData::internalLast() {
  ensureView();
  cur_ = static_cast<int>(view_.size()) - 1;
}

// A position outside the view is moved to the nearest row: with five rows, 9 becomes 4 and -3
// becomes 0.
void CustomMemData::internalSetPosition(int pos) {
  ensureView();
  cur_ = view_.empty() ? -1 : std::clamp(pos, 0, static_cast<int>(view_.size()) - 1);
}

void CustomMemData::setReadPosition(int pos) { readPos_ = pos; }

int CustomMemData::cursorPosition() const {
  ensureView();
  // During an insert the new row has no store row yet, so its position is where it will appear,
  // not cur_.
  return state() == dsInsert ? insertPos_ : cur_;
}

// --- reading and writing fields ---

std::int64_t CustomMemData::readRow() const {
  if (readRowOverride_ >= 0) return readRowOverride_;
  ensureView();
  const bool inserting = state() == dsInsert;
  if (readPos_ >= 0) {
    if (inserting) {
      if (readPos_ == insertPos_) return BufferRow;
      // The row being inserted takes up a position that view_ does not know. With insertPos_ 2,
      // position 1 reads view entry 1, position 2 the buffer and position 3 view entry 2.
      return rowAt(readPos_ > insertPos_ ? readPos_ - 1 : readPos_);
    }
    // Reading the current position during an edit falls through to the buffer, so the pending
    // values show there and not the stored ones.
    if (readPos_ != cur_ || buf_.empty()) return rowAt(readPos_);
  }
  if (!buf_.empty()) return BufferRow;
  return rowAt(cur_);
}

// Stored fields have fieldNo() of 0 or more and come from the buffer or the store; a negative
// number means a calculated field. Without a row the value is null.
Value CustomMemData::getFieldData(const Field& field) const {
  if (field.fieldNo() < 0) return calcValue(field);
  if (!store_) return Value::null();
  const std::int64_t row = readRow();
  if (row == BufferRow) return buf_[static_cast<std::size_t>(field.fieldNo())];
  if (row < 0) return Value::null();
  return store_->get(static_cast<std::uint32_t>(row), field.fieldNo());
}

// Hands out a string column's text without building a Value. False means that the caller has to go
// through getFieldData: the field is not a stored string, or the row is in the edit buffer. No row
// counts as success with empty text.
bool CustomMemData::storedText(const Field& field, std::string_view& text) const {
  if (field.fieldNo() < 0 || !store_ || store_->column(field.fieldNo()).storage != Storage::String) return false;
  const std::int64_t row = readRow();
  if (row == BufferRow) return false;
  text = row < 0 ? std::string_view() : store_->stringView(static_cast<std::uint32_t>(row), field.fieldNo());
  return true;
}

void CustomMemData::setFieldData(Field& field, const Value& value) {
  if (field.fieldNo() < 0) {
    if (field.calcNo() >= 0 && field.calcNo() < static_cast<int>(calcBuf_.size()))
      calcBuf_[static_cast<std::size_t>(field.calcNo())] = value;
    return;
  }
  // A non-empty buf_ is the sign that an edit or insert is under way; internalPost, internalCancel
  // and internalDelete empty it again.
  if (buf_.empty()) error(msg::NotEditing);
  buf_[static_cast<std::size_t>(field.fieldNo())] = value;
  // Makes calcValue recompute the calculated fields of the buffered row at its next read.
  ++editStamp_;
}

// During an edit the old value is still in the store, since changes are held in buf_ until
// posting. An insert has no old values and gives null. When browsing, the value comes from
// originalValue.
Value CustomMemData::getOldFieldData(const Field& field) const {
  if (field.fieldNo() < 0 || !store_) return Value::null();
  std::int64_t row = -1;
  if (!buf_.empty()) {
    row = bufRow_;
    if (row < 0) return Value::null();
    return store_->get(static_cast<std::uint32_t>(row), field.fieldNo());
  }
  ensureView();
  row = rowAt(cur_);
  if (row < 0) return Value::null();
  return store_->originalValue(static_cast<std::uint32_t>(row), field.fieldNo());
}

// Calculated values are kept for one row at a time. The reference returned points into calcBuf_
// and changes when another row is computed.
const Value& CustomMemData::calcValue(const Field& field) const {
  static const Value null = Value::null();
  const auto slot = static_cast<std::size_t>(field.calcNo());
  if (field.calcNo() < 0 || slot >= calcBuf_.size()) return null;
  if (state() == dsCalcFields) return calcBuf_[slot];  // being computed now
  const std::int64_t row = store_ ? readRow() : -1;
  // The buffered row keeps the same number while its values change, so the edit stamp tells
  // whether the results are out of date. Store rows use 0.
  const std::uint64_t stamp = row == BufferRow ? editStamp_ : 0;
  if (row != calcRow_ || stamp != calcStamp_) {
    auto* self = const_cast<CustomMemData*>(this);
    // Old results are cleared first, so a field that the calculation does not set reads as null
    // and not as the previous row's value.
    std::fill(self->calcBuf_.begin(), self->calcBuf_.end(), Value::null());
    self->calcRow_ = row;
    self->calcStamp_ = stamp;
    if (row != -1) self->calculateFields();
  }
  return calcBuf_[slot];
}

// --- editing primitives ---

void CustomMemData::checkRequired() const {
  for (int i = 0; i < fieldCount(); ++i) {
    const Field* f = fields(i);
    if (f->required() && f->fieldKind() == fkData && f->fieldNo() >= 0 &&
        buf_[static_cast<std::size_t>(f->fieldNo())].isNull())
      throw EDatabaseError(fmtMessage(msg::FieldRequired, {f->displayLabel()}));
  }
}

// Copies the whole record into buf_, so cancelling needs nothing more than dropping it. bufRow_
// remembers the row, and internalPost takes a value of 0 or more as an edit.
void CustomMemData::internalEdit() {
  ensureView();
  const std::int64_t row = rowAt(cur_);
  if (row < 0) error(msg::EmptyDataSet);
  buf_ = store_->getRow(static_cast<std::uint32_t>(row));
  bufRow_ = row;
  ++editStamp_;
}

void CustomMemData::internalInsert(bool append) {
  ensureView();
  buf_.assign(static_cast<std::size_t>(store_->columnCount()), Value::null());
  bufRow_ = -1;
  // The new row goes in front of the current one, or at the end when appending or when there is no
  // current row.
  insertPos_ = append || cur_ < 0 ? static_cast<int>(view_.size()) : cur_;
  ++editStamp_;
}

// Writes buf_ to the store as a new row or over bufRow_, then places that row in the view without
// a full rebuild. checkRequired runs first, so a missing value stops the post with the buffer and
// the store untouched.
void CustomMemData::internalPost() {
  checkRequired();
  ensureView();
  searchUsable_ = false;  // a record changes
  std::uint32_t row;
  if (bufRow_ < 0) {
    // Natural position: before the row the insert was made in front of, or at the end when appending.
    int naturalPos = -1;
    if (insertPos_ < static_cast<int>(view_.size())) naturalPos = store_->naturalIndexOf(view_[static_cast<std::size_t>(insertPos_)]);
    row = store_->insertAt(buf_, naturalPos);
    if (logChanges_) store_->logInsert(row);
    buf_.clear();
    int pos;
    // Without a key the row stays where the user inserted it, so the position is known and no
    // search is needed. With a key, placeRow finds it by the key values.
    if (key_.empty() && rowVisible(row)) {
      pos = std::min(insertPos_, static_cast<int>(view_.size()));
      view_.insert(static_cast<std::size_t>(pos), row);
    } else {
      pos = placeRow(row);
    }
    // A new row that range or filter hides does not enter the view; the cursor then goes to the
    // row at the insert position, or to the last one.
    cur_ = pos >= 0 ? pos : std::min(insertPos_, static_cast<int>(view_.size()) - 1);
  } else {
    row = static_cast<std::uint32_t>(bufRow_);
    if (!store_->live(row)) bookmarkNotFound();  // deleted through another cursor meanwhile
    // Logged before replace, while the store still holds the values from before the edit.
    if (logChanges_) store_->logModify(row);
    store_->replace(row, buf_);
    buf_.clear();
    const int oldPos = cur_;
    // The row leaves the view before it is placed again, because its key values may have changed
    // and placeRow's binary search needs the remaining rows in order.
    if (oldPos >= 0 && oldPos < static_cast<int>(view_.size()) && view_[static_cast<std::size_t>(oldPos)] == row)
      view_.eraseAt(static_cast<std::size_t>(oldPos));
    int pos;
    if (key_.empty() && rowVisible(row)) {
      pos = std::min(oldPos, static_cast<int>(view_.size()));
      view_.insert(static_cast<std::size_t>(pos), row);
    } else {
      pos = placeRow(row);
    }
    cur_ = pos >= 0 ? pos : std::min(oldPos, static_cast<int>(view_.size()) - 1);
  }
  bufRow_ = -1;
  calcRow_ = -3;
  // Loops over a copy of the list: storeChanged fires data events, and a handler that opens or
  // closes a cursor changes the original.
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
}

void CustomMemData::internalCancel() {
  buf_.clear();
  bufRow_ = -1;
  calcRow_ = -3;
}

void CustomMemData::internalDelete() {
  ensureView();
  const std::int64_t r = rowAt(cur_);
  if (r < 0) error(msg::EmptyDataSet);
  const auto row = static_cast<std::uint32_t>(r);
  buf_.clear();
  bufRow_ = -1;
  // With logging off the row is erased at once. With logging on, the result of logDelete decides
  // whether it is erased or stays in the store.
  if (!logChanges_ || store_->logDelete(row)) store_->erase(row);
  view_.eraseAt(static_cast<std::size_t>(cur_));
  // The following row moves up into the deleted one's position. After deleting the last row the
  // cursor steps back by one, to -1 when the view is empty.
  if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
  calcRow_ = -3;
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
}

// Remembers the current row and its identifying values, so that the cursor can return to it after
// a refresh. Without a current row only refreshRow_ = -1 is recorded.
void CustomMemData::saveRefreshKey() {
  refreshKeySaved_ = true;
  refreshKeyCols_.clear();
  refreshKeyValues_.clear();
  ensureView();
  refreshRow_ = rowAt(cur_);
  if (refreshRow_ < 0) return;
  // The key fields identify the row, else the first field does.
  for (int i = 0; i < fieldCount(); ++i)
    if (fields(i)->inKey() && fields(i)->fieldNo() >= 0) refreshKeyCols_.push_back(fields(i)->fieldNo());
  // The loop ends as soon as one column has been taken, so this adds the first stored field, and
  // only when no key field was found.
  for (int i = 0; i < fieldCount() && refreshKeyCols_.empty(); ++i)
    if (fields(i)->fieldNo() >= 0) refreshKeyCols_.push_back(fields(i)->fieldNo());
  for (int col : refreshKeyCols_) refreshKeyValues_.push_back(store_->get(static_cast<std::uint32_t>(refreshRow_), col));
}

// Takes two ways in: either createStore has already saved the key while the rows were being
// replaced, or the key is saved here and the rows are fetched now.
void CustomMemData::internalRefresh() {
  auto oldStore = store_;
  if (!refreshKeySaved_) {
    if (updatesPending()) error(msg::RefreshPending);
    saveRefreshKey();
    refetchRows();
  }
  refreshKeySaved_ = false;
  const bool sameStore = store_ == oldStore;
  if (std::find(store_->cursors.begin(), store_->cursors.end(), this) == store_->cursors.end())
    store_->cursors.push_back(this);
  rebuildView(-1);
  cur_ = view_.empty() ? -1 : 0;
  if (refreshRow_ < 0) return;
  if (sameStore && store_->live(static_cast<std::uint32_t>(refreshRow_))) {
    const int pos = findPosition(static_cast<std::uint32_t>(refreshRow_));
    if (pos >= 0) {
      cur_ = pos;
      return;
    }
  }
  // The first row in view order whose saved columns all match becomes current, so among rows with
  // the same values the earliest wins. The column count is checked because the new store may have
  // fewer columns.
  for (std::size_t p = 0; p < view_.size(); ++p) {
    bool same = true;
    for (std::size_t k = 0; k < refreshKeyCols_.size() && same; ++k)
      same = refreshKeyCols_[k] < store_->columnCount() &&
             Value::compare(store_->get(view_[p], refreshKeyCols_[k]), refreshKeyValues_[k]) == 0;
    if (same) {
      cur_ = static_cast<int>(p);
      return;
    }
  }
  markRefreshLostRow();
}

// --- keys, ranges, locate ---

namespace {

constexpr std::uint64_t SignBit = std::uint64_t{1} << 63;
// Views smaller than this are searched on the records alone.
constexpr std::size_t SearchKeysFrom = 256;
constexpr std::size_t MaxCommonPrefix = 64;

// Turning the sign bit makes unsigned order agree with signed order: -1 becomes 0x7FFFFFFFFFFFFFFF
// and 0 becomes 0x8000000000000000.
std::uint64_t intSearchKey(std::int64_t v) { return static_cast<std::uint64_t>(v) ^ SignBit; }

std::uint64_t doubleSearchKey(double d) {
  if (std::isnan(d)) d = -HUGE_VAL;
  // Minus zero equals zero but has a different sign bit. Both are made plus zero so that they
  // share one key.
  if (d == 0) d = 0;
  const auto u = std::bit_cast<std::uint64_t>(d);
  // Negative numbers have all bits inverted, since a larger magnitude must sort lower; others just
  // get the top bit. So -1.0 gives 0x400FFFFFFFFFFFFF, below 0xBFF0000000000000 for 1.0.
  return (u & SignBit) ? ~u : (u | SignBit);
}

// Eight bytes of s from `depth`, big-endian, zero-padded; ASCII letters upper-cased when `fold`.
std::uint64_t stringSearchKey(std::string_view s, std::size_t depth, bool fold) {
  // "AB" from depth 0 gives 0x4142000000000000. Texts that differ only after these eight bytes get
  // the same number, so equal keys do not prove equal texts.
  std::uint64_t v = 0;
  for (std::size_t i = depth, shift = 56; i < s.size() && i < depth + 8; ++i, shift -= 8) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (fold && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    v |= static_cast<std::uint64_t>(c) << shift;
  }
  return v;
}

}  // namespace

// Computes one 64-bit number per row from the first key field, in view order, so that lowerBound
// can narrow its range without reading records. The numbers must ascend, which rules out a
// descending field. Where they cannot be built, searchUsable_ stays false and the records are
// searched.
void CustomMemData::buildSearchKeys() {
  searchVersion_ = view_.version();
  searchUsable_ = false;
  searchKeys_.clear();
  searchCommon_.clear();
  // A collation orders texts otherwise than their bytes: the records decide.
  if (key_.empty() || key_[0].descending || key_[0].collated || view_.size() < SearchKeysFrom) return;
  const int col = keyCols_[0];
  const Storage storage = store_->column(col).storage;
  const bool fold = key_[0].caseInsensitive;
  if (storage != Storage::String && storage != Storage::Int && storage != Storage::Bool && storage != Storage::Float &&
      storage != Storage::DateTime)
    return;
  // Rows without a value in the first field lie together at one end.
  const int n = static_cast<int>(view_.size());
  int begin = 0, end = n;
  if (key_[0].nullsLast) {
    while (end > 0 && store_->isNull(view_[static_cast<std::size_t>(end - 1)], col)) --end;
  } else {
    while (begin < n && store_->isNull(view_[static_cast<std::size_t>(begin)], col)) ++begin;
  }
  std::size_t depth = 0;
  if (storage == Storage::String && begin < end) {
    // In index order the bytes every value starts with are those the first and the last share.
    auto folded = [fold](char c) { return fold && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    const std::string_view first = store_->stringView(view_[static_cast<std::size_t>(begin)], col);
    const std::string_view last = store_->stringView(view_[static_cast<std::size_t>(end - 1)], col);
    std::size_t k = 0;
    // With first value "ITEM-0001" and last "ITEM-0930" the common start is "ITEM-0". Leaving it
    // out lets the eight key bytes begin at "001" and "930", where the values differ.
    while (k < MaxCommonPrefix && k < first.size() && k < last.size() && folded(first[k]) == folded(last[k]) &&
           static_cast<unsigned char>(first[k]) < 0x80)
      ++k;
    searchCommon_.assign(first.substr(0, k));
    for (char& c : searchCommon_) c = folded(c);
    depth = k;
  }
  // Entry i belongs to view position searchBegin_ + i; rows with a null first field have no entry.
  searchKeys_.resize(static_cast<std::size_t>(end - begin));
  for (int p = begin; p < end; ++p) {
    const std::uint32_t row = view_[static_cast<std::size_t>(p)];
    const auto at = static_cast<std::size_t>(p - begin);
    std::uint64_t k = 0;
    switch (storage) {
      case Storage::String: {
        const std::string_view s = store_->stringView(row, col);
        if (fold) {
          // Letters beyond ASCII fold in ways the bytes do not show: the records decide then.
          const std::size_t upto = std::min(s.size(), depth + 8);
          for (std::size_t i = 0; i < upto; ++i)
            if (static_cast<unsigned char>(s[i]) >= 0x80) {
              searchKeys_.clear();
              return;
            }
        }
        k = stringSearchKey(s, depth, fold);
        break;
      }
      case Storage::Int:
      case Storage::Bool: k = intSearchKey(store_->intValue(row, col)); break;
      default: k = doubleSearchKey(store_->doubleValue(row, col)); break;
    }
    searchKeys_[at] = k;
  }
  searchBegin_ = begin;
  searchEnd_ = end;
  // Set last, so that the early returns above leave the keys unused.
  searchUsable_ = true;
}

// Returns the first view position whose row does not sort before the probe, or the view's size
// when there is none. The caller has to compare that row to know whether it matches.
int CustomMemData::lowerBound(const std::vector<Value>& probe, std::size_t parts) const {
  int lo = 0, hi = static_cast<int>(view_.size());
  // The keys describe one version of the view. Once view_ reports another, they are ignored until
  // the next sort.
  const bool keysValid = searchUsable_ && searchVersion_ == view_.version();
  // A null probe skips the keys, because rows with a null first field lie outside searchBegin_ to
  // searchEnd_; the whole view is searched instead.
  if (parts > 0 && !probe.empty() && !probe[0].isNull() && keysValid) {
    // The search keys narrow the range to the rows whose first field's image equals the probe's; only those
    // records are read.
    const Value& v = probe[0];
    std::uint64_t pk = 0;
    bool ok = true;
    switch (store_->column(keyCols_[0]).storage) {
      case Storage::String: {
        const std::string_view ps = *v.getIf<std::string>();
        ok = !key_[0].caseInsensitive || std::all_of(ps.begin(), ps.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ok) break;
        const std::size_t d = searchCommon_.size();
        // With common start "ITEM-0", probe "ITEM" is too short and returns searchBegin_, while
        // "ITEM-1" sorts after it and returns searchEnd_. Just a probe that begins with the whole
        // common start needs its key bytes.
        const int c = ps.substr(0, d).compare(std::string_view(searchCommon_).substr(0, std::min(d, ps.size())));
        if (c < 0 || (c == 0 && ps.size() < d)) return searchBegin_;  // before every value
        if (c > 0) return searchEnd_;                                   // after every value
        // No folding here: probeOf has already upper-cased the probe when the field ignores case.
        pk = stringSearchKey(ps, d, false);
        break;
      }
      case Storage::Int: pk = intSearchKey(*v.getIf<std::int64_t>()); break;
      case Storage::Bool: pk = intSearchKey(*v.getIf<bool>() ? 1 : 0); break;
      case Storage::Float: pk = doubleSearchKey(*v.getIf<double>()); break;
      case Storage::DateTime: pk = doubleSearchKey(v.getIf<rtl::DateTime>()->value); break;
      default: ok = false;
    }
    if (ok) {
      // With keys for 5, 7, 7, 9, searchBegin_ 2 and probe 7, the matches are entries 1 to 2, so
      // lo is 3 and hi is 5. When no key matches, lo equals hi and is already the answer.
      const auto range = std::equal_range(searchKeys_.begin(), searchKeys_.end(), pk);
      lo = searchBegin_ + static_cast<int>(range.first - searchKeys_.begin());
      hi = searchBegin_ + static_cast<int>(range.second - searchKeys_.begin());
    }
  }
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (compareRowToKey(view_[static_cast<std::size_t>(mid)], probe, parts, false) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Moves to the first row in index order that matches the given leading key values and returns
// false, without moving, when there is none. An empty list compares equal to any row and so finds
// the first.
bool CustomMemData::findKey(const std::vector<Value>& keyValues) {
  checkActive();
  checkBrowseMode();
  if (key_.empty()) error(msg::NoIndex);
  ensureView();
  if (view_.empty()) return false;
  const std::size_t parts = std::min(keyValues.size(), key_.size());
  const std::vector<Value> probe = probeOf(keyValues);
  const int pos = lowerBound(probe, parts);
  if (pos >= static_cast<int>(view_.size()) ||
      compareRowToKey(view_[static_cast<std::size_t>(pos)], probe, parts, false) != 0)
    return false;
  // View positions count from 0, record numbers from 1.
  setRecNo(pos + 1);
  return true;
}

// Goes to the first row at or after the key. When all rows sort before it, the cursor goes to the
// last one.
void CustomMemData::findNearest(const std::vector<Value>& keyValues) {
  checkActive();
  checkBrowseMode();
  if (key_.empty()) error(msg::NoIndex);
  ensureView();
  if (view_.empty()) return;
  const std::size_t parts = std::min(keyValues.size(), key_.size());
  const int pos = lowerBound(probeOf(keyValues), parts);
  if (pos >= static_cast<int>(view_.size())) {
    last();
    return;
  }
  setRecNo(pos + 1);
  setBofEof(pos == 0, false);
}

// Offers the texts of a field to accepts in view order and moves to the first row it takes. Nulls
// are skipped without a call. Stored strings are read straight from the store; others go through
// the field's own text.
bool CustomMemData::findFirstText(const Field& field, const std::function<bool(std::string_view)>& accepts) {
  checkActive();
  checkBrowseMode();
  ensureView();
  const int col = field.fieldNo();
  const bool stored = col >= 0 && store_->column(col).storage == Storage::String;
  std::string text;
  for (std::size_t p = 0; p < view_.size(); ++p) {
    const std::uint32_t row = view_[p];
    std::string_view shown;
    if (stored) {
      if (store_->isNull(row, col)) continue;
      shown = store_->stringView(row, col);
    } else {
      readRowOverride_ = row;
      // Ends the override when this branch is left, also by an exception, so setRecNo below
      // already reads normally. The text lives outside the loop because shown still points to it
      // then.
      struct Back {
        std::int64_t& at;
        ~Back() { at = -1; }
      } back{readRowOverride_};
      if (field.isNull()) continue;
      text = field.asString();
      shown = text;
    }
    if (accepts(shown)) {
      setRecNo(static_cast<int>(p) + 1);
      return true;
    }
  }
  return false;
}

void CustomMemData::setRange(const std::vector<Value>& startValues, const std::vector<Value>& endValues) {
  checkActive();
  checkBrowseMode();
  if (key_.empty()) error(msg::NoIndex);
  resetView([&] {
    rangeStart_ = startValues;
    rangeEnd_ = endValues;
    rangeProbed_ = false;
    rangeActive_ = true;
    rebuildView(-1);
  });
}

// On a closed dataset only the settings are cleared. On an open one the view is rebuilt around the
// current row, which stays current.
void CustomMemData::cancelRange() {
  if (!rangeActive_) return;
  rangeActive_ = false;
  rangeStart_.clear();
  rangeEnd_.clear();
  rangeProbed_ = false;
  if (!active()) return;
  checkBrowseMode();
  rebuildView(rowAt(cur_));
  dataEvent(DataEvent::deDataSetChange);
}

namespace {

// Null matches null and nothing else. When one side is a string and one a number, equal values
// match first; failing that, their texts are compared, so a partial key can match the start of a
// number's text.
bool locateMatch(const Value& v, const Value& key, LocateOptions options, bool partial) {
  if (key.isNull() || v.isNull()) return key.isNull() && v.isNull();
  if (v.isString() || key.isString()) {
    if (v.isNumeric() || key.isNumeric()) {
      if (Value::compare(v, key) == 0) return true;
    }
    const std::string s = v.asString(), k = key.asString();
    const bool ci = (options & loCaseInsensitive) != 0;
    if (partial) return ci ? rtl::startsText(k, s) : rtl::startsStr(k, s);
    return ci ? rtl::sameText(s, k) : s == k;
  }
  return Value::compare(v, key) == 0;
}

}  // namespace

namespace {

// Whether a key value compares with a column's values in the index exactly as locate compares them.
bool indexComparable(const Value& key, Storage storage) {
  // Kinds that differ from the column's, such as a string key on an Int column, are refused:
  // locate then compares texts, which the index does not do.
  if (key.isNull()) return true;
  switch (storage) {
    case Storage::String: return key.isString();
    case Storage::Int: return key.kind() == Value::Kind::Int;
    case Storage::Float: return key.kind() == Value::Kind::Int || key.kind() == Value::Kind::Float;
    case Storage::Decimal: return key.kind() == Value::Kind::Int || key.kind() == Value::Kind::Decimal;
    case Storage::DateTime: return key.kind() == Value::Kind::DateTime;
    case Storage::Bool: return key.kind() == Value::Kind::Bool;
    default: return false;
  }
}

bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// Returns a view position, -1 when the index was asked and has no such row, or -2 when it cannot
// answer and the caller must scan. Mixing up the last two would turn "not indexed" into "not
// found".
int CustomMemData::indexedLocate(const std::vector<Field*>& fs, const std::vector<Value>& keyValues,
                                 LocateOptions options) const {
  // The active index answers when the fields are its leading fields in order, and its comparison of them is
  // locate's: same case rule, key values of the column kinds, a partial key only on a single string field.
  constexpr int NotIndexed = -2;
  if (key_.empty() || fs.empty() || fs.size() > key_.size()) return NotIndexed;
  const bool partial = (options & loPartialKey) != 0;
  const bool ci = (options & loCaseInsensitive) != 0;
  if (partial && fs.size() != 1) return NotIndexed;
  for (std::size_t i = 0; i < fs.size(); ++i) {
    if (fs[i]->fieldNo() < 0 || fs[i]->fieldNo() != keyCols_[i]) return NotIndexed;
    const Storage st = store_->column(keyCols_[i]).storage;
    if (!indexComparable(keyValues[i], st)) return NotIndexed;
    if (st == Storage::String && key_[i].caseInsensitive != ci) return NotIndexed;
    // A collation holds two texts equal only when their bytes are (its ties are broken by them), so it finds a whole
    // text; texts that begin alike need not stand together in its order.
    if (st == Storage::String && key_[i].collated && (ci || partial)) return NotIndexed;
    if (partial && (keyValues[i].isNull() || (ci && !isAscii(*keyValues[i].getIf<std::string>())))) return NotIndexed;
  }
  if (view_.empty()) return -1;
  const std::vector<Value> probe = probeOf(keyValues);
  const int pos = lowerBound(probe, fs.size());
  if (pos >= static_cast<int>(view_.size()) ||
      compareRowToKey(view_[static_cast<std::size_t>(pos)], probe, fs.size(), partial) != 0)
    return -1;
  return pos;
}

// Moves to the first matching row in view order, through the index when it can answer and by a
// scan otherwise. Without a match the cursor stays where it is.
bool CustomMemData::locate(std::string_view keyFields, const std::vector<Value>& keyValues, LocateOptions options) {
  checkActive();
  checkBrowseMode();
  ensureView();
  std::vector<Field*> fs;
  for (const std::string& n : splitFieldNames(keyFields)) fs.push_back(&fieldByName(n));
  if (fs.size() != keyValues.size()) error(fmtMessage(msg::FieldNotFound, {keyFields}));
  if (const int at = indexedLocate(fs, keyValues, options); at != -2) {
    if (at < 0) return false;
    setRecNo(at + 1);
    return true;
  }
  const bool partial = (options & loPartialKey) != 0;
  for (std::size_t p = 0; p < view_.size(); ++p) {
    const std::uint32_t row = view_[p];
    bool ok = true;
    for (std::size_t i = 0; i < fs.size() && ok; ++i) {
      Value v;
      if (fs[i]->fieldNo() >= 0) {
        v = store_->get(row, fs[i]->fieldNo());
      } else {
        // A calculated field has no column in the store, so it is read through the override as if
        // the row were current.
        readRowOverride_ = row;
        v = fs[i]->value();
        readRowOverride_ = -1;
      }
      ok = locateMatch(v, keyValues[i], options, partial);
    }
    if (ok) {
      setRecNo(static_cast<int>(p) + 1);
      return true;
    }
  }
  return false;
}

// Like locate, but the cursor does not move: the result is read through the override. Texts must
// match whole and in case, and only the first of the result fields is returned.
Value CustomMemData::lookup(std::string_view keyFields, const std::vector<Value>& keyValues,
                            std::string_view resultFields) {
  checkActive();
  ensureView();
  std::vector<Field*> fs;
  for (const std::string& n : splitFieldNames(keyFields)) fs.push_back(&fieldByName(n));
  const auto resultNames = splitFieldNames(resultFields);
  if (resultNames.empty() || fs.size() != keyValues.size()) return Value::null();
  Field& result = fieldByName(resultNames.front());
  if (const int at = indexedLocate(fs, keyValues, 0); at != -2) {
    if (at < 0) return Value::null();
    readRowOverride_ = view_[static_cast<std::size_t>(at)];
    Value v;
    try {
      v = result.value();
    } catch (...) {
      readRowOverride_ = -1;
      throw;
    }
    readRowOverride_ = -1;
    return v;
  }
  for (std::uint32_t row : view_) {
    readRowOverride_ = row;
    bool ok = true;
    for (std::size_t i = 0; i < fs.size() && ok; ++i) ok = locateMatch(fs[i]->value(), keyValues[i], 0, false);
    Value v = ok ? result.value() : Value();
    readRowOverride_ = -1;
    if (ok) return v;
  }
  return Value::null();
}

// --- bookmarks ---

Bookmark CustomMemData::getBookmark() const {
  checkActive();
  ensureView();
  // A link reading another row of its window (a grid painting it) gets that row's bookmark.
  const int rp = readPosition();
  const std::int64_t row = rowAt(rp >= 0 ? rp : cur_);
  if (row < 0) return {};
  // A bookmark names a row in the store, not a position, so it stays with the row when the view is
  // sorted anew and can be used by another cursor on the same store.
  return Bookmark{store_.get(), store_->generation(), static_cast<std::uint32_t>(row)};
}

// Beyond being live in the same store and generation, the row has to be visible in this cursor's
// view: one that the filter hides here has no valid bookmark here.
bool CustomMemData::bookmarkValid(const Bookmark& b) const {
  if (b.empty() || !store_ || b.store != store_.get() || b.generation != store_->generation()) return false;
  if (!store_->live(b.row)) return false;
  ensureView();
  return findPosition(b.row) >= 0;
}

// Orders by position in this view. An invalid bookmark counts as position -1, so it comes before
// valid ones and equals another invalid one.
int CustomMemData::compareBookmarks(const Bookmark& a, const Bookmark& b) const {
  const int pa = bookmarkValid(a) ? findPosition(a.row) : -1;
  const int pb = bookmarkValid(b) ? findPosition(b.row) : -1;
  return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// Unlike getBookmark it ignores the read position and gives an empty bookmark, not an error, when
// there is no open view. A row being inserted has no identity yet.
Bookmark CustomMemData::rowIdentity() const {
  if (!store_ || !viewBuilt_) return {};
  const std::int64_t row = rowAt(cursorPosition());
  if (state() == dsInsert || row < 0) return {};
  return Bookmark{store_.get(), store_->generation(), static_cast<std::uint32_t>(row)};
}

void CustomMemData::internalGotoBookmark(const Bookmark& b) {
  // Uses the row number alone; store and generation are compared in bookmarkValid.
  const int pos = findPosition(b.row);
  if (pos < 0) bookmarkNotFound();
  cur_ = pos;
}

// --- clones and copies ---

void CustomMemData::cloneCursor(CustomMemData& source, bool reset, bool keepSettings) {
  if (!source.active()) error(msg::DataSetClosed);
  close();
  clearFieldObjects();
  fieldDefs().clear();
  for (const FieldDef& d : source.fieldDefs()) fieldDefs().add(d);
  if (store_) {
    auto& c = store_->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  // The store is shared, not copied. internalOpen adds this cursor to its list, after which each
  // hears of the other's changes.
  store_ = source.store_;
  logChanges_ = source.logChanges_;
  filterChanges_ = source.filterChanges_;
  if (keepSettings) {
    indexDefs_ = source.indexDefs_;
    indexName_ = source.indexName_;
    indexFieldNames_ = source.indexFieldNames_;
    rangeActive_ = source.rangeActive_;
    rangeStart_ = source.rangeStart_;
    rangeEnd_ = source.rangeEnd_;
    rangeProbed_ = false;
    setFilterOptions(source.filterOptions());
    setFilter(source.filter());
    setFiltered(source.filtered());
  } else {
    indexName_.clear();
    indexFieldNames_.clear();
    rangeActive_ = false;
    setFiltered(false);
  }
  open();
  // Without reset the clone starts on the source's row, if its own range and filter show that row;
  // otherwise it stays on the first.
  if (!reset) {
    const std::int64_t row = source.rowAt(source.cur_);
    const int pos = row >= 0 ? findPosition(static_cast<std::uint32_t>(row)) : -1;
    if (pos >= 0 && pos != cur_) setRecNo(pos + 1);
  }
}

void CustomMemData::resync() {
  if (!active()) return;
  rebuildView(rowAt(cur_));
  dataEvent(DataEvent::deDataSetChange);
}

void CustomMemData::copyFieldDefs(const DataSet& source) {
  checkInactive();
  if (defaultFields()) clearFieldObjects();  // persistent fields stay and are bound by name
  fieldDefs().clear();
  for (int i = 0; i < source.fieldCount(); ++i) {
    const Field* f = source.fields(i);
    // These kinds have no stored value, so they get no column.
    if (f->fieldKind() == fkCalculated || f->fieldKind() == fkLookup || f->fieldKind() == fkAggregate) continue;
    FieldDef d;
    d.name = f->fieldName();
    d.dataType = f->dataType();
    d.size = f->size();
    d.precision = f->precision();
    d.required = f->required();
    d.fixed = f->dataType() == ftFixedChar;
    d.kind = f->fieldKind();
    fieldDefs().add(d);
  }
}

namespace {

// Reads every row of source's view through its read position (no scrolling, no events).
template <class Fn>
void eachSourceRow(DataSet& source, Fn&& fn) {
  const int saved = source.readPosition();
  // The count is taken once before the loop, so rows that fn appends to the source's own store do
  // not prolong it.
  const int count = source.recordCount();
  try {
    for (int i = 0; i < count; ++i) {
      // Position -1 reads the current record in the ordinary way. During an insert cursorPosition
      // is the new row's place, so the number itself is passed.
      source.setReadPosition(i == source.cursorPosition() && source.state() != dsInsert ? -1 : i);
      fn();
    }
  } catch (...) {
    source.setReadPosition(saved);
    throw;
  }
  source.setReadPosition(saved);
}

}  // namespace

// Makes this dataset an independent copy with its own store, holding the rows that the source's
// view shows. Closing comes first, as copyFieldDefs needs an inactive dataset.
void CustomMemData::copyDataFrom(DataSet& source) {
  if (&source == this) return;
  if (!source.active()) error(msg::DataSetClosed);
  close();
  copyFieldDefs(source);
  std::vector<Field*> src;
  for (int i = 0; i < source.fieldCount(); ++i) {
    Field* f = source.fields(i);
    // Value j of a row goes into column j, so this list has to pick the same fields in the same
    // order as copyFieldDefs.
    if (f->fieldKind() == fkData || f->fieldKind() == fkInternalCalc) src.push_back(f);
  }
  // The index definitions are taken over, but not the choice of index.
  if (auto* mem = dynamic_cast<CustomMemData*>(&source)) indexDefs_ = mem->indexDefs_;
  if (store_) {
    auto& c = store_->cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
    store_.reset();
  }
  createStore();
  std::vector<Value> row(src.size());
  eachSourceRow(source, [&] {
    for (std::size_t j = 0; j < src.size(); ++j) row[j] = src[j]->value();
    store_->append(row);
  });
  open();
}

void CustomMemData::appendRecordsByPosition(DataSet& source) {
  checkActive();
  checkBrowseMode();
  // Pairs fields by their place in both lists and ignores the surplus: from ID, NAME, CITY into
  // ID, NAME the third is dropped.
  const int n = std::min(source.fieldCount(), fieldCount());
  std::vector<std::pair<Field*, Field*>> map;
  for (int i = 0; i < n; ++i)
    if (fields(i)->fieldNo() >= 0) map.emplace_back(source.fields(i), fields(i));
  std::vector<Value> row(static_cast<std::size_t>(store_->columnCount()));
  eachSourceRow(source, [&] {
    // Columns without a source field end up null; the vector is reused, so without this they could
    // keep an earlier value.
    std::fill(row.begin(), row.end(), Value::null());
    for (auto& [s, d] : map) row[static_cast<std::size_t>(d->fieldNo())] = s->value();
    const std::uint32_t r = store_->append(row);
    if (logChanges_) store_->logInsert(r);
  });
  viewDirty_ = true;
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
  rebuildView(rowAt(cur_));
  dataEvent(DataEvent::deDataSetChange);
}

// Pairs fields by name, whatever their order. Names missing in the source leave the column null,
// and source fields unknown here are ignored.
void CustomMemData::appendRecordsByName(DataSet& source) {
  checkActive();
  checkBrowseMode();
  std::vector<std::pair<Field*, Field*>> map;
  for (int i = 0; i < fieldCount(); ++i) {
    Field* d = fields(i);
    if (d->fieldNo() < 0) continue;
    if (Field* s = source.findField(d->fieldName())) map.emplace_back(s, d);
  }
  std::vector<Value> row(static_cast<std::size_t>(store_->columnCount()));
  eachSourceRow(source, [&] {
    std::fill(row.begin(), row.end(), Value::null());
    for (auto& [s, d] : map) row[static_cast<std::size_t>(d->fieldNo())] = s->value();
    const std::uint32_t r = store_->append(row);
    // Logged like rows inserted by hand, so they count as pending changes.
    if (logChanges_) store_->logInsert(r);
  });
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
  rebuildView(rowAt(cur_));
  dataEvent(DataEvent::deDataSetChange);
}

// Removes the rows for all cursors on the store, not just this one. Field definitions and settings
// stay.
void CustomMemData::emptyDataSet() {
  if (!store_) return;
  if (active()) checkBrowseMode();
  store_->clear();
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
  if (active()) {
    rebuildView(-1);
    setBofEof(true, true);
    dataEvent(DataEvent::deDataSetChange);
  }
}

// --- change log ---

void CustomMemData::setLogChanges(bool on) { logChanges_ = on; }

bool CustomMemData::updatesPending() const { return store_ && !store_->logEmpty(); }

int CustomMemData::changeCount() const { return store_ ? static_cast<int>(store_->loggedRows().size()) : 0; }

UpdateStatus CustomMemData::updateStatus() const {
  // A new row is not in the store before it is posted, so there is no log entry to ask.
  if (state() == dsInsert) return UpdateStatus::usInserted;
  const std::int64_t row = rowAt(cur_);
  if (row < 0 || !store_) return UpdateStatus::usUnmodified;
  const auto* e = store_->logEntry(static_cast<std::uint32_t>(row));
  return e ? e->status : UpdateStatus::usUnmodified;
}

// The mask says which kinds of row rowVisible lets through while changes are logged. With just
// rtInserted, logged new rows stay visible and unmodified ones disappear.
void CustomMemData::setFilterChanges(RowTypes types) {
  filterChanges_ = types;
  if (active()) resync();
}

// Settles the whole change log of the shared store, so changes made through other cursors are
// committed too.
void CustomMemData::commitUpdates() {
  if (!store_) return;
  if (active()) checkBrowseMode();
  store_->commitAll();
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
  if (active()) resync();
}

void CustomMemData::cancelUpdates() {
  if (!store_) return;
  // A pending edit is dropped first; its buffer was copied from a row that may now be reverted.
  if (active() && (state() == dsEdit || state() == dsInsert)) cancel();
  for (std::uint32_t row : store_->loggedRows()) store_->revertRow(row);
  for (CustomMemData* c : std::vector<CustomMemData*>(store_->cursors)) c->storeChanged(this);
  if (active()) resync();
}

// During an edit or insert it gives up only the unposted values and returns; changes logged
// earlier stay. When browsing, it reverts the logged change of the current row.
void CustomMemData::revertRecord() {
  checkActive();
  if (state() == dsEdit || state() == dsInsert) {
    cancel();
    return;
  }
  const std::int64_t row = rowAt(cur_);
  if (row < 0) return;
  revertChange(Change{static_cast<std::uint32_t>(row), updateStatus()});
}

// A snapshot: the entries keep the row number and status of this moment and do not follow later
// changes to the log.
std::vector<CustomMemData::Change> CustomMemData::changes() const {
  std::vector<Change> out;
  if (!store_) return out;
  for (std::uint32_t row : store_->loggedRows()) out.push_back(Change{row, store_->logEntry(row)->status});
  return out;
}

Value CustomMemData::changeNewValue(const Change& c, const Field& field) const {
  if (!store_ || field.fieldNo() < 0 || !store_->live(c.row)) return Value::null();
  return store_->get(c.row, field.fieldNo());
}

// Null when the row is no longer live, so a kept Change can still be asked after its row has gone.
Value CustomMemData::changeOldValue(const Change& c, const Field& field) const {
  if (!store_ || field.fieldNo() < 0 || !store_->live(c.row)) return Value::null();
  return store_->originalValue(c.row, field.fieldNo());
}

void CustomMemData::revertChange(const Change& c) {
  if (!store_) return;
  // Only the row number counts; the status stored in c is not checked against the log.
  store_->revertRow(c.row);
  for (CustomMemData* cur : std::vector<CustomMemData*>(store_->cursors)) cur->storeChanged(this);
  if (active()) resync();
}

void CustomMemData::commitChange(const Change& c) {
  if (!store_) return;
  store_->commitRow(c.row);
  // The other cursors are told first and rebuild when next used. This one is skipped by
  // storeChanged and rebuilds in resync, since a settled row may pass or fail the change mask
  // differently.
  for (CustomMemData* cur : std::vector<CustomMemData*>(store_->cursors)) cur->storeChanged(this);
  if (active()) resync();
}

}  // namespace pf::db
